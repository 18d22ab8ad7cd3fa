// What the shell's dialogs have in common.
#pragma once

#include "dropin/gui/activationreturn.h"

#include <QDialog>
#include <QFrame>
#include <QPointer>

class QLabel;
class QLayout;
class QPushButton;

// A form, named after its class unless its creator names it, with the buttons that end it.
class FormDialog : public QDialog {
protected:
    FormDialog(QWidget* parent, const char* name, const char* defaultName, bool modal, Qt::WindowFlags flags);

    // Call this last, since the tab order is the order of creation.
    void createButtons();

    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};

namespace Forms {

template<typename Widget>
Widget* make(QWidget* parent, const char* name)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

void setStandardMetrics(QLayout* layout);
QLabel* makeLabel(const QString& text, QWidget* buddy, const char* name = nullptr);
QFrame* makeLine(QWidget* parent, QFrame::Shape shape, const char* name = nullptr);

// Runs a new dialog and deletes it. A page's script can close the window, and the dialog with it, in the meantime.
// The keys go back to the window, or the dialog, that had them before.
template<typename Dialog>
void run(Dialog* newDialog, auto whenAccepted)
{
    const QPointer dialog(newDialog);
    bool accepted = false;
    {
        const ActivationReturn activation(dialog);
        accepted = dialog->exec() == QDialog::Accepted && dialog;
    }
    if (accepted)
        whenAccepted(*dialog);
    delete dialog;
}

} // namespace Forms

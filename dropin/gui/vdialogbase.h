// A dialog of one main widget above a Yes and a No button. exec() gives Yes, No, or Rejected when it is closed.
#pragma once

#include <QDialog>
#include <QString>

class QVBoxLayout;

class VDialogBase : public QDialog {
    Q_OBJECT

public:
    enum ButtonCode { No = 128, Yes = 256 };

    // The buttons are always Yes and No; an empty label keeps the standard one.
    // Besides those two labels, only the parent, the name and the modality are used.
    VDialogBase(const QString& caption, int buttonMask, ButtonCode defaultButton, ButtonCode escapeButton,
        QWidget* parent = nullptr, const char* name = nullptr, bool modal = true, bool separator = false,
        const QString& yesLabel = {}, const QString& noLabel = {}, const QString& cancelLabel = {});

    void setMainWidget(QWidget* widget);
    void enableButtonSeparator(bool) {}

public Q_SLOTS:
    void slotOk() { done(Yes); }
    void slotCancel() { done(No); }

private:
    QVBoxLayout* m_layout;
};

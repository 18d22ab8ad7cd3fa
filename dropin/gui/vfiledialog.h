// Asks the user for an existing file.
#pragma once

#include "dropin/gui/activationreturn.h"

#include <QFileDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class VFileDialog {
public:
    // Null when the user cancels, or when closesWith is destroyed while the dialog is open, which closes it.
    static QString getOpenFileName(const QString& startDir = {}, const QString& filter = {}, QWidget* parent = nullptr,
        const QString& caption = {}, QObject* closesWith = nullptr)
    {
        if (!closesWith)
            return QFileDialog::getOpenFileName(parent, caption, startDir, filter);
        // Its parent may take it along while it is open.
        const QPointer dialog = new QFileDialog(parent, caption, startDir, filter);
        dialog->setFileMode(QFileDialog::ExistingFile);
        QObject::connect(closesWith, &QObject::destroyed, dialog, &QDialog::reject);
        const QPointer<QObject> closer(closesWith);
        bool accepted = false;
        {
            const ActivationReturn activation(dialog); // The keys go back to the window behind once it closes.
            accepted = dialog->exec() == QDialog::Accepted && dialog && closer;
        }
        const QString name = accepted ? dialog->selectedUrls().value(0).toLocalFile() : QString();
        delete dialog.data();
        return name;
    }
};

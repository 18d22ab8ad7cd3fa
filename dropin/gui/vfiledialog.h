// Asks the user for an existing file.
#pragma once

#include <QFileDialog>
#include <QString>

class VFileDialog {
public:
    // Null when the user cancels.
    static QString getOpenFileName(const QString& startDir = {}, const QString& filter = {}, QWidget* parent = nullptr,
        const QString& caption = {})
    {
        return QFileDialog::getOpenFileName(parent, caption, startDir, filter);
    }
};

// The base of the program's dialogs, with the distances that their layouts share.
#pragma once

#include <QDialog>

class VDialog : public QDialog {
    Q_OBJECT

public:
    explicit VDialog(
        QWidget* parent = nullptr, const char* name = nullptr, bool modal = false, Qt::WindowFlags flags = {})
        : QDialog(parent, flags)
    {
        setObjectName(name);
        setModal(modal);
    }

    static int marginHint() { return 12; }
    static int spacingHint() { return 6; }
};

// The dialog that asks for a user name and a password.
#pragma once

#include "dropin/gui/vdialog.h"

class QLayout;
class QLineEdit;

namespace Nuv {

class PassDlg : public VDialog {
    Q_OBJECT

public:
    // `head` is rich text.
    PassDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags, const QString& head,
        const QString& user, const QString& password);

    QString user() const;
    QString password() const;
    void setEnableUserField(bool enable, bool focus);

private:
    QLayout* createFields();
    QLayout* createButtons();

    QLineEdit* m_userField;
    QLineEdit* m_passwordField;
};

} // namespace Nuv

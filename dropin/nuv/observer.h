// Shows the modal dialogs that slaves ask for, since they have no user interface of their own.
#pragma once

#include "nuv/authinfo.h"
#include "nuv/slaveprotocol.h"

namespace Nuv {

class Observer {
public:
    static Observer* self();

    // If the user accepts, fills in the user name and the password.
    bool openPassDlg(AuthInfo& info);
    // `text` is rich text. A box of an unknown type is not shown and counts as refused.
    MessageBoxResult messageBox(int progressId, MessageBoxType type, const QString& text, const QString& caption,
        const QString& buttonYes, const QString& buttonNo);

private:
    Observer() = default;
};

} // namespace Nuv

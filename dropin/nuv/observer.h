// Shows the modal dialogs that slaves ask for, since they have no user interface of their own.
#pragma once

#include "nuv/authinfo.h"
#include "nuv/slaveprotocol.h"

class QObject;

namespace Nuv {

class Observer {
public:
    static Observer* self();

    // If the user accepts, fills in the user name and the password. The dialog closes, refused, once `asker` is
    // destroyed: the slave that asked, whose job has gone with its page.
    bool openPassDlg(AuthInfo& info, QObject* asker = nullptr);
    // `text` is rich text. A box of an unknown type is not shown and counts as refused, as is one whose `asker` is
    // destroyed while it is open.
    MessageBoxResult messageBox(int progressId, MessageBoxType type, const QString& text, const QString& caption,
        const QString& buttonYes, const QString& buttonNo, QObject* asker = nullptr);

private:
    Observer() = default;
};

} // namespace Nuv

/*
 * Turns the questions of slaves into modal dialogs and blocks in each one until it is answered or
 * its asker is destroyed. A login comes back in the caller's AuthInfo, a message box as a result
 * value, and the one shared object keeps nothing between calls.
 */
#include "dropin/nuv/observer.h"

#include "dropin/gui/activationreturn.h"
#include "dropin/gui/vmessagebox.h"
#include "dropin/nuv/passdlg.h"
#include "dropin/vlocale.h"

using namespace Qt::StringLiterals;

namespace Nuv {

Observer* Observer::self()
{
    static Observer observer;
    return &observer;
}

bool Observer::openPassDlg(AuthInfo& info, QObject* asker)
{
    const QString head
        = i18n("Please enter username/password") + "<br>"_L1 + info.commentLabel + "<br>"_L1 + info.comment;
    PassDlg dialog(nullptr, nullptr, true, {}, head, info.userName, {});
    dialog.setWindowTitle(info.caption);
    if (info.userReadOnly)
        dialog.setEnableUserField(false, false);

    // Rejecting makes exec() return. The code below then still writes to info, so info must not
    // belong to the asker.
    if (asker)
        QObject::connect(asker, &QObject::destroyed, &dialog, &QDialog::reject);
    const ActivationReturn activation(&dialog);
    info.dialogAccepted = dialog.exec() == QDialog::Accepted;
    if (info.dialogAccepted) {
        info.userName = dialog.user();
        info.password = dialog.password();
    }
    return info.dialogAccepted;
}

MessageBoxResult Observer::messageBox(int /*progressId*/, MessageBoxType type, const QString& text,
    const QString& caption, const QString& buttonYes, const QString& buttonNo, QObject* asker)
{
    VMessageBox::Box box;
    box.closesWith = asker;
    box.text = "<html>"_L1 + text + "</html>"_L1;
    box.format = Qt::RichText;
    box.caption = caption;
    // Every result other than Yes becomes No, so Continue is reported as Yes and Cancel as No.
    const auto ask = [&box](const QString& yesLabel, const QString& noLabel) {
        box.yesLabel = yesLabel;
        box.noLabel = noLabel;
        return VMessageBox::show(box) == VMessageBox::Yes ? MessageBoxResult::Yes : MessageBoxResult::No;
    };

    switch (type) {
    case MessageBoxType::QuestionYesNo:
    case MessageBoxType::WarningYesNo:
        return ask(buttonYes, buttonNo);
    case MessageBoxType::WarningContinueCancel:
        // Here buttonNo is ignored: the second button reads Cancel whatever the slave sent.
        return ask(buttonYes.isEmpty() ? i18n("Continue") : buttonYes, i18n("Cancel"));
    case MessageBoxType::Information:
        box.okOnly = true;
        VMessageBox::show(box);
        return MessageBoxResult::Ok;
    case MessageBoxType::Silent:
        return MessageBoxResult::Ok;
    }
    // Reached when the number read from the slave matches no enumerator.
    return MessageBoxResult::No;
}

} // namespace Nuv

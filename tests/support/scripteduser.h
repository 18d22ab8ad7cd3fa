// A user for password dialogs and message boxes. Header-only, for the test programs that link the job library.
#pragma once

#include "dropin/gui/vmessagebox.h"
#include "dropin/nuv/passdlg.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace Test {

// Answers password dialogs from a list, and cancels them once that is used up.
class ScriptedUser : public QObject {
public:
    ScriptedUser() { qApp->installEventFilter(this); }

    QStringList logins; // "user:password"
    bool agrees = false; // To every question.
    std::function<void()> whilePrompted;

    QStringList prompts;
    QStringList questions;

private:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (auto* dialog = qobject_cast<Nuv::PassDlg*>(object); dialog && event->type() == QEvent::Show)
            QTimer::singleShot(0, dialog, [this, dialog] { answer(dialog); });
        return false;
    }

    void answer(Nuv::PassDlg* dialog)
    {
        prompts << dialog->findChild<QLabel*>()->text();
        if (whilePrompted)
            whilePrompted();
        if (logins.isEmpty())
            return dialog->reject();
        const QStringList login = logins.takeFirst().split(u':');
        dialog->findChildren<QLineEdit*>().first()->setText(login.first());
        dialog->findChildren<QLineEdit*>().last()->setText(login.last());
        dialog->accept();
    }

    const VMessageBox::Responder m_responder { [this](const VMessageBox::Box& box) {
        questions << box.text;
        return agrees ? VMessageBox::Yes : VMessageBox::No;
    } };
};

} // namespace Test

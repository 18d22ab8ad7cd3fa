// The real cookie service, and a user to answer its dialogs. Header-only, for the test programs that link the jar.
#pragma once

#include "cookiejar/vcookieserver.h"
#include "cookiejar/vcookiewin.h"
#include "dropin/vconfig.h"
#include "dropin/vglobal.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace Test {

// Starts the service as the program does, from the saved settings, after storing the global advice if one is given.
inline std::unique_ptr<VCookieServer> startCookieService(const char* globalAdvice = nullptr)
{
    VConfig* config = VGlobal::config();
    config->reparseConfiguration();
    if (globalAdvice) {
        const VConfigGroupSaver saver(config, QStringLiteral("Cookie Policy"));
        config->writeEntry(QStringLiteral("CookieGlobalAdvice"), globalAdvice);
        config->sync();
    }
    auto service = std::make_unique<VCookieServer>();
    service->setObjId("vcookiejar");
    return service;
}

inline QAbstractButton* findButton(const QWidget& dialog, const char* text)
{
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        if (button->text() == QLatin1StringView(text))
            return button;
    }
    return nullptr;
}

inline void press(const QWidget& dialog, const char* text)
{
    QAbstractButton* button = findButton(dialog, text);
    ASSERT_TRUE(button) << text;
    button->click();
}

// Calls `answer` from the event loop of each cookie dialog that opens. One that it leaves open is rejected.
class CookieUser : public QObject {
public:
    explicit CookieUser(std::function<void(VCookieWin&)> answer)
        : m_answer(std::move(answer))
    {
        qApp->installEventFilter(this);
    }

    // For each dialog, its text up to the host: "You received a cookie from <b>host</b>".
    QStringList questions;

private:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (auto* dialog = event->type() == QEvent::Show ? qobject_cast<VCookieWin*>(watched) : nullptr)
            QTimer::singleShot(0, dialog, [this, dialog] { respond(*dialog); });
        return false;
    }

    void respond(VCookieWin& dialog)
    {
        const QList<QLabel*> labels = dialog.findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        questions.append(labels.at(1)->text() + u' ' + labels.at(2)->text());
        m_answer(dialog);
        if (dialog.isVisible())
            dialog.reject();
    }

    std::function<void(VCookieWin&)> m_answer;
};

} // namespace Test

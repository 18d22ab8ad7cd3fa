// The least that a browser does for scripts: it loads what parts ask for, makes windows, and answers dialogs.
#pragma once

#include "dropin/gui/vmessagebox.h"
#include "mirel/mirel_extensions.h"
#include "tests/support/httpserver.h"
#include "tests/support/scriptedpage.h"
#include "tests/support/wait.h"

#include <list>

namespace Test {

class Browser : public testing::Test {
protected:
    Browser()
        : m_responder([this](const VMessageBox::Box& box) {
            boxes << box.caption + u':' + box.text;
            return answer(box);
        })
    {
        adopt(page.part());
    }
    ~Browser() override { m_closing = true; }

    static bool becomesTrue(MirelPart* part, const QString& condition)
    {
        return waitUntil([&] { return ScriptedPage::evalIn(part, condition) == u"true"; });
    }
    bool becomesTrue(const char* condition) { return becomesTrue(page.part(), QString::fromLatin1(condition)); }

    // Lets timers, redirections and delayed requests that are due have their turn.
    static void settle()
    {
        for (int turn = 0; turn < 5; ++turn)
            runEventLoopTurn();
    }

    // Shows the text at the root of `home`, with the root URL of `abroad` in place of "ABROAD/".
    void show(QString html) { page.load(html.replace(u"ABROAD/"_qs, abroad.url().url()), home.url().url()); }

    HttpServer home;
    HttpServer abroad;
    QStringList boxes; // "caption:text"
    std::function<VMessageBox::ButtonCode(const VMessageBox::Box&)> answer
        = [](const VMessageBox::Box&) { return VMessageBox::No; };
    Segmal::WindowArgs windowArgs;
    ScriptedPage page;
    std::list<ScriptedPage> windows;

private:
    void adopt(MirelPart* part)
    {
        using namespace Segmal;
        BrowserExtension* extension = part->browserExtension();
        QObject::connect(extension, &BrowserExtension::openURLRequestDelayed, [part](const VURL& url, URLArgs args) {
            args.frameName.clear();
            part->browserExtension()->setURLArgs(args);
            part->openURL(url);
        });
        QObject::connect(extension,
            qOverload<const VURL&, const URLArgs&, const WindowArgs&, ReadOnlyPart*&>(
                &BrowserExtension::createNewWindow),
            [this](const VURL&, const URLArgs& args, const WindowArgs& features, ReadOnlyPart*& result) {
                windowArgs = features;
                result = windowNamed(args.frameName);
            });
    }

    MirelPart* windowNamed(const QString& name)
    {
        if (m_closing)
            return nullptr; // The windows that are closing may still load pages that open others.
        if (page.part()->objectName() == name || page.part()->findFrame(name))
            return page.part();
        const bool named = !name.isEmpty() && name.compare(u"_blank", Qt::CaseInsensitive) != 0;
        for (ScriptedPage& window : windows) {
            if (named && window.part() && window.part()->objectName() == name)
                return window.part();
        }
        MirelPart* part = windows.emplace_back().part();
        part->setObjectName(name);
        adopt(part);
        return part;
    }

    VMessageBox::Responder m_responder;
    bool m_closing = false;
};

} // namespace Test

// The document's cookie property, with the real cookie service behind it.

#include "mirel/dom-api/htmldocument.h"
#include "mirel/html/htmldocumentimpl.h"
#include "tests/oxa/scripttest.h"
#include "tests/support/cookies.h"
#include "tests/support/httpserver.h"
#include "tests/support/page.h"
#include "tests/support/scriptedpage.h"
#include "tests/support/transfer.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace Test;

namespace {

// Calls `answer` from the event loop of each message box that opens.
class BoxUser : public QObject {
public:
    explicit BoxUser(std::function<void(QMessageBox&)> answer)
        : m_answer(std::move(answer))
    {
        // On the application object the filter sees the events of every widget, so boxes that
        // other code opens are found too. Qt drops the filter when this object is destroyed.
        qApp->installEventFilter(this);
    }

private:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A box gets its Show event before its own event loop runs, so a timer of zero puts the
        // answer off until that loop can deliver it. With the box as context, the timer dies with
        // the box.
        if (auto* box = event->type() == QEvent::Show ? qobject_cast<QMessageBox*>(watched) : nullptr)
            QTimer::singleShot(0, box, [this, box] { m_answer(*box); });
        return false;
    }

    std::function<void(QMessageBox&)> m_answer;
};

VCookieWin* findCookieDialog()
{
    // The list includes hidden widgets, hence the test for visibility. Null means that no question
    // is open.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<VCookieWin*>(window); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

TEST(DocumentCookie, StoresOneCookieAndReadsItBack)
{
    const auto service = startCookieService("Accept");
    Page page;
    page.load(u"<p>text"_s, u"http://a.example.com/"_s);
    // A document that no page shows, on another host so that it starts without the first one's
    // cookie.
    const DOM::HTMLDocument viewless;
    viewless.handle()->setURL(u"http://b.example.com/"_s);

    for (const DOM::HTMLDocument& document : { page.part()->htmlDocument(), viewless }) {
        // The line break ends the cookie: if the rest were taken as a header of its own, x=1 would
        // be listed as well.
        document.setCookie(u"k=v\nSet-Cookie: x=1"_s);
        EXPECT_EQ(document.cookie().string(), u"k=v"_s);
        document.setCookie(u"k=é€"_s);
        EXPECT_EQ(document.cookie().string(), u"k=é€"_s);
    }
}

TEST(DocumentCookie, LeavesTheServersHttpOnlyCookiesAlone)
{
    HttpServer server;
    server.useAsProxy();
    // The body of each reply is the Cookie header of the request, so a transfer's body tells what
    // was sent. Max-Age lets both cookies outlast the service, which is restarted below, and
    // no-store keeps replies from coming out of a cache.
    server.onOther([](const HttpExchange& exchange) {
        exchange.reply(exchange.request.header("Cookie"), "text/plain",
            { "Cache-Control: no-store", "Set-Cookie: sid=1; HttpOnly; Max-Age=999",
                "Set-Cookie: seen=2; Max-Age=999" });
    });
    const QString url = u"http://wiki.example.com/"_s;
    auto service = startCookieService("Accept");
    EXPECT_TRUE(Transfer(VURL(url)).wait());
    ASSERT_TRUE(waitUntil([&] { return !service->findCookies(url).isEmpty(); }));
    // The first run meets the service that took the cookies from the reply, the second a new one
    // that must have them from its store.
    for (int run = 0; run < 2; ++run) {
        const ScriptedPage page(u"<p>text"_s, url);
        EXPECT_EQ(page.eval("document.cookie"), u"seen=2"_s) << run;
        page.eval("document.cookie = 'sid=stolen; Max-Age=999'; document.cookie = 'mine=3; HttpOnly'");
        EXPECT_EQ(page.eval("document.cookie"), u"seen=2"_s) << run;
        // The inner parentheses keep this from declaring a function.
        const Transfer request((VURL(url)));
        ASSERT_TRUE(request.wait());
        EXPECT_EQ(request.body(), "seen=2; sid=1") << run;
        // Reset first, as the assignment alone would start the new service while the old one still
        // runs.
        service.reset();
        service = startCookieService();
    }
}

TEST(DocumentCookie, IsReadAtOnceAndTheLoadCanStopWhileTheUserIsAsked)
{
    HttpServer server;
    server.useAsProxy();
    server.serveRaw("/login", httpResponse("302 Found", { "Location: /home", "Set-Cookie: a=1", "Set-Cookie: b=2" }));
    const auto service = startCookieService("Ask");
    Page page;
    page.load(u"<p>text"_s, u"http://www.example.com/"_s);

    const CookieUser user([&](VCookieWin& dialog) {
        // By the time that this is answered, the redirected request is waiting for its cookies.
        EXPECT_TRUE(Transfer(VURL("http://other.org/")).wait());
        // Stops the load while its cookies are undecided. The cookies of the page can still be
        // read without waiting for the answer, and the string is empty.
        page.part()->closeURL();
        runEventLoopTurn();
        EXPECT_EQ(page.part()->htmlDocument().cookie().string(), QString());
        press(dialog, "&Accept");
    });
    page.part()->openURL(VURL("http://www.example.com/login"));
    ASSERT_TRUE(waitUntil([&] { return !user.questions.isEmpty(); }));
    // The accepted cookies are kept though the load that brought them was stopped, and the
    // redirection is not followed.
    EXPECT_EQ(page.part()->htmlDocument().cookie().string(), u"b=2; a=1"_s);
    EXPECT_TRUE(server.requestsFor("/home").isEmpty());
}

TEST(DocumentCookie, ThePageCanGoWhileTheUserIsAskedAboutItsCookie)
{
    const auto service = startCookieService("Ask");
    auto page = std::make_unique<Page>();
    page->load(u"<p>text"_s, u"http://www.example.com/"_s);
    const CookieUser user([&](VCookieWin& dialog) {
        page.reset();
        press(dialog, "&Accept");
    });
    // Returns only after the answer, and by then the page is gone, so the cookie is looked up in
    // the service.
    page->part()->htmlDocument().setCookie(u"a=1"_s);
    EXPECT_EQ(service->findDOMCookies(u"http://www.example.com/"_s), u"a=1"_s);
}

// The user may take longer to answer than a script may run: the script that set the cookie goes on to its end.
TEST(DocumentCookie, TheTimeTheUserTakesToAnswerIsNotTheScripts)
{
    constexpr std::chrono::milliseconds runLimit = 1s;
    const auto limit = limitRunsTo(runLimit);
    const auto service = startCookieService("Ask");
    const ScriptedPage page(u"<p>text"_s, u"http://www.example.com/"_s);
    const CookieUser user([&](VCookieWin& dialog) {
        // Sleeps 1050 ms against a limit of 1000 ms, so the loop after the assignment would be cut
        // off if the wait counted.
        QThread::msleep((runLimit + 50ms).count());
        press(dialog, "&Accept");
    });
    EXPECT_EQ(page.eval("document.cookie = 'a=1'; var n = 0; for (var i = 0; i < 1000; ++i) ++n; n"), u"1000"_s);
    EXPECT_EQ(user.questions.size(), 1);
    EXPECT_EQ(page.eval("document.cookie"), u"a=1"_s);
}

// Another page's box, opened while the user is asked and closed after the answer, leaves the limit in force for the
// rest of the script that set the cookie.
TEST(DocumentCookie, TheScriptThatSetTheCookieKeepsItsLimitPastAnotherPagesBox)
{
    constexpr std::chrono::milliseconds runLimit = 1s;
    const auto limit = limitRunsTo(runLimit);
    const auto service = startCookieService("Ask");
    const ScriptedPage page(u"<p>text"_s, u"http://www.example.com/"_s);
    const ScriptedPage other(u"<p>text"_s, u"http://other.example.com/"_s);
    const BoxUser boxUser([&](QMessageBox& box) {
        // The question is answered first, while this box is still open. The second sleep then
        // passes the limit once more before the box closes.
        if (VCookieWin* dialog = findCookieDialog())
            press(*dialog, "&Accept");
        QThread::msleep((runLimit + 50ms).count());
        box.reject();
    });
    const CookieUser user([&](VCookieWin&) {
        QThread::msleep((runLimit + 50ms).count());
        other.eval("alert('x')");
    });
    // Endless but for the limit; the bound only keeps a failure from hanging.
    EXPECT_EQ(page.eval("document.cookie = 'a=1'; var n = 0; for (var i = 0; i < 1000; ++i) ++n; var counted = n; "
                        "while (++n < 1e7); n"),
        QString());
    // The 1000 shows that the script went on after the answer and was stopped only in its second
    // loop.
    EXPECT_EQ(page.eval("[document.cookie, counted]"), u"a=1,1000"_s);
}

} // namespace

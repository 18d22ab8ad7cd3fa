// The document's cookie property, with the real cookie service behind it.

#include "mirel/dom-api/htmldocument.h"
#include "mirel/html/htmldocumentimpl.h"
#include "tests/support/cookies.h"
#include "tests/support/httpserver.h"
#include "tests/support/page.h"
#include "tests/support/transfer.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace Test;

namespace {

TEST(DocumentCookie, StoresOneCookieAndReadsItBack)
{
    const auto service = startCookieService("Accept");
    Page page;
    page.load(u"<p>text"_s, u"http://a.example.com/"_s);
    const DOM::HTMLDocument viewless;
    viewless.handle()->setURL(u"http://b.example.com/"_s);

    for (const DOM::HTMLDocument& document : { page.part()->htmlDocument(), viewless }) {
        document.setCookie(u"k=v\nSet-Cookie: x=1"_s);
        EXPECT_EQ(document.cookie().string(), u"k=v"_s);
        document.setCookie(u"k=é€"_s);
        EXPECT_EQ(document.cookie().string(), u"k=é€"_s);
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
        page.part()->closeURL();
        runEventLoopTurn();
        EXPECT_EQ(page.part()->htmlDocument().cookie().string(), QString());
        press(dialog, "&Accept");
    });
    page.part()->openURL(VURL("http://www.example.com/login"));
    ASSERT_TRUE(waitUntil([&] { return !user.questions.isEmpty(); }));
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
    page->part()->htmlDocument().setCookie(u"a=1"_s);
    EXPECT_EQ(service->findDOMCookies(u"http://www.example.com/"_s), u"a=1"_s);
}

} // namespace

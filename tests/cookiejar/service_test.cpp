/*
 * Runs the cookie service against real HTTP transfers, direct method calls and calls by function
 * signature, and compares the cookies that come back. A test starts the service with restart,
 * feeds it Set-Cookie lines through receive or an add method, and then reads the outcome from the
 * echoed Cookie header, findDOMCookies or the files on disk. Restarting without an argument keeps
 * the saved cookies and policy, which is how persistence is checked. Where the policy is Ask, a
 * CookieUser callback acts while the dialog is open, so the order of events inside it is part of
 * what is tested.
 */
#include "tests/support/cookies.h"
#include "tests/support/environment.h"
#include "tests/support/httpserver.h"
#include "tests/support/transfer.h"
#include "vylcore/datastream.h"
#include "vylcore/vstandarddirs.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace Test;

namespace {

const QString shop = u"http://shop.example.com/"_s;

QString cookieFile()
{
    return locateLocal("appdata", u"cookies"_s);
}

// Real slaves, and a proxy that answers every request with the Cookie header that it carried.
class CookieService : public testing::Test {
protected:
    // Since the server acts as the proxy, made-up hosts such as img.example.com need no name
    // lookup. The no-store header matters because tests fetch the same URL repeatedly, and a
    // cached answer would show the cookies of an earlier request.
    CookieService()
    {
        server.useAsProxy();
        server.onOther([](const HttpExchange& exchange) {
            exchange.reply(exchange.request.header("Cookie"), "text/plain", { "Cache-Control: no-store" });
        });
    }

    // Destroys the running service before starting the next. A plain assignment would construct
    // the new one first, while the old one still lived and before its final state could be read
    // back. Passing no advice leaves the stored policy in force.
    void restart(const char* globalAdvice = nullptr)
    {
        service.reset();
        service = startCookieService(globalAdvice);
    }

    // Returns the Cookie header sent to the URL, empty if there was none. This works for any path
    // that has no reply of its own; "/set", once receive has registered it, answers with its own
    // text. The checks are EXPECT because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    static QByteArray sentTo(const char* url)
    {
        // The extra parentheses are needed: without them the line would declare a function taking
        // a VURL named url.
        const Transfer transfer((VURL(url)));
        EXPECT_TRUE(transfer.wait());
        EXPECT_EQ(transfer.error, 0) << url;
        return transfer.body();
    }

    // Delivers cookies as a server would, in the response to a plain http request to the given
    // host. Each call registers "/set" again with the new headers. Comparing the body with "set"
    // shows that this response arrived and not the echoed Cookie header.
    void receive(const QByteArray& host, const QByteArrayList& cookies)
    {
        QByteArrayList headers { "Cache-Control: no-store" };
        for (const QByteArray& cookie : cookies)
            headers << "Set-Cookie: " + cookie;
        server.serve("/set", "set", "text/plain", headers);
        EXPECT_EQ(sentTo(QByteArray("http://" + host + "/set").constData()), "set"_ba);
    }

    // Calls the service by its textual signature, so the packed arguments must have the types it
    // names, for example qint32 for "long int". Void functions use the default Reply: unpacking is
    // then expected to fail, and the returned string stays empty.
    template<typename Reply = QString, typename... Arguments>
    static Reply call(const char* function, const Arguments&... arguments)
    {
        QByteArray replyType;
        QByteArray data;
        EXPECT_TRUE(RalkClient().call("vcookiejar", "vcookiejar", function, pack(arguments...), replyType, data))
            << function;
        Reply reply;
        EXPECT_EQ(unpack(data, reply), replyType != "void") << function;
        return reply;
    }

    // Declared before the service, and therefore destroyed after it.
    HttpServer server;
    std::unique_ptr<VCookieServer> service;
};

TEST_F(CookieService, ADomainCookieGoesToTheDomainAndItsHosts)
{
    restart("Accept");
    receive("www.example.com", { "s=1; Domain=example.com; Path=/; HttpOnly; SameSite=Lax" });
    EXPECT_EQ(sentTo("http://example.com/"), "s=1"_ba);
    EXPECT_EQ(sentTo("http://img.example.com/"), "s=1"_ba);
    // The name ends in the same letters as example.com but has no dot before them, so a bare
    // suffix comparison would wrongly match.
    EXPECT_EQ(sentTo("http://badexample.com/"), ""_ba);
}

// A Domain attribute equal to the sender's host covers that host and the names below it, but must
// not be widened to the rest of example.com.
TEST_F(CookieService, ACookieNamingItsOwnHostDoesNotReachSiblings)
{
    restart("Accept");
    receive("shop.example.com", { "a=1; Domain=shop.example.com" });
    EXPECT_EQ(sentTo("http://shop.example.com/"), "a=1"_ba);
    EXPECT_EQ(sentTo("http://x.shop.example.com/"), "a=1"_ba);
    EXPECT_EQ(sentTo("http://ftp.example.com/"), ""_ba);
}

TEST_F(CookieService, SendsTheLongestPathFirstAndNothingExpired)
{
    restart("Accept");
    receive("example.com", { "a=1; Path=/", "a=2; Path=/x", "t=1; Max-Age=1" });
    const qint64 received = QDateTime::currentSecsSinceEpoch();
    // Two whole seconds are needed because the clock is truncated. If the cookie came at 10.9,
    // received is 10; waiting for 11 could end after 0.1 seconds, with Max-Age=1 not yet over,
    // while 12 is at least 1.1 seconds later.
    ASSERT_TRUE(waitUntil([&] { return QDateTime::currentSecsSinceEpoch() >= received + 2; }));
    // The two cookies named a differ in path, so neither replaces the other.
    EXPECT_EQ(sentTo("http://example.com/x/y"), "a=2; a=1"_ba);
}

// What is matched is the path that the server serves, however its dots are written.
TEST_F(CookieService, StaysInItsPathWhateverTheDotsInTheRequest)
{
    restart("Accept");
    receive("example.com", { "a=1; Path=/a" });
    for (const char* url : { "http://example.com/a/../b/x", "http://example.com/a/./../b/x",
             "http://example.com/a/%2e%2e/b/x", "http://example.com/a/%2E%2E/b/x", "http://example.com/a/..%2Fb/x" })
        EXPECT_EQ(sentTo(url), ""_ba) << url;
    // The reverse case: the address starts with /b as written but resolves into /a, so the cookie
    // is due.
    EXPECT_EQ(sentTo("http://example.com/b/%2e%2e/a/x"), "a=1"_ba);
    EXPECT_EQ(server.requests().last().path, "/a/x");

    // A page's scripts name its address as it was written, dots and all.
    EXPECT_EQ(service->findDOMCookies(u"http://example.com/a/../b/x"_s), QString());
    EXPECT_EQ(service->findDOMCookies(u"http://example.com/b/%2e%2e/a/x"_s), u"a=1"_s);
    EXPECT_EQ(service->findDOMCookies(u"http://example.com/a/..%2Fb/x"_s), QString());
}

TEST_F(CookieService, PersistentCookiesSurviveRestarts)
{
    restart("Accept");
    // The cookies cover an empty value, a space, non-ASCII text and a lifetime of 36500 days. That
    // lifetime, 3153600000 seconds, is more than a signed 32-bit number can hold. The last cookie
    // has no lifetime and must vanish with the session.
    receive("example.com",
        { "e=; Max-Age=999", "v=a b; Secure; Max-Age=999", "u=é€à; Max-Age=999", "c=1; Max-Age=3153600000", "s=1" });
    const auto stored = [&] {
        return service->findCookies(
            { VCookieServer::Name, VCookieServer::Value, VCookieServer::ExpireDate, VCookieServer::Secure }, {},
            u"example.com"_s, {}, {});
    };
    // Each cookie takes four entries, one per requested field, and the newest is listed first.
    // Dropping four entries therefore removes the session cookie s, leaving what should survive.
    const QStringList persistent = stored().mid(4);
    // The second restart reads a file written by a service that had itself loaded the cookies, so
    // loading and saving must both preserve values and order.
    restart();
    restart();
    EXPECT_EQ(stored(), persistent);
    // The Secure cookie v is held back from plain http and appears in the https query below.
    EXPECT_EQ(sentTo("http://example.com/"), "c=1; u=é€à; e="_ba);
    EXPECT_EQ(service->findDOMCookies(u"https://example.com/"_s), u"c=1; u=é€à; v=a b; e="_s);

    struct stat status = {};
    ASSERT_EQ(::stat(QFile::encodeName(cookieFile()).constData(), &status), 0);
    // Cookies can hold login sessions, so the file must be readable and writable by its owner
    // alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(CookieService, ExpiryDatesInEachFormOfHttpOutliveARestart)
{
    restart("Accept");
    receive("example.com",
        { "asctime=1; expires=Wed Jan  1 00:00:00 2031", "rfc850=2; expires=Wednesday, 01-Jan-31 00:00:00 GMT",
            "rfc1123=3; expires=Wed, 01 Jan 2031 00:00:00 GMT", "gone=4; expires=Sun Nov  6 08:49:37 1994",
            "forever=5; expires=Fri, 31-Dec-9999 23:59:59 GMT" });
    restart();
    EXPECT_EQ(sentTo("http://example.com/"), "forever=5; rfc1123=3; rfc850=2; asctime=1"_ba);
    // 1924992000 is the start of 2031 in UTC, reached from all three date forms, including the
    // two-digit year 31. The last second of 9999 needs more than 32 bits. The cookie dated 1994
    // had already expired and is absent.
    EXPECT_EQ(service->findCookies({ VCookieServer::ExpireDate }, {}, u"example.com"_s, {}, {}),
        QStringList({ u"253402300799"_s, u"1924992000"_s, u"1924992000"_s, u"1924992000"_s }));
}

TEST_F(CookieService, HttpOnlyCookiesGoToTheServerButScriptsNeitherSeeNorReplaceThem)
{
    restart("Accept");
    // The attribute counts in any case, as the lowercase httponly shows. Lifetimes are mixed so
    // that the restart below keeps sid and seen but drops wiki.
    receive("example.com", { "sid=1; Path=/; HttpOnly; Max-Age=999", "wiki=2; httponly", "seen=3; Max-Age=999" });
    const auto script = [](const char* text) {
        call("addScriptCookies(QString,QCString,long int)", u"http://example.com/"_s,
            CString { "Set-Cookie: "_ba + text + '\n' }, qint32(0));
    };
    script("sid=forged; Path=/");
    script("wiki=forged");
    script("own=4; HttpOnly; Max-Age=999");
    script("seen=5; Max-Age=999");
    script("more=6");
    // Both forgeries are ignored, and own is refused because a script may not create an HttpOnly
    // cookie. The ordinary cookie seen is replaced. The cookie with an explicit Path comes first,
    // the others follow newest first.
    EXPECT_EQ(sentTo("http://example.com/"), "sid=1; more=6; seen=5; wiki=2"_ba);
    EXPECT_EQ(call("findDOMCookies(QString)", u"http://example.com/"_s), u"more=6; seen=5"_s);

    restart();
    EXPECT_EQ(sentTo("http://example.com/"), "sid=1; seen=5"_ba);
    EXPECT_EQ(service->findDOMCookies(u"http://example.com/"_s), u"seen=5"_s);
    // Repeats the forgery after a restart, to show that the HttpOnly mark was read back from the
    // file.
    script("sid=forged; Path=/; Max-Age=999");
    EXPECT_EQ(sentTo("http://example.com/"), "sid=1; seen=5"_ba);
    // A reader that knows only the secure flag would keep the cookie from plain connections, not show it to scripts.
    EXPECT_TRUE(readFile(cookieFile()).contains(" sid        1 2   \n")) << readFile(cookieFile()).constData();
}

TEST_F(CookieService, ARedirectedRequestWaitsForTheUsersAnswer)
{
    restart("Ask");
    server.serveRaw(
        "/login", httpResponse("302 Found", { "Location: /home", "Set-Cookie: a=1; Path=/home", "Set-Cookie: b=2" }));
    // Declared before the user because the callback refers to it while the dialog is open.
    const Transfer login(VURL("http://www.example.com/login"));
    const CookieUser user([&](VCookieWin& dialog) {
        // Once the redirection is reported, the request for /home is due but must be held until
        // the answer. The complete transfer to other.org shows that unrelated hosts are not
        // blocked, and gives a wrongly released request time to show up.
        ASSERT_TRUE(waitUntil([&] { return !login.redirections.isEmpty(); }));
        EXPECT_EQ(sentTo("http://other.org/"), ""_ba);
        EXPECT_TRUE(server.requestsFor("/home").isEmpty());
        press(dialog, "&Accept");
    });
    ASSERT_TRUE(login.wait());
    EXPECT_EQ(user.questions, QStringList(u"You received 2 cookies from <b>www.example.com</b>"_s));
    EXPECT_EQ(login.body(), "a=1; b=2"_ba);
}

TEST_F(CookieService, AnyCookieOfAWaitingGroupHoldsARequestBack)
{
    restart("Ask");
    // Starts empty because the request must begin while the question is open, yet has to outlive
    // the callback.
    std::optional<Transfer> held;
    const CookieUser user([&](VCookieWin& dialog) {
        held.emplace(VURL(shop));
        EXPECT_EQ(sentTo("http://other.org/first"), ""_ba);
        EXPECT_EQ(sentTo("http://other.org/second"), ""_ba);
        EXPECT_TRUE(held->job);
        press(dialog, "&Accept");
    });
    // The first cookie does not match the path / of the held request, but the second does, so the
    // whole group has to be considered. The third names a foreign domain: it must neither hold up
    // requests to other.org nor be sent to shop.
    service->addCookies(shop, "Set-Cookie: a=1; Path=/x\nSet-Cookie: b=2\nSet-Cookie: c=3; Domain=other.org\n", 0);
    ASSERT_TRUE(held && held->wait());
    EXPECT_EQ(held->body(), "b=2"_ba);
}

TEST_F(CookieService, RejectingADomainIsRemembered)
{
    restart("Ask");
    const CookieUser user([](VCookieWin& dialog) {
        press(dialog, "All cookies from this do&main");
        press(dialog, "&Reject");
    });
    receive("www.example.com", { "a=1" });
    // Advice is stored for .example.com, not for the host that sent the cookie, which is why
    // a.b.example.com is covered after the restart without a second question.
    EXPECT_TRUE(readFile(u".vyl/share/config/wand-embedrc"_s).contains("\nCookieDomainAdvice=.example.com:Reject\n"));

    restart();
    receive("a.b.example.com", { "b=1" });
    EXPECT_EQ(sentTo("http://a.b.example.com/"), ""_ba);
    EXPECT_EQ(sentTo("http://www.example.com/"), ""_ba);
    EXPECT_EQ(user.questions.size(), 1);
}

// As the program quits with nobody there: a cookie that would be asked about is rejected without a dialog, a page's
// own as well as one from a server, and the policy still asks.
TEST_F(CookieService, RejectsWithoutAskingOnceNobodyAnswers)
{
    restart("Ask");
    // This user would accept, so a dialog opened by mistake would leave a cookie behind as well as
    // a question.
    const CookieUser user([](VCookieWin& dialog) { press(dialog, "&Accept"); });
    service->stopAsking();
    service->addCookies(shop, "Set-Cookie: a=1\n", 0);
    service->addScriptCookies(shop, "Set-Cookie: b=2\n", 0);
    EXPECT_EQ(user.questions, QStringList());
    EXPECT_EQ(service->findDOMCookies(shop), QString());
    EXPECT_EQ(service->getDomainAdvice(shop), u"Dunno"_s);

    // stopAsking affects that one service object; a new one asks again.
    restart();
    service->addCookies(shop, "Set-Cookie: c=3\n", 0);
    EXPECT_EQ(user.questions.size(), 1);
}

// The program quits with a question open, whose scope reaches further than these cookies: they are rejected, and
// so are those that came while it was open, but nobody chose that for the domain or for all cookies, so the policy
// still asks at the next start. An answer that the user gave before the quit stands.
TEST_F(CookieService, AQuestionThatIsOpenWhenNobodyAnswersLeavesThePolicyAlone)
{
    struct Case {
        const char* scope;
        const char* answer; // Pressed before the quit, or none.
        bool bySignal; // Else the service is told to shut down.
        const char* policy; // What the settings file holds afterwards.
        const char* cookies;
    };
    for (const Case& test : {
             Case { "All cookies from this do&main", nullptr, true, "\nCookieGlobalAdvice=Ask\n", "" },
             Case { "All &cookies", nullptr, true, "\nCookieGlobalAdvice=Ask\n", "" },
             Case { "All &cookies", nullptr, false, "\nCookieGlobalAdvice=Ask\n", "" },
             Case { "All &cookies", "&Accept", true, "\nCookieGlobalAdvice=Accept\n", "b=2; a=1" },
         }) {
        SCOPED_TRACE(
            testing::Message() << test.scope << ' ' << (test.answer ? test.answer : "-") << ' ' << test.bySignal);
        restart("Ask");
        // The callback runs while the question about a is open, so b and c are queued behind it.
        // The scope is selected in every case, but the first three end without an answer, which
        // must not turn the selection into a saved policy.
        const CookieUser user([&](VCookieWin& dialog) {
            service->addCookies(shop, "Set-Cookie: b=2\n", 0);
            service->addCookies(u"http://other.org/"_s, "Set-Cookie: c=3\n", 0);
            press(dialog, test.scope);
            if (test.answer)
                press(dialog, test.answer);
            if (test.bySignal)
                service->stopAsking();
            else
                service->shutdown();
            EXPECT_FALSE(dialog.isVisible());
        });
        service->addCookies(shop, "Set-Cookie: a=1\n", 0);
        EXPECT_EQ(user.questions.size(), 1);
        // With the scope of all cookies accepted, the queued b and c are let in along with a. The
        // cookies have no lifetime, so the restart at the top of the loop clears them for the next
        // case.
        EXPECT_EQ(service->findDOMCookies(shop), QLatin1StringView(test.cookies));
        EXPECT_EQ(service->findDOMCookies(u"http://other.org/"_s), QLatin1StringView(test.answer ? "c=3" : ""));
        // Even the accepted answer was global, so the domain itself has no advice.
        EXPECT_EQ(service->getDomainAdvice(shop), u"Dunno"_s);

        const QByteArray settings = readFile(u".vyl/share/config/wand-embedrc"_s);
        EXPECT_TRUE(settings.contains(test.policy)) << settings.constData();
        EXPECT_FALSE(settings.contains("Reject")) << settings.constData();
    }
}

TEST_F(CookieService, OneAnswerCoversItsHostsQueuedCookiesAndOthersWaitTheirTurn)
{
    restart("Ask");
    const CookieUser user([&](VCookieWin& dialog) {
        // The second dialog, for other.org, is left without a press, and its cookie is therefore
        // not stored.
        if (user.questions.size() > 1)
            return;
        service->addCookies(u"http://other.org/"_s, "Set-Cookie: o=1\n", 0);
        service->addCookies(shop, "Set-Cookie: b=2\n", 0);
        // Neither cookie added during the first dialog may open another one on top of it.
        EXPECT_EQ(user.questions.size(), 1);
        press(dialog, "&Accept");
    });
    service->addCookies(shop, "Set-Cookie: a=1\n", 0);
    EXPECT_EQ(user.questions,
        QStringList({ u"You received a cookie from <b>shop.example.com</b>"_s,
            u"You received a cookie from <b>other.org</b>"_s }));
    // Accepting a also admitted b, which was queued from the same host.
    EXPECT_EQ(service->findDOMCookies(shop), u"b=2; a=1"_s);
    EXPECT_EQ(service->findDomains(), QStringList(u".example.com"_s));
}

TEST_F(CookieService, SavesThreeMinutesAfterAChange)
{
    restart("Accept");
    auto* timer = service->findChild<QTimer*>();
    // Deleting a cookie that does not exist changes nothing, so it must not schedule a save.
    service->deleteCookie({}, u"shop.example.com"_s, {}, u"none"_s);
    EXPECT_FALSE(timer->isActive());
    service->addCookies(shop, "Set-Cookie: a=1; Max-Age=999\n", 0);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 180000);
    EXPECT_FALSE(QFile::exists(cookieFile()));
    // Changing the interval of an active QTimer restarts it, so the save happens on the next pass
    // of the event loop and not after 180000 milliseconds.
    timer->setInterval(0);
    ASSERT_TRUE(waitForSignal(timer, &QTimer::timeout));
    EXPECT_TRUE(readFile(cookieFile()).contains("[.example.com]"));
}

TEST_F(CookieService, MergesAnOlderCookieFile)
{
    const QByteArray start = "# VYL Cookie File\nh \"\" \"\" 4102444800 100 ";
    const QString older = writeFile(locateLocal("data", u"trelm/cookies"_s), start + "older 1 0\n");
    writeFile(cookieFile(), start + "current 1 0\n");
    // The first start takes in both files and removes the older one. The second start then has
    // just the current file to read, so finding both cookies shows that the merge was written to
    // disk.
    restart();
    EXPECT_FALSE(QFile::exists(older));
    restart();
    EXPECT_EQ(service->findDOMCookies(u"http://h/"_s), u"current=1; older=1"_s);
}

TEST_F(CookieService, InMemoryItLeavesTheUsersFilesAlone)
{
    // Leaves a stored policy of Reject behind, which the in-memory mode must not follow when it is
    // given a cookie below.
    restart("Reject");
    service.reset();
    const QByteArray file = "# VYL Cookie File\nshop.example.com \"\" \"\" 4102444800 100 users 1 0\n";
    writeFile(cookieFile(), file);
    service = std::make_unique<VCookieServer>(VCookieServer::Mode::AcceptAllInMemory);
    service->addCookies(shop, "Set-Cookie: a=1; Max-Age=999\n", 0);
    // The cookie called users is for the same host, so its absence shows that the file was not
    // read. The lifetime of a would make it worth saving, so the file comparison at the end also
    // covers writing.
    EXPECT_EQ(service->findDOMCookies(shop), u"a=1"_s);
    service.reset();
    EXPECT_EQ(readFile(cookieFile()), file);
}

TEST_F(CookieService, ServesCookieManagers)
{
    restart("Accept");
    const QString host = u"shop.example.com"_s;
    const QString none;
    const auto add = [](const QString& url, const char* text, qint32 window) {
        call("addDOMCookies(QString,QCString,long int)", url, CString { text }, window);
    };
    // This call takes plain name and value pairs, not Set-Cookie attributes: path becomes a cookie
    // of its own with the value /. The quotes around 1 are removed.
    add(shop, "a=\"1\"; path=/", 7);
    add(shop, "b=2", 8);
    add(shop, "c=3", 9);
    add(u"http://other.org/"_s, "o=1", 8);
    add(u"http://third.org/"_s, "t=1", 1);

    const char* findFields = "findCookies(QValueList<int>,QString,QString,QString,QString)";
    EXPECT_EQ(
        call<QStringList>(findFields, QList<int> { 2, 4 }, none, host, none, none).join(u' '), u"c 3 b 2 path / a 1"_s);
    // The unknown field 99 yields an empty string, so the other results keep their positions.
    EXPECT_EQ(call<QStringList>(findFields, QList<int> { 3, 99, 7 }, none, host, none, u"b"_s).join(u'|'),
        u"shop.example.com||0"_s);

    call("deleteCookie(QString,QString,QString,QString)", none, host, none, u"path"_s);
    // Limited to one host: b goes, while o from the same window 8 stays at other.org. The call
    // below names no host and removes c by its window 9.
    call("deleteSessionCookiesFor(QString,long int)", host, qint32(8));
    call("deleteSessionCookies(long int)", qint32(9));
    EXPECT_EQ(call("findDOMCookies(QString)", shop), u"a=1"_s);
    call("deleteCookiesFromDomain(QString)", u".third.org"_s);
    EXPECT_EQ(call<QStringList>("findDomains()").join(u' '), u".example.com .other.org"_s);

    call("setDomainAdvice(QString,QString)", shop, u"reject"_s);
    call("deleteAllCookies()");
    EXPECT_TRUE(call<QStringList>("findDomains()").isEmpty());
    // Advice given for shop applies to all of example.com, is accepted in lower case, and outlives
    // the deletion of every cookie.
    EXPECT_EQ(call("getDomainAdvice(QString)", u"http://example.com/"_s), u"Reject"_s);
    call("reloadPolicy()");
    // Advice set by this call lasts until the policy is reloaded.
    EXPECT_EQ(call("getDomainAdvice(QString)", shop), u"Dunno"_s);

    // Signatures are matched as text, so "long" does not find the function declared with "long
    // int".
    EXPECT_FALSE(RalkClient().send("vcookiejar", "vcookiejar", "deleteSessionCookies(long)", pack(qint32(0))));
    EXPECT_EQ(service->functions().last(), "void addScriptCookies(QString,QCString,long int)"_ba);
}

} // namespace

#include "dropin/ralkobject.h"
#include "tests/nuv/http/httptest.h"
#include "vylcore/datastream.h"

#include <functional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace Nuv;
using namespace Test;

namespace {

using Request = HttpTest;

class RecordingCookieService : public RalkObject {
public:
    RecordingCookieService() { setObjId("vcookiejar"); }

    bool process(const QByteArray& function, const QByteArray& data, QByteArray& replyType, QByteArray& reply) override
    {
        if (function == "findCookies(QString)") {
            if (whileAsked)
                whileAsked();
            replyType = "QString";
            reply = pack(lines);
        } else if (function == "addCookies(QString,QCString,long int)") {
            QString url;
            CString text;
            qint32 window = 0;
            unpack(data, url, text, window);
            received << VURL(url).path().toLatin1() + ' ' + QByteArray::number(window) + ' ' + text.text;
        }
        return true;
    }

    QString lines;
    QByteArrayList received;
    std::function<void()> whileAsked;
};

} // namespace

TEST_F(Request, HasItsLinesInOrder)
{
    server.serve("/a", "page");
    const auto transfer = fetch("/a?q=x y", { { "referrer", "http://u:p@h/r#f" } });
    EXPECT_EQ(transfer->error, NoError);
    EXPECT_EQ(transfer->chunks, QByteArrayList({ "page", "" }));
    EXPECT_EQ(transfer->metaData.value("ssl_in_use"), "FALSE");
    EXPECT_EQ(server.requests().at(0).head,
        "GET /a?q=x%20y HTTP/1.1\r\n"
        "Connection: Keep-Alive\r\n"
        "User-Agent: Mozilla/5.0 (compatible; Wanderlin/2.0.9; X11)\r\n"
        "Referer: http://h/r\r\n"
        "Accept: text/*, image/jpeg, image/png, image/*, */*\r\n"
        "Accept-Encoding: x-gzip, gzip, identity\r\n"
        "Accept-Charset: iso-8859-1, utf-8, *\r\n"
        "Accept-Language: en\r\n"
        "Host: 127.0.0.1:"
            + QByteArray::number(server.port()) + "\r\n");
}

TEST_F(Request, TakesValuesFromMetaDataWithoutLettingThemInjectLines)
{
    const struct {
        const char *key, *value, *header, *expected;
    } cases[] = {
        { "UserAgent", "a\r\nEvil: 1", "User-Agent", "aEvil: 1" },
        { "UserAgent", "a\tb\x7f\x01:", "User-Agent", "a\tb:" },
        { "accept", "text/css\n\nGET /", "Accept", "text/cssGET /" },
        { "referrer", "http://h/a b\r\n?\xc3\xa9", "Referer", "http://h/a%20b%0D%0A?%C3%A9" },
        { "referrer", "file:/home/ann/secret.html", "Referer", "" },
        { "resume", "5000000000", "Range", "bytes=5000000000-" },
        { "resume", "none", "Range", "" },
        { "cache", "reload", "Cache-control", "no-cache" },
    };
    for (const auto& [key, value, header, expected] : cases) {
        fetch("/", { { key, value } });
        EXPECT_EQ(server.requests().last().header(header), expected) << key;
    }
    fetch("/x\r\ny?\r\nEvil: 1");
    EXPECT_EQ(server.requests().last().target, "/x%0D%0Ay?%0D%0AEvil:%201");

    server.useAsProxy();
    const qsizetype sent = server.requests().size();
    for (const char* host : { "h\r\nEvil: 1", "h/evil", "h?", "h#", "u@h", "h\\evil", "[h]" }) {
        VURL url = server.url();
        url.setHost(QString::fromLatin1(host));
        EXPECT_EQ(fetch(url)->error, ErrMalformedUrl) << host;
    }
    EXPECT_EQ(server.requests().size(), sent);
}

TEST_F(Request, NamesTheWholeURLButNoLoginToAProxy)
{
    server.useAsProxy();
    fetch(VURL("http://ann:secret@site.example?q#r"));
    fetch(VURL("http://[::1]:81/a"));
    fetch(VURL("http://ann@site.example/b"));
    EXPECT_EQ(server.log(),
        QByteArrayList({ "GET http://site.example:80/?q", "GET http://[::1]:81/a", "GET http://site.example:80/b" }));
    EXPECT_EQ(server.requests().at(0).header("Host"), "site.example");
    EXPECT_EQ(server.requests().at(1).header("Host"), "[::1]:81");

    writeSetting("Network Settings", "HTTPProxyServer", ":3128");
    fetch("/direct");
    EXPECT_EQ(server.log().last(), "GET /direct");
}

// A settings file edited by hand may hold blanks before the proxy's address, or name it by its host and port alone,
// which the preferences show as the proxy in use: the requests go through it, and not past it to the server.
TEST_F(Request, GoesThroughAProxyWrittenWithBlanksAroundOrWithoutScheme)
{
    const QString proxy = server.url().url();
    const QString hostAndPort = server.url().host() + u':' + QString::number(server.url().port());
    const VURL page = server.url("/page");
    const struct {
        const char* group;
        const char* key;
    } settings[] = { { "Network Settings", "HTTPProxyServer" }, { "http Settings", "UseProxy" } };
    for (const auto& [group, key] : settings) {
        for (const QString& setting : { ' ' + proxy, "\t " + proxy + ' ', hostAndPort, ' ' + hostAndPort + "/" }) {
            writeSetting(group, key, setting);
            fetch(page);
            EXPECT_EQ(server.log().last(), "GET " + page.url().toUtf8()) << key << setting.toStdString();
        }
    }
}

// The user may take long to answer a question about a cookie, longer than a server keeps an idle connection open.
TEST_F(Request, ConnectsOnlyOnceTheCookiesAreKnown)
{
    RecordingCookieService service;
    service.lines = "Cookie: a=1";
    service.whileAsked = [this] {
        QCoreApplication::processEvents();
        server.closeConnections();
    };
    // The second finds the connection of the first still open when it asks.
    keepOneSlave();
    for (const char* path : { "/first", "/second" }) {
        server.serve(path, "page");
        const auto transfer = fetch(path);
        EXPECT_EQ(transfer->error, NoError) << path;
        EXPECT_EQ(transfer->chunks, QByteArrayList({ "page", "" })) << path;
        EXPECT_EQ(server.requestsFor(path).value(0).header("Cookie"), "a=1") << path;
    }
}

TEST_F(Request, ExchangesCookiesAsItsModeSays)
{
    RecordingCookieService service;
    service.lines = "Cookie: a=1\r\nCookie: b=x\ty\r\nEvil: 1";
    server.serveRaw("/", httpResponse("404 Not Found", { "Set-Cookie: c=3", "X: y", "set-cookie2: d=4" }));
    server.serveRaw("/empty", httpResponse("204 No Content", { "Set-Cookie: e=5" }));
    const auto sent = [this] { return server.requests().last().headers("Cookie").join('|'); };

    EXPECT_EQ(fetch("/", { { "window-id", "7" }, { "errorPage", "false" } })->error, ErrDoesNotExist);
    EXPECT_EQ(sent(), "a=1|b=x\ty");
    EXPECT_TRUE(server.requests().last().header("Evil").isNull());
    EXPECT_EQ(fetch("/empty")->error, ErrNoContent);

    const auto manual = fetch("/empty", { { "cookies", "MANUAL" }, { "setcookies", "Cookie: m=1" } });
    EXPECT_EQ(sent(), "m=1");
    EXPECT_EQ(manual->metaData.value("setcookies"), "Set-Cookie: e=5\n");
    server.serveRaw("/away", httpResponse("302 Found", { "Set-Cookie: f=6", "Location: file:/" }));
    EXPECT_EQ(fetch("/away", { { "cookies", "manual" } })->metaData.value("setcookies"), "Set-Cookie: f=6\n");
    fetch("/", { { "cookies", "none" } });
    EXPECT_EQ(sent(), "");

    const QByteArray policy = "# mine\n[Cookie Policy]\nCookies=false\n";
    writeFile(".vyl/share/config/vcookiejarrc", policy);
    ASSERT_TRUE(waitUntil([] { return childProcesses().isEmpty(); }));
    fetch("/");
    EXPECT_EQ(sent(), "");
    EXPECT_EQ(readFile(".vyl/share/config/vcookiejarrc"), policy);
    EXPECT_EQ(
        service.received, QByteArrayList({ "/ 7 Set-Cookie: c=3\nset-cookie2: d=4\n", "/empty 0 Set-Cookie: e=5\n" }));
}

TEST_F(Request, WarnsBeforeLeavingASecurePage)
{
    server.serve("/", "page");
    const MetaData fromSecurePage { { "ssl_activate_warnings", "TRUE" }, { "ssl_was_in_use", "TRUE" } };
    const auto cancelled = fetch("/", fromSecurePage);
    EXPECT_EQ(cancelled->error, ErrUserCanceled);
    EXPECT_TRUE(cancelled->chunks.isEmpty());
    user.agrees = true;
    EXPECT_EQ(fetch("/", fromSecurePage)->body(), "page");
    writeFile(".vyl/share/config/cryptodefaults", "[Warnings]\nOnLeave=false\n");
    fetch("/", fromSecurePage);
    EXPECT_EQ(user.questions.size(), 2);
}

TEST_F(Request, ReportsWhoCouldNotBeReached)
{
    const auto outcome = [](const VURL& url) {
        const auto transfer = fetch(url);
        return u"%1 %2"_s.arg(transfer->error).arg(transfer->errorText);
    };
    server.stopListening();
    EXPECT_EQ(outcome(server.url()), u"23 127.0.0.1 (port %1)"_s.arg(server.port()));
    EXPECT_EQ(outcome(VURL("http://no..host/")), "14 no..host");
    EXPECT_EQ(outcome(VURL("http:/path")), "14 No host specified!");
    server.useAsProxy();
    EXPECT_EQ(outcome(VURL("http://site/")), u"23 proxy 127.0.0.1, port %1"_s.arg(server.port()));
    writeSetting("Network Settings", "HTTPProxyServer", "http://no..proxy");
    EXPECT_EQ(outcome(VURL("http://site/")), "45 no..proxy");
}

TEST_F(Request, ReusesAConnectionOnlyIfTheServerAllowsIt)
{
    const struct {
        const char* response;
        bool reused;
    } cases[] = {
        { "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx", true },
        { "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1;a=b\r\nx\r\n0\r\nTrailer: t\r\n\r\n", true },
        { "HTTP/1.1 200 OK\r\nConnection: Upgrade, CLOSE\r\nContent-Length: 1\r\n\r\nx", false },
        { "HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 1\r\n\r\nx", false },
        { "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nxHTTP/1.1 408 Timeout\r\nContent-Length: 0\r\n\r\n", false },
    };
    keepOneSlave();
    server.serve("/next", "next", "text/html", { "Pragma: no-cache" });
    for (const auto& [response, reused] : cases) {
        server.serveRaw("/", response);
        EXPECT_EQ(fetch("/", { { "cache", "reload" } })->body(), "x") << response;
        const int connections = server.connectionCount();
        EXPECT_EQ(fetch("/next")->body(), "next") << response;
        EXPECT_EQ(server.connectionCount() == connections, reused) << response;
    }
}

TEST_F(Request, IsRepeatedWithItsBodyWhenAReusedConnectionDies)
{
    keepOneSlave();
    server.serve("/first", "first");
    server.on("/form", [](const HttpExchange& exchange) {
        if (exchange.request.connection == 1)
            exchange.reset();
        else
            exchange.reply("got " + exchange.request.body);
    });
    fetch("/first");
    EXPECT_EQ(run(http_post(server.url("/form"), "a=1"))->body(), "got a=1");

    server.on("/form", [](const HttpExchange& exchange) { exchange.close(); });
    EXPECT_EQ(run(http_post(server.url("/form"), ""))->error, ErrConnectionBroken);
    EXPECT_EQ(server.requestsFor("/form").size(), 4);
    EXPECT_TRUE(server.requests().last().head.endsWith("\r\nContent-Length: 0\r\n"));
}

// The listener never accepts, and the little that it takes in fills its buffer at once.
TEST_F(Request, ToAServerThatStopsReadingTimesOutAsAReadDoes)
{
    qputenv("NUV_HTTP_READ_TIMEOUT", "1");
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int bufferSize = 4096;
    ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof bufferSize);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

    const VURL url(u"http://127.0.0.1:%1/form"_s.arg(ntohs(address.sin_port)));
    const auto upload = run(http_post(url, QByteArray(16 * 1024 * 1024, 'x')));
    EXPECT_EQ(upload->error, ErrServerTimeout);
    EXPECT_EQ(upload->errorText, "127.0.0.1");
    ::close(listener);
    qunsetenv("NUV_HTTP_READ_TIMEOUT");
}

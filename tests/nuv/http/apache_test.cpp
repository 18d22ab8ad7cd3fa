// Against a real server: Debian's apache2-bin, started by each test on a loopback port of its own.
#include "tests/nuv/http/httptest.h"

#include <QCryptographicHash>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <csignal>

#include <spawn.h>

using namespace Qt::StringLiterals;
using namespace Nuv;
using namespace Test;

namespace {

constexpr char program[] = "/usr/sbin/apache2";
constexpr const char* modules[] = { "mpm_prefork", "alias", "auth_basic", "auth_digest", "authn_core", "authn_file",
    "authz_core", "authz_user", "deflate", "filter", "headers", "proxy", "proxy_http", "socache_shmcb" };

// In the requests log, %k is the number of requests that the connection carried before this one,
// so 0 marks a new connection, and a dash stands for a user or header that is absent. Relative
// names such as pid and errors lie below ServerRoot, where the fixture reads them.
constexpr char settings[] = R"(
ServerRoot %1
DefaultRuntimeDir %1
DocumentRoot %1/www
ServerName 127.0.0.1
Listen 127.0.0.1:%2
User nobody
Group nogroup
PidFile pid
ErrorLog errors
LogLevel warn auth_digest:info
CustomLog requests "%m %U %>s %k %u %{Content-Encoding}o %{Transfer-Encoding}o"
CustomLog credentials "%U %{Authorization}i"
Redirect /old /page
ProxyRequests On
<Location />
    ForceType text/html
    Header set Cache-Control max-age=0
</Location>
<Location /large>
    SetOutputFilter DEFLATE
</Location>
<LocationMatch ^/(basic|digest)>
    AuthName members
    Require valid-user
</LocationMatch>
<Location /basic>
    AuthType Basic
    AuthUserFile basic-users
</Location>
<Location /digest>
    AuthType Digest
    AuthUserFile digest-users
    AuthDigestNcCheck On
</Location>
<Proxy *>
    AuthType Basic
    AuthName gate
    AuthUserFile basic-users
    Require valid-user
</Proxy>
)";

class Apache : public HttpTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(program)) << "apache2-bin is not installed";
        // The port that the scripted server frees for the real one may be taken by another program before the real
        // one binds it: that one then ends, and is started again on another port.
        for (int attempt = 0; !started(); ++attempt) {
            // Six starts are tried: those with attempt 0 to 4 move on to another port when they
            // fail, and the sixth failure ends the set-up with the server's error log as the
            // message.
            ASSERT_LT(attempt, 5) << errors().constData();
            server.listenOnAnotherPort();
        }
        const auto listens = [this] {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, server.port());
            return socket.waitForConnected();
        };
        ASSERT_TRUE(waitUntil(listens)) << errors().constData();
    }

    void TearDown() override
    {
        // An id of 0 stands for no server, and kill with 0 would signal the test's own process
        // group. Waiting reaps the child and makes sure that it is gone before the fixture removes
        // m_root.
        if (m_process > 0 && ::kill(m_process, SIGTERM) == 0)
            ::waitpid(m_process, nullptr, 0);
    }

    void publish(const QString& path, const QByteArray& contents)
    {
        writeFile(m_root.filePath("www" + path), contents);
    }

    // A request is logged only after its response has gone out.
    QByteArrayList log(qsizetype lineCount, const QString& name = u"requests"_s) const
    {
        QByteArray text;
        // The condition itself fills text, so the lines returned are those of its last look. There
        // may be more than lineCount of them, which lets a test that compares the whole list
        // notice an extra request.
        EXPECT_TRUE(waitUntil([&] { return (text = readFile(m_root.filePath(name))).count('\n') >= lineCount; }));
        return text.trimmed().split('\n');
    }

    QByteArray errors() const { return readFile(m_root.filePath("errors")); }

private:
    // The server writes its process id once it has bound its port, and ends when it cannot bind it.
    bool started()
    {
        server.stopListening(); // Frees its port for the real one.
        writeConfiguration();
        // A file left by an earlier attempt would end the wait below at once, before the new
        // process has bound its port.
        QFile::remove(m_root.filePath("pid"));
        launch();
        if (m_process <= 0)
            return false;
        bool ended = false;
        EXPECT_TRUE(waitUntil([&] {
            // With WNOHANG this returns the child's id once it has ended, and reaps it, but 0
            // while it still runs.
            ended = ::waitpid(m_process, nullptr, WNOHANG) == m_process;
            return ended || QFile::exists(m_root.filePath("pid"));
        }));
        // The child has been reaped and its id may be given to another process; at 0, TearDown
        // signals nobody.
        if (ended)
            m_process = 0;
        return !ended;
    }

    void writeConfiguration()
    {
        // A server started by root serves as "nobody".
        QFile::setPermissions(m_root.path(), QFile::permissions(m_root.path()) | QFile::ExeOther);
        QString text;
        for (const char* module : modules)
            text += u"LoadModule %1_module /usr/lib/apache2/modules/mod_%1.so\n"_s.arg(module);
        writeFile(m_root.filePath("conf"), (text + QString(settings).arg(m_root.path()).arg(server.port())).toUtf8());
        writeFile(m_root.filePath("basic-users"),
            "ann:{SHA}" + QCryptographicHash::hash("secret", QCryptographicHash::Sha1).toBase64());
        // The hash covers user, realm and password, so the realm here has to equal the AuthName of
        // the settings, "members".
        writeFile(m_root.filePath("digest-users"),
            "bob:members:" + QCryptographicHash::hash("bob:members:secret", QCryptographicHash::Md5).toHex());
        publish("/page", "page");
    }

    // In a process group of its own, since it signals its whole group when it ends.
    void launch()
    {
        // These words own the bytes that arguments points into, so they must live until
        // posix_spawn returns. With -DFOREGROUND the server does not detach, so the spawned id
        // stays its own and can be waited for.
        QByteArrayList words { program, "-DFOREGROUND", "-f", QFile::encodeName(m_root.filePath("conf")) };
        char* arguments[] = { words[0].data(), words[1].data(), words[2].data(), words[3].data(), nullptr };
        posix_spawnattr_t attributes;
        ::posix_spawnattr_init(&attributes);
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        // The error number is returned, not put into errno, and the id is unspecified after a
        // failure, hence the 0 below.
        const int failure = ::posix_spawn(&m_process, program, nullptr, &attributes, arguments, environ);
        ::posix_spawnattr_destroy(&attributes);
        EXPECT_EQ(failure, 0);
        if (failure != 0)
            m_process = 0;
    }

    QTemporaryDir m_root { u"/tmp/wand-apache-XXXXXX"_s }; // The test's own directories are closed to "nobody".
    pid_t m_process = 0;
};

} // namespace

TEST_F(Apache, RedirectsCompressesAndValidatesOnOneConnection)
{
    QByteArray large;
    // The square of 99999 is nearly 10^10, too much for 32 bits, hence qint64. The remainders, up
    // to 99990, take one to four digits in base 36.
    for (qint64 number = 0; number < 100000; ++number)
        large += QByteArray::number(number * number % 99991, 36);
    publish("/large", large);
    keepOneSlave();

    EXPECT_EQ(fetch("/old")->body(), "page");
    EXPECT_EQ(fetch("/page")->body(), "page");
    EXPECT_TRUE(fetch("/large")->body() == large);
    // The fourth column rises from 0 to 3, which proves the single connection. Fetching /old gives
    // the first two lines, its redirect and the page; the second fetch of the page is answered
    // with 304, since max-age=0 makes its entry stale at once.
    EXPECT_EQ(log(4),
        QByteArrayList({ "GET /old 302 0 - - -", "GET /page 200 1 - - -", "GET /page 304 2 - - -",
            "GET /large 200 3 - gzip chunked" }));
}

TEST_F(Apache, AcceptsBasicAndDigestLogins)
{
    publish("/basic/a", "for ann");
    publish("/digest/a b", "for bob");
    publish("/digest/c", "also for bob");
    user.logins = QStringList { "ann:secret", "bob:secret" };
    user.agrees = true; // The realm is the same, so Ann's login is tried for Bob's page first.

    EXPECT_EQ(fetch("/basic/a")->body(), "for ann");
    // A Digest login names the address that it was made for and the server compares that with the
    // request, so the escaped space and the query have to agree in both.
    EXPECT_EQ(fetch("/digest/a b?x=1")->body(), "for bob");
    EXPECT_EQ(fetch("/digest/c")->body(), "also for bob");
    EXPECT_EQ(user.prompts.size(), 2);
    // Two requests for Ann's page, three for Bob's first, with Ann's login refused in between, and
    // one for his second make six.
    EXPECT_EQ(log(6).size(), 6); // The last page needed no challenge.
}

TEST_F(Apache, CountsItsDigestRequestsAndKeepsTheLoginInItsDirectory)
{
    for (const char* page : { "/digest/1", "/digest/2", "/digest/3", "/digest/4", "/digest/5" })
        publish(page, page);
    user.logins = QStringList { "bob:secret" };
    keepOneSlave();

    for (const char* page : { "/digest/1", "/digest/2", "/digest/3", "/digest/4", "/digest/5" })
        EXPECT_EQ(fetch(page)->body(), page);
    EXPECT_EQ(fetch("/page")->body(), "page");
    EXPECT_EQ(user.prompts.size(), 1);
    // The login goes out on a new connection after the 401, so the count starts at 0 again; from
    // there to /page it rises to 5 without a break.
    EXPECT_EQ(log(7),
        QByteArrayList({ "GET /digest/1 401 0 - - -", "GET /digest/1 200 0 bob - -", "GET /digest/2 200 1 bob - -",
            "GET /digest/3 200 2 bob - -", "GET /digest/4 200 3 bob - -", "GET /digest/5 200 4 bob - -",
            "GET /page 200 5 - - -" }));
    // The dash means that no Authorization header came: /page lies outside /digest/, so the login
    // is not sent there.
    EXPECT_EQ(log(7, u"credentials"_s).last(), "/page -");
}

// As for the pictures of a page: three slaves at once, each on a connection of its own, on one nonce.
TEST_F(Apache, TakesTheDigestCountsOfManySlavesAtOnce)
{
    publish("/digest/page", "page");
    std::vector<QByteArray> pages;
    for (int number = 0; number < 24; ++number) {
        pages.push_back("/digest/" + QByteArray::number(number));
        publish(QString::fromLatin1(pages.back()), pages.back());
    }
    user.logins = QStringList { "bob:secret" };
    // Fetched alone, so that the login and the nonce are there before the other loads start; this
    // gives the single 401 counted below.
    EXPECT_EQ(fetch("/digest/page")->body(), "page");

    std::vector<Result> transfers;
    for (const QByteArray& page : pages)
        transfers.push_back(start(get(server.url(QString::fromLatin1(page)))));
    for (size_t i = 0; i < pages.size(); ++i) {
        ASSERT_TRUE(transfers[i]->wait());
        EXPECT_EQ(transfers[i]->body(), pages[i]);
    }
    const QByteArrayList lines = log(2 + pages.size());
    EXPECT_EQ(lines.size(), 2 + qsizetype(pages.size()));
    // The log holds 26 lines: the 401 and the repeated request of the first page, then one for
    // each of the 24 others.
    EXPECT_EQ(std::ranges::count_if(lines, [](const QByteArray& line) { return line.contains(" 401 "); }), 1);
    EXPECT_FALSE(errors().contains("nonce-count")) << errors().constData();
}

TEST_F(Apache, ForwardsRequestsAsAProxyWithoutItsPassword)
{
    HttpServer site;
    site.on("/", [](const HttpExchange& exchange) {
        if (exchange.request.header("Authorization").isEmpty())
            exchange.write(httpResponse("401 Unauthorized", { "WWW-Authenticate: Basic realm=\"site\"" }));
        else
            exchange.reply("far away");
    });
    server.useAsProxy();
    user.logins = QStringList { "ann:secret", "sam:site" };

    EXPECT_EQ(fetch(site.url("/?a b"))->body(), "far away");
    // One prompt is for the proxy's realm "gate", the other for the realm "site" of the server
    // behind it.
    EXPECT_EQ(user.prompts.size(), 2);
    // The proxy answers a request without its password itself, so the site sees two: one without a
    // login, which it refuses, and one with it.
    EXPECT_EQ(site.log(), QByteArrayList({ "GET /?a%20b", "GET /?a%20b" }));
    for (const HttpRequest& request : site.requests())
        EXPECT_FALSE(request.head.contains(QByteArray("ann:secret").toBase64()));
}

#include "nuv/http/httpauth.h"
#include "tests/nuv/http/httptest.h"

#include <QCryptographicHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace Nuv;
using namespace Test;

namespace {

using Login = HttpTest;

QByteArray basic(const QByteArray& login)
{
    return "Basic " + login.toBase64();
}

QByteArray challenge(const QByteArray& value)
{
    return httpResponse("401 Unauthorized", { "WWW-Authenticate: " + value }, "denied");
}

QByteArray proxyChallenge(const QByteArray& value)
{
    return httpResponse("407 Proxy", { "Proxy-Authenticate: " + value, "Proxy-Authenticate: NTLM" });
}

HttpServer::Handler guardedBy(const QByteArray& login, const QByteArray& realm = "site")
{
    return [=](const HttpExchange& exchange) {
        if (exchange.request.header("Authorization") == basic(login))
            exchange.reply("welcome" + exchange.request.body);
        else
            exchange.write(challenge("Basic realm=\"" + realm + '"'));
    };
}

QByteArray parameter(const QByteArray& header, const QString& name)
{
    return QRegularExpression(u' ' + name + u"=\"([^\"]*)"_s).match(header).captured(1).toLatin1();
}

QByteArray md5(const QByteArray& text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

} // namespace

TEST(Challenge, TheStrongestThatCanBeAnsweredWins)
{
    using enum Http::AuthScheme;
    const struct {
        QByteArrayList values;
        Http::AuthScheme scheme;
        const char* realm;
    } cases[] = {
        { { "Digest realm=d", "Basic realm=b", "NTLM" }, Digest, "d" },
        { { "NTLM abc==, Basic REALM = \"a, \\\"b\\\"\", Bearer realm=c" }, Basic, "a, \"b\"" },
        { { "Digest nonce=\"realm=no\" xrealm=\"no\" realm=\"open" }, Digest, "open" },
        { { "Digest realm=a, algorithm=MD5", "Digest realm=b, algorithm=SHA-256" }, Digest, "a" },
        { { "Digest realm=a, algorith=SHA-256", "MBS_PWD_COOKIE realm=\"b\"" }, Basic, "b" },
        { { "Basically realm=a", "", "=,\"\\", "Digest qop=other" }, None, "" },
    };
    for (const auto& [values, scheme, realm] : cases) {
        const auto best = Http::Challenge::strongest(values);
        EXPECT_EQ(best.scheme, scheme) << values.first().constData();
        EXPECT_EQ(best.realm(), realm) << values.first().constData();
    }
}

TEST(Challenge, IsAnsweredWithTheQopAndAlgorithmOnOffer)
{
    const auto answer = [](const QByteArray& parameters) {
        const auto offered = Http::Challenge::strongest({ "Digest realm=r, nonce=n, " + parameters });
        const Http::Login login { "u", "", Http::Challenge::fromDigestInfo(offered.digestInfo()) };
        return login.authorization({ "POST", "/p", "body" });
    };
    const QByteArray plain = answer("qop=\"auth-int, auth\", opaque=\"o\"");
    QByteArray cnonce = parameter(plain, "cnonce");
    EXPECT_EQ(plain,
        "Digest username=\"u\", realm=\"r\", nonce=\"n\", uri=\"/p\", algorithm=\"MD5\", qop=\"auth\", cnonce=\""
            + cnonce + "\", nc=00000001, response=\""
            + md5(md5("u:r:") + ":n:00000001:" + cnonce + ":auth:" + md5("POST:/p")) + "\", opaque=\"o\"");

    const QByteArray session = answer("qop=auth-int, algorithm=MD5-sess");
    EXPECT_NE(std::exchange(cnonce, parameter(session, "cnonce")), parameter(session, "cnonce"));
    EXPECT_EQ(parameter(session, "algorithm"), "MD5-sess");
    EXPECT_EQ(parameter(session, "response"),
        md5(md5(md5("u:r:") + ":n:" + cnonce) + ":n:00000001:" + cnonce
            + ":auth-int:" + md5("POST:/p:" + md5("body"))));
}

TEST_F(Login, FromTheURLAnswersDigestWithoutAPrompt)
{
    server.onOther([](const HttpExchange& exchange) {
        if (!exchange.request.header("Authorization").isEmpty())
            return exchange.reply("welcome");
        exchange.write(httpResponse("401 Unauthorized",
            { R"(WWW-Authenticate: Digest realm="r", nonce="n", domain="/d/")", "WWW-Authenticate: Basic realm=r" }));
    });
    EXPECT_EQ(fetch(withLogin(server.url("/d/a%20b?x=1"), "u", "p"))->body(), "welcome");
    EXPECT_TRUE(user.prompts.isEmpty());
    EXPECT_EQ(server.requests().at(1).header("Authorization"),
        R"(Digest username="u", realm="r", nonce="n", uri="/d/a%20b?x=1", algorithm="MD5", )"
        R"(response="9bdeadb98fb77f30b1cbc6eefc82c70a")");
    EXPECT_EQ(cacheFiles(), QStringList());
}

TEST_F(Login, IsAskedOnceForTheProxyAndOnceForTheSite)
{
    server.useAsProxy();
    server.onOther([](const HttpExchange& exchange) {
        if (exchange.request.header("Proxy-Authorization") == basic("pam:proxy"))
            guardedBy("sam:site")(exchange);
        else
            exchange.write(proxyChallenge("Basic realm=\"gate\""));
    });
    user.logins = QStringList { "pam:proxy", "sam:site" };
    EXPECT_EQ(fetch(VURL("http://site/"))->body(), "welcome");
    std::vector<Result> images;
    for (int number = 0; number < 5; ++number)
        images.push_back(start(get(VURL(u"http://site/%1.png"_s.arg(number)))));
    for (const Result& image : images) {
        ASSERT_TRUE(image->wait());
        EXPECT_EQ(image->body(), "welcome");
    }

    ASSERT_EQ(user.prompts.size(), 2);
    EXPECT_TRUE(user.prompts[0].contains("Proxy:<br><b>gate</b> at <b>127.0.0.1</b>")) << user.prompts[0];
    EXPECT_TRUE(user.prompts[1].contains("Site:<br><b>site</b> at <b>site</b>")) << user.prompts[1];
    EXPECT_EQ(server.requests().size(), 3 + 5);
    for (const HttpRequest& request : server.requests())
        EXPECT_NE(request.header("Authorization"), basic("pam:proxy"));

    // Another port of the proxy's host is another party.
    HttpServer neighbour;
    writeSetting("Network Settings", "HTTPProxyServer", {});
    fetch(neighbour.url());
    EXPECT_FALSE(neighbour.requests().at(0).head.contains("Authorization"));
}

TEST_F(Login, ThatFailsIsAskedForAgainAndThePostIsRepeated)
{
    server.on("/", guardedBy("ann:right", "<img src=x>"));
    user.logins = QStringList { "ann:wrong", "ann:right" };
    user.agrees = true;
    EXPECT_EQ(run(http_post(server.url(), " a=1"))->body(), "welcome a=1");
    EXPECT_EQ(user.questions, QStringList { "<html>Authentication Failed!  Do you want to retry ?</html>" });
    EXPECT_TRUE(user.prompts.at(0).contains("<b>&lt;img src=x&gt;</b>")) << user.prompts[0];
}

TEST_F(Login, ThatIsDeclinedShowsThePageOrCancels)
{
    server.on("/", guardedBy("ann:right"));
    const auto page = fetch("/");
    EXPECT_EQ(page->error, NoError);
    EXPECT_EQ(page->body(), "denied");
    EXPECT_EQ(fetch(withLogin(server.url(), "ann", "wrong"), { { "errorPage", "false" } })->error, ErrUserCanceled);
    EXPECT_EQ(user.prompts.size(), 1);
    EXPECT_EQ(user.questions.size(), 1);

    server.serveRaw("/", challenge("Negotiate"));
    EXPECT_EQ(fetch("/")->error, ErrUnsupportedAction);
}

TEST_F(Login, FromTheCacheKeepsTheConnectionAndYieldsToTheURL)
{
    keepOneSlave();
    server.on("/ann", guardedBy("ann:a"));
    server.on("/bob", guardedBy("bob:b"));
    fetch(withLogin(server.url("/ann"), "ann", "a"));
    fetch("/ann");
    const int connections = server.connectionCount();
    EXPECT_EQ(fetch("/ann")->body(), "welcome");
    EXPECT_EQ(server.connectionCount(), connections);
    EXPECT_EQ(fetch(withLogin(server.url("/ann"), "ann"))->body(), "welcome");
    EXPECT_EQ(server.requests().size(), 5);
    EXPECT_EQ(user.prompts.size(), 0);

    EXPECT_EQ(fetch(VURL(u"http://bob@127.0.0.1:%1/ann"_s.arg(server.port())))->body(), "denied");
    EXPECT_EQ(user.prompts.size(), 1);
    EXPECT_EQ(fetch(withLogin(server.url("/bob"), "bob", "b"))->body(), "welcome");
    EXPECT_TRUE(server.requestsFor("/bob").at(0).header("Authorization").isNull());
}

TEST_F(Login, NeverGoesRoundInCircles)
{
    int round = 0;
    server.on("/stale", [&](const HttpExchange& exchange) {
        exchange.write(challenge("Digest realm=r, stale=TRUE, nonce=" + QByteArray::number(++round)));
    });
    EXPECT_EQ(fetch(withLogin(server.url("/stale"), "u", "p"))->body(), "denied");
    EXPECT_EQ(round, 4);
    EXPECT_EQ(parameter(server.requests().last().header("Authorization"), "nonce"), "3");

    writeSetting("Network Settings", "HTTPProxyServer", withLogin(server.url(), "pam", "proxy").url());
    server.on("/seesaw", [&](const HttpExchange& exchange) {
        exchange.write(++round % 2 ? challenge("Basic realm=r") : proxyChallenge("Basic realm=r"));
    });
    fetch(VURL("http://u:p@site/seesaw"));
    EXPECT_EQ(round, 8);
    EXPECT_EQ(server.requestsFor("/seesaw").at(0).header("Proxy-Authorization"), basic("pam:proxy"));
    EXPECT_EQ(user.questions.size(), 2);
    EXPECT_TRUE(user.prompts.isEmpty());
}

TEST_F(Login, DialogOutlivesItsKilledJob)
{
    server.on("/", guardedBy("ann:a"));
    const auto killed = start(get(server.url()));
    user.logins = QStringList { "ann:a", "ann:a" };
    user.whilePrompted = [&] {
        killed->job->kill();
        runEventLoopTurn();
    };
    ASSERT_TRUE(killed->wait());
    EXPECT_EQ(killed->results, 0);
    user.whilePrompted = {};
    EXPECT_EQ(fetch("/")->body(), "welcome");
    EXPECT_EQ(user.prompts.size(), 2);
}

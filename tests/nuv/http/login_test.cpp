/*
 * Checks where a login comes from (URL, settings, dialog or authorization cache), which requests
 * carry it and in which bytes. Two tests call the challenge parser and the login formatter
 * directly; the others run real jobs against scripted servers that answer 401 or 407 until the
 * expected credentials arrive. The scripted user hands out queued logins and agrees or declines to
 * retry. Since the cache and some slaves outlast a single fetch, the order of the fetches within a
 * test matters, and the counts of prompts, questions and requests show which way a login took.
 */
#include "dropin/ralkclient.h"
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

// A second header offers NTLM, so the wanted challenge has to be picked from two header lines.
QByteArray proxyChallenge(const QByteArray& value)
{
    return httpResponse("407 Proxy", { "Proxy-Authenticate: " + value, "Proxy-Authenticate: NTLM" });
}

// Compares the whole header with the expected one, so a login in other bytes is refused. The reply
// repeats the request's body, which shows whether a POST was sent again in full after the
// challenge.
HttpServer::Handler guardedBy(const QByteArray& login, const QByteArray& realm = "site")
{
    return [=](const HttpExchange& exchange) {
        if (exchange.request.header("Authorization") == basic(login))
            exchange.reply("welcome" + exchange.request.body);
        else
            exchange.write(challenge("Basic realm=\"" + realm + '"'));
    };
}

// The settings still name pam:old; the proxy takes only the login that the user gives when asked.
void serveProxyWhosePasswordHasChanged(HttpServer& server, ScriptedUser& user, const QByteArray& login = "pam:new")
{
    // The login is captured by value, as the handler runs long after this function has returned.
    server.onOther([=](const HttpExchange& exchange) {
        if (exchange.request.header("Proxy-Authorization") == basic(login))
            exchange.reply("welcome");
        else
            exchange.write(proxyChallenge("Basic realm=\"gate\""));
    });
    // The password here is refused from the start, so the first page has to go through a question
    // and a prompt.
    writeSetting("Network Settings", "HTTPProxyServer", withLogin(server.url(), "pam", "old").url());
    user.logins = QStringList { QString::fromLatin1(login) };
    user.agrees = true;
}

// Reads a quoted parameter, or gives an empty text if there is none. The blank before the name
// matters: without it, a search for nonce would also hit the end of cnonce.
QByteArray parameter(const QByteArray& header, const QString& name)
{
    return QRegularExpression(u' ' + name + u"=\"([^\"]*)"_s).match(header).captured(1).toLatin1();
}

QByteArray md5(const QByteArray& text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

// The count is sent without quotes, so parameter() cannot read it. A header without a count gives
// an empty text, which converts to 0.
QByteArray nonceCount(const QByteArray& header)
{
    return QRegularExpression(u" nc=([0-9a-f]+)"_s).match(QString::fromLatin1(header)).captured(1).toLatin1();
}

// A Digest site that checks each answer and refuses a nonce count that does not rise, as a replay.
struct DigestSite {
    // The handler keeps a pointer to this site, which must therefore live as long as requests can
    // arrive. The fields are read at each request, the domain only here.
    HttpServer::Handler handler(const QByteArray& domain = {})
    {
        return [this, domain](const HttpExchange& exchange) {
            const QByteArray answer = exchange.request.header("Authorization");
            const QByteArray count = nonceCount(answer);
            // Computed from the method and target as they arrived, so a client that hashes another
            // spelling of the path is refused.
            const QByteArray expected = md5(md5(user + ':' + realm + ':' + password) + ':' + nonce + ':' + count + ':'
                + parameter(answer, "cnonce")
                + ":auth:" + md5(exchange.request.method + ':' + exchange.request.target));
            // With no accepted request yet, value(-1) gives an empty text and thus 0, so 00000001
            // passes. After 00000003, a second 00000003 or a late 00000002 gets the challenge
            // again.
            if (parameter(answer, "nonce") == nonce && parameter(answer, "response") == expected
                && count.toUInt(nullptr, 16) > counts.value(counts.size() - 1).toUInt(nullptr, 16)) {
                counts << count;
                return exchange.reply("welcome");
            }
            // A refusal repeats the same nonce and does not call it stale, so to the client it
            // looks like a wrong password.
            exchange.write(challenge("Digest realm=\"" + realm + "\", qop=\"auth\", nonce=\"" + nonce + '"'
                + (domain.isEmpty() ? QByteArray() : ", domain=\"" + domain + '"') + extra));
        };
    }

    QByteArray realm = "dig";
    QByteArray user = "dan";
    QByteArray password = "d";
    QByteArray nonce = "n1";
    QByteArray extra; // More parameters, each after a comma.
    QByteArrayList counts; // Of the accepted requests.
};

// Holds back its answers to the first lookups until as many have come, as when that many slaves start at once.
class SimultaneousLookups : public VAuthCacheServer {
public:
    explicit SimultaneousLookups(size_t count)
        : m_count(count)
    {
        setObjId("authcache"); // Over the fixture's own, while this one lives.
    }

    // Parks each early lookup in a transaction of its own and answers them all, in order of
    // arrival, once the last has come. Other calls, and lookups after that, go straight to the
    // real cache.
    bool process(const QByteArray& function, const QByteArray& data, QByteArray& replyType, QByteArray& reply) override
    {
        RalkClientTransaction* transaction = nullptr;
        // The order of the conditions matters: a transaction is begun only for a lookup that will
        // be held. If none can be begun, the lookup is answered at once.
        if (function != "searchAuthCache(QString,QString)" || m_held.size() == m_count
            || !(transaction = RalkClient().beginTransaction()))
            return VAuthCacheServer::process(function, data, replyType, reply);
        m_held.push_back({ transaction, data });
        if (m_held.size() == m_count) {
            // The real lookups happen only here, one directly after the other, so no slave can act
            // on its answer before the others have been looked up.
            for (const auto& [held, arguments] : m_held) {
                VAuthCacheServer::process(function, arguments, replyType, reply);
                RalkClient().endTransaction(held, replyType, reply);
            }
        }
        // True also for a call whose answer is still to come. Held calls get their reply through
        // endTransaction, the last one included.
        return true;
    }

private:
    const size_t m_count;
    // Never emptied: its full size is the sign that the holding is over.
    std::vector<std::pair<RalkClientTransaction*, QByteArray>> m_held;
};

} // namespace

// One header value may hold several challenges, and parameters count only where they are really
// parameters: a realm= inside a quoted nonce or at the end of xrealm must not be taken. An open
// quote runs to the end of the value.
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
    // Digest beats Basic, but only with an algorithm and qop that can be answered. SHA-256 rules
    // it out, even under the name algorith, so the fifth row falls back to MBS_PWD_COOKIE, which
    // counts as Basic. "Basically" does not, and the last row leaves nothing.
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
        // The challenge goes through its text form and back, so the answers also show that this
        // form keeps all that is needed.
        const Http::Login login { "u", "", Http::Challenge::fromDigestInfo(offered.digestInfo()), {} };
        return login.authorization({ "POST", "/p", "body" });
    };
    // auth is taken though auth-int comes first in the offer. The cnonce differs from answer to
    // answer, so it is read from the result and put into the expected line.
    const QByteArray plain = answer("qop=\"auth-int, auth\", opaque=\"o\"");
    QByteArray cnonce = parameter(plain, "cnonce");
    EXPECT_EQ(plain,
        "Digest username=\"u\", realm=\"r\", nonce=\"n\", uri=\"/p\", algorithm=\"MD5\", qop=\"auth\", cnonce=\""
            + cnonce + "\", nc=00000001, response=\""
            + md5(md5("u:r:") + ":n:00000001:" + cnonce + ":auth:" + md5("POST:/p")) + "\", opaque=\"o\"");

    const QByteArray session = answer("qop=auth-int, algorithm=MD5-sess");
    // exchange returns the old cnonce for the comparison and leaves the new one in the variable,
    // where the expected response below needs it.
    EXPECT_NE(std::exchange(cnonce, parameter(session, "cnonce")), parameter(session, "cnonce"));
    EXPECT_EQ(parameter(session, "algorithm"), "MD5-sess");
    // MD5-sess hashes the hex text of md5("u:r:") with nonce and cnonce; auth-int adds the hash of
    // the body to that of method and path.
    EXPECT_EQ(parameter(session, "response"),
        md5(md5(md5("u:r:") + ":n:" + cnonce) + ":n:00000001:" + cnonce
            + ":auth-int:" + md5("POST:/p:" + md5("body"))));
}

TEST_F(Login, FromTheURLAnswersDigestWithoutAPrompt)
{
    server.onOther([](const HttpExchange& exchange) {
        if (!exchange.request.header("Authorization").isEmpty())
            return exchange.reply("welcome");
        // Digest is offered without qop, so the answer has neither cnonce nor count and can be
        // compared with a fixed text.
        exchange.write(httpResponse("401 Unauthorized",
            { R"(WWW-Authenticate: Digest realm="r", nonce="n", domain="/d/")", "WWW-Authenticate: Basic realm=r" }));
    });
    EXPECT_EQ(fetch(withLogin(server.url("/d/a%20b?x=1"), "u", "p"))->body(), "welcome");
    EXPECT_TRUE(user.prompts.isEmpty());
    // The login waits for the challenge, so it is in the second request. Its uri keeps the escape
    // and the query just as they were sent.
    EXPECT_EQ(server.requests().at(1).header("Authorization"),
        R"(Digest username="u", realm="r", nonce="n", uri="/d/a%20b?x=1", algorithm="MD5", )"
        R"(response="9bdeadb98fb77f30b1cbc6eefc82c70a")");
    // A page that was fetched with a login must not end up as a file in the HTTP cache.
    EXPECT_EQ(cacheFiles(), QStringList());
}

TEST_F(Login, IsAskedOnceForTheProxyAndOnceForTheSite)
{
    server.useAsProxy();
    server.onOther([](const HttpExchange& exchange) {
        // Plays both parties: the proxy's login is checked first, and only then does the request
        // meet the site's own guard.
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
    // The first page takes a 407, a 401 and the answer. The five images must each pass with one
    // request, although several slaves fetch them.
    EXPECT_EQ(server.requests().size(), 3 + 5);
    for (const HttpRequest& request : server.requests())
        EXPECT_NE(request.header("Authorization"), basic("pam:proxy"));

    // Another port of the proxy's host is another party.
    HttpServer neighbour;
    writeSetting("Network Settings", "HTTPProxyServer", {});
    // The same address on another port. The search for "Authorization" finds a Proxy-Authorization
    // header as well.
    fetch(neighbour.url());
    EXPECT_FALSE(neighbour.requests().at(0).head.contains("Authorization"));
}

TEST_F(Login, ThatFailsIsAskedForAgainAndThePostIsRepeated)
{
    // The realm is text from the server and is markup here; the dialog has to show it escaped.
    server.on("/", guardedBy("ann:right", "<img src=x>"));
    user.logins = QStringList { "ann:wrong", "ann:right" };
    user.agrees = true;
    EXPECT_EQ(run(http_post(server.url(), " a=1"))->body(), "welcome a=1");
    EXPECT_EQ(user.questions, QStringList { "<html>Authentication Failed!  Do you want to retry ?</html>" });
    EXPECT_TRUE(user.prompts.at(0).contains("<b>&lt;img src=x&gt;</b>")) << user.prompts[0];
}

// As for the links of a page that was opened with an old password in its URL.
TEST_F(Login, GivenInTheDialogTakesOverWhereTheURLsIsRefused)
{
    server.onOther(guardedBy("ann:right"));
    user.logins = QStringList { "ann:right" };
    user.agrees = true;
    EXPECT_EQ(fetch(withLogin(server.url("/a"), "ann", "wrong"))->body(), "welcome");
    // These URLs still carry the wrong password, but the corrected one is now known for the same
    // user, so neither a question nor a prompt is added.
    for (const char* path : { "/b", "/c/d" })
        EXPECT_EQ(fetch(withLogin(server.url(path), "ann", "wrong"))->body(), "welcome");
    EXPECT_EQ(user.prompts.size(), 1);
    EXPECT_EQ(user.questions.size(), 1);

    // Another user's login is not the cache's to give.
    user.agrees = false;
    // Bob's refused password leads to a question of its own, and declining it shows the server's
    // page.
    EXPECT_EQ(fetch(withLogin(server.url("/"), "bob", "wrong"))->body(), "denied");
    EXPECT_EQ(user.questions.size(), 2);
}

// The password put right in the dialog stays with its server, realm and user.
TEST_F(Login, GivenInTheDialogTakesOverOnlyInItsOwnRealmAndServer)
{
    HttpServer neighbour;
    neighbour.onOther(guardedBy("ann:right"));
    DigestSite digest;
    digest.user = "ann";
    digest.password = "right";
    server.on("/a", guardedBy("ann:right"));
    server.on("/vault", guardedBy("ann:right", "vault"));
    server.on("/dig", digest.handler());
    // One login for the realm "site" and one for "dig". The second fetch of /dig must do without a
    // third.
    user.logins = QStringList { "ann:right", "ann:right" };
    user.agrees = true;
    EXPECT_EQ(fetch(withLogin(server.url("/a"), "ann", "wrong"))->body(), "welcome");
    EXPECT_EQ(fetch(withLogin(server.url("/dig"), "ann", "wrong"))->body(), "welcome");
    EXPECT_EQ(fetch(withLogin(server.url("/dig"), "ann", "wrong"))->body(), "welcome");
    EXPECT_EQ(user.prompts.size(), 2);

    user.agrees = false;
    // This guard would accept ann:right, so a password carried over from the other realm would
    // show as "welcome".
    EXPECT_EQ(fetch(withLogin(server.url("/vault"), "ann", "wrong"))->body(), "denied");
    EXPECT_EQ(fetch(withLogin(neighbour.url("/a"), "ann", "wrong"))->body(), "denied");
    // Two questions were agreed to, for /a and /dig, and two declined, for the vault and the
    // neighbour.
    EXPECT_EQ(user.questions.size(), 4);
    for (const HttpRequest& request : server.requestsFor("/vault") + neighbour.requests())
        EXPECT_NE(request.header("Authorization"), basic("ann:right"));
}

TEST_F(Login, ThatIsDeclinedShowsThePageOrCancels)
{
    server.on("/", guardedBy("ann:right"));
    const auto page = fetch("/");
    // Declining is no error by itself: the body of the 401 is shown as the page.
    EXPECT_EQ(page->error, NoError);
    EXPECT_EQ(page->body(), "denied");
    // With errorPage off, the same refusal ends the job as cancelled. The login in the URL leads
    // to a question first, and as that is declined, no second prompt follows.
    EXPECT_EQ(fetch(withLogin(server.url(), "ann", "wrong"), { { "errorPage", "false" } })->error, ErrUserCanceled);
    EXPECT_EQ(user.prompts.size(), 1);
    EXPECT_EQ(user.questions.size(), 1);

    // A challenge that offers no scheme that can be answered gives an error instead of a prompt.
    server.serveRaw("/", challenge("Negotiate"));
    EXPECT_EQ(fetch("/")->error, ErrUnsupportedAction);
}

TEST_F(Login, FromTheCacheKeepsTheConnectionAndYieldsToTheURL)
{
    // With a single slave left, an unchanged connection count means that the connection was
    // reused.
    keepOneSlave();
    server.on("/ann", guardedBy("ann:a"));
    server.on("/bob", guardedBy("bob:b"));
    fetch(withLogin(server.url("/ann"), "ann", "a"));
    fetch("/ann");
    const int connections = server.connectionCount();
    EXPECT_EQ(fetch("/ann")->body(), "welcome");
    EXPECT_EQ(server.connectionCount(), connections);
    EXPECT_EQ(fetch(withLogin(server.url("/ann"), "ann"))->body(), "welcome");
    // Two requests for the first fetch, with its challenge, and one for each of the three that
    // found the login in the cache.
    EXPECT_EQ(server.requests().size(), 5);
    EXPECT_EQ(user.prompts.size(), 0);

    // The URL names bob, so the entry of ann must not be used, although she would be let in.
    EXPECT_EQ(fetch(VURL(u"http://bob@127.0.0.1:%1/ann"_s.arg(server.port())))->body(), "denied");
    EXPECT_EQ(user.prompts.size(), 1);
    EXPECT_EQ(fetch(withLogin(server.url("/bob"), "bob", "b"))->body(), "welcome");
    // Neither ann's cached login nor the one in the URL goes out before this path has asked.
    EXPECT_TRUE(server.requestsFor("/bob").at(0).header("Authorization").isNull());
}

TEST_F(Login, NeverGoesRoundInCircles)
{
    int round = 0;
    server.on("/stale", [&](const HttpExchange& exchange) {
        exchange.write(challenge("Digest realm=r, stale=TRUE, nonce=" + QByteArray::number(++round)));
    });
    EXPECT_EQ(fetch(withLogin(server.url("/stale"), "u", "p"))->body(), "denied");
    // Request 1 has no login, requests 2 to 4 answer nonces 1 to 3. The fourth challenge is not
    // answered, though it too says that only the nonce was stale.
    EXPECT_EQ(round, 4);
    EXPECT_EQ(parameter(server.requests().last().header("Authorization"), "nonce"), "3");

    writeSetting("Network Settings", "HTTPProxyServer", withLogin(server.url(), "pam", "proxy").url());
    server.on("/seesaw", [&](const HttpExchange& exchange) {
        // The count goes on from 4, so round 5 is a 401, 6 a 407, 7 a 401 and 8 a 407, where it
        // has to stop. Neither party alone refuses often enough to look like a loop.
        exchange.write(++round % 2 ? challenge("Basic realm=r") : proxyChallenge("Basic realm=r"));
    });
    fetch(VURL("http://u:p@site/seesaw"));
    EXPECT_EQ(round, 8);
    // The settings' login goes to the proxy in the very first request, without a challenge.
    EXPECT_EQ(server.requestsFor("/seesaw").at(0).header("Proxy-Authorization"), basic("pam:proxy"));
    EXPECT_EQ(user.questions.size(), 2);
    EXPECT_TRUE(user.prompts.isEmpty());
}

TEST_F(Login, ForTheProxyGivenInTheDialogStaysWithItsSlave)
{
    keepOneSlave();
    serveProxyWhosePasswordHasChanged(server, user);
    EXPECT_EQ(fetch(VURL("http://site/"))->body(), "welcome");
    const qsizetype asked = server.requests().size();
    for (int number = 0; number < 3; ++number)
        EXPECT_EQ(fetch(VURL(u"http://site/%1"_s.arg(number)))->body(), "welcome");
    EXPECT_EQ(user.prompts.size(), 1);
    // One request for each page: the slave must use the dialog's password at once, although the
    // settings still name the refused one.
    EXPECT_EQ(server.requests().size(), asked + 3);

    // Until the settings name another password.
    server.onOther([](const HttpExchange& exchange) {
        if (exchange.request.header("Proxy-Authorization") == basic("pam:newer"))
            exchange.reply("welcome");
        else
            exchange.write(proxyChallenge("Basic realm=\"gate\""));
    });
    writeSetting("Network Settings", "HTTPProxyServer", withLogin(server.url(), "pam", "newer").url());
    EXPECT_EQ(fetch(VURL("http://site/newer"))->body(), "welcome");
    // The new password in the settings replaces the one from the dialog, so nobody is asked again.
    EXPECT_EQ(user.prompts.size(), 1);
    EXPECT_EQ(user.questions.size(), 1);
    writeSetting("Network Settings", "HTTPProxyServer", {});
}

// Also when the user gave another user name in place of the settings' one.
TEST_F(Login, ForTheProxyGivenInTheDialogGoesToNewSlaves)
{
    const struct {
        QByteArray login;
        int mostRequestsPerPage; // Fewer where a slave serves a second page.
    } cases[] = { { "pam:new", 1 }, { "pat:new", 3 } };
    for (const auto& [login, mostRequestsPerPage] : cases) {
        SCOPED_TRACE(login.toStdString());
        HttpServer proxy;
        serveProxyWhosePasswordHasChanged(proxy, user, login);
        user.prompts.clear();
        user.questions.clear();
        // The host is the user's name, "pam" or "pat", so the two rounds never share a page.
        const QString site = u"http://%1/"_s.arg(QString::fromLatin1(login.first(3)));
        EXPECT_EQ(fetch(VURL(site))->body(), "welcome");
        const qsizetype asked = proxy.requests().size();
        std::vector<Result> images;
        // Started together, so the three images need more than the slave that has served the first
        // page.
        for (int number = 0; number < 3; ++number)
            images.push_back(start(get(VURL(site + u"%1.png"_s.arg(number)))));
        for (const Result& image : images) {
            ASSERT_TRUE(image->wait());
            EXPECT_EQ(image->body(), "welcome");
        }
        EXPECT_EQ(fetch(VURL(site + "next"_L1))->body(), "welcome");
        EXPECT_EQ(user.prompts.size(), 1);
        EXPECT_EQ(user.questions.size(), 1);
        // Four pages follow the first: three images and "next". That allows 4 requests for pam and
        // 12 for pat, whose name differs from the one in the settings.
        EXPECT_LE(proxy.requests().size(), asked + 4 * mostRequestsPerPage);
    }
    writeSetting("Network Settings", "HTTPProxyServer", {});
}

TEST_F(Login, DialogOutlivesItsKilledJob)
{
    server.on("/", guardedBy("ann:a"));
    const auto killed = start(get(server.url()));
    user.logins = QStringList { "ann:a", "ann:a" };
    // Kills the job while its dialog is open and lets the event loop act on it before the dialog
    // returns its login.
    user.whilePrompted = [&] {
        killed->job->kill();
        runEventLoopTurn();
    };
    ASSERT_TRUE(killed->wait());
    EXPECT_EQ(killed->results, 0);
    // The next prompt must not run the callback again, as it would reach for the killed job.
    user.whilePrompted = {};
    EXPECT_EQ(fetch("/")->body(), "welcome");
    // The login typed for the killed job is not kept for the next one, hence the second prompt and
    // the second login in the queue.
    EXPECT_EQ(user.prompts.size(), 2);
}

TEST_F(Login, GoesUnaskedOnlyIntoItsProtectionSpace)
{
    keepOneSlave();
    DigestSite digest;
    server.on("/a/x", guardedBy("ann:a", "basic"));
    server.on("/c/x", guardedBy("cat:c", "other"));
    server.on("/n/x", guardedBy("nan:n", ""));
    // The domain lists two paths, an absolute URL of this server and one of another host. So /f/
    // belongs to the space here, but /g/ does not.
    server.on(
        "/d/x", digest.handler(u"/d/ /e/ http://127.0.0.1:%1/f/ http://elsewhere/g/"_s.arg(server.port()).toLatin1()));
    server.onOther([](const HttpExchange& exchange) { exchange.reply("open"); });
    server.redirect("/a/away", "/b/y");
    server.redirect("/d/away", "/b/z");
    user.logins = QStringList { "ann:a", "dan:d", "cat:c", "nan:n" };

    // Unasked, the host's latest realm goes where its space reaches; another realm's costs its challenge.
    const struct {
        const char* path;
        const char* scheme; // Of the credentials in the first request, if any.
    } cases[] = {
        { "/a/x", nullptr },
        { "/a/x", "Basic" },
        { "/a/deeper/y?q", "Basic" },
        { "/a/away", "Basic" },
        { "/a", nullptr },
        { "/ab", nullptr },
        { "/", nullptr },
        { "/d/x", nullptr },
        { "/d/x", "Digest" },
        { "/e/", "Digest" },
        { "/f/y", "Digest" },
        { "/d/away", "Digest" },
        { "/g/", nullptr },
        { "/d", nullptr },
        { "/a/deeper/y", nullptr },
        { "/c/x", nullptr },
        { "/n/x", nullptr },
        { "/a/x", nullptr },
        { "/a/x", "Basic" },
    };
    for (const auto& [path, scheme] : cases) {
        // Only the first request of each fetch tells what was sent unasked; later ones may answer
        // a challenge or follow a redirection.
        const qsizetype first = server.requests().size();
        fetch(path);
        const QByteArray sent = server.requests().at(first).header("Authorization");
        // Keeps the scheme before the first blank. A missing header gives an empty text, which
        // equals the one expected for a null scheme.
        EXPECT_EQ(sent.left(sent.indexOf(' ')), scheme ? QByteArray(scheme) : QByteArray()) << path;
    }
    // One prompt for each of the four realms. The late return to /a/x costs a challenge but no
    // prompt, as the entry is still in the cache.
    EXPECT_EQ(user.prompts.size(), 4);
    // Neither after a redirection out of the space, nor in another realm: a 401 looks up its own realm's entry.
    EXPECT_TRUE(server.requestsFor("/b/y").at(0).header("Authorization").isNull());
    EXPECT_TRUE(server.requestsFor("/b/z").at(0).header("Authorization").isNull());
    for (const HttpRequest& request : server.requestsFor("/c/x"))
        EXPECT_NE(request.header("Authorization"), basic("ann:a"));
    for (const HttpRequest& request : server.requestsFor("/a/x"))
        EXPECT_NE(request.header("Authorization"), basic("cat:c"));
    // Nor does a challenge without a realm take the latest of another.
    for (const HttpRequest& request : server.requestsFor("/n/x"))
        EXPECT_NE(request.header("Authorization"), basic("cat:c"));
}

// The server serves the path without its dot segments, so that is where the login may or may not go.
TEST_F(Login, GoesUnaskedOnlyWhereTheServedPathLiesInTheSpace)
{
    keepOneSlave();
    DigestSite digest;
    server.on("/a/x", guardedBy("ann:a", "basic"));
    server.on("/d/x", digest.handler("/d/"));
    // All spellings below end at the same /b/x. Without no-store the HTTP cache could answer the
    // later ones, and no request would arrive to be checked.
    server.onOther(
        [](const HttpExchange& exchange) { exchange.reply("open", "text/html", { "Cache-Control: no-store" }); });
    user.logins = QStringList { "ann:a", "dan:d" };
    // Each spelling begins like a path inside the space but leads out of it, with dots and slashes
    // partly written as %2e and %2f.
    const char* outOfTheSpace[] = { "/%1/../b/x", "/%1/./../b/x", "/%1/%2e%2e/b/x", "/%1/%2E%2E/b/x", "/%1/.%2e/b/x",
        "/%1/..%2Fb/x", "/%1%2f%2e%2e%2fb/x" };
    for (const QString& space : { u"a"_s, u"d"_s }) {
        ASSERT_EQ(fetch(server.url(u"/%1/x"_s.arg(space)))->body(), "welcome");
        for (const char* spelling : outOfTheSpace) {
            // arg replaces only the lowest marker, %1, so escapes such as %2e stay as they are.
            const QString path = QString::fromLatin1(spelling).arg(space);
            const qsizetype first = server.requests().size();
            EXPECT_EQ(fetch(server.url(path))->body(), "open") << path;
            ASSERT_EQ(server.requests().size(), first + 1) << path;
            // The request itself must already carry the resolved path, so the decision about the
            // login and the server's view cannot differ.
            EXPECT_EQ(server.requests().at(first).target, "/b/x") << path;
            EXPECT_TRUE(server.requests().at(first).header("Authorization").isNull()) << path;
        }
        // Dots that lead into the space take the login there at once, and Digest vouches for the path as sent.
        const qsizetype first = server.requests().size();
        EXPECT_EQ(fetch(server.url(u"/b/%2e%2e/%1/./x"_s.arg(space)))->body(), "welcome") << space;
        ASSERT_EQ(server.requests().size(), first + 1) << space;
        EXPECT_EQ(server.requests().at(first).target, "/" + space.toLatin1() + "/x");
    }
    EXPECT_EQ(user.prompts.size(), 2);
    // The count of /d/x and of the dotted path to it. The site accepts the second only if the hash
    // was made over the path that was really sent.
    EXPECT_EQ(digest.counts.size(), 2);
}

TEST_F(Login, SendsUtf8WhereAskedAndNeverReplacesACharacter)
{
    const struct {
        const char* challenge;
        const char* login;
        // Latin-1 is used where it can hold the whole login, so ü is the one byte fc. A single
        // character outside it, such as €, turns user and password both into UTF-8; it is never
        // replaced by a question mark, which the second row sends only because it was typed.
        QByteArray sent;
    } cases[] = {
        { "Basic realm=\"u8\", charset=\"UTF-8\"", "jürgen:pässwörd€",
            "j\xc3\xbcrgen:p\xc3\xa4ssw\xc3\xb6rd\xe2\x82\xac" },
        { "Basic realm=\"u8\", charset=\"UTF-8\"", "jürgen:pässwörd?", "j\xc3\xbcrgen:p\xc3\xa4ssw\xc3\xb6rd?" },
        { "Basic realm=\"l1\"", "jürgen:pässwörd", "j\xfcrgen:p\xe4ssw\xf6rd" },
        { "Basic realm=\"l1\"", "jürgen:pässwörd€", "j\xc3\xbcrgen:p\xc3\xa4ssw\xc3\xb6rd\xe2\x82\xac" },
        { "Basic realm=\"l1\"", "ю:pässwörd", "\xd1\x8e:p\xc3\xa4ssw\xc3\xb6rd" },
        { "Basic realm=\"l1\"", "ю:pw", "\xd1\x8e:pw" },
    };
    for (const auto& [offer, login, sent] : cases) {
        server.on("/", [offer = QByteArray(offer)](const HttpExchange& exchange) {
            if (exchange.request.header("Authorization").isNull())
                return exchange.write(challenge(offer));
            // Skips the six characters of "Basic " and returns the decoded login as the page, so
            // the body shows the exact bytes.
            exchange.reply(QByteArray::fromBase64(exchange.request.header("Authorization").mid(6)));
        });
        user.logins = QStringList { QString::fromUtf8(login) };
        EXPECT_EQ(fetch("/")->body(), sent) << login;
        // Unasked, from the cache, the same bytes go at once.
        const qsizetype asked = server.requests().size();
        EXPECT_EQ(fetch("/")->body(), sent) << login;
        EXPECT_EQ(server.requests().size(), asked + 1) << login;
        // This server accepts any login, so an entry left over from one row would be sent unasked
        // in the next.
        VAuthCacheServer().wipeAuthCache();
    }

    // Digest hashes the same bytes, and the dialog reads the realm as UTF-8 where it is valid as that.
    DigestSite digest;
    digest.realm = "Gr\xc3\xbc\xc3\x9f";
    digest.user = "j\xc3\xbcrgen";
    digest.password = "\xe2\x82\xac";
    digest.extra = ", charset=UTF-8";
    server.on("/", digest.handler());
    user.logins = QStringList { u"jürgen:€"_s };
    EXPECT_EQ(fetch("/")->body(), "welcome");
    EXPECT_TRUE(user.prompts.last().contains(u"<b>Grüß</b>"_s)) << user.prompts.last();
    // These bytes are not valid UTF-8, so the dialog must read them as Latin-1 and show the same
    // name.
    server.serveRaw("/latin", challenge("Basic realm=\"Gr\xfc\xdf\""));
    fetch("/latin");
    EXPECT_TRUE(user.prompts.last().contains(u"<b>Grüß</b>"_s)) << user.prompts.last();
}

// Latin-1 where it holds the login and the challenge asks for no charset, and no second try in another encoding: a
// refused password costs one attempt, and the user is asked.
TEST_F(Login, SendsARefusedLoginOnceInOneEncoding)
{
    // The last letter stands in a literal of its own, because a hex escape takes in every hex
    // digit that follows: "\x9fe" would be one character.
    const QByteArray utf8 = "m\xc3\xbcller:gr\xc3\xbc\xc3\x9f"
                            "e";
    const QByteArray latin1 = "m\xfcller:gr\xfc\xdf"
                              "e";
    const struct {
        const char* offer;
        const char* login;
        QByteArrayList accepted;
        QByteArrayList sent; // Of each request with credentials.
        int questions; // Whether to retry.
    } cases[] = {
        { "Basic realm=r", "müller:grüße", { latin1 }, { latin1 }, 0 },
        { "Basic realm=r", "müller:grüße", { utf8 }, { latin1 }, 1 },
        { "Basic realm=r", "müller:grüße", {}, { latin1 }, 1 },
        { "Basic realm=r, charset=UTF-8", "müller:grüße", { latin1 }, { utf8 }, 1 },
        { "Basic realm=r", "ann:secret", {}, { "ann:secret" }, 1 },
        { "Basic realm=r", "müller:€", {}, { "m\xc3\xbcller:\xe2\x82\xac" }, 1 },
    };
    for (const auto& [offer, login, accepted, sent, questions] : cases) {
        server.on("/", [offer = QByteArray(offer), accepted = accepted](const HttpExchange& exchange) {
            // A request without credentials decodes to an empty text, which is in none of the
            // lists, so it gets the challenge. An empty list refuses every login.
            if (accepted.contains(QByteArray::fromBase64(exchange.request.header("Authorization").mid(6))))
                return exchange.reply("welcome");
            exchange.write(challenge(offer));
        });
        const qsizetype first = server.requests().size();
        user.logins = QStringList { QString::fromUtf8(login) };
        user.questions.clear();
        fetch("/");
        QByteArrayList answers;
        // Only the requests of this row, and of those only the ones with credentials, so the
        // challenged first request does not count.
        for (const HttpRequest& request : server.requests().sliced(first)) {
            if (!request.header("Authorization").isNull())
                answers << QByteArray::fromBase64(request.header("Authorization").mid(6));
        }
        EXPECT_EQ(answers, sent) << offer << ' ' << login;
        // One question for each refused login, none where the first encoding was right. A silent
        // second attempt would show in the answers above.
        EXPECT_EQ(user.questions.size(), questions) << offer << ' ' << login;
        VAuthCacheServer().wipeAuthCache();
    }

    // The next request sends the same bytes at once from the cache; Digest hashes them too.
    DigestSite digest;
    // The site hashes the Latin-1 bytes here, so it would refuse a client that used UTF-8 for
    // Digest.
    digest.realm = "r";
    digest.user = "m\xfcller";
    digest.password = "gr\xfc\xdf"
                      "e";
    server.on("/", digest.handler());
    user.logins = QStringList { u"müller:grüße"_s };
    EXPECT_EQ(fetch("/")->body(), "welcome");
    const qsizetype asked = server.requests().size();
    EXPECT_EQ(fetch("/")->body(), "welcome");
    EXPECT_EQ(server.requests().size(), asked + 1);
    EXPECT_TRUE(server.requests().last().header("Authorization").contains("username=\"m\xfcller\""));
}

TEST_F(Login, CountsTheRequestsOnANonceInEverySlave)
{
    DigestSite digest;
    server.on("/d/1", digest.handler());
    server.on("/d/2", digest.handler());
    // This path lies outside /d/, so its request takes no count and leaves no gap in the list
    // below.
    server.hold("/held");
    user.logins = QStringList { "dan:d" };
    EXPECT_EQ(fetch("/d/1")->body(), "welcome");
    // With the first slave busy, another one goes on from the count that the first has left.
    const auto busy = start(get(server.url("/held")));
    ASSERT_TRUE(waitUntil([this] { return server.held().size() == 1; }));
    EXPECT_EQ(fetch("/d/2")->body(), "welcome");
    EXPECT_EQ(fetch("/d/1")->body(), "welcome");
    server.held().first().reply("done");
    ASSERT_TRUE(busy->wait());
    for (const char* path : { "/d/2", "/d/1" })
        EXPECT_EQ(fetch(path)->body(), "welcome");

    // Five accepted requests with five successive counts, although two slaves have sent them in
    // turn.
    EXPECT_EQ(digest.counts, QByteArrayList({ "00000001", "00000002", "00000003", "00000004", "00000005" }));
    // The first page with its challenge, the held request, and one request for each of the other
    // four pages.
    EXPECT_EQ(server.requests().size(), 2 + 1 + 4);
    // Different connections confirm that a second slave did take over while the first was busy.
    EXPECT_NE(server.requestsFor("/d/2").first().connection, server.requestsFor("/d/1").first().connection);
}

// Like a counting server, this one refuses a count below one that it has seen: three slaves that find the login at
// one moment must send their requests one after the other, each with a count of its own.
TEST_F(Login, SendsTheRequestsOfSlavesThatShareANonceWithRisingCounts)
{
    DigestSite digest;
    server.onOther(digest.handler());
    user.logins = QStringList { "dan:d" };
    EXPECT_EQ(fetch("/d/1")->body(), "welcome");

    // Made after the first page, so its login is already in the cache. Three is also the most that
    // can come together, as no more slaves run at once; a higher count would never be reached.
    const SimultaneousLookups lookups(3);
    std::vector<Result> transfers;
    for (const char* path : { "/d/2", "/d/3", "/d/4" })
        transfers.push_back(start(get(server.url(path))));
    for (const Result& transfer : transfers) {
        ASSERT_TRUE(transfer->wait());
        EXPECT_EQ(transfer->body(), "welcome");
    }
    EXPECT_EQ(digest.counts, QByteArrayList({ "00000001", "00000002", "00000003", "00000004" }));
    // No request of the three was refused and sent again: two for the first page and one for each
    // of the others.
    EXPECT_EQ(server.requests().size(), 2 + 3);
    EXPECT_EQ(user.prompts.size(), 1);
}

// A request that the server leaves unanswered, or whose slave dies, holds its count for a while only.
TEST_F(Login, LetsTheNextRequestOnANonceGoWhenTheOneBeforeStaysUnanswered)
{
    DigestSite digest;
    server.onOther(digest.handler());
    server.hold("/d/held");
    user.logins = QStringList { "dan:d" };
    EXPECT_EQ(fetch("/d/1")->body(), "welcome");

    const auto unanswered = start(get(server.url("/d/held")));
    ASSERT_TRUE(waitUntil([this] { return server.held().size() == 1; }));
    // Passes only if the wait for the held request ends by itself, since that one is answered
    // further down.
    EXPECT_EQ(fetch("/d/2")->body(), "welcome");
    EXPECT_EQ(nonceCount(server.held().first().request.header("Authorization")), "00000002");
    // The held request has used up 2 without reaching the site's check, so the next one goes on
    // with 3 and does not take 2 again.
    EXPECT_EQ(digest.counts, QByteArrayList({ "00000001", "00000003" }));
    server.held().first().reply("late");
    ASSERT_TRUE(unanswered->wait());
    // The job whose count was passed over is still alive and gets its late answer.
    EXPECT_EQ(unanswered->body(), "late");
}

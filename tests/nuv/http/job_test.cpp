// The scheduler's and the jobs' rules, as a server sees them.
#include "tests/nuv/http/httptest.h"

#include <QRandomGenerator>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace Nuv;
using namespace Test;

using HttpJob = HttpTest;

// All answers are held back, so every started job keeps its slave and the remaining two of five
// have to queue.
TEST_F(HttpJob, WaitsForOneOfThreeSlaves)
{
    server.hold("/");
    std::vector<Result> transfers;
    for (int number = 0; number < 5; ++number)
        transfers.push_back(start(get(server.url(u"/?%1"_s.arg(number)))));
    ASSERT_TRUE(waitUntil([this] { return server.held().size() >= 3; }));
    const QList<pid_t> slaves = childProcesses();
    EXPECT_EQ(slaves.size(), 3);
    EXPECT_EQ(server.held().size(), 3);

    // Answered exchanges stay in held(), so the fourth entry is a new request. It must be the
    // first job in the queue, number 3, sent by the freed slave over the connection it already
    // has.
    server.held()[1].reply("done");
    ASSERT_TRUE(waitUntil([this] { return server.held().size() == 4; }));
    EXPECT_EQ(server.requests()[3].target, "/?3");
    EXPECT_EQ(server.requests()[3].connection, server.requests()[1].connection);
    EXPECT_EQ(childProcesses(), slaves);
}

TEST_F(HttpJob, SurvivesTheDeathOfASlaveInMidBody)
{
    // The response lacks its last byte, so the transfer cannot finish before the slave is killed.
    server.serveRaw("/", httpResponse("200 OK", { "Content-Type: text/html" }, "partial").chopped(1));
    const auto transfer = start(get(server.url()));
    // The first chunk proves that the slave is in mid-body and not still connecting.
    ASSERT_TRUE(waitUntil([&] { return !transfer->chunks.isEmpty(); }));
    ::kill(childProcesses().last(), SIGKILL);
    ASSERT_TRUE(transfer->wait());
    EXPECT_EQ(transfer->error, ErrSlaveDied);
    EXPECT_EQ(transfer->errorText, "http");

    // The same URL must work again, which takes a new slave in place of the dead one.
    server.serve("/", "whole");
    EXPECT_EQ(fetch("/")->body(), "whole");
}

TEST_F(HttpJob, MayBeKilledInItsDataSlot)
{
    server.serve("/", QByteArray(300000, 'x'));
    const auto killed = start(get(server.url()));
    // The job is killed from inside its own signal, while its code is still on the call stack.
    QObject::connect(killed->job, &TransferJob::data, [](Job* job) { job->kill(); });
    ASSERT_TRUE(killed->wait());
    // A killed job reports no result, yet the wait for it ends.
    EXPECT_EQ(killed->results, 0);
    EXPECT_EQ(fetch("/")->body().size(), 300000);
}

TEST_F(HttpJob, PostsTwentyMegabytesAndFollowsTheRedirectionAsAGet)
{
    QByteArray body(20 * 1024 * 1024, '\0');
    // The fixed seed gives the same body in every run. The size, 20971520 bytes, is a multiple of
    // 4, so the 32-bit fill leaves no byte out.
    QRandomGenerator(1).fillRange(reinterpret_cast<quint32*>(body.data()), body.size() / 4);
    server.redirect("/form", "/done", "303 See Other");
    server.serve("/done", "thanks");
    const auto transfer = run(http_post(server.url("/form"), body), { { "content-type", "Content-Type: a/b" } });
    EXPECT_EQ(transfer->body(), "thanks");
    EXPECT_EQ(transfer->url, server.url("/done"));
    ASSERT_EQ(server.log(), QByteArrayList({ "POST /form", "GET /done" }));
    EXPECT_TRUE(server.requests()[0].head.endsWith("\r\nContent-Type: a/b\r\nContent-Length: 20971520\r\n"));
    // Compared inside EXPECT_TRUE so that a failure does not print both bodies of 20 MB.
    EXPECT_TRUE(server.requests()[0].body == body);
    EXPECT_FALSE(server.requests()[1].head.contains("Content-"));
}

TEST_F(HttpJob, RepeatsAPostAtTheNewPlaceOnlyFor307And308)
{
    const struct {
        const char* status;
        const char* method;
    } cases[] = {
        { "301 Moved Permanently", "GET" },
        { "302 Found", "GET" },
        { "303 See Other", "GET" },
        { "307 Temporary Redirect", "POST" },
        { "308 Permanent Redirect", "POST" },
    };
    // The reply spells out what arrived, so the body of the final page shows method, target and
    // posted data at once.
    server.on("/echo", [](const HttpExchange& exchange) {
        exchange.reply(exchange.request.method + ' ' + exchange.request.target + ' ' + exchange.request.body);
    });
    for (const auto& [status, method] : cases) {
        server.redirect("/form", "/echo?from=" + QByteArray(status).left(3), status);
        const auto transfer = run(http_post(server.url("/form"), "a=7&b=%E2%82%AC"),
            { { "content-type", "Content-Type: application/x-www-form-urlencoded" } });
        // For 301 this is "GET /echo?from=301 " with nothing after the blank; for 307 the posted
        // text follows "POST /echo?from=307 ".
        const QByteArray expected = method + (" /echo?from=" + QByteArray(status).left(3) + ' ');
        EXPECT_EQ(transfer->body(), expected + (method == "POST"_L1 ? "a=7&b=%E2%82%AC" : "")) << status;
        const HttpRequest& arrived = server.requests().last();
        // A request that has turned into a GET must also lose the header that described the body.
        EXPECT_EQ(arrived.header("Content-Type").isNull(), method == "GET"_L1) << status;
    }

    // The limits of redirections hold for repeated POSTs as well.
    server.redirect("/loop", "/loop", "307 Temporary Redirect");
    EXPECT_EQ(run(http_post(server.url("/loop"), "a=7"))->error, ErrCyclicLink);
    const QList<HttpRequest> loops = server.requestsFor("/loop");
    // The first request and six repetitions. The count is checked apart from the next line, which
    // would also hold for an empty list.
    EXPECT_EQ(loops.size(), 7);
    EXPECT_TRUE(std::ranges::all_of(loops, [](const HttpRequest& r) { return r.method == "POST" && r.body == "a=7"; }));

    // A 307 after a GET stays a GET.
    server.redirect("/page", "/echo?from=get", "307 Temporary Redirect");
    EXPECT_EQ(fetch("/page")->body(), "GET /echo?from=get ");
}

TEST_F(HttpJob, GivesUpOnEndlessRedirections)
{
    server.onOther([](const HttpExchange& exchange) {
        // Each page leads to the next number, "/5" to "/6", so no URL comes twice and only the
        // total can stop the chain.
        const int next = exchange.request.path.mid(1).toInt() + 1;
        exchange.write(httpResponse("302 Found", { "Location: /" + QByteArray::number(next) }));
    });
    EXPECT_EQ(fetch("/1")->error, ErrCyclicLink);
    // The first request and 20 redirections, from "/1" to "/21".
    EXPECT_EQ(server.requests().size(), 21);

    server.redirect("/self", "/self");
    EXPECT_EQ(fetch("/self")->error, ErrCyclicLink);
    // A URL that comes back is given up much sooner, after 7 requests instead of 21.
    EXPECT_EQ(server.requestsFor("/self").size(), 7);
}

/*
 * Runs MirelRun on two server addresses and a local file, and checks by the server's log that the
 * flag, not the presence of data, decides between POST and GET.
 */
#include "mirel/mirel_run.h"
#include "tests/support/environment.h"
#include "tests/support/httpserver.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace Test;

namespace {

TEST(PageProbe, PostsByTheFlagAndOnlyOverHttp)
{
    HttpServer server;
    server.serve("/", "short");
    const auto findsAType = [](const VURL& url, bool post, const QByteArray& body) {
        Segmal::URLArgs args;
        args.setDoPost(post);
        args.postData = body;
        bool failed = false;
        // The run deletes itself when done, which clears this pointer; that is how the wait below
        // sees its end.
        const QPointer<VRun> run = new MirelRun(nullptr, nullptr, url, args, false);
        QObject::connect(run, &VRun::error, [&] { failed = true; });
        return waitUntil([&] { return !run; }) && !failed;
    };
    EXPECT_TRUE(findsAType(server.url(u"/?empty"_s), true, ""));
    EXPECT_TRUE(findsAType(server.url(u"/?stale"_s), false, "a=1"));
    EXPECT_TRUE(findsAType(VURL(writeFile(u"page.html"_s, "short")), true, "a=1"));
    // The local file adds no entry, although its flag was set.
    EXPECT_EQ(server.log().join(','), "POST /?empty,GET /?stale");
}

} // namespace

// mirel-run as a program: what it prints and pictures of a page served over loopback HTTP.

#include "tests/support/environment.h"
#include "tests/support/httpserver.h"
#include "tests/support/images.h"
#include "tests/support/wait.h"

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>

using namespace Qt::StringLiterals;
using namespace Test;

namespace {

struct Output {
    QString renderTree; // Without the addresses of the renderers, which differ from run to run.
    QImage picture;
};

// Runs that many mirel-runs on the page at once, so that they race each other; the server answers meanwhile.
std::vector<Output> runMirelRun(const VURL& page, int runs)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The runs take their settings from the test's own home, where a test may have written a
    // wand-embedrc beforehand.
    environment.insert(u"VYLHOME"_s, homePath(u"vyl"_s));
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int run = 0; run < runs; ++run) {
        auto& process = processes.emplace_back(std::make_unique<QProcess>());
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // start() does not wait for the program to end, so all the runs are launched before the
        // first is waited for. Each writes a picture of its own: 0.png, 1.png and so on.
        process->start(QCoreApplication::applicationDirPath() + u"/mirel-run"_s,
            { u"--render-tree"_s, u"--size"_s, u"400x200"_s, u"--png"_s, homePath(u"%1.png"_s.arg(run)), page.url() });
    }
    std::vector<Output> outputs;
    for (int run = 0; run < runs; ++run) {
        QProcess& process = *processes[run];
        // The caller's server lives in this process's event loop, which waitUntil() keeps turning;
        // a blocking wait would leave the requests unanswered. A run that ends before its turn
        // keeps its output in its QProcess.
        EXPECT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }));
        EXPECT_EQ(process.exitCode(), 0) << "run " << run;
        static const QRegularExpression address(u"0x[0-9a-f]+"_s);
        // A picture that cannot be read becomes a null QImage. Null images compare equal, so the
        // callers check the size as well.
        outputs.push_back({ QString::fromLocal8Bit(process.readAllStandardOutput()).remove(address),
            QImage(homePath(u"%1.png"_s.arg(run))) });
    }
    return outputs;
}

QString colourAt(const QImage& picture, int x, int y)
{
    return picture.pixelColor(x, y).name();
}

// Comparing with the first run is enough to show that all are equal, so the callers then examine
// the first picture on behalf of the others.
void expectAllAlike(const std::vector<Output>& outputs)
{
    ASSERT_FALSE(outputs.empty());
    for (size_t run = 1; run < outputs.size(); ++run) {
        EXPECT_EQ(outputs[run].renderTree, outputs[0].renderTree) << "run " << run;
        EXPECT_TRUE(outputs[run].picture == outputs[0].picture) << "run " << run;
    }
}

// What the program printed for --eval, without the line's end. The server answers while it waits.
QString evaluate(const QString& script, const QString& page)
{
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationDirPath() + u"/mirel-run"_s, { u"--eval"_s, script, page });
    EXPECT_TRUE(waitUntil([&] { return program.state() == QProcess::NotRunning; })) << script;
    EXPECT_EQ(program.exitCode(), 0) << script;
    QString printed = QString::fromUtf8(program.readAllStandardOutput());
    // Takes off a single newline, so a value that itself ends in one keeps it.
    if (printed.endsWith(u'\n'))
        printed.chop(1);
    return printed;
}

TEST(MirelRun, PrintsValuesAsTheEngineWritesThem)
{
    const QString page = writeFile(u"blank.html"_s, "<p>");
    const struct {
        const char *script, *printed;
    } cases[] = {
        { "100000", "100000" },
        { "0.5", "0.5" },
        { "1e21", "1e+21" },
        { "1/0", "Infinity" },
        { "0/0", "NaN" },
        { "1==1", "true" },
        { "null", "null" },
        { "undefined", "undefined" },
        { "\"a b\"", "a b" },
        { "document.body", "[object BODY]" },
        { "({ toString: function () { return 'own' } })", "own" },
        // A script that fails has no value.
        { "throw 5", "" },
        { "({ toString: function () { throw 1 } })", "" },
    };
    // Each script gets a program of its own and sees nothing of the others. evaluate() expects
    // exit code 0 for the failing scripts too, so an error in a script shows as empty output, not
    // as a failed run.
    for (const auto& [script, printed] : cases)
        EXPECT_EQ(evaluate(QString::fromUtf8(script), page), printed) << script;
    // A NUL character ends no value.
    EXPECT_EQ(evaluate(u"'a' + String.fromCharCode(0) + '\u00e9\u0416'"_s, page), u"a\0\u00e9\u0416"_s);
}

// The page's own click on a control inside a link leaves the page while it loads: the load ends there.
TEST(MirelRun, EndsWhenThePageFollowsALinkWhileItLoads)
{
    writeFile(u"next.html"_s, "<p>next");
    const char* pages[] = {
        "<a href=next.html><input type=button></a><script>document.getElementsByTagName('input')[0].click()</script>",
        // The load event comes before the page's images.
        "<img src=missing.png><a href=next.html><input type=radio></a>"
        "<script>onload = function () { document.getElementsByTagName('input')[0].click() }</script>",
    };
    for (const char* page : pages) {
        const QString file = writeFile(u"leaves.html"_s, page);
        for (const QStringList& how : { QStringList(), QStringList { u"--pieces"_s, u"20"_s } }) {
            QProcess program;
            program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // The generous --timeout is there so that the load has to end by itself; one that
            // hangs makes the wait below fail.
            program.start(QCoreApplication::applicationDirPath() + u"/mirel-run"_s,
                how + QStringList { u"--timeout"_s, u"600"_s, u"--eval"_s, u"document.links.length"_s, file });
            EXPECT_TRUE(waitUntil([&] { return program.state() == QProcess::NotRunning; })) << page << how.join(' ');
            EXPECT_EQ(program.exitCode(), 0) << page;
            // Each of the pages has one link and next.html has none. So 1 shows that the script
            // still ran on the page being left, where 0 would mean that next.html had taken its
            // place.
            EXPECT_EQ(QString::fromUtf8(program.readAllStandardOutput()), u"1\n"_s) << page;
        }
    }
}

// A page that closes its window takes the part with it. Closed before the page is done, the program says so and
// fails; closed as it ends, the page may be shown first. It never falls over.
TEST(MirelRun, FailsWhenThePageClosesItsWindow)
{
    const struct {
        const char* page;
        // True where the message must appear; false where the page may be done first, so that
        // either outcome passes.
        bool closedBeforeDone;
    } cases[] = {
        { "<script>window.close()</script><p>after", true },
        { "<p>before<script>close(); close()</script><img src=missing.png>", true },
        { "<body onload='window.close()'><p>loaded", false },
        { "<script>setTimeout('close()', 0)</script><p>later", false },
    };
    for (const auto& testCase : cases) {
        const QString file = writeFile(u"closes.html"_s, testCase.page);
        for (const QStringList& how : { QStringList(), QStringList { u"--pieces"_s, u"10"_s } }) {
            QProcess program;
            program.start(QCoreApplication::applicationDirPath() + u"/mirel-run"_s,
                how + QStringList { u"--timeout"_s, u"600"_s, u"--scripts"_s, u"--render-tree"_s, file });
            EXPECT_TRUE(waitUntil([&] { return program.state() == QProcess::NotRunning; })) << testCase.page;
            // An exit code means nothing after a crash, so this is checked before the code is.
            EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << testCase.page << how.join(' ');
            const bool said = program.readAllStandardError().contains("The page closed its window");
            EXPECT_EQ(program.exitCode(), said ? 1 : 0) << testCase.page << how.join(' ');
            // The message and the exit code have to agree, whichever way the race goes: the
            // `onload` page passes with the message and 1, or without it and 0. The first page
            // fails here if the message is absent.
            EXPECT_TRUE(said || !testCase.closedBeforeDone) << testCase.page << how.join(' ');
        }
    }
}

TEST(MirelRun, MeasuresTheBoxesAsTheSheetsPlaceThem)
{
    HttpServer server;
    server.serve("/", "<link rel=stylesheet href=sheet.css><h2 id=h>Title</h2>");
    server.serve("/sheet.css", "h2 { margin-left: 44px }", "text/css");
    // The 44 comes from sheet.css, so the script must have run after the linked sheet was loaded
    // and applied.
    EXPECT_EQ(evaluate(u"document.getElementById('h').offsetLeft"_s, server.url().url()), "44");
}

TEST(MirelRun, ShowsAPageWithAllItsPartsOnEveryRun)
{
    HttpServer server;
    server.serve("/",
        "<link rel=stylesheet href=a.css><link rel=stylesheet href=b.css>"
        "<body style='margin: 0'><p id=user>user</p><h1>imported</h1>"
        "<img src=red.png width=40 height=40><iframe src=frame.html width=100 height=50></iframe>");
    server.serve("/a.css", "@import 'c.css'; p { height: 40px; margin: 0 }", "text/css");
    server.serve("/b.css", "iframe { border: 0 }", "text/css");
    server.serve("/c.css", "h1 { background: yellow; height: 40px; margin: 0 }", "text/css");
    server.serve("/red.png", plainImage(1, 1, Qt::red), "image/png");
    server.serve("/frame.html", "<body bgcolor=lime>");
    // The user's sheet comes last, well after the rest of the page.
    server.on("/user.css", [](const HttpExchange& exchange) {
        // The exchange is captured by value, because the handler's reference is no longer valid
        // when the timer fires.
        QTimer::singleShot(300, [exchange] { exchange.reply("#user { background: blue }", "text/css"); });
    });
    // Has to be written before the runs start. It lies under the directory that runMirelRun()
    // passes as VYLHOME, and it needs the port that the server got.
    writeFile(u"vyl/share/config/wand-embedrc"_s,
        "[HTML Settings]\nUserStyleSheetEnabled=true\nUserStyleSheet=" + server.url(u"/user.css"_s).url().toUtf8()
            + "\n");

    const std::vector<Output> outputs = runMirelRun(server.url(), 10);
    expectAllAlike(outputs);
    const QImage& picture = outputs[0].picture;
    ASSERT_EQ(picture.size(), QSize(400, 200));
    // Each point tests one resource. The paragraph fills rows 0 to 39, blue from the user's sheet;
    // the heading fills rows 40 to 79, yellow from the imported c.css. Below them the image covers
    // columns 0 to 39 and the iframe columns 40 to 139, and row 100 crosses both.
    EXPECT_EQ(colourAt(picture, 300, 20), "#0000ff");
    EXPECT_EQ(colourAt(picture, 300, 60), "#ffff00");
    EXPECT_EQ(colourAt(picture, 10, 100), "#ff0000");
    EXPECT_EQ(colourAt(picture, 90, 100), "#00ff00");
}

TEST(MirelRun, PicturesEveryFrameOfAFrameSet)
{
    HttpServer server;
    server.serve("/", "<frameset cols='50%,50%'><frame src=left.html><frame src=right.html></frameset>");
    server.serve("/left.html", "<body bgcolor=white>");
    server.serve("/right.html", "<body bgcolor=lime>");

    const std::vector<Output> outputs = runMirelRun(server.url(), 6);
    expectAllAlike(outputs);
    const QImage& picture = outputs[0].picture;
    ASSERT_EQ(picture.size(), QSize(400, 200));
    // The frames meet at column 200, half of 400, so columns 50 and 350 lie well inside the left
    // and the right one.
    EXPECT_EQ(colourAt(picture, 50, 100), "#ffffff");
    EXPECT_EQ(colourAt(picture, 350, 100), "#00ff00");
}

// Its slaves end when it does, also one that waits on a server which has stopped sending.
TEST(MirelRun, LeavesNoSlaveBehindWhenKilledOrOutOfTime)
{
    // Orphans become this process's children, so that it sees them end and can reap them.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    HttpServer server;
    // Promises 100 bytes but sends 9 and leaves the connection open, so the slave goes on waiting
    // for the other 91.
    server.serveRaw("/", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100\r\n\r\n<p>ten...");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"VYLHOME"_s, homePath(u"vyl"_s));
    // Keeps the slave from giving up on the server by itself, so that its end can be put down to
    // the program's.
    environment.insert(u"NUV_HTTP_READ_TIMEOUT"_s, u"600"_s);
    for (const bool killed : { true, false }) {
        QProcess program;
        program.setProcessEnvironment(environment);
        // The longer time leaves room for the kill to come first; the shorter one lets the program
        // run out of time by itself.
        program.start(QCoreApplication::applicationDirPath() + u"/mirel-run"_s,
            { u"--timeout"_s, killed ? u"60"_s : u"2"_s, u"--dom"_s, server.url().url() });
        // The slave, and the factory that forked it.
        const auto descendants = [&] {
            QList<pid_t> found;
            for (const QByteArray& child :
                readFile(u"/proc/%1/task/%1/children"_s.arg(program.processId())).split(' ')) {
                if (const pid_t pid = child.toInt()) {
                    found << pid;
                    for (const QByteArray& grandchild : readFile(u"/proc/%1/task/%1/children"_s.arg(pid)).split(' '))
                        found << grandchild.toInt();
                }
            }
            // Splitting leaves empty words, which become 0. As a process id, 0 would make the
            // kill() below signal this process's whole group.
            found.removeAll(0);
            return found;
        };
        QList<pid_t> slaves;
        // The ids are collected while the program lives, since its entry in /proc goes with it and
        // its orphans get a new parent. The server serves both passes and its requests add up,
        // hence 1 and then 2; the request shows that a slave has reached the server.
        ASSERT_TRUE(waitUntil([&] {
            slaves = descendants();
            return !slaves.isEmpty() && server.requests().size() == (killed ? 1 : 2);
        }));
        // SIGKILL cannot be caught, so the program has no chance to stop its slaves itself.
        if (killed)
            ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
        EXPECT_TRUE(waitUntil([&] { return program.state() == QProcess::NotRunning; }));
        for (const pid_t slave : slaves) {
            // An orphan that has ended stays a zombie, which kill() with signal 0 still finds,
            // until waitpid() reaps it here. If it has already been reaped, here or by its former
            // parent, waitpid() fails and so does kill(). The check therefore stays true when it
            // is repeated.
            const auto ended
                = [slave] { return ::waitpid(slave, nullptr, WNOHANG) == slave || ::kill(slave, 0) == -1; };
            EXPECT_TRUE(waitUntil(ended)) << (killed ? "killed" : "out of time");
            // The test has failed by now; this keeps the leftover slave from outliving it.
            if (!ended()) {
                ::kill(slave, SIGKILL);
                EXPECT_TRUE(waitUntil(ended));
            }
        }
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

} // namespace

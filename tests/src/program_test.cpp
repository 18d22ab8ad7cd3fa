// The real wand-embed, in a real window on an X server of its own, driven with xdotool.

#include "tests/support/environment.h"
#include "tests/support/httpserver.h"
#include "tests/support/images.h"
#include "tests/support/wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace Test;

namespace {

class Program : public testing::Test {
protected:
    void SetUp() override
    {
        m_display.start("Xvfb", { "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset" });
        ASSERT_TRUE(waitUntil([&] { return m_display.canReadLine(); })) << "Xvfb did not start";
        m_environment.insert("DISPLAY", ":" + m_display.readLine().trimmed());
        m_environment.insert("QT_QPA_PLATFORM", "xcb");
        m_environment.insert("VYLHOME", homePath("vyl"));
    }

    void TearDown() override
    {
        for (QProcess* process : { &m_browser, &m_display }) {
            process->terminate();
            process->waitForFinished();
        }
    }

    // Returns when the page with that title is shown.
    void start(const QStringList& arguments, const QString& title)
    {
        m_browser.setProcessEnvironment(m_environment);
        m_browser.setProcessChannelMode(QProcess::ForwardedChannels);
        m_browser.setChildProcessModifier([] { setsid(); });
        m_browser.start(QCoreApplication::applicationDirPath() + "/wand-embed", arguments);
        m_session = m_browser.processId();
        ASSERT_TRUE(waitUntil([&] { return !windowTitled(title).isEmpty(); }));
        xdotool("windowfocus --sync " + windowTitled(title)); // There is no window manager to do it.
    }

    // What a window manager sends when the user closes the window. There is none here to do it.
    void askToClose(const QString& window) const
    {
        xcb_connection_t* connection = xcb_connect(qPrintable(m_environment.value("DISPLAY")), nullptr);
        const auto atom = [connection](std::string_view name) {
            const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, name.size(), name.data());
            const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
                xcb_intern_atom_reply(connection, cookie, nullptr), &free);
            return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        };
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window.toUInt();
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        // A reply makes sure that it has been sent.
        const xcb_void_cookie_t sent = xcb_send_event_checked(
            connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        const std::unique_ptr<xcb_generic_error_t, decltype(&free)> error(xcb_request_check(connection, sent), &free);
        EXPECT_FALSE(error) << "the close was not sent to " << window.toStdString();
        xcb_disconnect(connection);
    }

    QString xdotool(const QString& command)
    {
        QProcess tool;
        tool.setProcessEnvironment(m_environment);
        tool.start("xdotool", QProcess::splitCommand(command));
        EXPECT_TRUE(waitUntil([&] { return tool.state() == QProcess::NotRunning; })) << command;
        return tool.readAllStandardOutput().trimmed();
    }

    // Of the program's windows, boxes included.
    QString windowTitled(const QString& title)
    {
        for (const QString& id :
            xdotool("search --onlyvisible --classname wand-embed").split('\n', Qt::SkipEmptyParts)) {
            if (xdotool("getwindowname " + id).startsWith(title + ' '))
                return id;
        }
        return {};
    }

    // Repeats the command, if there is one: a page has its title before it has its layout.
    [[nodiscard]] bool reach(const QString& title, const QString& command = {})
    {
        return waitUntil([&] {
            if (!command.isEmpty())
                xdotool(command);
            return !windowTitled(title).isEmpty();
        });
    }

    void signal(int number) { kill(pid_t(m_browser.processId()), number); }

    [[nodiscard]] bool ends()
    {
        return waitUntil([&] { return m_browser.state() == QProcess::NotRunning; });
    }

    void expectCleanExit()
    {
        ASSERT_TRUE(ends());
        EXPECT_EQ(m_browser.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_browser.exitCode(), 0);
        EXPECT_TRUE(waitUntil([&] { return !hasLivingProcesses(); }));
    }

    HttpServer server;

private:
    bool hasLivingProcesses() const
    {
        for (const QString& pid : QDir("/proc").entryList({ "[0-9]*" })) {
            const QByteArray stat = readFile("/proc/" + pid + "/stat");
            // After the name: state, parent, group, session.
            const QByteArrayList fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
            if (fields.value(3).toLongLong() == m_session && fields.value(0) != "Z")
                return true;
        }
        return false;
    }

    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
    QProcess m_display;
    QProcess m_browser;
    qint64 m_session = -1;
};

TEST_F(Program, BrowsesAsAPersonWould)
{
    const QByteArray block = "<img src=dot.png width=900 height=1500><br>";
    server.serve("/dot.png", plainImage(1, 1, Qt::gray), "image/png");
    server.serve("/a", "<title>A</title><a href=b>" + block + "</a><a href=found>" + block + "needle<br>" + block);
    server.serve("/b", "<title>B</title>");
    server.serve("/found", "<title>Found</title>");
    const QString clickPage = "mousemove 400 300 click 1 sleep 0.5";

    ASSERT_NO_FATAL_FAILURE(start({}, "Welcome"));
    xdotool("mousemove 800 54 click 1 key ctrl+a type " + server.url("/a").url());
    xdotool("key Return");
    ASSERT_TRUE(reach("A"));
    ASSERT_TRUE(reach("B", clickPage));
    xdotool("key alt+Left");
    ASSERT_TRUE(reach("A"));

    // Only the search can bring the second link under the pointer.
    xdotool("key ctrl+f type needle");
    xdotool("key Return Escape");
    ASSERT_TRUE(reach("Found", clickPage));

    xdotool("key ctrl+b ctrl+w");
    expectCleanExit();
    EXPECT_TRUE(readFile("vyl/share/apps/wand-embed/bookmarks.xml").contains("<title>Found</title>"));
}

TEST_F(Program, ExitsInTheMiddleOfALoad)
{
    server.hold("/slow");
    ASSERT_NO_FATAL_FAILURE(
        start({ server.url("/slow").url(), "junk", writeFile("é.html", "<title>Second</title>") }, "Second"));
    ASSERT_TRUE(waitUntil([&] { return !server.held().isEmpty(); }));
    xdotool("key ctrl+w ctrl+w");
    expectCleanExit();
}

// A page that shows a box as it is closed keeps the program only until the box is answered and its script has ended,
// within the time that a script may run.
TEST_F(Program, EndsOnceTheBoxOfAClosedPageIsAnswered)
{
    writeFile("vyl/share/config/wand-embedrc", "[Java/JavaScript Settings]\nEnableJavaScript=true\n");
    for (const char* handler : { "alert('bye')", "for (;;) alert('bye')" }) {
        const QString page = writeFile("bye.html", "<title>Bye</title><body onunload=\"" + QByteArray(handler) + "\">");
        ASSERT_NO_FATAL_FAILURE(start({ page }, "Bye"));
        xdotool("key ctrl+w");
        QString box;
        ASSERT_TRUE(waitUntil([&] { return !(box = xdotool("search --onlyvisible --name ^JavaScript")).isEmpty(); }))
            << handler;
        xdotool("windowfocus --sync " + box + " key Return");
        ASSERT_NO_FATAL_FAILURE(expectCleanExit()) << handler;
    }
}

// Pages that would hold the user in their boxes, or move on without end, are left with a key or the window's close.
TEST_F(Program, LeavesAPageThatAsksOrMovesWithoutEnd)
{
    QByteArray frames;
    for (int frame = 0; frame < 100; ++frame)
        frames += "<iframe src='file:///x'></iframe>";
    server.serve("/frames", "<title>Trap</title>" + frames);
    server.serve("/local", "<title>Trap</title><script>for (;;) open('file:///x')</script>");
    server.serve("/popup", "<title>Trap</title><script>for (;;) open('/')</script>");
    server.serve("/", "<title>Popup</title>");
    server.serve(
        "/moving", "<title>Trap</title><script>setInterval(\"location = 'moving?' + Math.random()\", 50)</script>");
    const struct {
        const char* path;
        const char* settings;
        const char* box; // The caption of the box that the page brings, if any.
    } pages[] = {
        { "/frames", "EnableJavaScript=false", "Security Alert" },
        { "/local", "EnableJavaScript=true", "Security Warning" },
        { "/popup", "EnableJavaScript=true\nWindowOpenPolicy=1", "Confirmation: Javascript Popup" },
        { "/moving", "EnableJavaScript=true", nullptr },
    };
    for (const auto& page : pages) {
        // Copies, which the lambdas below can hold.
        const char* path = page.path;
        const char* box = page.box;
        for (const bool byKey : { true, false }) {
            // The program reads the first setting from one file, the second from the other.
            for (const char* file : { "vyl/share/config/wand-embedrc", "vyl/share/config/wanderlinrc" })
                writeFile(file, "[Java/JavaScript Settings]\n" + QByteArray(page.settings) + "\n");
            const qsizetype loadsBefore = server.requestsFor(path).size();
            const auto loads = [&] { return server.requestsFor(path).size() - loadsBefore; };
            ASSERT_NO_FATAL_FAILURE(start({ server.url(path).url() }, "Trap")) << path;
            const QString window = windowTitled("Trap");
            QString shown = window;
            if (box) {
                ASSERT_TRUE(waitUntil([&] { return !(shown = windowTitled(box)).isEmpty(); })) << path;
            } else {
                // It has moved by itself, which lights Stop.
                ASSERT_TRUE(waitUntil([&] { return loads() >= 3; }));
                xdotool("windowfocus --sync " + window + " key Escape");
                // However late the key is taken, the page then stays where it is: half a second without a load, ten
                // times the page's pace, comes soon after.
                const auto isQuiet = [&] {
                    const qsizetype before = loads();
                    return !waitUntil([&] { return loads() > before; }, std::chrono::milliseconds(500));
                };
                EXPECT_TRUE(waitUntil(isQuiet, std::chrono::seconds(10)));
            }
            if (byKey)
                xdotool("windowfocus --sync " + shown + " key ctrl+w");
            else
                askToClose(window);
            ASSERT_NO_FATAL_FAILURE(expectCleanExit()) << path << (byKey ? " by key" : " by the window's close");
        }
    }
}

// Each start sends what the jar held at the end of the one before.
TEST_F(Program, ATerminationSignalEndsItAsAQuitDoes)
{
    writeFile("vyl/share/config/wand-embedrc", "[Cookie Policy]\nCookieGlobalAdvice=Accept\n");
    const QByteArray later = "; expires=Fri, 01 Jan 2100 00:00:00 GMT";
    server.serve(
        "/in", "<title>In</title>", "text/html", { "Set-Cookie: session=1" + later, "Set-Cookie: kept=2" + later });
    server.serve(
        "/out", "<title>Out</title>", "text/html", { "Set-Cookie: session=; expires=Thu, 01 Jan 1970 00:00:00 GMT" });
    server.serve("/again", "<title>Again</title>");
    const struct {
        const char *path, *title;
        int signal;
        const char* cookiesSent;
    } starts[] = {
        { "/in", "In", SIGTERM, "" },
        { "/out", "Out", SIGINT, "kept=2; session=1" },
        { "/again", "Again", SIGHUP, "kept=2" },
    };
    for (const auto& [path, title, number, cookiesSent] : starts) {
        ASSERT_NO_FATAL_FAILURE(start({ server.url(path).url() }, title));
        signal(number);
        expectCleanExit();
        ASSERT_EQ(server.requestsFor(path).size(), 1);
        EXPECT_EQ(server.requestsFor(path).first().header("Cookie"), cookiesSent) << path;
    }
}

// Once a signal has asked the program to quit, no box waits for a user: an unload handler goes on past its boxes to
// its end, and what the jar holds is saved, even when a second signal follows at once.
TEST_F(Program, ATerminationSignalQuitsWithoutShowingTheBoxesOfClosingPages)
{
    writeFile("vyl/share/config/wand-embedrc",
        "[Java/JavaScript Settings]\nEnableJavaScript=true\n[Cookie Policy]\nCookieGlobalAdvice=Accept\n");
    const QByteArray later = "; expires=Fri, 01 Jan 2100 00:00:00 GMT";
    const QByteArray page = "<title>Bye</title><body onunload=\"alert('bye');"
                            "if (!confirm('sure?') && prompt('why?') == '') document.cookie = 'unloaded=1"
        + later + "'\">";
    for (const QByteArray path : { "/once", "/twice" }) {
        SCOPED_TRACE(path.constData());
        server.serve(path, page, "text/html", { "Set-Cookie: taken=1" + later });
        QFile::remove(homePath("vyl/share/apps/wand-embed/cookies"));
        ASSERT_NO_FATAL_FAILURE(start({ server.url(path).url() }, "Bye"));
        signal(SIGTERM);
        if (path == "/twice") {
            signal(SIGTERM); // This one may end the process before its pages.
            ASSERT_TRUE(ends());
        } else {
            ASSERT_NO_FATAL_FAILURE(expectCleanExit());
            EXPECT_TRUE(readFile("vyl/share/apps/wand-embed/cookies").contains("unloaded"));
        }
        EXPECT_TRUE(readFile("vyl/share/apps/wand-embed/cookies").contains("taken"));
    }

    // Nor does a box that was open when the signal came.
    server.serve("/open",
        "<title>Bye</title><body onload=\"alert('hi')\" onunload=\"alert('bye');"
        "document.cookie = 'unloaded=1"
            + later + "'\">",
        "text/html", { "Set-Cookie: taken=1" + later });
    QFile::remove(homePath("vyl/share/apps/wand-embed/cookies"));
    ASSERT_NO_FATAL_FAILURE(start({ server.url("/open").url() }, "Bye"));
    ASSERT_TRUE(waitUntil([&] { return !xdotool("search --onlyvisible --name ^JavaScript").isEmpty(); }));
    signal(SIGHUP);
    ASSERT_NO_FATAL_FAILURE(expectCleanExit());
    EXPECT_TRUE(readFile("vyl/share/apps/wand-embed/cookies").contains("unloaded"));
    EXPECT_TRUE(readFile("vyl/share/apps/wand-embed/cookies").contains("taken"));

    // Nor does the question about a cookie that the unload handler sets.
    writeFile("vyl/share/config/wand-embedrc",
        "[Java/JavaScript Settings]\nEnableJavaScript=true\n[Cookie Policy]\nCookieGlobalAdvice=Ask\n");
    server.serve("/asks", "<title>Bye</title><body onunload=\"document.cookie = 'unloaded=1" + later + "'\">");
    QFile::remove(homePath("vyl/share/apps/wand-embed/cookies"));
    ASSERT_NO_FATAL_FAILURE(start({ server.url("/asks").url() }, "Bye"));
    signal(SIGTERM);
    ASSERT_NO_FATAL_FAILURE(expectCleanExit());
    EXPECT_FALSE(readFile("vyl/share/apps/wand-embed/cookies").contains("unloaded"));
}

} // namespace

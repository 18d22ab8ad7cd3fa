// The real wand-embed, in a real window on an X server of its own, driven with xdotool.

#include "tests/support/environment.h"
#include "tests/support/httpserver.h"
#include "tests/support/images.h"
#include "tests/support/wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <unistd.h>
#include <vector>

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
        for (QProcess* process : { &m_browsers[0], &m_browsers[1], &m_display }) {
            process->terminate();
            process->waitForFinished();
        }
    }

    // Returns when the page with that title is shown. The program is started with the given standard descriptors
    // closed.
    void start(
        const QStringList& arguments, const QString& title, const std::vector<int>& closed = {}, bool focused = true)
    {
        QProcess& browser = m_browsers[m_current];
        browser.setProcessEnvironment(m_environment);
        browser.setProcessChannelMode(QProcess::ForwardedChannels);
        browser.setChildProcessModifier([closed] {
            setsid();
            for (const int fd : closed)
                close(fd);
        });
        const QString program = QCoreApplication::applicationDirPath() + "/wand-embed";
        if (m_bytesInArguments) {
            // A shell gives the program the bytes that printf's escapes stand for.
            const QString decoding
                = u"for a; do set -- \"$@\" \"$(printf '%b' \"$a\")\"; shift; done; exec \"$0\" \"$@\""_s;
            browser.start("/bin/sh", QStringList { "-c", decoding, program } + arguments);
        } else {
            browser.start(program, arguments);
        }
        m_sessions[m_current] = browser.processId();
        QString& window = m_windows[m_current];
        ASSERT_TRUE(waitUntil([&] { return !(window = windowTitled(title)).isEmpty(); }));
        if (focused)
            xdotool("windowfocus --sync " + window); // There is no window manager to do it.
    }

    // The window that start() found. A page that moves by itself is not found again by its title: from the start of
    // each load until its title is read, the window shows the page's address.
    QString startedWindow() const { return m_windows[m_current]; }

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
        // A search finds nothing as often as not. Any other command that fails sent nothing, which a later wait
        // would only report as a time-out.
        if (tool.exitCode() != 0 && !command.startsWith("search"_L1))
            qWarning("xdotool %s: %s", qPrintable(command), tool.readAllStandardError().trimmed().constData());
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

    void unsetEnvironment(const QString& name) { m_environment.remove(name); }

    // From here on, start() takes its arguments as escapes of bytes, as "\\351" for a byte that is no text.
    void passBytes() { m_bytesInArguments = true; }

    // Which of two programs on the same home the calls above and below are about.
    void use(int browser) { m_current = browser; }

    void signal(int number) { kill(pid_t(m_browsers[m_current].processId()), number); }

    [[nodiscard]] bool ends()
    {
        return waitUntil([&] { return m_browsers[m_current].state() == QProcess::NotRunning; });
    }

    void expectCleanExit()
    {
        ASSERT_TRUE(ends());
        EXPECT_EQ(m_browsers[m_current].exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_browsers[m_current].exitCode(), 0);
        EXPECT_TRUE(waitUntil([&] { return !hasLivingProcesses(); }));
    }

    // The X server goes away under the program, which is told nothing else.
    [[nodiscard]] bool endDisplay()
    {
        m_display.terminate();
        return m_display.waitForFinished();
    }

    // For another program on the same display.
    const QProcessEnvironment& environment() const { return m_environment; }

    HttpServer server;

private:
    bool hasLivingProcesses() const
    {
        for (const QString& pid : QDir("/proc").entryList({ "[0-9]*" })) {
            const QByteArray stat = readFile("/proc/" + pid + "/stat");
            // After the name: state, parent, group, session.
            const QByteArrayList fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
            if (fields.value(3).toLongLong() == m_sessions[m_current] && fields.value(0) != "Z")
                return true;
        }
        return false;
    }

    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
    QProcess m_display;
    QProcess m_browsers[2];
    qint64 m_sessions[2] { -1, -1 };
    QString m_windows[2];
    int m_current = 0;
    bool m_bytesInArguments = false;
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

// With no window manager to give it the keyboard, its keys work before any click.
TEST_F(Program, TakesItsKeysFromTheStart)
{
    ASSERT_NO_FATAL_FAILURE(start({ writeFile("page.html", "<title>Page</title>") }, "Page", {}, false));
    xdotool("key ctrl+w");
    expectCleanExit();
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

// Without a display that it can reach, as with none named or one that is not running, the program says so and ends
// with a failure, as a program that cannot start does: it does not abort as if it had crashed.
TEST_F(Program, EndsWithAFailureWithoutADisplay)
{
    int unused = 65000;
    while (QFile::exists(u"/tmp/.X11-unix/X%1"_s.arg(unused)))
        ++unused;
    const QString nobodys = u":%1"_s.arg(unused);
    const QString ours = environment().value("DISPLAY");
    const struct {
        QString display;
        QStringList arguments;
    } starts[] = {
        { "", {} },
        { nobodys, { "page.html" } },
        { ours, { "-display", nobodys } },
    };
    for (const auto& [display, arguments] : starts) {
        SCOPED_TRACE((display + ' ' + arguments.join(' ')).toStdString());
        QProcessEnvironment withoutDisplay = environment();
        withoutDisplay.insert("DISPLAY", display);
        QProcess browser;
        browser.setProcessEnvironment(withoutDisplay);
        browser.start(QCoreApplication::applicationDirPath() + "/wand-embed", arguments);
        ASSERT_TRUE(waitUntil([&] { return browser.state() == QProcess::NotRunning; }));
        EXPECT_EQ(browser.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(browser.exitCode(), EXIT_FAILURE);
        EXPECT_TRUE(browser.readAllStandardError().contains("wand-embed: cannot open a window on the display\n"));
    }
}

// A file whose name is in Latin-1 or in no encoding opens from the command line as it does from a link.
TEST_F(Program, OpensTheFilesNamedOnItsCommandLineByTheirBytes)
{
    const QByteArray directory = QFile::encodeName(homePath());
    const QByteArray names[] = { "caf\xE9.html", "\xC3\xA9t\xE9 100%.html" };
    const auto removal = qScopeGuard([&] {
        for (const QByteArray& name : names)
            ::unlink((directory + '/' + name).constData()); // Emptying the home cannot remove what is no text.
    });
    for (const QByteArray& name : names) {
        const QString written = writeFile("written.html", "<title>" + name.toPercentEncoding() + "</title>");
        ASSERT_EQ(::rename(QFile::encodeName(written).constData(), (directory + '/' + name).constData()), 0);
    }
    passBytes();
    ASSERT_NO_FATAL_FAILURE(
        start({ directory + u"/caf\\0351.html"_s, "file:" + directory + u"/\\0303\\0251t\\0351 100%.html"_s },
            "%C3%A9t%E9%20100%25.html"));
    xdotool("key ctrl+w");
    EXPECT_TRUE(reach("caf%E9.html"));
    xdotool("key ctrl+w");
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
            const QString window = startedWindow();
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

// Two programs on one home, as when the user starts the browser again from a menu, each take three cookies and add
// three bookmarks, turn by turn. Whichever quits first, and however, both keep all of them.
TEST_F(Program, TwoOnOneHomeKeepWhatTheOtherSaved)
{
    writeFile("vyl/share/config/wand-embedrc", "[Cookie Policy]\nCookieGlobalAdvice=Accept\n");
    const QByteArray later = "; expires=Fri, 01 Jan 2100 00:00:00 GMT";
    const QStringList names[] = { { "A1", "A2", "A3" }, { "B1", "B2", "B3" } };
    for (const QStringList& pages : names) {
        for (const QString& name : pages)
            server.serve("/" + name.toLatin1(), "<title>" + name.toLatin1() + "</title>", "text/html",
                { "Set-Cookie: " + name.toLatin1() + "=1" + later, "Cache-Control: no-store" });
    }
    for (const bool firstQuitsFirst : { true, false }) {
        SCOPED_TRACE(firstQuitsFirst ? "the first quits first" : "the second quits first");
        QFile::remove(homePath("vyl/share/apps/wand-embed/bookmarks.xml"));
        QFile::remove(homePath("vyl/share/apps/wand-embed/cookies"));
        for (const int browser : { 0, 1 }) {
            use(browser);
            QStringList urls;
            for (const QString& name : names[browser])
                urls << server.url("/" + name).url();
            const qsizetype loaded = server.requestsFor("/" + names[browser][0].toLatin1()).size();
            ASSERT_NO_FATAL_FAILURE(start(urls, names[browser][2]));
            for (const QString& name : names[browser])
                ASSERT_TRUE(waitUntil([&] { return server.requestsFor("/" + name.toLatin1()).size() > loaded; }));
        }
        // Closing the last view shows the first, and then the second.
        for (const int shown : { 2, 0, 1 }) {
            for (const int browser : { 0, 1 }) {
                const QString& title = names[browser][shown];
                ASSERT_TRUE(reach(title)) << title;
                xdotool("windowfocus --sync " + windowTitled(title) + " key ctrl+b" + (shown == 1 ? "" : " ctrl+w"));
            }
        }
        // By its key, by a signal, or by the window's close.
        int way = firstQuitsFirst ? 0 : 1;
        for (const int browser : { firstQuitsFirst ? 0 : 1, firstQuitsFirst ? 1 : 0 }) {
            use(browser);
            ASSERT_TRUE(reach(names[browser][1]));
            const QString window = windowTitled(names[browser][1]);
            if (way == 0)
                xdotool("windowfocus --sync " + window + " key ctrl+w");
            else if (way == 1)
                signal(SIGTERM);
            else
                askToClose(window);
            ASSERT_NO_FATAL_FAILURE(expectCleanExit());
            ++way;
        }
        const QByteArray bookmarks = readFile("vyl/share/apps/wand-embed/bookmarks.xml");
        const QByteArray cookies = readFile("vyl/share/apps/wand-embed/cookies");
        for (const QStringList& pages : names) {
            for (const QString& name : pages) {
                EXPECT_TRUE(bookmarks.contains("<title>" + name.toLatin1() + "</title>")) << name;
                EXPECT_TRUE(cookies.contains(" " + name.toLatin1() + " ")) << name;
            }
        }
    }
}

// One program removes a bookmark in its editor while the other adds one; neither brings back what the other removed.
TEST_F(Program, OneRemovesWhileTheOtherAdds)
{
    const QString file = "vyl/share/apps/wand-embed/bookmarks.xml";
    writeFile(file,
        "<xbel><bookmark href='http://x/'><title>X</title></bookmark>"
        "<bookmark href='http://y/'><title>Y</title></bookmark></xbel>");
    const QStringList titles = { "A", "B" };
    for (const int browser : { 0, 1 }) {
        use(browser);
        ASSERT_NO_FATAL_FAILURE(
            start({ writeFile(titles[browser] + ".html", "<title>" + titles[browser].toLatin1() + "</title>") },
                titles[browser]));
    }
    const auto press = [&](const QString& window, const QString& keys) {
        xdotool("windowfocus --sync " + windowTitled(window) + " key " + keys);
    };
    const auto titlesSaved = [&] {
        QStringList saved;
        for (const QByteArray& part : readFile(file).split('<')) {
            if (part.startsWith("title>"))
                saved << QString::fromLatin1(part.mid(6));
        }
        return saved;
    };

    // The main menu's button, then its entry for the editor; in the editor the first row, then its button to delete.
    xdotool("windowraise " + windowTitled("A"));
    press("A", "Escape");
    xdotool("mousemove 20 18 click 1");
    // A busy machine can take longer than any fixed pause to show the menu; its popup bears the program's name alone.
    ASSERT_TRUE(waitUntil([&] {
        for (const QString& id :
            xdotool("search --onlyvisible --classname wand-embed").split('\n', Qt::SkipEmptyParts)) {
            if (xdotool("getwindowname " + id) == "Wanderlin"_L1)
                return true;
        }
        return false;
    }));
    // Its entry by keys: where it lies depends on the fonts installed.
    xdotool("key Down Down Down Down Down Return");
    ASSERT_TRUE(reach("Edit Bookmarks"));
    const QString editor = windowTitled("Edit Bookmarks");
    xdotool(
        "mousemove --window " + editor + " 20 79 click 1 sleep 0.3 mousemove --window " + editor + " 90 29 click 1");
    press("B", "ctrl+b");
    ASSERT_TRUE(waitUntil([&] { return titlesSaved() == QStringList { "X", "Y", "B" }; })) << titlesSaved().join(' ');
    press("Edit Bookmarks", "Return");
    ASSERT_TRUE(waitUntil([&] { return titlesSaved() == QStringList { "Y", "B" }; })) << titlesSaved().join(' ');

    press("A", "ctrl+b");
    press("B", "ctrl+b");
    ASSERT_TRUE(waitUntil([&] {
        return titlesSaved() == QStringList { "Y", "B", "A", "B" };
    })) << titlesSaved().join(' ');
    for (const int browser : { 1, 0 }) {
        use(browser);
        press(titles[browser], "ctrl+w");
        ASSERT_NO_FATAL_FAILURE(expectCleanExit());
    }
    EXPECT_EQ(titlesSaved(), (QStringList { "Y", "B", "A", "B" }));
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

// Whoever starts it may leave standard input, output or error closed. It runs all the same, and what it writes there
// goes nowhere, not into the display connection or one of its files. Without a runtime directory, as after su, the
// toolkit has a warning to write as soon as it starts; the script engine tells of each string that match() is given in
// place of a regular expression on standard output, and the page gives it more than fills its buffer.
TEST_F(Program, RunsWithStandardDescriptorsClosed)
{
    unsetEnvironment("XDG_RUNTIME_DIR");
    writeFile("vyl/share/config/wand-embedrc",
        "[Cookie Policy]\nCookieGlobalAdvice=Accept\n[Java/JavaScript Settings]\nEnableJavaScript=true\n");
    const struct {
        const char* path;
        std::vector<int> closed;
    } starts[] = {
        { "/input", { STDIN_FILENO } },
        { "/output", { STDOUT_FILENO } },
        { "/error", { STDERR_FILENO } },
        { "/all", { STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO } },
    };
    for (const auto& [path, closed] : starts) {
        SCOPED_TRACE(path);
        server.serve(path, "<title>Closed</title><script>for (var i = 0; i < 1000; ++i) 'x'.match('x')</script>",
            "text/html", { "Set-Cookie: taken=1; expires=Fri, 01 Jan 2100 00:00:00 GMT" });
        QFile::remove(homePath("vyl/share/apps/wand-embed/cookies"));
        QFile::remove(homePath("vyl/share/apps/wand-embed/bookmarks.xml"));
        ASSERT_NO_FATAL_FAILURE(start({ server.url(path).url() }, "Closed", closed));
        xdotool("key ctrl+b ctrl+w");
        ASSERT_NO_FATAL_FAILURE(expectCleanExit());
        const QByteArray cookies = readFile("vyl/share/apps/wand-embed/cookies");
        EXPECT_TRUE(cookies.startsWith("# VYL Cookie File\n") && cookies.contains(" taken ")) << cookies.constData();
        const QByteArray bookmarks = readFile("vyl/share/apps/wand-embed/bookmarks.xml");
        EXPECT_TRUE(bookmarks.startsWith("<!DOCTYPE") && bookmarks.contains("<title>Closed</title>"))
            << bookmarks.constData();
    }
}

// The display may go before the program is told to quit, as at the end of a session. It ends then, and keeps the
// cookies that it took since its last save.
TEST_F(Program, KeepsItsCookiesWhenTheDisplayGoes)
{
    writeFile("vyl/share/config/wand-embedrc", "[Cookie Policy]\nCookieGlobalAdvice=Accept\n");
    server.serve("/taken", "<title>Taken</title>", "text/html",
        { "Set-Cookie: taken=1; expires=Fri, 01 Jan 2100 00:00:00 GMT" });
    ASSERT_NO_FATAL_FAILURE(start({ server.url("/taken").url() }, "Taken"));
    ASSERT_TRUE(endDisplay());
    ASSERT_TRUE(ends());
    EXPECT_TRUE(readFile("vyl/share/apps/wand-embed/cookies").contains(" taken "));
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

// The text area owns the selection, another program takes it over and ends; the middle button then pastes nothing.
TEST_F(Program, AMiddleClickInATextAreaOutlivesTheSelectionsOwner)
{
    server.serve("/paste",
        "<title>Paste</title><body style=\"margin:0\"><form method=post action=sent>"
        "<textarea name=t rows=6 cols=40>alpha beta</textarea><input type=submit></form>");
    server.serve("/sent", "<title>Sent</title>");
    ASSERT_NO_FATAL_FAILURE(start({ server.url("/paste").url() }, "Paste"));
    xdotool("mousemove 20 81 sleep 0.3 click --repeat 2 --delay 80 1 sleep 0.3 mousemove 600 500 click 1 sleep 0.3");

    QProcess owner;
    owner.setProcessEnvironment(environment());
    owner.start("xclip", { "-quiet", "-selection", "primary", "-i" });
    ASSERT_TRUE(owner.waitForStarted());
    owner.write("gone");
    owner.closeWriteChannel();
    xdotool("sleep 0.5");
    owner.kill();
    owner.waitForFinished();

    xdotool("mousemove 20 81 click 2 sleep 0.5 key Tab space");
    ASSERT_TRUE(reach("Sent"));
    ASSERT_EQ(server.requestsFor("/sent").size(), 1);
    EXPECT_EQ(server.requestsFor("/sent").first().body, "t=alpha+beta");
}

} // namespace

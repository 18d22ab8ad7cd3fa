/*
 * Drives a browser window against a local HTTP server and checks where navigation leads: the
 * address, the caption, the history, what is still waiting and what was requested. A test
 * registers its pages with the server, calls start() to get a window, acts through open(),
 * click(), trigger(), press() or a page script, then lets settle() or waitUntil() run before it
 * compares. The server's request record is the second witness beside the window: a count that
 * stays the same shows that a move was made without a fetch. Tests that need page scripts call
 * enableScripts() before start(). The fixture supplies a few shared pages, and a path served again
 * gives its new answer from then on.
 */
#include "dropin/segmal/browserinterface.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/mirel_extensions.h"
#include "tests/src/browser.h"
#include "tests/support/images.h"
#include "tests/support/transfer.h"

#include <QAction>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <csignal>

using namespace Qt::StringLiterals;
using namespace Test;

namespace {

// The window, the server, view() and part() come from the base class. After a popup has opened,
// view() and part() refer to the view in front, so a test that still needs the earlier one keeps
// its own pointer to it before acting.
class Navigation : public Browser {
protected:
    Navigation()
    {
        // The link is relative, so a click on it in /a leads to /b. Tests tell the two pages apart
        // by their captions "A" and "B", so changing a title here breaks waits and comparisons
        // throughout.
        server.serve("/a", "<title>A</title><a id=link href=b>to B</a>");
        server.serve("/b", "<title>B</title>b");
        server.serve("/red.png", plainImage(60, 60, Qt::red), "image/png");
        server.serve("/blue.png", plainImage(60, 60, Qt::blue), "image/png");
    }

    QString address(const char* path) const { return server.url(QString::fromLatin1(path)).url(); }
    // Grabbing the widget renders it anew, so this tells what the view would paint now, even if
    // nothing has reached the screen. The point (30, 30) lies inside a 60 by 60 image whether or
    // not the page keeps the usual small margin around its body.
    QColor colorAtTopLeft() const { return part()->view()->viewport()->grab().toImage().pixelColor(30, 30); }

    // What has been painted so far; this asks for neither a layout nor a repaint.
    QColor colorOnScreen(QPoint position) const
    {
        // The picture is taken of the whole window, so the position, given in the viewport's
        // coordinates, has to be mapped to the window's before the pixel is looked up. Image
        // pixels and widget coordinates agree at a device pixel ratio of one.
        const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
        return shown.pixelColor(part()->view()->viewport()->mapTo(window, position));
    }

    // Opens a page of which only the beginning comes.
    HttpExchange openUnfinished(const QByteArray& beginning)
    {
        // A held path leaves its request open in server.held() instead of answering it, which lets
        // the test write the answer by hand, piece by piece.
        server.hold("/slow");
        view()->openURL(server.url("/slow"));
        // An ASSERT macro returns without a value and so cannot stand in a function that returns
        // an exchange; qFatal ends the run here, before first() is called on an empty list.
        if (!waitUntil([&] { return !server.held().isEmpty(); }))
            qFatal("the page was not requested");
        const HttpExchange exchange = server.held().first();
        // The header gives no Content-Length and announces that the connection will close, so the
        // body has no known end: the page counts as unfinished until the caller closes the
        // returned exchange. Whatever the caller writes in between is appended to the page.
        exchange.write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n" + beginning);
        return exchange;
    }

    // Walks the nodes of the page in document order, from the document itself until there is no
    // next node, and adds one for each match. Without a document the loop does not run and the
    // result is 0.
    int countElements(DOM::TagId tag) const
    {
        int count = 0;
        for (DOM::NodeImpl* node = part()->xmlDocImpl(); node; node = node->traverseNextNode())
            count += node->hasTag(tag);
        return count;
    }
};

// After the link and the step back the history is A, B with A shown. Opening C from there has to
// drop B, which leaves A, C: two entries, with nothing ahead.
TEST_F(Navigation, ANewPageDropsTheForwardHistory)
{
    server.serve("/c", "<title>C</title>c");
    start({ address("/a") });
    click("link");
    EXPECT_EQ(window->windowTitle(), "B");
    trigger("Backward");
    EXPECT_EQ(window->windowTitle(), "A");
    EXPECT_TRUE(action("Forward")->isEnabled());

    open(server.url("/c"));
    EXPECT_EQ(view()->historyLength(), 2);
    EXPECT_FALSE(action("Forward")->isEnabled());
    // A reload fetches C a second time but keeps its entry, so the length stays at 2 and the step
    // back still reaches A.
    trigger("Reload");
    EXPECT_EQ(view()->historyLength(), 2);
    trigger("Backward");
    EXPECT_EQ(location(), address("/a"));
    // The second "GET /c" belongs to the reload. Neither return to /a appears, so both were made
    // without a request.
    EXPECT_EQ(server.log(), (QByteArrayList { "GET /a", "GET /b", "GET /c", "GET /c" }));
}

// Going back shows the page as it was without asking again for the file that it lacked; a visit anew asks again for
// what was missing, and a reload for everything.
TEST_F(Navigation, GoingBackAsksForNothingThatThePageLacked)
{
    // No answer is registered for missing.css, so the page is complete but lacks its style sheet.
    // That gap is what the three ways of coming to the page treat differently.
    server.serve("/p", "<title>P</title><link rel=stylesheet href=missing.css><a id=link href=b>B</a>");
    // Gives the requests so far as a pair, the page first and the style sheet second, so that one
    // comparison shows which of the two was asked for again.
    const auto requests = [&] {
        return QList { server.requestsFor("/p").size(), server.requestsFor("/missing.css").size() };
    };
    start({ address("/p") });
    ASSERT_EQ(requests(), (QList<qsizetype> { 1, 1 }));
    click("link");
    EXPECT_EQ(window->windowTitle(), "B");
    trigger("Backward");
    EXPECT_EQ(window->windowTitle(), "P");
    EXPECT_EQ(requests(), (QList<qsizetype> { 1, 1 }));

    open(server.url("/p"));
    // Opened anew, the page is answered from the cache and stays at 1, while the sheet that could
    // not be had is asked for a second time.
    EXPECT_EQ(requests(), (QList<qsizetype> { 1, 2 }));
    trigger("Reload");
    // The reload goes past the cache for both: the page rises from 1 to 2 and the sheet from 2 to
    // 3.
    EXPECT_EQ(requests(), (QList<qsizetype> { 2, 3 }));
}

TEST_F(Navigation, AFragmentLinkAddsAnEntryWithoutARequest)
{
    // With "no-cache" a load of the page would have to ask the server again, so a count that stays
    // at 1 shows that no load took place. The place x lies below 300 and 3000 pixels of filling,
    // hence beyond 3000; the last block leaves room to scroll it to the top.
    server.serve("/c",
        "<div style='height:300px'></div><a id=link href=#x>down</a><div style='height:3000px'></div>"
        "<a name=x>x</a><div style='height:3000px'></div>",
        "text/html", { "Cache-Control: no-cache" });
    start({ address("/c") });
    // A position other than 0 is needed to tell a restored place from a page that merely starts at
    // its top. At 120 the link, some 300 pixels down, is still within easy reach.
    part()->view()->setContentsPos(0, 120);
    click("link");
    EXPECT_GT(part()->view()->contentsY(), 3000);
    EXPECT_EQ(location(), address("/c#x"));
    EXPECT_EQ(view()->historyLength(), 2);

    trigger("Backward");
    EXPECT_EQ(part()->view()->contentsY(), 120);
    // The step back has to undo both halves of the move, the scroll position and the fragment in
    // the address.
    EXPECT_EQ(location(), address("/c"));
    EXPECT_EQ(server.requests().size(), 1);
}

// A page that refreshes itself still does after Back and Forward between places in it, as after the link between
// them, waiting anew for its whole time. The user's Stop ends the refresh for good.
TEST_F(Navigation, GoingBetweenPlacesInAPageKeepsItsRefreshUntilTheUserStopsIt)
{
    // Thirty seconds is far longer than the test takes, so the refresh stays waiting and /later is
    // not reached. The test can therefore look at the waiting state itself.
    server.serve("/c",
        "<meta http-equiv=refresh content='30; url=/later'><a id=link href=#x>down</a>"
        "<div style='height:3000px'></div><a name=x>x</a>");
    start({ address("/c") });
    QAction* stop = action("Stop Loading");
    click("link");
    ASSERT_EQ(location(), address("/c#x"));
    ASSERT_TRUE(part()->hasWaitingNavigation());
    // The link left the view at /c#x, so Backward leads to /c and Forward to /c#x again. The
    // refresh has to be waiting after both moves, and Stop has to be lit with it.
    for (const char* move : { "Backward", "Forward" }) {
        trigger(QString::fromLatin1(move));
        settle();
        EXPECT_TRUE(part()->hasWaitingNavigation()) << move;
        EXPECT_TRUE(stop->isEnabled()) << move;
    }
    press(Qt::Key_Escape);
    EXPECT_FALSE(part()->hasWaitingNavigation());
    // The loop ended at /c#x, so there is a place to go back to. This move must not restart the
    // refresh that Escape has just ended.
    trigger("Backward");
    settle();
    EXPECT_EQ(location(), address("/c"));
    EXPECT_FALSE(part()->hasWaitingNavigation());
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_EQ(server.requests().size(), 1);
}

// A load that breaks off before it brings a page leaves the page without its refresh, as it was; Back and Forward
// between places in it do not bring the refresh back, in the page or in a frame of it.
TEST_F(Navigation, GoingBetweenPlacesInAPageDoesNotBringBackARefreshThatALoadEnded)
{
    // Answers a message box with Ok, so that an error raised by the broken load does not wait for
    // a user.
    const VMessageBox::Responder dismiss([](const VMessageBox::Box&) { return VMessageBox::Ok; });
    const QByteArray links = "<a id=gone href=/gone>gone</a><a id=link href=#x>down</a>"
                             "<div style='height:3000px'></div><a name=x>x</a>";
    server.serve("/c", "<meta http-equiv=refresh content='30; url=/later'>" + links);
    // The outer page has the same links but no refresh of its own; the one that waits is in /c
    // inside the frame. hasWaitingNavigation() asked of the outer part has to report it all the
    // same.
    server.serve("/framed", "<iframe src=/c></iframe>" + links);
    // The connection is dropped before a single byte of an answer, so the load fails while the old
    // page is still the one shown.
    server.on("/gone", [](const HttpExchange& exchange) { exchange.reset(); });
    start();
    for (const char* path : { "/c", "/framed" }) {
        SCOPED_TRACE(path);
        open(server.url(QString::fromLatin1(path)));
        ASSERT_TRUE(part()->hasWaitingNavigation());
        click("gone");
        // The failed load must leave the address alone; the checks below would otherwise say
        // something about another page.
        ASSERT_EQ(location(), address(path));
        EXPECT_FALSE(part()->hasWaitingNavigation());
        // Going to x and back is a move between two places of the same document, and this is where
        // the ended refresh could come to life again.
        click("link");
        trigger("Backward");
        settle();
        EXPECT_EQ(location(), address(path));
        EXPECT_FALSE(part()->hasWaitingNavigation());
        EXPECT_FALSE(view()->hasSomethingToStop());
    }
    // One request for each of the two pages tried shows that both clicks on the link really
    // reached the server.
    EXPECT_EQ(server.requestsFor("/gone").size(), 2);
}

// A page that holds an inline frame goes to its places as one without does, by a link, the history, a typed address
// or a script: the page, the frame's page and what was typed into it stay, and nothing is fetched.
TEST_F(Navigation, APlaceInAPageThatHoldsAnInlineFrameIsReachedWithoutARequest)
{
    enableScripts();
    // The addresses are relative to /inner, so both links name /outer, the page that already holds
    // this frame. Their targets send them to that page and not into the frame.
    server.serve(
        "/inner", "<input id=i><a id=up href=outer#y target=_parent>y</a><a id=top href=outer#x target=_top>x</a>");
    // The place x lies a little beyond 3000 pixels and y beyond 6000, so a comparison with 6000 is
    // enough to tell which of the two the view has reached. The last block lets y be scrolled to
    // the top as well.
    server.serve("/outer",
        "<iframe src=inner></iframe><a id=link href=#x>down</a><div style='height:3000px'></div>"
        "<a name=x>x</a><div style='height:3000px'></div><a name=y>y</a><div style='height:3000px'></div>",
        "text/html", { "Cache-Control: no-cache" });
    start({ address("/outer") });
    ASSERT_EQ(part()->frames().size(), 1);
    // A QPointer turns null when its object is destroyed. Comparing it later with the current
    // frame therefore proves that the part is the same one, and not a new one that happens to have
    // the same address in memory.
    const QPointer inner = qobject_cast<MirelPart*>(part()->frames().front());
    ASSERT_TRUE(inner && inner->xmlDocImpl());
    // Text set in the input lives only in the frame's document, so reading it back shows whether
    // that document has survived. If the frame is gone, the result is an empty string and the
    // comparison fails without a crash.
    const auto typed
        = [&] { return inner ? inner->executeScript(u"document.getElementById('i').value"_s).toString() : QString(); };
    const auto type = [&](const QString& text) {
        if (inner)
            inner->executeScript(u"document.getElementById('i').value='%1'"_s.arg(text));
    };
    type(u"before"_s);
    part()->view()->setContentsPos(0, 120);
    click("link");
    EXPECT_GT(part()->view()->contentsY(), 3000);
    EXPECT_EQ(location(), address("/outer#x"));
    EXPECT_EQ(view()->historyLength(), 2);

    // The text is changed while the view is at x. A page restored from an earlier state would show
    // "before"; the live page still has "after".
    type(u"after"_s);
    trigger("Backward");
    EXPECT_EQ(part()->view()->contentsY(), 120);
    EXPECT_EQ(location(), address("/outer"));
    ASSERT_TRUE(inner && part()->frames().value(0) == inner);
    EXPECT_EQ(typed(), u"after"_s);
    trigger("Forward");
    EXPECT_GT(part()->view()->contentsY(), 3000);
    EXPECT_EQ(location(), address("/outer#x"));

    // The address is put into the bar and confirmed with Return, the way a user reaches a place in
    // the page already shown.
    locationBar()->setFocus();
    locationBar()->setEditText(address("/outer#y"));
    press(Qt::Key_Return);
    settle();
    EXPECT_GT(part()->view()->contentsY(), 6000);
    EXPECT_EQ(location(), address("/outer#y"));
    // Two ways for a script to move: setting the hash, and assigning an address that consists of a
    // fragment alone. The moves go to x and then back to y, so both show in the address and in the
    // position.
    part()->executeScript(u"location.hash = 'x'"_s);
    settle();
    EXPECT_EQ(location(), address("/outer#x"));
    EXPECT_LT(part()->view()->contentsY(), 6000);
    part()->executeScript(u"location = '#y'"_s);
    settle();
    EXPECT_EQ(location(), address("/outer#y"));
    EXPECT_GT(part()->view()->contentsY(), 6000);

    // The view is at y already, so this link must change nothing: the address stays, and the frame
    // must not load the outer page into itself.
    click("up", inner);
    EXPECT_EQ(location(), address("/outer#y"));
    EXPECT_GT(part()->view()->contentsY(), 6000);
    click("top", inner);
    EXPECT_EQ(location(), address("/outer#x"));
    EXPECT_LT(part()->view()->contentsY(), 6000);

    ASSERT_TRUE(inner && part()->frames().value(0) == inner);
    EXPECT_EQ(typed(), u"after"_s);
    EXPECT_EQ(server.requestsFor("/outer").size(), 1);
    EXPECT_EQ(server.requestsFor("/inner").size(), 1);

    // Come back to from another page, it still keeps its frame as it moves.
    open(server.url("/a"));
    trigger("Backward");
    ASSERT_EQ(part()->frames().size(), 1);
    const QPointer restored = qobject_cast<MirelPart*>(part()->frames().front());
    // Counted after the return from /a, so that requests made by coming back do not matter; what
    // is checked is that the move to x adds none.
    const qsizetype asked = server.requests().size();
    click("link");
    EXPECT_EQ(location(), address("/outer#x"));
    EXPECT_TRUE(restored && part()->frames().value(0) == restored);
    EXPECT_EQ(server.requests().size(), asked);
}

// A page that its load handler makes long, or a frame's page, comes back to where it was left; one whose handler
// scrolls it stays where the handler put it.
TEST_F(Navigation, APageLongOnlyAfterItsLoadHandlerComesBackToItsPlace)
{
    enableScripts();
    // Adds 5000 pixels to a page that is otherwise shorter than the window. The script uses single
    // quotes throughout because it is placed in an onload attribute with double quotes.
    const QByteArray grow = "var d=document.createElement('div');d.style.height='5000px';document.body.appendChild(d);";
    server.serve("/grows", "<body onload=\"" + grow + "\">short");
    server.serve("/scrolls", "<body onload=\"" + grow + "window.scrollTo(0,100)\">short");
    server.serve("/top", "<body onload=\"" + grow + "window.scrollTo(0,0)\">short");
    server.serve("/frames", "<frameset rows='50%,50%'><frame src=grows><frame src=b></frameset>");
    const struct {
        const char* path;
        int frame; // -1 for the page itself.
        // The case "/top" is the delicate one: its handler scrolls to 0, where the page already
        // is, and that still has to count as a wish of the page that outranks the remembered 2500.
        // The case "/frames" looks at the first frame instead of the page.
        int expected;
    } cases[] = { { "/grows", -1, 2500 }, { "/scrolls", -1, 100 }, { "/top", -1, 0 }, { "/frames", 0, 2500 } };
    for (const auto& [path, frame, expected] : cases) {
        SCOPED_TRACE(path);
        start({ address(path) });
        MirelPart* shown = frame < 0 ? part() : qobject_cast<MirelPart*>(part()->frames().value(frame));
        ASSERT_TRUE(shown);
        // The block added by the handler counts towards the height only after a layout. Without it
        // the view might still be too short for position 2500, which the assertion below would
        // catch.
        shown->xmlDocImpl()->updateLayout();
        shown->view()->setContentsPos(0, 2500);
        ASSERT_EQ(shown->view()->contentsY(), 2500);
        open(server.url("/a"));
        trigger("Backward");
        // Looked up again, because the pointer from before belongs to the page that was left, and
        // going back may bring another part for the frame.
        shown = frame < 0 ? part() : qobject_cast<MirelPart*>(part()->frames().value(frame));
        ASSERT_TRUE(shown);
        // Capturing a structured binding in a lambda is not accepted by compilers without full
        // C++20 support, while a plain variable can be captured everywhere.
        const int wanted = expected;
        // The position can be right only after the load handler has made the page long, so the
        // check waits for it instead of reading it once.
        EXPECT_TRUE(waitUntil([&] { return shown->view()->contentsY() == wanted; })) << shown->view()->contentsY();
    }
}

TEST_F(Navigation, ARefreshReplacesItsEntry)
{
    // With a delay of 0 the page goes on to /b as soon as it is loaded. If it kept an entry of its
    // own, Backward from B would land on it and be sent forward again.
    server.serve("/r", "<meta http-equiv=refresh content='0;url=b'>");
    start({ address("/a") });
    open(server.url("/r"));
    waitForCaption("B");
    // Three pages were visited, /a, /r and /b, but /b takes the entry of /r, which leaves two.
    EXPECT_EQ(view()->historyLength(), 2);
    trigger("Backward");
    settle();
    EXPECT_EQ(window->windowTitle(), "A");
    // A is the first entry, so there is nothing further back; /r is not hidden behind it either.
    EXPECT_FALSE(action("Backward")->isEnabled());
}

// A page's own button that reloads it shows what is new, as Reload does, in place of its entry; the next link to the
// page may be answered from the cache again.
TEST_F(Navigation, APageThatReloadsItselfIsFetchedAnew)
{
    // The page links to itself, so the same address can be reached through its reload button and
    // through an ordinary link, and the two can be compared.
    server.serve("/m",
        "<title>M</title><button id=check onclick='location.reload()'>check</button>"
        "<a id=link href=m>m</a>");
    enableScripts();
    start({ address("/m") });
    click("check");
    // The request is counted before its answer has been shown, so the completion of the page is
    // waited for as well.
    ASSERT_TRUE(waitUntil([&] { return server.requestsFor("/m").size() == 2 && part()->isComplete(); }));
    // The header tells caches on the way that a stored copy will not do, which is what sets this
    // request apart from one made by a link.
    EXPECT_EQ(server.requestsFor("/m").last().header("Cache-control"), "no-cache");
    EXPECT_EQ(view()->historyLength(), 1);
    click("link");
    ASSERT_TRUE(waitUntil([&] { return view()->historyLength() == 2 && part()->isComplete(); }));
    // The link added a second entry, yet the count is still 2, one for the first load and one for
    // the button: the page came from the cache.
    EXPECT_EQ(server.requestsFor("/m").size(), 2);
}

TEST_F(Navigation, ARedirectedPostIsSentOnce)
{
    server.serve("/form", "<form method=post action=send><input type=hidden name=k value=v></form>");
    server.redirect("/send", "/done");
    server.serve("/done", "<title>Done</title>");
    start({ address("/form") });
    // Submits straight through the part, with "send" resolved against /form. The server answers
    // with a redirect, and the view follows it with a GET.
    part()->submitForm("post", "send", "k=v", {});
    waitForCaption("Done");
    EXPECT_EQ(server.log(), (QByteArrayList { "GET /form", "POST /send", "GET /done" }));
    EXPECT_EQ(location(), address("/done"));

    trigger("Backward");
    // The entry has to stand for /done, where the redirect led. If it still stood for /send, this
    // step would post the form a second time, and the count below would be 2.
    trigger("Forward");
    EXPECT_EQ(location(), address("/done"));
    EXPECT_EQ(server.requestsFor("/send").size(), 1);
}

TEST_F(Navigation, EveryEndOfALoadEndsTheViewsLoading)
{
    server.hold("/slow");
    // Ten minutes is out of reach for the test, so this page is loaded completely while its
    // refresh is still waiting.
    server.serve("/later", "<meta http-equiv=refresh content='600;url=b'>");
    // The header promises 999 bytes, but the connection closes after 99, so the load ends with
    // part of its data.
    server.serveRawAndClose("/cut", "HTTP/1.1 200 OK\r\nContent-Length: 999\r\n\r\n" + QByteArray(99, 'x'));
    start({ address("/a") });

    view()->openURL(server.url("/slow"));
    ASSERT_TRUE(waitUntil([&] { return !server.held().isEmpty(); }));
    // While the load waits for its server, the bar already shows where it is going. Escape has to
    // bring back the address of the page that is still shown.
    EXPECT_EQ(location(), address("/slow"));
    press(Qt::Key_Escape);
    EXPECT_FALSE(view()->isStopEnabled());
    EXPECT_EQ(location(), address("/a"));

    open(VURL("file:/no/such/file"));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(location(), address("/a"));
    // The file that does not exist gives one message and no entry: the history still holds /a
    // alone.
    EXPECT_EQ(view()->historyLength(), 1);

    open(server.url("/later"));
    EXPECT_TRUE(action("Backward")->isEnabled());
    open(server.url("/cut"));
    // The cut page did bring some data, so unlike the stopped load and the absent file it gets an
    // entry: /a, /later and /cut make three.
    EXPECT_EQ(view()->historyLength(), 3);
}

// A typed address that no slave can fetch shows its error and leaves the page as it was, timers and all.
TEST_F(Navigation, ATypedAddressOfAnUnknownProtocolLeavesThePagesTimers)
{
    enableScripts();
    // Two kinds of timer run side by side: a chain in which each call sets the next, and one
    // interval. Stopping the page's scripts for a moment would break the chain for good, even if
    // the interval survived.
    server.serve("/ticks",
        "<script>var chain = 0, interval = 0; function next() { ++chain; setTimeout('next()', 20) }"
        "setTimeout('next()', 20); setInterval('++interval', 20)</script>");
    start({ address("/ticks") });
    QLineEdit* bar = locationBar()->lineEdit();
    const auto counts = [&] {
        return std::pair { part()->executeScript(u"chain"_s).toInt(), part()->executeScript(u"interval"_s).toInt() };
    };
    for (const char* typed : { "javascript:scrollTo(0,500)", "mailto:someone@example.org", "ftp://127.0.0.1/x" }) {
        // Cleared for each address, so that the wait below is ended by the error for this address
        // and not by the one before it.
        messages.clear();
        bar->setFocus();
        bar->selectAll();
        QTest::keyClicks(bar, QString::fromLatin1(typed));
        QTest::keyClick(bar, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); })) << typed;
        EXPECT_TRUE(messages.first().contains(u"is not supported"_s)) << typed;
        const auto before = counts();
        // Both counters have to grow by at least three. One step more could come from a call that
        // was already due when the address was refused; three show that the timers go on.
        EXPECT_TRUE(waitUntil([&] { return counts().first > before.first + 2 && counts().second > before.second + 2; }))
            << typed;
        EXPECT_EQ(location(), address("/ticks")) << typed;
    }
}

// A page whose scripts move it again and again, by a timer or by one that each of its loads sets.
TEST_F(Navigation, StopAndATypedAddressWinOverAScriptsNavigations)
{
    enableScripts();
    // The random query makes each address new, so no load can be answered from the cache and each
    // step of the loop shows up in the server's count for the path.
    server.serve("/interval",
        "<title>Loop</title><script>setInterval(\"location.href = 'interval?' + Math.random()\", 50)</script>");
    // Here a load sets a single timer, so the loop lives on only because the next load sets
    // another. Stopping it means ending a timer, where the page above needs its interval ended.
    server.serve("/timeout",
        "<title>Loop</title><script>setTimeout(\"location.href = 'timeout?' + Math.random()\", 50)</script>");
    start();
    QLineEdit* bar = locationBar()->lineEdit();
    for (const char* path : { "/interval", "/timeout" }) {
        const auto loads = [&] { return server.requestsFor(path).size(); };
        view()->openURL(server.url(path));
        ASSERT_TRUE(waitUntil([&] { return loads() >= 3; })) << path;
        ASSERT_TRUE(action("Stop Loading")->isEnabled());
        press(Qt::Key_Escape);
        settle();
        // Taken after things have settled, so that a request already on its way when Escape was
        // pressed is not counted as a new one. The 300 milliseconds that follow would hold six
        // steps of the loop.
        const qsizetype stoppedAt = loads();
        EXPECT_FALSE(waitUntil([&] { return loads() > stoppedAt; }, std::chrono::milliseconds(300))) << path;

        // The bar is the user's while it has the focus, and what the user types there is where the view goes.
        open(server.url(path));
        bar->setFocus();
        bar->selectAll();
        for (const QString& typed : { address("/a"), address("/b") }) {
            const qsizetype typedAt = loads();
            // Lets three more loads pass while the text in the bar is selected. If one of them
            // wrote its address into the bar, the selection would be lost and the next check would
            // fail.
            ASSERT_TRUE(waitUntil([&] { return loads() >= typedAt + 3; })) << path;
            EXPECT_EQ(bar->selectedText(), bar->text());
            QTest::keyClicks(bar, typed);
            // Selects what was typed, so that the second address replaces the first and the check
            // in the next round has a selection to compare.
            bar->selectAll();
        }
        EXPECT_EQ(bar->text(), address("/b"));
        QTest::keyClick(bar, Qt::Key_Return);
        waitForCaption(u"B"_s);
        const qsizetype leftAt = loads();
        // The loop must not go on from behind the page B, neither by a timer of the page that was
        // left nor by a load that was waiting.
        EXPECT_FALSE(waitUntil([&] { return loads() > leftAt; }, std::chrono::milliseconds(300))) << path;
        EXPECT_EQ(location(), address("/b"));
    }

    // A navigation that the page asked for just before the address was typed waits for its turn, which is not taken.
    const qsizetype loopsBefore = server.requestsFor("/interval").size();
    // Emitting the signal by hand fixes the order: the request is in before the first key is
    // pressed. The count below shows that it was dropped and not merely overtaken.
    emit part()->browserExtension()->openURLRequest(server.url("/interval"), {});
    bar->setFocus();
    bar->selectAll();
    QTest::keyClicks(bar, address("/a"));
    QTest::keyClick(bar, Qt::Key_Return);
    waitForCaption(u"A"_s);
    settle();
    EXPECT_EQ(location(), address("/a"));
    EXPECT_EQ(server.requestsFor("/interval").size(), loopsBefore);
}

// Stop is lit while there is something to stop. When it is dark, Escape leaves the page's scripts alone: a clock goes
// on. A refresh that waits is something to stop, and so is a page that moves itself from time to time.
TEST_F(Navigation, StopIsLitWhileThereIsSomethingToStop)
{
    enableScripts();
    // The counter gives the page a running script that is no navigation, which must not light Stop
    // by itself.
    server.serve("/clock", "<title>Clock</title><script>var ticks = 0; setInterval('ticks++', 20)</script>");
    server.serve("/refresh", "<title>Refresh</title><meta http-equiv=refresh content='30; url=/clock'>");
    // The 600 milliseconds between two moves are long enough for a load to finish, which opens the
    // gap in which the view is idle but the loop is not over.
    server.serve(
        "/hop", "<title>Hop</title><script>setTimeout(\"location.href = 'hop?' + Math.random()\", 600)</script>");
    start();
    QAction* stop = action("Stop Loading");
    const auto ticks = [&] { return part()->executeScript(u"ticks"_s).toInt(); };

    open(server.url("/clock"));
    EXPECT_FALSE(stop->isEnabled());
    press(Qt::Key_Escape);
    const int ticked = ticks();
    // More than two further ticks after Escape show that the interval survived, as a single one
    // might have been due already.
    EXPECT_TRUE(waitUntil([&] { return ticks() > ticked + 2; }));

    open(server.url("/refresh"));
    EXPECT_TRUE(stop->isEnabled());
    press(Qt::Key_Escape);
    EXPECT_FALSE(stop->isEnabled());
    // The one request is from opening /clock above. A second would mean that the refresh had been
    // carried out in spite of Escape.
    EXPECT_EQ(server.requestsFor("/clock").size(), 1);

    // Between two steps of the loop the view has loaded, and Stop stays lit.
    const auto hops = [&] { return server.requestsFor("/hop").size(); };
    view()->openURL(server.url("/hop"));
    // isStopEnabled() tells whether the view is loading, while the action takes in what is still
    // to come. The wait ends at a moment when the first is false, and just then the action has to
    // be lit.
    ASSERT_TRUE(waitUntil([&] { return hops() >= 2 && !view()->isStopEnabled(); }));
    EXPECT_TRUE(stop->isEnabled());
    press(Qt::Key_Escape);
    EXPECT_FALSE(stop->isEnabled());
    const qsizetype stoppedAt = hops();
    // The time allowed covers more than two steps of the loop, so a loop still alive would be
    // noticed.
    EXPECT_FALSE(waitUntil([&] { return hops() > stoppedAt; }, std::chrono::milliseconds(1500)));

    // So are a frame's refresh that waits and a frame that moves itself, however deep in the page; once a frame's
    // refresh has taken place, Stop goes dark.
    server.serve("/soon", "<title>Soon</title><meta http-equiv=refresh content='1; url=/landed'>");
    server.serve("/landed", "<title>Landed</title>");
    server.serve("/framedrefresh", "<title>Framed</title><iframe src=refresh></iframe>");
    // The clock in the first frame keeps running after the refresh in the second has taken place,
    // so Stop going dark below also shows that a ticking frame does not keep it lit.
    server.serve("/framedsoon", "<title>Framed</title><frameset rows='50%,*'><frame src=clock><frame src=soon>");
    open(server.url("/framedrefresh"));
    EXPECT_TRUE(stop->isEnabled());
    press(Qt::Key_Escape);
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_FALSE(part()->hasWaitingNavigation());
    open(server.url("/framedsoon"));
    EXPECT_TRUE(stop->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !server.requestsFor("/landed").isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return !stop->isEnabled(); }, std::chrono::seconds(5)));

    server.serve("/inline", "<title>Inline</title><iframe src=hop></iframe>");
    // Here the page that moves itself is two levels down: the frame set holds /inline, which holds
    // /hop.
    server.serve("/frameset", "<title>Frames</title><frameset cols='50%,*'><frame src=clock><frame src=inline>");
    for (const char* page : { "/inline", "/frameset" }) {
        SCOPED_TRACE(page);
        // The loops of earlier rounds have already added to this count, so two new steps are
        // measured from where it stands now.
        const qsizetype before = hops();
        view()->openURL(server.url(page));
        ASSERT_TRUE(waitUntil([&] { return hops() >= before + 2 && !view()->isStopEnabled(); }));
        EXPECT_TRUE(stop->isEnabled());
        press(Qt::Key_Escape);
        EXPECT_FALSE(stop->isEnabled());
        const qsizetype framesStoppedAt = hops();
        EXPECT_FALSE(waitUntil([&] { return hops() > framesStoppedAt; }, std::chrono::milliseconds(1500)));
    }
}

// So is a pair of pages whose timers send the view back and forth through the history, in the page or in a frame, and
// Stop ends the moves. The user's own moves light nothing, nor does a script's move that goes nowhere; after one move
// that a script made, Stop goes dark again by itself.
TEST_F(Navigation, StopIsLitBetweenThePagesOwnMovesInTheHistory)
{
    enableScripts();
    // The two pages undo each other: /to goes forward after 300 milliseconds and /fro goes back.
    // At the start /to is the last entry, so its move leads nowhere until /fro has been opened
    // after it.
    server.serve("/to", "<title>To</title><script>setTimeout('history.forward()', 300)</script>");
    server.serve("/fro", "<title>Fro</title><script>setTimeout('history.back()', 300)</script>");
    server.serve("/nav", "<a id=fro href=fro target=main>fro</a>");
    server.serve("/frames", "<title>Frames</title><frameset cols='50%,*'><frame src=nav><frame name=main src=to>");
    start({ address("/to") });
    QAction* stop = action("Stop Loading");
    const auto shownInFrame = [&] {
        const MirelPart* frame = part()->findFrame(u"main"_s);
        return frame ? frame->url().url() : QString();
    };
    for (const bool inFrame : { false, true }) {
        SCOPED_TRACE(inFrame ? "in a frame" : "in the page");
        if (inFrame)
            open(server.url("/frames"));
        // Read from the view because the round before may have been stopped on either page. From
        // /to, opening /frames takes the place of /fro and the length stays 2; from /fro it is
        // added, which makes 3. The step that follows adds one.
        const qsizetype entries = view()->historyLength() + 1;
        if (inFrame)
            click("fro", qobject_cast<MirelPart*>(part()->frames().value(0)));
        else
            open(server.url("/fro"));
        ASSERT_TRUE(waitUntil([&] { return view()->historyLength() == entries; }));
        const auto where = [&] { return inFrame ? shownInFrame() : location(); };
        int moves = 0;
        QString shown = where();
        // Compares the place shown now with the one seen at the last call and remembers the new
        // one. It notices changes only when called, so waitUntil() has to poll it, and two quick
        // moves that end where they began count as none.
        const auto moved = [&] {
            if (where() != std::exchange(shown, where()))
                ++moves;
            return moves;
        };
        // Three changes make it a loop and not a single move, and the view must be between two
        // loads so that the light is owed to the loop alone.
        ASSERT_TRUE(waitUntil([&] { return moved() >= 3 && !view()->isStopEnabled(); }));
        EXPECT_TRUE(stop->isEnabled());
        if (inFrame)
            stop->trigger();
        else
            press(Qt::Key_Escape);
        EXPECT_FALSE(stop->isEnabled());
        const int stoppedAt = moved();
        EXPECT_FALSE(waitUntil([&] { return moved() > stoppedAt; }, std::chrono::milliseconds(1500)));
        EXPECT_FALSE(stop->isEnabled());
        // Moving back and forth walks over existing entries, so the length is the same as before
        // the loop.
        EXPECT_EQ(view()->historyLength(), entries);
    }

    start({ address("/a") });
    // Fetched again because start() has been called anew and the action has to be the one of the
    // current window.
    stop = action("Stop Loading");
    open(server.url("/b"));
    EXPECT_EQ(view()->historyLength(), 2);
    trigger("Backward");
    EXPECT_FALSE(stop->isEnabled());
    press(Qt::Key_Right, Qt::AltModifier);
    settle();
    EXPECT_EQ(location(), address("/b"));
    EXPECT_FALSE(stop->isEnabled());
    // The view is at the second of two entries. One step forward is past the end and two steps
    // back are before the start, so these go nowhere; go(0) stays where it is. None of them may
    // light Stop.
    for (const char* script : { "history.go(0)", "history.go(1)", "history.forward()", "history.go(-2)" }) {
        part()->executeScript(QString::fromLatin1(script));
        settle();
        EXPECT_EQ(location(), address("/b")) << script;
        EXPECT_FALSE(stop->isEnabled()) << script;
    }
    part()->executeScript(u"history.back()"_s);
    settle();
    EXPECT_EQ(location(), address("/a"));
    EXPECT_TRUE(stop->isEnabled());
    // A single move by a script could be the first of a loop, so Stop is lit for a while after it.
    // With no second move it has to go dark without any help.
    EXPECT_TRUE(waitUntil([&] { return !stop->isEnabled(); }, std::chrono::seconds(10)));
}

// A link in a frame to a server that has not answered yet can be stopped, in a frame set, a frame set within one and
// an inline frame, and Stop goes dark again once the server has failed it or the page has been left.
TEST_F(Navigation, StopIsLitWhileAFrameWaitsForItsServer)
{
    server.serve("/nav", "<a id=slow href=slow target=r>slow</a> <a id=gone href=gone target=r>gone</a>");
    server.serve(
        "/frameset", "<title>Frames</title><frameset cols='50%,*'><frame src=nav><frame name=r src=a></frameset>");
    server.serve("/inline", "<title>Inline</title><iframe src=nav></iframe><iframe name=r src=a></iframe>");
    server.serve("/nested", "<title>Nested</title><frameset cols='50%,*'><frame src=nav><frame src=inner></frameset>");
    server.serve("/inner", "<frameset rows='*'><frame name=r src=a></frameset>");
    server.hold("/slow");
    // The connection is closed without an answer, which is how the server fails the link "gone".
    server.serveRawAndClose("/gone", "");
    start();
    QAction* stop = action("Stop Loading");
    // Looks for the frame in the page first and then in the frames one level down, because in
    // /nested the frame r belongs to /inner. The result is null if neither has it.
    const auto target = [&] {
        MirelPart* frame = part()->findFrame(u"r"_s);
        for (qsizetype i = 0; !frame && i < part()->frames().size(); ++i) {
            if (auto* outer = qobject_cast<MirelPart*>(part()->frames().value(i)))
                frame = outer->findFrame(u"r"_s);
        }
        return frame;
    };
    for (const char* page : { "/frameset", "/nested", "/inline" }) {
        SCOPED_TRACE(page);
        open(server.url(page));
        ASSERT_FALSE(stop->isEnabled());
        auto* links = qobject_cast<MirelPart*>(part()->frames().value(0));
        ASSERT_TRUE(links);
        ASSERT_TRUE(target());
        // Held requests add up over the pages and the clicks, so progress is measured against this
        // number: the first click on "slow" has to exceed it by one and the second by two.
        const qsizetype held = server.held().size();
        click("slow", links);
        ASSERT_TRUE(waitUntil([&] { return server.held().size() > held; }));
        EXPECT_TRUE(waitUntil([&] { return stop->isEnabled(); }));
        press(Qt::Key_Escape);
        EXPECT_FALSE(stop->isEnabled());
        // The end of the connection shows that the request itself was given up, and not only that
        // the button went dark.
        EXPECT_TRUE(waitUntil([&] { return !server.held().last().isOpen(); }));
        EXPECT_EQ(target()->url(), server.url("/a"));

        const qsizetype tries = server.requestsFor("/gone").size();
        click("gone", links);
        ASSERT_TRUE(waitUntil([&] { return server.requestsFor("/gone").size() > tries; }));
        EXPECT_TRUE(waitUntil([&] { return !stop->isEnabled(); }));

        click("slow", links);
        ASSERT_TRUE(waitUntil([&] { return server.held().size() > held + 1; }));
        ASSERT_TRUE(waitUntil([&] { return stop->isEnabled(); }));
        // The user leaves the page while the frame is still waiting, so the waiting request has to
        // end together with the frame that made it.
        open(server.url("/b"));
        EXPECT_TRUE(waitUntil([&] { return !server.held().last().isOpen(); }));
        EXPECT_TRUE(waitUntil([&] { return !stop->isEnabled(); }));
        EXPECT_EQ(location(), address("/b"));
    }
}

// A refresh that starts no load here leaves nothing to stop once it has been taken, in the page and in a frame of it,
// whether it ran a script, was refused, went to a scheme that is not fetched, to another frame, to no window or to the
// same page.
TEST_F(Navigation, StopGoesDarkAfterARefreshThatStartsNoLoadHere)
{
    // Answers a question with No, which is how the case "refused file" comes to be refused.
    const VMessageBox::Responder refuse([](const VMessageBox::Box&) { return VMessageBox::No; });
    struct Case {
        const char* name;
        QByteArray head;
        // A refresh can come as a header of the answer as well as in the markup. A case that uses
        // the header leaves the markup empty; for the others this stays empty and no header is
        // added.
        QByteArray header = {};
    };
    const auto meta
        = [](const QByteArray& target) { return "<meta http-equiv=refresh content='0; url=" + target + "'>"; };
    const QList<Case> cases {
        { "script", meta("javascript:document.title='ran'") },
        { "script in the header", {}, "Refresh: 0; url=javascript:document.title='ran'" },
        { "refused file", meta("file:///etc/hostname") },
        { "mail", meta("mailto:someone@example.invalid") },
        { "malformed", meta("http://[x") },
        { "script behind another scheme", meta("http:javascript:document.title='ran'") },
        { "anchor", meta("#here") },
        { "named frame", "<base target=side>" + meta("/b") + "<iframe name=side src=/a></iframe>" },
        { "window that no view knows", "<base target=nowhere>" + meta("/b") },
    };
    // The round without scripts has to come first: they are switched on for the second and are not
    // switched off again.
    for (const bool scripts : { false, true }) {
        if (scripts)
            enableScripts();
        start();
        QAction* stop = action("Stop Loading");
        for (qsizetype index = 0; index < cases.size(); ++index) {
            const Case& row = cases[index];
            for (const bool framed : { false, true }) {
                SCOPED_TRACE(
                    QString::fromLatin1(row.name) + (framed ? " in a frame" : "") + (scripts ? " with scripts" : ""));
                // The number of the case gives it a path of its own, so that the pages of two
                // cases are not mistaken for each other.
                const QByteArray path = "/refresh-" + QByteArray::number(index);
                server.serve(path, "<title>Page</title>" + row.head + "<a name=here>here</a>", "text/html",
                    row.header.isEmpty() ? QByteArrayList {} : QByteArrayList { row.header });
                server.serve("/framed", "<title>Framed</title><iframe src=" + path + "></iframe>");
                open(server.url(QString::fromLatin1(framed ? "/framed" : path)));
                // With a delay of 0 the refresh may have been taken already when open() returns.
                // What matters is that it is no longer waiting before the state of Stop is judged.
                ASSERT_TRUE(waitUntil([&] { return !part()->hasWaitingNavigation(); }));
                EXPECT_TRUE(waitUntil([&] { return !stop->isEnabled(); }, std::chrono::seconds(5)));
                EXPECT_FALSE(view()->hasSomethingToStop());
                // The case "anchor" adds "#here" to the address, so only the beginning can be
                // compared. Whatever the refresh did, the page must still be the one that was
                // opened.
                EXPECT_TRUE(location().startsWith(address(framed ? "/framed" : path.constData()))) << location();
            }
        }
    }
}

// However a refresh that waits ends short of its time, in the page or in a frame of it, Stop goes dark with it: at
// once, or once a page that has moved by itself is no longer taken for a loop.
TEST_F(Navigation, StopGoesDarkWhenAWaitingRefreshEnds)
{
    enableScripts();
    server.serve("/waiting", "<title>Waiting</title><meta http-equiv=refresh content='30; url=/later'>");
    server.serve("/framed", "<title>Framed</title><iframe src=/waiting></iframe>");
    // The ways in which a waiting refresh can end early. They are kept as functions so that each
    // is tried on a page with its own refresh and on a page whose frame has one.
    const std::pair<const char*, std::function<void()>> endings[] {
        { "stop", [this] { press(Qt::Key_Escape); } },
        { "a load by the user", [this] { open(server.url("/b")); } },
        { "a load by a script",
            [this] {
                // A script's load starts after the script has returned, so the caption is waited
                // for; otherwise the check could look at the page before it was left.
                part()->executeScript(u"location = '/b'"_s);
                waitForCaption(u"B"_s);
            } },
        { "going back", [this] { trigger(u"Backward"_s); } },
    };
    start({ address("/a") });
    for (const auto& [name, end] : endings) {
        for (const char* page : { "/waiting", "/framed" }) {
            SCOPED_TRACE(QString::fromLatin1(name) + " on " + QString::fromLatin1(page));
            open(server.url(QString::fromLatin1(page)));
            ASSERT_TRUE(action("Stop Loading")->isEnabled());
            end();
            // Escape takes effect at once, but after a move by a script Stop may stay lit for a
            // while, in case the move is part of a loop.
            EXPECT_TRUE(waitUntil([&] { return !action("Stop Loading")->isEnabled(); }, std::chrono::seconds(5)));
            EXPECT_FALSE(view()->hasSomethingToStop());
        }
    }
    // So does a frame's that ends with its frame.
    open(server.url("/framed"));
    ASSERT_TRUE(action("Stop Loading")->isEnabled());
    // Taking the element out of the document destroys the frame, and no load or key press is there
    // to tell Stop about it.
    part()->executeScript(u"document.body.removeChild(document.getElementsByTagName('iframe')[0])"_s);
    EXPECT_TRUE(waitUntil([&] { return !action("Stop Loading")->isEnabled(); }));
    EXPECT_FALSE(view()->hasSomethingToStop());
    // A request for /later would mean that one of the refreshes had been carried out although it
    // had been ended.
    EXPECT_TRUE(server.requestsFor("/later").isEmpty());
}

// A refresh that a script adds to a page that has completed lights Stop, in the page and in a frame of it, and Stop
// goes dark again once the refresh has been taken without a load.
TEST_F(Navigation, StopLightsForARefreshAddedToACompletePage)
{
    enableScripts();
    server.serve("/plain", "<title>Plain</title><p>Plain");
    server.serve("/framed", "<title>Framed</title><iframe src=/plain></iframe>");
    start();
    QAction* stop = action("Stop Loading");
    for (const bool framed : { false, true }) {
        SCOPED_TRACE(framed ? "in a frame" : "in the page");
        // Builds a meta element by script and appends it to the head of the page or of the
        // document in its first frame. The content is put between double quotes, so it may hold
        // single quotes, as the script address below does.
        const auto addRefresh = [&](const QString& content) {
            part()->executeScript(u"var into = %1; var meta = into.createElement('meta');"
                                  "meta.setAttribute('http-equiv', 'refresh'); meta.setAttribute('content', \"%2\");"
                                  "into.getElementsByTagName('head')[0].appendChild(meta)"_s.arg(
                                      framed ? u"frames[0].document"_s : u"document"_s, content));
        };
        open(server.url(framed ? u"/framed"_s : u"/plain"_s));
        ASSERT_FALSE(stop->isEnabled());
        addRefresh(u"30; url=/later"_s);
        ASSERT_TRUE(waitUntil([&] { return part()->hasWaitingNavigation(); }));
        EXPECT_TRUE(waitUntil([&] { return stop->isEnabled(); }));
        // Ends the first refresh before its thirty seconds are over, so the next one is added to a
        // page where Stop has been lit and is dark again.
        press(Qt::Key_Escape);
        EXPECT_FALSE(stop->isEnabled());
        // A delay of one second leaves time to see Stop lit before the refresh is taken. What it
        // runs is a script, so no load follows that could put out the light.
        addRefresh(u"1; url=javascript:document.title='ran'"_s);
        EXPECT_TRUE(waitUntil([&] { return stop->isEnabled(); }));
        EXPECT_TRUE(
            waitUntil([&] { return !part()->hasWaitingNavigation() && !stop->isEnabled(); }, std::chrono::seconds(5)));
    }
    EXPECT_TRUE(server.requestsFor("/later").isEmpty());
}

TEST_F(Navigation, ASlowPageIsShownAndUsableBeforeItsEnd)
{
    start();
    const HttpExchange page = openUnfinished("<body><div style='height:100px; background:red'>first</div>");
    // The two points lie in the middle of blocks that are 100 pixels high. That they are seen on
    // the screen, with the page still open, shows that the beginning is painted without waiting
    // for the end.
    ASSERT_TRUE(waitUntil([&] { return colorOnScreen({ 200, 50 }) == Qt::red; }));
    page.write("<div style='height:100px; background:blue'>second</div>");
    ASSERT_TRUE(waitUntil([&] { return colorOnScreen({ 200, 150 }) == Qt::blue; }));

    // Names a place in the page that is still loading. It must neither start a second request nor
    // end the first, so Stop stays lit and the page can still receive its last part.
    view()->openURL(server.url("/slow#x"));
    EXPECT_TRUE(view()->isStopEnabled());
    page.write("<div>last</div>");
    page.close();
    settle();
    // Of the three blocks the last came after the move to the fragment. Counting it shows that the
    // load went on into the same document.
    EXPECT_EQ(countElements(DOM::TagId::Div), 3);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(Navigation, ASlaveThatDiesInMidLoadIsReported)
{
    start();
    openUnfinished("<title>Slow</title><body><div style='height:100px; background:red'>first</div>");
    // The title can be shown only once data has arrived, so the process is killed in the middle of
    // a load and not before it.
    ASSERT_TRUE(waitUntil([&] { return window->windowTitle() == u"Slow"; }));
    ::kill(childProcesses().last(), SIGKILL);
    settle();
    EXPECT_EQ(messages, QStringList { "The process for the\nhttp protocol\ndied unexpectedly." });
    // The part of the page that had come must stay in view after the failure.
    EXPECT_EQ(colorAtTopLeft(), Qt::red);

    // Replaces the held answer by a complete one for the same address, so that the load after it
    // shows the view still able to fetch over HTTP.
    server.serve("/slow", "<title>Whole</title>");
    open(server.url("/slow"));
    EXPECT_EQ(window->windowTitle(), "Whole");
}

TEST_F(Navigation, ReloadingOrMovingInTheHistoryEndsAProbe)
{
    enableScripts();
    server.hold("/slow");
    start({ address("/a") });
    open(server.url("/b"));
    // The first leaves the view at /b, which it reloads; the second takes it from there to /a.
    // That is why the test has to end at /a.
    const std::function<void()> interruptions[]
        = { [&] { view()->reload(); }, [&] { part()->executeScript("history.back()"); } };
    for (const auto& interrupt : interruptions) {
        // Requests that were held earlier remain in the list, so a larger size is the sign that
        // this load has reached the server.
        const qsizetype earlier = server.held().size();
        view()->openURL(server.url("/slow"));
        ASSERT_TRUE(waitUntil([&] { return server.held().size() > earlier; }));
        interrupt();
        // The request without an answer has to be closed by what interrupted it. Left open, it
        // could still replace the page when its answer came.
        EXPECT_TRUE(waitUntil([&] { return !server.held().last().isOpen(); }));
        settle();
    }
    EXPECT_EQ(location(), address("/a"));
}

// Going back to a page that can no longer be fetched shows where the view meant to go: the address of that page, in
// the bar and as the caption, and not the bar emptied under the caption of the page that was left.
TEST_F(Navigation, GoingBackToAPageThatIsGoneShowsItsAddress)
{
    // A server of its own can be destroyed in the middle of the test without touching the pages of
    // the shared one. The "no-store" in its answer keeps a copy out of the HTTP cache.
    auto gone = std::make_unique<::Test::HttpServer>();
    gone->serve("/gone", "<title>Gone</title>gone", "text/html", { "Cache-Control: no-store" });
    const VURL address = gone->url(u"/gone"_s);
    start({ address.url() });
    // Enough pages that the page cache holds no copy of it either.
    const int later = 13;
    // The pages alternate, beginning with /b, so that neighbouring loads have different addresses
    // and each makes an entry. With the first page that gives 14 entries.
    for (int page = 0; page < later; ++page)
        open(server.url(page % 2 ? u"/a"_s : u"/b"_s));
    gone.reset();

    // Thirteen steps back from the last of 14 entries lead to the first, the page whose server is
    // gone.
    view()->goHistoryDelayed(-later);
    ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }));
    settle();
    EXPECT_EQ(location(), address.prettyURL());
    EXPECT_EQ(window->windowTitle(), address.prettyURL());
    // The view counts as being at the first entry although its page could not be fetched, so there
    // is nothing behind it and the other pages are still ahead.
    EXPECT_FALSE(action("Backward")->isEnabled());
    EXPECT_TRUE(action("Forward")->isEnabled());
}

TEST_F(Navigation, ABlankViewHasNoEntryToUpdate)
{
    start();
    trigger("Open new View");
    // The two signals are emitted by hand on a view that has loaded nothing. Their handling must
    // cope with an empty history: no entry may be made and none may be looked up.
    emit part()->completed();
    EXPECT_EQ(view()->historyLength(), 0);
    emit part()->browserExtension()->openURLNotify();
    EXPECT_FALSE(view()->canGoBack());
}

TEST_F(Navigation, ScriptsMoveOnlyWithinTheHistory)
{
    // The pages get the positions 0, 1 and 2, and the view starts at 2.
    start({ address("/a") });
    open(server.url("/b"));
    open(server.url("/red.png"));
    Segmal::BrowserInterface* history = part()->browserExtension()->browserInterface();
    EXPECT_EQ(history->property("historyLength"), 3u);

    // The cases build on each other. From position 2, a step of 1 and INT_MIN both miss the
    // history and change nothing. The pair -1, -2 ends at /a, which is what -2 alone gives from 2.
    // From 0, neither -1 nor INT_MAX moves the view, and 1 leads to /b.
    const struct {
        QList<int> steps;
        const char* path;
    } cases[] = { { { 1 }, "/red.png" }, { { INT_MIN }, "/red.png" }, { { -1, -2 }, "/a" }, { { -1 }, "/a" },
        { { INT_MAX }, "/a" }, { { 1 }, "/b" } };
    for (const auto& [steps, path] : cases) {
        // The steps of one case are called without a pause between them, so the second is asked
        // for before the view has had a chance to carry out the first.
        for (const int step : steps)
            history->callMethod("goHistory(int)", step);
        settle();
        EXPECT_EQ(location(), address(path)) << steps.last();
    }
}

// A script that asks for a move in a loop leaves one call waiting for the view, and not one for each request.
TEST_F(Navigation, AScriptThatMovesInALoopWaitsForOneMove)
{
    enableScripts();
    start({ address("/a") });
    open(server.url("/b"));
    struct Calls : QObject {
        bool eventFilter(QObject*, QEvent* event) override
        {
            // Calls queued for an object in Qt arrive as MetaCall events, so this counts how often
            // the script's requests were posted to the view. Returning false lets the event go on
            // to its receiver.
            count += event->type() == QEvent::MetaCall;
            return false;
        }
        int count = 0;
    } calls;
    // Installed after the pages have been opened, so that their own events are not counted. Qt
    // removes the filter when the counter is destroyed at the end of the test.
    view()->installEventFilter(&calls);
    part()->executeScript(u"for (var i = 0; i < 1000; ++i) { history.forward(); history.back(); }"_s);
    settle();
    // The script asks for 2000 moves. The limit leaves room for a few other queued calls, but is
    // far below one call for each request.
    EXPECT_LT(calls.count, 10);
    EXPECT_EQ(location(), address("/a"));
}

TEST_F(Navigation, GoingBackTwiceAtOnceLosesNoEntry)
{
    start({ address("/a") });
    open(server.url("/b"));
    open(server.url("/red.png"));
    // Starts the first move and, without waiting for it, asks for the second. From the third entry
    // the two steps lead to A, and Forward then has to find B; a lost entry would give another
    // caption.
    view()->back();
    trigger("Backward");
    trigger("Forward");
    EXPECT_EQ(window->windowTitle(), "B");
}

// The page that the user leaves, or a frame of it, cannot send the user elsewhere from its unload handler, whether
// the user goes back, opens another page or follows a link in the frame.
TEST_F(Navigation, AnUnloadHandlerDoesNotMoveTheHistory)
{
    enableScripts();
    server.serve("/c", "<title>C</title>c");
    // Each row names what the handler tries, whether the page with the handler sits in a frame,
    // whether the user goes back or opens /c, and the page where the user must end up, whatever
    // the handler asked for.
    const struct {
        const char* handler;
        bool inFrame;
        bool goBack;
        const char* path;
    } cases[] = { { "history.forward()", false, true, "/b" }, { "history.go(-1)", false, true, "/b" },
        { "history.back()", false, false, "/c" }, { "history.go(-2)", false, false, "/c" },
        { "history.back()", true, false, "/c" }, { "history.forward()", true, true, "/b" },
        { "top.history.back()", true, false, "/c" }, { "top.history.go(-1)", true, true, "/b" },
        { "window.open(\"b\",\"_self\")", false, false, "/c" }, { "window.open(\"a\",\"_top\")", true, true, "/b" },
        { "document.forms[0].submit()", false, true, "/b" }, { "document.forms[0].submit()", false, false, "/c" },
        { "document.forms[0].submit()", true, false, "/c" } };
    int number = 0;
    for (const auto& [handler, inFrame, goBack, path] : cases) {
        // A new name for each row keeps an answer stored for an earlier handler from being used.
        const QByteArray trap = "trap" + QByteArray::number(++number);
        // The handler stands between single quotes, so the scripts in the table use double quotes.
        // The form leads to /a in the whole window, an address that is not expected in any row.
        server.serve("/" + trap,
            "<title>T</title><body onunload='"_ba + handler + "'>trap<form action=a target=_top></form></body>");
        server.serve("/frames" + trap, "<frameset rows='50%,*'><frame src=" + trap + "><frame src=b></frameset>");
        start({ address("/a") });
        open(server.url("/b"));
        open(server.url(QString::fromLatin1((inFrame ? "/frames" : "/") + trap)));
        if (goBack)
            trigger("Backward");
        else
            open(server.url("/c"));
        settle();
        EXPECT_EQ(location(), address(path)) << handler << " " << inFrame;
        // The history is /a, /b and the trap. Going back keeps these three entries, and opening /c
        // adds a fourth. Any other number would mean that the handler had added or dropped one.
        EXPECT_EQ(view()->historyLength(), goBack ? 3 : 4) << handler << " " << inFrame;
    }

    // The user follows a link in a frame whose page sends the window above elsewhere as it goes.
    const auto left = [&] { return part()->findFrame("left") ? part()->findFrame("left")->url().url() : QString(); };
    for (const char* handler :
        { "top.history.back()", "top.location.href=\"b\"", "top.location.replace(\"b\")", "top.location.reload()",
            "window.open(\"b\",\"_top\")", "window.open(\"b\",\"_parent\")", "document.forms[0].submit()" }) {
        // The number goes on from the loop above, so these paths are new as well.
        const QByteArray leaving = "leaving" + QByteArray::number(++number);
        server.serve("/" + leaving,
            "<body onunload='"_ba + handler + "'><a id=away href=c>away</a><form action=b target=_top></form></body>");
        server.serve("/framed" + leaving, "<frameset rows='50%,*'><frame name=left src=" + leaving + "></frameset>");
        start({ address("/a") });
        open(server.url(QString::fromLatin1("/framed" + leaving)));
        click("away", part()->findFrame("left"));
        // The user's link concerns the frame alone and has to succeed first; only then is it worth
        // asking whether the window above has stayed.
        ASSERT_TRUE(waitUntil([&] { return left() == address("/c"); })) << handler;
        settle();
        EXPECT_EQ(location(), address(("/framed" + leaving).constData())) << handler;
        EXPECT_EQ(left(), address("/c")) << handler;
        // The entries are /a, the frame set, and the frame's move to /c. No entry may lie ahead,
        // as it would if the handler had moved the view back.
        EXPECT_EQ(view()->historyLength(), 3) << handler;
        EXPECT_FALSE(view()->canGoForward()) << handler;
    }

    // A window of its own that the page opens as it goes is still made and shown.
    server.serve("/opening", "<body onunload='window.open(\"c\",\"fresh\")'>opening</body>");
    start({ address("/opening") });
    open(server.url("/b"));
    // The restriction covers moves of windows that exist already. This handler names a new window,
    // so a second view has to appear while the first goes on to /b.
    ASSERT_TRUE(waitUntil([&] { return window->views().size() == 2; }));
    EXPECT_TRUE(waitUntil([&] { return window->views()[1]->document()->url().url() == address("/c"); }));
    EXPECT_EQ(window->views()[0]->document()->url().url(), address("/b"));
}

TEST_F(Navigation, ImagesAreShownInAPageOfTheirOwn)
{
    // The view is sent from one address to another before the image comes, and the bar has to show
    // the one that delivered it.
    server.redirect("/moved", "/blue.png");
    start({ address("/red.png") });
    open(server.url("/moved"));
    EXPECT_EQ(colorAtTopLeft(), Qt::blue);
    EXPECT_EQ(location(), address("/blue.png"));
    trigger("Backward");
    EXPECT_EQ(colorAtTopLeft(), Qt::red);
    // Compared before the reload: the return to the red image has to add no request.
    EXPECT_EQ(server.log(), (QByteArrayList { "GET /red.png", "GET /moved", "GET /blue.png" }));

    // The same address now gives a green image, so the colour after the reload tells a fresh
    // answer from a stored one.
    server.serve("/red.png", plainImage(60, 60, Qt::green), "image/png");
    trigger("Reload");
    EXPECT_EQ(colorAtTopLeft(), Qt::green);
}

TEST_F(Navigation, AnImageAddressCannotInjectMarkup)
{
    enableScripts();
    // The quote and the brackets in the fragment would close an attribute and begin an element if
    // the address were put into markup as it is. The page made for the image must hold its one img
    // element and no script.
    start({ address("/red.png") + u"#\"><script>alert(1)</script>"_s });
    EXPECT_EQ(countElements(DOM::TagId::Img), 1);
    EXPECT_EQ(countElements(DOM::TagId::Script), 0);
    EXPECT_EQ(colorAtTopLeft(), Qt::red);
}

TEST_F(Navigation, AnEmbeddedImageOfAnyTypeIsAnImage)
{
    // The image is 60 pixels wide but is drawn at 200 by 200 with no margin, so the sampled point
    // falls inside it.
    server.serve("/page", "<body style='margin:0'><embed type=image/png src=red.png width=200 height=200>");
    start({ address("/page") });
    EXPECT_TRUE(waitUntil([&] { return colorAtTopLeft() == Qt::red; }));
}

// A link aimed at a name that only an earlier link gave opens a view that is shown, every time.
TEST_F(Navigation, ALinkToAnUnknownNameOpensANewViewEachTime)
{
    server.serve("/page",
        "<a id=w href=a target=w>named</a><p><a id=blank href=a target=_blank>blank</a>"
        "<p><a id=top href=b target=_TOP>top</a>");
    start({ address("/page") });
    // Kept because part() changes with each view that opens, while the links are clicked in the
    // first page throughout.
    HTMLView* opener = part();
    qsizetype views = 1;
    // The name "w" comes up three times and gives a new view each time, so the count goes from 1
    // to 5 over the four clicks.
    for (const char* link : { "w", "w", "blank", "w" }) {
        click(link, opener);
        ASSERT_EQ(window->views().size(), ++views) << link;
        EXPECT_EQ(view(), window->views().last()) << link;
        waitForCaption("A");
        EXPECT_EQ(view()->historyLength(), 1) << link;
    }

    // The name is written in capitals and still means the whole window of the link: B appears in
    // the first view and the count stays at 5.
    click("top", opener);
    EXPECT_TRUE(waitUntil([&] { return window->views().first()->caption() == u"B"; }));
    EXPECT_EQ(window->views().size(), views);
}

// A page whose links open new windows, or go to a window that no view knows, would open one after another by
// refreshing itself, in a frame as well.
TEST_F(Navigation, ARefreshOpensNoView)
{
    server.serve("/framed", "<title>F</title><iframe src=page></iframe>");
    server.serve("/b", "<title>B</title>");
    for (const QByteArray target : { "nowhere", "_blank" }) {
        // The refresh names no address, so the page asks for itself, and the base element directs
        // that request to a window that does not exist yet.
        server.serve("/page", "<title>A</title><base target=" + target + "><meta http-equiv=refresh content=0>");
        for (const char* path : { "/page", "/framed" }) {
            SCOPED_TRACE((target + ' ' + path).constData());
            start({ address(path) });
            ASSERT_TRUE(waitUntil([&] { return !part()->hasWaitingNavigation(); }));
            // What the refresh asked for has been handled by the time a load after it completes.
            view()->openURL(VURL(address("/b")), {});
            waitForCaption("B");
            // A view opened by the refresh would be there by now, as the request was handled
            // before the load of B was complete.
            EXPECT_EQ(window->views().size(), 1);
        }
    }
}

TEST_F(Navigation, LinksLeaveAndReachFrames)
{
    server.serve("/frames", "<frameset cols='50%,*'><frame name=left src=left><frame name=right src=a></frameset>");
    server.serve("/left", "<a id=blank href=other target=_blank>new view</a>");
    server.serve("/other", "<a id=across href=b target=right>across</a>");
    start({ address("/frames") });
    // Kept because the click on "blank" brings another view to the front, while the frames to be
    // watched are in this one.
    View* framed = view();
    ASSERT_EQ(framed->frameNames(), (QStringList { "left", "right" }));

    click("blank", part()->findFrame("left"));
    ASSERT_EQ(window->views().size(), 2);
    // The link is in the second view and its target is a frame of the first. The name has to be
    // found across views, so the count stays at two.
    click("across");
    const auto rightShows = [&](const char* path) {
        return waitUntil([&] { return framed->document()->findFrame("right")->url().url() == address(path); });
    };
    EXPECT_TRUE(rightShows("/b"));
    EXPECT_EQ(window->views().size(), 2);

    // The change of one frame is an entry of the view that holds it, so going back there returns
    // the frame to /a and leaves the rest of the page alone.
    EXPECT_EQ(framed->historyLength(), 2);
    framed->back();
    EXPECT_TRUE(rightShows("/a"));
}

// A link to "#" aimed at a frame that shows the page of the link goes to its top, as it does without a target.
TEST_F(Navigation, ALinkToTheTopOfAFrameByItsNameKeepsItsPage)
{
    server.serve("/frames", "<frameset cols='50%,*'><frame name=left src=top><frame name=right src=across></frameset>");
    // The links stand below 3000 pixels of filling, so the frame is scrolled away from its top
    // when they are used. They name the top with and without the file's name, and by the frame's
    // name as well as by _self.
    server.serve("/top",
        "<div style='height: 3000px'></div><a id=own href=# target=left>own</a> <a id=named href='top#' "
        "target=left>named</a> <a id=self href=# target=_self>self</a>");
    server.serve("/across", "<a id=across href='top#' target=left>across</a>");
    start({ address("/frames") });
    MirelPart* left = part()->findFrame("left");
    ASSERT_TRUE(waitUntil([&] { return left->isComplete() && part()->findFrame("right")->isComplete(); }));
    for (const char* link : { "own", "named", "self", "across" }) {
        ASSERT_TRUE(waitUntil([&] { return left->isComplete(); }));
        // Holding a reference keeps the document alive, so a new document could not be given the
        // same address in memory. The comparison at the end then really shows that the page was
        // kept.
        const DOM::Ref<DOM::DocumentImpl> page(left->xmlDocImpl());
        const bool across = std::string_view(link) == "across";
        // The position is beyond the end of the page; the view goes as far down as it can, and the
        // next line makes sure that it has moved at all.
        left->view()->setContentsPos(0, 10000);
        ASSERT_GT(left->view()->contentsY(), 0);
        click(link, across ? part()->findFrame("right") : left);
        EXPECT_TRUE(waitUntil([&] { return left->view()->contentsY() == 0; })) << link;
        settle();
        EXPECT_EQ(part()->findFrame("left"), left) << link;
        EXPECT_EQ(left->xmlDocImpl(), page.get()) << link;
        EXPECT_TRUE(left->isComplete()) << link;
    }
}

// So does one in a page aimed at an inline frame of that page.
TEST_F(Navigation, ALinkToTheTopOfAnInlineFrameByItsNameKeepsItsPage)
{
    server.serve("/outer", "<iframe name=inner src=inner></iframe><a id=in href='inner#' target=inner>in</a>");
    server.serve("/inner", "<div style='height: 3000px'></div>x");
    start({ address("/outer") });
    // The frame is made while the outer page loads, so both its existence and its completion are
    // waited for before its pointer is taken.
    ASSERT_TRUE(waitUntil([&] { return part()->findFrame("inner") && part()->findFrame("inner")->isComplete(); }));
    MirelPart* inner = part()->findFrame("inner");
    const DOM::Ref<DOM::DocumentImpl> page(inner->xmlDocImpl());
    inner->view()->setContentsPos(0, 10000);
    ASSERT_GT(inner->view()->contentsY(), 0);
    click("in");
    EXPECT_TRUE(waitUntil([&] { return inner->view()->contentsY() == 0; }));
    settle();
    EXPECT_EQ(part()->findFrame("inner"), inner);
    EXPECT_EQ(inner->xmlDocImpl(), page.get());
    EXPECT_TRUE(inner->isComplete());
}

TEST_F(Navigation, AScriptAddressNeverReachesAnotherView)
{
    enableScripts();
    start({ address("/a") });
    for (const char* target : { "w", "_blank" }) {
        // The request is emitted as if the page had made it, with a target that would normally
        // open a new view. The capitals in the scheme check that it is recognised in any spelling.
        Segmal::URLArgs args;
        args.frameName = target;
        emit part()->browserExtension()->openURLRequest(VURL("JavaScript:alert(1)"), args);
        settle();
    }
    EXPECT_EQ(window->views().size(), 1);
    // An alert that had run would have left its text among the messages.
    EXPECT_EQ(messages, QStringList());
}

TEST_F(Navigation, ScriptsOpenAndCloseViews)
{
    enableScripts();
    server.serve("/popup", "<title>Popup</title>");
    start({ address("/a") });
    HTMLView* opener = part();
    // The opener has no name and the new window has the one given to open(), so the two joined by
    // a bar read "|w".
    EXPECT_EQ(opener->executeScript("w = open('popup', 'w'); name + '|' + w.name"), "|w");
    waitForCaption("Popup");
    // The name is already in use, so B is loaded into the existing window. That gives it a second
    // entry, which the step back below relies on.
    opener->executeScript("open('b', 'w')");
    waitForCaption("B");
    // The popup is in front now, so part() is its page and not the opener's.
    part()->executeScript("history.back()");
    waitForCaption("Popup");
    ASSERT_EQ(window->views().size(), 2);

    opener->executeScript("w.close()");
    waitForCaption("A");
    EXPECT_EQ(window->views().size(), 1);
    opener->executeScript("close()");
    // Closing the last view closes the window itself, and the pointer to it turns null.
    EXPECT_TRUE(waitUntil([&] { return !window; }));
}

// A window that a script has asked to close answers to no name: opening that name again makes a new window.
TEST_F(Navigation, AWindowAskedToCloseIsNotReopenedByItsName)
{
    enableScripts();
    server.serve("/popup", "<title>Popup</title>");
    // The page asks to be closed and then has its opener open the name "f", which belongs to one
    // of its own frames. A frame in a window that is closing must not be found, so a new window is
    // made.
    server.serve("/frames",
        "<title>Frames</title><frameset cols='50%,*' onload=\"close(); opener.v = opener.open('b', 'f')\">"
        "<frame name=f src=b><frame src=b></frameset>");
    server.serve("/selfclose", "<title>Popup</title><script>close(); opener.v = open('b', 'w')</script>");
    // In the third case the name is opened again before the close, so v and w are the same window
    // and only the opener is left. In the last two, v is first set to w and then overwritten by
    // the popup's own script.
    const struct {
        const char* script;
        qsizetype viewCount;
        const char* lastCaption;
    } cases[] = {
        { "w = open('popup', 'w'); w.close(); v = open('b', 'w')", 2, "B" },
        { "w = open('popup', 'w'); w.close(); w.close(); v = open('b', 'w')", 2, "B" },
        { "w = open('popup', 'w'); v = open('b', 'w'); w.close()", 1, "A" },
        { "w = open('frames', 'w'); v = w", 2, "B" },
        { "w = open('selfclose', 'w'); v = w", 2, "B" },
    };
    for (const auto& test : cases) {
        start({ address("/a") });
        part()->executeScript(QString::fromLatin1(test.script));
        EXPECT_TRUE(waitUntil([&] {
            return window->views().size() == test.viewCount
                && window->views().last()->caption() == QLatin1String(test.lastCaption);
        })) << test.script;
        // Checked once more after everything has settled, since a window that was still to close
        // could bring the count down after the wait had ended.
        settle();
        EXPECT_EQ(window->views().size(), test.viewCount) << test.script;
        // The window w has been closed in each case. The other one, v, is still open exactly where
        // a second view is expected.
        EXPECT_EQ(window->views().first()->document()->executeScript("w.closed + ' ' + v.closed"),
            u"true "_s + (test.viewCount > 1 ? u"false"_s : u"true"_s))
            << test.script;
    }
}

TEST_F(Navigation, AScriptOnlyNavigatesAnotherSitesView)
{
    enableScripts();
    // The second server listens at another address than the shared one, so its pages belong to
    // another site and the opener may not read them.
    HttpServer abroad;
    abroad.serve("/", "<title>Abroad</title><iframe name=f src=inner></iframe><script>var v = 1</script>");
    abroad.serve("/inner", "x");
    start({ address("/a") });
    HTMLView* opener = part();
    opener->executeScript(u"w = open('%1', 'w')"_s.arg(abroad.url().url()));
    waitForCaption("Abroad");
    // The ways to reach the window or its frame from the opener: by name through open(), and
    // through the location of either. The second address hides the script's scheme behind others,
    // so a look at the first scheme alone would not find it.
    for (const char* attack : { "open(url, 'w')", "open(url, 'f')", "w.location = url", "w.f.location = url" }) {
        for (const char* url : { "javascript:alert(1)", "http:http:http:javascript:alert(1)" }) {
            opener->executeScript(u"url = '%1'; %2"_s.arg(QLatin1String(url), QLatin1String(attack)));
            settle();
            EXPECT_FALSE(messages.contains(u"1")) << attack << ' ' << url;
        }
    }
    // The variable and the document of the other site are undefined to the opener, while the
    // number of frames, here 1, may be asked for.
    EXPECT_EQ(opener->executeScript("typeof w.v + typeof w.document + w.length"), "undefinedundefined1");

    // The opener may still send the window to an address. This one is resolved to /b on the
    // opener's own server, after which the title can be read.
    opener->executeScript("w.location = 'b'");
    waitForCaption("B");
    EXPECT_EQ(opener->executeScript("w.document.title + w.history.length"), "B1");
    opener->executeScript("w.close()");
    waitForCaption("A");
    EXPECT_EQ(opener->executeScript("w.closed"), true);
}

TEST_F(Navigation, AViewClosedUnderItsScriptGoesAfterIt)
{
    enableScripts();
    // Two addresses give two views. The script runs in the one that shows B, so that A is what
    // remains after the close.
    start({ address("/a"), address("/b") });
    // Closes the view while its script is waiting in alert(), and lets the event loop run so that
    // a deletion that was only postponed gets its chance. The rest of the script then still works
    // on that view, which has to exist until the script returns.
    const VMessageBox::Responder closeDuringAlert([&](const VMessageBox::Box&) {
        action("Close View")->trigger();
        runEventLoopTurn();
        return VMessageBox::No;
    });
    part()->executeScript("alert('wait'); document.title = 'late'; history.back(); open('a')");
    EXPECT_TRUE(waitUntil([&] { return window->views().size() == 1; }));
    waitForCaption("A");
}

TEST_F(Navigation, TheWindowCanCloseUnderAScript)
{
    enableScripts();
    // After the alert the script goes through the history, a new window, document.write with
    // another frame, scrolling and a navigation. Each of these meets a window that has been
    // destroyed, and the unload handler tries to open one more.
    server.serve("/page",
        "<body onunload=\"open('a')\"><iframe src=a></iframe><input><script>alert('wait'); history.back(); open('a');"
        "document.write('<input><iframe src=b></iframe>'); scrollTo(0, innerHeight); location = 'b'</script>");
    start();
    // Turns null when the part is destroyed, so the test can tell that the part has gone in the
    // end and was not kept alive by the script it was running.
    const QPointer shown = part();
    const VMessageBox::Responder closeDuringAlert([&](const VMessageBox::Box&) {
        delete window;
        return VMessageBox::No;
    });
    view()->openURL(server.url("/page"));
    EXPECT_TRUE(waitUntil([&] { return !shown; }));
}

// The page's own fetch for an image object whose type it gave, failing before any of the image has come, leaves the
// object empty in its place; one that breaks off after its first data still tells the user.
TEST_F(Navigation, AnImageObjectWhoseSourceFailsAtOnceShowsNoBox)
{
    server.on("/gone", [](const HttpExchange& exchange) { exchange.reset(); });
    server.on("/cut.png", [](const HttpExchange& exchange) {
        // The header and the first 40 bytes of the image are sent, and the connection is broken
        // 300 milliseconds later. That separates a failure in the middle of the data from one
        // before it.
        exchange.write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 9999\r\n\r\n"
            + plainImage(60, 60, Qt::red).first(40));
        // The lambda holds its own copy of the exchange, since the reference passed to the handler
        // may not outlive the call.
        QTimer::singleShot(300, [exchange] { exchange.reset(); });
    });
    server.serve("/quiet",
        "<p>x<embed type=image/png src=gone width=60 height=60><object type=image/png data=gone width=60 "
        "height=60></object>");
    server.serve("/told", "<p>x<embed type=image/png src=cut.png width=60 height=60>");
    start();
    const struct {
        const char* path;
        qsizetype boxes;
    } cases[] = { { "/quiet", 0 }, { "/told", 1 } };
    for (const auto& item : cases) {
        messages.clear();
        open(server.url(QString::fromLatin1(item.path)));
        // The embedded images load in parts of their own, so the page and all parts below it have
        // to be complete before the boxes are counted.
        EXPECT_TRUE(waitUntil([&] {
            const QList<MirelPart*> children = part()->findChildren<MirelPart*>();
            return part()->isComplete() && std::ranges::all_of(children, &MirelPart::isComplete)
                && messages.size() >= item.boxes;
        })) << item.path;
        // The wait accepts more boxes than expected. One more turn of the event loop lets a late
        // one appear before the exact comparison.
        runEventLoopTurn();
        EXPECT_EQ(messages.size(), item.boxes) << item.path << messages.join(u' ').toStdString();
    }
}

TEST_F(Navigation, ANewWindowIsMadeOnlyForAnUnknownName)
{
    start({ address("/a") });
    HTMLView* opener = part();
    // The rows build on each other in one window. The reserved name is known in capitals too,
    // while "w" and "W" are two names: the second "w" finds the view made by the first, and "W"
    // needs a new one. The name "_blank" makes a view each time.
    const struct {
        const char* name;
        qsizetype viewIndex, viewCount;
    } cases[] = { { "_SELF", 0, 1 }, { "_top", 0, 1 }, { "w", 1, 2 }, { "w", 1, 2 }, { "W", 2, 3 }, { "_blank", 3, 4 },
        { "_blank", 4, 5 } };
    for (const auto& [name, viewIndex, viewCount] : cases) {
        Segmal::URLArgs args;
        args.frameName = name;
        // The signal hands the part back through this argument. It is null before the call, so a
        // request that nobody answered would fail the comparison with the expected view's
        // document.
        Segmal::ReadOnlyPart* made = nullptr;
        emit opener->browserExtension()->createNewWindow({}, args, {}, made);
        ASSERT_EQ(window->views().size(), viewCount) << name;
        EXPECT_EQ(made, window->views()[viewIndex]->document()) << name;
    }
}

} // namespace

// One window: its properties, dialogs, timers and companions, and the windows that it opens.
#include "dropin/segmal/browserinterface.h"
#include "dropin/vconfig.h"
#include "dropin/vglobal.h"
#include "mirel/ecma/oxa_proxy.h"
#include "mirel/ecma/oxa_window_timers.h"
#include "oxa/runtime.h"
#include "tests/mirel/ecma/browser.h"
#include "tests/support/images.h"
#include "vylcore/vstandarddirs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace Test;

class HistoryKeeper : public Segmal::BrowserInterface {
    Q_OBJECT
    Q_PROPERTY(uint historyLength MEMBER length)

public:
    explicit HistoryKeeper(MirelPart* part)
        : BrowserInterface(part)
    {
        part->browserExtension()->setBrowserInterface(this);
    }

    uint length = 3;
    QList<int> moves;

public slots:
    void goHistory(int steps) { moves << steps; }
};

namespace {

using ScriptWindow = Browser;

[[nodiscard]] auto limitRunsTo(std::chrono::milliseconds limit)
{
    Oxa::Runtime::setRunLimit(limit);
    return qScopeGuard([] { Oxa::Runtime::setRunLimit(std::chrono::seconds(10)); });
}

// The run-limit tests' host calls outlast the limit, measured from when they start; the coarse clock that the limit
// is read on runs up to a few milliseconds behind.
constexpr std::chrono::milliseconds runLimitForHostCalls = 1s;
constexpr std::chrono::milliseconds longerThanTheRunLimit = runLimitForHostCalls + 50ms;

void setOpenPolicy(int policy)
{
    VConfig config(u"wanderlinrc"_s);
    config.setGroup(u"Java/JavaScript Settings"_s);
    config.writeEntry(u"WindowOpenPolicy"_s, policy);
}

} // namespace

TEST_F(ScriptWindow, AnswersItsNamesInOrder)
{
    show(u"<p id=p>text<a name=status></a>"_s);
    page.expect({
        { "[window === self, top === self, parent === self, opener === null, closed]", "true,true,true,true,false" },
        { "[innerWidth, innerHeight, outerWidth, length, frames.length, history.length]", "800,600,800,0,0,0" },
        { "[frames === frames, location === location, navigator === navigator]", "true,true,false" },
        { "status = 1; defaultStatus = 2; name = 3; [status, defaultstatus, name]", "1,2,3" },
        { "[p.tagName, typeof nothing, Range.END_TO_END, NodeFilter.SHOW_TEXT]", "P,undefined,2,4" },
        { "screen.width > 0 && screen.availHeight > 0 && screen.colorDepth == screen.pixelDepth", "true" },
        { "top = 5; p = 6; [top, p]", "5,6" },
    });
    EXPECT_EQ(page.part()->jsStatusBarText(), u"1");
}

TEST_F(ScriptWindow, ScrollsMovesAndResizesWithinBounds)
{
    show(u"<div id=d style='width: 3000px; height: 3000px'></div>"_s);
    page.expect({
        { "scrollTo(10, 20); scrollBy(1, 2); scrollBy(5); [pageXOffset, pageYOffset]", "11,22" },
        { "scrollBy(0x7fffffff, -0x7fffffff); [pageXOffset > 2000, pageYOffset]", "true,0" },
        // The position is that of the contents as they now are.
        { "scrollTo(0, 2000); d.style.height = '1000px'; pageYOffset", "416" },
        { "resizeTo(100, 200); resizeBy(1, 1); resizeTo(99, 300); resizeBy(0x7fffffff, 0); [outerWidth, outerHeight]",
            "101,201" },
    });
    page.eval("moveTo(30, 40); moveBy(1, 2); moveTo(-1, 0); moveBy(0x7fffffff, 0); moveTo(0, 0x7fffffff)");
    EXPECT_EQ(page.view()->pos(), QPoint(31, 42));
}

TEST_F(ScriptWindow, CallsOnloadOnce)
{
    for (const char* html : {
             "<head><script>var n = 0; window.onload = function () { n++ }</script></head><img src=none>",
             "<head><script>var n = 0; function f() { n++ } onload = f</script></head>x",
             "<body><script>var n = 0; onload = function () { n += 10 }; function f() { n++ } onload = f</script>",
             "<body onload='n++'><script>var n = 0; onload = 'n += 10'</script>",
             "<body><script>var n = 0; (function () { function inner() { n++ } onload = inner })()</script>",
             // The window and the body have one handler between them: whichever is given last is the one.
             "<body onload='n += 10'><script>var n = 0; onload = function () { n++ }</script>",
             "<head><script>var n = 0; onload = function () { n += 10 }</script></head><body onload='n++'>",
             "<head><script>var n = 0; function f() { n += 10 } onload = f</script></head><body onload='n++'>",
             "<body><script>var n = 0; onload = function () { n += 10 }; document.body.setAttribute('onload', 'n++')"
             "</script>",
             "<frameset onload='n += 10'><script>var n = 0; onload = function () { n++ }</script></frameset>",
             "<head><script>var n = 0; onload = function () { n += 10 }</script></head>"
             "<frameset onload='n++'></frameset>",
             "<body onload='n += 10'><script>var n = 0;"
             " (function () { function inner() { n++ } onload = inner })()</script>",
         }) {
        page.load(QString::fromLatin1(html));
        EXPECT_EQ(page.eval("n"), u"1") << html;
    }
}

TEST_F(ScriptWindow, DialogsGiveTheUsersAnswer)
{
    page.expect({ { "[typeof alert(), confirm('sure?'), prompt('who?', 'me')]", "undefined,false," } });
    EXPECT_EQ(boxes.join(u'|'), u"JavaScript:undefined|JavaScript:sure?|Wanderlin: Prompt:who?");
    answer = [](const VMessageBox::Box& box) {
        if (box.input)
            *box.input += u'!';
        return VMessageBox::Yes;
    };
    page.expect({ { "[confirm(1), prompt(1, 'me'), prompt(1)]", "true,me!,!" } });

    // A text of megabytes shows its beginning; one that fits is shown whole.
    boxes.clear();
    page.eval("var big = 'x'; while (big.length < 4000000) big += big; var fits = big.substring(0, 10000);"
              "alert(big); confirm(big); prompt(big, 'me'); alert(fits); alert(fits.substring(1) + '\\ud83d\\ude00')");
    EXPECT_EQ(page.eval("prompt('who?', big) == big + '!'"), u"true"); // The text that the user edits stays whole.
    const QString shown = QString(10000, u'x') + u'\u2026';
    EXPECT_EQ(boxes,
        QStringList({ u"JavaScript:"_s + shown, u"JavaScript:"_s + shown, u"Wanderlin: Prompt:"_s + shown,
            u"JavaScript:"_s + QString(10000, u'x'), u"JavaScript:"_s + QString(9999, u'x') + u'\u2026',
            u"Wanderlin: Prompt:who?"_s }));
}

TEST_F(ScriptWindow, StoppingThePageEndsAScriptThatWaitsInItsDialogs)
{
    show(u"x"_s);
    int shown = 0;
    for (const char* dialog : { "alert('again')", "confirm('again')", "prompt('again', 'x')", "close()" }) {
        new HistoryKeeper(page.part()); // So that close() asks.
        shown = 0;
        answer = [&](const VMessageBox::Box&) {
            if (++shown == 3)
                page.part()->endWaitingScripts();
            return VMessageBox::No;
        };
        page.eval(u"var n = 0; for (;;) { n++; %1 }"_s.arg(QString::fromLatin1(dialog)));
        page.expect({ { "n", "3" } });
    }

    // A timer's script waits in a box of its own within the box of the first.
    answer = [&](const VMessageBox::Box& box) {
        if (box.text == u"outer")
            settle();
        else if (box.text == u"inner" && ++shown == 2)
            page.part()->endWaitingScripts();
        return VMessageBox::No;
    };
    shown = 0;
    page.eval("var outer = 0, inner = 0; setTimeout(\"for (;;) { inner++; alert('inner') }\", 0);"
              "for (;;) { outer++; alert('outer') }");
    page.expect({ { "[outer, inner]", "1,2" } });

    // Another page in the part, such as a frame that its parent sends elsewhere, ends it too: it neither writes into
    // that page nor asks anything more for its own.
    shown = 0;
    answer = [&](const VMessageBox::Box&) {
        if (++shown == 1)
            show(u"<p>y</p>"_s);
        return VMessageBox::No;
    };
    page.eval("for (;;) { confirm('old'); document.body.innerHTML += 'old' }");
    EXPECT_EQ(shown, 1);
    page.expect({ { "document.body.innerHTML.indexOf('old')", "-1" }, { "1 + 1", "2" } });

    // So does the next page of the parent of a frame that was taken out, or the parent's Stop, whether the frame's
    // script waits over the frame or over the parent, and whether the parent took the frame out while the box was open
    // or the frame's script had done so before.
    int frames = 0;
    for (const bool stops : { false, true }) {
        for (const char* before : { "", "p.document.body.innerHTML = ''; alert('out');" }) {
            for (const char* dialog : { "alert('gone')", "p.alert('gone')" }) {
                const QString gone = u"gone%1"_s.arg(++frames);
                home.serve('/' + gone.toUtf8(),
                    u"<script>var p = parent; %1 for (var i = 3; i--;) { %2; p.document.body.innerHTML += 'gone' }"
                    "</script>"_s.arg(QString::fromLatin1(before), QString::fromLatin1(dialog))
                        .toUtf8());
                shown = 0;
                answer = [&](const VMessageBox::Box& box) {
                    if (box.text == u"out")
                        settle(); // The frame is taken out.
                    else if (++shown == 1) {
                        page.eval("document.body.innerHTML = ''");
                        settle();
                        if (stops)
                            page.part()->endWaitingScripts();
                        else
                            show(u"<p>next</p>"_s);
                    }
                    return VMessageBox::No;
                };
                show(u"<iframe src=%1></iframe>"_s.arg(gone));
                ASSERT_TRUE(waitUntil([&] { return shown > 0; })) << dialog;
                settle();
                EXPECT_EQ(shown, 1) << before << dialog << stops;
                page.expect({ { "document.body.innerHTML.indexOf('gone')", "-1" }, { "1 + 1", "2" } });
            }
        }
    }
}

// Its close has begun, and goes on once the user has answered: the later boxes are answered at once, as if cancelled,
// and the script runs on to its end, or until its time is up.
TEST_F(ScriptWindow, APageThatIsBeingClosedShowsOneBoxMore)
{
    const auto limit = limitRunsTo(500ms);
    answer = [](const VMessageBox::Box&) { return VMessageBox::Yes; };
    home.serve("/frame",
        "<body onunload=\"var asked = [confirm('frame'), confirm(2), prompt(3, 'x'), alert(4)];"
        "parent.asked = String(asked); for (;;) confirm(5)\">");
    show(u"<body onunload=\"for (;;) alert('page')\"><iframe src=frame></iframe>"_s);
    ASSERT_TRUE(becomesTrue("frames.length == 1 && frames[0].document.body != null"));
    page.eval("document.body.removeChild(document.body.lastChild)");
    settle();
    EXPECT_EQ(boxes, QStringList { u"JavaScript:frame"_s });
    page.expect({ { "asked", "true,false,," } });
    page.part()->destroyWhenIdle();
    EXPECT_EQ(boxes, (QStringList { u"JavaScript:frame"_s, u"JavaScript:page"_s }));
}

// Each box of a page, a frame's too, goes to the host of the part, which may answer it without showing it: a box that
// is not shown is cancelled, as the boxes of unload handlers are while the program quits without a user.
TEST_F(ScriptWindow, ThePartsHostAnswersItsBoxes)
{
    home.serve("/next", "<p>next");
    home.serve("/frame", "<script>parent.fromFrame = confirm('frame')</script>");
    QStringList unseen;
    QObject::connect(page.part()->browserExtension(), &MirelPartBrowserExtension::pageBoxRequested,
        [&](const VMessageBox::Box& box, std::optional<VMessageBox::ButtonCode>& answer) {
            EXPECT_TRUE(box.modalTo && box.closesWith) << box.text;
            unseen << box.text;
            answer = VMessageBox::No;
        });
    answer = [](const VMessageBox::Box&) { return VMessageBox::Yes; };
    show(u"<body onunload=\"name = [confirm('one'), confirm('two'), prompt('three', 'd')]\"><iframe src=frame>"_s);
    ASSERT_TRUE(becomesTrue("fromFrame === false"));
    page.eval("location = 'next'");
    EXPECT_TRUE(waitUntil([&] { return page.part()->objectName() == u"false,false,"_s; }));
    EXPECT_EQ(unseen, (QStringList { u"frame"_s, u"one"_s, u"two"_s, u"three"_s }));
    EXPECT_TRUE(boxes.isEmpty());
}

// Once the program's event loop has been told to end, no box waits for its answer. A script that asks on and on has
// its time run on meanwhile, and ends, so that the program can. Once that loop has returned, boxes wait for the user
// again, and the user's time is not the script's.
TEST(ScriptDialogs, AScriptThatAsksOnEndsOnceTheProgramEnds)
{
    const auto limit = limitRunsTo(runLimitForHostCalls);
    ScriptedPage page(u"x"_s);
    QTimer user;
    user.callOnTimeout([] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog*>(window) && window->isVisible())
                QCoreApplication::quit();
        }
    });
    user.start(0);
    QTimer::singleShot(0, [&] { page.eval("var n = 0; for (;;) { n++; alert(n) }"); });
    QCoreApplication::exec();
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit); // Those that the boxes asked for as the program ended.
    EXPECT_GT(page.eval("n").toInt(), 1);

    QObject::disconnect(&user, &QTimer::timeout, nullptr, nullptr);
    user.callOnTimeout([] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible()) {
                QThread::msleep(longerThanTheRunLimit.count());
                dialog->reject();
            }
        }
    });
    page.eval("alert(1); alert(2); n = 'answered'");
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    EXPECT_EQ(page.eval("n"), u"answered"_s);
}

TEST(ScriptPrompt, ShowsPlainText)
{
    const ScriptedPage page(u"x"_s);
    QTimer user;
    user.callOnTimeout([] {
        QInputDialog* dialog = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* shown = qobject_cast<QInputDialog*>(window); shown && shown->isVisible())
                dialog = shown;
        }
        if (!dialog)
            return;
        EXPECT_EQ(dialog->findChild<QLabel*>()->textFormat(), Qt::PlainText);
        dialog->setTextValue(dialog->textValue() + u'b');
        dialog->accept();
    });
    user.start(0);
    page.expect({ { "prompt('<b>x</b>', 'a')", "ab" } });
}

TEST_F(ScriptWindow, TimersRunAsOftenAsAsked)
{
    show(uR"(<script>
        var once = 0, chained = 0, ticks = 0, cancelled = 0;
        var ids = [setTimeout('once++', -5), setTimeout('once++', 'soon'), setTimeout(function () {}, 0),
            setTimeout('once++'), setTimeout('once++', 0, 1)];
        clearInterval(setTimeout('cancelled++', 0));
        function step() { clearTimeout(t); if (++chained < 5) t = setTimeout('step()', 0) }
        var t = setTimeout('step()', 0), i = setInterval('if (++ticks == 3) clearTimeout(i)', 0);
        </script>)"_s);
    ASSERT_TRUE(becomesTrue("chained >= 5 && ticks >= 3"));
    settle();
    page.expect({ { "[once, chained, ticks, cancelled]", "2,5,3,0" }, { "ids", "1,2,,," } });
}

TEST_F(ScriptWindow, APageHoldsABoundedNumberOfTimers)
{
    const auto limit = limitRunsTo(std::chrono::minutes(10)); // a busy machine must not end the loop first
    show(u"x"_s);
    const qsizetype most = Oxa::WindowQObject::maxPendingTimers;
    EXPECT_EQ(
        page.eval(u"var ids = []; for (var i = 0; i <= %1; i++) ids.push(setTimeout('1', 1e6));"
                  "[ids.length, ids[%2], typeof ids[%1]]"_s.arg(QString::number(most), QString::number(most - 1))),
        u"%1,%2,undefined"_s.arg(QString::number(most + 1), QString::number(most)));
    page.expect({ { "clearTimeout(ids[0]); [typeof setTimeout('1', 1e6), typeof setInterval('1', 1e6)]",
        "number,undefined" } });
}

// Each timer keeps its code: the timers of a page and of its frames hold a bounded amount of it in all.
TEST_F(ScriptWindow, APageHoldsABoundedAmountOfTimerCode)
{
    home.serve("/frame", "<p>f");
    show(u"<iframe name=f src=frame></iframe>"_s);
    ASSERT_TRUE(becomesTrue("frames.length == 1 && f.document.body != null"));
    const qsizetype eighth = Oxa::WindowQObject::maxPendingCode / 8;
    EXPECT_EQ(page.eval(u"var code = '1;'; while (code.length < %1) code += code; var ids = [];"
                        "for (var i = 0; i < 9; i++) ids.push((i % 2 ? f : window).setTimeout(code, 1e6));"
                        "[code.length, typeof ids[7], typeof ids[8], typeof setTimeout('1', 1e6),"
                        " typeof f.setTimeout('1', 1e6)]"_s.arg(QString::number(eighth))),
        u"%1,number,undefined,undefined,undefined"_s.arg(QString::number(eighth)));
    page.expect({ { "clearTimeout(ids[0]); [typeof f.setInterval(code, 1e6), typeof setInterval('1', 1e6)]",
        "number,undefined" } });
    // The page shown next has the whole of it, while the timers of the one before still wait to go.
    show(
        u"<script>var code = '1;'; while (code.length < %1) code += code; var kinds = [];"
        "for (var i = 0; i < 9; i++) kinds.push(typeof setTimeout(code, 1e6))</script>"_s.arg(QString::number(eighth)));
    page.expect({ { "kinds", "number,number,number,number,number,number,number,number,undefined" } });
}

// What a script that runs too long has set going, itself or in the handlers that it calls, stops with it; what other
// scripts set goes on.
TEST_F(ScriptWindow, AScriptStoppedForItsTimeLeavesNoTimersBehind)
{
    const auto limit = limitRunsTo(100ms);
    show(uR"~(<script>var kept = 0, ticks = 0, hits = 0; setTimeout('kept++', 0);
        setInterval('ticks++; for (;;);', 0)</script>
        <script>for (;;) { setTimeout('hits++', 0); setInterval('hits++', 0) }</script>
        <p id=p onclick="setTimeout('hits++', 0)"><script>var click = document.createEvent('HTMLEvents');
        click.initEvent('click', false, false); for (;;) document.getElementById('p').dispatchEvent(click)</script>)~"_s);
    ASSERT_TRUE(becomesTrue("kept == 1 && ticks == 1"));
    settle();
    page.expect({ { "[kept, ticks, hits]", "1,1,0" } });
}

// A run that begins while a script waits for the user in a box, as a timer's does, is not that script's: when the
// script is stopped for its time, the timers of such runs go on, and so does a repeating timer whose code showed the
// box in which a script was stopped.
TEST(ScriptTimers, RunsDuringABoxAreNotTheStoppedScriptsOwn)
{
    const auto limit = limitRunsTo(100ms);
    ScriptedPage page(u"<script>var ticks = 0; function tick() { ticks++; setTimeout('tick()', 0) } tick()</script>"_s);
    const auto ticks = [&] { return page.eval("ticks").toInt(); };
    int ticksToWaitFor = -1;
    QTimer user;
    user.callOnTimeout([&] {
        QMessageBox* box = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* shown = qobject_cast<QMessageBox*>(window); shown && shown->isVisible())
                box = shown;
        }
        if (!box)
            return;
        if (box->text() == u"stopped after the box") {
            if (ticksToWaitFor < 0)
                ticksToWaitFor = ticks() + 3;
            if (ticks() < ticksToWaitFor)
                return;
        } else {
            page.eval("for (;;);");
        }
        box->button(QMessageBox::Ok)->click();
    });
    user.start(0);

    page.eval("alert('stopped after the box'); for (;;);");
    const int seen = ticks();
    EXPECT_TRUE(waitUntil([&] { return ticks() > seen + 3; }));

    page.eval("var shown = 0; setInterval(\"if (++shown == 1) alert('a script is stopped in the box')\", 0)");
    EXPECT_TRUE(waitUntil([&] { return page.eval("shown").toInt() > 3; }));
}

// Timers that together run long leave the loop to what arrived meanwhile, as the user's keys and clicks, and go on
// after it in the order they came due; those of a page that goes do not run in the next.
TEST_F(ScriptWindow, LongTimersLetWhatArrivesMeanwhileIn)
{
    const auto limit = limitRunsTo(std::chrono::minutes(10)); // a busy machine must not end the runs first
    show(u"x"_s);
    const QString longRun = uR"(var ran = []; function run(i) {
        ran.push(i); window.status = i; var end = new Date().getTime() + %1; while (new Date().getTime() < end);
        } for (var i = 0; i < 6; i++) setTimeout('run(' + i + ')', 0))"_s.arg(
        (Oxa::WindowQObject::passBudget + 10ms).count());
    std::function<void()> meanwhile;
    QObject::connect(page.part(), &MirelPart::setStatusBarText, page.part(), [&] {
        if (meanwhile)
            QMetaObject::invokeMethod(qApp, std::exchange(meanwhile, nullptr), Qt::QueuedConnection);
    });

    QString ranBefore;
    meanwhile = [&] { ranBefore = page.eval("ran.join()"); };
    page.eval(longRun);
    ASSERT_TRUE(becomesTrue("ran.length == 6"));
    EXPECT_EQ(ranBefore, u"0"_s);
    page.expect({ { "ran", "0,1,2,3,4,5" } });

    meanwhile = [&] { show(u"<script>var ran = []; function run(i) { ran.push(i) }</script>"_s); };
    page.eval(longRun);
    ASSERT_TRUE(waitUntil([&] { return !meanwhile; }));
    settle();
    page.expect({ { "ran.length", "0" } });
}

// A timer that waited for its turn and shows a box lets the timers that wait after it run while the box is open.
TEST_F(ScriptWindow, TimersThatWaitRunWhileOneOfThemShowsABox)
{
    const auto limit = limitRunsTo(std::chrono::minutes(10));
    show(u"x"_s);
    QString duringTheBox;
    answer = [&](const VMessageBox::Box&) {
        for (int turn = 0; turn < 100 && page.eval("after") != u"1"_s; ++turn)
            settle(); // The box's own loop.
        duringTheBox = page.eval("after");
        return VMessageBox::Ok;
    };
    page.eval(
        uR"~(var after = 0; setTimeout('var end = new Date().getTime() + %1; while (new Date().getTime() < end);', 0);
        setTimeout("alert('waited')", 0); setTimeout('after++', 0))~"_s.arg(
            (Oxa::WindowQObject::passBudget + 10ms).count()));
    ASSERT_TRUE(waitUntil([&] { return !duringTheBox.isEmpty(); }));
    EXPECT_EQ(duringTheBox, u"1"_s);
}

TEST_F(ScriptWindow, TimersEndWithTheirPage)
{
    show(u"<body onunload='setTimeout(\"hit = 2\", 0)'><script>setInterval('hit = 1', 10)</script>"_s);
    ASSERT_TRUE(becomesTrue("hit == 1"));
    const QString next = u"<script>setTimeout('waited = true', 50)</script>"_s;
    show(next);
    ASSERT_TRUE(becomesTrue("waited"));
    page.expect({ { "typeof hit", "undefined" } });

    // The page is replaced while its timer's script waits in a dialog.
    answer = [&](const VMessageBox::Box&) {
        show(next);
        return VMessageBox::No;
    };
    page.eval("setTimeout(\"alert(); setTimeout('hit = 3', 0)\", 0); waited = false");
    ASSERT_TRUE(becomesTrue("waited"));
    settle();
    page.expect({ { "typeof hit", "undefined" } });
}

TEST_F(ScriptWindow, LocationGivesThePartsOfTheUrl)
{
    page.load(u"x"_s, u"http://h:8080/a/b.html?q=1#top"_s);
    page.expect({
        { "with (location) [protocol, host, hostname, port, pathname, search, hash]",
            "http:,h:8080,h,8080,/a/b.html,?q=1,top" },
        { "location == 'http://h:8080/a/b.html?q=1#top' && location.toString() == location.href", "true" },
        { "location.foo = 1; location.reload = 2; [location.foo, location.reload]", "1,2" },
    });
    page.load(u"x"_s, u"http://h?q"_s);
    page.expect({ { "[location.href, location.pathname, location.host, location.port]", "http://h/?q,/,h," } });
}

TEST_F(ScriptWindow, WritingTheLocationAsksForTheChangedUrl)
{
    page.part()->browserExtension()->disconnect(SIGNAL(openURLRequestDelayed(VURL, Segmal::URLArgs)));
    QString requested;
    QObject::connect(page.part()->browserExtension(), &Segmal::BrowserExtension::openURLRequestDelayed,
        [&](const VURL& url) { requested = url.url(); });
    page.load(u"<base target=other>x"_s, u"http://h:81/a/b?q#r"_s);
    const ScriptedPage::Case cases[] = {
        { "location = 'c'; location = 'd'", "http://h:81/a/c" },
        { "location.href = '/e'", "http://h:81/e" },
        { "location.replace('f')", "http://h:81/a/f" },
        { "location.reload()", "http://h:81/a/b?q#r" },
        { "location.host = 'i:82'", "http://i:82/a/b?q#r" },
        { "location.host = 'i'", "http://i/a/b?q#r" },
        { "location.hostname = 'i'", "http://i:81/a/b?q#r" },
        { "location.port = 'x'", "http://h/a/b?q#r" },
        { "location.pathname = 'p'", "http://h:81/p?q#r" },
        { "location.protocol = 'https:'", "https://h:81/a/b?q#r" },
        { "location.search = 's=1'", "http://h:81/a/b?s=1#r" },
        { "location = ' \\n c2\\t'", "http://h:81/a/c2" },
        { "location.href = '  /e2  '", "http://h:81/e2" },
        { "location.replace(' f2 ')", "http://h:81/a/f2" },
        { "document.location = '\\r\\ng '", "http://h:81/a/g" },
        { "location.href = 'h\\n2.ht\\r\\nml?x=1&\\ty=2'", "http://h:81/a/h2.html?x=1&y=2" },
        // The characters up to carriage return go, as from a link; the ones after it, blanks and escapes stay.
        { "location.replace('m\\u000b\\u000c\\u00001.html')", "http://h:81/a/m1.html" },
        { "window.location = 'n\\u000e o%0A.html'", "http://h:81/a/n%0E%20o%0A.html" },
    };
    for (const auto& [code, url] : cases) {
        requested.clear();
        page.eval(code);
        ASSERT_TRUE(waitUntil([&] { return !requested.isEmpty(); })) << code;
        EXPECT_EQ(requested.toStdString(), url) << code;
    }
    page.eval("location = 'javascript:void(ran = 7 % 4 ? \"a #b\" : 0)'");
    EXPECT_TRUE(becomesTrue("ran == 'a #b'"));
    page.eval("location = '  javascript:void(spaced = 1)'");
    EXPECT_TRUE(becomesTrue("spaced == 1"));
    // A line break inside the code goes too, as it does from a link, here from within a string.
    page.eval("location = 'javascript:void(joined = \"a\\nb\")'");
    EXPECT_TRUE(becomesTrue("joined == 'ab'"));
}

TEST_F(ScriptWindow, WritingTheHashOnlyScrolls)
{
    show(u"<div style='height: 2000px'></div><a name=end>x</a><div style='height: 2000px'></div>"_s);
    page.eval("location.hash = '#end'");
    ASSERT_TRUE(becomesTrue("pageYOffset > 1900"));
    EXPECT_EQ(page.part()->url().url(), home.url(u"/#end"_s).url());
    // The same address again goes back to the place.
    page.eval("scrollTo(0, 0); location.href = location.href");
    ASSERT_TRUE(becomesTrue("pageYOffset > 1900"));
    // "#" alone goes to the top, from a place or from none.
    for (const char* code : { "location = '#'", "scrollTo(0, 900); location = '#'" }) {
        page.eval(code);
        ASSERT_TRUE(becomesTrue("pageYOffset == 0")) << code;
        EXPECT_EQ(page.part()->url().url(), home.url(u"/"_s).url()) << code;
    }
    EXPECT_TRUE(home.requests().isEmpty());
}

// A page that moves to the place it was opened at as it starts would otherwise load itself without end.
TEST_F(ScriptWindow, MovingToThePlaceThePageIsAtLeavesThePage)
{
    const struct {
        const char* url;
        const char* code;
    } cases[] = {
        { "/#end", "location.hash = 'end'" },
        { "/#end", "location.hash = '#end'" },
        { "/", "location.hash = ''" },
        { "/", "location.hash = '#'" },
        { "/#a%20b", "location.hash = 'a b'" },
        { "/#end", "location.href = location.href" },
        { "/#end", "location.href = '#end'" },
        { "/#end", "location = '#end'" },
        { "/#end", "location.replace('#end')" },
        { "/#end", "document.location = '#end'" },
        { "/#a%20b", "location = '#a b'" },
        { "/", "location.href = '#'" },
        { "/", "location = ' #'" },
        { "/", "window.location = '#'" },
        { "/", "document.location = '#'" },
        { "/", "location.replace('#')" },
    };
    for (const auto& [url, code] : cases) {
        page.load(u"<p id=p>x</p><a name=end>x</a>"_s, home.url(QString::fromLatin1(url)).url());
        page.eval("document.getElementById('p').innerHTML = 'kept'");
        page.eval(code);
        settle();
        EXPECT_TRUE(page.part()->isComplete()) << code;
        EXPECT_EQ(page.part()->url().url(), home.url(QString::fromLatin1(url)).url()) << code;
        page.expect({ { "document.getElementById('p').innerHTML", "kept" } });
        EXPECT_TRUE(home.requests().isEmpty()) << url << " " << code;
    }
}

TEST_F(ScriptWindow, HistoryAndClosingAskTheHost)
{
    const auto* keeper = new HistoryKeeper(page.part());
    page.expect({ { "with (history) { back(); forward(); go(-2.5); go(); length }", "3" } });
    EXPECT_EQ(keeper->moves, (QList { -1, 1, -2, 0 }));

    page.eval("close()");
    settle();
    ASSERT_TRUE(page.part());
    EXPECT_EQ(boxes, QStringList { u"Confirmation required:Close window ?"_s });
    answer = [](const VMessageBox::Box&) { return VMessageBox::Yes; };
    page.eval("close(); close()");
    EXPECT_TRUE(waitUntil([&] { return !page.part(); }));
}

// Only a window closes: a frame stays in its page, whoever calls and whatever it shows, and nothing is asked; the
// frame's script still closes its top.
TEST_F(ScriptWindow, AFrameDoesNotCloseItself)
{
    home.serve("/a", "<p>a<script>setTimeout('close()', 0)</script>");
    home.serve("/red.png", plainImage(20, 20, Qt::red), "image/png");
    new HistoryKeeper(page.part());
    answer = [](const VMessageBox::Box&) { return VMessageBox::Yes; };
    for (const char* frames : { "<iframe name=f src=a></iframe><iframe name=g src=red.png></iframe>",
             "<frameset rows='50%,*'><frame name=f src=a><frame name=g src=red.png></frameset>" }) {
        show(QString::fromLatin1(frames));
        ASSERT_TRUE(waitUntil([&] { return page.part()->isComplete(); })) << frames;
        page.eval("f.close(); g.close(); f.setTimeout('self.close()', 0)");
        settle();
        page.expect(
            { { "[f.closed, g.closed, f.document.body.innerHTML.length > 0, frames.length]", "false,false,true,2" } });
    }
    EXPECT_TRUE(boxes.isEmpty());
    page.eval("f.setTimeout('top.close()', 0)");
    EXPECT_TRUE(waitUntil([&] { return !page.part(); }));
    EXPECT_EQ(boxes, QStringList { u"Confirmation required:Close window ?"_s });
}

// A frame's history is its top's, whether the frame shows a page or a picture.
TEST_F(ScriptWindow, AFrameAsksTheHostOfItsTop)
{
    home.serve("/red.png", plainImage(20, 20, Qt::red), "image/png");
    home.serve("/a", "<p>a");
    const auto* keeper = new HistoryKeeper(page.part());
    show(u"<iframe name=f src=red.png></iframe><iframe name=g src=a></iframe>"_s);
    ASSERT_TRUE(waitUntil([&] { return page.part()->isComplete(); }));
    page.expect({ { "[f.history.length, g.history.length]", "3,3" } });
    page.eval("f.history.back(); g.history.forward()");
    EXPECT_EQ(keeper->moves, (QList { -1, 1 }));
}

TEST_F(ScriptWindow, AnOpenedWindowKnowsItsOpenerAndClosesUnasked)
{
    home.serve("/p.html", "<script>var v = 1</script>");
    home.serve("/q.html", "<script>var v = 2</script>");
    show(u"<script>var w = open('p.html', 'n', ' Width=300,height = 200,,location=no,status,left=x')</script>"_s);
    ASSERT_TRUE(becomesTrue("w.v == 1"));
    EXPECT_EQ(QRect(windowArgs.x, windowArgs.y, windowArgs.width, windowArgs.height), QRect(0, -1, 304, 204));
    EXPECT_TRUE(windowArgs.statusBarVisible && !windowArgs.toolBarsVisible);

    page.eval("w.location = 'q.html'");
    ASSERT_TRUE(becomesTrue("w.v == 2"));
    windows.back().expect({ { "[name, opener.w.self === self]", "n,true" } });
    new HistoryKeeper(windows.back().part());
    page.eval("var kept = [w.alert, w.open, w.close, w.scrollTo, w.setTimeout, w.history.go, w.location.reload,"
              "w.navigator.javaEnabled], objects = [w.frames, w.location, w.history, w.screen]; w.close()");
    ASSERT_TRUE(becomesTrue("w.closed"));
    page.expect({
        { "for (var i = 0; i < kept.length; i++) kept[i]('1', 1); i", "8" },
        { "[objects[0].length, objects[1].href, objects[2].length, objects[3].width > 0]", ",,0,true" },
    });
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(ScriptWindow, OpenTakesTheUrlWithoutItsBlanksAndLineBreaks)
{
    home.serve("/p.html", "<script>var v = 1</script>");
    show(u"<script>var w = open(' \\tp.\\nhtml\\n', 'n'), b = open('  ', 'm')</script>"_s);
    ASSERT_TRUE(becomesTrue("w.v == 1"));
    page.expect({ { "[w.location.pathname, b.location.href]", "/p.html," } });
}

// A page that opens a window and at once gives it the place that it means, as pickers in a popup do.
TEST_F(ScriptWindow, AWindowSentElsewhereAsItOpensLoadsTheLaterPlace)
{
    home.serve("/p.html", "<script>var v = 1</script>");
    home.serve("/q.html", "<script>var v = location.search</script>");
    // A window without a page has no address that replace() could resolve a relative one against.
    const QString sends[] = { u"w.location.href = 'q.html?a'"_s, u"w.location = 'q.html?a'"_s,
        u"w.location.replace('%1')"_s.arg(home.url(u"/q.html?a"_s).url()) };
    for (const QString& send : sends) {
        show(u"<script>var w = open('p.html', 'n%1'); %2</script>"_s.arg(QString::number(windows.size()), send));
        ASSERT_TRUE(becomesTrue("!!w.v")) << send.toStdString();
        settle();
        page.expect({ { "w.v", "?a" } });
        EXPECT_TRUE(home.requestsFor("/p.html").isEmpty()) << send.toStdString();
    }
    // Parts of an address have no page to apply to yet, and a script URL goes nowhere: the window loads what it was
    // opened with.
    for (const char* send : { "w.location.hash = 'x'", "w.location.search = '?b'", "w.location.reload()",
             "w.location = 'javascript:void(0)'", "w.location.href = ' javascript:void(0)'",
             "w.location.replace('JavaScript:void(0)')", "open('javascript:void(0)', w.name)" }) {
        show(u"<script>var w = open('p.html', 'n%1'); %2</script>"_s.arg(
            QString::number(windows.size()), QLatin1StringView(send)));
        EXPECT_TRUE(becomesTrue("w.v == 1")) << send;
    }
}

TEST_F(ScriptWindow, ABlankWindowBelongsToItsOpenerUntilItHasAPage)
{
    abroad.hold("/");
    show(u"<script>var w = open(); w.x = 1; w.alert('hi'); open('javascript:opener.ran = true')</script>"_s);
    page.expect({ { "[w.x, w.location.href]", "1," } });
    EXPECT_TRUE(becomesTrue("ran"));

    page.eval(u"w.location = '%1'"_s.arg(abroad.url().url()));
    ASSERT_TRUE(waitUntil([&] { return !abroad.held().isEmpty(); }));
    page.eval("w.location = 'javascript:hit = 1'");
    abroad.held().first().reply("x");
    windows.front().waitUntilSettled();
    settle();
    windows.front().expect({ { "typeof hit + typeof x", "undefinedundefined" } });
}

TEST_F(ScriptWindow, AnOpenedWindowIsTheSameBeforeAndAfterItsPage)
{
    home.serve("/p", "<script>opener.back = window</script>");
    show(u"<script>var w = open('p', 'n')</script>"_s);
    ASSERT_TRUE(becomesTrue("typeof back == 'object'"));
    page.expect({
        { "[back === w, w == back, open('', 'n') === w, w.opener === self]", "true,true,true,true" },
        { "[w === self, w == opener, back != w]", "false,false,false" },
    });
    page.eval("w.close()");
    ASSERT_TRUE(becomesTrue("w.closed"));
    page.expect({ { "[back === w, w == back, back === self]", "true,true,false" } });
}

TEST_F(ScriptWindow, OpenLeavesAnExistingWindowItsOwn)
{
    home.serve("/p", "<script>var v = 1</script>");
    show(u"x"_s);
    page.expect({
        { "name = 'main'; [open('', 'main') === self, opener === null]", "true,true" },
        { "open('', '_parent') === self && open('p', '_TOP') === self", "true" },
    });
    EXPECT_TRUE(becomesTrue("v == 1"));
    EXPECT_TRUE(windows.empty());
}

TEST_F(ScriptWindow, OpenObeysThePolicyAndGuardsLocalFiles)
{
    show(u"x"_s);
    page.expect({ { "typeof open('file:/etc/passwd')", "undefined" } });
    setOpenPolicy(2);
    page.expect({ { "typeof open()", "undefined" } });
    setOpenPolicy(1);
    page.expect({ { "typeof open()", "undefined" } });
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0].startsWith(u"Security Warning") && boxes[1].startsWith(u"Confirmation: Javascript Popup"));
    EXPECT_TRUE(windows.empty());
    answer = [](const VMessageBox::Box&) { return VMessageBox::Yes; };
    page.expect({ { "typeof open()", "object" } });
}

// A page that is being closed asks at most once, and opening a window is one of its questions; nor does it tell of a
// link to a local file after that.
TEST_F(ScriptWindow, APageThatIsBeingClosedAsksOnceToOpenAWindow)
{
    setOpenPolicy(1);
    home.serve("/frame",
        "<body onunload=\"for (var i = 0; i < 3; ++i) open('p.html'); var f = document.createElement('iframe'); "
        "f.src = 'file:///x'; document.body.appendChild(f); document.body.offsetWidth; parent.asked = confirm(4)\">");
    show(u"<iframe src=frame></iframe>"_s);
    ASSERT_TRUE(becomesTrue("frames.length == 1 && frames[0].document.body != null"));
    page.eval("document.body.removeChild(document.body.lastChild)");
    settle();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(u"Confirmation: Javascript Popup"));
    page.expect({ { "asked", "false" } });
}

// A loop cannot ask for ever: what the user has refused, the run is refused at once, while its clock runs on; and
// stopping the page during a question ends the script there.
TEST_F(ScriptWindow, ARunIsNotAskedAgainWhatTheUserRefused)
{
    const auto limit = limitRunsTo(200ms);
    show(u"<form id=f action='file:///x'></form><input id=i onfocus=\"open('file:///x')\">"_s);
    const struct {
        int policy;
        const char* request;
        const char* caption;
    } cases[] = {
        { 0, "open('file:///x')", "Security Warning" },
        { 0, "f.submit()", "Security Warning" },
        { 0, "i.blur(); i.focus()", "Security Warning" }, // Asked by a handler that the run sets off.
        { 1, "open('/')", "Confirmation: Javascript Popup" },
    };
    for (const auto& [policy, request, caption] : cases) {
        setOpenPolicy(policy);
        const QString loop = u"var n = 0; for (;;) { n++; %1 }"_s.arg(QString::fromLatin1(request));
        for (int run = 1; run <= 2; ++run) {
            boxes.clear();
            page.eval(loop);
            ASSERT_EQ(boxes.size(), 1) << request;
            EXPECT_TRUE(boxes[0].startsWith(QString::fromLatin1(caption))) << boxes[0];
            page.expect({ { "n > 1", "true" } });
        }

        answer = [&](const VMessageBox::Box& box) {
            EXPECT_EQ(box.modalTo, page.view());
            const QPointer closer(box.closesWith);
            page.part()->endWaitingScripts();
            EXPECT_TRUE(box.closesWith && !closer);
            return VMessageBox::No;
        };
        page.eval(loop);
        page.expect({ { "n", "1" } });
        answer = [](const VMessageBox::Box&) { return VMessageBox::No; };
    }

    // A yes is not remembered.
    boxes.clear();
    answer = [](const VMessageBox::Box&) { return VMessageBox::Yes; };
    page.eval("for (var i = 0; i < 3; i++) open()");
    EXPECT_EQ(boxes.size(), 3);
}

// A run, with the runs that it sets off, opens no more windows than a person could use. The rest are refused as the
// policy "deny" refuses them, and the user is told once, in the status bar of the window that was opened last. The
// next run may open windows again.
TEST_F(ScriptWindow, ARunOpensABoundedNumberOfWindows)
{
    const auto limit = limitRunsTo(runLimitForHostCalls); // The host makes twenty windows in it on a slow machine.
    home.serve("/p.html", "<p>x");
    QStringList status;
    const QObject listening; // The windows outlive the test's body, and go on telling their status as they close.
    QObject::connect(page.part()->browserExtension(),
        qOverload<const VURL&, const Segmal::URLArgs&, const Segmal::WindowArgs&, Segmal::ReadOnlyPart*&>(
            &Segmal::BrowserExtension::createNewWindow),
        &listening, [&](const VURL&, const Segmal::URLArgs&, const Segmal::WindowArgs&, Segmal::ReadOnlyPart*& part) {
            QObject::connect(
                part, &Segmal::Part::setStatusBarText, &listening, [&](const QString& text) { status << text; });
        });
    show(u"<input id=i onfocus=\"for (var k = 0; k < 10; k++) open('p.html')\">"_s);
    const QString refused = u"A script was refused the windows that it opened beyond 20."_s;

    page.expect({ { "var n = 0; for (;;) { if (typeof open('p.html?' + n) == 'object') n++ }", "" } });
    EXPECT_EQ(windows.size(), 20U);
    // It comes once the window has loaded, whose lines would cover it.
    EXPECT_TRUE(waitUntil([&] { return status.count(refused) == 1; }));
    page.expect({
        { "n", "20" },
        { "for (var k = 0; k < 15; k++) open('p.html'); i.focus(); typeof open('p.html')", "undefined" },
        { "typeof open('p.html')", "object" },
    });
    EXPECT_EQ(windows.size(), 41U);
    EXPECT_TRUE(waitUntil([&] { return status.count(refused) == 2; }));
    settle();
    EXPECT_EQ(status.count(refused), 2);
}

// Pages that open windows as they load, each in a run of its own, stop at as many windows as could be open at once;
// a window that closes leaves room for another.
TEST_F(ScriptWindow, WindowsThatOpenWindowsStopAtABoundedNumber)
{
    home.serve("/p.html", "<body onload=\"open('p.html'); open('p.html')\">");
    show(u"<script>open('p.html')</script>"_s);
    const auto allLoaded = [&] {
        return std::all_of(
            windows.begin(), windows.end(), [](const ScriptedPage& window) { return window.part()->isComplete(); });
    };
    const size_t most = Oxa::ScriptProxy::maxOpenWindowsOfFamily;
    EXPECT_TRUE(waitUntil([&] { return windows.size() >= most && allLoaded(); }));
    settle();
    EXPECT_EQ(windows.size(), most);
    windows.pop_front();
    page.expect({ { "typeof open()", "object" }, { "typeof open()", "undefined" } });
}

// A frame's windows count with those of its top window, a window or frame that is there already adds none, and each
// window that closes, whichever closes it, leaves room for one.
TEST_F(ScriptWindow, EachWindowThatScriptsOpenCountsOnceInTheFamilyOfItsTop)
{
    home.serve("/frame", "<p>f");
    show(u"<iframe name=f src=frame></iframe>"_s);
    ASSERT_TRUE(becomesTrue("frames.length == 1 && f.document.body != null"));
    const Oxa::ScriptProxy& family = Oxa::ScriptProxy::of(page.part());
    page.eval("var w = f.open('', 'n'), m = w.open('', 'm')");
    EXPECT_EQ(family.openWindowsOfFamily(), 2);
    page.eval("open('', 'n'); open('', 'f'); f.open('', '_top'); f.open('', '_parent'); w.open('', '_self'); "
              "m.open('', 'n')");
    EXPECT_EQ(windows.size(), 2U);
    EXPECT_EQ(family.openWindowsOfFamily(), 2);

    // A new page in a window leaves its count as it was.
    page.eval("m.location = 'frame'");
    ASSERT_TRUE(becomesTrue("m.document.body != null"));
    MirelPart* frame = qobject_cast<MirelPart*>(page.part()->findFrame(u"f"_s));
    ASSERT_TRUE(frame);
    for (int run = 0; run < 3; ++run)
        ScriptedPage::evalIn(frame, u"for (var i = 0; i < 16; i++) k = open()"_s);
    EXPECT_EQ(family.openWindowsOfFamily(), Oxa::ScriptProxy::maxOpenWindowsOfFamily);
    page.expect({
        { "[typeof open(), typeof f.open(), typeof w.open(), typeof m.open()]",
            "undefined,undefined,undefined,undefined" },
        { "[open('', 'f') === f, f.open('', '_top') === self]", "true,true" },
    });

    // The opener goes first, and the window that it opened goes on counting. Then a window closes itself, and an
    // opener closes another.
    page.eval("w.close()");
    ASSERT_TRUE(becomesTrue("w.closed"));
    page.expect({ { "[typeof m.open(), typeof open()]", "object,undefined" } });
    ScriptedPage& last = windows.back();
    last.eval("close()");
    ScriptedPage::evalIn(frame, u"k.close()"_s);
    ASSERT_TRUE(waitUntil([&] { return !last.part(); }) && becomesTrue("f.k.closed"));
    EXPECT_EQ(family.openWindowsOfFamily(), Oxa::ScriptProxy::maxOpenWindowsOfFamily - 2);
    page.expect({ { "[typeof open(), typeof f.open(), typeof open()]", "object,object,undefined" } });
}

// The time that the host takes to make each window counts: of three, only the first is made. It takes longer than
// the limit from its own start, so the run's time is up after it however late it started; the limit leaves a slow
// machine plenty of time to reach it.
TEST_F(ScriptWindow, OpeningWindowsCountsAgainstTheRunLimit)
{
    home.serve("/p.html", "<p>x");
    const auto limit = limitRunsTo(runLimitForHostCalls);
    QObject::connect(page.part()->browserExtension(),
        qOverload<const VURL&, const Segmal::URLArgs&, const Segmal::WindowArgs&, Segmal::ReadOnlyPart*&>(
            &Segmal::BrowserExtension::createNewWindow),
        [] { QThread::msleep(longerThanTheRunLimit.count()); });
    show(u"<script>for (var i = 0; i < 3; ++i) open('p.html')</script>"_s);
    EXPECT_EQ(windows.size(), 1U);
}

// Where the program answers the boxes itself, no user's time is left out: of three, only the first is shown.
TEST_F(ScriptWindow, BoxesThatNoUserAnswersCountAgainstTheRunLimit)
{
    const auto limit = limitRunsTo(runLimitForHostCalls);
    answer = [](const VMessageBox::Box&) {
        QThread::msleep(longerThanTheRunLimit.count());
        return VMessageBox::No;
    };
    show(u"<script>for (var i = 0; i < 3; ++i) alert('again')</script>"_s);
    EXPECT_EQ(boxes.size(), 1);
}

TEST_F(ScriptWindow, ClosesOnlyWhenItsScriptHasFinished)
{
    show(u"<script>var w = open()</script>"_s);
    answer = [](const VMessageBox::Box& box) {
        EXPECT_EQ(box.format, Qt::PlainText);
        settle();
        return VMessageBox::No;
    };
    windows.back().expect({ { "close(); alert('<b>x</b>'); k = 1; opener.k = k", "1" } });
    EXPECT_EQ(boxes, QStringList { u"JavaScript:<b>x</b>"_s });
    EXPECT_TRUE(becomesTrue("w.closed && k == 1"));
}

TEST_F(ScriptWindow, NavigatorReadsTheUserAgent)
{
    const ScriptedPage::Case cases[] = {
        { "", "Wanderlin|5.0 (compatible; Wanderlin/2.0.9; X11)|X11|en" },
        { "Mozilla/4.7 (darwin)", "Netscape|4.7 (darwin)|Win32|en" },
        { "MSIE Macintosh", "Microsoft Internet Explorer|MSIE Macintosh|MacPPC|en" },
    };
    for (const auto& [agent, expected] : cases) {
        qputenv("HTTP_USER_AGENT", agent);
        page.expect({ { "with (navigator) [appName, appVersion, platform, language].join('|')", expected } });
    }
    qunsetenv("HTTP_USER_AGENT");
}

TEST_F(ScriptWindow, NavigatorListsPlugins)
{
    page.expect({ { "[navigator.plugins.length, typeof navigator.mimeTypes[0]]", "0,undefined" } });
    const QByteArray info = "number=2\n[0]\nname=A\nmime=a/a\n[1]\nname=B\nfile=b.so\nmime=B/One:x,y:First;;b/two::\n";
    const QString file = writeFile(VGlobal::dirs()->saveLocation("data", u"plughost"_s) + u"/pluginsinfo"_s, info);
    page.expect({
        { "var b = navigator.plugins.B, t = b[0]; [b.filename, b.length, t.type, t.suffixes, t.description]",
            "b.so,2,b/one,x,y,First" },
        { "[typeof navigator.plugins.b, typeof b[2], typeof b['a/a'], b['b/two'].suffixes]",
            "undefined,undefined,undefined," },
        { "with (navigator) [mimeTypes.length, mimeTypes['b/two'].enabledPlugin.name, plugins[0].name]", "3,B,A" },
    });
    EXPECT_EQ(readFile(file), info);
}

#include "window_test.moc"

/*
 * Drives shown pages with made-up mouse, wheel, key and tool tip events and checks what comes out:
 * the DOM events heard, the addresses reported or requested, the scroll position, the cursor and
 * the painted pixels. A test loads a page, sends events to the viewport, the window or the focused
 * widget, lets the event loop run where the effect comes later, and compares a log joined into one
 * string. Tests with frames first wait until their parts have loaded and been laid out, since
 * positions and focus mean nothing before that.
 */
#include "mirel/dom-api/event.h"
#include "mirel/dom-api/htmltextelements.h"
#include "mirel/dom-core/eventimpl.h"
#include "mirel/dom-core/walkcounter.h"
#include "mirel/rendering/renderobject.h"
#include "mirel/rendering/renderwidget.h"
#include "tests/support/handles.h"
#include "tests/support/host.h"
#include "tests/support/images.h"
#include "tests/support/page.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using DOM::EventId;

namespace {

// Without a margin, box a covers y 0 to 99 and box b y 100 to 2099, so the coordinates in the
// tests can be read off directly and the page is tall enough to scroll.
const QString twoBoxes
    = u"<body style='margin:0'><div id=a style='height:100px'></div><div id=b style='height:2000px'></div>"_s;

// The handler is copied into the listener, but whatever it captured by reference must live as long
// as events can reach the node. The final false registers it for the bubbling phase, so a listener
// on an element also hears events from inside it.
void listen(DOM::NodeImpl* node, EventId id, const std::function<void(DOM::EventImpl&)>& handler)
{
    node->addEventListener(
        id, ::Test::makeListener([handler](const DOM::Event& event) { handler(*event.handle()); }), false);
}

// Records "type@id:detail" for the mouse events of the two boxes.
void logMouseEvents(const ::Test::Page& page, QStringList& log)
{
    for (const char* name : { "a", "b" }) {
        for (EventId id : { EventId::MouseDown, EventId::MouseUp, EventId::Click, EventId::MouseOver, EventId::MouseOut,
                 EventId::ViewDoubleClick }) {
            listen(page.element(name), id, [&log, name](DOM::EventImpl& event) {
                // The event for a double click is logged under a word of its own, to set it apart
                // from the two click events around it.
                const QString type = event.id() == EventId::ViewDoubleClick ? u"double"_s : event.type().string();
                log << u"%1@%2:%3"_s.arg(type, QLatin1String(name)).arg(static_cast<DOM::UIEventImpl&>(event).detail());
            });
        }
    }
}

// The bounds of the pixels that differ.
QRect changedBounds(const QImage& before, const QImage& after)
{
    // The rectangle starts empty and grows by one pixel at a time, so two equal pictures give
    // QRect(), which tests compare with to say that nothing changed. Both pictures must have the
    // same size, since the loops take their limits from the first.
    QRect bounds;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (after.pixel(x, y) != before.pixel(x, y))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// One notch down, or to the right.
void turnWheel(MirelView& view, Qt::Orientation orientation = Qt::Vertical)
{
    // 120 units are one notch of an ordinary wheel; the negative sign turns it towards the user,
    // which moves the contents down or to the right.
    const QPoint delta = orientation == Qt::Vertical ? QPoint(0, -120) : QPoint(-120, 0);
    QWheelEvent event({ 5, 5 }, { 5, 5 }, {}, delta, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &event);
}

// Counts the cursor changes of a widget.
class CursorChanges : public QObject {
public:
    explicit CursorChanges(QWidget* widget) { widget->installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        // The comparison adds 1 for a cursor change and 0 for other events.
        count += event->type() == QEvent::CursorChange;
        // False lets the event go on to the widget, so that counting does not alter what is
        // counted.
        return false;
    }

    int count = 0;
};

} // namespace

TEST(ViewMouse, DispatchesHoverClicksAndDoubleClicks)
{
    // Declared before the page, so that it is still there when the page and its listeners are
    // destroyed.
    QStringList log;
    ::Test::Page page(twoBoxes);
    logMouseEvents(page, log);
    QWidget* viewport = page.view()->viewport();
    // Hands over the log and leaves it empty, so that each check sees what happened since the one
    // before.
    const auto take = [&] { return std::exchange(log, {}).join(u' '); };

    // The first move enters box a, the second stays inside it and must log nothing, and the third
    // crosses to box b at y 150, with the mouseout ahead of the mouseover.
    page.moveMouse({ 5, 5 });
    page.moveMouse({ 6, 6 });
    page.moveMouse({ 5, 150 });
    EXPECT_EQ(take(), "mouseover@a:0 mouseout@a:0 mouseover@b:0");

    page.click({ 5, 150 });
    // This call leaves the button down, so the release is sent separately. The pair counts as the
    // second click at that place: the detail is 2 and the double click event follows the click.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, { 5, 150 });
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, { 5, 150 });
    EXPECT_EQ(take(), "mousedown@b:1 mouseup@b:1 click@b:1 mousedown@b:2 mouseup@b:2 click@b:2 double@b:2");

    // Press and release both fall on box b, but 54 px apart: that is a drag, so no click follows,
    // and the detail starts again at 1.
    QTest::mousePress(viewport, Qt::LeftButton, {}, { 6, 150 });
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, { 60, 150 });
    EXPECT_EQ(take(), "mousedown@b:1 mouseup@b:1");

    page.moveMouse({ 5, 5 });
    take();
    // After scrolling, the viewport point (5, 5) lies at y 505 of the page, in box b. The pointer
    // has not moved on screen, yet the next move must report that it left a and entered b.
    page.view()->scrollBy(0, 500);
    page.moveMouse({ 5, 5 });
    EXPECT_EQ(take(), "mouseout@a:0 mouseover@b:0");
}

// As the widget of a disabled input takes no clicks, a disabled button and what it holds run no handlers.
TEST(ViewMouse, ADisabledButtonTakesNoPressesOrClicks)
{
    ::Test::Page page(u"<body style='margin:0'><button id=a disabled style='display:block;height:50px'><span>x</span>"
                      "</button><button id=b style='display:block;height:50px'>y</button></body>"_s);
    QStringList log;
    for (const char* name : { "a", "b" }) {
        // ViewClick is logged as "view" beside the ordinary click, as a disabled button must
        // receive neither.
        for (EventId id :
            { EventId::MouseMove, EventId::MouseDown, EventId::MouseUp, EventId::Click, EventId::ViewClick }) {
            listen(page.element(name), id, [&log, name](DOM::EventImpl& event) {
                log << (event.id() == EventId::ViewClick ? u"view"_s : event.type().string()) + u'@' + name;
            });
        }
    }
    // At y 10 the point lies in the disabled button and at y 66 in the enabled one. The first
    // contributes its mousemove alone to the log, the second the full sequence.
    for (const QPoint point : { QPoint(400, 10), QPoint(400, 66) }) {
        page.moveMouse(point);
        page.click(point);
    }
    EXPECT_EQ(log.join(u' '), "mousemove@a mousemove@b mousedown@b mouseup@b click@b view@b");

    log.clear();
    // Removing the attribute must bring the same button to life without a reload.
    page.element("a")->removeAttribute(DOM::AttrId::Disabled);
    page.moveMouse({ 400, 10 });
    page.click({ 400, 10 });
    EXPECT_EQ(log.join(u' '), "mousemove@a mousedown@a mouseup@a click@a view@a");
}

TEST(ViewMouse, APointerThatLeavesTheViewLeavesWhatItWasOver)
{
    QStringList log;
    ::Test::Page page;
    // The link is the parent of box a, so leaving has to clear the hover state of both.
    page.load(u"<body style='margin:0'><a href=l><div id=a style='height:100px'></div></a><div id=b></div>"_s,
        u"http://h/"_s);
    logMouseEvents(page, log);
    QStringList reported;
    QObject::connect(page.part(), &MirelPart::onURL, [&](const QString& url) { reported << url; });
    // Sends the viewport the event that Qt sends when the pointer goes away, then runs the event
    // loop once so that work put off by the view is done before anything is checked.
    const auto leave = [&] {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(page.view()->viewport(), &event);
        ::Test::runEventLoopTurn();
    };

    page.moveMouse({ 5, 5 });
    leave();
    EXPECT_EQ(log.join(u' '), "mouseover@a:0 mouseout@a:0");
    EXPECT_FALSE(page.element("a")->mouseInside());
    EXPECT_FALSE(page.element("a")->parentNode()->mouseInside());
    // The empty string is the report that no link is under the pointer any more; without it a
    // status bar would go on showing the address.
    EXPECT_EQ(reported, QStringList({ u"l"_s, QString() }));

    // Back at the same point, and a second leave with nothing hovered.
    log.clear();
    // The position equals the last one before the leave. It must count as a new entry even so, and
    // the second leave below must not log another mouseout.
    page.moveMouse({ 5, 5 });
    leave();
    leave();
    EXPECT_EQ(log.join(u' '), "mouseover@a:0 mouseout@a:0");

    // A menu or a dialog over the page holds the pointer for a while; what it was over stays as it is.
    for (const bool modal : { false, true }) {
        log.clear();
        page.moveMouse({ 5, 5 + int(modal) });
        // Menu and dialog are made in both rounds but just one is shown, so the two cases share
        // the checks below.
        QMenu menu;
        QDialog dialog;
        if (modal) {
            dialog.setModal(true);
            dialog.show();
        } else {
            menu.addAction(u"Copy"_s);
            menu.popup({ 0, 0 });
        }
        leave();
        // The log ends with the mouseover: the leave that the popup causes is not taken for the
        // pointer going elsewhere.
        EXPECT_EQ(log.join(u' '), "mouseover@a:0") << modal;
        EXPECT_TRUE(page.element("a")->mouseInside()) << modal;
        // Closing first and leaving again afterwards ends the hover for real, so that the next
        // round begins with a mouseover.
        menu.close();
        dialog.close();
        leave();
    }
}

TEST(ViewMouse, SurvivesListenersThatReplaceThePageOrDestroyThePart)
{
    // Three ways to pull the ground from under an event in progress: a new document, the immediate
    // end of the part, and an end asked for and then carried out by an event loop that runs inside
    // the listener.
    const std::function<void(MirelPart*)> attacks[] = {
        [](MirelPart* part) { part->begin(); },
        [](MirelPart* part) { delete part; },
        [](MirelPart* part) {
            part->destroyWhenIdle();
            ::Test::runEventLoopTurn();
        },
    };
    for (const auto& attack : attacks) {
        // These five events come at different points of the sequence below: over and move with the
        // first move, then the press, the click with the release, and mouseout with the leave.
        for (EventId id :
            { EventId::MouseOver, EventId::MouseMove, EventId::MouseDown, EventId::Click, EventId::MouseOut }) {
            ::Test::Page page(twoBoxes);
            bool attacked = false;
            listen(page.element("a"), id, [&](DOM::EventImpl&) {
                attacked = true;
                attack(page.part());
            });
            page.moveMouse({ 5, 5 });
            for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
                QMouseEvent event(type, QPoint(5, 5), QPoint(5, 5), Qt::LeftButton, {}, {});
                // Once the attack has run, the view may no longer exist, so nothing more is sent
                // to it.
                if (!attacked)
                    QApplication::sendEvent(page.view()->viewport(), &event);
            }
            if (QEvent leave(QEvent::Leave); !attacked) {
                QApplication::sendEvent(page.view()->viewport(), &leave);
                ::Test::runEventLoopTurn();
            }
            // Without this check the test would pass even if the listener under test had never
            // been called.
            EXPECT_TRUE(attacked);
        }
    }
}

TEST(ViewMouse, ChoosesTheCursorAndShowsTitlesAsPlainText)
{
    // Twice the allowed length, so that the tip has to be cut.
    const QString longTitle(2 * VMessageBox::maxTextLength, u'x');
    ::Test::Page page(u"<body style='margin:0'><div title='<img src=x>' style='cursor:wait'>a<b>b</b></div>"
                      "<div style='cursor:pointer'>c</div><div>d</div><div title='"_s
        + longTitle + u"'>e</div>"_s);
    QWidget* viewport = page.view()->viewport();
    // Installed before the first move, so the counts in the table are running totals from the
    // start: 1 after the wait cursor, 2 after the hand, 3 after the arrow.
    const CursorChanges changes(viewport);
    // A cursor that the viewport shows already is not set again.
    const struct {
        int y;
        Qt::CursorShape shape;
        int changes;
    } cases[] = {
        { 5, Qt::WaitCursor, 1 },
        { 6, Qt::WaitCursor, 1 },
        { 15, Qt::PointingHandCursor, 2 },
        { 25, Qt::ArrowCursor, 3 },
        { 26, Qt::ArrowCursor, 3 },
    };
    for (const auto& [y, shape, count] : cases) {
        page.moveMouse({ 5, y });
        EXPECT_EQ(viewport->cursor().shape(), shape) << y;
        EXPECT_EQ(changes.count, count) << y;
    }
    // One that another has set is replaced.
    viewport->setCursor(Qt::CrossCursor);
    // The view has shown the arrow for this element before, but the viewport now has a cross set
    // from outside: it must compare with the real cursor, not with what it last chose.
    page.moveMouse({ 5, 27 });
    EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor);

    // Moves the pointer and asks for a tip at the same point. It returns the text that Qt shows,
    // which is empty when no tip is up.
    const auto tipAt = [&](const QPoint& point) {
        page.moveMouse(point);
        QHelpEvent event(QEvent::ToolTip, point, viewport->mapToGlobal(point));
        QApplication::sendEvent(viewport, &event);
        return QToolTip::text();
    };
    // Letters are 10 px wide here, so x 15 lies on the b element. It has no title itself, and that
    // of the div around it is not used.
    EXPECT_EQ(tipAt({ 15, 5 }), "");
    // The markup in the title is escaped, so the tip shows the characters "<img src=x>" and loads
    // no picture.
    EXPECT_EQ(tipAt({ 5, 5 }), "<p>&lt;img src=x&gt;</p>");
    EXPECT_EQ(tipAt({ 5, 35 }), longTitle.first(VMessageBox::maxTextLength) + u'\u2026'); // Its beginning.
}

// Qt takes a tool tip event that is accepted for a tip shown, and brings up the next tip after the pointer has rested
// for a moment instead of the usual while, so the view accepts only the events for which it shows one.
TEST(ViewMouse, TakesToolTipEventsOnlyForTipsShown)
{
    ::Test::Page page(u"<body style='margin:0'><div title='t'>a<b>b</b></div><div>c</div><div title=''>d</div>"_s);
    QWidget* viewport = page.view()->viewport();
    // At y 15 there is no title and at y 25 an empty one; both leave the event unaccepted. The
    // return to the first line shows that a refused event does not stop the next tip.
    const struct {
        int y;
        bool shown;
    } cases[] = { { 5, true }, { 15, false }, { 25, false }, { 6, true } };
    for (const auto& [y, shown] : cases) {
        page.moveMouse({ 5, y });
        QHelpEvent event(QEvent::ToolTip, { 5, y }, viewport->mapToGlobal(QPoint(5, y)));
        QApplication::sendEvent(viewport, &event);
        EXPECT_EQ(event.isAccepted(), shown) << y;
    }
}

// A tool tip event that the frame or the form control under the pointer leaves goes on to the page around it, which
// shows its own tip only where the pointer is over that page.
TEST(ViewInFrames, TakesToolTipEventsOnlyForTipsShownInFramesAndControls)
{
    ::Test::writeFile(u"plain.html"_s, "<body style='margin:0'><div>a</div><div title=inner>b</div>");
    ::Test::Page page(u"<body style='margin:0'><div title=outer style='height:20px'>o</div><iframe name=f "
                      "src=plain.html frameborder=0 title=frame style='display:block;width:200px;height:100px'>"
                      "</iframe><input title=field><input>"_s);
    MirelPart* frame = page.part()->findFrame(u"f"_s);
    // The frame loads and is laid out by itself; before that the positions mapped below would be
    // wrong.
    ASSERT_TRUE(::Test::waitUntil([&] { return frame->view()->isVisible() && !frame->view()->isLayoutPending(); }));
    ::Test::runEventLoopTurn();
    // Moves through the window, so that Qt finds the frame or field under the point as it does for
    // a real pointer. The text is returned only for an accepted event, because QToolTip::text()
    // may still hold the tip of an earlier call.
    const auto tipAt = [&](QWidget* widget, const QPoint& point) {
        QTest::mouseMove(widget->window()->windowHandle(), widget->mapTo(widget->window(), point));
        ::Test::runEventLoopTurn();
        QHelpEvent event(QEvent::ToolTip, point, widget->mapToGlobal(point));
        QApplication::sendEvent(widget, &event);
        return event.isAccepted() ? QToolTip::text() : QString();
    };
    QWidget* outer = page.view()->viewport();
    QWidget* inner = frame->view()->viewport();
    EXPECT_EQ(tipAt(outer, { 5, 5 }), u"outer"_s);
    // The first line of the frame has no title. The event goes on to the outer page, which must
    // not offer "outer" or the title of the iframe for a point that is over the frame's own page.
    // The same point is tried again after "inner" was shown.
    EXPECT_EQ(tipAt(inner, { 5, 5 }), QString());
    EXPECT_EQ(tipAt(inner, { 5, 15 }), u"inner"_s);
    EXPECT_EQ(tipAt(inner, { 5, 5 }), QString());

    QList<QWidget*> fields;
    // The form controls are real widgets inside the viewport; the first line edit found is
    // expected to be the one with the title.
    for (QWidget* widget : outer->findChildren<QWidget*>()) {
        if (widget->isVisible() && widget->inherits("QLineEdit"))
            fields += widget;
    }
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(tipAt(fields[0], fields[0]->rect().center()), u"field"_s);
    EXPECT_EQ(tipAt(fields[1], fields[1]->rect().center()), QString());
}

TEST(ViewMouse, TakesTheCursorFromAPicture)
{
    ::Test::writeFile(u"c.png"_s, ::Test::plainImage(16, 16, Qt::red));
    ::Test::Page page(u"<body style='margin:0'><div style='cursor:url(c.png)'>a</div>"_s);
    page.moveMouse({ 5, 5 });
    EXPECT_EQ(page.view()->viewport()->cursor().pixmap().size(), QSize(16, 16));

    // The window system takes no cursor of a picture longer than 1024 on either side; such a picture gives the
    // cursor that the element would have without it.
    const struct {
        QSize size;
        Qt::CursorShape plain, link;
    } cases[] = {
        { { 1024, 2 }, Qt::BitmapCursor, Qt::BitmapCursor },
        { { 1025, 2 }, Qt::ArrowCursor, Qt::PointingHandCursor },
        { { 2, 1025 }, Qt::ArrowCursor, Qt::PointingHandCursor },
        { { 2000, 2000 }, Qt::ArrowCursor, Qt::PointingHandCursor },
    };
    for (const auto& [size, plain, link] : cases) {
        // The size is part of the file name, so each case loads a picture of its own.
        const QString name = u"%1x%2.bmp"_s.arg(QString::number(size.width()), QString::number(size.height()));
        ::Test::writeFile(name, ::Test::plainImage(size.width(), size.height(), Qt::red, "bmp"));
        ::Test::Page large(
            u"<body style='margin:0'><div style='cursor:url(%1)'>a<br><a href=x style='cursor:auto'>b</a></div>"_s.arg(
                name));
        QWidget* viewport = large.view()->viewport();
        large.moveMouse({ 5, 5 });
        EXPECT_EQ(viewport->cursor().shape(), plain) << size.width() << "x" << size.height();
        // The br puts the link on the second line, 10 px further down.
        large.moveMouse({ 5, 15 });
        EXPECT_EQ(viewport->cursor().shape(), link) << size.width() << "x" << size.height();
    }
}

// Making the cursor of a picture converts the whole picture: a move that keeps it makes none.
TEST(ViewMouse, MakesTheCursorOfAPictureOnlyWhenAnotherIsShown)
{
    ::Test::writeFile(u"c.png"_s, ::Test::plainImage(16, 16, Qt::red));
    ::Test::writeFile(u"d.png"_s, ::Test::plainImage(8, 8, Qt::blue));
    ::Test::Page page(u"<body style='margin:0'><div style='cursor:url(c.png)'>a</div>"
                      "<div style='cursor:url(c.png)'>b</div><div style='cursor:url(d.png)'>c</div><div>d</div>"_s);
    QWidget* viewport = page.view()->viewport();
    // The counter runs on for the whole process, so the table holds differences from this starting
    // value.
    const uint64_t before = DOM::WalkCounter::cursorPictures();
    // The count rises when the shown picture changes: c.png makes 1 and serves another element
    // that names it, d.png makes 2. The plain line at y 35 makes none but ends the use of d.png,
    // and going back to c.png makes 3, as its cursor was not kept.
    const struct {
        QPoint point;
        int width;
        uint64_t made;
    } cases[] = {
        { { 5, 5 }, 16, 1 },
        { { 6, 6 }, 16, 1 },
        { { 5, 15 }, 16, 1 }, // Another element with the same picture.
        { { 5, 25 }, 8, 2 },
        { { 6, 26 }, 8, 2 },
        { { 5, 35 }, 0, 2 },
        { { 5, 5 }, 16, 3 },
    };
    for (const auto& [point, width, made] : cases) {
        page.moveMouse(point);
        EXPECT_EQ(viewport->cursor().pixmap().width(), width) << point.x() << ',' << point.y();
        EXPECT_EQ(DOM::WalkCounter::cursorPictures() - before, made) << point.x() << ',' << point.y();
    }
}

TEST(ViewMouse, ScrollsTowardsThePointerWhileSelecting)
{
    ::Test::Page page(twoBoxes);
    QWidget* viewport = page.view()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, { 5, 5 });
    // The point is below the viewport, and no further mouse event is sent to the view by the test.
    // The page must keep scrolling by itself as long as the button is down.
    QCursor::setPos(viewport->mapToGlobal(QPoint(5, 700)));
    EXPECT_TRUE(::Test::waitUntil([&] { return page.view()->contentsY() > 200; }));
}

namespace {

// A page of 200 lines, each 10 px high.
QString twoHundredLines()
{
    // Line n covers y 10n to 10n + 9, so the tests find the line under a point by dividing by 10.
    QString html = u"<body style='margin:0'>"_s;
    for (int i = 0; i < 200; ++i)
        html += u"<p style='margin:0'>line %1</p>"_s.arg(i);
    return html;
}

// Presses the button on the page's first line and drags to `held` in the viewport; gives `held` in the window.
QPoint dragFromTheTopTo(::Test::Page& page, QPoint held)
{
    QWidget* viewport = page.view()->viewport();
    QWindow* window = viewport->window()->windowHandle();
    // The events go to the window and not to the viewport, so that Qt keeps sending them to the
    // widget that took the press even when the pointer is outside it. That is why the position has
    // to be mapped.
    const QPoint inWindow = viewport->mapTo(viewport->window(), held);
    QTest::mousePress(window, Qt::LeftButton, {}, viewport->mapTo(viewport->window(), QPoint(15, 5)));
    QTest::mouseMove(window, inWindow);
    // Returned so that the caller can release the button at the same place.
    return inWindow;
}

} // namespace

// The page moves under a pointer held still below the view: the selection goes on to what is under the pointer now.
TEST(ViewMouse, SelectsOnToWhatScrollingBringsUnderThePointer)
{
    ::Test::Page page(twoHundredLines());
    QWidget* viewport = page.view()->viewport();
    QWindow* window = viewport->window()->windowHandle();
    const QPoint below(15, 700);
    // Presses and moves with events; setPos below then puts the real cursor at the same place, for
    // code that asks where the pointer is while it scrolls.
    const QPoint inWindow = dragFromTheTopTo(page, below);
    QCursor::setPos(viewport->mapToGlobal(below));
    EXPECT_TRUE(::Test::waitUntil([&] { return page.view()->contentsY() > 200; }));
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow);
    const int line = (page.view()->contentsY() + below.y()) / 10;
    EXPECT_TRUE(page.part()->selectedText().endsWith(u"line %1\n\nl"_s.arg(line - 1)))
        << page.part()->selectedText().right(20).toStdString() << ' ' << line;
}

// The wheel turned while the button is held moves the page under the pointer: the selection goes on to what is there.
TEST(ViewMouse, SelectsOnToWhatTheWheelBringsUnderThePointer)
{
    ::Test::Page page(twoHundredLines());
    QWidget* viewport = page.view()->viewport();
    QWindow* window = viewport->window()->windowHandle();
    const QPoint held(15, 105);
    const QPoint inWindow = dragFromTheTopTo(page, held);
    // The wheel event carries the left button as held, as Qt reports it during a drag.
    QWheelEvent event(
        held, viewport->mapToGlobal(held), {}, QPoint(0, -120), Qt::LeftButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
    // Without any scrolling the end of the selection would fit trivially, so the test stops here
    // in that case.
    ASSERT_GT(page.view()->contentsY(), 0);
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow);
    const int line = (page.view()->contentsY() + held.y()) / 10;
    EXPECT_TRUE(page.part()->selectedText().endsWith(u"line %1\n\nl"_s.arg(line - 1)))
        << page.part()->selectedText().right(20).toStdString() << ' ' << line;
}

// The button may come up while a listener of its press holds the program in a dialog. The press ends there: the node
// is not left pressed, the page is not selected from it, and the mouse goes on over links with no button down. The
// right button's menu, which waits for no release, still opens.
TEST(ViewMouse, EndsAPressWhoseButtonCameUpInAListener)
{
    for (const Qt::MouseButton button : { Qt::LeftButton, Qt::MiddleButton, Qt::RightButton }) {
        ::Test::Page page(u"<body style='margin:0'><div id=a style='height:100px'></div><a id=b href=x>b</a>"
                          "<div style='height:2000px'></div>"_s);
        QWidget* viewport = page.view()->viewport();
        QWindow* window = viewport->window()->windowHandle();
        const auto inWindow = [&](const QPoint& point) { return viewport->mapTo(viewport->window(), point); };
        // Sends the release from within the dispatch of the press, as happens when a dialog opened
        // by the listener runs its own event loop.
        listen(page.element("a"), EventId::MouseDown, [&](DOM::EventImpl&) {
            QTest::mouseRelease(window, button, {}, inWindow({ 5, 5 }));
        });
        QStringList urls;
        QObject::connect(page.part(), &MirelPart::onURL, [&](const QString& url) { urls << url; });
        int menus = 0;
        // The signal has overloads, so the one with an address and a point is picked by its type.
        QObject::connect(
            page.part(), qOverload<const QString&, const QPoint&>(&MirelPart::popupMenu), [&] { ++menus; });

        QTest::mousePress(window, button, {}, inWindow({ 5, 5 }));
        // The press has returned by now, and the release came before the view was done with it:
        // the node must not stay marked as pressed.
        EXPECT_FALSE(page.element("a")->pressed()) << button;
        EXPECT_EQ(menus, button == Qt::RightButton ? 1 : 0) << button;
        // The link lies below the 100 px box, at y 100 to 109. Reporting its address shows that
        // the move is treated as hovering; with a press still pending it would be a drag.
        QTest::mouseMove(window, inWindow({ 5, 108 }));
        EXPECT_EQ(urls, QStringList { u"x"_s }) << button;
    }
}

// A link's menu is also reached by holding the left button down, which sends the page a right click meanwhile. When
// that menu is closed with the key and the left button then comes up, the link is not followed; a plain click still
// follows it.
TEST(ViewMouse, HeldButtonOfALinksMenuDoesNotFollowTheLink)
{
    ::Test::Page page;
    ::Test::Host host(page.part());
    // The plain click comes first, as proof that the link at this point can be followed at all.
    for (const bool held : { false, true }) {
        SCOPED_TRACE(held ? "held for the menu" : "clicked");
        page.load(u"<body style='margin:0'><a href=next>link</a>"_s, u"http://h/"_s);
        QWidget* viewport = page.view()->viewport();
        QWindow* window = viewport->window()->windowHandle();
        const QPoint onLink(10, 8);
        const QPoint inWindow = viewport->mapTo(viewport->window(), onLink);
        // Both rounds use one host, so the request of the first must not be counted in the second.
        host.requests.clear();
        QTest::mousePress(window, Qt::LeftButton, {}, inWindow);
        if (held) {
            // The right click arrives while the left button is still down, sent straight to the
            // viewport. The left release after it then belongs to a press that the menu has used
            // up.
            for (const QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
                QMouseEvent right(type, onLink, viewport->mapToGlobal(onLink), Qt::RightButton, Qt::RightButton, {});
                QApplication::sendEvent(viewport, &right);
            }
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow);
        if (held) {
            ::Test::runEventLoopTurn();
            EXPECT_TRUE(host.requests.isEmpty());
        } else {
            ASSERT_TRUE(::Test::waitUntil([&] { return !host.requests.isEmpty(); }));
            EXPECT_EQ(host.requests[0].url.url(), "http://h/next");
        }
    }
}

TEST(ViewMouse, ReportsPositionsOnAServerSideMap)
{
    ::Test::Page page(u"<body style='margin:20px'><a href=m><img ismap border=0 width=50 height=50></a><br>"
                      "<a href=f><img id=f ismap border=2 width=50 height=50 style='padding:3px'></a>"_s);
    QStringList urls;
    QObject::connect(page.part(), &MirelPart::onURL, [&](const QString& url) { urls << url; });
    // The body's margin is 20, so the window point (25, 30) is (5, 10) in the picture. Each new
    // position inside the same picture is reported again, as the address changes with it.
    page.moveMouse({ 25, 30 });
    page.moveMouse({ 26, 31 });
    EXPECT_EQ(urls.join(u' '), "m?5,10 m?6,11");

    // Within a border and padding, the point is in the picture all the same.
    urls.clear();
    // The point is 5 and 10 px into the picture itself, after a border of 2 and a padding of 3 on
    // each side.
    page.moveMouse(page.box("f").topLeft() + QPoint(2 + 3 + 5, 2 + 3 + 10));
    // One pixel into the border would be -4 in the picture; the coordinate is held at 0. The next
    // point is below the picture, 54 px from its top, and is held at 49, the last row.
    page.moveMouse(page.box("f").topLeft() + QPoint(1, 2 + 3 + 10));
    page.moveMouse(page.box("f").topLeft() + QPoint(5, 2 + 3 + 50 + 3 + 1));
    EXPECT_EQ(urls.join(u' '), "f?5,10 f?0,10 f?0,49");

    // Before a fragment, as a click sends it.
    page.load(u"<body style='margin:20px'><a href=m#top><img ismap border=0 width=50 height=50></a>"_s);
    urls.clear();
    page.moveMouse({ 25, 30 });
    // The position goes in front of the fragment, as part of the query; after "#top" it would be
    // part of the fragment instead.
    EXPECT_EQ(urls.join(u' '), "m?5,10#top");
}

TEST(ViewKeys, ScrollUnlessTheBarIsOff)
{
    ::Test::Page page(u"<body style='margin:0'><div style='width:2000px;height:3000px'></div>"_s);
    MirelView* view = page.view();
    // Every case starts from (100, 1000). Space moves by 570, which is the 600 px of the view less
    // 30 kept in sight; J moves by 10, and Shift with J leaves the page where it is. Home and End
    // reset the x position as well, and End stops at 3000 - 600 = 2400.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifier modifier;
        QPoint position;
    } cases[] = {
        { Qt::Key_Space, {}, { 100, 1570 } },
        { Qt::Key_Space, Qt::ShiftModifier, { 100, 430 } },
        { Qt::Key_PageUp, {}, { 100, 430 } },
        { Qt::Key_J, {}, { 100, 1010 } },
        { Qt::Key_J, Qt::ShiftModifier, { 100, 1000 } },
        { Qt::Key_Left, {}, { 90, 1000 } },
        { Qt::Key_Home, {}, { 0, 0 } },
        { Qt::Key_End, {}, { 0, 2400 } },
    };
    for (const auto& [key, modifier, position] : cases) {
        view->setContentsPos(100, 1000);
        QTest::keyClick(view, key, modifier);
        // The page point at the viewport's top left corner is the scroll position in both
        // directions at once.
        EXPECT_EQ(view->viewportToContents({}), position) << key;
    }

    view->setContentsPos(0, 0);
    turnWheel(*view);
    EXPECT_GT(view->contentsY(), 0);

    view->setContentsPos(0, 0);
    // Switching the vertical bar off stops the wheel and the Down key, but not the Right key,
    // which still moves by its 10 px.
    view->setVScrollBarMode(Qt::ScrollBarAlwaysOff);
    turnWheel(*view);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(view->viewportToContents({}), QPoint(10, 0));
}

TEST(ViewKeys, TabWalksAPageWithoutLinksToItsEnd)
{
    ::Test::Page page(twoBoxes);
    // Starting in the middle shows that the walk begins at the top of the page: the first stop is
    // 0 and not 700.
    page.view()->setContentsPos(0, 700);
    QList<int> stops;
    // The call comes before the count, so the loop ends when the walk reports that it is finished;
    // the limit of 10 just prevents an endless loop. The last call still scrolls to the end, 2100
    // - 600 = 1500, but returns false, so that position is not among the stops.
    while (page.view()->gotoNextLink() && stops.size() < 10)
        stops << page.view()->contentsY();
    EXPECT_EQ(stops, QList({ 0, 570, 1140 }));
    EXPECT_EQ(page.view()->contentsY(), 1500);
}

// Views too small for the two borders kept around a link that is brought into view, in either direction.
TEST(ViewKeys, TabShowsEveryLinkOfASmallView)
{
    // The first page stacks its links, the second spreads them diagonally, so that small widths
    // are tried as well as small heights.
    const QString pages[] = {
        u"<body style='margin:0'><a id=a href=a>a</a><br><a id=b href=b>b</a><br><a id=c href=c>c</a>"
        "<br><a id=d href=d>d</a>"_s,
        u"<body style='margin:0'><a id=a href=a>a</a>"
        "<a id=b href=b style='position:absolute;left:50px;top:50px'>b</a>"
        "<a id=c href=c style='position:absolute;left:100px;top:100px'>c</a>"
        "<a id=d href=d style='position:absolute;left:150px;top:150px'>d</a>"_s,
    };
    ::Test::Page page;
    for (const QString& html : pages) {
        for (const QSize size :
            { QSize(200, 10), QSize(200, 24), QSize(200, 45), QSize(200, 60), QSize(24, 200), QSize(45, 200) }) {
            SCOPED_TRACE(u"%1x%2 %3"_s.arg(size.width()).arg(size.height()).arg(html).toStdString());
            page.load(html);
            MirelView* view = page.view();
            view->resize(size);
            QStringList reached;
            // One step may scroll without changing the focus, so far more steps are allowed than
            // there are links.
            for (int step = 0; step < 200 && view->gotoNextLink(); ++step) {
                const DOM::ElementImpl* focus = page.document()->focusNode();
                // A step that leaves no link focused is recorded as "-", which the expected string
                // does not contain.
                const QString id = focus ? focus->getAttribute(DOM::AttrId::Id).string() : u"-"_s;
                // Repeats are steps that scrolled towards the next link while the focus stayed;
                // they are dropped from the record.
                if (!reached.isEmpty() && reached.last() == id)
                    continue;
                reached << id;
                const QRect shown(view->contentsX(), view->contentsY(), view->visibleWidth(), view->visibleHeight());
                // Part of the link is enough, since the smallest views cannot hold a whole one.
                EXPECT_TRUE(!focus || focus->getRect().intersects(shown)) << qPrintable(id);
            }
            EXPECT_EQ(reached.join(u' '), "a b c d");
        }
    }
}

// A view no larger than the border kept around a link, as a frame of a few pixels is, goes to each link at once: one
// Tab each, however far apart they are.
TEST(ViewKeys, TabGoesStraightToEachLinkOfATinyView)
{
    ::Test::Page page;
    for (const QSize size : { QSize(1, 1), QSize(6, 6), QSize(200, 10), QSize(20, 20), QSize(30, 30) }) {
        SCOPED_TRACE(u"%1x%2"_s.arg(size.width()).arg(size.height()).toStdString());
        page.load(
            u"<a id=a href=a>a</a><a id=b href=b style='margin-left:300px'>b</a>"
            "<div style='height:400px'></div><a id=c href=c>c</a><a id=d href=d style='margin-left:90px'>d</a>"_s);
        MirelView* view = page.view();
        view->resize(size);
        QStringList reached;
        // Unlike in the test above, repeats are recorded here. A step that scrolled without
        // reaching a link would show up as a doubled name and fail the comparison.
        for (int step = 0; step < 10 && view->gotoNextLink(); ++step) {
            const DOM::ElementImpl* focus = page.document()->focusNode();
            reached << (focus ? focus->getAttribute(DOM::AttrId::Id).string() : u"-"_s);
            // The visible part of the page in page coordinates, which are those of the link's own
            // rectangle.
            const QRect shown(view->contentsX(), view->contentsY(), view->visibleWidth(), view->visibleHeight());
            EXPECT_TRUE(!focus || focus->getRect().intersects(shown)) << qPrintable(reached.last());
        }
        EXPECT_EQ(reached.join(u' '), "a b c d");
    }
}

// A bar of position "fixed" is always in view: Tab through its links leaves the page where the reader had it, at
// either edge of the view and from either side. So it does for a fixed column taller than the view, whose links
// lie partly or wholly beyond its edges: scrolling cannot bring them nearer either.
TEST(ViewKeys, TabThroughABarThatStaysInViewDoesNotScroll)
{
    // The third bar starts 8 px above the view and is over 600 px tall in a view of 200, so f1 is
    // cut off by the upper edge and f2 lies far below the lower one.
    const char* const bars[] = {
        "<div style='position:fixed;left:0;top:0'><a id=f1 href=f1>f1</a> <a id=f2 href=f2>f2</a></div>",
        "<div style='position:fixed;left:0;bottom:0'><a id=f1 href=f1>f1</a> <a id=f2 href=f2>f2</a></div>",
        ("<div style='position:fixed;left:0;top:-8px;width:40px'><a id=f1 href=f1>f1</a>"
         "<div style='height:600px'></div><input id=f2></div>"),
    };
    ::Test::Page page;
    for (const char* bar : bars) {
        for (const bool forward : { true, false }) {
            SCOPED_TRACE(std::string(bar) + (forward ? " forward" : " backward"));
            page.load(
                u"<body style='margin:0'><a id=m href=m style='position:absolute;top:1000px'>m</a>"
                "<div style='height:3000px'></div><a id=n href=n style='position:absolute;top:1050px'>n</a>%1"_s.arg(
                    QLatin1String(bar)));
            MirelView* view = page.view();
            view->resize(300, 200);
            // The view shows y 900 to 1100 of the page, which contains m at 1000 and n at 1050. So
            // no step of the walk has a reason to scroll.
            view->setContentsPos(0, 900);
            // Forward the walk starts on n, the last link before the bar; backward it starts on
            // the bar's last element and has to come out again to n and m.
            page.document()->setFocusNode(page.element(forward ? "n" : "f2"));
            QStringList reached;
            QList<int> positions;
            for (int step = 0; step < (forward ? 2 : 3); ++step) {
                ASSERT_TRUE(forward ? view->gotoNextLink() : view->gotoPrevLink());
                const DOM::ElementImpl* focus = page.document()->focusNode();
                reached << (focus ? focus->getAttribute(DOM::AttrId::Id).string() : u"-"_s);
                positions << view->contentsY();
            }
            EXPECT_EQ(reached.join(u' '), forward ? "f1 f2" : "f1 n m");
            EXPECT_EQ(positions, forward ? QList({ 900, 900 }) : QList({ 900, 900, 900 }));
        }
    }
}

TEST(ViewKeys, TabReachesLinksAndReturnFollowsThem)
{
    ::Test::Page page;
    ::Test::Host host(page.part());
    page.load(
        u"<a id=a href=a>a</a><div style='height:1500px'></div><a id=b href=' b' target=t>b</a>"_s, u"http://h/"_s);
    MirelView* view = page.view();
    // The first Tab focuses a. The second finds b 1500 px away and merely scrolls towards it, so
    // the focus is still on a.
    QTest::keyClick(view, Qt::Key_Tab);
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(page.document()->focusNode(), page.element("a"));

    // The focus moves while the key is down.
    QTest::keyPress(view, Qt::Key_Return);
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(page.document()->focusNode(), page.element("b"));
    QTest::keyRelease(view, Qt::Key_Return);
    ::Test::runEventLoopTurn();
    EXPECT_TRUE(host.requests.isEmpty());

    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(::Test::waitUntil([&] { return !host.requests.isEmpty(); }));
    // The address shows that the space in the href ' b' is dropped, and the frame name that the
    // link's target travels with the request.
    EXPECT_EQ(host.requests[0].url.url() + u' ' + host.requests[0].args.frameName, "http://h/b t");
}

// Tab from a widget beside the page, as the location bar is, goes to the page's first link, Backtab to its last; the
// walk then goes on a step at a time.
TEST(ViewKeys, TabFromOutsideThePageGoesToItsFirstOrLastLink)
{
    for (const bool forward : { true, false }) {
        SCOPED_TRACE(forward);
        QWidget window;
        auto* bar = new QLineEdit(&window);
        ::Test::Page page(u"<a id=a href=a>a</a> <a id=b href=b>b</a> <a id=c href=c>c</a>"_s);
        MirelView* view = page.view();
        // The view becomes a sibling of the line edit, so that Qt's own focus order leads from one
        // to the other.
        view->setParent(&window);
        view->move(0, 30);
        window.show();
        window.activateWindow();
        bar->setFocus();
        // Keys would be lost without focus on the bar, and the window system may grant it a little
        // later.
        ASSERT_TRUE(::Test::waitUntil([&] { return bar->hasFocus(); }));

        // The direction of the key has to reach the page through the focus change: Tab enters at
        // a, Shift with Tab at c.
        QTest::keyClick(bar, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        ASSERT_TRUE(view->hasFocus());
        EXPECT_EQ(page.document()->focusNode(), page.element(forward ? "a" : "c"));
        QTest::keyClick(view, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        // From either end, one step leads to the link in the middle.
        EXPECT_EQ(page.document()->focusNode(), page.element("b"));

        // Also when a script has taken the focused link away meanwhile.
        const DOM::Node gone = DOM::Node(page.element("b")).parentNode().removeChild(page.element("b"));
        // The focused link b is out of the document now. Coming in from outside must start at the
        // edge again, not at the place where b stood.
        bar->setFocus();
        ASSERT_TRUE(::Test::waitUntil([&] { return bar->hasFocus(); }));
        QTest::keyClick(bar, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        EXPECT_EQ(page.document()->focusNode(), page.element(forward ? "a" : "c"));
        // Takes the view out of the window again before both are destroyed at the end of the
        // round.
        view->setParent(nullptr);
    }
}

// A link made of a picture has no text to draw its outline around: the picture draws it around itself, unless the
// page takes the link's outline away.
TEST(ViewKeys, TabShowsTheFocusOfALinkThatIsAPicture)
{
    ::Test::Page page(u"<style>#b:focus { outline: none }</style><body style='margin:20px; background:#fff'>"
                      "<a id=a href=a><img id=i width=20 height=20 border=0></a><br><br>"
                      "<a id=b href=b><img width=20 height=20 border=0></a>"_s);
    // The picture without any focus, which both later ones are compared with.
    const QImage blurred = page.picture();
    MirelView* view = page.view();
    QTest::keyClick(view, Qt::Key_Tab);
    ASSERT_EQ(page.document()->focusNode(), page.element("a"));
    // The changed area is the picture's box enlarged by one pixel on each side, so the outline
    // lies just outside it.
    EXPECT_EQ(changedBounds(blurred, page.picture()), page.box("i").adjusted(-1, -1, 1, 1));
    QTest::keyClick(view, Qt::Key_Tab);
    ASSERT_EQ(page.document()->focusNode(), page.element("b"));
    // The sheet removes the outline of b, so nothing differs from the blurred page. That also
    // shows that the outline of a was wiped when the focus moved on.
    EXPECT_EQ(changedBounds(blurred, page.picture()), QRect());
}

// A link whose text is all in other elements, as bold or coloured links are, shows its focus around that text.
TEST(ViewKeys, TabShowsTheFocusOfALinkWhoseTextIsInAnotherElement)
{
    for (const char* link :
        { "<a id=a href=a><b id=t>bold</b></a>", "<a id=a href=a><font><i id=t>it</i></font></a>" }) {
        SCOPED_TRACE(link);
        ::Test::Page page(u"<body style='margin:20px; background:#fff'>%1"_s.arg(QLatin1StringView(link)));
        // Taken before the key, so that the outline is the one difference between the two
        // pictures.
        const QImage blurred = page.picture();
        QTest::keyClick(page.view(), Qt::Key_Tab);
        ASSERT_EQ(page.document()->focusNode(), page.element("a"));
        const QRect changed = changedBounds(blurred, page.picture());
        // The rectangle of the inner element that holds the text, as the link itself has no text
        // of its own.
        const QRect text = page.element("t")->getRect();
        // The outline must stick out past the text on both sides.
        EXPECT_LT(changed.left(), text.left());
        EXPECT_GT(changed.right(), text.right());
    }
}

// A link that holds a block, alone or between its texts, shows its focus around the block too.
TEST(ViewKeys, TabShowsTheFocusOfALinkThatHoldsABlock)
{
    // The block is alone in the link, inside a span, or between two texts; in the last case it
    // splits the link's lines into a part above and one below.
    for (const char* inside : { "<div id=b style='height:20px'></div>",
             "<span><div id=b style='height:20px'></div></span>", "text<div id=b style='height:20px'></div>text" }) {
        SCOPED_TRACE(inside);
        ::Test::Page page(
            u"<body style='margin:20px; background:#fff'><a id=a href=a>%1</a>"_s.arg(QLatin1StringView(inside)));
        const QImage blurred = page.picture();
        QTest::keyClick(page.view(), Qt::Key_Tab);
        ASSERT_EQ(page.document()->focusNode(), page.element("a"));
        const QRect changed = changedBounds(blurred, page.picture());
        // The block is given a height and an id so that its box can be measured; the outline has
        // to enclose it with at least one pixel to spare.
        const QRect block = page.box("b");
        EXPECT_TRUE(changed.contains(block.adjusted(-1, -1, 1, 1)));
    }
}

// Elements that give the focus up as soon as they get it (or a moment later), as pages do to hide the focus ring, are
// passed over, also when the next one is far enough away for the walk to scroll to it in steps.
TEST(ViewKeys, TabGoesOnAfterAnElementThatDropsTheFocus)
{
    // The field `blurring` lists the ids that give up the focus. They do so inside the focus event
    // by default, or, with `later` set, after the key press has been handled. The gap of 3000 px
    // makes the walk scroll in several presses before it reaches the next element.
    const struct {
        const char* blurring;
        Qt::Key key;
        int gap;
        const char* reached;
        bool later = false;
    } cases[] = {
        { "b", Qt::Key_Tab, 0, "a b i c a" },
        { "b", Qt::Key_Backtab, 0, "c i b a c" },
        { "a b i c", Qt::Key_Tab, 0, "a b i c a" },
        { "i", Qt::Key_Tab, 0, "a b i c a" },
        { "i", Qt::Key_Backtab, 0, "c i b a c" },
        { "c", Qt::Key_Tab, 0, "a b i c a" },
        { "b", Qt::Key_Tab, 3000, "a b i c a" },
        { "i", Qt::Key_Backtab, 3000, "c i b a c" },
        { "b", Qt::Key_Tab, 0, "a b i c a", true },
        { "a b i c", Qt::Key_Backtab, 0, "c i b a c", true },
        { "i", Qt::Key_Tab, 3000, "a b i c a", true },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.blurring + u" "_s + QString::number(test.key) + u" "_s + QString::number(test.gap));
        ::Test::Page page(u"<a id=a href=a>a</a> <a id=b href=b>b</a><div style='height:%1px'></div><input id=i> "
                          "<a id=c href=c>c</a>"_s.arg(test.gap));
        const QStringList blurring = QString::fromLatin1(test.blurring).split(u' ');
        QStringList reached;
        for (const char* id : { "a", "b", "i", "c" }) {
            // An element is noted as soon as it gets the focus, so that even one that loses it at
            // once appears in the record.
            listen(page.element(id), EventId::DOMFocusIn, [&, id](DOM::EventImpl&) {
                reached << QLatin1String(id);
                if (!test.later && blurring.contains(QLatin1String(id)))
                    page.document()->setFocusNode(nullptr);
            });
        }
        // After the last element a press leaves the page, and the next one comes back to it.
        for (int press = 0; press < 40 && reached.size() < 5; ++press) {
            QTest::keyClick(page.view(), test.key);
            // The delayed kind: the focus is taken away between two presses, so the next press
            // finds no focused element and must still go on from where that one stood.
            const DOM::ElementImpl* focused = page.document()->focusNode();
            if (test.later && focused && blurring.contains(focused->getAttribute(DOM::AttrId::Id).string()))
                page.document()->setFocusNode(nullptr);
        }
        EXPECT_EQ(reached.join(u' ').toStdString(), test.reached);
    }
}

// A script that takes the focused element out of the page, alone or with what holds it, leaves the walk where it was.
TEST(ViewKeys, TabGoesOnFromWhereARemovedFocusStood)
{
    // Removing p takes b and c out together: from c, Tab then goes to i, the first element after
    // the gap, and Backtab to a, the last before it.
    const struct {
        const char* focused;
        const char* removed;
        Qt::Key key;
        const char* reached;
    } cases[] = {
        { "b", "b", Qt::Key_Tab, "c" },
        { "b", "b", Qt::Key_Backtab, "a" },
        { "c", "p", Qt::Key_Tab, "i" },
        { "c", "p", Qt::Key_Backtab, "a" },
        { "i", "i", Qt::Key_Tab, "d" },
        { "i", "i", Qt::Key_Backtab, "c" },
        { "a", "a", Qt::Key_Tab, "b" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.removed + u" "_s + QString::number(test.key));
        ::Test::Page page(u"<a id=a href=a>a</a> <span id=p><a id=b href=b>b</a> <a id=c href=c>c</a></span> "
                          "<input id=i> <a id=d href=d>d</a>"_s);
        page.view()->setFocus();
        page.document()->setFocusNode(page.element(test.focused));
        DOM::ElementImpl* removed = page.element(test.removed);
        // The handle keeps the removed element alive until the end of the round.
        const DOM::Node gone = DOM::Node(removed).parentNode().removeChild(removed);
        // The removal itself clears the focus, so the walk can rely on nothing but the remembered
        // place.
        ASSERT_EQ(page.document()->focusNode(), nullptr);
        QTest::keyClick(page.view(), test.key);
        const DOM::ElementImpl* focused = page.document()->focusNode();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->getAttribute(DOM::AttrId::Id).string().toStdString(), test.reached);
    }

    // The removed link keeps its own place in the order of tab indexes, whatever those of its neighbours.
    const struct {
        const char16_t* page;
        Qt::Key key;
        const char* reached;
    } ordered[] = {
        { u"<a id=a href=a tabindex=2>a</a> <a id=b href=b tabindex=1>b</a> <a id=c href=c tabindex=3>c</a> "
          "<a id=d href=d>d</a>",
            Qt::Key_Tab, "a" },
        { u"<a id=a href=a tabindex=2>a</a> <a id=b href=b tabindex=1>b</a> <a id=c href=c tabindex=3>c</a> "
          "<a id=d href=d>d</a>",
            Qt::Key_Backtab, "d" },
        { u"<a id=a href=a tabindex=1>a</a> <a id=b href=b>b</a> <a id=c href=c tabindex=2>c</a> <a id=d href=d>d</a>",
            Qt::Key_Tab, "d" },
        { u"<a id=a href=a>a</a> <a id=b href=b tabindex=0>b</a> <a id=c href=c>c</a> <a id=d href=d tabindex=0>d</a>",
            Qt::Key_Tab, "d" },
        { u"<a id=a href=a>a</a> <a id=b href=b tabindex=0>b</a> <a id=c href=c>c</a> <a id=d href=d tabindex=0>d</a>",
            Qt::Key_Backtab, "c" },
        // One of a negative tab index goes on as it would have in place; others of that index are never reached.
        { u"<a id=a href=a tabindex=0>a</a> <a id=b href=b tabindex=-2>b</a> <a id=c href=c tabindex=-2>c</a> "
          "<a id=d href=d>d</a> <a id=e href=e tabindex=0>e</a>",
            Qt::Key_Tab, "e" },
        { u"<a id=a href=a>a</a> <a id=c href=c tabindex=-2>c</a> <a id=b href=b tabindex=-2>b</a> "
          "<a id=d href=d tabindex=0>d</a>",
            Qt::Key_Backtab, "a" },
    };
    for (const auto& test : ordered) {
        SCOPED_TRACE(QString::fromUtf16(test.page) + u" "_s + QString::number(test.key));
        ::Test::Page page(QString::fromUtf16(test.page));
        page.view()->setFocus();
        // The focus is set by script, so even a link with a negative tab index can hold it.
        page.document()->setFocusNode(page.element("b"));
        const DOM::Node gone = DOM::Node(page.element("b")).parentNode().removeChild(page.element("b"));
        QTest::keyClick(page.view(), test.key);
        const DOM::ElementImpl* focused = page.document()->focusNode();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->getAttribute(DOM::AttrId::Id).string().toStdString(), test.reached);
    }

    // The neighbours go too (one is kept, one destroyed): the walk goes on from what stands there now.
    for (const Qt::Key key : { Qt::Key_Tab, Qt::Key_Backtab }) {
        ::Test::Page page(u"<a id=a href=a>a</a> <a id=b href=b>b</a> <a id=c href=c>c</a> <a id=d href=d>d</a>"_s);
        page.view()->setFocus();
        page.document()->setFocusNode(page.element("b"));
        const DOM::Node gone = DOM::Node(page.element("b")).parentNode().removeChild(page.element("b"));
        const DOM::Node kept = DOM::Node(page.element("a")).parentNode().removeChild(page.element("a"));
        // No handle holds c, so this one is destroyed, whereas the handles above keep a and b
        // alive outside the document.
        DOM::Node(page.element("c")).parentNode().removeChild(page.element("c"));
        QTest::keyClick(page.view(), key);
        const DOM::ElementImpl* focused = page.document()->focusNode();
        ASSERT_NE(focused, nullptr) << key;
        EXPECT_EQ(focused->getAttribute(DOM::AttrId::Id).string(), "d");
    }

    // A link that takes itself out as Tab reaches it.
    for (const Qt::Key key : { Qt::Key_Tab, Qt::Key_Backtab }) {
        ::Test::Page page(u"<a id=a href=a>a</a> <a id=b href=b>b</a> <a id=c href=c>c</a>"_s);
        page.view()->setFocus();
        // Starts one step before b in the direction of the walk.
        page.document()->setFocusNode(page.element(key == Qt::Key_Tab ? "a" : "c"));
        listen(page.element("b"), EventId::DOMFocusIn, [&](DOM::EventImpl&) {
            // The handle ends with the listener, so b can go while its own focus event is still
            // being handled.
            const DOM::Node gone = DOM::Node(page.element("b")).parentNode().removeChild(page.element("b"));
        });
        // The first press reaches b, which vanishes; the second must go on to the link beyond it
        // instead of starting over.
        QTest::keyClick(page.view(), key);
        QTest::keyClick(page.view(), key);
        const DOM::ElementImpl* focused = page.document()->focusNode();
        ASSERT_NE(focused, nullptr) << key;
        EXPECT_EQ(focused->getAttribute(DOM::AttrId::Id).string(), key == Qt::Key_Tab ? "c" : "a");
    }
}

// What cannot be seen or aimed at is passed over, however it was hidden, while what shows keeps its place in the order.
TEST(ViewKeys, TabPassesOverWhatHasNoBoxOrIsHidden)
{
    // The expected order is that of Tab from a. An x that cannot be reached is left out, and one
    // with tabindex 1 comes last, after the links without an index. An element that is hidden
    // itself still counts if something visible is inside it.
    const struct {
        const char* html;
        const char* reached;
        const char* hideLater = nullptr; // A style that x takes once the page is shown.
    } cases[] = {
        { "<a id=x href=x style='display:none'>x</a>", "a z" },
        { "<div style='display:none'><a id=x href=x>x</a></div>", "a z" },
        { "<div style='display:none'><input id=x></div>", "a z" },
        { "<input id=x style='display:none'>", "a z" },
        { "<input id=x type=checkbox style='display:none'>", "a z" },
        { "<input id=x type=submit style='display:none'>", "a z" },
        { "<select id=x style='display:none'><option>o</select>", "a z" },
        { "<textarea id=x style='display:none'></textarea>", "a z" },
        { "<button id=x style='display:none'>b</button>", "a z" },
        { "<input id=x type=hidden>", "a z" },
        { "<input id=x disabled>", "a z" },
        { "<a id=x href=x style='visibility:hidden'>x</a>", "a z" },
        { "<a id=x href=x style='visibility:hidden'><b>x</b><img width=9 height=9></a>", "a z" },
        { "<textarea id=x style='visibility:hidden'>t</textarea>", "a z" },
        { "<select id=x style='visibility:hidden'><option>o</select>", "a z" },
        { "<div style='visibility:hidden'><input id=x></div>", "a z" },
        { "<table><tr style='visibility:collapse'><td><a id=x href=x>x</a></table>", "a z" },
        { "<a id=x href=x tabindex=1 style='display:none'>x</a>", "a z" },
        { "<a id=x href=x>x</a>", "a z", "display:none" },
        { "<input id=x>", "a z", "display:none" },
        { "<a id=x href=x>x</a>", "a z", "visibility:hidden" },
        // These show, or may show once they have the focus.
        { "<div style='visibility:hidden'><span style='visibility:visible'><a id=x href=x>x</a></span></div>",
            "a x z" },
        { "<input id=x readonly>", "a x z" },
        { "<a id=x href=x></a>", "a x z" },
        { "<a id=x href=x style='position:absolute;left:-999px'>x</a>", "a x z" },
        { "<a id=x href=x tabindex=1>x</a>", "a z x" },
        { "<a id=x href=x style='visibility:hidden'>x</a>", "a x z", "visibility:visible" },
        { "<a id=x href=x style='visibility:hidden'><b style='visibility:visible'>x</b></a>", "a x z" },
        { "<button id=x style='visibility:hidden'><b style='visibility:visible'>b</b></button>", "a x z" },
        { "<a id=x href=x><img width=10 height=10></a>", "a x z" },
        { "<a id=x href=x>x<div>y</div>x</a>", "a x z" },
        { "<a id=x href=x style='display:block'>x</a>", "a x z" },
        { "<a id=x href=x style='float:left'>x</a>", "a x z" },
        { "<table><tr><td><a id=x href=x>x</a></table>", "a x z" },
    };
    ::Test::Page page;
    for (const auto& test : cases) {
        for (const Qt::Key key : { Qt::Key_Tab, Qt::Key_Backtab }) {
            SCOPED_TRACE(test.html + u" "_s + (test.hideLater ? test.hideLater : "") + u" "_s + QString::number(key));
            page.load(u"<a id=a href=a>a</a> %1 <a id=z href=z>z</a>"_s.arg(QLatin1StringView(test.html)));
            // Applied after the load, so that the walk cannot rely on what was true when the page
            // was built.
            if (test.hideLater)
                page.element("x")->setAttribute(DOM::AttrId::Style, QString::fromLatin1(test.hideLater));
            // Round the page, out of it and back in to where the walk began.
            QStringList reached;
            // Goes on until the first name turns up again, which proves that the whole round was
            // made. Twenty presses bound the loop if that does not happen.
            for (int press = 0; press < 20 && (reached.size() < 2 || reached.first() != reached.last()); ++press) {
                QTest::keyClick(page.view(), key);
                // Between the last element and the first, the page has no focus for a press; such
                // a press adds nothing.
                if (const DOM::ElementImpl* focus = page.document()->focusNode()) {
                    const QString id = focus->getAttribute(DOM::AttrId::Id).string();
                    if (reached.isEmpty() || reached.last() != id)
                        reached << id;
                }
            }
            // The last entry repeats the first. For Backtab the record z x a z becomes z x a and
            // is then turned round, so that one expected string serves both directions.
            reached.removeLast();
            if (key == Qt::Key_Backtab)
                std::reverse(reached.begin(), reached.end());
            EXPECT_EQ(reached.join(u' ').toStdString(), test.reached);
        }
    }
}

// The walk goes on from a focused element that stops showing, not from the page's edge.
TEST(ViewKeys, TabGoesOnFromAFocusThatIsHidden)
{
    ::Test::Page page;
    for (const char* hide : { "display:none", "visibility:hidden" }) {
        for (const Qt::Key key : { Qt::Key_Tab, Qt::Key_Backtab }) {
            SCOPED_TRACE(hide + u" "_s + QString::number(key));
            page.load(u"<a id=a href=a>a</a> <a id=x href=x>x</a> <a id=z href=z>z</a>"_s);
            // The focus is set while x still shows, and x is hidden afterwards, so it stops
            // showing with the focus on it.
            page.document()->setFocusNode(page.element("x"));
            page.element("x")->setAttribute(DOM::AttrId::Style, QString::fromLatin1(hide));
            QTest::keyClick(page.view(), key);
            const DOM::ElementImpl* focus = page.document()->focusNode();
            // The neighbours of x in page order; starting from the page's edge would give a for
            // Tab and z for Backtab.
            EXPECT_EQ(focus, page.element(key == Qt::Key_Tab ? "z" : "a"));
        }
    }
}

// A script may put the focus anywhere, but Return and Space only press what the user can see and use.
TEST(ViewKeys, ReturnPressesOnlyAFocusThatShows)
{
    const struct {
        const char* html;
        bool pressed;
    } cases[] = {
        { "<a id=x href=x>x</a>", true },
        { "<a id=x href=x style='display:none'>x</a>", false },
        { "<a id=x href=x style='visibility:hidden'>x</a>", false },
        { "<a id=x href=x style='visibility:hidden'><b style='visibility:visible'>x</b></a>", true },
        { "<button id=x>b</button>", true },
        { "<button id=x disabled>b</button>", false },
        { "<button id=x style='visibility:hidden'>b</button>", false },
        { "<input id=x type=image style='display:none'>", false },
    };
    ::Test::Page page;
    ::Test::Host host(page.part());
    // The form gives the buttons something to do: pressing one sends a request for "sent", while
    // the link asks for its own address.
    for (const auto& [html, pressed] : cases) {
        for (const Qt::Key key : { Qt::Key_Return, Qt::Key_Space }) {
            SCOPED_TRACE(html + u" "_s + QString::number(key));
            page.load(u"<form action=sent>%1</form>"_s.arg(QLatin1StringView(html)), u"http://h/"_s);
            host.requests.clear();
            int clicks = 0;
            listen(page.element("x"), EventId::Click, [&](DOM::EventImpl&) { ++clicks; });
            // Set by script, which puts the focus even on elements that the Tab key would pass
            // over.
            page.document()->setFocusNode(page.element("x"));
            QTest::keyClick(page.view(), key);
            const bool isLink = page.element("x")->hasTag(DOM::TagId::A);
            // Space does not press a link, so neither a request nor a click is expected from that
            // pair.
            if (isLink && key == Qt::Key_Space)
                continue; // Space scrolls.
            // A press that works is waited for; one that must do nothing can merely be given a
            // turn of the event loop in which to show itself.
            if (pressed)
                ASSERT_TRUE(::Test::waitUntil([&] { return !host.requests.isEmpty(); }));
            else
                ::Test::runEventLoopTurn();
            EXPECT_EQ(!host.requests.isEmpty(), pressed)
                << (host.requests.isEmpty() ? "" : qPrintable(host.requests[0].url.url()));
            // Counted besides the request, so that a hidden element does not run its click
            // handlers either.
            EXPECT_EQ(clicks > 0, pressed);
        }
    }
}

// Return clicks a focused link as the mouse would, so that a handler that keeps the link from being followed, as
// onclick="...; return false" does, keeps it from the keyboard too.
TEST(ViewKeys, ReturnFollowsALinkOnlyWhenItsClickIsNotPrevented)
{
    // Unknown stands for no prevention here, as neither listener is registered for it.
    const struct {
        const char* name;
        EventId preventedAt;
    } cases[] = {
        { "nothing prevented", EventId::Unknown },
        { "click prevented", EventId::Click },
        { "the click of the link's handler prevented", EventId::ViewClick },
    };
    ::Test::Page page;
    ::Test::Host host(page.part());
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const EventId preventedAt = test.preventedAt;
        // The area has the default shape and so covers its whole picture. It goes through the same
        // steps as the link, since both are followed by Return.
        page.load(u"<a id=x href=next>x</a> <map name=m><area id=y href=next shape=default></map>"
                  "<img usemap=#m width=20 height=20>"_s,
            u"http://h/"_s);
        for (const char* id : { "x", "y" }) {
            SCOPED_TRACE(id);
            host.requests.clear();
            QStringList heard;
            // Both events are listened for on the element, and the one that equals `preventedAt`
            // is cancelled.
            for (const EventId event : { EventId::Click, EventId::ViewClick }) {
                listen(page.element(id), event, [&heard, event, preventedAt](DOM::EventImpl& click) {
                    heard << (event == EventId::Click ? u"click"_s : u"view click"_s);
                    if (event == preventedAt)
                        click.preventDefault();
                });
            }
            page.document()->setFocusNode(page.element(id));
            QTest::keyClick(page.view(), Qt::Key_Return);
            if (preventedAt == EventId::Unknown) {
                ASSERT_TRUE(::Test::waitUntil([&] { return !host.requests.isEmpty(); }));
                EXPECT_EQ(host.requests[0].url.url(), "http://h/next");
            } else {
                ::Test::runEventLoopTurn();
                EXPECT_TRUE(host.requests.isEmpty());
            }
            // Preventing the first event does not hold back the second: both are heard in this
            // order in all three cases, and what is stopped is the request.
            EXPECT_EQ(heard.join(u", "_s), "click, view click");
        }
    }
}

// An area of an image map shows through the images that use its map: Tab reaches it, brings the image into view and
// Return follows it exactly when one of them shows, while the walk through what shows keeps its order.
TEST(ViewKeys, TabReachesAnAreaOnlyThroughAnImageThatShows)
{
    // What is done to the image once the page is shown. Remove and RemoveKept differ in whether a
    // handle keeps the image alive after it has left the document, and Sheet hides it through a
    // style sheet instead of its own attribute.
    enum class Later { Nothing, Hide, Show, OtherMap, Unset, Take, Insert, Remove, RemoveKept, Sheet };
    // An area counts as showing when at least one image that uses its map shows; where the map
    // itself stands, even inside a hidden div, does not matter. Of two maps with one name the
    // later is used, so y is reached instead of x.
    const struct {
        const char* html;
        const char* reached;
        Later later = Later::Nothing; // What happens to the image i once the page is shown.
    } cases[] = {
        { "<img id=i usemap=#m><map name=m><area id=x href=x></map>", "a x z" },
        { "<map name=m><area id=x href=x></map><img id=i usemap=#m>", "a x z" },
        { "<img id=i usemap=page.html#m><map name=m><area id=x href=x></map>", "a x z" },
        { "<img id=h usemap=#m style='display:none'><img id=i usemap=#m><map name=m><area id=x href=x></map>",
            "a x z" },
        { "<map name=m><area id=x href=x></map><img id=h usemap=#m style='visibility:hidden'><img id=i usemap=#m>",
            "a x z" },
        { "<div style='display:none'><map name=m><p><area id=x href=x></map></div><img id=i usemap=#m>", "a x z" },
        { "<img id=i usemap=#m style='visibility:hidden'><map name=m><area id=x href=x></map>", "a x z", Later::Show },
        { "<map name=m><area id=x href=x></map>", "a z" },
        { "<img id=i usemap=#m><map id=m><area id=x href=x></map>", "a z" },
        { "<img id=i usemap=m><map name=m><area id=x href=x></map>", "a z" },
        { "<img id=i usemap=#m><map name=m><area id=x></map>", "a z" },
        { "<img id=i usemap=#m><map name=m><area id=x nohref></map>", "a z" },
        { "<img id=i usemap=#m><map name=m><area id=x href=x></map><map name=m><area id=y href=y></map>", "a y z" },
        { "<img id=i usemap=#m style='display:none'><map name=m><area id=x href=x></map>", "a z" },
        { "<img id=i usemap=#m style='visibility:hidden'><map name=m><area id=x href=x></map>", "a z" },
        { "<div style='display:none'><img id=i usemap=#m></div><map name=m><area id=x href=x></map>", "a z" },
        { "<div style='visibility:hidden'><img id=i usemap=#m></div><map name=m><area id=x href=x></map>", "a z" },
        { "<img id=h usemap=#m style='display:none'><map name=m><area id=x href=x></map>"
          "<img id=i usemap=#m style='visibility:hidden'>",
            "a z" },
        { "<img id=i usemap=#m><map name=m><area id=x href=x></map>", "a z", Later::Hide },
        { "<img id=i usemap=#m><map name=m><area id=x href=x></map>", "a z", Later::OtherMap },
        { "<img id=i usemap=#m><map name=m><area id=x href=x></map>", "a z", Later::Unset },
        { "<img id=i><map name=m><area id=x href=x></map>", "a x z", Later::Take },
        { "<map name=m><area id=x href=x></map><p id=p>", "a x z", Later::Insert },
        { "<img id=i usemap=#m><map name=m><area id=x href=x></map>", "a z", Later::Remove },
        { "<img id=i usemap=#m><map name=m><area id=x href=x></map>", "a z", Later::RemoveKept },
        { "<img id=i usemap=#m><map name=m><area id=x href=x></map>", "a z", Later::Sheet },
    };
    ::Test::Page page;
    ::Test::Host host(page.part());
    for (const auto& test : cases) {
        // Taken from the expected walk, so that the check with Return follows the same rule as the
        // one with Tab.
        const bool reachable = QByteArrayView(test.reached).contains('x');
        for (const Qt::Key key : { Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Return }) {
            SCOPED_TRACE(test.html + u" "_s + QString::number(int(test.later)) + u" "_s + QString::number(key));
            // The image is far from the links, so that the view must move to show it.
            page.load(u"<style>img { width: 40px; height: 30px }</style><body style='margin:0'>"
                      "<a id=a href=a>a</a><div style='height:1500px'></div>%1<div style='height:1500px'></div>"
                      "<a id=z href=z>z</a>"_s.arg(QLatin1StringView(test.html)),
                u"http://h/page.html"_s);
            DOM::Node kept; // Out of the page, yet alive.
            if (test.later == Later::Hide)
                page.element("i")->setAttribute(DOM::AttrId::Style, u"display:none"_s);
            else if (test.later == Later::Show)
                page.element("i")->setAttribute(DOM::AttrId::Style, u"visibility:visible"_s);
            else if (test.later == Later::OtherMap)
                page.element("i")->setAttribute(DOM::AttrId::UseMap, u"#n"_s);
            else if (test.later == Later::Unset)
                page.element("i")->removeAttribute(DOM::AttrId::UseMap);
            else if (test.later == Later::Take)
                page.element("i")->setAttribute(DOM::AttrId::UseMap, u"#m"_s);
            else if (test.later == Later::Insert) {
                const DOM::Document document(page.document());
                DOM::Element image = document.createElement(u"img"_s);
                image.setAttribute(u"id"_s, u"i"_s);
                image.setAttribute(u"usemap"_s, u"#m"_s);
                // Inserted through a fragment, so the image enters the document as part of
                // something else and not as the inserted node itself.
                DOM::DocumentFragment fragment = document.createDocumentFragment();
                fragment.appendChild(image);
                DOM::Node(page.element("p")).appendChild(fragment);
            } else if (test.later == Later::Remove || test.later == Later::RemoveKept) {
                // Unless the handle is copied to `kept`, it ends with this block and takes the
                // image with it.
                const DOM::Node removed = DOM::Node(page.element("i")).parentNode().removeChild(page.element("i"));
                if (test.later == Later::RemoveKept)
                    kept = removed;
            } else if (test.later == Later::Sheet)
                ::Test::appendNodes(
                    DOM::Node(page.document()->documentElement()).firstChild(), "style('#i { visibility: hidden }')");
            if (key == Qt::Key_Return) {
                host.requests.clear();
                // The script puts the focus on the area even where Tab would not reach it; Return
                // must then do nothing.
                page.document()->setFocusNode(page.element("x"));
                QTest::keyClick(page.view(), key);
                if (reachable)
                    ASSERT_TRUE(::Test::waitUntil([&] { return !host.requests.isEmpty(); }));
                else
                    ::Test::runEventLoopTurn();
                EXPECT_EQ(host.requests.isEmpty() ? "" : host.requests[0].url.url().toStdString(),
                    reachable ? "http://h/x" : "");
                continue;
            }
            // Round the page, out of it and back in to where the walk began.
            QStringList reached;
            // The image lies 1500 px from either link, so several presses only scroll, which is
            // why the limit is higher than in the tests on short pages.
            for (int press = 0; press < 40 && (reached.size() < 2 || reached.first() != reached.last()); ++press) {
                QTest::keyClick(page.view(), key);
                const DOM::ElementImpl* focus = page.document()->focusNode();
                if (!focus)
                    continue;
                const QString id = focus->getAttribute(DOM::AttrId::Id).string();
                if (!reached.isEmpty() && reached.last() == id)
                    continue;
                reached << id;
                // Reaching the area must bring all of its image into view, not merely an edge of
                // it.
                if (id == u"x") {
                    const MirelView* view = page.view();
                    EXPECT_TRUE(QRect(view->contentsX(), view->contentsY(), view->visibleWidth(), view->visibleHeight())
                                    .contains(page.box("i")));
                }
            }
            reached.removeLast();
            // As in the earlier walks, the record of Backtab is turned round to be compared with
            // the one expected string.
            if (key == Qt::Key_Backtab)
                std::reverse(reached.begin(), reached.end());
            EXPECT_EQ(reached.join(u' ').toStdString(), test.reached);
        }
    }
}

// An area has no box for an outline: the picture marks the bounds of the focused one's shape, and nothing else.
TEST(ViewKeys, TheFocusOfAnAreaShowsOnItsPicture)
{
    ::Test::Page page(u"<body style='margin:0; background:#fff'><img id=i usemap=#m width=80 height=40 border=0>"
                      "<map name=m><area id=x href=x coords='10,10,30,30'><area id=y href=y shape=poly "
                      "coords='50,10,70,20,50,30'></map>"_s);
    // The page without a focus, which each later picture is compared with.
    const QImage blank = page.picture();
    const auto changed = [&](const QImage& picture) { return changedBounds(blank, picture); };
    QTest::keyClick(page.view(), Qt::Key_Tab);
    ASSERT_EQ(page.document()->focusNode(), page.element("x"));
    // The coordinates 10,10,30,30 are corners, so the marked rectangle starts at (10, 10) and is
    // 20 px wide and high.
    EXPECT_EQ(changed(page.picture()), QRect(10, 10, 20, 20));
    QTest::keyClick(page.view(), Qt::Key_Tab);
    ASSERT_EQ(page.document()->focusNode(), page.element("y"));
    // The triangle reaches from x 50 to 70 and y 10 to 30; its bounds are marked, not its outline.
    // As the result holds nothing of the first area, its mark must have been wiped.
    EXPECT_EQ(changed(page.picture()), QRect(50, 10, 20, 20));
    page.document()->setFocusNode(nullptr);
    EXPECT_EQ(changed(page.picture()), QRect());
}

TEST(ViewMouse, FollowsALinkUnlessTheClickIsPrevented)
{
    ::Test::Page page;
    ::Test::Host host(page.part());
    page.load(u"<body style='margin:0'><a id=a href=a>a</a><a href=b>b</a>"_s, u"http://h/"_s);
    listen(page.element("a"), EventId::Click, [](DOM::EventImpl& event) { event.preventDefault(); });
    // Each link is one letter of 10 px, so x 5 hits the first and x 15 the second.
    for (int x : { 5, 15 }) {
        page.click({ x, 5 });
        ::Test::runEventLoopTurn();
    }
    // One request from two clicks: the prevented one left none, and the second link shows that
    // clicks do work here.
    ASSERT_EQ(host.requests.size(), 1);
    EXPECT_EQ(host.requests[0].url.url(), "http://h/b");
}

TEST(ViewInFrames, TheWheelTurnsTheNearestViewThatHasABar)
{
    ::Test::writeFile(u"short.html"_s, "x");
    ::Test::writeFile(u"long.html"_s, "<div style='height:2000px'></div>");
    ::Test::writeFile(u"wide.html"_s, "<div style='width:3000px;height:10px'></div>");
    // The wide div in front gives the outer page something to scroll sideways too, so that it can
    // take the wheel in both directions.
    const QString outerPage = u"<div style='width:3000px'></div>"_s + twoBoxes;
    // Turned down and sideways: each way, the frame turns when its bar for that way shows, else the page does.
    const struct {
        const char* attributes;
        // The fields `inner` and `outer` say which view moves. With scrolling=no and contents too
        // large, neither does: such a frame keeps the wheel to itself instead of passing it on.
        Qt::Orientation orientation;
        bool inner, outer;
    } cases[] = {
        { "src=long.html", Qt::Vertical, true, false },
        { "src=short.html", Qt::Vertical, false, true },
        { "src=long.html scrolling=no", Qt::Vertical, false, false },
        { "src=wide.html", Qt::Vertical, false, true },
        { "src=wide.html", Qt::Horizontal, true, false },
        { "src=short.html", Qt::Horizontal, false, true },
        { "src=long.html", Qt::Horizontal, false, true },
        { "src=wide.html scrolling=no", Qt::Horizontal, false, false },
    };
    for (const auto& [attributes, orientation, inner, outer] : cases) {
        ::Test::Page page(u"<iframe name=f %1></iframe>"_s.arg(QLatin1StringView(attributes)) + outerPage);
        MirelView* frame = page.part()->findFrame(u"f"_s)->view();
        ASSERT_TRUE(::Test::waitUntil([&] { return frame->isVisible() && !frame->isLayoutPending(); }));
        ::Test::runEventLoopTurn();
        // The event goes to the frame in all cases; if the page moves, the frame has passed it on.
        turnWheel(*frame, orientation);
        // Picks the scroll position in the direction of the turn, so one pair of checks serves
        // both orientations.
        const auto moved = [vertical = orientation == Qt::Vertical](
                               const MirelView& view) { return vertical ? view.contentsY() : view.contentsX(); };
        // One notch moves a view by 60 px.
        EXPECT_EQ(moved(*frame), inner ? 60 : 0) << attributes << orientation;
        EXPECT_EQ(moved(*page.view()), outer ? 60 : 0) << attributes << orientation;
    }
}

// A frame without a bar of its own passes the wheel to the page around it, which moves the frame under the held
// pointer: the selection made in the frame goes on to what is there now.
TEST(ViewInFrames, TheWheelPassedOnSelectsOnInTheFrame)
{
    // Lines numbered 0 to 24 of 10 px are 250 px in a frame 300 px high, so the frame gets no bar
    // and has no use for the wheel.
    QString lines = u"<body style='margin:0'>"_s;
    for (int i = 0; i < 25; ++i)
        lines += u"<p style='margin:0'>line %1</p>"_s.arg(i);
    ::Test::writeFile(u"lines.html"_s, lines.toUtf8());
    ::Test::Page page(u"<body style='margin:0'><iframe name=f src=lines.html frameborder=0 "
                      "style='display:block;width:200px;height:300px'></iframe><div style='height:2000px'></div>"_s);
    MirelPart* frame = page.part()->findFrame(u"f"_s);
    ASSERT_TRUE(::Test::waitUntil([&] { return frame->view()->isVisible() && !frame->view()->isLayoutPending(); }));
    ::Test::runEventLoopTurn();
    // Makes sure of the premise: with a bar the frame would scroll itself and the page would stay.
    ASSERT_FALSE(frame->view()->verticalScrollBar()->isVisible());
    QWidget* viewport = frame->view()->viewport();
    QWindow* window = viewport->window()->windowHandle();
    const QPoint held(15, 105);
    const QPoint inWindow = viewport->mapTo(viewport->window(), held);
    QTest::mousePress(window, Qt::LeftButton, {}, viewport->mapTo(viewport->window(), QPoint(15, 5)));
    QTest::mouseMove(window, inWindow);
    QWheelEvent event(
        held, viewport->mapToGlobal(held), {}, QPoint(0, -120), Qt::LeftButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
    ASSERT_GT(page.view()->contentsY(), 0);
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow);
    const int line = (page.view()->contentsY() + held.y()) / 10;
    EXPECT_TRUE(frame->selectedText().endsWith(u"line %1\n\nl"_s.arg(line - 1)))
        << frame->selectedText().right(20).toStdString() << ' ' << line;
}

// A frame taller than the view reaches below it: held there, the pointer is over the part of the frame that the page
// hides, and the page scrolls it in. The selection goes on to what comes under the pointer.
TEST(ViewInFrames, ThePageAroundAFrameScrollsTowardsThePointerWhileSelecting)
{
    ::Test::writeFile(u"lines.html"_s, twoHundredLines().toUtf8());
    ::Test::Page page(u"<body style='margin:0'><div style='height:300px'></div><iframe name=f src=lines.html "
                      "frameborder=0 scrolling=no style='display:block;width:200px;height:2000px'></iframe>"
                      "<p>after</p>"_s);
    MirelPart* frame = page.part()->findFrame(u"f"_s);
    ASSERT_TRUE(::Test::waitUntil([&] { return frame->view()->isVisible() && !frame->view()->isLayoutPending(); }));
    ::Test::runEventLoopTurn();
    QWidget* viewport = frame->view()->viewport();
    QWindow* window = viewport->window()->windowHandle();
    // Runs one drag inside the frame, with both points in the frame's coordinates. The release is
    // mapped to the window anew, since the page has moved the frame by then; it therefore ends the
    // selection at `held` in the frame again, not at the old place on screen.
    const auto selectTo = [&](QPoint from, QPoint held, const std::function<bool()>& until) {
        QTest::mousePress(window, Qt::LeftButton, {}, viewport->mapTo(viewport->window(), from));
        QTest::mouseMove(window, viewport->mapTo(viewport->window(), held));
        QCursor::setPos(viewport->mapToGlobal(held));
        EXPECT_TRUE(::Test::waitUntil(until));
        QTest::mouseRelease(window, Qt::LeftButton, {}, viewport->mapTo(viewport->window(), held));
    };

    // Below the view, over the frame: the page brings in the lines that come under the pointer.
    const QPoint below(15, page.view()->visibleHeight() - 300 + 100);
    selectTo({ 15, 5 }, below, [&] { return page.view()->contentsY() > 500; });
    // The page has scrolled, not the frame, which has no room to scroll in.
    EXPECT_EQ(frame->view()->contentsY(), 0);
    const int line = below.y() / 10;
    EXPECT_TRUE(frame->selectedText().endsWith(u"line %1\n\nl"_s.arg(line - 1)))
        << frame->selectedText().right(20).toStdString() << ' ' << line;

    // Above the view and the frame, whose top it hides: the page goes back as far as that top, and no farther.
    page.view()->setContentsPos(0, 350);
    // Scrolled to 350, the page hides the first 50 px of the frame. The drag starts in the visible
    // part and goes to 100 px above the frame's top.
    selectTo({ 15, 100 }, { 15, -100 }, [&] { return page.view()->contentsY() < 350; });
    ::Test::runEventLoopTurn();
    // The frame's top is at 300, so the page should stop there; one step of up to 10 px beyond it
    // is allowed.
    EXPECT_GE(page.view()->contentsY(), 290);
    EXPECT_LE(page.view()->contentsY(), 300);
    // The selection reaches back to the frame's first line, which was out of sight when the drag
    // began.
    EXPECT_TRUE(frame->selectedText().trimmed().startsWith(u"line 0\n\nline 1"_s))
        << frame->selectedText().left(20).toStdString();
}

// A frame the page shows whole scrolls itself when the pointer passes its edge, even below the view; the page around
// it has nothing of the frame to bring in and stays put.
TEST(ViewInFrames, AFrameInSightScrollsItselfAndNotThePageWhileSelecting)
{
    ::Test::writeFile(u"lines.html"_s, twoHundredLines().toUtf8());
    ::Test::Page page(u"<body style='margin:0'><iframe name=f src=lines.html frameborder=0 "
                      "style='display:block;width:200px;height:200px'></iframe><div style='height:3000px'></div>"_s);
    MirelPart* frame = page.part()->findFrame(u"f"_s);
    ASSERT_TRUE(::Test::waitUntil([&] { return frame->view()->isVisible() && !frame->view()->isLayoutPending(); }));
    ::Test::runEventLoopTurn();
    QWidget* viewport = frame->view()->viewport();
    QWindow* window = viewport->window()->windowHandle();
    // Far below both the frame, which is 200 px high, and the visible page.
    const QPoint held(15, page.view()->visibleHeight() + 100);
    QTest::mousePress(window, Qt::LeftButton, {}, viewport->mapTo(viewport->window(), QPoint(15, 5)));
    QTest::mouseMove(window, viewport->mapTo(viewport->window(), held));
    QCursor::setPos(viewport->mapToGlobal(held));
    // The frame has about 1800 px of its own to scroll, and that is what must move.
    EXPECT_TRUE(::Test::waitUntil([&] { return frame->view()->contentsY() > 200; }));
    QTest::mouseRelease(window, Qt::LeftButton, {}, viewport->mapTo(viewport->window(), held));
    // Read after the release: the page around the frame has not moved during the whole drag.
    EXPECT_EQ(page.view()->contentsY(), 0);
}

namespace {

QList<MirelPart*> allParts(MirelPart* part)
{
    // Lists the part first and then each frame, followed by the frames inside it. The tests depend
    // on this order for their indexes: 0 is the page itself, and in a frameset of a.html and
    // nest.html, 1 is a, 2 is nest and 3 and 4 are its two frames.
    QList<MirelPart*> parts { part };
    for (Segmal::ReadOnlyPart* frame : part->frames()) {
        if (auto* child = qobject_cast<MirelPart*>(frame))
            parts += allParts(child);
    }
    return parts;
}

} // namespace

// Each Tab goes to the next link, from the last of one frame to the first of the next in the order of the page,
// however the frames are nested, however small they are, and wherever the user clicked first.
TEST(ViewInFrames, TabWalksThroughEachFrameAndOnInItsParent)
{
    ::Test::writeFile(u"a.html"_s, "<a href=a1>x</a><a href=a2>x</a>");
    ::Test::writeFile(u"b.html"_s, "<a href=b1>x</a><a href=b2>x</a>");
    ::Test::writeFile(u"c.html"_s, "<a href=c1>x</a>");
    ::Test::writeFile(u"none.html"_s, "no links");
    ::Test::writeFile(u"nest.html"_s, "<frameset rows=*,*><frame src=b.html><frame src=c.html></frameset>");
    const QString sideBySide = u"<frameset cols=*,*><frame src=a.html><frame src=b.html></frameset>"_s;
    const QString nested = u"<frameset cols=*,*><frame src=a.html><frame src=nest.html></frameset>"_s;
    const QString withEmpty
        = u"<frameset cols=*,*,*><frame src=a.html><frame src=none.html><frame src=c.html></frameset>"_s;
    const QString inline_ = u"<a href=p1>x</a><iframe src=a.html></iframe><a href=p2>x</a>"_s;
    const QString shrinking = u"<a href=p1>x</a><iframe id=f src=a.html></iframe><a href=p2>x</a>"_s;
    const QString tiny
        = u"<a href=p1>x</a><iframe src=a.html width=10 height=10 frameborder=0 scrolling=no></iframe><a href=p2>x</a>"_s;
    // An index counts as in allParts, so 4 in the nested page is c.html. The expected walk starts
    // at the first or last link of the whole page even when another frame was clicked, and passes
    // over the frame without links.
    const struct {
        QString html;
        int clickedFrame; // -1 for none.
        Qt::Key key;
        const char* links;
    } cases[] = {
        { sideBySide, -1, Qt::Key_Tab, "a1 a2 b1 b2" },
        { sideBySide, -1, Qt::Key_Backtab, "b2 b1 a2 a1" },
        { sideBySide, 1, Qt::Key_Tab, "a1 a2 b1 b2" },
        { sideBySide, 2, Qt::Key_Backtab, "b2 b1 a2 a1" },
        { nested, -1, Qt::Key_Tab, "a1 a2 b1 b2 c1" },
        { nested, -1, Qt::Key_Backtab, "c1 b2 b1 a2 a1" },
        { nested, 4, Qt::Key_Backtab, "c1 b2 b1 a2 a1" },
        { withEmpty, 1, Qt::Key_Tab, "a1 a2 c1" },
        { withEmpty, 3, Qt::Key_Backtab, "c1 a2 a1" },
        { inline_, -1, Qt::Key_Tab, "p1 a1 a2 p2" },
        { inline_, -1, Qt::Key_Backtab, "p2 a2 a1 p1" },
        { tiny, -1, Qt::Key_Tab, "p1 a1 a2 p2" },
        { tiny, -1, Qt::Key_Backtab, "p2 a2 a1 p1" },
    };
    for (const auto& [html, clickedFrame, key, expected] : cases) {
        SCOPED_TRACE(html.toStdString() + ' ' + std::to_string(clickedFrame) + ' ' + std::to_string(key));
        ::Test::Page page(html);
        page.view()->activateWindow();
        page.view()->setFocus();
        // The frames appear and load one after the other, so the list is fetched anew at each try.
        // Its size is checked too, as the page alone would satisfy the rest before any frame
        // exists.
        ASSERT_TRUE(::Test::waitUntil([&] {
            const QList<MirelPart*> parts = allParts(page.part());
            return parts.size() > 1 && std::ranges::all_of(parts, [](MirelPart* part) {
                return part->isComplete() && part->widget()->isVisible() && !part->view()->isLayoutPending();
            });
        }));
        const QList<MirelPart*> parts = allParts(page.part());
        QString shown;
        // Each part reports the address of a link that gets the focus. All of them write to one
        // variable, so it does not matter in which frame the link is.
        for (MirelPart* part : parts)
            QObject::connect(part, &MirelPart::onURL, page.part(), [&](const QString& url) { shown = url; });
        // The point is away from the links, so the click gives the frame the keyboard but focuses
        // no link.
        if (clickedFrame >= 0)
            QTest::mouseClick(parts[clickedFrame]->view()->viewport(), Qt::LeftButton, {}, { 200, 100 });
        QStringList links;
        // One press for each expected link: the number of spaces plus one.
        for (int step = QString(expected).count(u' ') + 1; step > 0; --step) {
            // The key goes to whichever widget has the focus now, as the walk hands the keyboard
            // from one frame's view to the next.
            QTest::keyClick(QApplication::focusWidget(), key);
            links << (shown.isEmpty() ? u"-"_s : shown);
            // Cleared after each press, so one that reaches no link is recorded as "-" and not as
            // the link before.
            shown.clear();
        }
        EXPECT_EQ(links.join(u' '), expected);
    }
}

// A frame that the user clicked into holds the place of the focus in the page around it: when a script takes the
// frame away, Tab goes on after it, Backtab before it.
TEST(ViewInFrames, TabGoesOnFromWhereAClickedFrameStoodOnceItIsRemoved)
{
    ::Test::writeFile(u"a.html"_s, "<a href=a1>x</a><a href=a2>x</a>");
    ::Test::writeFile(u"inner.html"_s,
        "<a href=i1>x</a><iframe id=g src=a.html width=300 height=100></iframe>"
        "<a href=i2>x</a>");
    const QString inline_ = u"<a href=p1>x</a> <a href=p2>x</a><iframe id=f src=a.html></iframe><a href=p3>x</a>"_s;
    // The clicked frame is number 2 here, a.html inside inner.html, while the removed element f is
    // the outer frame: the place must be remembered in the page around both.
    const QString twoDeep
        = u"<a href=p1>x</a> <a href=p2>x</a><iframe id=f src=inner.html width=400 height=250></iframe><a href=p3>x</a>"_s;
    const QString frameset
        = u"<frameset cols=*,*,*><frame src=a.html><frame id=f src=inner.html><frame src=b.html></frameset>"_s;
    const struct {
        QString html;
        int clickedFrame;
        Qt::Key key;
        const char* link;
    } cases[] = {
        { inline_, 1, Qt::Key_Tab, "p3" },
        { inline_, 1, Qt::Key_Backtab, "p2" },
        { twoDeep, 2, Qt::Key_Tab, "p3" },
        { twoDeep, 2, Qt::Key_Backtab, "p2" },
        { frameset, 2, Qt::Key_Tab, "b1" },
        { frameset, 2, Qt::Key_Backtab, "a2" },
    };
    ::Test::writeFile(u"b.html"_s, "<a href=b1>x</a><a href=b2>x</a>");
    for (const auto& test : cases) {
        SCOPED_TRACE(test.html.toStdString() + ' ' + std::to_string(test.key));
        ::Test::Page page(test.html);
        page.view()->activateWindow();
        page.view()->setFocus();
        ASSERT_TRUE(::Test::waitUntil([&] {
            const QList<MirelPart*> parts = allParts(page.part());
            // Waits until the frame to be clicked is in the list, as a nested one appears later
            // than the one around it.
            return parts.size() > test.clickedFrame && std::ranges::all_of(parts, [](MirelPart* part) {
                return part->isComplete() && part->widget()->isVisible() && !part->view()->isLayoutPending();
            });
        }));
        MirelView* clicked = allParts(page.part())[test.clickedFrame]->view();
        QTest::mouseClick(clicked->viewport(), Qt::LeftButton, {}, { 250, 60 });
        // The keys stay in the frame that was clicked, however deep it lies.
        EXPECT_EQ(QApplication::focusWidget(), clicked);
        // Taken out of the outermost page, together with all the frames inside it.
        DOM::ElementImpl* frame = page.element("f");
        const DOM::Node gone = DOM::Node(frame).parentNode().removeChild(frame);
        QString shown;
        // The parts are listed after the removal, so just those still in the page are connected.
        for (MirelPart* part : allParts(page.part()))
            QObject::connect(part, &MirelPart::onURL, page.part(), [&](const QString& url) { shown = url; });
        QTest::keyClick(page.view(), test.key);
        // In the frameset the neighbours are frames, so the walk goes to the first link of the
        // next one or the last link of the one before.
        EXPECT_EQ(shown.toStdString(), test.link);
    }
}

// A field of a frame whose "blur" handler puts the focus on a field of another page, as a check of what was typed
// does: the Tab that left the field has done its work, and no link of the frame takes the focus. The other page is the
// one around the frame, or one in a frame inside it.
TEST(ViewInFrames, TabLeavesTheKeysWhereABlurHandlerSentThemOutOfTheFrame)
{
    ::Test::writeFile(u"field.html"_s, "<input id=in><a id=a href=a1>x</a>");
    ::Test::writeFile(u"target.html"_s, "<input id=target>");
    ::Test::writeFile(u"fieldabove.html"_s, "<input id=in><a id=a href=a1>x</a><iframe src=target.html></iframe>");
    // The number is the index of the part that holds the target: 0 is the page around the frame,
    // and 2 the frame inside it, as the frame with the field is 1.
    const struct {
        QString html;
        int targetPart;
    } cases[] = {
        { u"<input id=target><iframe src=field.html></iframe>"_s, 0 },
        { u"<iframe src=fieldabove.html width=400 height=250></iframe>"_s, 2 },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.html.toStdString());
        ::Test::Page page(test.html);
        page.view()->activateWindow();
        page.view()->setFocus();
        ASSERT_TRUE(::Test::waitUntil([&] {
            const QList<MirelPart*> parts = allParts(page.part());
            // At least the frame with the field must be there, which is number 1 even when the
            // target is in the page itself.
            return parts.size() > std::max(1, test.targetPart) && std::ranges::all_of(parts, [](MirelPart* part) {
                return part->isComplete() && part->widget()->isVisible() && !part->view()->isLayoutPending();
            });
        }));
        MirelPart* frame = allParts(page.part())[1];
        DOM::DocumentImpl* targetPage = allParts(page.part())[test.targetPart]->xmlDocImpl();
        DOM::ElementImpl* field = frame->xmlDocImpl()->getElementById("in");
        DOM::ElementImpl* target = targetPage->getElementById("target");
        // The handler runs while the Tab key is still being handled in the frame, so the focus is
        // already in another document when the walk would go on.
        listen(field, EventId::Blur, [&](DOM::EventImpl&) { targetPage->setFocusNode(target); });
        frame->xmlDocImpl()->setFocusNode(field);
        // The field is a widget inside the frame's view; the test starts once it really has the
        // keyboard, as no blur would come otherwise.
        ASSERT_TRUE(::Test::waitUntil(
            [&] { return QApplication::focusWidget() && frame->view()->isAncestorOf(QApplication::focusWidget()); }));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const DOM::ElementImpl* innerFocus = frame->xmlDocImpl()->focusNode();
        // The link after the field is where the walk would have gone without the handler.
        EXPECT_TRUE(!innerFocus || !innerFocus->hasTag(DOM::TagId::A));
        EXPECT_EQ(targetPage->focusNode(), target);
        // The document's focus and Qt's keyboard focus must agree, so the widget that draws the
        // target field is compared as well.
        EXPECT_EQ(QApplication::focusWidget(), static_cast<mirel::RenderWidget*>(target->renderer())->widget());
    }
}

// Tab from a widget beside a page of frames goes to the first link of its first frame, Backtab to the last of its
// last, and the walk then takes one step at a time.
TEST(ViewInFrames, TabFromOutsideThePageGoesIntoItsFrames)
{
    ::Test::writeFile(u"a.html"_s, "<a href=a1>x</a><a href=a2>x</a>");
    ::Test::writeFile(u"b.html"_s, "<a href=b1>x</a><a href=b2>x</a>");
    const QString frameset = u"<frameset cols=*,*><frame src=a.html><frame src=b.html></frameset>"_s;
    const QString inline_ = u"<a href=p1>x</a><iframe src=a.html></iframe><a href=p2>x</a>"_s;
    const QString shrinking = u"<a href=p1>x</a><iframe id=f src=a.html></iframe><a href=p2>x</a>"_s;
    // The last field says whether a frame is clicked before the keyboard goes back to the bar. The
    // same links are expected with and without that click.
    const struct {
        QString html;
        bool forward;
        const char* links;
        bool clickedIntoFrame = false; // A frame that holds no focus of its own changes nothing.
    } cases[] = {
        { frameset, true, "a1 a2 b1" },
        { frameset, false, "b2 b1 a2" },
        { frameset, true, "a1 a2 b1", true },
        { frameset, false, "b2 b1 a2", true },
        { inline_, true, "p1 a1 a2" },
        { inline_, false, "p2 a2 a1" },
        { inline_, true, "p1 a1 a2", true },
        { inline_, false, "p2 a2 a1", true },
    };
    for (const auto& [html, forward, expected, clickedIntoFrame] : cases) {
        SCOPED_TRACE(html.toStdString() + (forward ? " Tab" : " Backtab"));
        QWidget window;
        auto* bar = new QLineEdit(&window);
        ::Test::Page page(html);
        MirelView* view = page.view();
        view->setParent(&window);
        view->setGeometry(0, 30, 400, 200);
        window.resize(400, 230);
        window.show();
        window.activateWindow();
        bar->setFocus();
        // The bar must have the keyboard and the frames must be ready, because the first Tab
        // decides in which frame the walk begins.
        ASSERT_TRUE(::Test::waitUntil([&] {
            const QList<MirelPart*> parts = allParts(page.part());
            return bar->hasFocus() && parts.size() > 1 && std::ranges::all_of(parts, [](MirelPart* part) {
                return part->isComplete() && part->widget()->isVisible() && !part->view()->isLayoutPending();
            });
        }));
        if (clickedIntoFrame) {
            // Clicks beside the links of the first frame, so that it had the keyboard once but has
            // no focused link.
            QTest::mouseClick(allParts(page.part())[1]->view()->viewport(), Qt::LeftButton, {}, { 150, 60 });
            bar->setFocus();
            ASSERT_TRUE(::Test::waitUntil([&] { return bar->hasFocus(); }));
        }
        QString shown;
        for (MirelPart* part : allParts(page.part()))
            QObject::connect(part, &MirelPart::onURL, page.part(), [&](const QString& url) { shown = url; });
        QStringList links;
        // Three presses show the entry, a step within a page or into a frame, and the step after
        // it.
        for (int step = 0; step < 3; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
            links << (shown.isEmpty() ? u"-"_s : shown);
            shown.clear();
        }
        EXPECT_EQ(links.join(u' '), expected);
        view->setParent(nullptr);
    }
}

// When the keyboard comes back to the page while a link in one of its frames has the focus, as after the find bar,
// a click on the location bar or another window, the walk goes on from that link, however deep the frame.
TEST(ViewInFrames, TabGoesOnFromTheLinkInAFrameWhenThePageGetsTheKeyboardBack)
{
    ::Test::writeFile(u"a.html"_s, "<a href=a1>x</a><a href=a2>x</a><a href=a3>x</a>");
    ::Test::writeFile(u"b.html"_s, "<a href=b1>x</a><a href=b2>x</a>");
    ::Test::writeFile(u"nest.html"_s, "<frameset rows=*,*><frame src=a.html><frame src=b.html></frameset>");
    ::Test::writeFile(u"inner.html"_s, "<a href=i1>x</a><iframe src=a.html></iframe><a href=i2>x</a>");
    const QString frameset = u"<frameset cols=*,*><frame src=a.html><frame src=b.html></frameset>"_s;
    const QString nested = u"<frameset cols=*,*><frame src=b.html><frame src=nest.html></frameset>"_s;
    const QString inline_ = u"<a href=p1>x</a><iframe src=a.html></iframe><a href=p2>x</a>"_s;
    const QString shrinking = u"<a href=p1>x</a><iframe id=f src=a.html></iframe><a href=p2>x</a>"_s;
    const QString twoDeep = u"<a href=p1>x</a><iframe src=inner.html width=400 height=250></iframe><a href=p2>x</a>"_s;
    // How the page gets the keyboard back: handed to it, by a Tab from the bar before that, or
    // with the reason Qt gives when a window becomes active.
    enum Back { Given, ByTab, Activated };
    // The steps decide where the walk stands. In the frameset, three Tabs from the bar reach a1,
    // a2 and a3; the walk after the return then gives a2, a3 and b1. The number of frames includes
    // the nested ones but not the page itself.
    const struct {
        QString html;
        int frames;
        int steps; // Tab presses from the bar before it takes the keyboard.
        Back back;
        const char* links; // After the page has the keyboard again: Backtab, then Tab twice.
    } cases[] = {
        { frameset, 2, 2, Given, "a1 a2 a3" },
        { frameset, 2, 3, ByTab, "a2 a3 b1" },
        { frameset, 2, 4, Activated, "a3 b1 b2" },
        { nested, 4, 4, Given, "a1 a2 a3" },
        { nested, 4, 6, Given, "a3 b1 b2" },
        { inline_, 1, 3, Given, "a1 a2 a3" },
        { inline_, 1, 4, ByTab, "a2 a3 p2" },
        { twoDeep, 2, 5, Given, "a2 a3 i2" },
        { twoDeep, 2, 4, Activated, "a1 a2 a3" },
    };
    for (const auto& [html, frameCount, steps, back, expected] : cases) {
        const int frames = frameCount; // Not captured as a binding: the lambda below needs a variable of its own.
        SCOPED_TRACE(html.toStdString() + ' ' + std::to_string(steps) + ' ' + std::to_string(back));
        QWidget window;
        auto* bar = new QLineEdit(&window);
        ::Test::Page page(html);
        MirelView* view = page.view();
        view->setParent(&window);
        view->setGeometry(0, 30, 600, 400);
        window.resize(600, 430);
        window.show();
        window.activateWindow();
        bar->setFocus();
        ASSERT_TRUE(::Test::waitUntil([&] {
            const QList<MirelPart*> parts = allParts(page.part());
            // One more than the frames, since the list starts with the page itself.
            return bar->hasFocus() && parts.size() == frames + 1 && std::ranges::all_of(parts, [](MirelPart* part) {
                return part->isComplete() && part->widget()->isVisible() && !part->view()->isLayoutPending();
            });
        }));
        QString shown;
        for (MirelPart* part : allParts(page.part()))
            QObject::connect(part, &MirelPart::onURL, page.part(), [&](const QString& url) { shown = url; });
        for (int step = 0; step < steps; ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Kept for the message alone: it names the link on which the walk stood.
        const QString reached = shown;
        bar->setFocus();
        if (back == ByTab)
            QTest::keyClick(bar, Qt::Key_Tab);
        // The focus goes to the outer view, not to the frame that holds the link; the page has to
        // find the way down to that link itself.
        view->setFocus(back == Activated ? Qt::ActiveWindowFocusReason : Qt::OtherFocusReason);
        ASSERT_TRUE(view->hasFocus());
        shown.clear();
        QStringList links;
        // Backtab goes to the link before, the first Tab back to the link itself and the second
        // beyond it, so the three answers fix the place from both sides.
        for (const Qt::Key key : { Qt::Key_Backtab, Qt::Key_Tab, Qt::Key_Tab }) {
            QTest::keyClick(QApplication::focusWidget(), key);
            links << (shown.isEmpty() ? u"-"_s : shown);
            shown.clear();
        }
        EXPECT_EQ(links.join(u' '), expected) << "from " << reached.toStdString();
        view->setParent(nullptr);
    }
}

// The links of a frame that is hidden are not reached.
TEST(ViewInFrames, TabPassesOverAHiddenFrame)
{
    ::Test::writeFile(u"a.html"_s, "<a href=a1>x</a><a href=a2>x</a>");
    for (const Qt::Key key : { Qt::Key_Tab, Qt::Key_Backtab }) {
        SCOPED_TRACE(key);
        ::Test::Page page(
            u"<a id=p href=p>p</a><iframe src=a.html style='visibility:hidden'></iframe><a id=q href=q>q</a>"_s);
        ASSERT_TRUE(::Test::waitUntil([&] {
            const QList<MirelPart*> parts = allParts(page.part());
            // A hidden frame does not become visible, so unlike in the other tests that is not
            // waited for.
            return parts.size() > 1 && parts[1]->isComplete() && !parts[1]->view()->isLayoutPending();
        }));
        QStringList reached;
        for (int press = 0; press < 2; ++press) {
            // The keys go to the outer view throughout, since the walk should not enter the frame.
            QTest::keyClick(page.view(), key);
            const DOM::ElementImpl* focus = page.document()->focusNode();
            reached << (focus ? focus->getAttribute(DOM::AttrId::Id).string() : u"-"_s);
        }
        EXPECT_EQ(reached.join(u' '), key == Qt::Key_Tab ? "p q" : "q p");
    }
}

// After the focus went back to the page around a frame, the walk enters the frame again at its first (or last) link,
// not where it left off.
TEST(ViewInFrames, TabIntoAFrameAgainStartsAtItsEdge)
{
    ::Test::writeFile(u"three.html"_s, "<a href=a1>x</a><a href=a2>x</a><a href=a3>x</a>");
    const struct {
        Qt::Key key;
        const char* links;
    } cases[] = {
        { Qt::Key_Tab, "p1 a1 a2 a1" },
        { Qt::Key_Backtab, "p2 a3 a2 a3" },
    };
    for (const auto& [key, expected] : cases) {
        SCOPED_TRACE(key);
        ::Test::Page page(u"<a href=p1>x</a><iframe src=three.html></iframe><a href=p2>x</a>"_s);
        page.view()->activateWindow();
        page.view()->setFocus();
        ASSERT_TRUE(::Test::waitUntil([&] {
            const QList<MirelPart*> parts = allParts(page.part());
            return parts.size() > 1 && std::ranges::all_of(parts, [](MirelPart* part) {
                return part->isComplete() && part->widget()->isVisible() && !part->view()->isLayoutPending();
            });
        }));
        QString shown;
        for (MirelPart* part : allParts(page.part()))
            QObject::connect(part, &MirelPart::onURL, page.part(), [&](const QString& url) { shown = url; });
        QStringList links;
        for (int step = 0; step < 4; ++step) {
            // After p1, a1 and a2 the focus is put back on p1, or for Backtab on p2 after p2, a3
            // and a2. The next press must give the frame's edge link again and not the third one.
            if (step == 3) {
                // Back on the link before (or after) the frame.
                page.document()->setFocusNode(page.document()->findNextLink(nullptr, key == Qt::Key_Tab));
                page.view()->setFocus();
            }
            QTest::keyClick(QApplication::focusWidget(), key);
            links << (shown.isEmpty() ? u"-"_s : shown);
            shown.clear();
        }
        EXPECT_EQ(links.join(u' '), expected);
    }
}

// A frame that shows nothing is passed by, in either direction, as one without links is.
TEST(ViewInFrames, TabPassesAFrameThatShowsNothing)
{
    ::Test::writeFile(u"low.html"_s, "<div style='height:300px'></div><a href=a1>x</a>");
    // The last case is the control: in a frame with a size, the link is reached even though it
    // starts 300 px down in a frame of 200.
    const struct {
        const char* size;
        Qt::Key key;
        const char* links;
    } cases[] = {
        { "width=0 height=0", Qt::Key_Tab, "p1 p2" },
        { "width=0 height=0", Qt::Key_Backtab, "p2 p1" },
        { "width=300 height=0", Qt::Key_Tab, "p1 p2" },
        { "width=0 height=200", Qt::Key_Backtab, "p2 p1" },
        { "width=300 height=200", Qt::Key_Tab, "p1 a1 p2" },
    };
    for (const auto& [size, key, expected] : cases) {
        SCOPED_TRACE(std::string(size) + ' ' + std::to_string(key));
        ::Test::Page page(u"<a href=p1>x</a><iframe src=low.html frameborder=0 %1></iframe><a href=p2>x</a>"_s.arg(
            QLatin1StringView(size)));
        page.view()->activateWindow();
        page.view()->setFocus();
        // Visibility is left out of the condition, as a frame of no size need not become visible.
        ASSERT_TRUE(::Test::waitUntil([&] {
            const QList<MirelPart*> parts = allParts(page.part());
            return parts.size() > 1 && std::ranges::all_of(parts, [](MirelPart* part) {
                return part->isComplete() && !part->view()->isLayoutPending();
            });
        }));
        QString shown;
        for (MirelPart* part : allParts(page.part()))
            QObject::connect(part, &MirelPart::onURL, page.part(), [&](const QString& url) { shown = url; });
        QStringList links;
        // As many presses as links are expected, so a press spent on the empty frame would appear
        // as "-" in the record.
        for (int step = QString(expected).count(u' ') + 1; step > 0; --step) {
            QTest::keyClick(QApplication::focusWidget(), key);
            links << (shown.isEmpty() ? u"-"_s : shown);
            shown.clear();
        }
        EXPECT_EQ(links.join(u' '), expected);
    }
}

TEST(ViewInFrames, ClickedLinksReplaceTheirOwnFrameANamedOneOrTheFrameset)
{
    ::Test::writeFile(u"a.html"_s,
        "<body style='margin:0'><a href=x.html target=b>x</a><a href=x.html target=_top>x</a><a href=x.html>x</a>");
    ::Test::writeFile(u"x.html"_s, "x");
    ::Test::Page page;
    ::Test::Host host(page.part());
    page.load(u"<frameset cols=*,*><frame name=a src=a.html><frame name=b src=a.html></frameset>"_s);
    // A page of frames has no bars of its own; the ordinary page loaded at the end gets them back.
    EXPECT_EQ(page.view()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The letter x stands in the frames and not in the frameset's own document, and the search of
    // the outer part does not find it.
    EXPECT_FALSE(page.part()->findTextNext(u"x"_s, true, true));
    ASSERT_TRUE(::Test::waitUntil([&] { return page.part()->findFrame(u"a"_s)->view()->isVisible(); }));
    // The three links are one letter wide each, so x 5, 15 and 25 pick the one for frame b, the
    // one for the whole window and the one without a target.
    const auto clickInA = [&](int x) {
        QTest::mouseClick(page.part()->findFrame(u"a"_s)->view()->viewport(), Qt::LeftButton, {}, { x, 5 });
    };
    // Looks the frame up at each try and accepts it once it shows x.html and the whole page has
    // finished.
    const auto waitForX = [&](const QString& frame) {
        return ::Test::waitUntil(
            [&] { return page.part()->isComplete() && page.part()->findFrame(frame)->url().fileName() == u"x.html"; });
    };
    // The order matters: the link without a target replaces frame a, which holds the other two, so
    // it comes last.
    clickInA(5);
    EXPECT_TRUE(waitForX(u"b"_s));
    clickInA(15);
    // A link to the top is passed to the host as a request, while the two for frames are loaded by
    // the page itself; hence the single request at the end.
    EXPECT_TRUE(::Test::waitUntil([&] { return !host.requests.isEmpty(); }));
    clickInA(25);
    EXPECT_TRUE(waitForX(u"a"_s));
    EXPECT_EQ(host.requests.size(), 1);

    page.load(twoBoxes);
    EXPECT_EQ(page.view()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

// A frame hidden after one of its links took the focus is passed over as any hidden frame is.
TEST(ViewInFrames, TabPassesOverAFrameHiddenWhileItsLinkHasTheFocus)
{
    ::Test::writeFile(u"a.html"_s, "<a href=a1>x</a><a href=a2>x</a><a href=a3>x</a>");
    for (const Qt::Key key : { Qt::Key_Tab, Qt::Key_Backtab }) {
        SCOPED_TRACE(key);
        ::Test::Page page(u"<a href=p1>x</a><iframe id=f src=a.html></iframe><a href=p2>x</a>"_s);
        page.view()->activateWindow();
        page.view()->setFocus();
        // The same wait as elsewhere but without visibility; the Tab presses below need loaded and
        // laid out pages.
        ASSERT_TRUE(::Test::waitUntil([&] {
            const QList<MirelPart*> parts = allParts(page.part());
            return parts.size() > 1 && std::ranges::all_of(parts, [](MirelPart* part) {
                return part->isComplete() && !part->view()->isLayoutPending();
            });
        }));
        QString shown;
        for (MirelPart* part : allParts(page.part()))
            QObject::connect(part, &MirelPart::onURL, page.part(), [&](const QString& url) { shown = url; });
        // Three presses go to p1, a1 and a2, so the walk stands in the middle of the frame when it
        // is hidden.
        for (int press = 0; press < 3; ++press)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(shown, u"a2"_s);
        page.element("f")->setAttribute(DOM::AttrId::Style, "visibility: hidden");
        // The keyboard goes back to the page around the frame, as the hidden frame should not
        // receive the key.
        page.view()->setFocus(Qt::OtherFocusReason);
        shown.clear();
        QTest::keyClick(QApplication::focusWidget(), key);
        // Neither a3 nor a1, the neighbours within the frame, but the links on either side of it.
        EXPECT_EQ(shown, key == Qt::Key_Tab ? u"p2"_s : u"p1"_s);
    }
}

// The page of a frame that the walk stood on is replaced while the keyboard is elsewhere: when the page gets it back,
// the walk goes through the new page from its edge, and past it once it is done.
TEST(ViewInFrames, TabWalksTheNewPageOfTheFrameItStoodOn)
{
    ::Test::writeFile(u"a.html"_s, "<a href=a1>x</a><a href=a2>x</a>");
    ::Test::writeFile(u"b.html"_s, "<a href=b1>x</a><a href=b2>x</a>");
    // The path that writeFile returns is kept for openURL further down, which needs the full
    // address.
    const QString linked = ::Test::writeFile(u"c.html"_s, "<a href=c1>x</a><a href=c2>x</a>");
    const QString tall = ::Test::writeFile(u"tall.html"_s, "<div style='height:3000px'>no links</div>");
    const QString frameset = u"<frameset cols=*,*><frame src=a.html><frame src=b.html></frameset>"_s;
    const QString inline_ = u"<a href=p1>x</a><iframe src=a.html></iframe><a href=p2>x</a>"_s;
    const QString shrinking = u"<a href=p1>x</a><iframe id=f src=a.html></iframe><a href=p2>x</a>"_s;
    // After two presses the walk stands on a2. With the new page, Tab gives c1, c2 and then b1.
    // After three it stands on b1 in the other frame, so it goes on to b2, leaves the page for one
    // press and comes to c1 on the way round.
    const struct {
        QString html;
        int frames;
        int steps; // Tab presses from the bar, before the first frame's page is replaced.
        QString replacement;
        Qt::Key key;
        QString links;
        QString shrunk = {}; // The frame's new style, with its new page.
    } cases[] = {
        { frameset, 2, 1, linked, Qt::Key_Tab, "c1 c2 b1" },
        { frameset, 2, 2, linked, Qt::Key_Tab, "c1 c2 b1" },
        { frameset, 2, 2, linked, Qt::Key_Backtab, "c2 c1 -" },
        { frameset, 2, 3, linked, Qt::Key_Tab, "b2 - c1" },
        { inline_, 1, 2, linked, Qt::Key_Tab, "c1 c2 p2" },
        { inline_, 1, 3, linked, Qt::Key_Backtab, "c2 c1 p1" },
        { inline_, 1, 1, linked, Qt::Key_Tab, "c1 c2 p2" },
        { frameset, 2, 2, tall, Qt::Key_Tab, "- - - - - - - b1 b2" }, // Page by page, then on.
        // A frame that shows nothing since is passed over, as no step could show its links.
        { shrinking, 1, 2, tall, Qt::Key_Tab, "p2 -", u"width:0"_s },
        { shrinking, 1, 2, linked, Qt::Key_Backtab, "p1 -", u"height:0"_s },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.html.toStdString() + ' ' + std::to_string(test.steps) + ' ' + test.replacement.toStdString()
            + ' ' + std::to_string(test.key));
        QWidget window;
        auto* bar = new QLineEdit(&window);
        ::Test::Page page(test.html);
        MirelView* view = page.view();
        view->setParent(&window);
        view->setGeometry(0, 30, 600, 400);
        window.resize(600, 430);
        window.show();
        window.activateWindow();
        bar->setFocus();
        // Used for all parts at the start and again for the one frame whose page is replaced.
        const auto settled = [](MirelPart* part) {
            return part->isComplete() && part->widget()->isVisible() && !part->view()->isLayoutPending();
        };
        ASSERT_TRUE(::Test::waitUntil([&] {
            const QList<MirelPart*> parts = allParts(page.part());
            return bar->hasFocus() && parts.size() == test.frames + 1 && std::ranges::all_of(parts, settled);
        }));
        for (int step = 0; step < test.steps; ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The keyboard leaves the page before the replacement, so the frame is not the focused
        // widget when its old page goes.
        bar->setFocus();
        // Index 1 is the page's first frame in allParts, the one on which most of the cases stand.
        MirelPart* first = allParts(page.part())[1];
        first->openURL(VURL(u"file:"_s + test.replacement));
        ASSERT_TRUE(::Test::waitUntil([&] { return settled(first); }));
        if (!test.shrunk.isEmpty()) {
            page.element("f")->setAttribute(DOM::AttrId::Style, test.shrunk);
            // Lays the page out at once, so that the frame already has its new size when the next
            // key comes.
            page.document()->updateLayout();
        }
        view->setFocus(Qt::OtherFocusReason);
        QString shown;
        for (MirelPart* part : allParts(page.part()))
            QObject::connect(part, &MirelPart::onURL, page.part(), [&](const QString& url) { shown = url; });
        QStringList links;
        // The expected text also counts the presses; the "-" entries are presses that scrolled,
        // left the page or found nothing.
        for (qsizetype press = 0; press < test.links.count(u' ') + 1; ++press) {
            // Cleared before the key, so nothing reported while the page got the focus counts as a
            // step.
            shown.clear();
            QTest::keyClick(QApplication::focusWidget(), test.key);
            links << (shown.isEmpty() ? u"-"_s : shown);
        }
        EXPECT_EQ(links.join(u' '), test.links);
        view->setParent(nullptr);
    }
}

namespace {

DOM::ElementImpl* elementOf(MirelPart* part, const char* id)
{
    // Gives null when the part's document has no element of that id, which the test below uses to
    // try the same ids in two documents.
    return part->xmlDocImpl()->getElementById(QString::fromLatin1(id));
}

} // namespace

// A script that puts the focus on a link of a frame, as a page does on load, gives that frame the keys while they are
// in the page: Return follows that link, not the one the page around it had, and Tab goes on from it. A bar beside the
// page keeps them.
TEST(ViewInFrames, FocusOnALinkOfAFrameTakesTheKeysOfThePage)
{
    ::Test::writeFile(u"a.html"_s, "<a id=a1 href=a1>x</a> <a id=a2 href=a2>x</a>");
    // With the bar holding the keyboard, the script may set the focus inside the frame but must
    // not take the keys; otherwise it takes them.
    for (const bool fromBar : { false, true }) {
        SCOPED_TRACE(fromBar);
        QWidget window;
        auto* bar = new QLineEdit(&window);
        ::Test::Page page(u"<a id=p1 href=p1>x</a><iframe src=a.html></iframe><a id=p2 href=p2>x</a>"_s);
        MirelView* view = page.view();
        view->setParent(&window);
        view->setGeometry(0, 30, 600, 400);
        window.resize(600, 430);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(::Test::waitUntil([&] {
            const QList<MirelPart*> parts = allParts(page.part());
            return parts.size() == 2 && std::ranges::all_of(parts, [](MirelPart* part) {
                return part->isComplete() && part->widget()->isVisible() && !part->view()->isLayoutPending();
            });
        }));
        MirelPart* frame = allParts(page.part())[1];
        // Qt gives widgets the keyboard focus only in an active window, so the checks on the focus
        // widget need one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The cast gives both branches the same pointer type.
        QWidget* keys = fromBar ? static_cast<QWidget*>(bar) : view;
        keys->setFocus();
        ASSERT_TRUE(::Test::waitUntil([&] { return keys->hasFocus(); }));
        // The outer page has a focused link of its own, so that Return could follow the wrong one:
        // p1 instead of a1.
        page.document()->setFocusNode(page.element("p1"));
        QString clicks;
        for (MirelPart* part : { page.part(), frame }) {
            for (const char* id : { "p1", "p2", "a1", "a2" }) {
                // An id exists in just one of the two documents; in the other the lookup gives
                // null and is skipped.
                if (DOM::ElementImpl* link = elementOf(part, id))
                    listen(link, EventId::Click, [&clicks, id](DOM::EventImpl& event) {
                        clicks += QString::fromLatin1(id);
                        // Keeps the link from being followed, which would replace the page in the
                        // middle of the test.
                        event.preventDefault();
                    });
            }
        }
        QString shown;
        QObject::connect(frame, &MirelPart::onURL, page.part(), [&](const QString& url) { shown = url; });

        DOM::HTMLAnchorElement(DOM::Node(elementOf(frame, "a1"))).focus();
        // The document in the frame has the focus on a1 in both rounds; what differs is who gets
        // the keys.
        EXPECT_EQ(frame->xmlDocImpl()->focusNode(), elementOf(frame, "a1"));
        EXPECT_EQ(QApplication::focusWidget() == bar, fromBar);
        if (!fromBar) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_EQ(clicks, "a1");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // The walk goes on inside the frame, from the link that the script chose.
            EXPECT_EQ(shown, "a2");
            // And back to the page around the frame.
            DOM::HTMLAnchorElement(DOM::Node(page.element("p2"))).focus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // The clicks add up in one string: a1 from the first Return, and p2 after the script
            // has moved the focus back to the outer page.
            EXPECT_EQ(clicks, "a1p2");
        }
        view->setParent(nullptr);
    }
}

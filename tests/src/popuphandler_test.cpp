/*
 * Presses and holds the left button on real, shown windows and checks when the handler turns that
 * hold into a right click. A handler lives for the length of each test, and presses are sent to
 * the window rather than to a widget, so Qt itself picks the widget under the point. Small widgets
 * and an event filter count the right presses and menu requests that come of it. Where no menu is
 * expected a test waits out a full second, as absence shows only with time.
 */
#include "src/popuphandler.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Ignores left presses, so that they go on to its parent.
struct Recorder : QWidget {
    using QWidget::QWidget;

    void mousePressEvent(QMouseEvent* event) override
    {
        // Accepting the right press stops it here, so a parent's empty list shows that the child
        // under the pointer got it.
        event->setAccepted(event->button() == Qt::RightButton);
        if (event->isAccepted())
            rightPresses << event->pos();
    }

    void contextMenuEvent(QContextMenuEvent*) override { ++menus; }

    // In the widget's own coordinates, and gathered over a whole test.
    QList<QPoint> rightPresses;
    int menus = 0;
};

TEST(PopupHandler, AHeldButtonIsARightClickOnTheWidgetUnderIt)
{
    const PopupHandler handler(qApp, "popup-handler");
    Recorder outer;
    Recorder inner(&outer);
    outer.setGeometry(100, 100, 200, 200);
    inner.setGeometry(50, 50, 100, 100);
    outer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&outer));
    const QPoint spot(60, 70);
    QCursor::setPos(outer.mapToGlobal(spot));
    ::Test::runEventLoopTurn();

    const struct {
        // One pixel decides: (3, 2) still counts as holding still, (3, 3) does not.
        QPoint drift;
        bool released, clicks;
    } cases[] = { { { 3, 2 }, false, true }, { { 3, 3 }, false, false }, { {}, true, false } };
    for (const auto& [drift, released, clicks] : cases) {
        inner.menus = 0;
        QTest::mousePress(outer.windowHandle(), Qt::LeftButton, {}, spot);
        QTest::mouseMove(outer.windowHandle(), spot + drift);
        if (released)
            QTest::mouseRelease(outer.windowHandle(), Qt::LeftButton, {}, spot);
        // An expected menu ends the wait as soon as it comes.
        EXPECT_EQ(::Test::waitUntil([&] { return inner.menus > 0; }, clicks ? ::Test::waitLimit : 1s), clicks);
        if (!released)
            QTest::mouseRelease(outer.windowHandle(), Qt::LeftButton, {}, spot);
    }
    // The spot (60, 70) less the inner widget's corner (50, 50). The list is not cleared between
    // the cases, so a single entry also says that the other two sent no right press.
    EXPECT_EQ(inner.rightPresses, QList<QPoint> { QPoint(10, 20) });
    EXPECT_TRUE(outer.rightPresses.isEmpty());
}

// Counts the right presses and menu requests that a widget gets, and keeps its own menu from opening.
struct MenuWatcher : QObject {
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            ++requests;
        if (event->type() == QEvent::ContextMenu) {
            // Returning true keeps the event from the widget, whose menu could otherwise open and
            // outlast the case. The right press above is only counted and still goes on.
            ++requests;
            return true;
        }
        return false;
    }

    int requests = 0;
};

// A scroll bar whose arrow is held scrolls on, a slider is dragged from where it was pressed, and a spin box or a
// repeating button steps on for as long as the button is held: a menu there would end it. Other buttons give it.
TEST(PopupHandler, AHeldButtonThatScrollsOrRepeatsIsNoRightClick)
{
    const PopupHandler handler(qApp, "popup-handler");
    const auto repeating = [] {
        auto* button = new QPushButton(u"Step"_s);
        button->setAutoRepeat(true);
        return button;
    };
    const struct {
        const char* name;
        std::function<QWidget*()> make;
        QPoint spot; // From the bottom right corner.
        bool menu;
    } cases[] = {
        { "scroll bar", [] { return new QScrollBar(Qt::Vertical); }, { -5, -5 }, false },
        { "slider", [] { return new QSlider(Qt::Horizontal); }, { -5, -5 }, false },
        { "spin box", [] { return new QSpinBox; }, { -5, -5 }, false },
        { "repeating button", repeating, { -20, -20 }, false },
        { "button", [] { return new QPushButton(u"Push"_s); }, { -20, -20 }, true },
    };
    for (const auto& [name, make, spot, menu] : cases) {
        SCOPED_TRACE(name);
        const std::unique_ptr<QWidget> widget(make());
        widget->setGeometry(100, 100, 100, 100);
        MenuWatcher watcher;
        widget->installEventFilter(&watcher);
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
        // The first point is the widget's size, not its place on the screen: { -5, -5 } gives (95,
        // 95), { -20, -20 } gives (80, 80).
        const QPoint at = QPoint(100, 100) + spot;
        QCursor::setPos(widget->mapToGlobal(at));
        ::Test::runEventLoopTurn();
        QTest::mousePress(widget->windowHandle(), Qt::LeftButton, {}, at);
        EXPECT_EQ(::Test::waitUntil([&] { return watcher.requests > 0; }, menu ? ::Test::waitLimit : 1s), menu);
        QTest::mouseRelease(widget->windowHandle(), Qt::LeftButton, {}, at);
    }
}

// Its focus is given before the press reaches anyone, and a dialog run there can take the release.
struct ReleasedOnFocus : Recorder {
    using Recorder::Recorder;

    void focusInEvent(QFocusEvent*) override
    {
        // This nested loop holds up the press that gave the focus. The timer fires inside it,
        // sends the release and ends the loop, and only then does the press go on to the widget,
        // with its button already up.
        QEventLoop dialog;
        QTimer::singleShot(0, &dialog, [&] {
            QTest::mouseRelease(window()->windowHandle(), Qt::LeftButton);
            dialog.quit();
        });
        dialog.exec();
    }
};

TEST(PopupHandler, APressWhoseButtonIsUpByTheTimeItArrivesIsNoRightClick)
{
    const PopupHandler handler(qApp, "popup-handler");
    QWidget window;
    QWidget focused(&window);
    focused.setFocusPolicy(Qt::StrongFocus);
    ReleasedOnFocus widget(&window);
    widget.setFocusPolicy(Qt::ClickFocus);
    window.setGeometry(100, 100, 200, 200);
    widget.setGeometry(50, 50, 100, 100);
    window.show();
    // Active, not just exposed, since focus events come only to the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The focus starts elsewhere, so that the press is what moves it and runs the nested loop.
    focused.setFocus();

    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, QPoint(60, 70));
    // Shows that the press did move the focus. No release follows, as the loop has sent it.
    ASSERT_TRUE(widget.hasFocus());
    EXPECT_FALSE(::Test::waitUntil([&] { return widget.menus > 0; }, 1s));
    EXPECT_TRUE(widget.rightPresses.isEmpty());
}

} // namespace

#include "tests/src/browser.h"

#include "dropin/vconfig.h"
#include "dropin/vglobal.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/elementimpl.h"
#include "mirel/ecma/oxa_proxy.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <iterator>
#include <utility>

using namespace Qt::StringLiterals;
using ::Test::runEventLoopTurn;
using ::Test::waitUntil;

Browser::Browser()
    : m_responder([this](const VMessageBox::Box& box) {
        messages << box.text;
        return VMessageBox::Yes;
    })
{
    Oxa::registerLibrary();
}

Browser::~Browser()
{
    delete window;
    // A press that a test leaves unreleased would steer the pointer events of the tests after it.
    EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
}

void Browser::start(const QStringList& arguments)
{
    delete window;
    window = MainWindow::instantiate();
    window->openInitialViews(arguments);
    window->activateWindow();
    EXPECT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
    settle();
    // Each argument has a view of its own, and those behind the active one load at their own pace.
    const QList<View*> views = window->views();
    EXPECT_TRUE(waitUntil([&] { return std::ranges::none_of(views, &View::isStopEnabled); }));
}

void Browser::enableScripts()
{
    const VConfigGroupSaver saver(VGlobal::config(), u"Java/JavaScript Settings"_s);
    VGlobal::config()->writeEntry(u"EnableJavaScript"_s, true);
}

QAction* Browser::action(const QString& text) const
{
    for (QAction* action : window->findChildren<QAction*>()) {
        if (action->text() == text)
            return action;
    }
    qFatal("no action \"%s\"", qPrintable(text));
}

void Browser::settle() const
{
    // A request takes a turn to leave each frame on its way.
    for (int turn = 0; turn < 4; ++turn)
        runEventLoopTurn();
    EXPECT_TRUE(waitUntil([&] { return !view()->isStopEnabled(); }));
}

void Browser::open(const VURL& url) const
{
    view()->openURL(url);
    settle();
}

void Browser::trigger(const QString& text) const
{
    EXPECT_TRUE(action(text)->isEnabled()) << text;
    action(text)->trigger();
    settle();
}

void Browser::click(const char* id, MirelPart* frame) const
{
    const MirelPart* shown = frame ? frame : part();
    shown->xmlDocImpl()->updateLayout();
    const DOM::ElementImpl* element = shown->xmlDocImpl()->getElementById(QString::fromLatin1(id));
    ASSERT_TRUE(element) << id;
    QPoint corner;
    element->getUpperLeftCorner(corner.rx(), corner.ry());
    QTest::mouseClick(
        shown->view()->viewport(), Qt::LeftButton, {}, shown->view()->contentsToViewport(corner + QPoint(3, 6)));
    settle();
}

void Browser::waitForCaption(const QString& caption) const
{
    EXPECT_TRUE(waitUntil([&] { return window->windowTitle() == caption; })) << window->windowTitle();
    settle();
}

void Browser::press(Qt::Key key, Qt::KeyboardModifiers modifiers) const
{
    // As QTest sends a keystroke, one key event at a time, each followed by the events that it leads to; but once a key
    // has closed the window, the rest of the keystroke reaches no window, as a person's would.
    const QPointer<QWindow> target = window->windowHandle();
    const auto send = [&target](QEvent::Type type, Qt::Key code, Qt::KeyboardModifiers held, const QString& text = {}) {
        if (!target)
            return;
        qt_handleKeyEvent(target, type, code, held, text);
        QCoreApplication::processEvents();
    };
    static constexpr std::pair<Qt::KeyboardModifier, Qt::Key> modifierKeys[]
        = { { Qt::ShiftModifier, Qt::Key_Shift }, { Qt::ControlModifier, Qt::Key_Control },
              { Qt::AltModifier, Qt::Key_Alt }, { Qt::MetaModifier, Qt::Key_Meta } };

    Qt::KeyboardModifiers held;
    for (const auto& [modifier, modifierKey] : modifierKeys) {
        if (modifiers & modifier) {
            send(QEvent::KeyPress, modifierKey, held);
            held |= modifier;
        }
    }
    const char ascii = QTest::keyToAscii(key);
    const QString text = ascii ? QString(QChar::fromLatin1(ascii)) : QString();
    send(QEvent::KeyPress, key, modifiers, text);
    send(QEvent::KeyRelease, key, modifiers, text);
    for (auto last = std::rbegin(modifierKeys); last != std::rend(modifierKeys); ++last) {
        if (const auto& [modifier, modifierKey] = *last; modifiers & modifier) {
            send(QEvent::KeyRelease, modifierKey, held);
            held &= ~modifier;
        }
    }
}

void Browser::inDialog(const std::function<void()>& open, const std::function<void(QWidget*)>& use, const char* button)
{
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_TRUE(dialog);
        use(dialog);
        child<QAbstractButton>(dialog, button)->click();
    });
    open();
}

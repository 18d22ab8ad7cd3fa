#include "dropin/segmal/browserinterface.h"
#include "dropin/segmal/part.h"
#include "segmal/browserextension.h"
#include "segmal/event.h"
#include "segmal/factory.h"
#include "segmal/partmanager.h"
#include "tests/support/environment.h"
#include "tests/support/wait.h"
#include "vylcore/datastream.h"

#include <QDialog>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Segmal;
using namespace Qt::StringLiterals;

namespace {

QStringList events;

bool logActivation(const QObject& receiver, const QEvent* event)
{
    if (!PartActivateEvent::test(event))
        return false;
    events << (static_cast<const PartActivateEvent*>(event)->activated() ? u'+' : u'-') + receiver.objectName();
    return true;
}

struct LoggingWidget : QWidget {
    using QWidget::QWidget;
    bool event(QEvent* event) override { return logActivation(*this, event) || QWidget::event(event); }
};

struct TestPart : ReadOnlyPart {
    explicit TestPart(const char* name, QWidget* parentWidget = nullptr, QObject* parent = nullptr)
        : ReadOnlyPart(parent, name)
    {
        auto* widget = new LoggingWidget(parentWidget);
        widget->setObjectName(objectName().toLower());
        widget->setFocusPolicy(Qt::ClickFocus);
        setWidget(widget);
        events.clear();
    }
    // What the part's widget was called when the part's own destructor ran, or "-" when it had none.
    ~TestPart() override { widgetAtDeath = widget() ? widget()->objectName() : u"-"_s; }

    bool openURL(const VURL& url) override { return (m_url = url).isValid(); }
    bool closeURL() override { return true; }
    void partActivateEvent(PartActivateEvent* event) override { logActivation(*this, event); }
    bool event(QEvent* event) override
    {
        if (ReadOnlyPart::event(event))
            return true;
        if (!Event::test(event, "Test/Poke"))
            return false;
        events << u"poke"_s;
        return true;
    }

    static inline QString widgetAtDeath;
};

void press(QWidget* widget)
{
    static quint64 time = 0;
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)), Qt::LeftButton,
        Qt::LeftButton, {});
    event.setTimestamp(++time);
    QApplication::sendEvent(widget, &event);
}

class BaseInterface : public BrowserInterface {
    Q_OBJECT
public:
    using BrowserInterface::BrowserInterface;
    QList<int> calls;
public slots:
    void inherited(int) { calls << 0; }
};

class HistoryInterface : public BaseInterface {
    Q_OBJECT
public:
    using BaseInterface::BaseInterface;
public slots:
    void goHistory(int steps) { calls << steps; }
    void home() { calls << 100; }
};

TEST(Part, TakesItsOwnEventsAndLeavesOtherComponentEventsToSubclasses)
{
    TestPart part("A");
    PartActivateEvent activate(true, &part, nullptr);
    EXPECT_TRUE(QApplication::sendEvent(&part, &activate));
    EXPECT_EQ(events, QStringList { u"+A"_s });

    Event sameNameInOtherCase("segmal/partactivateevent");
    EXPECT_FALSE(part.Part::event(&sameNameInOtherCase));
    Event poke("Test/Poke");
    EXPECT_TRUE(QApplication::sendEvent(&part, &poke));
    EXPECT_EQ(events, (QStringList { u"+A"_s, u"poke"_s }));
}

TEST(Part, DiesTogetherWithItsWidgetAndLeavesItsManagerOnce)
{
    for (const bool widgetFirst : { true, false }) {
        QWidget window;
        PartManager manager(&window, nullptr, "manager");
        const QPointer part = new TestPart("A", &window);
        const QPointer widget = part->widget();
        manager.addPart(part);
        events.clear();
        const QSignalSpy removed(&manager, &PartManager::partRemoved);
        QList<Part*> activated;
        QObject::connect(&manager, &PartManager::activePartChanged, [&](Part* active) { activated << active; });

        delete (widgetFirst ? static_cast<QObject*>(widget) : part);
        EXPECT_TRUE(!part && !widget);
        EXPECT_EQ(TestPart::widgetAtDeath, widgetFirst ? "-" : "a");
        EXPECT_EQ(removed.size(), 1);
        EXPECT_EQ(activated, QList<Part*> { nullptr });
        EXPECT_TRUE(events.isEmpty());
    }
}

TEST(Factory, AnnouncesThePartsThatItMakes)
{
    struct TestFactory : Factory {
        Part* createPartObject(
            QWidget* parentWidget, const char*, QObject*, const char* name, const char*, const QStringList&) override
        {
            return name ? new TestPart(name, parentWidget) : nullptr;
        }
    } factory;
    QWidget window;
    const QSignalSpy created(&factory, &VLibFactory::objectCreated);
    EXPECT_FALSE(factory.createPart());
    auto* part = qobject_cast<Part*>(factory.create(&window, "A", "Segmal::Part", {}));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->widget()->parent(), &window);
    EXPECT_EQ(created.size(), 1);
}

TEST(BrowserExtension, DeliversOnlyTheLastRequestOfATurnAndNoneOfADeadPart)
{
    auto part = std::make_unique<TestPart>("A");
    auto* extension = new BrowserExtension(part.get());
    EXPECT_EQ(BrowserExtension::childObject(part.get()), extension);
    QStringList delivered;
    QObject::connect(extension, &BrowserExtension::openURLRequestDelayed, [&](const VURL& url, const URLArgs& args) {
        delivered << url.url() + u' ' + QString::fromLatin1(args.postData) + args.metaData().value(u"key"_s);
    });
    URLArgs args;
    args.postData = "a=1";
    args.metaData()[u"key"_s] = u"!"_s;

    emit extension->openURLRequest(VURL("http://h/1"), {});
    emit extension->openURLRequest(VURL("http://h/2"), args);
    EXPECT_TRUE(delivered.isEmpty());
    ::Test::runEventLoopTurn();
    emit extension->openURLRequest(VURL("http://h/3"), {});
    part.reset();
    ::Test::runEventLoopTurn();
    EXPECT_EQ(delivered, QStringList { u"http://h/2 a=1!"_s });
}

TEST(BrowserExtension, RestoresTheUrlWithItsOffsetsUntilCompletion)
{
    struct Scrolled : BrowserExtension {
        using BrowserExtension::BrowserExtension;
        int xOffset() override { return 30; }
        int yOffset() override { return 400; }
    };
    TestPart first("A"), second("B");
    first.openURL(VURL("http://h/a%7e?q#r"));
    QByteArray state;
    VDataStream out(&state);
    Scrolled(&first).saveState(out);

    BrowserExtension extension(&second);
    VDataStream in(state);
    extension.restoreState(in);
    EXPECT_EQ(second.url().url(), "http://h/a%7e?q#r");
    emit second.completed(true);
    EXPECT_EQ(QPoint(extension.urlArgs().xOffset, extension.urlArgs().yOffset), QPoint(30, 400));
    emit second.completed();
    EXPECT_EQ(extension.urlArgs().yOffset, 0);
}

TEST(BrowserExtension, TracksTheStandardActions)
{
    TestPart part("A");
    BrowserExtension extension(&part);
    emit extension.enableAction("print", true);
    emit extension.enableAction("fly", true);
    for (const QByteArray& name : BrowserExtension::actionSlotMap().keys())
        EXPECT_EQ(extension.isActionEnabled(name), name == "print") << name.data();
    EXPECT_EQ(BrowserExtension::actionSlotMap().value("editMimeType"), "1editMimeType()");
}

TEST(BrowserInterface, CallsOnlyItsOwnSlotsWithAFittingArgument)
{
    HistoryInterface history(nullptr);
    history.callMethod("goHistory(int)", -1);
    history.callMethod("home()", {});
    history.callMethod("goHistory( int )", 2);
    history.callMethod("goHistory(int)", 3.0);
    history.callMethod("goHistory(int)", u"4"_s);
    history.callMethod("goHistory(int)", {});
    history.callMethod("inherited(int)", 5);
    history.callMethod("deleteLater()", {});
    ::Test::runEventLoopTurn();
    EXPECT_EQ(history.calls, (QList { -1, 100 }));
}

struct NestedParts : testing::Test {
    NestedParts()
    {
        manager.addPart(outer);
        manager.addPart(inner, false);
        QObject::connect(&manager, &PartManager::activePartChanged, [] { events << u"changed"_s; });
        events.clear();
    }

    QWidget window;
    TestPart* outer = new TestPart("A", &window);
    TestPart* inner = new TestPart("B", outer->widget(), outer);
    QWidget* child = new QWidget(inner->widget());
    PartManager manager { &window, nullptr, "manager" };
};

TEST_F(NestedParts, APressThatNobodyAcceptsActivatesTheInnermostPart)
{
    manager.setAllowNestedParts(true);
    press(child);
    EXPECT_EQ(manager.activePart(), inner);
    EXPECT_EQ(events.join(u' '), "-A -a +B +b changed");

    QFocusEvent focusIn(QEvent::FocusIn);
    QApplication::sendEvent(outer->widget(), &focusIn);
    EXPECT_EQ(manager.activePart(), outer);
}

TEST_F(NestedParts, WithoutNestingTheOutermostPartIsActive)
{
    manager.setActivePart(nullptr);
    press(child);
    EXPECT_EQ(manager.activePart(), outer);
}

TEST_F(NestedParts, PressesInOtherWindowsChangeNothing)
{
    manager.setAllowNestedParts(true);
    QDialog dialog(child);
    dialog.setModal(true);
    QWidget popup(child, Qt::Popup), unmanaged(child, Qt::Window);
    manager.addManagedTopLevelWidget(&dialog);
    manager.addManagedTopLevelWidget(&popup);
    for (QWidget* widget : { static_cast<QWidget*>(&dialog), &popup, &unmanaged })
        press(widget);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(NestedParts, UnderTriStateThePressThatActivatesIsUsedUp)
{
    manager.setAllowNestedParts(true);
    manager.setSelectionPolicy(PartManager::TriState);
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(), QPointF(), Qt::LeftButton, Qt::LeftButton, {});
    EXPECT_TRUE(manager.eventFilter(child, &event));
    EXPECT_EQ(manager.activePart(), inner);
    EXPECT_FALSE(manager.eventFilter(child, &event));
}

TEST_F(NestedParts, AReplacedPartIsNeitherActiveNorSelected)
{
    manager.setSelectedPart(outer);
    manager.replacePart(outer, new TestPart("C", &window), false);
    EXPECT_FALSE(manager.activePart() || manager.selectedPart());
}

} // namespace

#include "part_test.moc"

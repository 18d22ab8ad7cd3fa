/*
 * Exercises how events travel through the tree and what listeners may do meanwhile. The fixture
 * builds div, p and b inside one another; listeners and default handlers write to a shared log,
 * and the tests compare that log with the expected order of calls. Much of it concerns listeners
 * that interfere with a running dispatch, by removing themselves, sending the same event again,
 * changing the tree or dropping it altogether. The rest covers the events made from mouse input
 * and from the view, and the narrowing of event handles.
 */
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/elementimpl.h"
#include "mirel/dom-core/eventimpl.h"
#include "mirel/dom-core/walkcounter.h"
#include "mirel/limits.h"
#include "tests/support/handles.h"

#include <QDateTime>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

using namespace DOM;
using namespace Test;

namespace {

using Log = std::vector<std::string>;

// An element whose default handler writes to the log.
class ReactingElement : public ElementImpl {
public:
    ReactingElement(DocumentPtr* document, Log& log)
        : ElementImpl(document, TagId::Span)
        , m_log(log)
    {
    }
    // Writes its entry before reacting, so whatever the reaction logs comes after "default".
    void defaultEventHandler(EventImpl* event) override
    {
        m_log.emplace_back("default");
        if (react)
            react(*event);
    }

    std::function<void(EventImpl&)> react;

private:
    // Only a reference, so the log must live as long as the element.
    Log& m_log;
};

class Events : public testing::Test {
protected:
    // The listener refers to the fixture's log and adds its entry on each call. It is released
    // with its last reference, so either the caller or a node has to hold it.
    Ref<EventListener> logger(const std::string& entry)
    {
        return makeListener([this, entry](Event&) { log.push_back(entry); });
    }

    // Returns what the dispatch returns, which is false only when a cancelable event was
    // prevented.
    bool fire(const Node& target, const char* type, bool bubbles = true, bool cancelable = true)
    {
        const Event event = document.createEvent("HTMLEvents");
        event.initEvent(type, bubbles, cancelable);
        return target.dispatchEvent(event);
    }

    // Empties the log while returning it, so one test can check several dispatches in turn.
    Log takeLog() { return std::exchange(log, {}); }

    Log log;
    Document document;
    // The nodes are built from the members declared above them, so the order of these declarations
    // must be kept.
    Node div = appendNodes(document, "div(p(b))");
    Node p = div.firstChild();
    Node b = p.firstChild();
};

TEST_F(Events, TravelDownToTheTargetAndBubbleUp)
{
    const auto listener = makeListener([&](Event& event) {
        EXPECT_EQ(event.target(), b);
        log.push_back(labelOf(event.currentTarget()) + std::to_string(event.eventPhase()));
    });
    // Registering the same listener for both phases makes two registrations. The number in the log
    // is the phase: 1 on the way down, 2 at the target, 3 on the way up. At b only one of the two
    // runs, hence a single "b2".
    for (const Node& node : { div, p, b }) {
        node.addEventListener("click", listener, true);
        node.addEventListener("click", listener, false);
    }
    EXPECT_TRUE(fire(b, "click"));
    EXPECT_EQ(takeLog(), (Log { "div1", "p1", "b2", "p3", "div3" }));
    // Without bubbling, the way ends at the target.
    fire(b, "click", false);
    EXPECT_EQ(takeLog(), (Log { "div1", "p1", "b2" }));
}

TEST_F(Events, ListenerAddedTwiceRunsOnceAndLast)
{
    EventListener* twice = nullptr;
    b.addEventListener("click", twice = logger("twice"), false); // The node holds the only reference.
    b.addEventListener("click", logger("other"), false);
    // Adding it again moves it to the end. As the node holds the only reference, the listener must
    // not be released between leaving its old place and taking the new one.
    b.addEventListener("click", twice, false);
    // A null listener is ignored and must not be called later.
    b.addEventListener("click", nullptr, false);
    fire(b, "click");
    EXPECT_EQ(log, (Log { "other", "twice" }));
}

// A page that adds thousands of listeners of its own must not have each one compared with all those before it.
TEST_F(Events, ManyListenersAreAddedWithComparisonsThatGrowWithTheirNumber)
{
    const auto comparedFor = [this](int count) {
        const uint64_t before = WalkCounter::comparedListeners();
        const Node node = document.createElement("span");
        std::vector<Ref<EventListener>> listeners;
        for (int n = 0; n < count; ++n) {
            listeners.push_back(logger(std::to_string(n)));
            node.addEventListener("click", listeners.back(), false);
        }
        node.addEventListener("click", listeners.front(), false); // Moves to the end.
        node.removeEventListener("click", listeners[1], false);
        node.removeEventListener("click", listeners[2], true); // Registered for the other phase.
        const Event event = document.createEvent("HTMLEvents");
        event.initEvent("click", true, true);
        node.dispatchEvent(event);
        return WalkCounter::comparedListeners() - before;
    };
    // A few comparisons for each listener; searching all those before each one would make about eight million.
    EXPECT_LE(comparedFor(4000), 4u * 4000);
    // Of the 4000 listeners only number 1 is gone. Number 2 stays, since its removal named the
    // other phase, and it now comes first because number 0 was moved to the end.
    EXPECT_EQ(log.size(), 4000u - 1);
    EXPECT_EQ(log.front(), "2");
    EXPECT_EQ(log.back(), "0");
}

TEST_F(Events, ListenersMayChangeTheListWhileItRuns)
{
    const auto removed = logger("removed");
    EventListener* self = nullptr;
    // The listener removes itself while it runs and still uses its captures afterwards, so the
    // dispatch must keep it alive. The one removed next no longer runs in this dispatch, and the
    // one added waits for the next. The first click therefore logs "first" and "last", the second
    // "last" and "added".
    b.addEventListener("click", self = makeListener([&](Event&) {
        b.removeEventListener("click", self, false);
        b.removeEventListener("click", removed, false);
        b.addEventListener("click", logger("added"), false);
        log.emplace_back("first");
    }),
        false);
    b.addEventListener("click", removed, false);
    b.addEventListener("click", logger("last"), false);
    fire(b, "click");
    fire(b, "click");
    EXPECT_EQ(log, (Log { "first", "last", "last", "added" }));
}

TEST_F(Events, TypesOutsideTheTableAreToldApartByName)
{
    const auto listener = logger("foo");
    b.addEventListener("foo", listener, false);
    b.addEventListener("click", logger("click"), false);
    // Removing under another name must not hit the listener for "foo". Names also differ by case,
    // so "Click" does not reach the listener for "click".
    b.removeEventListener("bar", listener, false);
    for (const char* type : { "bar", "Click", "foo" })
        fire(b, type);
    b.removeEventListener("foo", listener, false);
    fire(b, "foo");
    EXPECT_EQ(log, Log { "foo" });
}

TEST_F(Events, StoppingOrPreventingSuppressesTheDefaultHandlers)
{
    // Stopping the event still lets the second listener of the same node run, but neither the
    // parent nor its default handler. Preventing leaves the listeners alone and suppresses only
    // the default handler; on an event that is not cancelable it has no effect at all.
    const struct {
        void (Event::*action)() const;
        bool cancelable;
        bool result;
        Log expected;
    } cases[] = {
        { &Event::stopPropagation, true, true, { "second" } },
        { &Event::preventDefault, true, false, { "second", "parent" } },
        { &Event::preventDefault, false, true, { "second", "parent", "default" } },
    };
    for (const auto& test : cases) {
        // The default handler sits on the parent of the target, so it runs only if the event gets
        // that far.
        const Node parent = makeRef<ReactingElement>(document.handle()->docPtr(), log);
        const Node target = appendNodes(parent, "'text'");
        parent.addEventListener("click", logger("parent"), false);
        target.addEventListener("click", makeListener([&](Event& event) { (event.*test.action)(); }), false);
        target.addEventListener("click", logger("second"), false);
        EXPECT_EQ(fire(target, "click", true, test.cancelable), test.result);
        EXPECT_EQ(takeLog(), test.expected);
    }
}

TEST_F(Events, RedispatchingEndsAtTheNestingLimit)
{
    int calls = 0;
    b.addEventListener("click", makeListener([&](Event& event) {
        ++calls;
        b.dispatchEvent(event);
        // Once the inner dispatch is over, the event must name its current node again, although
        // the nested calls have changed it meanwhile.
        EXPECT_EQ(event.currentTarget(), b);
    }),
        false);
    fire(b, "click");
    // The second click reaches the full depth again, which shows that the count of nested
    // dispatches returns to zero.
    fire(b, "click");
    EXPECT_EQ(calls, 2 * mirel::maxEventDepth);
}

TEST_F(Events, ListenersAfterARedispatchSeeTheEventAsItWas)
{
    const Node other = document.createElement("other");
    const auto seen = makeListener([&](Event& event) {
        log.push_back(
            labelOf(event.target()) + ">" + labelOf(event.currentTarget()) + std::to_string(event.eventPhase()));
    });
    // Sent on from each phase of its way: capturing on div, at the target b, bubbling on p.
    const std::tuple<Node, bool, Log> cases[] = {
        { div, true, { "other>other2", "b>b2", "b>p3", "b>div3" } },
        { b, false, { "other>other2", "b>b2", "b>p3", "b>div3" } },
        { p, false, { "b>b2", "other>other2", "b>p3", "b>div3" } },
    };
    for (const auto& [forwarder, capturing, expected] : cases) {
        const auto forward = makeListener([&](Event& event) {
            if (event.target() == b)
                other.dispatchEvent(event);
        });
        forwarder.addEventListener("click", forward, capturing);
        // Adding the watcher again moves it behind the forwarder just added. On a shared node it
        // therefore runs after the event was sent to the other node, which is the moment to be
        // checked.
        for (const Node& node : { div, p, b, other })
            node.addEventListener("click", seen, false);
        fire(b, "click");
        EXPECT_EQ(takeLog(), expected) << labelOf(forwarder);
        // Without this the next round would forward the event from two nodes.
        forwarder.removeEventListener("click", forward, capturing);
    }
    // A default handler that sends it on leaves the target to those of the nodes above.
    const auto outer = makeRef<ReactingElement>(document.handle()->docPtr(), log);
    const auto inner = makeRef<ReactingElement>(document.handle()->docPtr(), log);
    Node(outer.get()).appendChild(Node(inner.get()));
    // Expected order: the inner element logs "default" and sends the event on, the watcher on the
    // other node logs it, and then the outer element logs "default" and the target it sees, again
    // the inner span.
    inner->react = [&](EventImpl& event) { other.dispatchEvent(Event(&event)); };
    outer->react = [&](EventImpl& event) { log.push_back(labelOf(event.target())); };
    fire(Node(inner.get()), "click");
    EXPECT_EQ(takeLog(), (Log { "default", "other>other2", "default", "span" }));
    // Once on its way no more, a dispatch leaves the event with its new target.
    const Event event = document.createEvent("HTMLEvents");
    event.initEvent("click", true, true);
    b.dispatchEvent(event);
    other.dispatchEvent(event);
    EXPECT_EQ(event.target(), other);
    takeLog();
}

TEST_F(Events, AListenerThatRepeatsItsMutationTwiceComesToAnEnd)
{
    int calls = 0;
    p.addEventListener("DOMSubtreeModified", makeListener([&](Event&) {
        // Each call changes the tree twice, and each change raises the event again, so without a
        // limit across all branches the calls would double with each level. The assertion ends a
        // runaway test early.
        ASSERT_LT(++calls, 1000);
        p.removeChild(p.appendChild(document.createTextNode("x")));
    }),
        false);
    b.addEventListener("afterwards", logger("heard"), false);
    b.addEventListener("click", makeListener([&](Event&) {
        p.appendChild(document.createTextNode("first"));
        // Reaching the limit inside the mutation must not silence other events of the same click.
        fire(b, "afterwards");
    }),
        false);
    fire(b, "click");
    EXPECT_LE(calls, mirel::maxEventDepth);
    EXPECT_EQ(log, Log { "heard" });
}

TEST_F(Events, ChangesAreFlushedAfterTheOutermostDispatch)
{
    const Document other;
    const Node remote = appendNodes(other, "remote");
    // The node belongs to another document, so its change is not tied to the document the click
    // runs in. It has to stay marked through the nested dispatch and be cleared once the click is
    // done.
    remote.handle()->setAttached(true); // Only attached nodes are queued.
    b.addEventListener("click", makeListener([&](Event&) {
        remote.handle()->setChanged(true);
        fire(remote, "nested");
        EXPECT_TRUE(remote.handle()->changed());
    }),
        false);
    fire(b, "click");
    EXPECT_FALSE(remote.handle()->changed());
}

TEST_F(Events, PathSurvivesAListenerThatDropsTheTree)
{
    // An event sent to the window shows no target. The listener then drops all handles of the
    // fixture, and the listener on div must still be called, so the dispatch itself has to hold
    // the nodes on its path.
    b.addEventListener("load", makeListener([&](Event& event) {
        EXPECT_TRUE(event.target().isNull());
        div.removeChild(p);
        b = p = div = Node();
        document = Document(false);
    }),
        false);
    div.addEventListener("load", logger("div"), false);
    // A weak pointer does not keep the node alive, so it can show at the end that the dispatch has
    // let go of it.
    const WeakPtr<NodeImpl> target = b.handle();
    target->dispatchWindowEvent(EventId::Load, true, false);
    EXPECT_EQ(log, Log { "div" });
    EXPECT_FALSE(target);
}

TEST_F(Events, NoneOutlivesItsDispatch)
{
    // Static because neither a local class nor a lambda without captures can use an ordinary local
    // variable of the test.
    static int alive = 0;
    struct CountedEvent : EventImpl {
        CountedEvent()
            : EventImpl(EventId::MouseMove, true, false)
        {
            ++alive;
        }
        ~CountedEvent() override { --alive; }
    };
    // Exactly one event may exist while the listener runs, so those of earlier rounds must be gone
    // by then rather than pile up until the end.
    p.addEventListener("mousemove", makeListener([](Event&) { EXPECT_EQ(alive, 1); }), false);
    for (int i = 0; i < 10'000; ++i)
        b.dispatchEvent(makeRef<CountedEvent>());
    EXPECT_EQ(alive, 0);
}

TEST_F(Events, MouseEventsAreMadeFromQtEvents)
{
    // Keeps the last event beyond its dispatch, so that its fields can be read afterwards.
    MouseEvent seen;
    const auto listener = makeListener([&](Event& event) { seen = event; });
    // The buttons are numbered 0, 1, 2 for left, middle and right. No button shows as 65535, which
    // is -1 in sixteen unsigned bits. The second press of a double click arrives as a "click" with
    // a detail of 1 instead of the 7 passed in, and only the move cannot be cancelled.
    const struct {
        QEvent::Type qtType;
        Qt::MouseButton qtButton;
        const char* type;
        int button;
        int detail;
        bool cancelable;
    } cases[] = {
        { QEvent::MouseButtonPress, Qt::RightButton, "mousedown", 2, 7, true },
        { QEvent::MouseButtonRelease, Qt::MiddleButton, "mouseup", 1, 7, true },
        { QEvent::MouseButtonDblClick, Qt::LeftButton, "click", 0, 1, true },
        { QEvent::MouseMove, Qt::NoButton, "mousemove", 65535, 7, false },
    };
    for (const auto& [qtType, qtButton, type, button, detail, cancelable] : cases) {
        SCOPED_TRACE(type);
        div.addEventListener(type, listener, false);
        QMouseEvent event(qtType, QPointF(1, 2), QPointF(3, 4), qtButton, {}, Qt::AltModifier | Qt::MetaModifier);
        b.handle()->dispatchMouseEvent(&event, EventId::Unknown, 7);
        EXPECT_EQ(textOf(seen.type()), type);
        EXPECT_EQ(seen.button(), button);
        EXPECT_EQ(seen.detail(), detail);
        EXPECT_EQ(seen.cancelable(), cancelable);
    }
    // Qt's local position becomes the client coordinates and its global one the screen
    // coordinates.
    EXPECT_EQ(std::tuple(seen.clientX(), seen.clientY(), seen.screenX(), seen.screenY()), std::tuple(1, 2, 3, 4));
    EXPECT_TRUE(seen.altKey() && !seen.ctrlKey() && !seen.shiftKey() && !seen.metaKey());
    EXPECT_EQ(seen.view().document(), document);
}

TEST_F(Events, PreventedClickCancelsTheViewsOwnClick)
{
    const Ref<NodeImpl> link = makeRef<ReactingElement>(document.handle()->docPtr(), log);
    // This listener prevents nothing itself, so the two outcomes below come from the arguments.
    // The first call runs only the listener and returns false; the second runs only the default
    // handler and returns true.
    link->addEventListener(EventId::ViewClick, logger("onclick"), false);
    EXPECT_FALSE(link->dispatchViewClick({}, 1, false, true));
    EXPECT_EQ(takeLog(), Log { "onclick" });
    EXPECT_TRUE(link->dispatchViewClick({}, 2, true, false));
    EXPECT_EQ(takeLog(), Log { "default" });
}

TEST_F(Events, OnlyActivationIsACancelableUIEvent)
{
    const auto prevent = makeListener([](Event& event) { event.preventDefault(); });
    b.addEventListener("DOMActivate", prevent, false);
    b.addEventListener("DOMFocusIn", prevent, false);
    b.addEventListener("click", logger("click"), false);
    // The same preventing listener sits on both types, but only the activation returns false. A
    // click is no UI event here: the call returns false and its listener is not run.
    EXPECT_FALSE(b.handle()->dispatchUIEvent(EventId::DOMActivate, 1));
    EXPECT_TRUE(b.handle()->dispatchUIEvent(EventId::DOMFocusIn));
    EXPECT_FALSE(b.handle()->dispatchUIEvent(EventId::Click));
    EXPECT_EQ(log, Log {});
}

TEST_F(Events, HandlesAcceptOnlyTheirKind)
{
    // A mouse event is also a UI event, so both handles accept it, while mutation events stand
    // apart. Plain HTML events report an empty module name.
    const struct {
        const char* module;
        bool ui, mouse, mutation;
    } cases[] = {
        { "HTMLEvents", false, false, false },
        { "UIEvents", true, false, false },
        { "MouseEvents", true, true, false },
        { "MutationEvents", false, false, true },
    };
    for (const auto& [module, ui, mouse, mutation] : cases) {
        const Event event = document.createEvent(module);
        EXPECT_EQ(std::tuple(!UIEvent(event).isNull(), !MouseEvent(event).isNull(), !MutationEvent(event).isNull()),
            std::tuple(ui, mouse, mutation))
            << module;
        EXPECT_EQ(textOf(event.eventModuleName()), ui || mutation ? module : "");
    }
}

TEST_F(Events, ArgumentsOfInitLandInTheirGetters)
{
    const MouseEvent mouse = document.createEvent("MouseEvents");
    // All numbers differ, so swapped arguments would show. The screen coordinates come before the
    // client ones, and of the keys only Alt is set, as the second of the four flags.
    mouse.initMouseEvent("mouseout", true, false, {}, 1, 2, 3, 4, 5, false, true, false, false, 6, p);
    EXPECT_EQ(std::tuple(mouse.detail(), mouse.screenX(), mouse.screenY(), mouse.clientX(), mouse.clientY()),
        std::tuple(1, 2, 3, 4, 5));
    EXPECT_TRUE(mouse.bubbles() && !mouse.cancelable() && mouse.altKey() && !mouse.shiftKey());
    EXPECT_EQ(mouse.relatedTarget(), p);

    const MutationEvent mutation = document.createEvent("MutationEvents");
    // Distinct letters for the old value, the new value and the attribute name let one joined text
    // check all three and their order.
    mutation.initMutationEvent("mine", false, false, p, "a", "b", "c", MutationEvent::REMOVAL);
    EXPECT_EQ(textOf(mutation.type() + mutation.prevValue() + mutation.newValue() + mutation.attrName()), "mineabc");

    const QDateTime now = QDateTime::currentDateTime();
    // The time stamp counts milliseconds by the local clock, so the offset from UTC is added to
    // the expected seconds. A minute of tolerance covers a slow run.
    EXPECT_NEAR(mutation.timeStamp() / 1000.0, now.toSecsSinceEpoch() + now.offsetFromUtc(), 60);
}

} // namespace

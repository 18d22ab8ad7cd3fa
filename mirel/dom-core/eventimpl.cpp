/*
 * Fills in DOM events and translates between type names and ids. An event gets its id in one of
 * two ways: directly, from a constructor, or by name, from an init method. The init methods form a
 * chain: initMouseEvent() calls initUIEvent(), which calls initEvent(), where the name is looked
 * up, and each then stores the fields of its own class. Mouse input from Qt is first turned into a
 * MouseState, which the mouse event copies.
 */
#include "mirel/dom-core/eventimpl.h"

#include "mirel/dom-core/abstractviewimpl.h"
#include "mirel/dom-core/nodeimpl.h"

#include <QDateTime>
#include <QMouseEvent>

#include <chrono>

namespace DOM {

namespace {

// Built at compile time from the rows that also make the enumerators, so a name cannot be paired
// with the wrong id. Both lookups search it from the top.
constexpr struct {
    EventId id;
    const char* name;
} eventTypes[] = {
#define MIREL_EVENT_ROW(id, name) { EventId::id, name },
    MIREL_EVENT_TYPES(MIREL_EVENT_ROW)
#undef MIREL_EVENT_ROW
};

// Qt's buttons are bit flags, with left 1, right 2 and middle 4, so they are mapped case by case
// and not cast. Extra buttons, such as back and forward, become NoButton.
MouseState::Button domButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return MouseState::LeftButton;
    case Qt::MiddleButton:
        return MouseState::MiddleButton;
    case Qt::RightButton:
        return MouseState::RightButton;
    default:
        return MouseState::NoButton;
    }
}

} // namespace

EventImpl::EventImpl()
    : EventImpl(EventId::Unknown, false, false)
{
}

EventImpl::EventImpl(EventId id, bool canBubble, bool cancelable)
    : m_creationTime(QDateTime::currentMSecsSinceEpoch())
    , m_id(id)
    , m_canBubble(canBubble)
    , m_cancelable(cancelable)
{
}

EventId EventImpl::typeToId(const DOMString& type)
{
    for (const auto& [id, name] : eventTypes) {
        if (type == name)
            return id;
    }
    return EventId::Unknown;
}

DOMString EventImpl::idToType(EventId id)
{
    for (const auto& row : eventTypes) {
        if (row.id == id)
            return row.name;
    }
    // Reached for Unknown and for the two view clicks, which have no row.
    return {};
}

DOMString EventImpl::eventModuleName() const
{
    return "";
}

void EventImpl::initEvent(const DOMString& type, bool canBubble, bool cancelable)
{
    m_id = typeToId(type);
    // The name is kept only when the id cannot give it back. Otherwise it is cleared, so an event
    // first set up with a name of its own and then as "click" does not hold on to the old one.
    m_unknownType = m_id == EventId::Unknown ? type : DOMString();
    m_canBubble = canBubble;
    m_cancelable = cancelable;
}

uint64_t EventImpl::timeStamp() const
{
    // The offset is the one in force when the event was made, so summer time counts if it applied
    // then. At two hours ahead of UTC it is 7200 seconds, and 7,200,000 milliseconds are added;
    // west of Greenwich it is negative and the result is smaller than the creation time.
    const std::chrono::seconds utcOffset(QDateTime::fromMSecsSinceEpoch(m_creationTime).offsetFromUtc());
    return m_creationTime + std::chrono::milliseconds(utcOffset).count();
}

NodeImpl* EventImpl::target() const
{
    return m_target.handle();
}

void EventImpl::setTarget(NodeImpl* target)
{
    m_target = target;
}

UIEventImpl::UIEventImpl(EventId id, bool canBubble, bool cancelable, AbstractViewImpl* view, int32_t detail)
    : EventImpl(id, canBubble, cancelable)
    , m_view(view)
    , m_detail(detail)
{
}

DOMString UIEventImpl::eventModuleName() const
{
    return "UIEvents";
}

void UIEventImpl::initUIEvent(
    const DOMString& type, bool canBubble, bool cancelable, AbstractViewImpl* view, int32_t detail)
{
    initEvent(type, canBubble, cancelable);
    m_view = view;
    m_detail = detail;
}

AbstractViewImpl* UIEventImpl::view() const
{
    return m_view.handle();
}

MouseState MouseState::fromQt(const QMouseEvent& event)
{
    // Qt gives positions in fractions, which toPoint() rounds to the nearest whole: 10.6 becomes
    // 11. The client position is relative to the widget that received the event. For a move Qt
    // names no button, even while one is held, so the state says NoButton. The fields must stay in
    // the order in which MouseState declares them.
    return {
        .screen = event.globalPosition().toPoint(),
        .client = event.position().toPoint(),
        .ctrlKey = event.modifiers().testFlag(Qt::ControlModifier),
        .altKey = event.modifiers().testFlag(Qt::AltModifier),
        .shiftKey = event.modifiers().testFlag(Qt::ShiftModifier),
        .button = domButton(event.button()),
    };
}

MouseEventImpl::MouseEventImpl(EventId id, bool canBubble, bool cancelable, AbstractViewImpl* view, int32_t detail,
    const MouseState& state, NodeImpl* relatedTarget)
    : UIEventImpl(id, canBubble, cancelable, view, detail)
    , m_state(state)
    , m_relatedTarget(relatedTarget)
{
}

DOMString MouseEventImpl::eventModuleName() const
{
    return "MouseEvents";
}

void MouseEventImpl::initMouseEvent(const DOMString& type, bool canBubble, bool cancelable, AbstractViewImpl* view,
    int32_t detail, const MouseState& state, NodeImpl* relatedTarget)
{
    initUIEvent(type, canBubble, cancelable, view, detail);
    m_state = state;
    m_relatedTarget = relatedTarget;
}

NodeImpl* MouseEventImpl::relatedTarget() const
{
    return m_relatedTarget.handle();
}

MutationEventImpl::MutationEventImpl(EventId id, bool canBubble, bool cancelable, const Node& relatedNode,
    const DOMString& prevValue, const DOMString& newValue, const DOMString& attrName, uint16_t attrChange)
    : EventImpl(id, canBubble, cancelable)
    , m_relatedNode(relatedNode)
    , m_prevValue(prevValue)
    , m_newValue(newValue)
    , m_attrName(attrName)
    , m_attrChange(attrChange)
{
}

DOMString MutationEventImpl::eventModuleName() const
{
    return "MutationEvents";
}

void MutationEventImpl::initMutationEvent(const DOMString& type, bool canBubble, bool cancelable,
    const Node& relatedNode, const DOMString& prevValue, const DOMString& newValue, const DOMString& attrName,
    uint16_t attrChange)
{
    // A mutation event derives straight from EventImpl, so it has no view or detail to set on the
    // way.
    initEvent(type, canBubble, cancelable);
    m_relatedNode = relatedNode;
    m_prevValue = prevValue;
    m_newValue = newValue;
    m_attrName = attrName;
    m_attrChange = attrChange;
}

} // namespace DOM

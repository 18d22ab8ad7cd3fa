// The event objects that travel through the tree: plain, user-interface, mouse and mutation events.
#pragma once

#include "mirel/dom-api/event.h"
#include "mirel/dom-core/domshared.h"
#include "mirel/dom-core/domstring.h"
#include "mirel/dom-core/eventid.h"

#include <QPoint>

#include <cstdint>

class QMouseEvent;

namespace DOM {

class EventImpl : public DomShared {
public:
    // An empty event, to be completed by initEvent().
    EventImpl();
    EventImpl(EventId id, bool canBubble, bool cancelable);

    // Names are case-sensitive; one outside the table gives EventId::Unknown.
    static EventId typeToId(const DOMString& type);
    // Null for the ids that have no name.
    static DOMString idToType(EventId id);

    virtual bool isUIEvent() const { return false; }
    virtual bool isMouseEvent() const { return false; }
    virtual bool isMutationEvent() const { return false; }
    virtual DOMString eventModuleName() const;

    // Leaves the outcome flags, the targets and the phase as they are.
    void initEvent(const DOMString& type, bool canBubble, bool cancelable);

    EventId id() const { return m_id; }
    DOMString type() const { return m_id == EventId::Unknown ? m_unknownType : idToType(m_id); }
    bool bubbles() const { return m_canBubble; }
    bool cancelable() const { return m_cancelable; }
    // Milliseconds from 1970 to the event's creation, on the local clock.
    uint64_t timeStamp() const;

    NodeImpl* target() const;
    void setTarget(NodeImpl* target);
    NodeImpl* currentTarget() const { return m_currentTarget; }
    void setCurrentTarget(NodeImpl* node) { m_currentTarget = node; }
    Event::PhaseType eventPhase() const { return m_phase; }
    void setEventPhase(Event::PhaseType phase) { m_phase = phase; }

    void stopPropagation() { m_propagationStopped = true; }
    bool propagationStopped() const { return m_propagationStopped; }
    void preventDefault() { m_defaultPrevented |= m_cancelable; }
    bool defaultPrevented() const { return m_defaultPrevented; }

private:
    DOMString m_unknownType;
    Node m_target;
    NodeImpl* m_currentTarget = nullptr; // Kept alive by the dispatch that sets it.
    int64_t m_creationTime; // Milliseconds since the epoch.
    Event::PhaseType m_phase = Event::NO_PHASE;
    EventId m_id;
    bool m_canBubble;
    bool m_cancelable;
    bool m_propagationStopped = false;
    bool m_defaultPrevented = false;
};

class UIEventImpl : public EventImpl {
public:
    UIEventImpl() = default;
    UIEventImpl(EventId id, bool canBubble, bool cancelable, AbstractViewImpl* view, int32_t detail);

    bool isUIEvent() const override { return true; }
    DOMString eventModuleName() const override;

    void initUIEvent(const DOMString& type, bool canBubble, bool cancelable, AbstractViewImpl* view, int32_t detail);

    AbstractViewImpl* view() const;
    int32_t detail() const { return m_detail; }

private:
    AbstractView m_view;
    int32_t m_detail = 0;
};

// Where the pointer is and which button and keys are involved in a mouse event.
struct MouseState {
    enum Button : uint16_t { LeftButton, MiddleButton, RightButton, NoButton = 0xFFFF };

    // The client position is the one in the widget that received the Qt event.
    static MouseState fromQt(const QMouseEvent& event);

    QPoint screen;
    QPoint client;
    bool ctrlKey = false;
    bool altKey = false;
    bool shiftKey = false;
    bool metaKey = false;
    uint16_t button = LeftButton;
};

class MouseEventImpl : public UIEventImpl {
public:
    MouseEventImpl() = default;
    MouseEventImpl(EventId id, bool canBubble, bool cancelable, AbstractViewImpl* view, int32_t detail,
        const MouseState& state, NodeImpl* relatedTarget = nullptr);

    bool isMouseEvent() const override { return true; }
    DOMString eventModuleName() const override;

    void initMouseEvent(const DOMString& type, bool canBubble, bool cancelable, AbstractViewImpl* view, int32_t detail,
        const MouseState& state, NodeImpl* relatedTarget);

    int32_t screenX() const { return m_state.screen.x(); }
    int32_t screenY() const { return m_state.screen.y(); }
    int32_t clientX() const { return m_state.client.x(); }
    int32_t clientY() const { return m_state.client.y(); }
    bool ctrlKey() const { return m_state.ctrlKey; }
    bool altKey() const { return m_state.altKey; }
    bool shiftKey() const { return m_state.shiftKey; }
    bool metaKey() const { return m_state.metaKey; }
    uint16_t button() const { return m_state.button; }
    NodeImpl* relatedTarget() const;

private:
    MouseState m_state;
    Node m_relatedTarget;
};

class MutationEventImpl : public EventImpl {
public:
    MutationEventImpl() = default;
    MutationEventImpl(EventId id, bool canBubble, bool cancelable, const Node& relatedNode = {},
        const DOMString& prevValue = {}, const DOMString& newValue = {}, const DOMString& attrName = {},
        uint16_t attrChange = 0);

    bool isMutationEvent() const override { return true; }
    DOMString eventModuleName() const override;

    void initMutationEvent(const DOMString& type, bool canBubble, bool cancelable, const Node& relatedNode,
        const DOMString& prevValue, const DOMString& newValue, const DOMString& attrName, uint16_t attrChange);

    Node relatedNode() const { return m_relatedNode; }
    DOMString prevValue() const { return m_prevValue; }
    DOMString newValue() const { return m_newValue; }
    DOMString attrName() const { return m_attrName; }
    uint16_t attrChange() const { return m_attrChange; }

private:
    Node m_relatedNode;
    DOMString m_prevValue;
    DOMString m_newValue;
    DOMString m_attrName;
    uint16_t m_attrChange = 0;
};

} // namespace DOM

// The handles of events (DOM Level 2 Events). On a null handle every operation throws INVALID_STATE_ERR.
#pragma once

#include "mirel/dom-api/abstractview.h"
#include "mirel/dom-api/node.h"

#include <cstdint>

namespace DOM {

class EventImpl;
class MouseEventImpl;
class MutationEventImpl;
class UIEventImpl;

class Event : public Handle<EventImpl> {
public:
    using Handle::Handle;

    enum PhaseType : uint16_t { NO_PHASE, CAPTURING_PHASE, AT_TARGET, BUBBLING_PHASE };

    DOMString type() const;
    Node target() const;
    Node currentTarget() const;
    uint16_t eventPhase() const;
    bool bubbles() const;
    bool cancelable() const;
    uint64_t timeStamp() const;
    DOMString eventModuleName() const;

    void stopPropagation() const;
    void preventDefault() const;
    void initEvent(const DOMString& type, bool canBubble, bool cancelable) const;
};

class UIEvent : public TypedHandle<UIEvent, Event, UIEventImpl> {
public:
    using TypedHandle::TypedHandle;
    static bool accepts(const Event& event);

    AbstractView view() const;
    int32_t detail() const;

    void initUIEvent(
        const DOMString& type, bool canBubble, bool cancelable, const AbstractView& view, int32_t detail) const;
};

class MouseEvent : public TypedHandle<MouseEvent, UIEvent, MouseEventImpl> {
public:
    using TypedHandle::TypedHandle;
    static bool accepts(const Event& event);

    int32_t screenX() const;
    int32_t screenY() const;
    int32_t clientX() const;
    int32_t clientY() const;
    bool ctrlKey() const;
    bool shiftKey() const;
    bool altKey() const;
    bool metaKey() const;
    uint16_t button() const;
    Node relatedTarget() const;

    void initMouseEvent(const DOMString& type, bool canBubble, bool cancelable, const AbstractView& view,
        int32_t detail, int32_t screenX, int32_t screenY, int32_t clientX, int32_t clientY, bool ctrlKey, bool altKey,
        bool shiftKey, bool metaKey, uint16_t button, const Node& relatedTarget) const;
};

class MutationEvent : public TypedHandle<MutationEvent, Event, MutationEventImpl> {
public:
    using TypedHandle::TypedHandle;
    static bool accepts(const Event& event);

    enum AttrChangeType : uint16_t { MODIFICATION = 1, ADDITION, REMOVAL };

    Node relatedNode() const;
    DOMString prevValue() const;
    DOMString newValue() const;
    DOMString attrName() const;
    uint16_t attrChange() const;

    void initMutationEvent(const DOMString& type, bool canBubble, bool cancelable, const Node& relatedNode,
        const DOMString& prevValue, const DOMString& newValue, const DOMString& attrName, uint16_t attrChange) const;
};

} // namespace DOM

#include "mirel/dom-api/event.h"

#include "mirel/dom-core/abstractviewimpl.h"
#include "mirel/dom-core/eventimpl.h"
#include "mirel/dom-core/nodeimpl.h"

namespace DOM {

DOMString Event::type() const
{
    return require().type();
}

Node Event::target() const
{
    return require().target();
}

Node Event::currentTarget() const
{
    return require().currentTarget();
}

uint16_t Event::eventPhase() const
{
    return require().eventPhase();
}

bool Event::bubbles() const
{
    return require().bubbles();
}

bool Event::cancelable() const
{
    return require().cancelable();
}

uint64_t Event::timeStamp() const
{
    return require().timeStamp();
}

DOMString Event::eventModuleName() const
{
    return require().eventModuleName();
}

void Event::stopPropagation() const
{
    require().stopPropagation();
}

void Event::preventDefault() const
{
    require().preventDefault();
}

void Event::initEvent(const DOMString& type, bool canBubble, bool cancelable) const
{
    require().initEvent(type, canBubble, cancelable);
}

bool UIEvent::accepts(const Event& event)
{
    return event.handle()->isUIEvent();
}

AbstractView UIEvent::view() const
{
    return require().view();
}

int32_t UIEvent::detail() const
{
    return require().detail();
}

void UIEvent::initUIEvent(
    const DOMString& type, bool canBubble, bool cancelable, const AbstractView& view, int32_t detail) const
{
    require().initUIEvent(type, canBubble, cancelable, view.handle(), detail);
}

bool MouseEvent::accepts(const Event& event)
{
    return event.handle()->isMouseEvent();
}

int32_t MouseEvent::screenX() const
{
    return require().screenX();
}

int32_t MouseEvent::screenY() const
{
    return require().screenY();
}

int32_t MouseEvent::clientX() const
{
    return require().clientX();
}

int32_t MouseEvent::clientY() const
{
    return require().clientY();
}

bool MouseEvent::ctrlKey() const
{
    return require().ctrlKey();
}

bool MouseEvent::shiftKey() const
{
    return require().shiftKey();
}

bool MouseEvent::altKey() const
{
    return require().altKey();
}

bool MouseEvent::metaKey() const
{
    return require().metaKey();
}

uint16_t MouseEvent::button() const
{
    return require().button();
}

Node MouseEvent::relatedTarget() const
{
    return require().relatedTarget();
}

void MouseEvent::initMouseEvent(const DOMString& type, bool canBubble, bool cancelable, const AbstractView& view,
    int32_t detail, int32_t screenX, int32_t screenY, int32_t clientX, int32_t clientY, bool ctrlKey, bool altKey,
    bool shiftKey, bool metaKey, uint16_t button, const Node& relatedTarget) const
{
    const MouseState state { { screenX, screenY }, { clientX, clientY }, ctrlKey, altKey, shiftKey, metaKey, button };
    require().initMouseEvent(type, canBubble, cancelable, view.handle(), detail, state, relatedTarget.handle());
}

bool MutationEvent::accepts(const Event& event)
{
    return event.handle()->isMutationEvent();
}

Node MutationEvent::relatedNode() const
{
    return require().relatedNode();
}

DOMString MutationEvent::prevValue() const
{
    return require().prevValue();
}

DOMString MutationEvent::newValue() const
{
    return require().newValue();
}

DOMString MutationEvent::attrName() const
{
    return require().attrName();
}

uint16_t MutationEvent::attrChange() const
{
    return require().attrChange();
}

void MutationEvent::initMutationEvent(const DOMString& type, bool canBubble, bool cancelable, const Node& relatedNode,
    const DOMString& prevValue, const DOMString& newValue, const DOMString& attrName, uint16_t attrChange) const
{
    require().initMutationEvent(type, canBubble, cancelable, relatedNode, prevValue, newValue, attrName, attrChange);
}

} // namespace DOM

// Script functions as event listeners, and the wrappers of events.
#pragma once

#include "mirel/dom-api/event.h"
#include "mirel/dom-api/eventlistener.h"
#include "mirel/ecma/oxa_binding.h"
#include "mirel/ecma/oxa_page.h"

#include <vector>

namespace Oxa {

// Runs its function in the page that registered it, and ignores events once that page is cleared.
class JSEventListener final : public DOM::EventListener {
public:
    explicit JSEventListener(const OxaO& function);
    ~JSEventListener() override;

    OxaO listenerObj() const { return m_function.value(); }
    ScriptPage* page() const { return m_function.page(); }
    // The function lives while whoever can still hand events to the listener marks it.
    void mark() const { m_function.mark(); }

    void handleEvent(DOM::Event& event) override;
    DOM::DOMString eventListenerType() const override { return "JSEventListener"; }

private:
    PageValue m_function;
    const Imp* m_key;
};

// The running page's one listener for the function, made on first use. Null for a value that cannot be called.
DOM::Ref<JSEventListener> getJSEventListener(const OxaO& function);
// The listeners that the function has now, one for each page that registered it.
std::vector<DOM::Ref<JSEventListener>> findJSEventListeners(const OxaO& function);

OxaO getDOMEvent(const DOM::Event& event);

template<>
struct Family<DOM::EventImpl> : FamilyOf<DOM::Event, getDOMEvent> {
};

// Null unless the value wraps an event.
inline DOM::Event toEvent(const OxaO& value)
{
    return fromScript<DOM::Event>(value);
}

// The window has no names for these three.
OxaO getEventPrototype();
OxaO getEventExceptionPrototype();
OxaO getMutationEventPrototype();

class DOMEvent : public Wrapper<DOM::Event> {
public:
    using Wrapper::Wrapper;
    static const Interface members;
    const Interface& interface() const override { return members; }
};

class DOMUIEvent : public DOMEvent {
public:
    using DOMEvent::DOMEvent;
    static const Interface members;
    const Interface& interface() const override { return members; }
};

class DOMMouseEvent final : public DOMUIEvent {
public:
    using DOMUIEvent::DOMUIEvent;
    static const Interface members;
    const Interface& interface() const override { return members; }
};

class DOMMutationEvent final : public DOMEvent {
public:
    using DOMEvent::DOMEvent;
    static const Interface members;
    const Interface& interface() const override { return members; }
};

} // namespace Oxa

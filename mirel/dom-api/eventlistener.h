// The base class of everything that can be registered on a node to receive events.
#pragma once

#include "mirel/dom-core/domshared.h"
#include "mirel/dom-core/domstring.h"

namespace DOM {

class Event;

class EventListener : public DomShared {
public:
    // The listener stays referenced during the call, so it may remove itself.
    virtual void handleEvent(Event&) {}
    // A name by which the owner of a subclass recognises its listeners.
    virtual DOMString eventListenerType() const { return DOMString(""); }
};

} // namespace DOM

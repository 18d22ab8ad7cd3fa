// The record that a node keeps for each of its event listeners.
#pragma once

#include "mirel/dom-api/eventlistener.h"
#include "mirel/dom-core/eventid.h"

namespace DOM {

struct RegisteredEventListener {
    EventId id;
    Ref<EventListener> listener;
    bool useCapture;
    DOMString unknownType; // Tells the types of EventId::Unknown apart; null for every other id.

    bool operator==(const RegisteredEventListener& other) const
    {
        return id == other.id && listener.get() == other.listener.get() && useCapture == other.useCapture
            && unknownType == other.unknownType;
    }
};

} // namespace DOM

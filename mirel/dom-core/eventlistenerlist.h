// The event listeners of one node, in the order of their registration.
#pragma once

#include "mirel/dom-core/registeredeventlistener.h"

#include <QHash>

#include <cstdint>
#include <vector>

namespace DOM {

class EventImpl;

class EventListenerList {
public:
    // An equal registration moves to the end.
    void add(const RegisteredEventListener& registration);
    void remove(const RegisteredEventListener& registration);
    void removeHTMLEventListener(EventId id);

    // Runs the listeners for the event's type and phase. They may change the list: those that they add do not hear
    // this event, nor do those that they remove.
    void deliver(EventImpl& event, bool useCapture);

private:
    using Registrations = std::vector<RegisteredEventListener>;

    void erase(Registrations::iterator position);

    Registrations m_registrations;
    // How many registrations each listener has, once the list is longer than a search is cheap: one with none has no
    // equal registration to look for, so that a page that adds many listeners of its own does not search the list for
    // each. Empty while the list is short, as nearly all are, which then costs nothing more.
    static constexpr size_t searchedUpTo = 16;
    QHash<const EventListener*, uint32_t> m_registrationsOf;
    uint32_t m_removalCount = 0; // Spares a delivery its searches while nothing is removed.
};

} // namespace DOM

/*
 * Keeps a node's listener registrations in order and runs those that match an event. Removals all
 * go through erase(), which keeps the per-listener counts and the removal count in step with the
 * list. The first let add() and remove() skip searches, and the second tells deliver() when its
 * copy of the matches may be out of date.
 */
#include "mirel/dom-core/eventlistenerlist.h"

#include "mirel/dom-core/eventimpl.h"
#include "mirel/dom-core/htmleventlistener.h"
#include "mirel/dom-core/walkcounter.h"

#include <algorithm>

namespace DOM {

void EventListenerList::add(const RegisteredEventListener& registration)
{
    remove(registration);
    m_registrations.push_back(registration);
    if (!m_registrationsOf.isEmpty()) {
        ++m_registrationsOf[registration.listener.get()];
    } else if (m_registrations.size() > searchedUpTo) {
        // The new registration is already in the list, so this first count takes it in: at the
        // 17th, all 17 are counted.
        for (const RegisteredEventListener& registered : m_registrations)
            ++m_registrationsOf[registered.listener.get()];
    }
}

void EventListenerList::remove(const RegisteredEventListener& registration)
{
    // An empty table means that nothing has been counted, not that the listener is absent, so the
    // search still runs then.
    if (!m_registrationsOf.isEmpty() && !m_registrationsOf.contains(registration.listener.get()))
        return;
    erase(std::find_if(m_registrations.begin(), m_registrations.end(), [&registration](const auto& registered) {
        WalkCounter::compareListener();
        return registered == registration;
    }));
}

void EventListenerList::removeHTMLEventListener(EventId id)
{
    // Only the first match goes, whichever phase it was registered for.
    erase(
        std::find_if(m_registrations.begin(), m_registrations.end(), [id](const RegisteredEventListener& registration) {
            return registration.id == id && registration.listener->eventListenerType() == HTMLEventListener::typeName;
        }));
}

void EventListenerList::erase(Registrations::iterator position)
{
    if (position == m_registrations.end())
        return;
    const Ref<EventListener> listener = position->listener; // Its destructor must find the list in order.
    if (const auto counted = m_registrationsOf.find(listener.get()); counted != m_registrationsOf.end() && !--*counted)
        m_registrationsOf.erase(counted);
    m_registrations.erase(position);
    ++m_removalCount;
}

void EventListenerList::deliver(EventImpl& event, bool useCapture)
{
    // A copy, since a listener that adds or removes would otherwise invalidate the iteration.
    Registrations matching;
    for (const RegisteredEventListener& registration : m_registrations) {
        if (registration.id == event.id() && registration.useCapture == useCapture
            && (event.id() != EventId::Unknown || registration.unknownType == event.type()))
            matching.push_back(registration);
    }
    const uint32_t removalsBefore = m_removalCount;
    for (const RegisteredEventListener& registration : matching) {
        if (m_removalCount != removalsBefore
            && std::find(m_registrations.begin(), m_registrations.end(), registration) == m_registrations.end())
            continue;
        Event handle(&event);
        registration.listener->handleEvent(handle);
    }
}

} // namespace DOM

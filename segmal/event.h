// Component events: one Qt event type, told apart by name.
#pragma once

#include "segmal/urlargs.h"
#include "vylcore/vurl.h"

#include <QEvent>

// Defines events that share one Qt type number and are told apart by comparing their name strings.
// A concrete class derives from NamedEvent with itself as the argument and declares a static name,
// which the constructor hands to Event and test() looks for. A receiver calls the class's test()
// before it casts the event.
class QWidget;

namespace Segmal {

class Part;
class ReadOnlyPart;

class Event : public QEvent {
public:
    // QEvent::User is 1000, so this is 1042. No other event class in the program may use that
    // number, because test() casts on the strength of it.
    static constexpr Type componentType = Type(User + 42);

    // The name must outlive the event.
    explicit Event(const char* name)
        : QEvent(componentType)
        , m_name(name)
    {
    }

    virtual const char* eventName() const { return m_name; }

    static bool test(const QEvent* event) { return event && event->type() == componentType; }
    static bool test(const QEvent* event, const char* name)
    {
        // The type check comes first, as the cast is valid only after it, and it also turns away
        // null. The text is compared, not the pointer, so another copy of the same name matches.
        return test(event) && qstrcmp(static_cast<const Event*>(event)->eventName(), name) == 0;
    }

private:
    const char* m_name;
};

// The base of an event class that has a static `name`.
template<typename Derived, typename Base = Event>
class NamedEvent : public Base {
public:
    // PartActivateEvent(true, part, widget) thus calls PartStateEvent(name, true, part, widget).
    template<typename... Arguments>
    explicit NamedEvent(Arguments&&... arguments)
        : Base(Derived::name, std::forward<Arguments>(arguments)...)
    {
    }

    static bool test(const QEvent* event) { return Event::test(event, Derived::name); }
};

// Says that a part, in one of its widgets, has entered or left a state.
class PartStateEvent : public Event {
public:
    // The widget may be null. The event neither owns nor guards the two pointers, so a receiver
    // that keeps one must watch its lifetime.
    PartStateEvent(const char* name, bool entered, Part* part, QWidget* widget)
        : Event(name)
        , m_entered(entered)
        , m_part(part)
        , m_widget(widget)
    {
    }

    Part* part() const { return m_part; }
    QWidget* widget() const { return m_widget; }

protected:
    bool entered() const { return m_entered; }

private:
    bool m_entered;
    Part* m_part;
    QWidget* m_widget;
};

class PartActivateEvent : public NamedEvent<PartActivateEvent, PartStateEvent> {
public:
    static constexpr char name[] = "Segmal/PartActivateEvent";
    using NamedEvent::NamedEvent;
    bool activated() const { return entered(); }
};

class PartSelectEvent : public NamedEvent<PartSelectEvent, PartStateEvent> {
public:
    static constexpr char name[] = "Segmal/PartSelectEvent";
    using NamedEvent::NamedEvent;
    bool selected() const { return entered(); }
};

class GUIActivateEvent : public NamedEvent<GUIActivateEvent> {
public:
    static constexpr char name[] = "Segmal/GUIActivate";

    // The base gets no arguments here and adds the name by itself.
    explicit GUIActivateEvent(bool activated)
        : m_activated(activated)
    {
    }

    bool activated() const { return m_activated; }

private:
    bool m_activated;
};

class OpenURLEvent : public NamedEvent<OpenURLEvent> {
public:
    // The comparison minds case, so code that tests by text needs this exact spelling, with the
    // small "e" in "OpenURLevent".
    static constexpr char name[] = "Segmal/BrowserExtension/OpenURLevent";

    // The URL and the arguments are stored as members, but the part is just a pointer and must
    // outlive the event.
    OpenURLEvent(ReadOnlyPart* part, const VURL& url, const URLArgs& args = {})
        : m_part(part)
        , m_url(url)
        , m_args(args)
    {
    }

    ReadOnlyPart* part() const { return m_part; }
    VURL url() const { return m_url; }
    URLArgs args() const { return m_args; }

private:
    ReadOnlyPart* m_part;
    VURL m_url;
    URLArgs m_args;
};

} // namespace Segmal

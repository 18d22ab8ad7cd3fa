/*
 * Turns script functions into listeners that the DOM can call, and DOM events into objects that
 * scripts can read. A function is looked up by its address in one table shared by all pages, and
 * gets a new listener if the active page has none for it. When an event arrives, the listener
 * wraps it in its own page's interpreter and has that page's part call the function. A listener
 * that has lost its page stays in the table until it is destroyed, but handles nothing and is not
 * found.
 */
#include "mirel/ecma/oxa_events.h"

#include "mirel/dom-core/eventimpl.h"
#include "mirel/ecma/oxa_dom.h"
#include "mirel/ecma/oxa_views.h"
#include "mirel/mirel_part.h"
#include "oxa/oxa.h"

#include <QMultiHash>

namespace Oxa {

namespace {

using DOM::Event;
using DOM::MouseEvent;
using DOM::MutationEvent;
using DOM::UIEvent;

// By the address of their function, which another object may have once the listener's page is cleared.
QMultiHash<const Imp*, JSEventListener*>& jsEventListeners()
{
    // Allocated and never deleted, so that a listener destroyed while the program exits still
    // finds the table to remove itself from. It is a multi-hash because one function can have a
    // listener for each of several pages.
    static auto* const listeners = new QMultiHash<const Imp*, JSEventListener*>;
    return *listeners;
}

DOMEvent* makeWrapper(const Event& event)
{
    // The class follows the module name the event reports. The names are distinct, so the order of
    // the tests does not matter.
    const DOM::DOMString module = event.eventModuleName();
    if (module == "UIEvents")
        return new DOMUIEvent(event);
    if (module == "MouseEvents")
        return new DOMMouseEvent(event);
    if (module == "MutationEvents")
        return new DOMMutationEvent(event);
    // An event of any other module gets the base wrapper, with the members common to all events.
    return new DOMEvent(event);
}

OxaO wrapperForPage(const Event& event, const ScriptPage& page)
{
    // Named so that it lives until the wrapper is made; an unnamed temporary would be gone before
    // the next line.
    const Entry entry(page.interpreter());
    return getDOMEvent(event);
}

const Interface eventConstants("EventPrototype", nullptr,
    {
        constant<Event::CAPTURING_PHASE>("CAPTURING_PHASE"),
        constant<Event::AT_TARGET>("AT_TARGET"),
        constant<Event::BUBBLING_PHASE>("BUBBLING_PHASE"),
    });

const Interface eventExceptionConstants("EventExceptionPrototype", nullptr,
    {
        constant<DOM::EventException::UNSPECIFIED_EVENT_TYPE_ERR>("UNSPECIFIED_EVENT_TYPE_ERR"),
    });

// The values that a script compares with a mutation event's attrChange.
const Interface mutationEventConstants("MutationEventPrototype", nullptr,
    {
        constant<MutationEvent::MODIFICATION>("MODIFICATION"),
        constant<MutationEvent::ADDITION>("ADDITION"),
        constant<MutationEvent::REMOVAL>("REMOVAL"),
    });

} // namespace

// The address is kept apart from the function, because the destructor must find its entry under
// the same key even after the page is cleared.
JSEventListener::JSEventListener(const OxaO& function)
    : m_function(function)
    , m_key(function.imp())
{
    jsEventListeners().insert(m_key, this);
}

JSEventListener::~JSEventListener()
{
    // Removes this pair only; listeners of other pages under the same function stay.
    jsEventListeners().remove(m_key, this);
}

void JSEventListener::handleEvent(Event& event)
{
    // Once the page is gone, the event is dropped here, before the page is dereferenced below.
    if (!page())
        return;
    OxaO thisValue = Null();
    OxaO function = listenerObj();
    // Wrapped for the listener's page, which need not be the one whose script sent the event.
    List arguments { wrapperForPage(event, *page()) };
    page()->part()->executeOxaFunctionCall(thisValue, function, arguments);
}

DOM::Ref<JSEventListener> getJSEventListener(const OxaO& function)
{
    // Something that cannot be called gives null, on which DOMNode::addEventListener stops before
    // it records a registration.
    if (!function.implementsCall())
        return nullptr;
    for (const DOM::Ref<JSEventListener>& listener : findJSEventListeners(function)) {
        // Reuse lets DOMNode recognise a repeated registration, as it compares listeners and not
        // functions. A function shared by two frames still gets one listener for each page.
        if (listener->page() == ScriptPage::active())
            return listener;
    }
    return new JSEventListener(function);
}

std::vector<DOM::Ref<JSEventListener>> findJSEventListeners(const OxaO& function)
{
    // Holds references, not bare pointers: a caller such as removeEventListener may drop a
    // listener's last other reference while it walks the result.
    std::vector<DOM::Ref<JSEventListener>> found;
    for (JSEventListener* listener : jsEventListeners().values(function.imp())) {
        // A listener without a page is skipped, as its key may by now be the address of a
        // different function.
        if (listener->page())
            found.emplace_back(listener);
    }
    return found;
}

const Interface DOMEvent::members("Event", nullptr,
    {
        textProperty<&Event::type>("type"),
        property<&Event::target>("target"),
        property<&Event::currentTarget>("currentTarget"),
        property<&Event::eventPhase>("eventPhase"),
        property<&Event::bubbles>("bubbles"),
        property<&Event::cancelable>("cancelable"),
        property<&Event::timeStamp>("timeStamp"),
        method<&Event::stopPropagation>("stopPropagation"),
        method<&Event::preventDefault>("preventDefault"),
        method<&Event::initEvent>("initEvent"),
    });

const Interface DOMUIEvent::members("UIEvent", &DOMEvent::members,
    {
        property<&UIEvent::view>("view"),
        property<&UIEvent::detail>("detail"),
        method<&UIEvent::initUIEvent>("initUIEvent"),
    });

const Interface DOMMouseEvent::members("MouseEvent", &DOMUIEvent::members,
    {
        property<&MouseEvent::screenX>("screenX"),
        property<&MouseEvent::screenY>("screenY"),
        property<&MouseEvent::clientX>("clientX"),
        property<&MouseEvent::clientY>("clientY"),
        property<&MouseEvent::ctrlKey>("ctrlKey"),
        property<&MouseEvent::shiftKey>("shiftKey"),
        property<&MouseEvent::altKey>("altKey"),
        property<&MouseEvent::metaKey>("metaKey"),
        property<&MouseEvent::button>("button"),
        property<&MouseEvent::relatedTarget>("relatedTarget"),
        method<&MouseEvent::initMouseEvent>("initMouseEvent"),
    });

// Derives from the plain event, not the UI event, so it has no view or detail.
const Interface DOMMutationEvent::members("MutationEvent", &DOMEvent::members,
    {
        property<&MutationEvent::relatedNode>("relatedNode"),
        textProperty<&MutationEvent::prevValue>("prevValue"),
        textProperty<&MutationEvent::newValue>("newValue"),
        textProperty<&MutationEvent::attrName>("attrName"),
        property<&MutationEvent::attrChange>("attrChange"),
        method<&MutationEvent::initMutationEvent>("initMutationEvent"),
    });

OxaO getDOMEvent(const Event& event)
{
    return cachedWrapper(event, makeWrapper);
}

OxaO getEventPrototype()
{
    return constantsObject("[[event.prototype]]", eventConstants);
}

OxaO getEventExceptionPrototype()
{
    return constantsObject("[[eventException.prototype]]", eventExceptionConstants);
}

OxaO getMutationEventPrototype()
{
    return constantsObject("[[mutationEvent.prototype]]", mutationEventConstants);
}

} // namespace Oxa

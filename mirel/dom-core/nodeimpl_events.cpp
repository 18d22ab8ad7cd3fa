// The listeners of a node, and the dispatch of events through the tree.
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/eventimpl.h"
#include "mirel/dom-core/eventlistenerlist.h"
#include "mirel/dom-core/nodeimpl.h"
#include "mirel/limits.h"

#include <QMouseEvent>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include <algorithm>
#include <utility>
#include <vector>

namespace DOM {

namespace {

using ListenerType = DocumentImpl::ListenerType;

// Links each mutation event to the document's flag for it. registerListener raises the flag, and
// dispatchSubtreeModifiedEvent reads its own before it builds an event.
constexpr std::pair<EventId, ListenerType> mutationListenerTypes[] = {
    { EventId::DOMSubtreeModified, ListenerType::SubtreeModified },
    { EventId::DOMNodeInserted, ListenerType::NodeInserted },
    { EventId::DOMNodeRemoved, ListenerType::NodeRemoved },
    { EventId::DOMNodeRemovedFromDocument, ListenerType::NodeRemovedFromDocument },
    { EventId::DOMNodeInsertedIntoDocument, ListenerType::NodeInsertedIntoDocument },
    { EventId::DOMAttrModified, ListenerType::AttrModified },
    { EventId::DOMCharacterDataModified, ListenerType::CharacterDataModified },
};

// How many dispatches are under way, and the documents to update when the outermost one has ended.
int dispatchDepth = 0;
// Holds the DocumentPtr and not the document, so an entry doesn't keep its document alive; whoever
// drains the list must check for null.
std::vector<Ref<DocumentPtr>> documentsToUpdate;
// The events whose listeners or default handlers have not all run yet.
std::vector<const EventImpl*> eventsOnTheirWay;

// A known type is identified by its id alone and leaves the name empty; an unknown one carries
// Unknown plus a copy of its name. Adding and removing by name both come through here, so both
// build the same registration for the same arguments.
RegisteredEventListener registrationFor(const DOMString& type, EventListener* listener, bool useCapture)
{
    const EventId id = EventImpl::typeToId(type);
    return { id, listener, useCapture, id == EventId::Unknown ? type.copy() : DOMString() };
}

// The list is passed by reference because the first real listener creates it; a null listener
// returns before that. Without a document the listener is still registered, but no flag is raised.
// The remove methods here leave the flags alone, so a raised flag means only that such a listener
// was once added.
void registerListener(
    std::unique_ptr<EventListenerList>& list, DocumentImpl* document, const RegisteredEventListener& registration)
{
    if (!registration.listener)
        return;
    for (const auto& [id, listenerType] : mutationListenerTypes) {
        if (document && id == registration.id)
            document->addListenerType(listenerType);
    }
    if (!list)
        list = std::make_unique<EventListenerList>();
    list->add(registration);
}

// The target and its ancestors, the target first. They stay alive whatever the listeners do to the tree.
using EventPath = std::vector<Ref<NodeImpl>>;

// For a target with a parent and a grandparent the result is target, parent, grandparent. The path
// has at least the target in it, which runListeners relies on for front() and size() - 1.
EventPath pathFrom(NodeImpl* target)
{
    EventPath path;
    path.reserve(target->depth() + 1);
    for (NodeImpl* node = target; node; node = node->parentNode())
        path.emplace_back(node);
    return path;
}

// The stop is tested before each node, so once a listener stops the event, the remaining calls
// from runListeners fall through without touching phase or current target.
void deliverAt(NodeImpl& node, EventImpl& event, Event::PhaseType phase)
{
    if (event.propagationStopped())
        return;
    event.setEventPhase(phase);
    event.setCurrentTarget(&node);
    node.handleLocalEvents(&event, phase == Event::CAPTURING_PHASE);
}

void runListeners(const EventPath& path, EventImpl& event)
{
    // If a listener is dispatching its own event again, the listeners after it need these back.
    const auto restore = qScopeGuard([&event, node = event.currentTarget(), phase = event.eventPhase()] {
        event.setCurrentTarget(node);
        event.setEventPhase(phase);
    });
    // Walks from the root down to the target's parent. With a path of one node, i starts at 0 and
    // the loop is skipped.
    for (size_t i = path.size() - 1; i > 0; --i)
        deliverAt(*path[i], event, Event::CAPTURING_PHASE);
    // AT_TARGET makes deliverAt pass false for useCapture, as it does when bubbling. This step
    // doesn't depend on bubbles(); only the loop after it does.
    deliverAt(*path.front(), event, Event::AT_TARGET);
    for (size_t i = 1; i < path.size() && event.bubbles(); ++i)
        deliverAt(*path[i], event, Event::BUBBLING_PHASE);
}

// Goes from the target outwards, whether or not the event bubbles. A handler that stops
// propagation keeps the event from the handlers of the ancestors.
void runDefaultHandlers(const EventPath& path, EventImpl& event)
{
    for (size_t i = 0; i < path.size() && !event.propagationStopped(); ++i)
        path[i]->defaultEventHandler(&event);
}

// Listeners that each send two events would take 2^maxEventDepth steps to run dry. So a chain that has reached the
// limit stays silent until it has unwound to the outermost listeners.
bool mayRunListeners()
{
    // The depth is already raised when this is asked: 1 is an outermost dispatch, 2 one sent by
    // its listeners. If the limit were 10, depth 11 would set runaway, depths 3 to 10 would then
    // stay silent while unwinding, and the next dispatch at depth 1 or 2 would clear it.
    constexpr int sentByOutermostListener = 2;
    static bool runaway = false;
    if (dispatchDepth <= sentByOutermostListener)
        runaway = false;
    else if (dispatchDepth > mirel::maxEventDepth)
        runaway = true;
    return !runaway;
}

void propagate(const EventPath& path, EventImpl& event)
{
    // Covers listeners and default handlers alike, and is undone on return, so that
    // updateRenderingAfterDispatch sees 0 after the outermost dispatch. Default handlers run even
    // where the listeners are kept silent.
    const QScopedValueRollback depth(dispatchDepth, dispatchDepth + 1);
    if (mayRunListeners())
        runListeners(path, event);
    if (!event.defaultPrevented())
        runDefaultHandlers(path, event);
}

void updateRenderingAfterDispatch(DocumentPtr* holder)
{
    // Three nested events in one document leave one entry, hence one update.
    if (std::find(documentsToUpdate.begin(), documentsToUpdate.end(), holder) == documentsToUpdate.end())
        documentsToUpdate.emplace_back(holder);
    if (dispatchDepth > 0)
        return;
    // Rendering may dispatch events that add to the list, so the loop works on a list of its own.
    std::vector<Ref<DocumentPtr>> pending = std::exchange(documentsToUpdate, {});
    for (const Ref<DocumentPtr>& entry : pending) {
        if (const Ref<DocumentImpl> document = entry->document())
            document->updateRendering();
    }
    // Each event ends here, each pointer move among them: the list keeps its room for the next one.
    pending.clear();
    // Hands the emptied buffer back only if nothing was added meanwhile; swapping otherwise would
    // throw those entries away.
    if (documentsToUpdate.empty())
        documentsToUpdate.swap(pending);
}

bool send(NodeImpl& target, const Ref<EventImpl>& event)
{
    int exceptioncode = 0;
    return target.dispatchEvent(event, exceptioncode);
}

AbstractViewImpl* viewOf(const NodeImpl& node)
{
    return node.document() ? node.document()->defaultView() : nullptr;
}

} // namespace

void NodeImpl::addEventListener(EventId id, EventListener* listener, bool useCapture)
{
    registerListener(m_listeners, document(), { id, listener, useCapture, {} });
}

void NodeImpl::addEventListener(const DOMString& type, EventListener* listener, bool useCapture, int&)
{
    registerListener(m_listeners, document(), registrationFor(type, listener, useCapture));
}

void NodeImpl::removeEventListener(EventId id, EventListener* listener, bool useCapture)
{
    if (m_listeners)
        m_listeners->remove({ id, listener, useCapture, {} });
}

void NodeImpl::removeEventListener(const DOMString& type, EventListener* listener, bool useCapture, int&)
{
    if (m_listeners)
        m_listeners->remove(registrationFor(type, listener, useCapture));
}

void NodeImpl::removeHTMLEventListener(EventId id)
{
    if (m_listeners)
        m_listeners->removeHTMLEventListener(id);
}

void NodeImpl::handleLocalEvents(EventImpl* event, bool useCapture)
{
    if (m_listeners)
        m_listeners->deliver(*event, useCapture);
}

bool NodeImpl::dispatchEvent(EventImpl* event, int& exceptioncode)
{
    // A listener or a default handler may send the event on to another node while it is still on its way; those
    // after it must see the target it had.
    const bool onItsWay = std::ranges::find(eventsOnTheirWay, event) != eventsOnTheirWay.end();
    const Ref<NodeImpl> earlierTarget = event->target();
    event->setTarget(this);
    const bool result = dispatchGenericEvent(event, exceptioncode);
    // Touches the event only if an outer dispatch is still running, since that one holds a
    // reference to it. In other cases the event keeps this node as its target.
    if (onItsWay)
        event->setTarget(earlierTarget);
    return result;
}

bool NodeImpl::dispatchGenericEvent(EventImpl* event, int&)
{
    const Ref protectedEvent(event);
    if (document() && document()->isBeingDestroyed())
        return true;
    // Taken before the listeners run: once the path is released after propagate, this node may be
    // gone, so nothing below may use its members.
    const Ref holder(docPtr());
    eventsOnTheirWay.push_back(event);
    const auto arrived = qScopeGuard([] { eventsOnTheirWay.pop_back(); });
    propagate(pathFrom(this), *event);
    updateRenderingAfterDispatch(holder);
    return !event->defaultPrevented();
}

bool NodeImpl::dispatchHTMLEvent(EventId id, bool canBubble, bool cancelable)
{
    return send(*this, makeRef<EventImpl>(id, canBubble, cancelable));
}

bool NodeImpl::dispatchWindowEvent(EventId id, bool canBubble, bool cancelable)
{
    int exceptioncode = 0;
    // Bypasses dispatchEvent, so this node is not set as the target, although the path still
    // starts here.
    return dispatchGenericEvent(makeRef<EventImpl>(id, canBubble, cancelable), exceptioncode);
}

bool NodeImpl::dispatchMouseEvent(QMouseEvent* event, EventId overrideId, int overrideDetail)
{
    const MouseState state = MouseState::fromQt(*event);
    // An explicit id wins over the type of the Qt event. Without one, a type not listed below
    // returns false and sends nothing.
    if (overrideId != EventId::Unknown)
        return dispatchMouseEvent(overrideId, state, overrideDetail);

    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return dispatchMouseEvent(EventId::MouseDown, state, overrideDetail);
    case QEvent::MouseButtonRelease:
        return dispatchMouseEvent(EventId::MouseUp, state, overrideDetail);
    case QEvent::MouseButtonDblClick:
        return dispatchMouseEvent(EventId::Click, state, 1);
    case QEvent::MouseMove:
        return dispatchMouseEvent(EventId::MouseMove, state, overrideDetail);
    default:
        return false;
    }
}

bool NodeImpl::dispatchMouseEvent(EventId id, const MouseState& state, int detail, NodeImpl* relatedTarget)
{
    const bool cancelable = id != EventId::MouseMove;
    return send(*this, makeRef<MouseEventImpl>(id, true, cancelable, viewOf(*this), detail, state, relatedTarget));
}

bool NodeImpl::dispatchViewClick(const MouseState& state, int detail, bool doubleClick, bool clickPrevented)
{
    const EventId id = doubleClick ? EventId::ViewDoubleClick : EventId::ViewClick;
    const auto event = makeRef<MouseEventImpl>(id, true, true, viewOf(*this), detail, state);
    // Preventing the default beforehand still lets the listeners see the click, but propagate then
    // skips the default handlers and the result is false.
    if (clickPrevented)
        event->preventDefault();
    return send(*this, event);
}

bool NodeImpl::dispatchUIEvent(EventId id, int detail)
{
    // Other ids are refused with false, the same value as for a prevented event. Of the three
    // accepted, only DOMActivate is cancelable.
    if (id != EventId::DOMFocusIn && id != EventId::DOMFocusOut && id != EventId::DOMActivate)
        return false;
    return send(*this, makeRef<UIEventImpl>(id, true, id == EventId::DOMActivate, viewOf(*this), detail));
}

bool NodeImpl::dispatchSubtreeModifiedEvent()
{
    // Spares building the event and walking the tree when no listener for it was ever registered
    // with this document.
    if (!document() || !document()->hasListenerType(ListenerType::SubtreeModified))
        return false;
    return send(*this, makeRef<MutationEventImpl>(EventId::DOMSubtreeModified, true, false));
}

} // namespace DOM

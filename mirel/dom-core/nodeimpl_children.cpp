// The child list and its mutations. Listeners run in the middle of them and may rearrange the tree, so every step
// that follows an event checks its conditions afresh.
#include "mirel/dom-api/domexception.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/eventimpl.h"
#include "mirel/dom-core/nodeimpl.h"
#include "mirel/limits.h"

#include <algorithm>
#include <vector>

namespace DOM {

namespace {

using ListenerType = DocumentImpl::ListenerType;

// Returns true so that a check can be written as its condition && fail(...): true means refused,
// with the code set.
bool fail(int& exceptioncode, DOMException::ExceptionCode code)
{
    exceptioncode = code;
    return true;
}

// The number of levels that the subtree occupies.
int heightOf(const NodeImpl* node)
{
    int below = 0;
    for (const NodeImpl* child = node->firstChild(); child; child = child->nextSibling())
        below = std::max(below, heightOf(child));
    return below + 1;
}

bool isFragment(const NodeImpl* node)
{
    return node->nodeType() == NodeType::DocumentFragment;
}

// Nothing to insert: no node, or a fragment without children. Refused before anything changes.
bool checkHasContent(const NodeImpl* newChild, int& exceptioncode)
{
    return (!newChild || (isFragment(newChild) && !newChild->firstChild()))
        && fail(exceptioncode, DOMException::NOT_FOUND_ERR);
}

void dispatchAtChild(NodeImpl* child, EventId id)
{
    int ignored = 0;
    child->dispatchEvent(makeRef<MutationEventImpl>(id, true, false, child->parentNode()), ignored);
}

void dispatchAtEachNode(NodeImpl* root, EventId id)
{
    // Collected before the first event, because a listener may rearrange the tree under the walk.
    // The references keep alive what an earlier listener took out, and those nodes still get their
    // event.
    std::vector<Ref<NodeImpl>> nodes;
    for (NodeImpl* node = root; node; node = node->traverseNextNode(root))
        nodes.emplace_back(node);
    int ignored = 0;
    for (const Ref<NodeImpl>& node : nodes)
        node->dispatchEvent(makeRef<MutationEventImpl>(id, false, false), ignored);
}

bool isListenedFor(const NodeImpl* node, ListenerType type)
{
    return node->document() && node->document()->hasListenerType(type);
}

} // namespace

Ref<NodeImpl> NodeBaseImpl::insertBefore(NodeImpl* newChild, NodeImpl* refChild, int& exceptioncode)
{
    exceptioncode = 0;
    if (checkHasContent(newChild, exceptioncode))
        return nullptr;
    if (!refChild)
        return appendChild(newChild, exceptioncode);
    if (newChild == refChild)
        return nullptr;

    // A listener may drop the last other reference to any of the three while the insertion still
    // needs them.
    const Ref<NodeImpl> self(this), inserted(newChild), next(refChild);
    if (checkSameDocument(newChild, exceptioncode) || checkNoOwner(newChild, exceptioncode)
        || checkIsChild(refChild, exceptioncode) || !insertNodes(newChild, refChild, exceptioncode))
        return nullptr;
    finishMutation();
    return inserted;
}

Ref<NodeImpl> NodeBaseImpl::appendChild(NodeImpl* newChild, int& exceptioncode)
{
    exceptioncode = 0;
    // A new node that nobody else holds is deleted when this reference goes after a refusal, so a
    // caller that wants to keep it needs its own.
    const Ref<NodeImpl> self(this), inserted(newChild);
    if (checkHasContent(newChild, exceptioncode) || checkSameDocument(newChild, exceptioncode)
        || checkNoOwner(newChild, exceptioncode) || !insertNodes(newChild, nullptr, exceptioncode))
        return nullptr;
    finishMutation();
    return inserted;
}

Ref<NodeImpl> NodeBaseImpl::replaceChild(NodeImpl* newChild, NodeImpl* oldChild, int& exceptioncode)
{
    exceptioncode = 0;
    const Ref<NodeImpl> self(this), inserted(newChild), replaced(oldChild);
    if (checkHasContent(newChild, exceptioncode) || checkSameDocument(newChild, exceptioncode)
        || checkIsChild(oldChild, exceptioncode) || checkNoOwner(newChild, exceptioncode))
        return nullptr;
    // Tested while the old child is still in place, so that a refusal here leaves the list as it
    // was. Of a fragment only the first child is tested now; insertNode() tests each as it goes
    // in.
    NodeImpl* first = isFragment(newChild) ? newChild->firstChild() : newChild;
    if (first && checkFits(first, exceptioncode))
        return nullptr;

    // Otherwise the new child could itself be the next sibling taken below. Replacing A by B in A,
    // B, C first removes B, so that next is C and the result is B, C. The removal runs listeners,
    // hence the second look at the old child.
    if (newChild != oldChild && newChild->parentNode() == this) {
        if (!removeChild(newChild, exceptioncode) || checkIsChild(oldChild, exceptioncode))
            return nullptr;
    }
    const Ref<NodeImpl> next = oldChild->nextSibling();
    takeOut(oldChild);
    if (!insertNodes(newChild, next, exceptioncode))
        return nullptr;
    finishMutation();
    return replaced;
}

Ref<NodeImpl> NodeBaseImpl::removeChild(NodeImpl* oldChild, int& exceptioncode)
{
    exceptioncode = 0;
    if (checkIsChild(oldChild, exceptioncode))
        return nullptr;

    const Ref<NodeImpl> self(this), removed(oldChild);
    dispatchChildRemovalEvents(oldChild);
    // A listener may have removed the child or moved it elsewhere; unlink() would then work on
    // links that belong to another list.
    if (checkIsChild(oldChild, exceptioncode))
        return nullptr;
    takeOut(oldChild);
    finishMutation();
    return removed;
}

NodeImpl* NodeBaseImpl::addChild(NodeImpl* newChild)
{
    if (!isXMLElementNode() && !newChild->isXMLElementNode() && !childAllowed(newChild))
        return nullptr;
    addChildUnchecked(newChild);
    return newChild->isElementNode() ? newChild : this;
}

void NodeBaseImpl::addChildUnchecked(NodeImpl* newChild, NodeImpl* next)
{
    link(newChild, next);
    childrenChanged();
}

void NodeBaseImpl::removeChildren()
{
    if (!m_firstChild)
        return;
    const Ref self(this);
    // The first child is read afresh each round, since detaching the one before may have run a
    // script that changed the list.
    while (const Ref<NodeImpl> child = m_firstChild)
        takeOut(child);
}

// A copy holds what the copied node holds. A script may have written other text into the white space that lists and
// tables keep between their parts, which an insertion refuses, so a child that the copy would refuse joins it without
// that test.
void NodeBaseImpl::cloneChildNodes(NodeBaseImpl* clone, int& exceptioncode)
{
    forEachChild([&](NodeImpl& child) {
        if (exceptioncode)
            return;
        const Ref<NodeImpl> copy = child.cloneNode(true, exceptioncode);
        if (!copy)
            return;
        if (clone->childAllowed(copy))
            clone->appendChild(copy, exceptioncode);
        else
            clone->addChildUnchecked(copy);
    });
}

bool NodeBaseImpl::checkSameDocument(const NodeImpl* newChild, int& exceptioncode) const
{
    if (!newChild)
        return fail(exceptioncode, DOMException::NOT_FOUND_ERR);
    // The shared pointers are compared, not the documents, which are null once destroyed: nodes of
    // two destroyed documents would look alike.
    if (newChild->docPtr() == docPtr())
        return false;
    return fail(exceptioncode, DOMException::WRONG_DOCUMENT_ERR);
}

bool NodeBaseImpl::checkNoOwner(const NodeImpl* newChild, int& exceptioncode) const
{
    // A node put below itself would close the tree into a ring. contains() counts the node itself,
    // so appending a node to itself is refused too.
    return newChild->contains(this) && fail(exceptioncode, DOMException::HIERARCHY_REQUEST_ERR);
}

bool NodeBaseImpl::checkIsChild(const NodeImpl* child, int& exceptioncode) const
{
    return (!child || child->parentNode() != this) && fail(exceptioncode, DOMException::NOT_FOUND_ERR);
}

bool NodeBaseImpl::checkFits(NodeImpl* newChild, int& exceptioncode)
{
    if (checkNoOwner(newChild, exceptioncode))
        return true;
    // depth() counts the ancestors of this node and heightOf() includes the new child, so the sum
    // is the depth of the deepest new node: under a parent at depth 3, a child with one text node
    // gives 3 + 2 = 5.
    const bool fits = childAllowed(newChild) && depth() + heightOf(newChild) <= mirel::maxTreeDepth;
    return !fits && fail(exceptioncode, DOMException::HIERARCHY_REQUEST_ERR);
}

// Inserts the node, or the children of a fragment. After a failure, what was moved stays moved.
bool NodeBaseImpl::insertNodes(NodeImpl* newChild, NodeImpl* refChild, int& exceptioncode)
{
    if (!isFragment(newChild))
        return insertNode(newChild, refChild, exceptioncode);

    // Each insertion takes a child out of the fragment and may run listeners, so the list is
    // copied first. All go before the same reference child, which keeps their order; one that a
    // listener moved away is passed over.
    std::vector<Ref<NodeImpl>> children;
    for (NodeImpl* child = newChild->firstChild(); child; child = child->nextSibling())
        children.emplace_back(child);
    for (const Ref<NodeImpl>& child : children) {
        if (child->parentNode() == newChild && !insertNode(child, refChild, exceptioncode))
            return false;
    }
    return true;
}

bool NodeBaseImpl::insertNode(NodeImpl* child, NodeImpl* refChild, int& exceptioncode)
{
    // A script that runs while a removed node is being detached can insert it again.
    if (!child->parentNode() && child->renderer())
        child->detach();
    const Ref<NodeImpl> oldParent = child->parentNode();
    Ref<NodeImpl> oldNext;
    if (oldParent) {
        // A listener of an earlier insertion may have taken the reference child away: the node stays where it is.
        if (oldParent != this
            && ((refChild && checkIsChild(refChild, exceptioncode)) || checkFits(child, exceptioncode)))
            return false;
        oldNext = child->nextSibling();
        if (!oldParent->removeChild(child, exceptioncode))
            return false;
        // A listener of the removal has already put the node somewhere else; linking it now would
        // leave it in two lists.
        if (child->parentNode())
            return !fail(exceptioncode, DOMException::HIERARCHY_REQUEST_ERR);
    }
    // For a node without a parent, or one moved within this parent, this is the first test here.
    // For others it is the second, as the removal may have run listeners.
    if ((refChild && checkIsChild(refChild, exceptioncode)) || checkFits(child, exceptioncode)) {
        // Listeners of the removal took the place away. A fragment is in no tree, so it takes the node back.
        if (oldParent && isFragment(oldParent)) {
            NodeImpl* next = oldNext && oldNext->parentNode() == oldParent ? oldNext.get() : oldParent->firstChild();
            static_cast<NodeBaseImpl*>(oldParent.get())->addChildUnchecked(child, next);
        }
        return false;
    }

    // The order matters from here: the links first, then childrenChanged(), which relies on them,
    // then attaching, and the events last, once the child is in place.
    link(child, refChild);
    m_attachingChildren = false;
    childrenChanged();
    setChanged(true);
    if (attached() && !child->attached() && document())
        child->attach();
    dispatchChildInsertedEvents(child);
    return true;
}

void NodeBaseImpl::link(NodeImpl* child, NodeImpl* next)
{
    // Without a next sibling the child goes to the end. A given one must be a child of this node,
    // and the new child must be in no list, as its old neighbours are not told.
    NodeImpl* previous = next ? next->previousSibling() : m_lastChild;
    child->setPreviousSibling(previous);
    child->setNextSibling(next);
    if (previous)
        previous->setNextSibling(child);
    else
        setFirstChild(child);
    if (next)
        next->setPreviousSibling(child);
    else
        setLastChild(child);
    ++m_childCount;
    docPtr()->raiseStructureVersion();
    child->setParent(this);
}

void NodeBaseImpl::unlink(NodeImpl* child)
{
    NodeImpl* previous = child->previousSibling();
    NodeImpl* next = child->nextSibling();
    if (previous)
        previous->setNextSibling(next);
    else
        setFirstChild(next);
    if (next)
        next->setPreviousSibling(previous);
    else
        setLastChild(previous);
    child->setPreviousSibling(nullptr);
    child->setNextSibling(nullptr);
    --m_childCount;
    docPtr()->raiseStructureVersion();
    // From now on the child is deleted when its last reference goes, so callers hold one across
    // this call.
    child->setParent(nullptr);
}

// What every removal does. The caller holds the child.
void NodeBaseImpl::takeOut(NodeImpl* child)
{
    // Both notices come while the child still has its place in the tree. Detaching comes last
    // because it can run scripts, which then find a list without the child.
    childWillBeRemoved(child);
    if (document())
        document()->notifyBeforeNodeRemoval(child);
    unlink(child);
    childrenChanged();
    setChanged(true);
    detachRemovedChild(child);
}

void NodeBaseImpl::finishMutation()
{
    setChanged(true);
    // Called once for each finished mutation, however many children a fragment brought. A node
    // moved from another parent has already caused a call there, through removeChild().
    dispatchSubtreeModifiedEvent();
}

void NodeBaseImpl::dispatchChildInsertedEvents(NodeImpl* child)
{
    if (isListenedFor(this, ListenerType::NodeInserted))
        dispatchAtChild(child, EventId::DOMNodeInserted);
    // Whether the child is in the document is asked only after the first event, whose listeners
    // may have taken it out.
    if (isListenedFor(this, ListenerType::NodeInsertedIntoDocument) && child->inDocument())
        dispatchAtEachNode(child, EventId::DOMNodeInsertedIntoDocument);
}

void NodeBaseImpl::dispatchChildRemovalEvents(NodeImpl* child)
{
    if (isListenedFor(this, ListenerType::NodeRemoved))
        dispatchAtChild(child, EventId::DOMNodeRemoved);
    // The events precede the unlinking, so the first can still bubble to the old ancestors; the
    // second goes out only if the child is still here after it.
    if (isListenedFor(this, ListenerType::NodeRemovedFromDocument) && child->parentNode() == this && inDocument())
        dispatchAtEachNode(child, EventId::DOMNodeRemovedFromDocument);
}

} // namespace DOM

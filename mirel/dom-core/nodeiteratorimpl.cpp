/*
 * Steps a filtered position through the subtree of a root, forwards or backwards in document
 * order. The position is a reference node plus the side of it on which the iterator stands, so
 * turning round yields the same node again before moving on. Both directions share advance(),
 * which consults the filter, while notifyBeforeNodeRemoval() takes the reference out of a subtree
 * that is about to go. Until detach(), setReference() keeps the document's listing in step with
 * the reference.
 */
#include "mirel/dom-core/nodeiteratorimpl.h"

#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/nodefilterimpl.h"
#include "mirel/dom-core/walkcounter.h"

namespace DOM {

NodeIteratorImpl::NodeIteratorImpl(
    NodeImpl* root, uint32_t whatToShow, const NodeFilter& filter, bool expandEntityReferences)
    : m_document(root->document())
    , m_root(root)
    , m_reference(root)
    , m_filter(filter)
    , m_whatToShow(whatToShow)
    , m_expandEntityReferences(expandEntityReferences)
{
    if (m_document)
        m_document->attachNodeIterator(this);
}

NodeIteratorImpl::~NodeIteratorImpl()
{
    if (m_document)
        m_document->detachNodeIterator(this);
}

Ref<NodeImpl> NodeIteratorImpl::nextNode(int& exceptioncode)
{
    return advance(Side::After, exceptioncode);
}

Ref<NodeImpl> NodeIteratorImpl::previousNode(int& exceptioncode)
{
    return advance(Side::Before, exceptioncode);
}

void NodeIteratorImpl::detach(int&)
{
    if (m_document)
        m_document->detachNodeIterator(this);
    m_detached = true;
}

// Passes one node after another, ending up on the given side of each, until one is accepted. The filter can remove
// nodes and so move the position, which is therefore read afresh for every step.
Ref<NodeImpl> NodeIteratorImpl::advance(Side direction, int& exceptioncode)
{
    // Holds the iterator while the filter runs, which could drop the last other reference to it.
    const Ref self(this);
    while (!m_detached) {
        // Only an iterator already on the far side has to move. A new one stands before the root,
        // so the first nextNode() skips this and tests the root itself.
        if (m_side == direction) {
            NodeImpl* neighbour = direction == Side::After ? getNextNode(m_reference) : getPreviousNode(m_reference);
            if (!neighbour)
                return nullptr;
            setReference(neighbour);
        }
        m_side = direction;
        const Ref<NodeImpl> candidate = m_reference;
        if (filterNode(*candidate, m_whatToShow, m_filter) == NodeFilter::FILTER_ACCEPT)
            return candidate;
    }
    exceptioncode = DOMException::INVALID_STATE_ERR;
    return nullptr;
}

NodeImpl* NodeIteratorImpl::getNextNode(NodeImpl* node) const
{
    return node->traverseNextNode(m_root);
}

NodeImpl* NodeIteratorImpl::getPreviousNode(NodeImpl* node) const
{
    if (node == m_root)
        return nullptr;
    NodeImpl* previous = node->previousSibling();
    if (!previous)
        return node->parentNode();
    while (previous->lastChild())
        previous = previous->lastChild();
    return previous;
}

// The document lists the iterator under its reference node.
void NodeIteratorImpl::setReference(NodeImpl* node)
{
    const bool listed = m_document && !m_detached;
    if (listed)
        m_document->detachNodeIterator(this);
    m_reference = node;
    if (listed)
        m_document->attachNodeIterator(this);
}

void NodeIteratorImpl::notifyBeforeNodeRemoval(NodeImpl* removed)
{
    WalkCounter::step();
    if (removed == m_root || !m_root->contains(removed) || !removed->contains(m_reference))
        return;
    // With root children A and B, an iterator before A stands before B once A goes. If it is
    // before B and B goes, nothing follows, so it ends up after A or A's deepest last descendant.
    NodeImpl* following = m_side == Side::Before ? removed->traverseNextSibling(m_root) : nullptr;
    if (following) {
        setReference(following);
    } else {
        setReference(getPreviousNode(removed)); // At the least the root.
        m_side = Side::After;
    }
}

} // namespace DOM

/*
 * Moves a cursor through a tree, its moves stopping only at nodes that the mask and the filter
 * accept. Apart from parentNode(), the moves search through findFrom(), which enters a skipped
 * node, passes over a rejected one with all below it, and on any other code resumes further out or
 * gives up. What they find goes to moveTo(), the one place where a move changes the current node,
 * so a search without a result leaves the cursor alone. Climbs end at the root.
 */
#include "mirel/dom-core/treewalkerimpl.h"

#include "mirel/dom-core/nodefilterimpl.h"
#include "mirel/dom-core/nodeimpl.h"

// The filter may change the tree, so every node that is needed after a test is held by a reference.

namespace DOM {

struct TreeWalkerImpl::Search {
    Ref<NodeImpl> found;
    // The filter gave none of the three codes (a script's `false`), which hides the remaining siblings, those that
    // are seen through skipped ancestors included.
    bool abandoned = false;
};

TreeWalkerImpl::TreeWalkerImpl(NodeImpl* root, uint32_t whatToShow, const NodeFilter& filter)
    : m_root(root)
    , m_current(root)
    , m_filter(filter)
    , m_whatToShow(whatToShow)
{
}

TreeWalkerImpl::TreeWalkerImpl(const TreeWalkerImpl&) = default;

TreeWalkerImpl& TreeWalkerImpl::operator=(const TreeWalkerImpl& other)
{
    m_current = other.m_current;
    m_filter = other.m_filter;
    m_whatToShow = other.m_whatToShow;
    m_expandEntityReferences = other.m_expandEntityReferences;
    return *this;
}

TreeWalkerImpl::~TreeWalkerImpl() = default;

void TreeWalkerImpl::setFilter(const NodeFilter& filter)
{
    if (!filter.isNull())
        m_filter = filter;
}

// Whether the node lies below the root is not checked; from outside, a climb ends only where there
// is no parent left. The first node given to a walker without a root becomes its root.
void TreeWalkerImpl::setCurrentNode(NodeImpl* node)
{
    if (!node)
        return;
    m_current = node;
    if (!m_root)
        m_root = node;
}

NodeImpl* TreeWalkerImpl::parentNode()
{
    Ref<NodeImpl> node = m_current;
    // The root itself can be the result, as it is tested before the loop condition meets it.
    while (node && node != m_root) {
        node = node->parentNode();
        if (node && isAccepted(*node) == NodeFilter::FILTER_ACCEPT)
            return moveTo(node);
    }
    return nullptr;
}

NodeImpl* TreeWalkerImpl::firstChild()
{
    return moveTo(findChild(m_current, Direction::Forward));
}

NodeImpl* TreeWalkerImpl::lastChild()
{
    return moveTo(findChild(m_current, Direction::Backward));
}

NodeImpl* TreeWalkerImpl::previousSibling()
{
    return moveTo(findSibling(m_current, Direction::Backward));
}

NodeImpl* TreeWalkerImpl::nextSibling()
{
    return moveTo(findSibling(m_current, Direction::Forward));
}

// Walks backwards in document order. With A and B below the root, A1 and A2 below A, and all
// accepted, the move from B finds A, then A's last child A2, and ends there.
NodeImpl* TreeWalkerImpl::previousNode()
{
    Ref<NodeImpl> node = m_current;
    Search search;
    while (node && node != m_root) {
        const Ref<NodeImpl> parent = node->parentNode();
        // Once a search is abandoned the flag stays set, and the rest of the climb considers
        // ancestors only.
        if (!search.abandoned)
            search = findFrom(node->previousSibling(), parent, Direction::Backward);
        if (Ref<NodeImpl> found = search.found) {
            while (const Ref<NodeImpl> last = findChild(found, Direction::Backward))
                found = last;
            return moveTo(found);
        }
        if (parent && isAccepted(*parent) == NodeFilter::FILTER_ACCEPT)
            return moveTo(parent);
        node = parent;
    }
    return nullptr;
}

NodeImpl* TreeWalkerImpl::nextNode()
{
    Ref<NodeImpl> node = m_current;
    // findChild() drops the abandoned flag, so giving up among the children still lets the
    // siblings be searched.
    Search search { findChild(node, Direction::Forward) };
    while (!search.found && node && node != m_root) {
        const Ref<NodeImpl> parent = node->parentNode();
        // After an abandoned search, the siblings behind a node are searched only if that node is
        // itself accepted.
        if (!search.abandoned || isAccepted(*node) == NodeFilter::FILTER_ACCEPT)
            search = findFrom(node->nextSibling(), parent, Direction::Forward);
        node = parent;
    }
    return moveTo(search.found);
}

NodeImpl* TreeWalkerImpl::outerChild(const NodeImpl& parent, Direction direction)
{
    return direction == Direction::Forward ? parent.firstChild() : parent.lastChild();
}

NodeImpl* TreeWalkerImpl::sibling(const NodeImpl& node, Direction direction)
{
    return direction == Direction::Forward ? node.nextSibling() : node.previousSibling();
}

// The node behind which a search goes on after giving up at `node`: the nearest ancestor below `bound` that the search
// came to from a sibling.
NodeImpl* TreeWalkerImpl::resumptionPoint(const NodeImpl& node, const NodeImpl* bound, Direction direction)
{
    // With X, Y and Z below the bound, a forward search that gives up inside a skipped Y goes on
    // at Z, because Y has X before it. Were Y the first child, the result would be null.
    for (NodeImpl* ancestor = node.parentNode(); ancestor && ancestor != bound; ancestor = ancestor->parentNode()) {
        if (direction == Direction::Forward ? ancestor->previousSibling() : ancestor->nextSibling())
            return ancestor;
    }
    return nullptr;
}

int16_t TreeWalkerImpl::isAccepted(NodeImpl& node) const
{
    return filterNode(node, m_whatToShow, m_filter);
}

NodeImpl* TreeWalkerImpl::moveTo(NodeImpl* node)
{
    // The cursor takes its reference before the caller's own goes away, which keeps the returned
    // raw pointer valid.
    if (node)
        m_current = node;
    return node;
}

// The first accepted node among `first` and the children of `parent` beyond it, looking into skipped nodes.
TreeWalkerImpl::Search TreeWalkerImpl::findFrom(NodeImpl* first, NodeImpl* parent, Direction direction) const
{
    const Ref<NodeImpl> bound = parent;
    Ref<NodeImpl> node = first;
    while (node) {
        const int16_t answer = isAccepted(*node);
        if (answer == NodeFilter::FILTER_ACCEPT)
            return { node };
        if (answer != NodeFilter::FILTER_SKIP && answer != NodeFilter::FILTER_REJECT) {
            node = resumptionPoint(*node, bound, direction);
            if (!node)
                return { nullptr, true };
        }

        // When a node is not entered or has no children, the climb leaves exhausted skipped nodes
        // until one has a further sibling or the bound is reached.
        NodeImpl* next = answer == NodeFilter::FILTER_SKIP ? outerChild(*node, direction) : nullptr;
        for (NodeImpl* passed = node; !next && passed && passed != bound; passed = passed->parentNode())
            next = sibling(*passed, direction);
        node = next;
    }
    return {};
}

Ref<NodeImpl> TreeWalkerImpl::findChild(NodeImpl* parent, Direction direction) const
{
    return parent ? findFrom(outerChild(*parent, direction), parent, direction).found : nullptr;
}

// The children of a skipped node count as siblings of that node's own siblings.
Ref<NodeImpl> TreeWalkerImpl::findSibling(NodeImpl* start, Direction direction) const
{
    Ref<NodeImpl> node = start;
    while (node && node != m_root) {
        const Ref<NodeImpl> parent = node->parentNode();
        const Search search = findFrom(sibling(*node, direction), parent, direction);
        if (search.found || search.abandoned)
            return search.found;
        // Only a skipped parent puts its own siblings on the same level as the start; an accepted
        // or rejected one ends the search.
        if (!parent || parent == m_root || isAccepted(*parent) != NodeFilter::FILTER_SKIP)
            break;
        node = parent;
    }
    return nullptr;
}

} // namespace DOM

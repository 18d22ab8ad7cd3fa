/*
 * Walks a live subtree to answer length() and item(), caching the count and the last node found.
 * The steps, nextMatch() and previousMatch(), go through the candidates that a list type defines
 * and pass over those that nodeMatches() refuses. A cache holds for one version of the document,
 * so the base class's length() and item() call dropStaleCache() before they read it. The child
 * list has direct children as candidates and takes its length from the parent.
 */
#include "mirel/dom-core/nodelistimpl.h"

#include "mirel/dom-core/elementimpl.h"
#include "mirel/dom-core/walkcounter.h"

namespace DOM {

namespace {

// The node itself if it is an element, else the nearest sibling element on the one side.
NodeImpl* elementAtOrAfter(NodeImpl* node)
{
    while (node && !node->isElementNode())
        node = node->nextSibling();
    return node;
}

NodeImpl* elementAtOrBefore(NodeImpl* node)
{
    while (node && !node->isElementNode())
        node = node->previousSibling();
    return node;
}

} // namespace

NodeListImpl::NodeListImpl(NodeImpl* root)
    : m_rootNode(root)
{
}

uint32_t NodeListImpl::length() const
{
    if (!m_rootNode)
        return 0;
    dropStaleCache();
    if (!m_cache.length) {
        uint32_t count = 0;
        for (NodeImpl* node = nextMatch(m_rootNode); node; node = nextMatch(node))
            ++count;
        m_cache.length = count;
    }
    return *m_cache.length;
}

NodeImpl* NodeListImpl::item(uint32_t index) const
{
    if (!m_rootNode)
        return nullptr;
    dropStaleCache();
    if (m_cache.length && index >= *m_cache.length)
        return nullptr;

    // Starts from the cached position or from the beginning, whichever is nearer. With index 10
    // cached, item(5) goes back five matches, while item(4) starts over and goes forward four from
    // the first.
    const bool resume = m_cache.node && index >= m_cache.index / 2;
    NodeImpl* node = resume ? m_cache.node : nextMatch(m_rootNode);
    uint32_t position = resume ? m_cache.index : 0;
    for (; node && position < index; ++position)
        node = nextMatch(node);
    for (; position > index; --position)
        node = previousMatch(node);

    // A miss leaves the earlier position cached, which still serves the next call.
    if (node) {
        m_cache.node = node;
        m_cache.index = index;
    }
    return node;
}

// Elements below a node that is not an element, such as an entity reference, are not candidates.
NodeImpl* NodeListImpl::nextCandidate(NodeImpl* node) const
{
    if (NodeImpl* child = elementAtOrAfter(node->firstChild()))
        return child;
    // Climbs until the node or an ancestor has a later sibling element. Reaching the root ends the
    // walk, so the root's own siblings are not visited.
    for (; node != m_rootNode; node = node->parentNode()) {
        if (NodeImpl* sibling = elementAtOrAfter(node->nextSibling()))
            return sibling;
    }
    return nullptr;
}

// The reverse of nextCandidate(): the deepest last element under the previous sibling element, or
// the parent if there is no such sibling. The root is no candidate, so null takes its place.
NodeImpl* NodeListImpl::previousCandidate(NodeImpl* node) const
{
    NodeImpl* previous = elementAtOrBefore(node->previousSibling());
    if (!previous)
        return node->parentNode() == m_rootNode ? nullptr : node->parentNode();
    while (NodeImpl* child = elementAtOrBefore(previous->lastChild()))
        previous = child;
    return previous;
}

void NodeListImpl::dropStaleCache() const
{
    const DocumentPtr& document = *m_rootNode->docPtr();
    // A list that ignores attributes compares the structure version, so that its cache outlives a
    // mere attribute change.
    const uint64_t version = dependsOnAttributes() ? document.treeVersion() : document.structureVersion();
    if (m_cache.version != version) {
        m_cache = {};
        m_cache.version = version;
    }
}

NodeImpl* NodeListImpl::nextMatch(NodeImpl* node) const
{
    do {
        node = nextCandidate(node);
        WalkCounter::step();
    } while (node && !nodeMatches(node));
    return node;
}

NodeImpl* NodeListImpl::previousMatch(NodeImpl* node) const
{
    do {
        node = previousCandidate(node);
        WalkCounter::step();
    } while (node && !nodeMatches(node));
    return node;
}

ChildNodeListImpl::ChildNodeListImpl(NodeImpl* parent)
    : NodeListImpl(parent)
{
}

uint32_t ChildNodeListImpl::length() const
{
    return rootNode()->childNodeCount();
}

// A loop that empties a node from its end asks for the last child after every change.
NodeImpl* ChildNodeListImpl::item(uint32_t index) const
{
    // For an empty list, length() - 1 wraps to the largest uint32_t. That index then gets
    // lastChild(), which is null for a node without children.
    return index == length() - 1 ? rootNode()->lastChild() : NodeListImpl::item(index);
}

NodeImpl* ChildNodeListImpl::nextCandidate(NodeImpl* node) const
{
    return node == rootNode() ? node->firstChild() : node->nextSibling();
}

NodeImpl* ChildNodeListImpl::previousCandidate(NodeImpl* node) const
{
    return node->previousSibling();
}

TagNodeListImpl::TagNodeListImpl(NodeImpl* root, const DOMString& name)
    : NodeListImpl(root)
    , m_searchName(name)
    , m_searchTag(mirel::findTag(name.view()))
    , m_matchAll(name == "*")
{
    // An alias such as "image" is not the name of any HTML element.
    if (!name.equalsIgnoringCase(tagName(m_searchTag)))
        m_searchTag = TagId::None;
}

bool TagNodeListImpl::nodeMatches(NodeImpl* node) const
{
    if (m_matchAll)
        return true;
    // HTML elements are compared by tag id alone, the rest by name in any letter case.
    return node->isHTMLElement() ? node->id() == m_searchTag : strcasecmp(node->nodeName(), m_searchName) == 0;
}

NameNodeListImpl::NameNodeListImpl(NodeImpl* root, const DOMString& name)
    : NodeListImpl(root)
    , m_searchName(name)
{
}

bool NameNodeListImpl::nodeMatches(NodeImpl* node) const
{
    // The cast relies on the inherited candidates, which are elements only.
    const AttrImpl* name = static_cast<ElementImpl*>(node)->getAttributeNode(AttrId::Name);
    return name && name->value() == m_searchName;
}

} // namespace DOM

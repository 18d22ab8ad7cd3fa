/*
 * Orders two positions in a tree by way of their deepest common ancestor. compareBoundaryPoints()
 * finds it, then the child of it on each side, and compares siblings or offsets. Offsets are taken
 * as they stand, without a call to clamped().
 */
#include "mirel/dom-core/boundarypoint.h"

#include <algorithm>

namespace DOM {

namespace {

bool isEarlierSibling(const NodeImpl* node, const NodeImpl* other)
{
    while (node && node != other)
        node = node->nextSibling();
    return node;
}

} // namespace

bool BoundaryPoint::countsCharacters(const NodeImpl& container)
{
    return container.isTextNode() || container.nodeType() == NodeType::Comment
        || container.nodeType() == NodeType::ProcessingInstruction;
}

uint32_t BoundaryPoint::maxOffset(NodeImpl& container)
{
    return countsCharacters(container) ? container.nodeValue().length() : container.childNodeCount();
}

BoundaryPoint BoundaryPoint::clamped() const
{
    return { container, std::min(offset, maxOffset(*container)) };
}

NodeImpl* commonAncestor(NodeImpl* a, NodeImpl* b)
{
    int excess = a->depth() - b->depth();
    for (; excess > 0; --excess)
        a = a->parentNode();
    for (; excess < 0; ++excess)
        b = b->parentNode();
    // At equal depth both climb in step, so nodes of different trees reach null together, which
    // ends the loop.
    while (a != b) {
        a = a->parentNode();
        b = b->parentNode();
    }
    return a;
}

NodeImpl* childContaining(const NodeImpl* ancestor, NodeImpl* node)
{
    while (node && node->parentNode() != ancestor)
        node = node->parentNode();
    return node;
}

std::optional<int16_t> compareBoundaryPoints(const BoundaryPoint& a, const BoundaryPoint& b)
{
    if (a == b)
        return 0;
    const NodeImpl* ancestor = commonAncestor(a.container, b.container);
    if (!ancestor)
        return std::nullopt;

    const NodeImpl* childA = childContaining(ancestor, a.container);
    const NodeImpl* childB = childContaining(ancestor, b.container);
    // A point in the ancestor itself has no such child, so its offset is set against the index of
    // the other's: offset 2 lies before child 2, offset 3 after it.
    bool before;
    if (childA && childB)
        before = isEarlierSibling(childA, childB);
    else if (childA)
        before = childA->nodeIndex() < b.offset;
    else if (childB)
        before = a.offset <= childB->nodeIndex();
    else
        before = a.offset < b.offset;
    return before ? -1 : 1;
}

} // namespace DOM

/*
 * Clones, deletes or moves out what lies between two boundary points. The constructor only reads
 * the tree: it splits the range into a start edge and an end edge of partly selected containers,
 * innermost first, and a middle of children of the common ancestor that are selected whole. After
 * that, process() changes the tree, working up each edge and then filling the fragment with start
 * copy, middle and end copy. Failures do not stop the work; the first one is returned.
 */
#include "mirel/dom-core/rangecontents.h"

#include "mirel/dom-core/textimpl.h"

#include <algorithm>
#include <limits>

namespace DOM {

namespace {

// Upper bound of a slice that runs to the end of its container, whatever the length.
constexpr uint32_t endOfData = std::numeric_limits<uint32_t>::max();

std::vector<Ref<NodeImpl>> siblingsUpTo(NodeImpl* first, const NodeImpl* stop)
{
    // Collected in advance, since moving or removing a node changes the sibling links that the
    // loop follows. A null stop takes all the rest.
    std::vector<Ref<NodeImpl>> siblings;
    for (NodeImpl* node = first; node && node != stop; node = node->nextSibling())
        siblings.emplace_back(node);
    return siblings;
}

} // namespace

RangeContents::RangeContents(Action action, const BoundaryPoint& start, const BoundaryPoint& end)
    : m_action(action)
{
    NodeImpl* ancestor = commonAncestor(start.container, end.container);
    m_startEdge = collectEdge(start, ancestor, Side::Start);
    m_endEdge = collectEdge(end, ancestor, Side::End);

    NodeImpl* partialStart = childContaining(ancestor, start.container);
    NodeImpl* partialEnd = childContaining(ancestor, end.container);
    // For children a, b, c, d of the ancestor, with the start inside a and the end inside d, the
    // middle is b and c. A point directly in the ancestor gives the child at its offset instead.
    NodeImpl* first = partialStart ? partialStart->nextSibling() : ancestor->childNode(start.offset);
    NodeImpl* stop = partialEnd ? partialEnd : ancestor->childNode(end.offset);
    m_middle = { ancestor, start.offset, end.offset, siblingsUpTo(first, stop) };
    // A partly selected child stays in the tree, so the range collapses to just after it: with the
    // start inside child 0, to offset 1 of the ancestor.
    m_collapsePoint = partialStart ? BoundaryPoint { ancestor, partialStart->nodeIndex() + 1 } : start;
}

// Each slice lists its children from the point outwards.
std::vector<RangeContents::Slice> RangeContents::collectEdge(
    const BoundaryPoint& point, const NodeImpl* ancestor, Side side)
{
    std::vector<Slice> edge;
    NodeImpl* inner = nullptr;
    for (NodeImpl* container = point.container; container != ancestor; container = container->parentNode()) {
        if (side == Side::Start) {
            // Only the innermost container is cut at the point's offset. Further out, the cut runs
            // beside the container just handled, which is itself only partly selected.
            NodeImpl* first = inner ? inner->nextSibling() : container->childNode(point.offset);
            edge.push_back({ container, point.offset, endOfData, siblingsUpTo(first, nullptr) });
        } else {
            NodeImpl* stop = inner ? inner : container->childNode(point.offset);
            edge.push_back({ container, 0, point.offset, siblingsUpTo(container->firstChild(), stop) });
            std::reverse(edge.back().children.begin(), edge.back().children.end());
        }
        inner = container;
    }
    return edge;
}

int RangeContents::process(NodeImpl* fragment)
{
    // Both points lie in the same text or similar node, so the edges are empty and offsets alone
    // describe the range.
    if (BoundaryPoint::countsCharacters(*m_middle.container)) {
        add(takeCharacters(m_middle), fragment, Side::Start);
        return m_failure;
    }
    const Ref<NodeImpl> startCopy = processEdge(m_startEdge, Side::Start);
    const Ref<NodeImpl> endCopy = processEdge(m_endEdge, Side::End);
    add(startCopy, fragment, Side::Start);
    takeChildren(m_middle, fragment, Side::Start);
    add(endCopy, fragment, Side::Start);
    return m_failure;
}

// Returns the copy of the outermost partly selected container, which holds the copies of the inner ones.
Ref<NodeImpl> RangeContents::processEdge(const std::vector<Slice>& edge, Side side)
{
    Ref<NodeImpl> inner;
    for (const Slice& slice : edge) {
        if (BoundaryPoint::countsCharacters(*slice.container)) {
            inner = takeCharacters(slice);
            continue;
        }
        const Ref<NodeImpl> copy = copyOf(*slice.container, false);
        // The inner copy goes in first, next to the cut. On the end side, children x, y before it
        // are listed as y, x and each is put in front, which gives x, y, inner.
        add(inner, copy, side);
        takeChildren(slice, copy, side);
        inner = copy;
    }
    return inner;
}

Ref<NodeImpl> RangeContents::takeCharacters(const Slice& slice)
{
    // Leaves the instruction whole and uncopied. It is not a CharacterDataImpl, so the cast below
    // must not see it.
    if (slice.container->nodeType() == NodeType::ProcessingInstruction)
        return nullptr;

    const auto deleteData = [this](NodeImpl& node, uint32_t from, uint32_t to) {
        auto& characters = static_cast<CharacterDataImpl&>(node);
        if (from >= characters.length() || from == to)
            return;
        int exceptioncode = 0;
        characters.deleteData(from, to - from, exceptioncode);
        noteFailure(exceptioncode);
    };
    const Ref<NodeImpl> copy = copyOf(*slice.container, true);
    if (copy) {
        // The tail goes first, while the offsets still fit. For 2 to 4 of "abcdef", the copy
        // becomes "abcd" and then "cd", and the original, unless cloning, becomes "abef".
        deleteData(*copy, slice.to, endOfData);
        deleteData(*copy, 0, slice.from);
    }
    if (m_action != Action::Clone)
        deleteData(*slice.container, slice.from, slice.to);
    return copy;
}

void RangeContents::takeChildren(const Slice& slice, NodeImpl* destination, Side side)
{
    for (const Ref<NodeImpl>& child : slice.children) {
        // Skips a child that has left its container since the slices were collected, for instance
        // through a listener of an earlier removal.
        if (child->parentNode() != slice.container)
            continue;
        if (m_action == Action::Delete) {
            int exceptioncode = 0;
            slice.container->removeChild(child, exceptioncode);
            noteFailure(exceptioncode);
        } else {
            add(m_action == Action::Clone ? copyOf(*child, true) : child, destination, side);
        }
    }
}

// Null when deleting, which needs no copies.
Ref<NodeImpl> RangeContents::copyOf(NodeImpl& node, bool deep)
{
    if (m_action == Action::Delete)
        return nullptr;
    int exceptioncode = 0;
    Ref<NodeImpl> copy = node.cloneNode(deep, exceptioncode);
    noteFailure(exceptioncode);
    return copy;
}

// Copies grow away from their point: forwards on the start side, backwards on the end side.
// A copy of a container takes what the container held, even text that a script wrote into the white space between the
// parts of a list or table, which a checked insertion refuses.
void RangeContents::add(NodeImpl* node, NodeImpl* destination, Side side)
{
    if (!node || !destination)
        return;
    int exceptioncode = 0;
    if (destination->childAllowed(node)) {
        destination->insertBefore(node, side == Side::End ? destination->firstChild() : nullptr, exceptioncode);
        return noteFailure(exceptioncode);
    }
    // Keeps the node alive between its removal from the old parent and its insertion. A fresh copy
    // has no parent and skips the removal.
    const Ref<NodeImpl> moved(node);
    if (NodeImpl* parent = node->parentNode(); parent && !parent->removeChild(node, exceptioncode))
        return noteFailure(exceptioncode);
    if (node->parentNode()) // A listener of the removal placed it elsewhere.
        return;
    static_cast<NodeBaseImpl*>(destination)
        ->addChildUnchecked(node, side == Side::End ? destination->firstChild() : nullptr);
}

void RangeContents::noteFailure(int exceptioncode)
{
    // A zero code leaves m_failure at zero, and later failures do not replace the first.
    if (!m_failure)
        m_failure = exceptioncode;
}

} // namespace DOM

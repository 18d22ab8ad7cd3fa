// Reading, moving and comparing the boundary points of a range.
#include "mirel/dom-core/rangeimpl.h"

#include "mirel/dom-core/documentimpl.h"

#include <algorithm>

namespace DOM {

namespace {

// Guards and moves the two points that make up a range. Each public operation first passes one of
// the checks at the end, which build on one another: checkAttached(), then checkOwnNode(), then
// checkNodeWOffset() or checkNodeBA(). A failed check leaves its code in `exceptioncode`, and the
// operation returns null, 0 or false, or leaves the points alone. The setters that take a sibling
// node turn it into a parent and an index and go through setStart() or setEnd(), which keep the
// start from passing the end.
constexpr int invalidNodeType = RangeException::reported(RangeException::INVALID_NODE_TYPE_ERR);

bool isDeclaration(const NodeImpl& node)
{
    const NodeType type = node.nodeType();
    return type == NodeType::Entity || type == NodeType::Notation || type == NodeType::DocumentType;
}

bool liesInDeclaration(const NodeImpl* node)
{
    while (node && !isDeclaration(*node))
        node = node->parentNode();
    // Non-null only when the walk stopped at a declaration, which may be the node itself; running
    // off the top gives false.
    return node;
}

bool isRootContainer(const NodeImpl& node)
{
    const NodeType type = node.nodeType();
    return type == NodeType::Document || type == NodeType::DocumentFragment || type == NodeType::Attribute;
}

BoundaryPoint clampedPoint(NodeImpl* container, int32_t offset)
{
    // The negative case goes before the cast: -1 would otherwise become 4294967295 and be clamped
    // to the end of the container instead of to 0.
    return BoundaryPoint { container, static_cast<uint32_t>(std::max(offset, 0)) }.clamped();
}

int32_t offsetBefore(const NodeImpl& node)
{
    return static_cast<int32_t>(node.nodeIndex());
}

} // namespace

// `m_end` copies `m_start`, so it relies on `m_start` being declared first. With a null document
// both containers are null, which is the detached state.
RangeImpl::RangeImpl(DocumentPtr* owner)
    : m_owner(owner)
    , m_start { owner->document(), 0 }
    , m_end(m_start)
{
}

RangeImpl::RangeImpl(
    DocumentPtr* owner, NodeImpl* startContainer, int32_t startOffset, NodeImpl* endContainer, int32_t endOffset)
    : m_owner(owner)
    , m_start(clampedPoint(startContainer, startOffset))
    , m_end(clampedPoint(endContainer, endOffset))
{
}

RangeImpl::~RangeImpl() = default;

Ref<RangeImpl> RangeImpl::cloneRange(int& exceptioncode) const
{
    return checkAttached(exceptioncode) ? makeRef<RangeImpl>(*this) : nullptr;
}

void RangeImpl::detach(int& exceptioncode)
{
    // A null start container is what isDetached() tests, so every later checkAttached() refuses,
    // including the one in a second detach().
    if (checkAttached(exceptioncode))
        m_start = m_end = {};
}

NodeImpl* RangeImpl::startContainer(int& exceptioncode) const
{
    return checkAttached(exceptioncode) ? m_start.container.get() : nullptr;
}

int32_t RangeImpl::startOffset(int& exceptioncode) const
{
    return checkAttached(exceptioncode) ? static_cast<int32_t>(m_start.offset) : 0;
}

NodeImpl* RangeImpl::endContainer(int& exceptioncode) const
{
    return checkAttached(exceptioncode) ? m_end.container.get() : nullptr;
}

int32_t RangeImpl::endOffset(int& exceptioncode) const
{
    return checkAttached(exceptioncode) ? static_cast<int32_t>(m_end.offset) : 0;
}

bool RangeImpl::collapsed(int& exceptioncode) const
{
    return checkAttached(exceptioncode) && m_start == m_end;
}

NodeImpl* RangeImpl::commonAncestorContainer(int& exceptioncode) const
{
    if (!checkAttached(exceptioncode))
        return nullptr;
    NodeImpl* ancestor = commonAncestor(m_start.container, m_end.container);
    // The points can end up in different trees when a change of the tree takes out one container,
    // as the range does not follow it.
    if (!ancestor)
        exceptioncode = DOMException::WRONG_DOCUMENT_ERR;
    return ancestor;
}

void RangeImpl::setStart(NodeImpl* container, int32_t offset, int& exceptioncode)
{
    if (!checkNodeWOffset(container, offset, exceptioncode))
        return;
    m_start = { container, static_cast<uint32_t>(offset) };
    // The point just set wins. With the end at 2, setting the start to 5 in the same container
    // leaves both at 5; a start in another tree also pulls the end along.
    if (!boundaryPointsValid())
        m_end = m_start;
}

void RangeImpl::setEnd(NodeImpl* container, int32_t offset, int& exceptioncode)
{
    if (!checkNodeWOffset(container, offset, exceptioncode))
        return;
    m_end = { container, static_cast<uint32_t>(offset) };
    if (!boundaryPointsValid())
        m_start = m_end;
}

void RangeImpl::setStartBefore(NodeImpl* node, int& exceptioncode)
{
    // checkNodeBA() has made sure of a parent, so the container handed on is not null.
    if (checkNodeBA(node, exceptioncode))
        setStart(node->parentNode(), offsetBefore(*node), exceptioncode);
}

void RangeImpl::setStartAfter(NodeImpl* node, int& exceptioncode)
{
    // The point after a node is the one before its next sibling: for the child with index 2 that
    // is offset 3.
    if (checkNodeBA(node, exceptioncode))
        setStart(node->parentNode(), offsetBefore(*node) + 1, exceptioncode);
}

void RangeImpl::setEndBefore(NodeImpl* node, int& exceptioncode)
{
    if (checkNodeBA(node, exceptioncode))
        setEnd(node->parentNode(), offsetBefore(*node), exceptioncode);
}

void RangeImpl::setEndAfter(NodeImpl* node, int& exceptioncode)
{
    if (checkNodeBA(node, exceptioncode))
        setEnd(node->parentNode(), offsetBefore(*node) + 1, exceptioncode);
}

void RangeImpl::collapse(bool toStart, int& exceptioncode)
{
    if (!checkAttached(exceptioncode))
        return;
    if (toStart)
        m_end = m_start;
    else
        m_start = m_end;
}

void RangeImpl::selectNode(NodeImpl* node, int& exceptioncode)
{
    if (!checkAttached(exceptioncode))
        return;
    // Tested before checkNodeBA(), so these types get this code even when the node belongs to
    // another document. A null node falls through to be reported as not found.
    if (node && (isRootContainer(*node) || liesInDeclaration(node)))
        exceptioncode = invalidNodeType;
    else if (checkNodeBA(node, exceptioncode))
        select({ node->parentNode(), node->nodeIndex() }, 1);
}

void RangeImpl::selectNodeContents(NodeImpl* node, int& exceptioncode)
{
    if (!checkOwnNode(node, exceptioncode))
        return;
    if (liesInDeclaration(node))
        exceptioncode = invalidNodeType;
    else
        select({ node, 0 }, BoundaryPoint::maxOffset(*node));
}

// Sets both points unchecked, so the caller vouches that `length` stays within the container. A
// length of 0 collapses the range.
void RangeImpl::select(const BoundaryPoint& start, uint32_t length)
{
    m_start = start;
    m_end = { start.container, start.offset + length };
}

int16_t RangeImpl::compareBoundaryPoints(Range::CompareHow how, const RangeImpl* source, int& exceptioncode) const
{
    if (!checkAttached(exceptioncode))
        return 0;
    if (!source) {
        exceptioncode = DOMException::NOT_FOUND_ERR;
        return 0;
    }
    NodeImpl* ownAncestor = commonAncestorContainer(exceptioncode);
    NodeImpl* sourceAncestor = ownAncestor ? source->commonAncestorContainer(exceptioncode) : nullptr;
    // A null here comes with a code already set, by this range or by `source`, whose own detached
    // state is reported the same way.
    if (!sourceAncestor)
        return 0;
    // Each ancestor shows that its range lies in one tree, and this ties the two trees together.
    // Without it the comparisons below could be empty when dereferenced.
    if (!commonAncestor(ownAncestor, sourceAncestor)) {
        exceptioncode = DOMException::WRONG_DOCUMENT_ERR;
        return 0;
    }

    // The constant names the source's point first and this range's second. With this range at 5 to
    // 8 and the source at 2 to 6 in one container, START_TO_END sets 8 against 2 and gives 1,
    // while END_TO_START sets 5 against 6 and gives -1.
    switch (how) {
    case Range::START_TO_START:
        return *DOM::compareBoundaryPoints(m_start, source->m_start);
    case Range::START_TO_END:
        return *DOM::compareBoundaryPoints(m_end, source->m_start);
    case Range::END_TO_END:
        return *DOM::compareBoundaryPoints(m_end, source->m_end);
    case Range::END_TO_START:
        return *DOM::compareBoundaryPoints(m_start, source->m_end);
    }
    // Reached only when `how` is none of the four constants.
    exceptioncode = DOMException::SYNTAX_ERR;
    return 0;
}

bool RangeImpl::boundaryPointsValid() const
{
    const std::optional<int16_t> order = DOM::compareBoundaryPoints(m_start, m_end);
    return order && *order <= 0;
}

bool RangeImpl::refuse(int code, int& exceptioncode)
{
    exceptioncode = code;
    return false;
}

bool RangeImpl::checkAttached(int& exceptioncode) const
{
    // refuse() runs only for a detached range, so a successful check leaves the caller's code
    // untouched.
    return !isDetached() || refuse(DOMException::INVALID_STATE_ERR, exceptioncode);
}

bool RangeImpl::checkOwnNode(const NodeImpl* node, int& exceptioncode) const
{
    if (!checkAttached(exceptioncode))
        return false;
    if (!node)
        return refuse(DOMException::NOT_FOUND_ERR, exceptioncode);
    if (node->docPtr() != m_owner)
        return refuse(DOMException::WRONG_DOCUMENT_ERR, exceptioncode);
    return true;
}

bool RangeImpl::checkNodeWOffset(NodeImpl* container, int32_t offset, int& exceptioncode) const
{
    if (!checkOwnNode(container, exceptioncode))
        return false;
    if (isDeclaration(*container))
        return refuse(invalidNodeType, exceptioncode);
    // An offset equal to the maximum passes, since it is the point behind the last child or
    // character.
    if (offset < 0 || static_cast<uint32_t>(offset) > BoundaryPoint::maxOffset(*container))
        return refuse(DOMException::INDEX_SIZE_ERR, exceptioncode);
    return true;
}

// Whether a point can be set before or after the node.
bool RangeImpl::checkNodeBA(NodeImpl* node, int& exceptioncode) const
{
    if (!checkOwnNode(node, exceptioncode))
        return false;
    const NodeImpl* root = node->rootNode();
    // A node that is its own root has no parent to hold the point. A tree topped by a plain
    // element is refused too, so a child in a loose subtree fails where the same child in a
    // fragment passes.
    if (root == node || !isRootContainer(*root) || isDeclaration(*node))
        return refuse(invalidNodeType, exceptioncode);
    return true;
}

} // namespace DOM

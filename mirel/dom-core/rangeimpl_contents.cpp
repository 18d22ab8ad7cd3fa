// The operations of a range that read or change the tree.
#include "mirel/dom-core/documentfragmentimpl.h"
#include "mirel/dom-core/rangeimpl.h"
#include "mirel/dom-core/textimpl.h"

namespace DOM {

namespace {

// The first node in document order that lies after a point.
NodeImpl* nodeAfter(const BoundaryPoint& point)
{
    NodeImpl* child = point.container->childNode(point.offset);
    return child ? child : point.container->traverseNextSibling();
}

// The first node that a range beginning at the point touches.
NodeImpl* firstNodeFrom(const BoundaryPoint& start)
{
    return BoundaryPoint::countsCharacters(*start.container) ? start.container.get() : nodeAfter(start);
}

// The node that gets a new child for an insertion at the point, where text is split in two.
NodeImpl* receiverAt(const BoundaryPoint& point)
{
    return point.container->isTextNode() ? point.container->parentNode() : point.container.get();
}

// Whether the node can be a child at all.
bool canBeChild(const NodeImpl& node)
{
    switch (node.nodeType()) {
    case NodeType::Attribute:
    case NodeType::Entity:
    case NodeType::Notation:
    case NodeType::Document:
    case NodeType::DocumentType:
    case NodeType::DocumentFragment:
        return false;
    default:
        return true;
    }
}

bool allowsTypesOf(const NodeImpl& parent, const NodeImpl& newNode)
{
    if (newNode.nodeType() != NodeType::DocumentFragment)
        return parent.childTypeAllowed(newNode.nodeType());
    for (const NodeImpl* child = newNode.firstChild(); child; child = child->nextSibling()) {
        if (!parent.childTypeAllowed(child->nodeType()))
            return false;
    }
    return true;
}

// Whether `newParent` can take what lies between two points that have the same receiver.
bool allowsContents(NodeImpl& newParent, const BoundaryPoint& start, const BoundaryPoint& end)
{
    if (start == end)
        return true;
    const NodeImpl* stop = nodeAfter(end);
    for (NodeImpl* node = firstNodeFrom(start); node && node != stop; node = node->nextSibling()) {
        if (node != &newParent && !newParent.childAllowed(node))
            return false;
    }
    return true;
}

} // namespace

std::optional<RangeImpl::Span> RangeImpl::span(int& exceptioncode) const
{
    if (!commonAncestorContainer(exceptioncode))
        return std::nullopt;
    const BoundaryPoint start = m_start.clamped();
    const BoundaryPoint end = m_end.clamped();
    return Span { start, *DOM::compareBoundaryPoints(start, end) < 0 ? end : start };
}

void RangeImpl::deleteContents(int& exceptioncode)
{
    processContents(ActionType::Delete, exceptioncode);
}

Ref<DocumentFragmentImpl> RangeImpl::extractContents(int& exceptioncode)
{
    return processContents(ActionType::Extract, exceptioncode);
}

Ref<DocumentFragmentImpl> RangeImpl::cloneContents(int& exceptioncode)
{
    return processContents(ActionType::Clone, exceptioncode);
}

Ref<DocumentFragmentImpl> RangeImpl::processContents(ActionType action, int& exceptioncode)
{
    const std::optional<Span> points = span(exceptioncode);
    if (!points || (action != ActionType::Clone && !checkDeleteExtract(*points, exceptioncode)))
        return nullptr;
    if (action != ActionType::Delete && !m_owner->document()) {
        exceptioncode = DOMException::INVALID_STATE_ERR;
        return nullptr;
    }
    const auto fragment = action == ActionType::Delete ? nullptr : makeRef<DocumentFragmentImpl>(m_owner);
    if (points->start == points->end) {
        // Points that changes of the tree have outdated may hold nothing between them any more; the range is still
        // left collapsed, as after any other removal. One whose start lies after its end is left as it is.
        if (action != ActionType::Clone && !(m_start == m_end) && boundaryPointsValid())
            select(points->start, 0);
        return fragment;
    }

    const Ref self(this); // Mutation listeners may release or detach the range.
    RangeContents contents(action, points->start, points->end);
    if (const int failure = contents.process(fragment))
        exceptioncode = failure;
    if (action != ActionType::Clone && !isDetached())
        select(contents.collapsePoint(), 0);
    return fragment;
}

void RangeImpl::insertNode(NodeImpl* newNode, int& exceptioncode)
{
    if (!checkInsertion(newNode, exceptioncode))
        return;
    const Ref protectedNode(newNode);
    const BoundaryPoint start = m_start.clamped();
    const Ref<NodeImpl> parent = receiverAt(start);
    Ref<NodeImpl> next;
    if (start.container->isTextNode())
        next = static_cast<TextImpl&>(*start.container).splitText(start.offset, exceptioncode);
    else
        next = parent->childNode(start.offset);
    if (!exceptioncode)
        parent->insertBefore(newNode, next, exceptioncode);
}

void RangeImpl::surroundContents(NodeImpl* newParent, int& exceptioncode)
{
    if (!checkSurrounding(newParent, exceptioncode))
        return;
    const Ref self(this);
    const Ref protectedParent(newParent);

    // Counted beforehand, since a mutation listener could put a child back for each that is removed.
    for (uint32_t count = newParent->childNodeCount(); count > 0 && newParent->firstChild(); --count) {
        newParent->removeChild(newParent->firstChild(), exceptioncode);
        if (exceptioncode)
            return;
    }
    const Ref<DocumentFragmentImpl> contents = extractContents(exceptioncode);
    if (!exceptioncode)
        insertNode(newParent, exceptioncode);
    // A collapsed range has nothing to move into the new parent.
    if (!exceptioncode && contents->firstChild())
        newParent->appendChild(contents, exceptioncode);
    if (!exceptioncode)
        selectNode(newParent, exceptioncode);
}

DOMString RangeImpl::toString(int& exceptioncode) const
{
    if (!checkAttached(exceptioncode))
        return {};
    // A change of the tree may have taken one point out of the other's tree. Its text then runs from the start to
    // the end of the start's tree, where the walk never meets the end.
    const BoundaryPoint start = m_start.clamped();
    BoundaryPoint end = m_end.clamped();
    if (commonAncestor(start.container, end.container) && *DOM::compareBoundaryPoints(start, end) > 0)
        end = start;

    QString result;
    const NodeImpl* stop = nodeAfter(end);
    for (const NodeImpl* node = firstNodeFrom(start); node && node != stop; node = node->traverseNextNode()) {
        if (!node->isTextNode())
            continue;
        QStringView text = static_cast<const TextImpl*>(node)->string()->view();
        if (node == end.container)
            text = text.first(end.offset);
        if (node == start.container)
            text = text.sliced(start.offset);
        result += text;
    }
    return DOMString(result.constData(), static_cast<uint32_t>(result.size()));
}

bool RangeImpl::checkWritable(int& exceptioncode) const
{
    if (m_start.container->isReadOnly() || m_end.container->isReadOnly())
        return refuse(DOMException::NO_MODIFICATION_ALLOWED_ERR, exceptioncode);
    return true;
}

bool RangeImpl::checkDeleteExtract(const Span& span, int& exceptioncode) const
{
    const NodeImpl* stop = nodeAfter(span.end);
    for (const NodeImpl* node = firstNodeFrom(span.start); node && node != stop; node = node->traverseNextNode()) {
        if (node->isReadOnly())
            return refuse(DOMException::NO_MODIFICATION_ALLOWED_ERR, exceptioncode);
    }
    return checkWritable(exceptioncode);
}

// Whether the node can be put at the start of the range.
bool RangeImpl::checkDestination(const NodeImpl& newNode, int& exceptioncode) const
{
    if (!checkWritable(exceptioncode))
        return false;
    if (newNode.docPtr() != m_start.container->docPtr())
        return refuse(DOMException::WRONG_DOCUMENT_ERR, exceptioncode);
    const NodeImpl* receiver = receiverAt(m_start);
    if (!receiver || !allowsTypesOf(*receiver, newNode) || newNode.contains(m_start.container))
        return refuse(DOMException::HIERARCHY_REQUEST_ERR, exceptioncode);
    return true;
}

bool RangeImpl::checkInsertion(const NodeImpl* newNode, int& exceptioncode) const
{
    if (!checkAttached(exceptioncode))
        return false;
    if (!newNode)
        return refuse(DOMException::NOT_FOUND_ERR, exceptioncode);
    if (!checkDestination(*newNode, exceptioncode))
        return false;
    if (!canBeChild(*newNode) && newNode->nodeType() != NodeType::DocumentFragment)
        return refuse(RangeException::reported(RangeException::INVALID_NODE_TYPE_ERR), exceptioncode);
    return true;
}

bool RangeImpl::checkSurrounding(NodeImpl* newParent, int& exceptioncode) const
{
    if (!checkAttached(exceptioncode))
        return false;
    if (!newParent)
        return refuse(DOMException::NOT_FOUND_ERR, exceptioncode);
    if (!canBeChild(*newParent))
        return refuse(RangeException::reported(RangeException::INVALID_NODE_TYPE_ERR), exceptioncode);
    if (!checkDestination(*newParent, exceptioncode))
        return false;
    const std::optional<Span> points = span(exceptioncode);
    if (!points)
        return false;
    NodeImpl* receiver = receiverAt(points->start);
    if (receiver != receiverAt(points->end))
        return refuse(RangeException::reported(RangeException::BAD_BOUNDARYPOINTS_ERR), exceptioncode);
    // The HTML content rules are asked now: a refusal after the extraction would lose the contents.
    if (!receiver->childAllowed(newParent) || !allowsContents(*newParent, points->start, points->end))
        return refuse(DOMException::HIERARCHY_REQUEST_ERR, exceptioncode);
    return true;
}

} // namespace DOM

/*
 * Gives nodes their default behaviour and their tree walks. The walks use the virtual link
 * accessors, so they serve nodes with and without children alike; a node that cannot have children
 * refuses the mutations through the exception code. A changed node is queued with its document
 * once it is attached, and applyChanges() clears the mark. The mouse event record gathers hits as
 * the walk meets them, and a later hit wins unless the earlier one is painted above it.
 */
#include "mirel/dom-core/nodeimpl.h"

#include "mirel/dom-api/domexception.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/eventlistenerlist.h"
#include "mirel/dom-core/nodelistimpl.h"
#include "mirel/rendering/renderstyle.h"

#include <algorithm>

namespace DOM {

NodeImpl::NodeImpl(DocumentPtr* document, NodeType type, TagId id)
    : m_document(document)
    , m_id(id)
    , m_nodeType(type)
{
}

NodeImpl::~NodeImpl()
{
    clearWeakPointers();
}

// What the page's scripts put in and then dropped gives its share of their allowance back as it goes.
void NodeImpl::willBeDeleted()
{
    // Once the document is destroyed there is no count left to correct.
    if (DocumentImpl* document = m_scriptCounted ? this->document() : nullptr)
        document->giveBackScriptText(*this);
}

void NodeImpl::setNodeValue(const DOMString&, int& exceptioncode)
{
    exceptioncode = DOMException::NO_MODIFICATION_ALLOWED_ERR;
}

Ref<NodeListImpl> NodeImpl::childNodes()
{
    return makeRef<ChildNodeListImpl>(this);
}

NodeImpl* NodeImpl::childNode(uint32_t index) const
{
    NodeImpl* child = firstChild();
    // An index past the end gives null: with two children, index 2 follows two links and ends on
    // the null one.
    for (; child && index > 0; --index)
        child = child->nextSibling();
    return child;
}

uint32_t NodeImpl::nodeIndex() const
{
    uint32_t index = 0;
    for (const NodeImpl* sibling = previousSibling(); sibling; sibling = sibling->previousSibling())
        ++index;
    return index;
}

int NodeImpl::depth() const
{
    int depth = 0;
    for (const NodeImpl* ancestor = parentNode(); ancestor; ancestor = ancestor->parentNode())
        ++depth;
    return depth;
}

NodeImpl* NodeImpl::rootNode()
{
    NodeImpl* root = this;
    while (NodeImpl* parent = root->parentNode())
        root = parent;
    return root;
}

bool NodeImpl::inDocument() const
{
    return document() && document()->contains(this);
}

bool NodeImpl::contains(const NodeImpl* other) const
{
    while (other && other != this)
        other = other->parentNode();
    return other != nullptr;
}

NodeImpl* NodeImpl::traverseNextNode(const NodeImpl* bound) const
{
    NodeImpl* child = firstChild();
    return child ? child : traverseNextSibling(bound);
}

NodeImpl* NodeImpl::traverseNextSibling(const NodeImpl* bound) const
{
    // The bound is tested before its sibling is read, so a walk that starts inside the bound's
    // subtree stays there. From the bound's last child it climbs to the bound and ends with null.
    for (const NodeImpl* node = this; node && node != bound; node = node->parentNode()) {
        if (NodeImpl* sibling = node->nextSibling())
            return sibling;
    }
    return nullptr;
}

bool NodeImpl::isReadOnly() const
{
    for (const NodeImpl* node = this; node; node = node->parentNode()) {
        if (node->nodeType() == NodeType::Entity || node->nodeType() == NodeType::EntityReference)
            return true;
    }
    return false;
}

Ref<NodeImpl> NodeImpl::insertBefore(NodeImpl*, NodeImpl*, int& exceptioncode)
{
    exceptioncode = DOMException::HIERARCHY_REQUEST_ERR;
    return nullptr;
}

Ref<NodeImpl> NodeImpl::replaceChild(NodeImpl*, NodeImpl*, int& exceptioncode)
{
    exceptioncode = DOMException::HIERARCHY_REQUEST_ERR;
    return nullptr;
}

Ref<NodeImpl> NodeImpl::removeChild(NodeImpl*, int& exceptioncode)
{
    exceptioncode = DOMException::NOT_FOUND_ERR;
    return nullptr;
}

Ref<NodeImpl> NodeImpl::appendChild(NodeImpl*, int& exceptioncode)
{
    exceptioncode = DOMException::HIERARCHY_REQUEST_ERR;
    return nullptr;
}

NodeImpl* NodeImpl::addChild(NodeImpl*)
{
    return nullptr;
}

void NodeImpl::setChanged(bool changed)
{
    m_changed = changed;
    queueIfChanged();
}

// A node that is not attached has nothing to update.
void NodeImpl::queueIfChanged()
{
    // The mark outlives a detached spell: setChanged() only records it then, and attach() queues
    // the node. A node already queued is not queued twice.
    if (m_changed && m_attached && !m_queued && document())
        document()->queueChangedNode(this);
}

void NodeImpl::setFocus(bool focused)
{
    for (NodeImpl* node = this; node; node = node->traverseNextNode(this))
        node->m_focused = focused;
}

void NodeImpl::setActive(bool active)
{
    for (NodeImpl* node = this; node; node = node->traverseNextNode(this)) {
        node->m_active = active;
        // Only the hit test clears it again, and only on elements.
        if (active && node->isElementNode() && document())
            document()->hitTestIndex().remember(*node);
    }
}

void NodeImpl::attach()
{
    m_attached = true;
    queueIfChanged();
}

void NodeImpl::detach()
{
    m_attached = false;
}

void NodeImpl::applyChanges(bool, bool)
{
    setChanged(false);
}

bool NodeImpl::prepareMouseEvent(int, int, int, int, MouseEvent*)
{
    return false;
}

QRect NodeImpl::measureHitBounds(int tx, int ty, uint32_t generation)
{
    // The default prepareMouseEvent() finds nothing, so an empty rectangle is enough.
    return storeHitBounds({}, { tx, ty }, generation);
}

QRect NodeImpl::storeHitBounds(const QRect& bounds, QPoint parentPosition, uint32_t generation, bool moves)
{
    m_hitGeneration = generation;
    // The rectangle for everywhere is kept unshifted, as it does not move. Other bounds are kept
    // from the parent: with the parent at (100, 50), a top left corner at (110, 70) is stored as
    // (10, 20).
    const bool everywhere = bounds == HitTestIndex::everywhere;
    m_hitMoves = moves && !everywhere;
    m_hitBounds = everywhere ? bounds : bounds.translated(-parentPosition);
    return bounds;
}

SelectionPoint NodeImpl::findSelectionNode(int, int, int, int, Ref<NodeImpl>&, int&)
{
    return SelectionPoint::Before;
}

bool NodeImpl::MouseEvent::acceptHit(NodeImpl* node, int tx, int ty)
{
    // The lists compare from the outermost place on, and a prefix is less than the longer list:
    // after a hit at { flow, 4 }, one at { flow } or { flow, 2 } is refused, while one at { flow,
    // 4 } replaces it.
    if (currentLevels < innerLevels)
        return false;
    innerNode = node;
    innerPicture = nullptr;
    innerZIndex = currentZIndex;
    innerLevels = currentLevels;
    innerFloatPainters = floatPainters;
    ++hits;
    nodeAbsX = tx;
    nodeAbsY = ty;
    // A link found so far belongs to what the node covers.
    url = DOMString();
    noHref = false;
    return true;
}

void NodeImpl::MouseEvent::leaveFloatPainter(const void* painter)
{
    while (!innerFloatPainters.empty() && innerFloatPainters.back() == painter) {
        innerFloatPainters.pop_back();
        // Only a hit deeper within the current place is brought down. With the walk at { flow, 3
        // }, a hit at { flow, 3, 0 } becomes { flow, 3 }, so content met later at that place can
        // take over.
        if (innerLevels.size() > currentLevels.size()
            && std::equal(currentLevels.begin(), currentLevels.end(), innerLevels.begin()))
            innerLevels.resize(currentLevels.size());
    }
}

void NodeImpl::MouseEvent::restyleFrom(size_t mark)
{
    if (mark >= restyles.size())
        return;
    const std::vector<Ref<NodeImpl>> found(restyles.begin() + qsizetype(mark), restyles.end());
    restyles.resize(mark);
    for (const Ref<NodeImpl>& node : found)
        node->applyChanges(true, false);
}

NodeBaseImpl::NodeBaseImpl(DocumentPtr* document, NodeType type, TagId id)
    : NodeWParentImpl(document, type, id)
{
}

NodeBaseImpl::~NodeBaseImpl()
{
    clearWeakPointers();
    // A child that nothing else references is deleted when the Ref goes at the end of its round,
    // since unlink() has cleared its parent; others live on without one.
    while (const Ref<NodeImpl> child = m_firstChild)
        unlink(child);
}

// A DocumentFragment is not content itself: insertNodes() puts in its children, and each is tested
// on its own.
bool NodeBaseImpl::isContentType(NodeType type)
{
    switch (type) {
    case NodeType::Element:
    case NodeType::Text:
    case NodeType::CDATASection:
    case NodeType::EntityReference:
    case NodeType::ProcessingInstruction:
    case NodeType::Comment:
        return true;
    default:
        return false;
    }
}

void NodeBaseImpl::setStyle(mirel::RenderStyle* style)
{
    m_style = style;
}

} // namespace DOM

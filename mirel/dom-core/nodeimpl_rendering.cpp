// A subtree and its renderers: attaching, detaching, applying changes, and where a node is on the page.
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/nodeimpl.h"
#include "mirel/rendering/renderbox.h"
#include "mirel/rendering/renderobject.h"
#include "mirel/rendering/rendertable.h"
#include "mirel/rendering/rendertablecell.h"
#include "mirel/rendering/rendertext.h"

#include <algorithm>
#include <optional>
#include <vector>

using mirel::RenderBox;
using mirel::RenderObject;
using mirel::RenderTable;
using mirel::RenderTableCell;
using mirel::RenderText;

namespace DOM {

namespace {

// A removed child whose detach() is still running, so that its renderer still lies in that of its former parent.
struct LeavingChild {
    const NodeImpl* formerParent;
    NodeImpl* child;
};

std::vector<LeavingChild> leavingChildren;

void detachIfNeeded(NodeImpl& node)
{
    if (node.attached() || node.renderer())
        node.detach();
}

QPoint saturatedSum(QPoint a, QPoint b)
{
    return { mirel::saturate(a.x() + b.x()), mirel::saturate(a.y() + b.y()) };
}

QPoint absolutePositionOf(const RenderObject* renderer)
{
    QPoint position;
    if (renderer)
        renderer->absolutePosition(position.rx(), position.ry());
    return position;
}

const RenderObject* traverseBackward(const RenderObject* renderer)
{
    if (renderer->lastChild())
        return renderer->lastChild();
    while (renderer && !renderer->previousSibling())
        renderer = renderer->parent();
    return renderer ? renderer->previousSibling() : nullptr;
}

// The upper left corner of a text or of a replaced box.
QPoint cornerOfLeaf(const RenderObject* leaf)
{
    const int left = leaf->isText() ? static_cast<const RenderText*>(leaf)->minXPos() : leaf->xPos();
    return absolutePositionOf(leaf->container()) + QPoint(left, leaf->yPos());
}

// Rows and row groups take no place of their own: the table places their cells, each over the rows that it spans and
// with its content aligned in there. Such a part covers the whole places of its cells, wherever the table's direction
// puts them; one without cells has none.
QRect placeOfCell(const RenderObject* cell)
{
    const auto* box = static_cast<const RenderBox*>(cell);
    const QPoint content = absolutePositionOf(box);
    return QRect(content.x(), content.y() - box->borderTopExtra(), box->width(),
        box->borderTopExtra() + box->height() + box->borderBottomExtra());
}

void unite(std::optional<QRect>& place, const std::optional<QRect>& inner)
{
    if (inner && place) {
        const int left = std::min(place->x(), inner->x());
        const int top = std::min(place->y(), inner->y());
        const int right = std::max(place->x() + place->width(), inner->x() + inner->width());
        const int bottom = std::max(place->y() + place->height(), inner->y() + inner->height());
        place = QRect(left, top, right - left, bottom - top);
    } else if (inner) {
        place = inner;
    }
}

std::optional<QRect> placeOfCells(const RenderObject* part)
{
    std::optional<QRect> place;
    for (const RenderObject* child = part->firstChild(); child; child = child->nextSibling()) {
        if (child->isTableCell())
            unite(place, placeOfCell(child));
        else if (child->isTableRow())
            unite(place, placeOfCells(child));
    }
    return place;
}

// Columns and their groups take no place of their own either: theirs is that of the cells that stand in them.
std::optional<QRect> placeOfColumns(const RenderObject* column)
{
    const RenderObject* table = column->parent();
    while (table && !table->isTable())
        table = table->parent();
    if (!table)
        return std::nullopt;
    std::optional<QRect> place;
    for (const RenderTableCell* cell : static_cast<const RenderTable*>(table)->cellsOfColumns(*column))
        unite(place, placeOfCell(cell));
    return place;
}

std::optional<QRect> placeOfTablePart(const RenderObject* object)
{
    if (object->isTableCol())
        return placeOfColumns(object);
    return object->isTableRow() || object->isTableSection() ? placeOfCells(object) : std::nullopt;
}

} // namespace

RenderObject* NodeImpl::nextRenderer() const
{
    if (!parentNode() || parentNode()->m_attachingChildren)
        return nullptr;
    for (const NodeImpl* sibling = nextSibling(); sibling; sibling = sibling->nextSibling()) {
        if (sibling->renderer() && sibling->renderer()->parent())
            return sibling->renderer();
    }
    return nullptr;
}

QPoint NodeImpl::positionOf(const RenderObject* box, QPoint parentPosition) const
{
    const RenderObject* parentBox = parentNode() ? parentNode()->renderer() : nullptr;
    QPoint offset;
    for (; box && box != parentBox; box = box->parent()) {
        if (box->isPositioned())
            return saturatedSum(absolutePositionOf(box), offset);
        if (!box->isInlineContent())
            offset = saturatedSum(offset, { box->xPos(), box->yPos() });
        // Lies in the flow of its parent, shifted. Asking for its absolute position instead would climb all the
        // boxes above it, at each of a row of nested ones.
        if (box->isRelPositioned())
            static_cast<const RenderBox*>(box)->relativePositionOffset(offset.rx(), offset.ry());
    }
    return box ? saturatedSum(parentPosition, offset) : offset;
}

bool NodeImpl::isPlacedFromParent(const RenderObject* box) const
{
    const RenderObject* parentBox = parentNode() ? parentNode()->renderer() : nullptr;
    for (; box && box != parentBox; box = box->parent()) {
        if (box->isPositioned() || box->isRelPositioned())
            return false;
    }
    return box;
}

QRect NodeImpl::getRect() const
{
    QPoint position;
    if (!m_renderer || !m_renderer->absolutePosition(position.rx(), position.ry()))
        return {};
    return { position, m_renderer->size() };
}

void NodeImpl::getCursor(int offset, int& x, int& y, int& height)
{
    if (m_renderer)
        m_renderer->cursorPos(offset, x, y, height);
    else
        x = y = height = -1;
}

void NodeBaseImpl::attach()
{
    m_attachingChildren = !attached();
    NodeImpl::attach();
    forEachChild([this](NodeImpl& child) {
        if (attached())
            child.attach();
    });
    m_attachingChildren = false;
}

// Afterwards no child has a renderer, even if scripts have run in between; or else they have attached this node anew.
void NodeBaseImpl::detach()
{
    NodeImpl::detach();
    for (const LeavingChild& leaving : std::vector(leavingChildren)) {
        if (leaving.formerParent == this && !leaving.child->parentNode())
            detachIfNeeded(*leaving.child);
    }

    uint64_t version = 0;
    while (version != docPtr()->treeVersion()) {
        version = docPtr()->treeVersion();
        forEachChild([this](NodeImpl& child) {
            if (!attached())
                detachIfNeeded(child);
        });
    }
}

void NodeBaseImpl::detachRemovedChild(NodeImpl* child)
{
    leavingChildren.push_back({ this, child });
    detachIfNeeded(*child);
    leavingChildren.pop_back();
}

void NodeBaseImpl::applyChanges(bool top, bool force)
{
    force = force || changed();
    setChanged(false);
    if (!attached())
        return;

    // A new style repaints what it changes, or marks the renderer to be laid out.
    const Ref self(this);
    if (top)
        recalcStyle();
    forEachChild([force](NodeImpl& child) { child.applyChanges(false, force); });

    if (renderer() && force)
        renderer()->updateSize();
    setChanged(false);
    // A style that the pointer, the focus or a sheet brings can give the selected text new renderers, by making a link
    // a block, a float or a positioned box.
    if (DocumentImpl* document = top ? this->document() : nullptr)
        document->renewSelectionEnds();
}

QRect NodeBaseImpl::getRect() const
{
    QPoint first;
    QPoint last;
    const bool hasFirst = getUpperLeftCorner(first.rx(), first.ry());
    if (!getLowerRightCorner(last.rx(), last.ry()))
        last = first;
    else if (!hasFirst)
        first = last;
    return { first.x(), first.y(), last.x() - first.x(), last.y() - first.y() };
}

bool NodeBaseImpl::getUpperLeftCorner(int& x, int& y) const
{
    const RenderObject* object = renderer();
    if (!object)
        return false;
    if (!isInline() || object->isReplaced()) {
        if (const std::optional<QRect> place = placeOfTablePart(object)) {
            x = place->x();
            y = place->y();
        } else {
            object->absolutePosition(x, y);
        }
        return true;
    }

    object = object->leadingPart();
    do
        object = object->traverseNext();
    while (object && !(object->isText() && !object->isBR()) && !object->isReplaced());
    const QPoint corner = object ? cornerOfLeaf(object) : QPoint();
    x = corner.x();
    y = corner.y();
    return object != nullptr;
}

bool NodeBaseImpl::getLowerRightCorner(int& x, int& y) const
{
    const RenderObject* object = renderer();
    if (!object)
        return false;

    QPoint corner;
    if (!isInline() || object->isReplaced()) {
        if (const std::optional<QRect> place = placeOfTablePart(object)) {
            x = place->x() + place->width();
            y = place->y() + place->height();
            return true;
        }
        corner = absolutePositionOf(object);
    } else {
        object = object->trailingPart();
        do
            object = traverseBackward(object);
        while (object && !object->isText() && !object->isReplaced());
        if (!object) {
            x = y = 0;
            return false;
        }
        corner = cornerOfLeaf(object);
    }
    x = corner.x() + object->width();
    y = corner.y() + object->height();
    return true;
}

} // namespace DOM

// The layout of a block, the stacking of its block children, and how far its content reaches.
#include "mirel/rendering/renderflow.h"
#include "mirel/rendering/rendertable.h"
#include "mirel/rendering/rendertablecell.h"
#include "mirel/rendering/rendertext.h"
#include "mirel/rendering/renderwidget.h"

#include "mirel/rendering/specialobjects.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace mirel {

// The margin that is still open below what has been stacked so far.
struct RenderFlow::MarginState {
    int pending = 0;
    bool dropsNextTop = false;
};

namespace {

int collapseMargins(int a, int b)
{
    if (a >= 0 && b >= 0)
        return std::max(a, b);
    return a > 0 || b > 0 ? a + b : std::min(a, b);
}

void forgetWidgetPlaces(RenderObject* box)
{
    if (box->isWidget())
        static_cast<RenderWidget*>(box)->forgetPlace();
    if (!box->containsWidget())
        return;
    for (RenderObject* child = box->firstChild(); child; child = child->nextSibling())
        forgetWidgetPlaces(child);
}

// Hidden text keeps no lines from a layout when it had room: they would still be found under the pointer, and the
// list marker would line up with them.
void dropLines(RenderObject* box)
{
    if (box->isText() && !static_cast<RenderText*>(box)->slaves().empty())
        static_cast<RenderText*>(box)->deleteSlaves();
}

// Nor does a hidden box keep the place and size of such a layout, which would tell how many layouts the page had
// before its flow lost the room: it is as if it had never been laid out, and is laid out again once there is room.
// A widget's place is forgotten after this.
void forgetLayout(RenderObject* box)
{
    dropLines(box);
    box->setLayouted(false);
    box->setPos(0, 0);
    box->setWidth(0);
    box->setHeight(0);
    if (box->isTableCell()) {
        static_cast<RenderTableCell*>(box)->setCellTopExtra(0);
        static_cast<RenderTableCell*>(box)->setCellBottomExtra(0);
    }
}

} // namespace

void RenderFlow::layout()
{
    RENDER_CHECK(!isInlineContent());
    calcWidth();

    const RenderFlow* outer = flowWithOuterFloats();
    const bool wasBesideFloats = m_special && m_special->xBesideOuterFloats;
    const int padding = paddingTop() + paddingBottom();
    // A percentage of padding or indent follows the containing block, which can change while this width does not.
    const bool sameRoom = m_width == m_layoutWidth && borderLeft() + paddingLeft() == m_layoutLeftEdge
        && rightOffset() - leftOffset() == m_layoutLineWidth
        && (!style()->textIndent().isPercent() || textIndent() == m_layoutIndent);
    const bool keepsContent
        = layouted() && (sameRoom || linesHoldAtWidth()) && padding == m_layoutPadding && !outer && !wasBesideFloats;
    const int oldHeight = m_height;
    if (keepsContent && !sameRoom) {
        // The lines stay, but a relative offset in percent moves with the width.
        setHitBoundsKnown(false);
        const int lineWidth = rightOffset() - leftOffset();
        m_lineSlack = saturate(int64_t(m_lineSlack) + lineWidth - m_layoutLineWidth);
        m_layoutLineWidth = lineWidth;
        m_layoutWidth = m_width;
    } else if (!keepsContent) {
        m_layoutWidth = m_width;
        m_layoutPadding = padding;
        m_layoutLineWidth = rightOffset() - leftOffset();
        m_layoutLeftEdge = borderLeft() + paddingLeft();
        m_layoutIndent = style()->textIndent().isPercent() ? textIndent() : 0;
        // Lines aligned by this box's own baseline are placed as in a first layout, not by the height of the last one.
        m_naturalHeight = 0;
        layoutContent();
        m_naturalHeight = m_height;
    }
    m_height = m_naturalHeight;
    calcHeight();

    if (keepsContent && m_height == oldHeight)
        return;
    layoutSpecialObjects();
    setLayouted();
    if (!keepsContent && !m_special)
        measureLaidOutContent();
}

// Right after the layout, the content is still at hand in the processor's cache; a pass over the whole page before
// painting would fetch it all again. A flow with floats waits, since its parent may yet take over those that hang out.
void RenderFlow::measureLaidOutContent()
{
    updatePaintExtent();
    contentRightEdge();
}

// Lines that broke only where they had to and start at the left edge, among the texts of inline elements whose edges
// are not a part of the width, come out the same from any width that leaves each of them the room that it took.
bool RenderFlow::linesHoldAtWidth() const
{
    if (m_lineSlack == linesDependOnWidth || m_special || m_width <= 0)
        return false;
    const RenderStyle& own = *style();
    const bool startsLeft = own.textAlign() == ETextAlign::Left || own.textAlign() == ETextAlign::Justify;
    if (own.direction() != EDirection::Ltr || !startsLeft || own.textIndent().isPercent())
        return false;
    if (borderLeft() + paddingLeft() != m_layoutLeftEdge)
        return false;
    // The first line has the indent, and neither line may have been squeezed to no room at all.
    const int indent = own.textIndent().minWidth(0);
    const int lineWidth = rightOffset() - leftOffset();
    if (std::min(lineWidth, lineWidth - indent) <= 0 || std::min(m_layoutLineWidth, m_layoutLineWidth - indent) <= 0)
        return false;
    return int64_t(m_lineSlack) + lineWidth - m_layoutLineWidth >= 0;
}

void RenderFlow::layoutContent()
{
    const int formerFloatBottom = floatBottom();
    clearFloats(flowWithOuterFloats());
    m_lineSlack = linesDependOnWidth;
    m_height = 0;
    m_relativeReach = {};
    if (hasNoRoom()) {
        insertPositionedDescendants();
        return;
    }

    setHeight(borderTop() + paddingTop());
    if (m_childrenInline)
        layoutInlineChildren();
    else
        layoutBlockChildren(formerFloatBottom);
    giveBackMarkers();
    // A caption is laid out by its table, which lets nothing that follows make way for floats that hang out of it. A
    // box that stands in a line, such as a BUTTON, holds its floats too: its border is drawn around them.
    if (isFloating() || isTableCell() || isTableCaption() || isReplaced())
        m_height = std::max(m_height, floatBottom());
    setHeight(std::max(m_height, 0) + borderBottom() + paddingBottom());
}

// A flow without room shows none of its content, but a positioned box in it has a size and a place of its own: its
// containing block, this flow or one further out, still has to lay it out and paint it. A relatively positioned box is
// hidden with the positioned boxes placed against it. A widget of the hidden content is hidden until it is given a
// place again. The hidden boxes lose what a layout from when the flow had room gave them, and so they are laid out
// again once there is room: one that kept its width would otherwise keep no lines.
void RenderFlow::insertPositionedDescendants()
{
    const auto nextOutside = [this](RenderObject* box) -> RenderObject* {
        for (; box && box != this; box = box->parent()) {
            if (box->nextSibling())
                return box->nextSibling();
        }
        return nullptr;
    };
    // The floats of a hidden flow are placed again with it.
    const auto hide = [](RenderObject* box) {
        forgetLayout(box);
        if (box->isFlow() && static_cast<RenderFlow*>(box)->m_special)
            static_cast<RenderFlow*>(box)->clearFloats(nullptr);
    };
    for (RenderObject* box = firstChild(); box;) {
        if (box->isRelPositioned()) {
            for (RenderObject* inside = box; inside; inside = inside->traverseNext(box))
                hide(inside);
        } else if (!box->isPositioned()) {
            hide(box);
        }
        if (box->isPositioned())
            insertPositioned(box);
        else if (box->isWidget() || box->isRelPositioned())
            forgetWidgetPlaces(box);
        box = box->isPositioned() || box->isRelPositioned() ? nextOutside(box) : box->traverseNext(this);
    }
}

void RenderFlow::layoutBlockChildren(int formerFloatBottom)
{
    MarginState margin { .dropsNextTop = isTableCell() };
    if (m_height == 0 && !isTableCell()) {
        // Starting above the flow's own top margin makes that collapse with the first child's.
        calcVerticalMargins();
        m_height = -m_marginTop;
        margin.pending = m_marginTop;
    }

    for (RenderObject* child = firstChild(); child; child = child->nextSibling()) {
        if (child->isPositioned()) {
            insertPositioned(child);
        } else if (child->isFloating()) {
            layoutFloatingChild(child, margin);
        } else {
            if (child->isTable() && formerFloatBottom > child->yPos())
                child->setLayouted(false);
            layoutStackedChild(child, margin);
            noteRelativeReach(child);
        }
    }

    // The last margin collapses through the flow's bottom, except out of a float or an absolutely placed box, whose
    // margins adjoin none of its neighbours'.
    const bool keepsLastMargin = borderBottom() + paddingBottom() != 0 || isFloating() || isPositioned();
    if (!isTableCell() && keepsLastMargin)
        setHeight(m_height + margin.pending);
}

void RenderFlow::layoutFloatingChild(RenderObject* child, const MarginState& margin)
{
    const int height = m_height;
    setHeight(height + margin.pending);
    insertFloat(child);
    positionNewFloats();
    m_height = height;
}

void RenderFlow::layoutStackedChild(RenderObject* child, MarginState& margin)
{
    child->calcVerticalMargins();
    if (const EClear clear = child->style()->clear(); clear != EClear::None) {
        moveBelowFloats(clear);
        margin = {};
    }
    const int gap = margin.dropsNextTop ? 0 : collapseMargins(child->marginTop(), margin.pending);
    child->setPos(child->xPos(), m_height + gap);
    if (m_special && floatReach().bottom() > child->yPos())
        child->setLayouted(false);
    child->layout();
    moveTableBelowFloats(child);
    child->setPos(xForChild(child), child->yPos());

    // The wrapper of an anchor, a float or white space between two blocks does not keep their margins apart.
    if (!child->isAnonymousBox() || child->height() > 0) {
        setHeight(child->yPos() + child->height());
        margin = { child->marginBottom() };
    }
    if (child->isFlow())
        addOverHangingFloats(static_cast<RenderFlow*>(child));
}

// A table sits beside the floats, but one that is wider than the room there goes down to where it fits, or below
// them, rather than over a float or out of its block.
void RenderFlow::moveTableBelowFloats(RenderObject* child)
{
    if (!child->isTable() || !child->flowsAroundFloats() || !m_special)
        return;
    // The margins that only centre the table in the room left to it ask for no room of their own.
    const RenderStyle& style = *child->style();
    const int whole = child->containingBlockWidth();
    const int width = saturate(
        int64_t { child->width() } + style.marginLeft().minWidth(whole) + style.marginRight().minWidth(whole));
    const Room content { leftOffset(), rightOffset() };
    int y = child->yPos();
    Room room = lineRoom(y);
    if (room.right - room.left >= width || room.bottom <= y)
        return;
    while (room.right - room.left < std::min(width, content.right - content.left) && room.bottom > y) {
        y = room.bottom;
        room = lineRoom(y);
    }
    child->setPos(child->xPos(), y);
    child->setLayouted(false);
    child->layout();
}

void RenderFlow::noteRelativeReach(const RenderObject* child)
{
    QPoint reach = child->isFlow() ? static_cast<const RenderFlow*>(child)->m_relativeReach : QPoint();
    int x = 0;
    int y = 0;
    if (child->isRelPositioned() && !child->isText()) {
        static_cast<const RenderBox*>(child)->relativePositionOffset(x, y);
        reach = { std::max(reach.x(), child->width()), std::max(reach.y(), child->height()) };
    }
    if (reach.isNull())
        return;
    m_relativeReach.setX(std::max(m_relativeReach.x(), saturate(int64_t { child->xPos() } + x + reach.x())));
    m_relativeReach.setY(std::max(m_relativeReach.y(), saturate(int64_t { child->yPos() } + y + reach.y())));
}

// The child must have its y and its width.
int RenderFlow::xForChild(const RenderObject* child) const
{
    const bool besideFloats = child->flowsAroundFloats() && (style()->htmlHacks() || child->isTable());
    if (style()->direction() == EDirection::Ltr)
        return saturate((besideFloats ? leftOffset(child->yPos()) : leftOffset()) + child->marginLeft());
    const int right = besideFloats ? rightOffset(child->yPos()) : rightOffset();
    return saturate(right - child->marginRight() - child->width());
}

int RenderFlow::lowestPosition() const
{
    int lowest = std::max(RenderBox::lowestPosition(), floatBottom());
    const auto include
        = [&](const RenderObject* box) { lowest = std::max(lowest, saturate(box->yPos() + box->lowestPosition())); };

    // Only by way of a positioned box can an earlier child reach lower than the last.
    bool isLast = true;
    for (const RenderObject* child = m_childrenInline || hasNoRoom() ? nullptr : lastChild();
         child && (isLast || containsPositioned()); child = child->previousSibling()) {
        if (child->isHidden())
            continue;
        if (isLast || child->containsPositioned())
            include(child);
        isLast = false;
    }
    std::ranges::for_each(ownSpecialObjects(), include);
    return std::max(lowest, m_relativeReach.y());
}

int RenderFlow::rightmostPosition() const
{
    return std::max(RenderBox::rightmostPosition(), rightmostEdge());
}

// How far a child box reaches from its own left edge: a flow as far as its lines and floats, a table as far as what
// overflows its cells and captions, which may hold preformatted lines wider than their columns.
int RenderFlow::reachOf(const RenderObject* box)
{
    return box->isFlow() ? static_cast<const RenderFlow*>(box)->rightmostEdge() : box->width();
}

// Without margins, which the children's positions already include. Lines that overflow the flow, as preformatted text
// may, count, and so do the floats whose containing block the flow is, with all that overflows them.
int RenderFlow::rightmostEdge() const
{
    int edge = hasNoRoom() ? m_width : std::max({ m_width, contentRightEdge(), m_relativeReach.x() });
    // The sections and rows of a table have no box: the table measures its cells as it places them.
    if (isTable())
        edge = std::max(edge, static_cast<const RenderTable*>(this)->cellsRightEdge());
    const auto include = [&](const RenderObject* box) { edge = std::max(edge, saturate(box->xPos() + reachOf(box))); };
    if (m_special) {
        for (const RenderObject* box : m_special->floats) {
            if (box && box->isFloating())
                include(box);
        }
        for (const SpecialObjects::Positioned& entry : std::as_const(m_special->positioned)) {
            if (entry.renderer)
                include(entry.renderer);
        }
    }
    return edge;
}

// The lines and the children in the normal flow stay where they are until the next layout of the flow, and so does
// their reach; the floats and positioned boxes do not, and are not in it.
int RenderFlow::contentRightEdge() const
{
    if (rightEdgeKnown() && !isInlineContent())
        return m_contentRightEdge;
    int edge = std::numeric_limits<int>::min();
    const auto include = [&](const RenderObject* box) { edge = std::max(edge, saturate(box->xPos() + reachOf(box))); };
    if (m_childrenInline) {
        for (const RenderObject* leaf = first(); leaf; leaf = next(leaf)) {
            if (leaf->isText())
                edge = std::max(edge, static_cast<const RenderText*>(leaf)->maxXPos());
            else if (!leaf->isHidden() && !leaf->isFloating() && !leaf->isPositioned())
                include(leaf);
        }
    }
    for (const RenderObject* child = m_childrenInline ? nullptr : firstChild(); child; child = child->nextSibling()) {
        if (!child->isHidden())
            include(child);
    }
    m_contentRightEdge = edge;
    setRightEdgeKnown();
    return edge;
}

} // namespace mirel

// A flow's style, the walk through the leaves of its lines, and its painting.
#include "mirel/rendering/renderflow.h"

#include "dropin/vdebug.h"
#include "mirel/rendering/rendertext.h"
#include "mirel/rendering/specialobjects.h"
#include "mirel/rendering/textmetrics.h"

#include <QString>

namespace mirel {

namespace {

// Only the horizontal edges are compared, since they alone enter the preferred widths of the texts
// at either end.
bool sameInlineEdges(const RenderStyle& a, const RenderStyle& b)
{
    return a.marginLeft() == b.marginLeft() && a.marginRight() == b.marginRight() && a.paddingLeft() == b.paddingLeft()
        && a.paddingRight() == b.paddingRight() && a.borderLeftWidth() == b.borderLeftWidth()
        && a.borderRightWidth() == b.borderRightWidth();
}

// The texts that begin and end an inline element count its margins, borders and paddings in their preferred widths
// (RenderText::leftEdge()), though they may be further down than its children.
void forgetEdgeWidths(const RenderObject* flow)
{
    // Goes down the chain of first children. The one that ends it, a text or a box that is no
    // inline content, is marked too.
    for (RenderObject* first = flow->firstChild(); first;
         first = first->isInlineContent() ? first->firstChild() : nullptr)
        first->setMinMaxKnown(false);
    for (RenderObject* last = flow->lastChild(); last; last = last->isInlineContent() ? last->lastChild() : nullptr)
        last->setMinMaxKnown(false);
}

// Decides where first() and next() stop. A text whose characters are all before start() is no leaf
// and has no children, so the walk steps over it. A hidden element is one, so the walk does not go
// down into it.
bool isLeaf(const RenderObject* renderer)
{
    if (renderer->isText())
        return static_cast<const RenderText*>(renderer)->start() < renderer->length();
    return renderer->isHidden() || !renderer->isInlineContent();
}

} // namespace

// Defined here with the destructor because the header only declares SpecialObjects, and deleting
// what m_special holds needs the complete type.
RenderFlow::RenderFlow() = default;

RenderFlow::~RenderFlow() = default;

void RenderFlow::setStyle(RenderStyle* style)
{
    // Without an element style of its own the flow is no stack, and takes the style as it is. A
    // stack keeps the style for its element, hands it to head and tail, and wears a derived one
    // itself.
    if (!m_elementStyle)
        return applyStyle(style);
    if (style == m_elementStyle)
        return;
    m_elementStyle = style;
    for (RenderFlow* part : { m_head, m_tail }) {
        if (part)
            part->setStyle(style);
    }
    applyStyle(stackStyle(style));
}

void RenderFlow::applyStyle(RenderStyle* style)
{
    if (style == this->style())
        return;
    // Must be worked out before the new style replaces the old. On the first call there is no old
    // style, and so no edges that could have changed.
    const bool edgesChanged = isInlineContent() && this->style() && !sameInlineEdges(*this->style(), *style);
    RenderBox::setStyle(style);
    if (isHidden() || style->display() != EDisplay::Inline)
        setInline(false);
    if (edgesChanged)
        forgetEdgeWidths(this);
    // Anonymous children have no element to give them a style, so theirs is derived again from the
    // new one. Each keeps its display: an anonymous table stays a table.
    for (RenderObject* child = firstChild(); child; child = child->nextSibling()) {
        if (child->isAnonymousBox())
            child->setStyle(RenderStyle::createAnonymous(style, child->style()->display()));
    }
}

void RenderFlow::close()
{
    if (haveAnonymousBox())
        lastChild()->close();
    for (RenderFlow* part : { m_head, m_tail }) {
        if (part)
            part->close();
    }
    RenderBox::close();
}

RenderObject* RenderFlow::first() const
{
    RenderObject* child = firstChild();
    return !child || isLeaf(child) ? child : next(child);
}

// A walk in document order. Where there is nothing to go down into, it climbs until an ancestor
// has a next sibling, and stops at this flow, so that it never leaves it. For that, `current` has
// to lie inside the flow.
RenderObject* RenderFlow::next(const RenderObject* current) const
{
    while (current) {
        RenderObject* following = isLeaf(current) ? nullptr : current->firstChild();
        for (; !following && current != this; current = current->parent())
            following = current->nextSibling();
        if (following && isLeaf(following))
            return following;
        current = following;
    }
    return nullptr;
}

// With an ascent of 12, a height of 16, borders of 1 and paddings of 2, the top is -12 - 1 - 2 =
// -15 and the part below the ascent 16 - 12 + 1 + 2 = 7. The sides are summed in 64 bits, so that
// huge margins cannot overflow before saturate().
RenderFlow::EnclosingReach RenderFlow::reachOfBox(const RenderObject& box)
{
    const TextMetrics& own = box.style()->metrics();
    const int top = -own.ascent() - box.borderTop() - box.paddingTop();
    const int belowAscent = own.height() - own.ascent() + box.borderBottom() + box.paddingBottom();
    const auto edge = [](int value) { return int64_t { std::max(value, 0) }; };
    // A negative margin draws the edge of the box around it inwards, and as far past the text's other side.
    const auto margin = [](int value) { return std::abs(int64_t { value }); };
    const int64_t left
        = margin(box.style()->marginLeft().minWidth(0)) + edge(box.borderLeft()) + edge(box.paddingLeft());
    const int64_t right
        = margin(box.style()->marginRight().minWidth(0)) + edge(box.borderRight()) + edge(box.paddingRight());
    return { top, belowAscent, top <= 0 && belowAscent >= 0, box.style()->outlineWidth(),
        saturate(std::max(left, right)) };
}

RenderFlow::EnclosingReach RenderFlow::enclosingReach() const
{
    if (m_enclosingReachShapes == shapeChanges() && m_enclosingReachFonts == TextMetrics::generation())
        return m_enclosingReach;
    EnclosingReach reach = reachOfBox(*this);
    if (const RenderObject* outer = parent(); outer && outer->isInlineContent()) {
        noteOutlineStep();
        if (outer->isFlow()) {
            reach = reach.with(static_cast<const RenderFlow*>(outer)->enclosingReach());
        } else {
            // An outer element that is no flow keeps no reach to combine with. The sides become
            // unlimited and addsUp false, so that the result does not pass for the sum of the
            // whole chain; only the outlines are still gathered.
            reach = { reach.top, reach.belowAscent, false,
                std::max({ reach.outline, outer->style()->outlineWidth(), outer->enclosingOutlineWidth() }),
                std::numeric_limits<int>::max() };
        }
    }
    m_enclosingReach = reach;
    m_enclosingReachShapes = shapeChanges();
    m_enclosingReachFonts = TextMetrics::generation();
    return reach;
}

VerticalPosition RenderFlow::verticalPositionHint() const
{
    if (m_lineHintPass != s_lineHintPass) {
        m_lineHint = RenderBox::verticalPositionHint();
        m_lineHintPass = s_lineHintPass;
    }
    return m_lineHint;
}

// The first-line style lends only its font; borders and paddings stay the box's own. The last row
// is included, hence the -1: an ascent of 12, a height of 16, borders of 1 and paddings of 2 give
// rows -15 to 6, which are 22.
Extent RenderFlow::rowsOfBox(const RenderObject& box, bool firstLine)
{
    ++s_boxRowsMeasured;
    const RenderStyle* firstLineStyle = firstLine ? box.style()->getPseudoStyle(PseudoId::FIRST_LINE) : nullptr;
    const TextMetrics& own = (firstLineStyle ? firstLineStyle : box.style())->metrics();
    return { -own.ascent() - box.borderTop() - box.paddingTop(),
        own.height() - own.ascent() - 1 + box.paddingBottom() + box.borderBottom() };
}

Extent RenderFlow::enclosingRows(bool firstLine) const
{
    if (m_enclosingRowsShapes != shapeChanges() || m_enclosingRowsFonts != TextMetrics::generation()) {
        // Both variants are found together, as one pair of counters vouches for both.
        for (const bool first : { false, true }) {
            Extent rows;
            rows.unite(rowsOfBox(*this, first));
            const RenderObject* outer = parent();
            if (outer && outer->isInlineContent() && outer->isFlow()) {
                rows.unite(static_cast<const RenderFlow*>(outer)->enclosingRows(first));
            } else {
                // Without a flow as the parent there are no kept rows to take over, so the rest of
                // the chain is measured box by box.
                for (; outer && outer->isInlineContent(); outer = outer->parent())
                    rows.unite(rowsOfBox(*outer, first));
            }
            m_enclosingRows[first] = rows;
        }
        m_enclosingRowsShapes = shapeChanges();
        m_enclosingRowsFonts = TextMetrics::generation();
    }
    return m_enclosingRows[firstLine];
}

bool RenderFlow::containsPoint(int x, int y, int tx, int ty) const
{
    if (!RenderBox::containsPoint(x, y, tx, ty))
        return false;
    // A point within the box can still lie outside the room of its row, which lineRoom() wants
    // relative to the flow's top.
    const Room room = lineRoom(y - ty);
    return tx + room.left <= x && x <= tx + room.right;
}

Extent RenderFlow::measureContents()
{
    Extent extent = RenderBox::measureContents();
    // Also needed for painting: printSpecialObjects() paints nothing that has not been measured
    // since the last layout.
    extent.unite(measureSpecialObjects());
    return extent;
}

void RenderFlow::printObject(QPainter* p, int x, int y, int w, int h, int tx, int ty)
{
    // The stack of an inline element that holds a block is an anonymous block to CSS: the element's box is in its
    // parts, but for its outline, which goes around the blocks as well.
    const bool hasBox = !isInlineContent() && isVisible() && !isSplitInline();
    // Those of the inline elements around it go on behind it also when it is hidden.
    if (!isInlineContent() && !isSplitInline())
        printEnclosingBoxes(p, tx, ty);
    if (hasBox && hasSpecialObjects())
        printBoxDecorations(p, x, y, w, h, tx, ty);
    // Content that was not laid out for want of room has no valid places to print at. The special
    // objects are printed all the same.
    if (!hasNoRoom())
        printChildren(p, x, y, w, h, tx, ty);
    printSpecialObjects(p, x, y, w, h, tx, ty);
    // Comes after the content, so that the outline lies over it.
    if ((hasBox || (isSplitInline() && isVisible())) && style()->outlineWidth() > 0)
        printOutline(p, tx, ty, m_width, m_height, style());
    printEnclosingOutlines(p, tx, ty);
}

void RenderFlow::printTree(int indent) const
{
    RenderBox::printTree(indent);
    for (const RenderObject* box : ownSpecialObjects())
        vdDebug() << QString(indent, u' ') << "special: " << box->renderName() << " from " << box->yPos() << " to "
                  << box->yPos() + box->height() << "\n";
}

} // namespace mirel

// Relative, absolute and fixed positioning (CSS 2, 10.3.7 and 10.6.4).
#include "mirel/rendering/renderbox.h"

#include "mirel/rendering/renderbr.h"
#include "mirel/rendering/renderroot.h"
#include "mirel/rendering/rendertablecell.h"

#include <algorithm>
#include <optional>

namespace mirel {

namespace {

// Empty for "auto".
using Unknown = std::optional<int>;

Unknown resolve(Length length, int reference)
{
    return length.isFixed() || length.isPercent() ? Unknown(length.minWidth(reference)) : std::nullopt;
}

// One axis of a positioned box: the offsets, the margins and the border box must add up to `total`.
struct Axis {
    int total;
    Unknown start;
    Unknown end;
    Unknown marginStart;
    Unknown marginEnd;

    // What is left for the border box when every "auto" counts as 0.
    int room() const
    {
        return saturate(total - start.value_or(0) - end.value_or(0) - marginStart.value_or(0) - marginEnd.value_or(0));
    }

    // Gives `start` and the margins their values. Automatic margins take up the slack only when both offsets and the
    // size were given; if nothing can, `end` gives way, or `start` if `keepEnd`.
    void solve(int size, bool sizeGiven, bool keepEnd)
    {
        const int slack = saturate(room() - size);
        if (!start) {
            start = slack;
        } else if (end && sizeGiven) {
            if (!marginStart && !marginEnd) {
                marginStart = slack / 2;
                marginEnd = slack - slack / 2;
            } else if (!marginStart || !marginEnd) {
                (marginStart ? marginEnd : marginStart) = slack;
            } else if (keepEnd) {
                start = saturate(*start + slack);
            }
        }
        marginStart = marginStart.value_or(0);
        marginEnd = marginEnd.value_or(0);
    }
};

// The block whose content a box stood in before it was taken out of the flow: its nearest ancestor that is not an
// inline element, or the containing block.
const RenderObject* holderOf(const RenderObject* box, const RenderObject* block)
{
    const RenderObject* holder = box->parent();
    while (holder != block && holder->isInlineContent())
        holder = holder->parent();
    return holder;
}

// The box's parent in the containing block, from its border edge. An inline element has no position of its own.
int64_t parentOffset(const RenderObject* box, const RenderObject* block, int (RenderObject::*position)() const)
{
    int64_t offset = 0;
    for (const RenderObject* ancestor = box->parent(); ancestor && ancestor != block; ancestor = ancestor->parent())
        offset += (ancestor->*position)();
    return offset;
}

// Where what comes before a box in its parent ends. A line break ends its line, and has no position of its own; a text
// ends with the line that its last piece stands on.
int64_t bottomOf(const RenderObject* previous)
{
    if (previous->isBR())
        return static_cast<const RenderBR*>(previous)->followingLineTop();
    if (previous->isText()) {
        const auto* text = static_cast<const RenderText*>(previous);
        if (!text->slaves().empty() && !text->slaves().back().line.isEmpty())
            return text->slaves().back().line.bottom;
    }
    return int64_t(previous->yPos()) + previous->height() + previous->marginBottom();
}

} // namespace

bool RenderBox::absolutePosition(int& x, int& y, bool fixed) const
{
    const RenderObject* holder = container();
    // A cell or a caption of position "fixed" stays in its table, which does not move with the view.
    const bool ownFixed = isPositioned() && style()->position() == EPosition::Fixed;
    if (!holder || !holder->absolutePosition(x, y, fixed || ownFixed)) {
        x = 0;
        y = 0;
        return false;
    }
    addOrigin(x, y);
    return true;
}

// From the container's coordinates to this box's.
void RenderBox::addOrigin(int& x, int& y) const
{
    if (!isInlineContent()) {
        x = saturate(x + xPos());
        y = saturate(y + yPos());
    }
    relativePositionOffset(x, y);
}

void RenderBox::relativePositionOffset(int& tx, int& ty) const
{
    if (!isRelPositioned())
        return;

    // Only a percentage asks for the containing block, which lies above a row of nested inline boxes.
    const RenderStyle* s = style();
    const Length horizontal = s->left().isVariable() ? s->right() : s->left();
    const int shift = horizontal.minWidth(horizontal.isPercent() ? containingBlockWidth() : 0);
    tx = saturate(s->left().isVariable() ? int64_t(tx) - shift : int64_t(tx) + shift);

    const Length vertical = s->top().isVariable() ? s->bottom() : s->top();
    const int reference
        = vertical.isPercent() && containingBlock()->style()->height().isFixed() ? containingBlockHeight() : 0;
    const int drop = vertical.minWidth(reference);
    ty = saturate(s->top().isVariable() ? int64_t(ty) - drop : int64_t(ty) + drop);
}

void RenderBox::calcAbsoluteHorizontal()
{
    const RenderObject* block = containingBlock();
    const RenderStyle* s = style();
    const int total = saturate(containingBlockWidth() + block->paddingLeft() + block->paddingRight());
    Axis axis { total, resolve(s->left(), total), resolve(s->right(), total), resolve(s->marginLeft(), total),
        resolve(s->marginRight(), total) };

    const bool rtl = s->direction() == EDirection::Rtl;
    const bool unanchored = !axis.start && !axis.end;
    if (s->left().isStatic() || (unanchored && !rtl))
        axis.start = staticLeft();
    else if (s->right().isStatic() || unanchored)
        axis.end = staticRight(total);

    Unknown content = resolve(s->width(), total);
    if (!content && isReplaced())
        content = s->height().isFixed() ? calcReplacedWidth() : intrinsicWidth();
    if (isTable()) {
        // It has its width from its columns.
    } else if (content) {
        m_width = saturate(*content + borderAndPaddingWidth());
    } else {
        calcShrinkToFitWidths();
        const bool stretched = axis.start && axis.end;
        const int padding = percentPaddingWidth();
        m_width = std::max(stretched ? axis.room() : std::min(axis.room(), saturate(int64_t(m_maxWidth) + padding)),
            saturate(int64_t(m_minWidth) + padding));
    }

    axis.solve(m_width, content.has_value(), rtl);
    m_marginLeft = *axis.marginStart;
    m_marginRight = *axis.marginEnd;
    setPos(*axis.start + m_marginLeft + block->borderLeft(), m_y);
}

void RenderBox::calcAbsoluteVertical()
{
    const RenderObject* block = containingBlock();
    const RenderStyle* s = style();
    const Length blockHeight = block->style()->height();
    // The padding box, as across: a block of auto height has its borders taken off the height it found. A cell's
    // box takes in the space its row gives it above and below its content, where its own origin lies lower.
    const auto* cell = block->isTableCell() ? static_cast<const RenderTableCell*>(block) : nullptr;
    const int above = cell ? cell->borderTopExtra() : 0;
    int total = block->height();
    if (cell)
        total = saturate(int64_t(total) + above + cell->borderBottomExtra() - cell->borderTop() - cell->borderBottom());
    else if (blockHeight.isFixed())
        total = saturate(block->paddingTop() + blockHeight.value() + block->paddingBottom());
    else if (!block->isInline())
        total -= block->borderTop() + block->borderBottom();
    // A positioned document element is a containing block of its own, as high as its content.
    if (block->isHtml() && !blockHeight.isFixed() && !block->isRelPositioned() && !block->isPositioned())
        total = std::max(total, initialBlockHeight(block));
    Axis axis { total, resolve(s->top(), total), resolve(s->bottom(), total), resolve(s->marginTop(), total),
        resolve(s->marginBottom(), total) };
    if (s->top().isStatic() || (!axis.start && !axis.end))
        axis.start = saturate(int64_t(staticTop()) + above);

    Unknown content = resolve(s->height(), total);
    if (!content && isReplaced()) {
        const bool keepsRatio = !s->width().isVariable() && hasIntrinsicRatio() && intrinsicWidth() > 0;
        content = keepsRatio ? scaled(intrinsicHeight(), contentWidth(), intrinsicWidth()) : intrinsicHeight();
    }
    if (isTable()) {
        // It has its height from its rows.
    } else if (content) {
        m_height = std::max(m_height, saturate(*content + borderAndPaddingHeight()));
    } else if (axis.start && axis.end) {
        m_height = std::max(m_height, axis.room());
    }

    axis.solve(m_height, content.has_value(), false);
    m_marginTop = *axis.marginStart;
    m_marginBottom = *axis.marginEnd;
    setPos(m_x, saturate(int64_t(*axis.start) + m_marginTop + block->borderTop() - above));
}

// The document element stands for the initial containing block, which is as high as the view even when the content
// is shorter: a box put at the bottom of a short page goes to the bottom of the view, not over the content.
int RenderBox::initialBlockHeight(const RenderObject* html) const
{
    const RenderRoot* root = findRoot();
    if (!root)
        return 0;
    const_cast<RenderBox*>(this)->setDependsOnViewHeight();
    return saturate(int64_t(root->viewHeight()) - html->marginTop() - html->marginBottom() - html->borderTop()
        - html->borderBottom());
}

// Where the content of the block that held this box begins, in the containing block, from its padding edge: inside
// that block's border and padding, as the box would have stood in the flow.
int RenderBox::staticLeft() const
{
    const RenderObject* block = containingBlock();
    const RenderObject* holder = holderOf(this, block);
    return saturate(int64_t(holder->borderLeft()) + holder->paddingLeft()
        + parentOffset(this, block, &RenderObject::xPos) - block->borderLeft());
}

// How far the end of the parent's content lies from the containing block's right padding edge, which is `total` from
// its left one.
int RenderBox::staticRight(int total) const
{
    const RenderObject* block = containingBlock();
    // An inline element has no width of its own: the line it stands on ends where the block holding it does.
    const RenderObject* holder = holderOf(this, block);
    if (holder == block)
        return block->paddingRight();
    // A block in between has its position from the containing block's border edge.
    const int64_t left = parentOffset(this, block, &RenderObject::xPos) - block->borderLeft();
    return saturate(total - left - holder->width() + holder->borderRight() + holder->paddingRight());
}

// The bottom of what precedes this box in its parent, in the containing block, from its padding edge.
int RenderBox::staticTop() const
{
    RenderRoot* root = findRoot();
    const RenderObject* previous = root ? root->previousUnpositioned(this) : nullptr;
    const RenderObject* block = containingBlock();

    // A block-level box and a line have their place in the block that holds them, inside its border and padding.
    int64_t y = previous ? bottomOf(previous) : 0;
    if (!previous || (!previous->isText() && previous->isInlineContent())) {
        const RenderObject* holder = holderOf(this, block);
        y += holder->borderTop() + holder->paddingTop();
    }
    return saturate(y + parentOffset(this, block, &RenderObject::yPos) - block->borderTop());
}

} // namespace mirel

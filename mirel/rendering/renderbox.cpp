// The used sizes and margins of boxes in the normal flow, of floats and of replaced boxes.
#include "mirel/rendering/renderbox.h"

#include "mirel/rendering/renderflow.h"
#include "mirel/rendering/renderroot.h"
#include "mirel/rendering/rendertext.h"

#include <algorithm>

namespace mirel {

namespace {

bool isSpecified(Length length)
{
    return length.isFixed() || length.isPercent();
}

} // namespace

void RenderBox::setStyle(RenderStyle* style)
{
    RenderContainer::setStyle(style);
    const EPosition position = style->position();
    setPositioned(position == EPosition::Absolute || position == EPosition::Fixed);
    setFloating(!isPositioned() && style->isFloating());
    setRelPositioned(!isFloating() && position == EPosition::Relative);
}

void RenderBox::close()
{
    setParsing(false);
    updateSize();
}

void RenderBox::setPos(int x, int y)
{
    m_x = saturate(x);
    m_y = saturate(y);
}

void RenderBox::position(int x, int y, int, int, int, bool, bool)
{
    RenderText::boxPlaced();
    setPos(x + m_marginLeft, y);
}

int RenderBox::lineHeight() const
{
    return isInlineContent() ? RenderContainer::lineHeight() : contentHeight();
}

int RenderBox::containingBlockWidth() const
{
    // A percentage or an automatic width is of the room beside the floats, for a block in the flow that sits there.
    const Length width = style()->width();
    const bool besideFloats = (style()->htmlHacks() || isTable()) && (width.isVariable() || width.isPercent());
    return besideFloats ? availableWidth() : containingBlock()->contentWidth();
}

// The width of the containing block, less the floats if this box keeps clear of them. Only a block in the flow does:
// a float is placed only once it has its width, a positioned box is not beside them at all, and for a box on a line
// it is the line that keeps clear of them.
int RenderBox::availableWidth() const
{
    const RenderObject* block = containingBlock();
    if (flowsAroundFloats() && !isHidden() && !isInline() && block->isFlow())
        return static_cast<const RenderFlow*>(block)->lineWidth(m_y);
    return block->contentWidth();
}

void RenderBox::calcWidth()
{
    if (isPositioned())
        return calcAbsoluteHorizontal();

    const Length width = isReplaced() ? Length(calcReplacedWidth(), LengthType::Fixed) : style()->width();
    const int available = std::max(availableWidth(), 0);
    m_marginLeft = style()->marginLeft().minWidth(available);
    m_marginRight = style()->marginRight().minWidth(available);

    if (isInline()) {
        if (isReplaced())
            m_width = std::max(saturate(width.value() + borderAndPaddingWidth()), minMaxKnown() ? m_minWidth : 0);
        return;
    }

    if (width.isVariable()) {
        // Without room the box has none either, whatever it had at an earlier layout.
        m_width = available != 0 ? saturate(available - m_marginLeft - m_marginRight) : 0;
        if (isFloating()) {
            calcShrinkToFitWidths();
            m_width = std::min(m_width, saturate(int64_t(m_maxWidth) + percentPaddingWidth()));
        }
    } else {
        m_width = saturate(width.width(available) + borderAndPaddingWidth());
        calcHorizontalMargins(style()->marginLeft(), style()->marginRight(), available);
    }

    // Over-constrained: the margin on the containing block's end side gives way (CSS 2.1, 10.3.3).
    if (available != 0 && !isFloating()) {
        // The root element's containing block has the root element's direction.
        const RenderObject* block = containingBlock();
        const EDirection blockDirection = (block->isRoot() ? style() : block->style())->direction();
        int& endMargin = blockDirection == EDirection::Ltr ? m_marginRight : m_marginLeft;
        endMargin = saturate(endMargin + available - m_width - m_marginLeft - m_marginRight);
    }
}

void RenderBox::calcShrinkToFitWidths()
{
    calcMinMaxWidth();
}

// The preferred widths leave percentage paddings out: a box that fits its content adds its own once it has its room.
int RenderBox::percentPaddingWidth() const
{
    const RenderStyle& own = *style();
    return saturate(int64_t(own.paddingLeft().isPercent() ? paddingLeft() : 0)
        + (own.paddingRight().isPercent() ? paddingRight() : 0));
}

void RenderBox::calcHorizontalMargins(Length left, Length right, int available)
{
    m_marginLeft = left.minWidth(available);
    m_marginRight = right.minWidth(available);
    if (isFloating())
        return;

    // A centring parent centres the blocks that leave their place to it, not one whose auto margin on one side puts it
    // against the other (HR ALIGN=left or right).
    const int room = available - m_width;
    const bool centered = left.isVariable() == right.isVariable()
        && (left.isVariable() || containingBlock()->style()->textAlign() == ETextAlign::WandCenter);
    if (centered)
        m_marginLeft = std::max(room / 2, 0);
    if (centered || right.isVariable())
        m_marginRight = saturate(room - m_marginLeft);
    else if (left.isVariable())
        m_marginLeft = saturate(room - m_marginRight);
}

void RenderBox::calcHeight()
{
    if (isTableCell() || isInlineContent())
        return;
    if (isPositioned())
        return calcAbsoluteVertical();

    calcVerticalMargins();
    if (isTable())
        return;

    const Length height = isReplaced() ? Length(calcReplacedHeight(), LengthType::Fixed) : style()->height();
    const Length reference = height.isPercent() ? containingBlock()->style()->height() : Length();
    if (height.isFixed() || reference.isFixed())
        m_height = std::max(m_height, saturate(height.width(reference.value()) + borderAndPaddingHeight()));
}

void RenderBox::calcVerticalMargins()
{
    const Length top = style()->marginTop();
    const Length bottom = style()->marginBottom();
    const int reference = top.isPercent() || bottom.isPercent() ? containingBlock()->contentWidth() : 0;
    m_marginTop = top.minWidth(reference);
    m_marginBottom = bottom.minWidth(reference);
}

int RenderBox::calcReplacedWidth(bool* percent) const
{
    const Length width = style()->width();
    const int reference = width.isPercent() && parent() ? containingBlockWidth() : 0;
    if (percent)
        *percent = reference > 0;
    if (width.isFixed() || reference > 0)
        return width.minWidth(reference);
    if (width.isVariable() && hasIntrinsicRatio() && intrinsicHeight() > 0 && isSpecified(style()->height()))
        return scaled(intrinsicWidth(), calcReplacedHeight(), intrinsicHeight());
    return intrinsicWidth();
}

int RenderBox::calcReplacedHeight() const
{
    const Length height = style()->height();
    if (height.isFixed())
        return height.value();
    if (height.isPercent()) {
        const std::optional<int> reference = percentHeightReference();
        return reference ? height.minWidth(*reference) : intrinsicHeight();
    }
    if (height.isVariable() && hasIntrinsicRatio() && intrinsicWidth() > 0 && isSpecified(style()->width()))
        return scaled(intrinsicHeight(), calcReplacedWidth(), intrinsicWidth());
    return intrinsicHeight();
}

// What the percentage height of a replaced box refers to, if anything.
std::optional<int> RenderBox::percentHeightReference() const
{
    if (!parent())
        return std::nullopt;
    RenderObject* block = containingBlock();
    while (block->isAnonymousBox() && block->style()->display() == EDisplay::Block && block->parent())
        block = block->containingBlock();

    if (block->isBody() && !isFormElement()) {
        const_cast<RenderBox*>(this)->setDependsOnViewHeight();
        const RenderRoot* root = findRoot();
        const int viewHeight = root ? root->viewHeight() : 0;
        return viewHeight > 0 ? std::optional(viewHeight) : std::nullopt;
    }
    if (block->isTableCell())
        block = block->containingBlock();
    const Length height = block->style()->height();
    return height.isFixed() ? std::optional(height.value()) : std::nullopt;
}

} // namespace mirel

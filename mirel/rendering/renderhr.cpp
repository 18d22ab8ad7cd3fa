#include "mirel/rendering/renderhr.h"

#include "mirel/rendering/renderflow.h"

#include <algorithm>

namespace mirel {

// A percentage follows the containing block, so it must not hold that open; nor may a percentage padding, which
// layout adds to a fixed width once the room is known.
void RenderHR::calcMinMaxWidth()
{
    const Length width = style()->width();
    m_minWidth = width.isFixed() ? saturate(int64_t(width.value()) + borderAndPaddingWidth() - percentPaddingWidth())
                                 : (width.isPercent() ? 1 : 0);
    m_maxWidth = m_minWidth;
    setMinMaxKnown();
}

void RenderHR::layout()
{
    calcWidth();
    if (!isHidden() && containingBlock()->isFlow())
        fitBetweenFloats();
    setHeight(borderAndPaddingHeight());
    calcHeight();
    setLayouted();
}

// Width and margins refer to the room that the floats leave; the margins then grow by what the floats take.
void RenderHR::fitBetweenFloats()
{
    const auto* flow = static_cast<const RenderFlow*>(containingBlock());
    const int room = flow->lineWidth(m_y);
    const Length width = style()->width();
    const Length left = style()->marginLeft();
    const Length right = style()->marginRight();
    if (width.isPercent())
        m_width = width.minWidth(room);
    else if (!width.isFixed())
        m_width = std::max(saturate(room - left.minWidth(room) - right.minWidth(room)), 0);
    calcHorizontalMargins(left, right, room);
    m_marginLeft = saturate(m_marginLeft + flow->leftOffset(m_y) - flow->leftOffset());
    m_marginRight = saturate(m_marginRight + flow->rightOffset() - flow->rightOffset(m_y));
}

void RenderHR::printObject(QPainter* p, int, int, int, int, int tx, int ty)
{
    if (isVisible())
        printBorder(p, tx, ty, m_width, m_height, style());
    printEnclosingOutlines(p, tx, ty);
}

} // namespace mirel

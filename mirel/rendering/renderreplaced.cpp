#include "mirel/rendering/renderreplaced.h"

namespace mirel {

void RenderReplaced::calcMinMaxWidth()
{
    if (minMaxKnown())
        return;
    // A percentage is of a width that the block around finds from these widths. Taken against the width that block
    // had at its last layout, it would shrink the block at each layout, and the page would look as its number of
    // layouts had it. So it may shrink to nothing and offers no more than the box's own width; it is resolved when
    // laid out, and asked again each time.
    const bool percent = style()->width().isPercent();
    // A percentage padding is of that width too, and counts for nothing here for the same reason.
    const auto padding = [](Length length, int resolved) { return length.isPercent() ? 0 : resolved; };
    const int edges = borderLeft() + borderRight() + padding(style()->paddingLeft(), paddingLeft())
        + padding(style()->paddingRight(), paddingRight());
    const int width = saturate((percent ? intrinsicWidth() : calcReplacedWidth()) + edges);
    m_minWidth = percent ? 0 : width;
    m_maxWidth = width;
    setMinMaxKnown(!percent);
}

void RenderReplaced::calcSize(int minimumHeight)
{
    m_height = minimumHeight;
    calcWidth();
    calcHeight();
}

void RenderReplaced::position(int x, int y, int from, int len, int width, bool reverse, bool firstLine)
{
    RenderBox::position(x, y + marginTop(), from, len, width, reverse, firstLine);
}

void RenderReplaced::print(QPainter* p, int x, int y, int w, int h, int tx, int ty)
{
    if (!paintExtent().meets(bandOf(y, h, ty)))
        return;
    tx += xPos();
    ty += yPos();
    relativePositionOffset(tx, ty);
    // A hidden picture still takes its room in the elements around it, whose boxes go on behind it.
    printEnclosingBoxes(p, tx, ty);
    if (!isVisible())
        return;
    if (hasSpecialObjects())
        printBoxDecorations(p, x, y, w, h, tx, ty);
    printObject(p, x, y, w, h, tx, ty);
}

} // namespace mirel

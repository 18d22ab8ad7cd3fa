#include "mirel/rendering/renderreplaced.h"

namespace mirel {

void RenderReplaced::calcMinMaxWidth()
{
    if (minMaxKnown())
        return;
    // A percentage follows the containing block, so it must not hold that open. Nor may the border and padding be
    // added to a width taken from that block: the block would grow by them at each layout.
    const bool percent = style()->width().isPercent();
    bool ofContainingBlock = false;
    const int replacedWidth = calcReplacedWidth(&ofContainingBlock);
    const int width = saturate(replacedWidth + (ofContainingBlock ? 0 : borderAndPaddingWidth()));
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

void RenderReplaced::print(QPainter* p, int x, int y, int w, int h, int tx, int ty)
{
    if (!isVisible() || !paintExtent().meets(bandOf(y, h, ty)))
        return;
    tx += xPos();
    ty += yPos();
    relativePositionOffset(tx, ty);
    if (hasSpecialObjects())
        printBoxDecorations(p, x, y, w, h, tx, ty);
    printObject(p, x, y, w, h, tx, ty);
}

} // namespace mirel

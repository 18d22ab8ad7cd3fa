#include "mirel/rendering/rendertablecell.h"

#include "mirel/rendering/renderreplaced.h"
#include "mirel/rendering/rendertableparts.h"
#include "mirel/rendering/rendertext.h"

namespace mirel {

// A cell stays in its grid whatever its style says.
void RenderTableCell::setStyle(RenderStyle* style)
{
    RenderFlow::setStyle(style);
    setFloating(false);
    setPositioned(false);
    setSpecialObjects();
}

void RenderTableCell::removeChild(RenderObject* oldChild)
{
    RenderFlow::removeChild(oldChild);
    dropIfEmptyWrapper(this);
}

void RenderTableCell::calcMinMaxWidth()
{
    RenderFlow::calcMinMaxWidth();
    if (m_noWrap && !style()->width().isFixed())
        m_minWidth = m_maxWidth;
}

int RenderTableCell::baselinePosition() const
{
    int64_t offset = paddingTop();
    const RenderObject* inner = firstChild();
    if (!inner)
        return saturate(offset);
    bool outOfFlow = inner->isPositioned();
    bool insidePositioned = false;
    for (; inner->firstChild(); inner = inner->firstChild()) {
        const bool percent = inner->style()->paddingTop().isPercent();
        offset += (insidePositioned && percent ? 0 : inner->paddingTop()) + inner->borderTop();
        insidePositioned = outOfFlow;
        outOfFlow = outOfFlow || inner->firstChild()->isPositioned();
    }
    // A positioned box is laid out by its containing block after the cell, so the height of a block, image or
    // control in it is still that of an earlier layout, or none at all when the page is new. It is taken as none,
    // whatever came before; only a text's baseline, which its font gives, holds, and the fixed edges above it. A
    // percentage padding inside such a box is of a width that it finds after the cell, and counts for nothing; its
    // own is of a containing block around it, which already has its width.
    if (outOfFlow && !inner->isInlineContent())
        return saturate(offset);
    // A text lies in its first line as line layout puts it there, below the half-leading of its line height.
    if (inner->isText())
        return saturate(offset + static_cast<const RenderText*>(inner)->baselineInLine(true));
    // A picture or a control counts its baseline from the top of its margin, which only a line or a float leaves
    // above it; the margins of a block count for nothing here.
    if (!inner->isInline() && takesItsMarginsIntoItsLine(*inner))
        return saturate(offset + inner->baselinePosition() - inner->marginTop());
    return saturate(offset + inner->baselinePosition());
}

bool RenderTableCell::containsPoint(int x, int y, int tx, int ty) const
{
    const QRect box = decorationRect(tx, ty);
    return !box.isEmpty() && box.contains(x, y);
}

void RenderTableCell::printBoxDecorations(QPainter* p, int x, int y, int w, int h, int tx, int ty)
{
    QColor color;
    const RenderStyle* imageSource = nullptr;
    for (const RenderObject* part = this; part && !part->isTable(); part = part->parent()) {
        if (!color.isValid())
            color = part->style()->backgroundColor();
        if (!imageSource && part->style()->backgroundImage())
            imageSource = part->style();
    }

    const QRect box = decorationRect(tx, ty);
    printBackground(p, color, imageSource, { x, y, w, h }, box);
    if (style()->hasBorder())
        printBorder(p, box.x(), box.y(), box.width(), box.height(), style());
}

} // namespace mirel

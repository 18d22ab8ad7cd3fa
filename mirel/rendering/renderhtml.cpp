/*
 * Paints the canvas behind the whole page as well as the element's own border. setStyle() keeps
 * the decorations switched on, layout() stretches the box down to the lowest content, and
 * canvasRect() and canvasColor() give printBoxDecorations() and coversCanvas() the same area and
 * colour, so that the answer of the one matches the painting of the other.
 */
#include "mirel/rendering/renderhtml.h"

#include "mirel/mirel_view.h"
#include "mirel/rendering/renderroot.h"

#include <algorithm>

namespace mirel {

void RenderHtml::setStyle(RenderStyle* style)
{
    RenderFlow::setStyle(style);
    setSpecialObjects(true);
}

void RenderHtml::layout()
{
    RenderFlow::layout();
    const int margins = style()->marginTop().minWidth(0) + style()->marginBottom().minWidth(0);
    // With a lowest position of 500 and fixed margins of 8 and 8 the height is at least 484, so
    // box and margins together reach 500.
    m_height = std::max(m_height, saturate(lowestPosition() - margins));
}

int RenderHtml::containingBlockWidth() const
{
    const RenderRoot* root = findRoot();
    return root && root->view() ? root->view()->visibleWidth() : RenderFlow::containingBlockWidth();
}

// Without a body, that of the first child; without a child, this renderer's own.
const RenderStyle* RenderHtml::bodyStyle() const
{
    for (const RenderObject* child = firstChild(); child; child = child->nextSibling()) {
        if (child->isBody())
            return child->style();
    }
    return firstChild() ? firstChild()->style() : style();
}

QRect RenderHtml::canvasRect(int tx, int ty) const
{
    const int width = m_width + m_marginLeft + m_marginRight + borderLeft() + borderRight();
    const int height = m_height + m_marginTop + m_marginBottom + borderTop() + borderBottom();
    // The canvas starts at the outer edge of the margins and is never smaller than the document.
    return { tx - m_marginLeft, ty - m_marginTop, std::max(width, root()->docWidth()),
        std::max(height, root()->docHeight()) };
}

QColor RenderHtml::canvasColor() const
{
    QColor color = style()->backgroundColor();
    if (!color.isValid())
        color = bodyStyle()->backgroundColor();
    if (!color.isValid() && root()->view())
        color = root()->view()->palette().color(QPalette::Active, QPalette::Base);
    return color;
}

void RenderHtml::printBoxDecorations(QPainter* p, int x, int y, int w, int h, int tx, int ty)
{
    // Colour and image are chosen apart: an image of this element may lie on the body's colour.
    printBackground(
        p, canvasColor(), style()->backgroundImage() ? style() : bodyStyle(), { x, y, w, h }, canvasRect(tx, ty));
    if (style()->hasBorder())
        printBorder(p, tx, ty, m_width, m_height, style());
}

// As RenderRoot::print and RenderFlow::printObject reach printBoxDecorations().
bool RenderHtml::coversCanvas(const QRect& area) const
{
    if (!parent() || !parent()->isRoot() || isHidden() || isInlineContent() || !isVisible() || isSplitInline()
        || !hasSpecialObjects() || canvasColor().alpha() != 255)
        return false;
    int tx = 0;
    int ty = 0;
    static_cast<const RenderBox*>(parent())->relativePositionOffset(tx, ty);
    addOrigin(tx, ty);
    return canvasRect(tx, ty).contains(area);
}

// The canvas has no end.
Extent RenderHtml::paintExtent() const
{
    return { -maxCoordinate, maxCoordinate };
}

void RenderHtml::repaint()
{
    // The canvas reaches past this box, so repainting the box alone would not be enough.
    if (parent())
        containingBlock()->repaint();
}

} // namespace mirel

// Backgrounds, painted extents and repaint requests of boxes.
#include "mirel/rendering/renderbox.h"

#include "mirel/loader/cachedimage.h"
#include "mirel/rendering/backgroundimage.h"
#include "mirel/rendering/renderreplaced.h"
#include "mirel/rendering/renderroot.h"
#include "mirel/rendering/rendertext.h"
#include "mirel/rendering/textmetrics.h"

#include <QPainter>
#include <QPixmap>

namespace mirel {

void RenderBox::print(QPainter* p, int x, int y, int w, int h, int tx, int ty)
{
    addOrigin(tx, ty);
    printObject(p, x, y, w, h, tx, ty);
}

QRect RenderBox::decorationRect(int tx, int ty) const
{
    return { tx, ty - borderTopExtra(), m_width, m_height + borderTopExtra() + borderBottomExtra() };
}

void RenderBox::printBoxDecorations(QPainter* p, int x, int y, int w, int h, int tx, int ty)
{
    const QRect box = decorationRect(tx, ty);
    if (!root()->printingMode())
        printBackground(p, style()->backgroundColor(), style(), { x, y, w, h }, box);
    if (style()->hasBorder())
        printBorder(p, box.x(), box.y(), box.width(), box.height(), style());
}

void RenderBox::printBackground(
    QPainter* p, const QColor& color, const RenderStyle* source, const QRect& area, const QRect& box)
{
    if (box.isEmpty() || !box.intersects(area))
        return;
    const QRect visible = box & area;
    if (color.isValid())
        p->fillRect(visible, color);

    if (!source || !paintsBackground(source->backgroundImage()))
        return;

    // The picture is placed against this box's padding box, also when it is the body's on the canvas or the row's
    // in a cell: the style that lends it may have borders of its own, which do not frame this box.
    const QMargins borders(style()->borderLeftWidth(), style()->borderTopWidth(), style()->borderRightWidth(),
        style()->borderBottomWidth());
    const QRect frame
        = source->backgroundAttachment() ? QRect(box.topLeft(), decorationRect(0, 0).size()) - borders : viewRect();
    drawBackgroundImage(p, color, source, frame, visible);
}

Extent RenderBox::paintExtent() const
{
    Extent extent = contentsExtent();
    if (!isInlineContent()) {
        // A picture or a float in a link is drawn with the link's outline too.
        const int outline = std::max(style()->outlineWidth(), drawsEnclosingOutlines() ? enclosingOutlineWidth() : 0);
        const int above = std::max(borderTopExtra(), 0) + outline;
        const int below = std::max(borderBottomExtra(), 0) + outline;
        extent.unite({ -above, m_height + below });
    }
    for (const EnclosingBox& enclosing : enclosingBoxes())
        extent.unite({ enclosing.box.top(), enclosing.box.top() + enclosing.box.height() });
    int x = 0;
    int y = 0;
    addOrigin(x, y);
    return extent.moved(y);
}

// An inline flow has no layout of its own to tell that its content has moved, so it is measured with its block.
void RenderBox::updatePaintExtent()
{
    if (paintExtentKnown() && !isInlineContent() && !drawsEnclosingOutlines())
        return;
    RenderContainer::updatePaintExtent();
    setPaintExtentKnown();
}

void RenderBox::repaint()
{
    if (!parent())
        return;
    if (isInlineContent())
        return parent()->repaint();
    const int outline = style()->outlineWidth();
    const QRect box = (decorationRect(0, 0) | QRect({}, size())).adjusted(-outline, -outline, outline, outline);
    repaintRectangle(box.x(), box.y(), box.width(), box.height());
}

// Blocks and replaced boxes draw theirs around the box; an inline element's texts draw it around their lines, also
// those in the inline elements within it, and its pictures and floats around themselves.
void RenderBox::repaintOutline(int width)
{
    if (!isInlineContent())
        return repaintOutlineAround(QRect({}, size()), width);
    for (RenderObject* inside = firstChild(); inside; inside = inside->nextSibling()) {
        if (inside->isText() || inside->isReplaced() || inside->isFloating()
            || (inside->isFlow() && inside->isInlineContent()))
            inside->repaintOutline(width);
    }
}

void RenderBox::repaintRectangle(int x, int y, int w, int h)
{
    // A float is painted with its block, where the offsets of the inline elements around it do not move it.
    RenderObject* holder = isFloating() && parent() ? containingBlock() : container();
    // A float under inline elements that are left out of the tree has no block, and is painted nowhere.
    if (!holder || holder == this)
        return;
    addOrigin(x, y);
    const bool fixed = isPositioned() && style()->position() == EPosition::Fixed;
    const QPoint scroll = fixed ? viewRect().topLeft() : QPoint();
    holder->repaintRectangle(x + scroll.x(), y + scroll.y(), w, h);
}

void RenderBox::setPixmap(const QPixmap&, const QRect&, CachedImage* image, bool*)
{
    if (parent() && isComplete(image))
        repaint();
}

// One that style makes invisible draws none.
void RenderBox::printEnclosingOutlines(QPainter* p, int tx, int ty) const
{
    for (const RenderObject* element = drawsEnclosingOutlines() ? parent() : nullptr;
         element && element->isInlineContent(); element = element->parent()) {
        if (element->style()->outlineWidth() > 0 && element->isVisible())
            printOutline(p, tx, ty, m_width, m_height, element->style());
    }
}

QVarLengthArray<RenderBox::EnclosingBox, 4> RenderBox::enclosingBoxes() const
{
    QVarLengthArray<EnclosingBox, 4> boxes;
    if (!isInline() || isInlineContent() || isFloating() || isPositioned() || !parent() || !parent()->isInlineContent())
        return boxes;
    // The box stands on its own baseline, shifted from that of its element by its vertical alignment.
    // From the top of the border; a picture or a control counts its baseline from the top of its margin.
    int64_t baseline = int64_t { baselinePosition() } - (takesItsMarginsIntoItsLine(*this) ? marginTop() : 0);
    const VerticalPosition own = verticalPositionHint();
    const VerticalPosition around = parent()->contentPositionHint();
    if (own.anchor == VerticalPosition::Anchor::Baseline && around.anchor == VerticalPosition::Anchor::Baseline)
        baseline += int64_t { around.offset } - own.offset;
    int64_t left = -int64_t { marginLeft() };
    int64_t right = int64_t { m_width } + marginRight();
    bool begins = true;
    bool ends = true;
    for (const RenderObject* child = this; child->parent() && child->parent()->isInlineContent();
         child = child->parent()) {
        const RenderObject& element = *child->parent();
        begins = begins && !child->hasInFlowSiblingBefore() && !element.continuesBefore();
        ends = ends && !child->hasInFlowSiblingAfter() && !element.continuesAfter();
        left -= begins ? element.paddingLeft() : 0;
        right += ends ? element.paddingRight() : 0;
        if (element.hasSpecialObjects()) {
            const TextMetrics& font = element.style()->metrics();
            const int64_t top = baseline - font.ascent() - element.paddingTop() - element.borderTop();
            const int64_t height = int64_t { font.height() } + element.paddingTop() + element.paddingBottom()
                + element.borderTop() + element.borderBottom();
            const int64_t x = left - (begins ? element.borderLeft() : 0);
            const int64_t width = right + (ends ? element.borderRight() : 0) - x;
            boxes.append(
                { &element, QRect(saturate(x), saturate(top), saturate(width), saturate(height)), begins, ends });
        }
        left -= begins ? int64_t { element.borderLeft() } + element.style()->marginLeft().minWidth(0) : 0;
        right += ends ? int64_t { element.borderRight() } + element.style()->marginRight().minWidth(0) : 0;
    }
    return boxes;
}

void RenderBox::printEnclosingBoxes(QPainter* p, int tx, int ty) const
{
    const QVarLengthArray<EnclosingBox, 4> boxes = enclosingBoxes();
    for (auto enclosing = boxes.crbegin(); enclosing != boxes.crend(); ++enclosing) {
        if (!enclosing->element->isVisible())
            continue;
        const QRect box = enclosing->box.translated(tx, ty);
        const RenderStyle* style = enclosing->element->style();
        if (style->backgroundColor().isValid())
            p->fillRect(box, style->backgroundColor());
        if (const RenderText::BackgroundStrip strip = RenderText::boxBackgroundStrip(enclosing->element, this);
            strip.length > 0) {
            const RenderObject& element = *enclosing->element;
            const QRect paddingBox = box.marginsRemoved(QMargins(enclosing->begins ? element.borderLeft() : 0,
                element.borderTop(), enclosing->ends ? element.borderRight() : 0, element.borderBottom()));
            const QRect frame = style->backgroundAttachment()
                ? QRect(paddingBox.x() - strip.offset, paddingBox.y(), strip.length, paddingBox.height())
                : viewRect();
            drawBackgroundImage(p, style->backgroundColor(), style, frame, box);
        }
        if (style->hasBorder())
            printBorder(p, box.x(), box.y(), box.width(), box.height(), style, enclosing->begins, enclosing->ends);
    }
}

void RenderBox::outlineBox(QPainter* p, int tx, int ty, const char* color) const
{
    p->save();
    p->setPen(QPen(QColor(color), 1, Qt::DotLine));
    p->setBrush(Qt::NoBrush);
    p->drawRect(tx, ty, m_width - 1, m_height - 1);
    p->restore();
}

} // namespace mirel

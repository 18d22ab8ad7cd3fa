/*
 * Passes the body's style on at two moments: the text colour when the style is set, the scroll bar
 * palette at the first layout after that.
 */
#include "mirel/rendering/renderbody.h"

#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/elementimpl.h"
#include "mirel/mirel_view.h"
#include "mirel/rendering/renderroot.h"

#include <QScrollBar>

#include <utility>

namespace mirel {

RenderBody::RenderBody(DOM::ElementImpl* body)
    : m_element(body)
{
}

void RenderBody::setStyle(RenderStyle* style)
{
    RenderFlow::setStyle(style);
    if (DOM::DocumentImpl* document = m_element->document())
        document->setTextColor(style->color().name());
    m_scrollBarsStyled = false;
}

void RenderBody::layout()
{
    RenderFlow::layout();
    // Raises the flag while reading it, so later layouts leave the palette alone until setStyle()
    // lowers it again.
    if (std::exchange(m_scrollBarsStyled, true))
        return;
    if (MirelView* view = root()->view()) {
        view->horizontalScrollBar()->setPalette(style()->palette());
        view->verticalScrollBar()->setPalette(style()->palette());
    }
}

void RenderBody::printBoxDecorations(QPainter* p, int x, int y, int w, int h, int tx, int ty)
{
    // Colour and image are judged separately: if the parent has a colour but no image, the body
    // paints its own colour here but not its image.
    const RenderStyle* canvas = parent()->style();
    const QColor color = canvas->backgroundColor().isValid() ? style()->backgroundColor() : QColor();
    const QRect box = decorationRect(tx, ty);
    printBackground(p, color, canvas->backgroundImage() ? style() : nullptr, { x, y, w, h }, box);
    if (style()->hasBorder())
        printBorder(p, box.x(), box.y(), box.width(), box.height(), style());
}

void RenderBody::repaint()
{
    // The canvas may show this background beyond the body's box, so the containing block repaints
    // instead.
    if (parent())
        containingBlock()->repaint();
}

} // namespace mirel

// Paints the pieces of a text with the box of its inline element, the decorations, the selection and the outline.
#include "mirel/rendering/rendertext.h"

#include "mirel/loader/cachedimage.h"
#include "mirel/rendering/backgroundimage.h"
#include "mirel/rendering/textmetrics.h"

#include <QPainter>

#include <algorithm>

namespace mirel {

namespace {

QColor validOr(const QColor& color, const QColor& fallback)
{
    return color.isValid() ? color : fallback;
}

// `box` is that of the font.
void printDecoration(QPainter* p, int decoration, const QColor& color, const QRect& box, int baseline)
{
    const struct {
        TextDecoration::Bit bit;
        int y;
    } lines[] = {
        { TextDecoration::Underline, std::max((box.height() + baseline) / 2, baseline + 1) },
        { TextDecoration::Overline, 0 },
        { TextDecoration::LineThrough, 2 * baseline / 3 },
    };
    for (const auto& line : lines) {
        if (decoration & line.bit)
            p->fillRect(box.x(), box.y() + line.y, box.width(), 1, color);
    }
}

} // namespace

// The rows that a piece may touch, relative to its y. Accents and tails can leave the font's box.
Extent RenderText::paintReach() const
{
    const int fontHeight = std::max(metrics(false).height(), metrics(true).height());
    Extent reach { -fontHeight / 2, fontHeight + fontHeight / 2 };
    if (inInlineElement()) {
        reach.unite({ -borderTop() - paddingTop(), fontHeight + borderBottom() + paddingBottom() });
        if (const int outline = style()->outlineWidth())
            reach.unite({ -outline, lineHeight() + outline });
    }
    return reach;
}

Extent RenderText::paintExtent() const
{
    if (m_lines.empty())
        return {};
    const Extent reach = paintReach();
    return { saturate(m_lines.front().y + reach.top), saturate(m_lines.back().y + reach.bottom) };
}

void RenderText::setPixmap(const QPixmap&, const QRect&, CachedImage*, bool*)
{
    if (inInlineElement())
        repaint();
}

void RenderText::printObject(QPainter* p, int x, int y, int w, int h, int tx, int ty)
{
    if (!isVisible())
        return;
    const std::span<const TextSlave> slaves = slavesIn(bandOf(y, h, ty), paintReach());
    BackgroundStrip strip = slaves.empty() ? BackgroundStrip {} : backgroundStrip(slaves.front());
    for (const TextSlave& slave : slaves) {
        printSlave(p, slave, { x, y, w, h }, { tx, ty }, strip);
        strip.offset = saturate(int64_t { strip.offset } + paddingBoxWidth(slave));
    }
    if (style()->outlineWidth() > 0 && inInlineElement())
        printOutlines(p, slaves, tx, ty);
}

// An inline element places its background image as though the pieces of its texts, each with the padding that it
// shows, were laid end to end in one strip, the order in which they are read. So an image that is not repeated
// appears once, even when the element is broken across lines.
RenderText::BackgroundStrip RenderText::backgroundStrip(const TextSlave& first) const
{
    if (!hasSpecialObjects() || !inInlineElement() || !isDrawableBackground(style()->backgroundImage()))
        return {};
    if (m_stripGeneration != s_slaveGeneration)
        measureBackgroundStrips();
    BackgroundStrip strip = m_strip;
    for (const TextSlave* slave = m_lines.data(); slave != &first; ++slave)
        strip.offset = saturate(int64_t { strip.offset } + paddingBoxWidth(*slave));
    return strip;
}

// Measures the strip for all the texts of the element at once, so that painting them all walks them once, however
// many there are.
void RenderText::measureBackgroundStrips() const
{
    int length = 0;
    for (const RenderObject* child = parent()->firstChild(); child; child = child->nextSibling()) {
        if (!child->isText())
            continue;
        const auto* text = static_cast<const RenderText*>(child);
        text->m_strip.offset = length;
        for (const TextSlave& slave : text->slaves())
            length = saturate(int64_t { length } + text->paddingBoxWidth(slave));
    }
    for (const RenderObject* child = parent()->firstChild(); child; child = child->nextSibling()) {
        if (!child->isText())
            continue;
        const auto* text = static_cast<const RenderText*>(child);
        text->m_strip.length = length;
        text->m_stripGeneration = s_slaveGeneration;
    }
}

int RenderText::paddingBoxWidth(const TextSlave& slave) const
{
    return saturate(int64_t { slave.width } + (opensElement(slave.from) ? paddingLeft() : 0)
        + (closesElement(slave.end()) ? paddingRight() : 0));
}

void RenderText::printSlave(
    QPainter* p, const TextSlave& slave, const QRect& area, QPoint origin, const BackgroundStrip& strip) const
{
    const RenderStyle* used = lineStyle(slave.firstLine);
    const TextMetrics& font = used->metrics();
    const QRect box(origin.x() + slave.x, origin.y() + slave.y, slave.width, font.height());
    if (hasSpecialObjects() && inInlineElement())
        printSlaveBox(p, slave, box, strip);
    if (used != style() && used->backgroundColor().isValid())
        p->fillRect(box, used->backgroundColor());
    if (box.left() - font.height() > area.right() || box.right() + font.height() < area.left())
        return;

    const QColor color = validOr(used->color(), Qt::black);
    p->setPen(color);
    font.draw(p, box.x(), box.y() + font.ascent(), text().sliced(slave.from, slave.length),
        slave.reversed ? Qt::RightToLeft : Qt::LeftToRight);
    if (const int decoration = used->textDecoration())
        printDecoration(p, decoration, validOr(used->textDecorationColor(), color), box, font.ascent());
    if (m_selectionState != SelectionNone && !slave.reversed)
        printSelection(p, slave, box, color);
}

void RenderText::printSlaveBox(QPainter* p, const TextSlave& slave, QRect box, const BackgroundStrip& strip) const
{
    const bool begin = opensElement(slave.from);
    const bool end = closesElement(slave.end());
    const QMargins padding(begin ? paddingLeft() : 0, paddingTop(), end ? paddingRight() : 0, paddingBottom());
    const QMargins borders(begin ? borderLeft() : 0, borderTop(), end ? borderRight() : 0, borderBottom());
    const QRect paddingBox = box + padding;
    box = paddingBox + borders;

    const QColor& color = style()->backgroundColor();
    if (color.isValid())
        p->fillRect(box, color);
    if (strip.length > 0) {
        const QRect frame = style()->backgroundAttachment()
            ? QRect(paddingBox.x() - strip.offset, paddingBox.y(), strip.length, paddingBox.height())
            : viewRect();
        drawBackgroundImage(p, color, style(), frame, box);
    }
    if (style()->hasBorder())
        printBorder(p, box.x(), box.y(), box.width(), box.height(), style(), begin, end);
}

void RenderText::printSelection(QPainter* p, const TextSlave& slave, const QRect& box, const QColor& color) const
{
    int start = 0;
    int end = 0;
    selectionStartEnd(start, end);
    const bool startsHere = m_selectionState == SelectionStart || m_selectionState == SelectionBoth;
    const bool endsHere = m_selectionState == SelectionEnd || m_selectionState == SelectionBoth;
    start = startsHere ? std::max(start, slave.from) : slave.from;
    end = endsHere ? std::min(end, slave.end()) : slave.end();
    if (start >= end)
        return;

    const TextMetrics& font = metrics(slave.firstLine);
    const QStringView selected = text().sliced(start, end - start);
    const int x = box.x() + widthUpTo(slave, start);
    p->fillRect(x, box.y(), font.width(selected), box.height(), color);
    p->setPen(QColor(255 - color.red(), 255 - color.green(), 255 - color.blue()));
    font.draw(p, x, box.y() + font.ascent(), selected);
}

// One outline for each line.
void RenderText::printOutlines(QPainter* p, std::span<const TextSlave> slaves, int tx, int ty) const
{
    for (auto first = slaves.begin(); first != slaves.end();) {
        const auto end = std::find_if(first, slaves.end(), [&](const TextSlave& slave) { return slave.y != first->y; });
        const TextSlave& last = end[-1];
        printOutline(p, tx + first->x, ty + first->y, last.x + last.width - first->x, lineHeight(), style());
        first = end;
    }
}

} // namespace mirel

// Paints the pieces of a text with the box of its inline element, the decorations, the selection and the outline.
#include "mirel/rendering/rendertext.h"

#include "mirel/loader/cachedimage.h"
#include "mirel/rendering/backgroundimage.h"
#include "mirel/rendering/renderbox.h"
#include "mirel/rendering/renderflow.h"
#include "mirel/rendering/textmetrics.h"

#include <QPainter>

#include <algorithm>
#include <limits>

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

// The rows that a piece may touch, relative to its y. Accents and tails can leave the font's box, and the boxes of the
// elements around the text reach past it by their borders and padding, and by the fonts of their own.
Extent RenderText::paintReach() const
{
    const int ascent = std::max(metrics(false).ascent(), metrics(true).ascent());
    const int fontHeight = std::max(metrics(false).height(), metrics(true).height());
    Extent reach { -fontHeight / 2, fontHeight + fontHeight / 2 };
    if (!inInlineElement())
        return reach;
    // The innermost element's box is measured with the text's style, those around it with their own.
    RenderFlow::EnclosingReach around = RenderFlow::reachOfBox(*this);
    if (const RenderObject* outer = parent()->parent(); outer && outer->isInlineContent()) {
        around = outer->isFlow() ? around.with(static_cast<const RenderFlow*>(outer)->enclosingReach())
                                 : RenderFlow::EnclosingReach { around.top, around.belowAscent, false, around.outline,
                                       std::numeric_limits<int>::max() };
    }
    if (around.addsUp && ascent >= 0 && reach.top <= 0 && reach.bottom >= 0) {
        reach.unite({ around.top, ascent + around.belowAscent });
    } else {
        for (const EnclosingElement& enclosing : enclosingElements()) {
            const RenderObject& box = *enclosing.box;
            const TextMetrics& own = box.style()->metrics();
            reach.unite({ -own.ascent() - box.borderTop() - box.paddingTop(),
                ascent + own.height() - own.ascent() + box.borderBottom() + box.paddingBottom() });
        }
    }
    if (const int outline = std::max(style()->outlineWidth(), enclosingOutlineWidth()))
        reach.unite({ -outline, lineHeight() + outline });
    return reach;
}

// How far to either side of its pieces a text may paint: glyphs leave their boxes, and the boxes of the inline elements
// around it reach past them by their edges and outlines.
int RenderText::paintSides() const
{
    int64_t sides = std::max(metrics(false).height(), metrics(true).height());
    if (inInlineElement()) {
        if (!parent()->isFlow())
            return std::numeric_limits<int>::max();
        sides += static_cast<const RenderFlow*>(parent())->enclosingReach().sides;
    }
    return saturate(sides + std::max(style()->outlineWidth(), enclosingOutlineWidth()));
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

RenderText::EnclosingElements RenderText::enclosingElements() const
{
    EnclosingElements elements;
    bool atStart = true;
    bool atEnd = true;
    for (const RenderObject* child = this; child->parent() && child->parent()->isInlineContent();
         child = child->parent()) {
        ++s_enclosingSteps;
        atStart = atStart && !child->hasInFlowSiblingBefore() && !child->parent()->continuesBefore();
        atEnd = atEnd && !child->hasInFlowSiblingAfter() && !child->parent()->continuesAfter();
        elements.append({ child->parent(), elements.isEmpty() ? this : child->parent(), atStart, atEnd });
    }
    return elements;
}

QMargins RenderText::reachOf(std::span<const EnclosingElement> elements, size_t index, const TextSlave& slave) const
{
    int64_t left = 0;
    int64_t right = 0;
    for (size_t i = 0; i <= index; ++i) {
        const RenderObject& box = *elements[i].box;
        // The element's own border is drawn around this; those of the elements within it are inside.
        const bool inner = i < index;
        if (opens(elements[i], slave))
            left += box.paddingLeft() + (inner ? box.borderLeft() + box.style()->marginLeft().minWidth(0) : 0);
        if (closes(elements[i], slave))
            right += box.paddingRight() + (inner ? box.borderRight() + box.style()->marginRight().minWidth(0) : 0);
    }
    return { saturate(left), 0, saturate(right), 0 };
}

int RenderText::paddingBoxWidth(std::span<const EnclosingElement> elements, size_t index, const TextSlave& slave) const
{
    const QMargins reach = reachOf(elements, index, slave);
    return saturate(int64_t { slave.width } + reach.left() + reach.right());
}

void RenderText::printObject(QPainter* p, int x, int y, int w, int h, int tx, int ty)
{
    // A hidden text keeps its room in the elements around it, whose boxes go on behind it.
    const bool shown = isVisible();
    if (!shown && !inInlineElement())
        return;
    const std::span<const TextSlave> slaves = slavesIn(bandOf(y, h, ty), paintReach());
    if (slaves.empty())
        return;
    // The texts of a long line are all in the band: those that are far from the area to either side paint nothing,
    // and need not find the elements around them. An outline joins the pieces of a line.
    int64_t left = std::numeric_limits<int64_t>::max();
    int64_t right = std::numeric_limits<int64_t>::min();
    for (const TextSlave& slave : slaves) {
        left = std::min(left, int64_t { slave.x });
        right = std::max(right, int64_t { slave.x } + slave.width);
    }
    const int64_t sides = paintSides();
    if (tx + left - sides > int64_t { x } + w || tx + right + sides < x)
        return;
    const EnclosingElements elements = enclosingElements();
    if (!shown && std::ranges::none_of(elements, [](const EnclosingElement& enclosing) {
            return enclosing.element->isVisible() && enclosing.box->hasSpecialObjects();
        }))
        return;
    const size_t count = size_t(elements.size());
    QVarLengthArray<BackgroundStrip, 4> strips(elements.size());
    for (size_t i = 0; i < count; ++i)
        strips[i] = backgroundStrip(elements, i, slaves.front());
    for (const TextSlave& slave : slaves) {
        printSlave(p, slave, { x, y, w, h }, { tx, ty }, elements, strips);
        for (size_t i = 0; i < count; ++i) {
            if (strips[i].length > 0)
                strips[i].offset = saturate(int64_t { strips[i].offset } + paddingBoxWidth(elements, i, slave));
        }
    }
    // Each element around the text draws its outline around the text's lines, also one that holds the text in
    // another element, as a link does its bold or coloured text. An element that style makes invisible draws none,
    // though the text within it shows; nor is one drawn around a hidden text, as none is around a hidden picture.
    if (!shown)
        return;
    for (size_t i = 0; i < count; ++i) {
        const RenderStyle* outlined = i == 0 ? style() : elements[i].element->style();
        if (outlined->outlineWidth() > 0 && (i == 0 || elements[i].element->isVisible()))
            printOutlines(p, slaves, tx, ty, outlined);
    }
}

// An inline element places its background image as though the pieces of all the texts inside it, each with the
// padding that it shows, were laid end to end in one strip, the order in which they are read. So an image that is not
// repeated appears once, even when the element is broken across lines.
RenderText::BackgroundStrip RenderText::backgroundStrip(
    std::span<const EnclosingElement> elements, size_t index, const TextSlave& first) const
{
    const RenderObject& box = *elements[index].box;
    if (!box.hasSpecialObjects() || !paintsBackground(box.style()->backgroundImage()))
        return {};
    const RenderObject* element = elements[index].element;
    const auto measured = [&] {
        return std::ranges::find_if(m_strips, [&](const MeasuredStrip& entry) {
            return entry.element == element && entry.generation == s_slaveGeneration;
        });
    };
    auto entry = measured();
    if (entry == m_strips.end()) {
        measureBackgroundStrip(element);
        entry = measured();
        if (entry == m_strips.end())
            return {};
    }
    BackgroundStrip strip = entry->strip;
    for (const TextSlave* slave = m_lines.data(); slave != &first; ++slave)
        strip.offset = saturate(int64_t { strip.offset } + paddingBoxWidth(elements, index, *slave));
    return strip;
}

// Measures the strip for all the texts inside the element at once, so that painting them all walks them once, however
// many there are.
void RenderText::measureBackgroundStrip(const RenderObject* element)
{
    struct Measured {
        const RenderText* text;
        int offset;
    };
    std::vector<Measured> texts;
    struct MeasuredBox {
        const RenderObject* box;
        int offset;
    };
    std::vector<MeasuredBox> boxes;
    int length = 0;
    for (const RenderObject* child = element->firstChild(); child;) {
        if (child->isText()) {
            const auto* text = static_cast<const RenderText*>(child);
            const EnclosingElements elements = text->enclosingElements();
            const auto found = std::ranges::find(elements, element, &EnclosingElement::element);
            if (found != elements.end()) {
                texts.push_back({ text, length });
                for (const TextSlave& slave : text->slaves()) {
                    const int width = text->paddingBoxWidth(elements, size_t(found - elements.begin()), slave);
                    length = saturate(int64_t { length } + width);
                }
            }
        } else if (const auto* box = dynamic_cast<const RenderBox*>(child); box && !child->isInlineContent()) {
            // A picture, a control or an inline block takes its place in the strip as a piece of text does.
            for (const RenderBox::EnclosingBox& enclosing : box->enclosingBoxes()) {
                if (enclosing.element != element)
                    continue;
                boxes.push_back({ box, length });
                const int width = enclosing.box.width() - (enclosing.begins ? element->borderLeft() : 0)
                    - (enclosing.ends ? element->borderRight() : 0);
                length = saturate(int64_t { length } + std::max(width, 0));
            }
        }
        // Only inline content runs along the element's lines.
        if (child->isInlineContent() && child->firstChild()) {
            child = child->firstChild();
            continue;
        }
        while (child != element && !child->nextSibling())
            child = child->parent();
        child = child == element ? nullptr : child->nextSibling();
    }
    for (const auto& [text, offset] : texts) {
        std::erase_if(text->m_strips, [&](const MeasuredStrip& entry) {
            return entry.element == element || entry.generation != s_slaveGeneration;
        });
        text->m_strips.push_back({ element, { offset, length }, s_slaveGeneration });
    }
    if (s_boxStripsGeneration != s_slaveGeneration) {
        s_boxStrips.clear();
        s_boxStripsGeneration = s_slaveGeneration;
    }
    s_boxStrips[{ element, nullptr }] = {};
    for (const auto& [box, offset] : boxes)
        s_boxStrips[{ element, box }] = { offset, length };
}

RenderText::BackgroundStrip RenderText::boxBackgroundStrip(const RenderObject* element, const RenderObject* box)
{
    if (!element->hasSpecialObjects() || !paintsBackground(element->style()->backgroundImage()))
        return {};
    if (s_boxStripsGeneration != s_slaveGeneration || !s_boxStrips.contains({ element, nullptr }))
        measureBackgroundStrip(element);
    const auto found = s_boxStrips.find({ element, box });
    return found == s_boxStrips.end() ? BackgroundStrip {} : found->second;
}

// The elements' boxes are painted outermost first, each as far as the piece, its own borders and padding, and the
// edges of the elements within it reach.
void RenderText::printSlave(QPainter* p, const TextSlave& slave, const QRect& area, QPoint origin,
    std::span<const EnclosingElement> elements, std::span<const BackgroundStrip> strips) const
{
    const RenderStyle* used = lineStyle(slave.firstLine);
    const TextMetrics& font = used->metrics();
    const QRect box(origin.x() + slave.x, origin.y() + slave.y, slave.width, font.height());
    // An element that style makes invisible draws no box, though the text within it shows.
    const bool shown = isVisible();
    for (size_t i = elements.size(); i-- > 0;) {
        if (elements[i].box->hasSpecialObjects() && (i == 0 ? shown : elements[i].element->isVisible()))
            printElementBox(p, elements, i, slave, box, strips[i]);
    }
    if (!shown)
        return;
    if (used != style() && used->backgroundColor().isValid())
        p->fillRect(box, used->backgroundColor());
    if (box.left() - font.height() > area.right() || box.right() + font.height() < area.left())
        return;

    const QColor color = validOr(used->color(), Qt::black);
    p->setPen(color);
    font.draw(p, box.x(), box.y() + font.ascent(), text().sliced(slave.from, slave.length),
        slave.reversed ? Qt::RightToLeft : Qt::LeftToRight, joinedNeighbours(slave.from, slave.end()));
    if (const int decoration = used->textDecoration())
        printDecoration(p, decoration, validOr(used->textDecorationColor(), color), box, font.ascent());
    if (m_selectionState != SelectionNone && !slave.reversed)
        printSelection(p, slave, box, color);
}

// `font` is the piece's font box. The element's box stands on the same baseline, as high as its own font.
void RenderText::printElementBox(QPainter* p, std::span<const EnclosingElement> elements, size_t index,
    const TextSlave& slave, const QRect& font, const BackgroundStrip& strip) const
{
    const RenderObject& owner = *elements[index].box;
    const RenderStyle* style = owner.style();
    const bool begin = opens(elements[index], slave);
    const bool end = closes(elements[index], slave);
    const RenderStyle* firstLine = slave.firstLine ? style->getPseudoStyle(PseudoId::FIRST_LINE) : nullptr;
    const TextMetrics& own = (firstLine ? firstLine : style)->metrics();
    const int top = font.y() + lineStyle(slave.firstLine)->metrics().ascent() - own.ascent();
    const QMargins reach = reachOf(elements, index, slave);
    const QRect paddingBox = QRect(font.x(), top, font.width(), own.height())
        + QMargins(reach.left(), owner.paddingTop(), reach.right(), owner.paddingBottom());
    const QMargins borders(
        begin ? owner.borderLeft() : 0, owner.borderTop(), end ? owner.borderRight() : 0, owner.borderBottom());
    const QRect box = paddingBox + borders;

    const QColor& color = style->backgroundColor();
    if (color.isValid())
        p->fillRect(box, color);
    if (strip.length > 0) {
        const QRect frame = style->backgroundAttachment()
            ? QRect(paddingBox.x() - strip.offset, paddingBox.y(), strip.length, paddingBox.height())
            : viewRect();
        drawBackgroundImage(p, color, style, frame, box);
    }
    if (style->hasBorder())
        printBorder(p, box.x(), box.y(), box.width(), box.height(), style, begin, end);
}

void RenderText::printSelection(QPainter* p, const TextSlave& slave, const QRect& box, const QColor& color) const
{
    int start = 0;
    int end = 0;
    selectionStartEnd(start, end);
    start = shownOffset(start);
    end = shownOffset(end);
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

// The pieces are in the coordinates of the inline element's box.
void RenderText::repaintOutline(int width)
{
    if (!inInlineElement() || width <= 0)
        return;
    for (auto first = m_lines.begin(); first != m_lines.end();) {
        const auto end
            = std::find_if(first, m_lines.end(), [&](const TextSlave& slave) { return slave.y != first->y; });
        const TextSlave& last = end[-1];
        parent()->repaintOutlineAround({ first->x, first->y, last.x + last.width - first->x, lineHeight() }, width);
        first = end;
    }
}

// One outline for each line.
void RenderText::printOutlines(
    QPainter* p, std::span<const TextSlave> slaves, int tx, int ty, const RenderStyle* outlined) const
{
    for (auto first = slaves.begin(); first != slaves.end();) {
        const auto end = std::find_if(first, slaves.end(), [&](const TextSlave& slave) { return slave.y != first->y; });
        const TextSlave& last = end[-1];
        printOutline(p, tx + first->x, ty + first->y, last.x + last.width - first->x, lineHeight(), outlined);
        first = end;
    }
}

} // namespace mirel

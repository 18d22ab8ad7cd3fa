// From points to offsets in a text, and back. Right-to-left pieces have no offsets.
#include "mirel/rendering/rendertext.h"

#include "mirel/dom-core/nodeimpl.h"
#include "mirel/rendering/renderflow.h"
#include "mirel/rendering/textmetrics.h"

#include <QTextBoundaryFinder>

#include <algorithm>

using DOM::SelectionPoint;

namespace mirel {
namespace {

// Steps through a text from one character to the next as the reader sees them: a letter with the accents and other
// marks that combine with it, or a surrogate pair, is one. It looks only a little way ahead at a time, so that a walk
// that stops early on a long line costs little.
class CharacterSteps {
public:
    CharacterSteps(QStringView text, int end)
        : m_text(text)
        , m_end(end)
    {
    }

    int next(int pos)
    {
        if (pos < m_from || pos >= m_to)
            lookFrom(pos);
        m_finder.setPosition(pos - m_from);
        int following = m_from + int(m_finder.toNextBoundary());
        // Where the characters looked at end is no boundary of its own.
        if (following == m_to && m_to < m_end && pos != m_from) {
            lookFrom(pos);
            following = m_from + int(m_finder.toNextBoundary());
        }
        return following;
    }

private:
    static constexpr int lookahead = 64;

    void lookFrom(int pos)
    {
        m_from = pos;
        m_to = std::min(m_end, pos + lookahead);
        m_finder = QTextBoundaryFinder(QTextBoundaryFinder::Grapheme, m_text.sliced(m_from, m_to - m_from));
    }

    QStringView m_text;
    int m_end;
    int m_from = 0;
    int m_to = 0;
    QTextBoundaryFinder m_finder;
};

} // namespace

// A floating first letter is a block of its own.
QPoint RenderText::firstLetterOffset() const
{
    return m_firstLetter->isFloating() ? QPoint(m_firstLetter->xPos(), m_firstLetter->yPos()) : QPoint();
}

bool RenderText::checkPoint(int x, int y, int tx, int ty) const
{
    if (const RenderText* letter = firstLetterText()) {
        if (letter->checkPoint(x, y, tx + firstLetterOffset().x(), ty + firstLetterOffset().y()))
            return true;
    }
    Extent reach = { -std::max(halfLeading(false), halfLeading(true)),
        std::max(lineHeight(false) - halfLeading(false), lineHeight(true) - halfLeading(true)) + 1 };
    for (const bool firstLine : { false, true }) {
        const Extent box = boxRowsOf(firstLine);
        reach.unite({ box.top, box.bottom + 1 });
    }
    return std::ranges::any_of(slavesIn(bandOf(y, 1, ty), reach), [&](const TextSlave& slave) {
        const Extent rows = hitRowsOf(slave);
        if (y - ty < rows.top || y - ty > rows.bottom)
            return false;
        const int left = slave.x - (opensElement(slave.from) ? borderLeft() + paddingLeft() : 0);
        const int right = slave.x + slave.width + (closesElement(slave.end()) ? borderRight() + paddingRight() : 0);
        return left <= x - tx && x - tx <= right;
    });
}

QRect RenderText::checkPointBounds(int tx, int ty) const
{
    QRect bounds;
    if (const RenderText* letter = firstLetterText())
        bounds = letter->checkPointBounds(tx + firstLetterOffset().x(), ty + firstLetterOffset().y());
    if (m_lines.empty())
        return bounds;
    // The same edges as checkPoint(): the pieces at the ends of an element take its edges, and each piece the whole of
    // its line, the last row included.
    const int opening = opensElement(0) ? borderLeft() + paddingLeft() : 0;
    const int closing = borderRight() + paddingRight();
    int left = maxCoordinate, right = -maxCoordinate, top = maxCoordinate, bottom = -maxCoordinate;
    for (const TextSlave& slave : m_lines) {
        left = std::min(left, slave.x - (beginsAt(slave.from) ? opening : 0));
        // A piece that ends in spaces that the line drops closes the element too.
        right = std::max(right, slave.x + slave.width + (closesElement(slave.end()) ? closing : 0));
        const Extent rows = hitRowsOf(slave);
        top = std::min(top, rows.top);
        bottom = std::max(bottom, rows.bottom);
    }
    return bounds
        | QRect(QPoint(saturate(tx + left), saturate(ty + top)),
            QPoint(saturate(tx + right), saturate(int64_t(ty) + bottom)));
}

SelectionPoint RenderText::checkSelectionPoint(int x, int y, int tx, int ty, int& offset) const
{
    if (const RenderText* letter = firstLetterText()) {
        const QPoint origin = QPoint(tx, ty) + firstLetterOffset();
        const SelectionPoint result = letter->checkSelectionPoint(x, y, origin.x(), origin.y(), offset);
        if (result != SelectionPoint::After)
            return result;
    }

    x -= tx;
    y -= ty;
    offset = 0;
    for (const TextSlave& slave : m_lines) {
        // A point anywhere on the piece's line selects on that line, also above or below the text on a line that an
        // image or a box makes taller.
        Extent rows = lineRowsOf(slave);
        rows.unite(slave.line);
        if (y >= rows.top && (y > rows.bottom || x > slave.x + slave.width))
            continue;
        // No offset within reversed characters is resolved.
        if (slave.reversed)
            return SelectionPoint::Before;
        if (y >= rows.top && x >= slave.x)
            offset = offsetAt(slave, x);
        else if (&slave != &m_lines.front())
            offset = slave.from - 1;
        else if (m_start > 0)
            offset = m_start;
        else
            return SelectionPoint::Before;
        offset = sourceOffset(offset);
        return SelectionPoint::Inside;
    }
    offset = sourceOffset(length());
    return SelectionPoint::After;
}

Extent RenderText::lineRowsOf(const TextSlave& slave) const
{
    const int top = slave.y - halfLeading(slave.firstLine);
    return { top, top + lineHeight(slave.firstLine) };
}

// The glyphs, and the padding and borders of the elements around them as they are painted, each element as high as
// its own font on the text's baseline, relative to a piece's y; the last row included, as for the line. The innermost
// element's box is measured with the text's style, those around it with their own.
Extent RenderText::boxRowsOf(bool firstLine) const
{
    const TextMetrics& font = metrics(firstLine);
    Extent rows { 0, font.height() - 1 };
    if (!inInlineElement())
        return rows;
    Extent around;
    around.unite(RenderFlow::rowsOfBox(*this, firstLine));
    if (const RenderObject* outer = parent()->parent(); outer && outer->isInlineContent()) {
        if (outer->isFlow()) {
            around.unite(static_cast<const RenderFlow*>(outer)->enclosingRows(firstLine));
        } else {
            for (; outer && outer->isInlineContent(); outer = outer->parent())
                around.unite(RenderFlow::rowsOfBox(*outer, firstLine));
        }
    }
    if (!around.isEmpty())
        rows.unite({ font.ascent() + around.top, font.ascent() + around.bottom });
    return rows;
}

Extent RenderText::hitRowsOf(const TextSlave& slave) const
{
    Extent rows = lineRowsOf(slave);
    rows.unite(boxRowsOf(slave.firstLine).moved(slave.y));
    return rows;
}

// The middle of a character still selects the position before it. No offset falls inside a character as the reader
// sees it.
int RenderText::offsetAt(const TextSlave& slave, int x) const
{
    const TextMetrics& font = metrics(slave.firstLine);
    int remaining = x - slave.x;
    int offset = slave.from;
    CharacterSteps characters(text(), slave.end());
    while (offset < slave.end()) {
        const int following = characters.next(offset);
        const int advance = font.width(text().sliced(offset, following - offset));
        if (remaining <= advance / 2)
            break;
        remaining -= advance;
        offset = following;
    }
    return offset;
}

int RenderText::widthUpTo(const TextSlave& slave, int offset) const
{
    return metrics(slave.firstLine).width(text().sliced(slave.from, std::clamp(offset - slave.from, 0, slave.length)));
}

// The piece that holds an offset, else the first one after it, else the last. Within a line the pieces stand from left
// to right, so in right-to-left text an earlier piece may hold later characters. No place within reversed characters is
// resolved, but one at their edge is, where a piece that is not reversed meets them.
const TextSlave* RenderText::findTextSlave(int offset) const
{
    bool inReversed = false;
    const TextSlave* after = nullptr;
    const TextSlave* last = nullptr;
    for (const TextSlave& slave : m_lines) {
        if (slave.from <= offset && offset <= slave.end()) {
            if (!slave.reversed)
                return &slave;
            inReversed = true;
        }
        if (slave.from > offset && (!after || slave.from < after->from))
            after = &slave;
        if (!last || slave.end() > last->end())
            last = &slave;
    }
    const TextSlave* found = inReversed ? nullptr : (after ? after : last);
    return found && !found->reversed ? found : nullptr;
}

const TextSlave* RenderText::pieceHolding(int offset) const
{
    if (const TextSlave* slave = findTextSlave(offset))
        return slave;
    const auto holds = [offset](const TextSlave& slave) { return slave.from <= offset && offset < slave.end(); };
    const auto found = std::ranges::find_if(m_lines, holds);
    return found != m_lines.end() ? &*found : nullptr;
}

QLine RenderText::stretchOfChars(int sourceFrom, int sourceTo) const
{
    const int from = shownOffset(sourceFrom);
    if (from < m_start && firstLetterText())
        return firstLetterText()->stretchOfChars(from, std::min(shownOffset(sourceTo), m_start));
    int x = 0;
    int y = 0;
    const TextSlave* slave = pieceHolding(from);
    if (!slave || !RenderObject::absolutePosition(x, y))
        return {};
    const int to = std::clamp(shownOffset(sourceTo), from, slave->end());
    const auto edge = [&](int offset) {
        const int before = widthUpTo(*slave, offset);
        return saturate(x + slave->x + (slave->reversed ? slave->width - before : before));
    };
    y = saturate(y + slave->y);
    return { edge(from), y, edge(to), y };
}

void RenderText::cursorPos(int sourceOffset, int& x, int& y, int& height) const
{
    const int offset = shownOffset(sourceOffset);
    if (offset < m_start && firstLetterText())
        return firstLetterText()->cursorPos(offset, x, y, height);

    const TextSlave* slave = findTextSlave(offset);
    if (!slave || !RenderObject::absolutePosition(x, y))
        return RenderObject::cursorPos(offset, x, y, height);
    x = saturate(x + slave->x + widthUpTo(*slave, offset));
    y = saturate(y + slave->y);
    height = lineHeight();
}

void RenderText::posOfChar(int sourceOffset, int& x, int& y) const
{
    const int offset = shownOffset(sourceOffset);
    if (offset < m_start && firstLetterText())
        return firstLetterText()->posOfChar(offset, x, y);
    if (!parent()) {
        x = -1;
        y = -1;
        return;
    }
    parent()->absolutePosition(x, y);
    if (const TextSlave* slave = pieceHolding(offset)) {
        x = saturate(x + slave->x);
        y = saturate(y + slave->y);
    }
}

void RenderText::setSelectionState(SelectionState state)
{
    m_selectionState = state;
    if (RenderText* letter = firstLetterText())
        letter->setSelectionState(state);
}

} // namespace mirel

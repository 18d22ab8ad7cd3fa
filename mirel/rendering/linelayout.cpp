#include "mirel/rendering/linelayout.h"

#include "mirel/rendering/linebreak.h"
#include "mirel/rendering/renderbr.h"
#include "mirel/rendering/specialobjects.h"
#include "mirel/rendering/textmetrics.h"

#include <algorithm>
#include <utility>

namespace mirel {

namespace {

// In pixels: by how much the end of a leaf may overflow the line.
constexpr int leafTolerance = 1;
// Words longer than this are measured piece by piece, and only until they are known not to fit.
constexpr int measuringStep = 256;

int outerWidth(const RenderObject* box)
{
    return saturate(box->width() + box->marginLeft() + box->marginRight());
}

// A box on a line takes room for the edges of the inline elements that it begins or ends, as a text does.
int leafWidth(const RenderObject* box)
{
    return saturate(int64_t { outerWidth(box) } + box->inlineEdgeBefore() + box->inlineEdgeAfter());
}

bool atForcedBreak(const BidiIterator& position)
{
    return position.text() && position.text()->isForcedBreak(position.position());
}

bool atDroppableSpace(const BidiIterator& position)
{
    return position.text() && position.text()->isDroppableSpace(position.position());
}

bool atBreakOpportunity(const BidiIterator& position)
{
    const RenderText* text = position.text();
    return text && !text->isUnbroken() && isBreakable(text->text().data(), position.position());
}

} // namespace

LineLayout::RunBox LineLayout::boxOf(const RenderObject* leaf, bool firstLine)
{
    if (!leaf->isText())
        return { leaf->lineHeight(), leaf->baselinePosition(), leaf->verticalPositionHint() };
    const auto* text = static_cast<const RenderText*>(leaf);
    // Texts of different line heights share the baseline of their glyphs.
    return { text->lineHeight(firstLine), text->baselineInLine(firstLine), text->verticalPositionHint() };
}

BidiIterator::BidiIterator(const RenderFlow* flow, RenderObject* object)
    : m_flow(flow)
    , m_object(object)
    , m_position(text() ? text()->start() : 0)
{
}

BidiIterator::BidiIterator(const RenderFlow* flow, RenderText* text, int position)
    : m_flow(flow)
    , m_object(text)
    , m_position(position)
{
}

RenderText* BidiIterator::text() const
{
    return m_object && m_object->isText() && !m_object->isBR() ? static_cast<RenderText*>(m_object) : nullptr;
}

BidiIterator& BidiIterator::operator++()
{
    if (text()) {
        m_position = text()->nextCharacter(m_position);
        if (m_position < m_object->length())
            return *this;
    }
    return *this = nextLeaf();
}

void RenderFlow::layoutInlineChildren()
{
    if (firstChild())
        LineLayout(*this).run();
}

void LineLayout::run()
{
    ++RenderFlow::s_lineLayouts;
    prepareLeaves();
    m_flow.m_firstLine = true;
    // Preformatted blocks drop a line feed at the start of any line; elsewhere only the one that ended the last line
    // goes, so that the first line feed of preformatted text inside other text, or one after a break element, still
    // gives a line.
    const bool pre = m_flow.style()->whiteSpace() == EWhiteSpace::Pre;
    for (BidiIterator start = skipToContent({ &m_flow, m_flow.first() }, pre); !start.atEnd();) {
        const BidiIterator end = findNextLineBreak(start);
        bidiReorderLine(start, end);
        m_flow.m_firstLine = false;
        const BidiIterator next = newLine(end);
        start = skipToContent(next, pre || next == end);
    }
    m_flow.m_firstLine = false;
    m_flow.closeParagraph();
    m_flow.m_lineSlack = m_slack ? saturate(*m_slack) : RenderFlow::linesDependOnWidth;
    for (RenderFlow* element : std::as_const(m_inlineContainingBlocks))
        element->layoutSpecialObjects();
}

void LineLayout::prepareLeaves()
{
    const bool rightToLeft = m_flow.style()->direction() == EDirection::Rtl;
    bool mixed = rightToLeft;
    for (RenderObject* leaf = m_flow.first(); leaf; leaf = m_flow.next(leaf)) {
        if (leaf->isText()) {
            auto* text = static_cast<RenderText*>(leaf);
            text->deleteSlaves();
            mixed |= text->hasBidiText();
            checkEdgesOf(text);
            continue;
        }
        m_slack.reset(); // A box can take a part of the width, or wait for room beside floats.
        if (leaf->isPositioned()) {
            m_flow.specialHandler(leaf);
            if (RenderObject* block = leaf->containingBlock(); block->isInlineContent() && block->isFlow())
                m_inlineContainingBlocks.insert(static_cast<RenderFlow*>(block));
        } else if (!leaf->isFloating()) {
            leaf->layout();
        }
    }
    if (mixed && !m_flow.style()->visuallyOrdered())
        m_bidi.emplace(rightToLeft);
}

// The edges of an inline element, which its texts take room for, are a part of the width if given as percentages.
void LineLayout::checkEdgesOf(const RenderObject* text)
{
    const RenderObject* element = text->parent();
    if (element == m_checkedElement)
        return;
    m_checkedElement = element;
    for (; m_slack && element != &m_flow; element = element->parent()) {
        const RenderStyle& style = *element->style();
        const Length edges[] = { style.marginLeft(), style.marginRight(), style.paddingLeft(), style.paddingRight(),
            style.paddingTop(), style.paddingBottom() };
        if (std::ranges::any_of(edges, &Length::isPercent))
            m_slack.reset();
    }
}

// Passes what does not open a line: a line feed at `position` when `dropLineFeed`, spaces, and boxes outside the flow.
BidiIterator LineLayout::skipToContent(BidiIterator position, bool dropLineFeed)
{
    if (dropLineFeed && atForcedBreak(position))
        ++position;
    for (; !position.atEnd(); ++position) {
        if (position.object()->isFloating())
            meetFloat(position.object(), 0, 0);
        else if (!position.object()->isPositioned() && !atDroppableSpace(position))
            break;
    }
    return position;
}

// Places the floats that had to wait, and consumes the break element that ends the line, if any.
BidiIterator LineLayout::newLine(BidiIterator end)
{
    m_flow.positionNewFloats();

    // A space that did not fit must not give the break after it a line of its own.
    BidiIterator following = end;
    while (atDroppableSpace(following))
        ++following;
    if (!following.atBreakElement())
        return end;
    auto* br = static_cast<RenderBR*>(following.object());
    const int lineBottom = m_flow.height();
    m_flow.moveBelowFloats(br->style()->clear());
    br->setFollowingLineTop(m_flow.height());
    br->setClearedFloats(m_flow.height() != lineBottom);
    return following.nextLeaf();
}

// The search can pass a float and then end the line before it, so that the next line meets it again. A float that
// follows one left for below a line that has content up to a break waits too: placing it would place the other, over
// that content. Before such a break the line can still move below the floats that are placed.
void LineLayout::meetFloat(RenderObject* box, int64_t committed, int64_t pending)
{
    if (m_floatsMet.contains(box))
        return;
    m_floatsMet.insert(box);
    const bool earlierWaits = m_flow.m_special && m_flow.m_special->placedFloats < m_flow.m_special->floats.size();
    m_flow.specialHandler(box);
    if ((committed == 0 || !earlierWaits) && committed + pending + outerWidth(box) <= m_flow.lineWidth(m_flow.height()))
        m_flow.positionNewFloats();
}

// The result equals `start` only for a line that is empty but for its forced break.
BidiIterator LineLayout::findNextLineBreak(const BidiIterator& start)
{
    Line line { start, start, m_flow.lineWidth(m_flow.height()) };
    bool inWord = false; // The last text ended inside a word.
    for (BidiIterator position = start;; position = position.nextLeaf()) {
        RenderObject* leaf = position.object();
        if (!leaf || leaf->isBR())
            return fits(line) || line.end == start ? position : line.end;

        // Two texts that touch are one word: the line may not end between them.
        bool glued = false;
        if (leaf->isFloating()) {
            meetFloat(leaf, line.committed, line.pending);
            line.available = m_flow.lineWidth(m_flow.height());
            // As for the preferred widths, a float separates the texts on either side of it.
            inWord = false;
        } else if (RenderText* text = position.text()) {
            glued = inWord && !atDroppableSpace(position) && !atBreakOpportunity(position);
            if (!glued && position != start && text->style()->whiteSpace() != EWhiteSpace::NoWrap)
                line.wordStart = position;
            if (const std::optional<BidiIterator> end = addWords(line, text, position.position(), glued))
                return *end;
            inWord = text->length() > 0 && !text->isDroppableSpace(text->length() - 1);
        } else if (!leaf->isPositioned()) {
            if (position != start && leaf->style()->whiteSpace() != EWhiteSpace::NoWrap)
                line.wordStart = position;
            line.pending += leafWidth(leaf);
            inWord = false;
        }

        if (makeRoom(line, leafTolerance))
            continue;
        // Content that is not to wrap is not broken between its leaves either, however wide the line; the word that it
        // ends may still begin the next line.
        if (leaf->style()->whiteSpace() != EWhiteSpace::Normal) {
            if (leaf->style()->whiteSpace() == EWhiteSpace::NoWrap && line.committed == 0 && line.wordStart)
                return *line.wordStart;
            continue;
        }
        if (line.committed > 0)
            return line.end;
        // A word that overflows the line runs on into the texts that touch it; one that does not touch what fitted
        // before it begins the next line, also when only the texts that it runs on into overflow.
        if (!glued && position != start)
            return position;
        if (glued && line.wordStart)
            return *line.wordStart;
        if (glued || inWord)
            continue;
        return position.nextLeaf();
    }
}

// Returns the end of the line if that lies before the text's last word.
std::optional<BidiIterator> LineLayout::addWords(Line& line, RenderText* text, int from, bool glued)
{
    const int length = text->length();
    int wordStart = from;
    for (int pos = nextBreak(text, from); pos < length; pos = nextBreak(text, pos + 1)) {
        line.pending += wordWidth(text, wordStart, pos);
        if (!makeRoom(line)) {
            if (line.end != line.start)
                return line.end;
            // A word that began in the text before has no place to break before this one: the line overflows.
            if (!glued || wordStart != from)
                return breakOverlongWord(line, text, pos);
            return line.wordStart.value_or(BidiIterator { &m_flow, text, pos });
        }
        line.end = { &m_flow, text, pos };
        if (text->isForcedBreak(pos))
            return line.end;
        line.committed += std::exchange(line.pending, 0);
        wordStart = pos;
    }
    line.pending += wordWidth(text, wordStart, length);
    return std::nullopt;
}

// Whether the content so far fits; a line whose first word does not moves below the floats, if there is more room.
bool LineLayout::makeRoom(Line& line, int tolerance)
{
    if (fits(line, tolerance))
        return true;
    const int bottom = m_flow.floatBottom();
    if (line.committed == 0 && m_flow.height() < bottom && line.available < m_flow.lineWidth(bottom)) {
        m_flow.setHeight(bottom);
        line.available = m_flow.lineWidth(bottom);
    }
    return line.fits(tolerance);
}

// Keeps the least room to spare of all that fit; a line that does not fit ends where the width says.
bool LineLayout::fits(const Line& line, int tolerance)
{
    if (!line.fits(tolerance)) {
        m_slack.reset();
        return false;
    }
    if (m_slack)
        m_slack = std::min(*m_slack, line.available + tolerance - line.committed - line.pending);
    return true;
}

BidiIterator LineLayout::breakOverlongWord(const Line& line, RenderText* text, int wordEnd) const
{
    if (text->isPreformatted())
        return { &m_flow, text, wordEnd };
    if (text != line.start.object())
        return { &m_flow, text };

    const int first = line.start.position();
    // A first line that the indent leaves too narrow keeps its word whole, as any line would that the word fits.
    if (const int indent = m_flow.firstLineIndent(); indent > 0
        && (line.available <= 0 || text->width(first, wordEnd - first, m_flow.m_firstLine) <= line.available + indent))
        return { &m_flow, text, wordEnd };
    int end = first;
    // What is drawn as one letter or picture, such as a letter with its marks or a Hangul syllable, is not split.
    for (int64_t width = 0; end < wordEnd;) {
        const int following = std::min(text->nextLetter(end), wordEnd);
        width += text->width(end, following - end, m_flow.m_firstLine);
        if (width >= line.available && end > first)
            break;
        end = following;
    }
    return { &m_flow, text, end };
}

int LineLayout::nextBreak(const RenderText* text, int from)
{
    if (text != m_knownWord.text || from < m_knownWord.from || from > m_knownWord.end)
        m_knownWord = { text, from, text->nextBreak(from) };
    return m_knownWord.end;
}

int LineLayout::wordWidth(const RenderText* text, int from, int to) const
{
    int64_t width = 0;
    while (to - from > measuringStep) {
        const int stop = text->nextCharacter(from + measuringStep - 1);
        width += text->width(from, stop - from, m_flow.m_firstLine);
        from = stop;
        if (width > m_flow.rightOffset() - m_flow.leftOffset() + leafTolerance)
            return saturate(width);
    }
    return saturate(width + text->width(from, to - from, m_flow.m_firstLine));
}

void LineLayout::bidiReorderLine(const BidiIterator& start, const BidiIterator& end)
{
    collectRuns(start, end);
    if (m_bidi)
        m_bidi->reorderLine(m_runs, directionAfter(end));
    const int height = alignRunsVertically();
    placeRuns(height);
    m_flow.setHeight(m_flow.height() + height);
}

// The class of the first strong character or number of the paragraph after the line at `end`. Nothing if the
// paragraph ends first (at the end, a break element or a kept line feed), or an embedding begins or ends. A search that
// went past the end of the line before holds while the line does not hold where it stopped: the content in between has
// neither.
std::optional<QChar::Direction> LineLayout::directionAfter(const BidiIterator& end)
{
    const auto holdsStop = [this](const BidiRun& run) {
        return run.object == m_lookahead->stop.object() && run.from <= m_lookahead->stop.position()
            && m_lookahead->stop.position() < run.to;
    };
    if (m_lookahead && std::ranges::none_of(m_runs, holdsStop))
        return m_lookahead->direction;
    m_lookahead = Lookahead { end, std::nullopt };
    for (BidiIterator& position = m_lookahead->stop; !position.atEnd() && !position.atBreakElement(); ++position) {
        if (!position.text())
            continue;
        switch (const QChar::Direction type = bidiClassAt(position.text()->text(), position.position())) {
        case QChar::DirL:
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirEN:
        case QChar::DirAN:
            m_lookahead->direction = type;
            return type;
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirB: // a line feed that the style keeps
            return std::nullopt;
        default:
            break;
        }
    }
    return std::nullopt;
}

// An empty line takes its height from its break.
void LineLayout::collectRuns(const BidiIterator& start, const BidiIterator& end)
{
    m_runs.clear();
    if (start == end)
        return m_runs.push_back({ start.object(), start.position(), start.position() + 1 });

    BidiIterator position = start;
    for (; position.object() != end.object(); position = position.nextLeaf()) {
        if (!position.object()->isHidden())
            m_runs.push_back({ position.object(), position.position(), position.object()->length() });
    }
    if (position != end)
        m_runs.push_back({ end.object(), position.position(), end.position() });
    dropTrailingSpaces();
}

// CSS 2.1, 16.6.1: a space that the style lets collapse is removed at the end of a line. A run left empty still
// takes its height in the line.
void LineLayout::dropTrailingSpaces()
{
    for (auto run = m_runs.rbegin(); run != m_runs.rend(); ++run) {
        if (!run->object->isText() || run->object->isBR())
            return;
        const auto* text = static_cast<const RenderText*>(run->object);
        while (run->to > run->from && text->isDroppableSpace(run->to - 1))
            --run->to;
        if (run->to > run->from || text->isPreformatted())
            return;
    }
}

// Gives each run its y and returns the height of the line.
int LineLayout::alignRunsVertically()
{
    using Anchor = VerticalPosition::Anchor;
    int ascent = 0;
    int descent = 0;
    int tallestAnchored = 0;
    ++RenderFlow::s_lineHintPass; // the flow has grown by the lines before
    m_runBoxes.clear();
    for (const BidiRun& run : m_runs) {
        const RunBox& box = m_runBoxes.emplace_back(boxOf(run.object, m_flow.m_firstLine));
        if (box.position.anchor == Anchor::Baseline) {
            ascent = std::max(ascent, box.baseline - box.position.offset);
            descent = std::max(descent, box.height - box.baseline + box.position.offset);
        } else {
            tallestAnchored = std::max(tallestAnchored, box.height);
        }
    }

    const int height = saturate(std::max(tallestAnchored, ascent + descent));
    for (size_t i = 0; i < m_runs.size(); ++i) {
        BidiRun& run = m_runs[i];
        const RunBox& box = m_runBoxes[i];
        int top = 0;
        if (box.position.anchor == Anchor::Baseline)
            top = ascent + box.position.offset - box.baseline;
        else if (box.position.anchor == Anchor::LineBottom)
            top = height - box.height;
        run.y = saturate(m_flow.height() + top);
    }
    return height;
}

void LineLayout::placeRuns(int height)
{
    const bool firstLine = m_flow.m_firstLine;
    if (firstLine)
        m_flow.m_firstLineTop = m_flow.height();
    int total = 0;
    for (BidiRun& run : m_runs) {
        run.width = run.object->isText()
            ? static_cast<const RenderText*>(run.object)->width(run.from, run.to - run.from, firstLine)
            : leafWidth(run.object);
        total = saturate(total + run.width);
    }

    int x = alignedStart(total);
    const Extent line = { m_flow.height(), saturate(m_flow.height() + height) };
    for (size_t i = 0; i < m_runs.size(); ++i) {
        const BidiRun& run = m_runs[i];
        noteRelativeReach(run.object, x, run.y, run.width, m_runBoxes[i].height);
        auto* text = run.object->isText() ? static_cast<RenderText*>(run.object) : nullptr;
        const size_t pieces = text ? text->slaves().size() : 0;
        const int left = text ? x : saturate(int64_t { x } + run.object->inlineEdgeBefore());
        run.object->position(left, run.y, run.from, run.to - run.from, run.width, run.level % 2 != 0, firstLine);
        if (text)
            text->setLineOfPieces(pieces, line);
        x = saturate(x + run.width);
    }
}

// What relative positioning moves out of a leaf's place on the line, the leaf's own or that of the inline element that
// holds it, can still be scrolled to.
void LineLayout::noteRelativeReach(const RenderObject* leaf, int x, int y, int width, int height)
{
    int dx = 0;
    int dy = 0;
    bool moved = false;
    if (!leaf->isText() && leaf->isRelPositioned()) {
        static_cast<const RenderBox*>(leaf)->relativePositionOffset(dx, dy);
        moved = true;
    }
    if (const QPoint shift = inlineShiftOf(leaf->parent()); !shift.isNull()) {
        dx = saturate(int64_t { dx } + shift.x());
        dy = saturate(int64_t { dy } + shift.y());
        moved = true;
    }
    if (!moved)
        return;
    QPoint& reach = m_flow.m_relativeReach;
    reach.setX(std::max(reach.x(), saturate(int64_t { x } + width + dx)));
    reach.setY(std::max(reach.y(), saturate(int64_t { y } + height + dy)));
}

QPoint LineLayout::inlineShiftOf(const RenderObject* element)
{
    std::vector<const RenderObject*> unknown;
    QPoint shift;
    for (; element && element != &m_flow && element->isInlineContent(); element = element->parent()) {
        if (const auto known = m_inlineShifts.constFind(element); known != m_inlineShifts.cend()) {
            shift = *known;
            break;
        }
        unknown.push_back(element);
    }
    for (auto inner = unknown.crbegin(); inner != unknown.crend(); ++inner) {
        if ((*inner)->isRelPositioned()) {
            int dx = 0;
            int dy = 0;
            static_cast<const RenderBox*>(*inner)->relativePositionOffset(dx, dy);
            shift = { saturate(int64_t { shift.x() } + dx), saturate(int64_t { shift.y() } + dy) };
        }
        m_inlineShifts.insert(*inner, shift);
    }
    return shift;
}

// Justification only picks the start side.
int LineLayout::alignedStart(int width) const
{
    const RenderFlow::Room room = m_flow.lineRoom(m_flow.height());
    const int slack = std::max(room.right - room.left, 0) - width;
    switch (m_flow.style()->textAlign()) {
    case ETextAlign::Left:
        break;
    case ETextAlign::Right:
        return saturate(room.left + slack);
    case ETextAlign::Center:
    case ETextAlign::WandCenter:
        return saturate(room.left + std::max(slack / 2, 0));
    case ETextAlign::Justify:
        if (m_flow.style()->direction() == EDirection::Rtl)
            return saturate(room.left + slack);
        break;
    }
    return room.left;
}

} // namespace mirel

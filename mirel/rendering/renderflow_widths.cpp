// The preferred widths of a flow: the narrowest layout of its content, and the widest.
#include "mirel/rendering/renderflow.h"

#include "mirel/rendering/rendertext.h"

#include <algorithm>
#include <utility>

namespace mirel {

namespace {

// A block of a given width may overflow its margin on the end side of the flow that holds it.
int marginAllowance(const RenderStyle* child, EDirection direction, bool centered)
{
    const int left = child->marginLeft().minWidth(0);
    const int right = child->marginRight().minWidth(0);
    const bool both = centered || child->marginLeft().isVariable() || child->marginRight().isVariable()
        || child->width().isVariable() || child->isFloating();
    return std::max(both ? left + right : (direction == EDirection::Ltr ? left : right), 0);
}

// Adds up inline content, leaf by leaf.
class InlineWidths {
public:
    InlineWidths(int indent, bool keepsFloatsTogether, bool wholePreformattedLines)
        : m_run(indent)
        , m_line(indent)
        , m_indent(indent)
        , m_keepsFloatsTogether(keepsFloatsTogether)
        , m_wholePreformattedLines(wholePreformattedLines)
    {
    }

    int minimum() const { return saturate(m_minimum); }
    int maximum() const { return saturate(m_maximum); }

    void addBreak()
    {
        m_run = 0;
        m_line = 0;
        m_inWord = false;
    }

    // A text that neither begins nor ends with a place to break joins its words to those of its neighbours: touching
    // inline elements are one word, and so is what is not to wrap. A no-break space at either end also joins it to a
    // box beside it.
    void addText(const RenderText& text)
    {
        const QStringView characters = text.text().sliced(text.start());
        if (characters.isEmpty())
            return;
        const bool atStart = m_atStart;
        const bool joined = (!text.beginsWithBreak() && joinsWhatPrecedes(text, m_afterFloat)) || m_atStart
            || characters.front() == QChar::Nbsp || (m_inWord && !text.beginsWithBreak());
        m_glued = characters.back() == QChar::Nbsp;
        if (text.hasBreakableChar()) {
            addToRun(text.firstWordWidth(), joined);
            m_minimum = std::max<int64_t>(m_minimum, text.minWidth());
            m_run = text.lastWordWidth();
        } else {
            addToRun(text.minWidth(), joined);
        }
        m_inWord = !text.endsWithBreak();
        m_afterFloat = false;
        // A space that the lines may break at hangs at the end of its line: what is joined after it begins there. Only
        // spaces at the start are dropped, and the indent stays.
        if (!m_inWord && !text.isPreformatted())
            m_run = atStart && !text.hasBreakableChar() ? m_indent : 0;

        if (!text.hasForcedBreak())
            return addToLine(text.maxWidth());
        addToLine(text.widthBeforeForcedBreaks());
        m_maximum = std::max<int64_t>(m_maximum, text.maxWidth());
        m_line = text.widthAfterForcedBreaks();
    }

    void addBox(const RenderObject& box)
    {
        // A box on a line also takes room for the edges of the inline elements that it begins or ends.
        const int edges = box.isFloating() ? 0 : box.inlineEdgeBefore(true) + box.inlineEdgeAfter(true);
        const int margins = box.style()->marginLeft().minWidth(0) + box.style()->marginRight().minWidth(0) + edges;
        const bool afterFloat = std::exchange(m_afterFloat, box.isFloating());
        const bool glued = std::exchange(m_glued, false);
        m_inWord = false;
        if (box.isFloating() && !afterFloat)
            m_runBeforeFloat = m_run;
        addToRun(margins + box.minWidth(),
            glued || m_atStart || (afterFloat && box.isFloating() && m_keepsFloatsTogether)
                || (!box.isFloating() && joinsWhatPrecedes(box, afterFloat)));
        addToLine(margins + box.maxWidth());
    }

private:
    // The lines do not break before what is not to wrap, but at a place to break in the text before it. A float before
    // it is beside the lines, not in them: the piece goes on from what precedes the float, without the float. Where
    // preformatted lines count whole, that is true of them too.
    bool joinsWhatPrecedes(const RenderObject& leaf, bool afterFloat)
    {
        const EWhiteSpace whiteSpace = leaf.style()->whiteSpace();
        if (whiteSpace != EWhiteSpace::NoWrap && (whiteSpace != EWhiteSpace::Pre || !m_wholePreformattedLines))
            return false;
        if (afterFloat)
            m_run = m_runBeforeFloat;
        return true;
    }

    void addToRun(int width, bool joined)
    {
        m_run = (joined ? m_run : 0) + width;
        m_minimum = std::max(m_minimum, m_run);
        m_atStart = false;
    }

    void addToLine(int width)
    {
        m_line += width;
        m_maximum = std::max(m_maximum, m_line);
    }

    int64_t m_minimum = 0;
    int64_t m_maximum = 0;
    int64_t m_run; // What cannot be broken, up to here.
    int64_t m_line;
    int64_t m_runBeforeFloat = 0;
    int m_indent;
    bool m_keepsFloatsTogether;
    bool m_wholePreformattedLines;
    bool m_atStart = true;
    bool m_glued = false;
    bool m_inWord = false;
    bool m_afterFloat = false;
};

} // namespace

void RenderFlow::calcMinMaxWidth()
{
    if (minMaxKnown())
        return;
    m_minWidth = 0;
    m_maxWidth = 0;
    setMinMaxKnown();
    if (isInlineContent())
        return;

    if (m_childrenInline)
        calcInlineMinMaxWidth();
    else
        calcBlockMinMaxWidth();

    if (const Length width = style()->width(); width.isFixed() && !isTableCell() && !isTable()) {
        m_minWidth = std::max(m_minWidth, width.value());
        m_maxWidth = m_minWidth;
    }
    // A percentage padding is of the width of a containing block that these widths go to find: it counts for nothing
    // here, or a table, the page or a box that fits its content would take its width of the one that it had at the
    // layout before, and come out wider at each layout. A box that fits its content adds its own when it has its room.
    const auto padding = [](Length length, int resolved) { return length.isPercent() ? 0 : resolved; };
    const int edges = borderLeft() + borderRight() + padding(style()->paddingLeft(), paddingLeft())
        + padding(style()->paddingRight(), paddingRight());
    m_maxWidth = saturate(std::max(m_maxWidth, m_minWidth) + edges);
    m_minWidth = saturate(m_minWidth + edges);
}

void RenderFlow::calcBlockMinMaxWidth()
{
    const bool centered = style()->textAlign() == ETextAlign::WandCenter;
    for (RenderObject* child = firstChild(); child; child = child->nextSibling()) {
        if (child->isPositioned())
            continue;
        child->calcMinMaxWidth();
        const EDirection direction = (isRoot() ? child->style() : style())->direction();
        const int margins = marginAllowance(child->style(), direction, centered);
        m_minWidth = std::max(m_minWidth, saturate(margins + child->minWidth()));
        m_maxWidth = std::max(m_maxWidth, saturate(margins + child->maxWidth()));
    }
}

// A cell widens to keep adjacent floats side by side. Were any block to ask for that, the page would widen with it and
// a gallery would never wrap.
void RenderFlow::calcInlineMinMaxWidth()
{
    const bool inCell = isTableCell() || (isAnonymousBox() && parent() && parent()->isTableCell());
    InlineWidths widths(style()->textIndent().minWidth(0), inCell, inTableCell());
    for (RenderObject* leaf = first(); leaf; leaf = next(leaf)) {
        if (leaf->isPositioned())
            continue;
        leaf->calcMinMaxWidth();
        if (leaf->isBR())
            widths.addBreak();
        else if (leaf->isText())
            widths.addText(*static_cast<RenderText*>(leaf));
        else
            widths.addBox(*leaf);
    }
    m_minWidth = widths.minimum();
    m_maxWidth = widths.maximum();
}

} // namespace mirel

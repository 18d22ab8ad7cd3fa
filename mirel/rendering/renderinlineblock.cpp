#include "mirel/rendering/renderinlineblock.h"

#include "mirel/rendering/renderbr.h"
#include "mirel/rendering/renderreplaced.h"
#include "mirel/rendering/rendertext.h"
#include "mirel/rendering/textmetrics.h"

#include <algorithm>
#include <optional>
#include <span>

namespace mirel {

void RenderInlineBlock::setStyle(RenderStyle* style)
{
    RenderFlow::setStyle(style);
    setReplaced(isInline());
}

void RenderInlineBlock::calcWidth()
{
    calcMinMaxWidth();
    RenderFlow::calcWidth();
}

int RenderInlineBlock::intrinsicWidth() const
{
    return std::max(std::min(saturate(int64_t(m_maxWidth) + percentPaddingWidth()), containingBlockWidth())
            - borderAndPaddingWidth(),
        0);
}

// The last leaf that makes a piece of a line or ends one, or none. An empty block or inline box makes none, however
// high it is.
const RenderObject* RenderInlineBlock::lastPlacedLeaf() const
{
    const RenderObject* leaf = lastChild();
    while (leaf) {
        if (leaf->lastChild()) {
            leaf = leaf->lastChild();
            continue;
        }
        if (leaf->isBR()
            || (leaf->isText() ? !static_cast<const RenderText*>(leaf)->slaves().empty() : leaf->isReplaced()))
            return leaf;
        while (leaf != this && !leaf->previousSibling())
            leaf = leaf->parent();
        leaf = leaf == this ? nullptr : leaf->previousSibling();
    }
    return nullptr;
}

// That of the last line, if it is one of plain text, whose glyphs stand in the middle of the line height of the block
// that holds them, this one or one inside it; a line of an image or a control is as high as it, and is taken to lie
// the font's descent below the baseline.
int RenderInlineBlock::baselinePosition() const
{
    int belowBaseline = style()->metrics().descent();
    int64_t lineBottom = int64_t { naturalHeight() } - borderBottom() - paddingBottom();
    if (const RenderObject* leaf = lastPlacedLeaf(); leaf && (leaf->isText() || leaf->isBR())) {
        const RenderObject* block = leaf->containingBlock();
        const RenderStyle* lineStyle = block ? block->style() : style();
        const TextMetrics& metrics = lineStyle->metrics();
        const int used = lineStyle->usedLineHeight();
        const int lineHeight = used < 1 ? metrics.height() : used;
        // A line takes no less room below its baseline than none, however low its line height.
        belowBaseline = std::max(0, lineHeight - (lineHeight - metrics.height()) / 2 - metrics.ascent());
        const std::optional<int64_t> bottom = lastLineBottom(leaf, block);
        // A break that ends a line of text leaves the baseline where that text gives it.
        const RenderObject* lineText = leaf->isBR() && bottom ? textEndedBy(static_cast<const RenderBR*>(leaf)) : leaf;
        if (const std::optional<int64_t> baseline
            = lineText ? textBaseline(lineText, block, bottom.has_value()) : std::nullopt)
            return saturate(*baseline);
        if (bottom)
            lineBottom = *bottom;
    } else if (leaf) {
        // An image or a control aligned from the baseline of the last line gives it, whatever lies below that line.
        if (const std::optional<int64_t> baseline = lineBaselineBy(leaf))
            return saturate(*baseline);
    }
    return saturate(lineBottom - belowBaseline);
}

// The text whose line the break ends, in the same block; none when the break ends an empty line, or one whose last
// leaf is not a text.
const RenderText* RenderInlineBlock::textEndedBy(const RenderBR* br) const
{
    for (const RenderObject* object = previousInside(br); object; object = previousInside(object)) {
        if (object->firstChild())
            continue;
        if (object->isBR() || object->isReplaced())
            return nullptr;
        if (!object->isText())
            continue;
        const auto* text = static_cast<const RenderText*>(object);
        if (text->slaves().empty())
            continue;
        const Extent& line = text->slaves().back().line;
        const bool ended = text->containingBlock() == br->containingBlock() && !line.isEmpty()
            && line.bottom == br->followingLineTop();
        return ended ? text : nullptr;
    }
    return nullptr;
}

// How far the SUB and SUP from the box up to the block lower what is in it below the baseline of its line; none when
// another alignment places it.
std::optional<int64_t> RenderInlineBlock::shiftOnLine(const RenderObject* box, const RenderObject* block)
{
    int64_t shift = 0;
    for (; box && box != block; box = box->parent()) {
        const EVerticalAlign align = box->style()->verticalAlign();
        if (align == EVerticalAlign::Sub || align == EVerticalAlign::Super)
            shift += box->baselineShift();
        else if (align != EVerticalAlign::Baseline)
            return {};
    }
    return shift;
}

// The baseline of the leaf's line, from the top of this box, when the leaf is aligned from it. None for a leaf out of
// the flow or aligned otherwise.
std::optional<int64_t> RenderInlineBlock::lineBaselineBy(const RenderObject* leaf) const
{
    if (leaf->isFloating() || leaf->isPositioned())
        return {};
    const RenderObject* block = leaf->containingBlock();
    const std::optional<int64_t> shift = shiftOnLine(leaf, block);
    if (!shift)
        return {};
    // A picture or a control counts its baseline from the top of its margin.
    const int marginAbove = takesItsMarginsIntoItsLine(*leaf) ? leaf->marginTop() : 0;
    return offsetInThis(block, int64_t { leaf->yPos() } - marginAbove + leaf->baselinePosition() - *shift);
}

// The baseline of the line of the last text, from where its glyphs stand: what else is on that line, such as a lowered
// text or image before it, may make the line reach further below them. A text in SUB or SUP is shifted off that
// baseline, and that line may also reach as far below its glyphs as it would below unshifted text. None for a text
// aligned otherwise, and for one on the baseline when the line feeds after it end lines of their own, which the line's
// own measures give.
std::optional<int64_t> RenderInlineBlock::textBaseline(
    const RenderObject* leaf, const RenderObject* block, bool lineBottomKnown) const
{
    if (!leaf->isText() || leaf->isBR())
        return {};
    const auto* text = static_cast<const RenderText*>(leaf);
    // A text has the style of its parent, and so is shifted with it.
    const std::optional<int64_t> shift = shiftOnLine(text->parent(), block);
    if (!shift || text->slaves().empty())
        return {};
    if (*shift == 0 && (!lineBottomKnown || trailingEmptyLines(text, block) != 0))
        return {};
    const TextSlave& piece = text->slaves().back();
    return offsetInThis(block, int64_t { piece.y } + text->metrics(piece.firstLine).ascent() - *shift);
}

// The bottom of the line that holds the text, from the top of this box: the padding, borders and margins of the
// blocks around it, such as those of a list in a BUTTON, lie below it. None when the text's lines are not known.
std::optional<int64_t> RenderInlineBlock::lastLineBottom(const RenderObject* leaf, const RenderObject* block) const
{
    if (leaf->isBR()) {
        // A break ends its line where the next one would begin, unless that one begins below floats that it clears.
        const auto* br = static_cast<const RenderBR*>(leaf);
        if (br->clearedFloats())
            return {};
        return offsetInThis(block, br->followingLineTop());
    }
    if (!leaf->isText())
        return {};
    const auto* text = static_cast<const RenderText*>(leaf);
    const std::span<const TextSlave> pieces = text->slaves();
    if (pieces.empty() || pieces.back().line.isEmpty())
        return {};
    return offsetInThis(block, pieces.back().line.bottom + trailingEmptyLines(text, block));
}

// The height of the empty lines that line feeds after the last piece of the text end. The first line feed ends the
// piece's line; each further one ends an empty line of its own, also when it stands in a later text of the block that
// makes no piece, such as one after a comment or in a B.
int64_t RenderInlineBlock::trailingEmptyLines(const RenderText* text, const RenderObject* block) const
{
    int64_t emptyLines = 0;
    bool lineEnded = false;
    int from = text->slaves().back().end();
    for (const RenderObject* next = text; next; next = nextInside(next), from = 0) {
        if (!next->isText() || next->containingBlock() != block)
            continue;
        const auto* feeds = static_cast<const RenderText*>(next);
        for (int position = from; position < feeds->length(); ++position) {
            if (!feeds->isForcedBreak(position))
                continue;
            if (lineEnded)
                emptyLines += feeds->lineHeight(false);
            lineEnded = true;
        }
    }
    return emptyLines;
}

// The renderer after this one in the tree order inside this box, or none.
const RenderObject* RenderInlineBlock::nextInside(const RenderObject* object) const
{
    if (object->firstChild())
        return object->firstChild();
    while (object != this && !object->nextSibling())
        object = object->parent();
    return object == this ? nullptr : object->nextSibling();
}

// The renderer before this one in the tree order inside this box, or none; a box comes after what is in it.
const RenderObject* RenderInlineBlock::previousInside(const RenderObject* object) const
{
    if (object == this)
        return nullptr;
    if (const RenderObject* previous = object->previousSibling()) {
        while (previous->lastChild())
            previous = previous->lastChild();
        return previous;
    }
    const RenderObject* parent = object->parent();
    return parent == this ? nullptr : parent;
}

// A height in the block, from the top of this box; none when the block is not known or lies out of the flow.
std::optional<int64_t> RenderInlineBlock::offsetInThis(const RenderObject* block, int64_t y) const
{
    if (!block)
        return {};
    int64_t offset = y;
    for (const RenderObject* box = block; box != this; box = box->parent()) {
        if (!box || box->isFloating() || box->isPositioned())
            return {}; // The line of a box out of the flow, or placed outside this one.
        offset += box->yPos();
    }
    return offset;
}

} // namespace mirel

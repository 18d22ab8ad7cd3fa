#include "mirel/rendering/renderinlineblock.h"

#include "mirel/rendering/rendertext.h"
#include "mirel/rendering/textmetrics.h"

#include <algorithm>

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

// The last leaf that makes a piece of a line, or none.
const RenderObject* RenderInlineBlock::lastPlacedLeaf() const
{
    const RenderObject* leaf = lastChild();
    while (leaf) {
        if (leaf->lastChild()) {
            leaf = leaf->lastChild();
            continue;
        }
        if (!leaf->isText() || !static_cast<const RenderText*>(leaf)->slaves().empty())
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
    if (const RenderObject* leaf = lastPlacedLeaf(); leaf && (leaf->isText() || leaf->isBR())) {
        const RenderObject* block = leaf->containingBlock();
        const RenderStyle* lineStyle = block ? block->style() : style();
        const TextMetrics& metrics = lineStyle->metrics();
        const int used = lineStyle->usedLineHeight();
        const int lineHeight = used < 1 ? metrics.height() : used;
        // A line takes no less room below its baseline than none, however low its line height.
        belowBaseline = std::max(0, lineHeight - (lineHeight - metrics.height()) / 2 - metrics.ascent());
    }
    return saturate(int64_t { naturalHeight() } - borderBottom() - paddingBottom() - belowBaseline);
}

} // namespace mirel

#include "mirel/rendering/renderinlineblock.h"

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

// That of the last line, if it is one of plain text, whose glyphs stand in the middle of its line height.
int RenderInlineBlock::baselinePosition() const
{
    const TextMetrics& metrics = style()->metrics();
    const int used = style()->usedLineHeight();
    const int lineHeight = used < 1 ? metrics.height() : used;
    // A line takes no less room below its baseline than none, however low its line height.
    const int belowBaseline = std::max(0, lineHeight - (lineHeight - metrics.height()) / 2 - metrics.ascent());
    return saturate(int64_t { naturalHeight() } - borderBottom() - paddingBottom() - belowBaseline);
}

} // namespace mirel

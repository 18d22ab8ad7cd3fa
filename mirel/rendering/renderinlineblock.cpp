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

// That of the last line, if it is one of plain text.
int RenderInlineBlock::baselinePosition() const
{
    return saturate(naturalHeight() - borderBottom() - paddingBottom() - style()->metrics().descent());
}

} // namespace mirel

// A block that sits on a line as one box, as wide as its content. It keeps all that is in a BUTTON inside the button's
// border, whereas the box of an inline element lies only behind the element's own text.
#pragma once

#include "mirel/rendering/renderflow.h"

#include <cstdint>
#include <optional>

namespace mirel {

class RenderBR;
class RenderText;

class RenderInlineBlock final : public RenderFlow {
public:
    const char* renderName() const override { return "RenderInlineBlock"; }
    void setStyle(RenderStyle* style) override;

    void calcWidth() override;
    int intrinsicWidth() const override;
    int lineHeight() const override { return m_height; }
    int baselinePosition() const override;
    // The border and padding take clicks too.
    bool containsPoint(int x, int y, int tx, int ty) const override { return RenderBox::containsPoint(x, y, tx, ty); }

private:
    const RenderObject* lastPlacedLeaf() const;
    static std::optional<int64_t> shiftOnLine(const RenderObject* box, const RenderObject* block);
    std::optional<int64_t> lineBaselineBy(const RenderObject* leaf) const;
    std::optional<int64_t> textBaseline(
        const RenderObject* leaf, const RenderObject* block, bool lineBottomKnown) const;
    int64_t trailingEmptyLines(const RenderText* text, const RenderObject* block) const;
    const RenderText* textEndedBy(const RenderBR* br) const;
    const RenderObject* nextInside(const RenderObject* object) const;
    const RenderObject* previousInside(const RenderObject* object) const;
    std::optional<int64_t> lastLineBottom(const RenderObject* leaf, const RenderObject* block) const;
    std::optional<int64_t> offsetInThis(const RenderObject* block, int64_t y) const;
};

} // namespace mirel

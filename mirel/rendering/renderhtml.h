// The renderer of the document element. It paints the canvas, and reaches down to the document's lowest content.
#pragma once

#include "mirel/rendering/renderflow.h"

namespace mirel {

class RenderHtml final : public RenderFlow {
public:
    const char* renderName() const override { return "RenderHtml"; }
    bool isHtml() const override { return true; }
    void setStyle(RenderStyle* style) override;

    void layout() override;
    int containingBlockWidth() const override;

    void printBoxDecorations(QPainter* p, int x, int y, int w, int h, int tx, int ty) override;
    // Whether printing the root over `area` fills all of it with an opaque colour before anything else of the page.
    bool coversCanvas(const QRect& area) const;
    Extent paintExtent() const override;
    void repaint() override;

private:
    QColor canvasColor() const;
    const RenderStyle* bodyStyle() const;
    QRect canvasRect(int tx, int ty) const;
};

} // namespace mirel

// A box whose content has a size of its own and is not laid out by the engine. It sits on the baseline as one piece,
// the bottom of its border on the baseline, and its top and bottom margins make room for it in its line.
#pragma once

#include "mirel/rendering/renderbox.h"

namespace mirel {

class RenderReplaced : public RenderBox {
public:
    RenderReplaced() { setReplaced(true); }

    const char* renderName() const override { return "RenderReplaced"; }
    bool isRendered() const override { return true; }

    int lineHeight() const override { return height() + marginTop() + marginBottom(); }
    int baselinePosition() const override { return marginTop() + height(); }
    void position(int x, int y, int from, int len, int width, bool reverse, bool firstLine) override;
    void calcMinMaxWidth() override;

    // Paints the decorations and then calls printObject(); both get the origin with the relative offset applied.
    void print(QPainter* p, int x, int y, int w, int h, int tx, int ty) override;
    void printObject(QPainter* p, int x, int y, int w, int h, int tx, int ty) override = 0;

protected:
    // The common part of layout(): finds width and height anew. The box is at least `minimumHeight` high.
    void calcSize(int minimumHeight = 0);
};

// Whether the renderer is a picture, a control or another such box, whose line height and baseline count its vertical
// margins. An inline block or table is marked replaced as well, but its line counts from the top of its border.
inline bool takesItsMarginsIntoItsLine(const RenderObject& renderer)
{
    return renderer.isReplaced() && dynamic_cast<const RenderReplaced*>(&renderer);
}

} // namespace mirel

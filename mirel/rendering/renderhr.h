// The renderer of a horizontal rule: a block that shows nothing but its border and gives way to floats.
#pragma once

#include "mirel/rendering/renderbox.h"

namespace mirel {

class RenderHR final : public RenderBox {
public:
    RenderHR() { setInline(false); }

    const char* renderName() const override { return "RenderHR"; }
    bool isRendered() const override { return true; }

    void calcMinMaxWidth() override;
    void layout() override;
    void printObject(QPainter* p, int x, int y, int w, int h, int tx, int ty) override;

private:
    void fitBetweenFloats();
};

} // namespace mirel

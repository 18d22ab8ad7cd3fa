// The renderer of the BODY element. It paints only as much of its background as did not go to the canvas, and hands its
// text colour to the document and its palette to the scroll bars.
#pragma once

#include "mirel/rendering/renderflow.h"

namespace DOM {
class ElementImpl;
}

namespace mirel {

class RenderBody final : public RenderFlow {
public:
    explicit RenderBody(DOM::ElementImpl* body);

    const char* renderName() const override { return "RenderBody"; }
    bool isBody() const override { return true; }
    void setStyle(RenderStyle* style) override;

    void layout() override;
    void printBoxDecorations(QPainter* p, int x, int y, int w, int h, int tx, int ty) override;
    void repaint() override;

private:
    DOM::ElementImpl* m_element;
    bool m_scrollBarsStyled = false;
};

} // namespace mirel

// The renderer of a text node. It has no box: inline layout cuts it into pieces, one for each run on a line.
#pragma once

#include "mirel/dom-core/domshared.h"
#include "mirel/rendering/renderobject.h"

#include <cstdint>

namespace DOM {
class DOMStringImpl;
enum class SelectionPoint : uint8_t;
} // namespace DOM

namespace mirel {

class RenderText : public RenderObject {
public:
    explicit RenderText(DOM::DOMStringImpl* text);
    ~RenderText() override;

    const char* renderName() const override { return "RenderText"; }
    bool isRendered() const override { return true; }
    void setStyle(RenderStyle* style) override;

    void setText(DOM::DOMStringImpl* text);
    int length() const override;

    void calcMinMaxWidth() override;
    void layout() override;

    // The left edge of the leftmost piece, relative to the containing block.
    int minXPos() const;
    // (tx, ty) is the position of the containing block.
    bool checkPoint(int x, int y, int tx, int ty) const;
    virtual DOM::SelectionPoint checkSelectionPoint(int x, int y, int tx, int ty, int& offset) const;
    // The document position of the piece that holds the character.
    void posOfChar(int offset, int& x, int& y) const;

    Extent paintExtent() const override;

private:
    Ref<DOM::DOMStringImpl> m_string;
};

} // namespace mirel

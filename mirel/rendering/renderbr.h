// The renderer of a line break element: a text of one line feed that ends its line and neither has width nor paints.
#pragma once

#include "mirel/rendering/rendertext.h"

namespace mirel {

class RenderBR final : public RenderText {
public:
    RenderBR();

    const char* renderName() const override { return "RenderBR"; }
    bool isBR() const override { return true; }

    void calcMinMaxWidth() override {}
    int width() const override { return 0; }
    int width(int, int, bool, bool) const override { return 0; }
    int height() const override { return 0; }
    void position(int, int, int, int, int, bool, bool) override {}
    // The caret stands at the end of what comes before.
    void cursorPos(int offset, int& x, int& y, int& height) const override;

    // Where the line after the break begins, in the block that lays out the break's line; a box taken out of the
    // flow just after the break has its static position there.
    int followingLineTop() const { return m_followingLineTop; }
    void setFollowingLineTop(int y) { m_followingLineTop = y; }
    // Whether that line begins below floats that the break clears, rather than where the break's own line ends.
    bool clearedFloats() const { return m_clearedFloats; }
    void setClearedFloats(bool cleared) { m_clearedFloats = cleared; }

private:
    int m_followingLineTop = 0;
    bool m_clearedFloats = false;
};

} // namespace mirel

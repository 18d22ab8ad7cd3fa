#include "mirel/rendering/renderroot.h"
#include "tests/mirel/rendering/rendertree.h"

#include <gtest/gtest.h>

using namespace mirel;
using namespace Test;

namespace {

// A root of 300 x 200 without a view.
class Root : public testing::Test {
protected:
    Root()
    {
        root.setStyle(blockStyle());
        root.setSize(300, 200);
    }

    RenderRoot root { nullptr };
};

class Selectable : public PlainBox {
public:
    SelectionState selectionState() const override { return m_state; }
    void setSelectionState(SelectionState state) override { m_state = state; }

private:
    SelectionState m_state = SelectionNone;
};

} // namespace

TEST_F(Root, AbsoluteBoxesSolveTheirHorizontalEquation)
{
    using enum EDirection;
    const struct {
        Length left, width, right, margins;
        EDirection direction;
        int x, borderBoxWidth;
    } cases[] = {
        { automatic, automatic, automatic, px(0), Ltr, 0, 130 },
        { automatic, automatic, automatic, px(0), Rtl, 170, 130 },
        { px(10), px(90), px(10), automatic, Ltr, 100, 100 },
        { px(10), px(90), px(10), px(5), Ltr, 15, 100 },
        { px(10), px(90), px(10), px(5), Rtl, 185, 100 },
        { px(10), automatic, percent(10), automatic, Ltr, 10, 260 },
        { automatic, automatic, px(200), px(0), Ltr, 0, 100 },
        { px(400), automatic, automatic, px(0), Ltr, 400, 50 },
    };
    for (const auto& item : cases) {
        PlainBox* box = append(root, [&item](RenderStyle& style) {
            style.setPosition(EPosition::Absolute);
            style.setLeft(item.left);
            style.setWidth(item.width);
            style.setRight(item.right);
            style.setMarginLeft(item.margins);
            style.setMarginRight(item.margins);
            style.setPaddingLeft(px(10));
            style.setDirection(item.direction);
        });
        box->preferredMin = 40;
        box->preferredMax = 120;
        box->layout();
        EXPECT_EQ(std::pair(box->xPos(), box->width()), std::pair(item.x, item.borderBoxWidth));
    }
}

TEST_F(Root, AbsoluteBoxesSolveTheirVerticalEquation)
{
    const struct {
        Length top, height, bottom, margins;
        int y, borderBoxHeight;
    } cases[] = {
        { automatic, automatic, automatic, px(0), 35, 50 },
        { automatic, px(20), px(10), px(0), 140, 50 },
        { px(10), automatic, px(10), px(5), 15, 170 },
        { px(0), percent(50), px(0), automatic, 50, 100 },
    };
    PlainBox* parent = append(root);
    parent->setPos(0, 5);
    append(*parent)->setHeight(30);
    for (const auto& item : cases) {
        PlainBox* box = append(*parent, [&item](RenderStyle& style) {
            style.setPosition(EPosition::Absolute);
            style.setTop(item.top);
            style.setHeight(item.height);
            style.setBottom(item.bottom);
            style.setMarginTop(item.margins);
            style.setMarginBottom(item.margins);
        });
        box->naturalHeight = 50;
        box->layout();
        EXPECT_EQ(std::pair(box->yPos(), box->height()), std::pair(item.y, item.borderBoxHeight));
    }
}

TEST_F(Root, OnlyFlowsContainPositionedBoxes)
{
    const auto positioned = [](EPosition position) { return [=](RenderStyle& style) { style.setPosition(position); }; };
    RenderFlow* flow = append<RenderFlow>(root, positioned(EPosition::Relative));
    PlainBox* box = append(*flow, positioned(EPosition::Relative));

    EXPECT_EQ(append(*box)->containingBlock(), box);
    EXPECT_EQ(append(*box, positioned(EPosition::Absolute))->containingBlock(), flow);
    EXPECT_EQ(append(*box, positioned(EPosition::Fixed))->containingBlock(), &root);
}

TEST_F(Root, ClosingEndsParsingBehindClosedRenderersToo)
{
    PlainBox* closed = append(root);
    PlainBox* leftOpen = append(*closed);
    closed->close();
    ASSERT_TRUE(leftOpen->parsing());
    leftOpen->setLayouted();

    root.close();
    EXPECT_FALSE(leftOpen->parsing());
    EXPECT_FALSE(leftOpen->layouted());
}

TEST_F(Root, SelectionSurvivesReversedAndDestroyedEnds)
{
    Selectable* first = append<Selectable>(root);
    Selectable* second = append<Selectable>(root);
    Selectable* third = append<Selectable>(root);
    const auto states = [this] {
        std::string text;
        for (const RenderObject* child = root.firstChild(); child; child = child->nextSibling())
            text += "-[=]B"[child->selectionState()];
        return text;
    };

    root.setSelection(second, 1, second, 2);
    EXPECT_EQ(states(), "-B-");
    root.setSelection(nullptr, 0, third, 3);
    EXPECT_EQ(states(), "-B-");
    root.setSelection(second, 0, first, 0);
    EXPECT_EQ(states(), "][=");
    root.setSelection(first, 0, third, 0);
    EXPECT_EQ(states(), "[=]");

    first->detach();
    root.clearSelection();
    EXPECT_EQ(states(), "--");
}

TEST(LayoutInterval, GrowsWithTheCostOfLayout)
{
    EXPECT_EQ(RenderRoot::nextLayoutInterval(800, 100, false), 850);
    EXPECT_EQ(RenderRoot::nextLayoutInterval(800, 100, true), 2000);
    EXPECT_EQ(RenderRoot::nextLayoutInterval(5000, 10, true), 2080);
}

/*
 * Checks how hand-built trees take and refuse children, pass on layout marks, limit painting to a
 * band and shift baselines. Boxes are owned by the tree once addChild() links them; a refused one
 * stays with the test, which detaches it. Most tests set sizes and positions directly instead of
 * running layout, so the expected numbers follow from the values written here.
 */
#include "tests/mirel/rendering/rendertree.h"

#include "mirel/limits.h"
#include "mirel/rendering/textmetrics.h"

#include <gtest/gtest.h>

#include <vector>

using namespace mirel;
using namespace Test;

TEST(RenderTree, AChangeMarksEveryAncestorButNoSibling)
{
    const auto top = topBox(100);
    PlainBox* middle = append(*top);
    PlainBox* leaf = append(*middle);
    PlainBox* sibling = append(*top);
    // The order counts: the last change detaches the child that the one before it appended.
    const std::function<void()> changes[] = {
        [&] { leaf->updateSize(); },
        [&] {
            leaf->setStyle(blockStyle([](RenderStyle& style) { style.setWidth({ 50, LengthType::Fixed }); }));
        },
        [&] { append(*leaf); },
        [&] { leaf->firstChild()->detach(); },
    };
    for (const auto& change : changes) {
        // The middle one stays marked, as an inline element does.
        for (RenderObject* renderer : { top.get(), leaf, sibling }) {
            // Each change must set the marks anew. As the middle box is still marked, a walk that
            // stopped at the first marked ancestor would never reach the top.
            renderer->setLayouted();
            renderer->setMinMaxKnown();
        }
        change();
        EXPECT_FALSE(top->layouted() || top->minMaxKnown());
        EXPECT_TRUE(sibling->layouted() && sibling->minMaxKnown());
    }
}

TEST(RenderTree, RefusedChildrenStayUnlinkedAndHarmless)
{
    const auto top = topBox(100);
    PlainPicture* hidden = append<PlainPicture>(*top, [](RenderStyle& style) {
        style.setDisplay(EDisplay::None);
        style.setHeight(percent(50));
    });
    EXPECT_EQ(top->firstChild(), nullptr);

    int x = 1;
    int y = 1;
    hidden->updateSize();
    hidden->repaint();
    EXPECT_FALSE(hidden->absolutePosition(x, y));
    EXPECT_TRUE(hidden->viewRect().isEmpty());
    // Without a parent there is no height to take 50% of, so the picture's own 50 px are used.
    EXPECT_EQ(hidden->calcReplacedHeight(), 50);

    auto* shown = new PlainBox;
    shown->setStyle(blockStyle());
    // The reference child is not in this tree, so the new box goes to the end.
    top->addChild(shown, hidden);
    EXPECT_EQ(top->lastChild(), shown);
    hidden->detach();
}

TEST(RenderTree, StopsGrowingAtTheDepthLimit)
{
    const auto top = topBox(100);
    // Percentages resolve against the width further up. If both sides asked their ancestors
    // separately, each level would double the work.
    const Styler padded = [](RenderStyle& style) {
        style.setPaddingLeft(percent(1));
        style.setPaddingRight(percent(1));
    };
    RenderObject* deepest = top.get();
    for (int depth = 1; depth <= maxTreeDepth; ++depth) {
        deepest = append(*deepest, padded);
        // Stops at the first refusal, since later boxes would hang below an unlinked one.
        ASSERT_NE(deepest->parent(), nullptr);
    }
    EXPECT_EQ(deepest->contentWidth(), 0) << "and nested percentages take no exponential time";

    RenderObject* refused = append(*deepest);
    EXPECT_EQ(refused->parent(), nullptr);
    refused->detach();
}

TEST(RenderTree, ADisplayAloneMakesNoTablePart)
{
    const auto top = topBox(100);
    EXPECT_EQ(
        append<PlainPicture>(*top, [](RenderStyle& s) { s.setDisplay(EDisplay::TableCell); })->parent(), top.get());
}

TEST(RenderTree, PaintsOnlyTheChildrenThatReachTheBand)
{
    const auto top = topBox(1, 100'000);
    std::vector<PlainBox*> rows;
    for (int i = 0; i < 10'000; ++i) {
        rows.push_back(append(*top));
        rows.back()->setPos(0, 10 * i);
        rows.back()->setSize(1, 10);
    }
    // One that is shifted into the band from far above, and one with a child that overflows into it from below.
    PlainBox* shifted = rows[3];
    // Row 3 lies at 30, so the shift takes it to 49991 up to 50001, and it covers the band's first
    // pixel. The blue box lies at 90000 - 39998 = 50002, the third.
    shifted->setStyle(blockStyle([](RenderStyle& style) {
        style.setPosition(EPosition::Relative);
        style.setTop(px(49'961));
        style.setBackgroundColor(Qt::red);
    }));
    PlainBox* overflow = append(*rows[9000], [](RenderStyle& style) { style.setBackgroundColor(Qt::blue); });
    overflow->setPos(0, -39'998);
    overflow->setSize(1, 1);

    const QRect band(0, 50'000, 1, 4);
    EXPECT_EQ(sketch(painted(band, *top)), "r/./b/.");
    // The shifted row, row 5000 in the band itself, and row 9000 for the sake of its child.
    EXPECT_EQ(std::ranges::count(rows, 1, &PlainBox::timesPrinted), 3);

    shifted->detach();
    overflow->setPos(0, -39'997);
    overflow->updateHeight();
    EXPECT_EQ(sketch(painted(band, *top)), "./././b");
}

TEST(RenderTree, VerticalAlignShiftsTheBaseline)
{
    struct Line : PlainBox {
        bool childrenInline() const override { return true; }
    };
    // The offsets below depend on the font, so the metrics have to be fixed before any is
    // computed.
    TextMetrics::useFixedMetrics(true);
    const auto top = topBox(100);
    Line* line = append<Line>(*top);

    using enum EVerticalAlign;
    // Positive offsets go down. The picture stands on the baseline with its 50 px: TextTop lowers
    // it by 42, leaving 8 above, WandBaselineMiddle by half its height, and 50% raises it by 25.
    const struct {
        EVerticalAlign align;
        int ofPicture, ofInlineElement;
    } cases[] = {
        { Baseline, 0, 0 },
        { Sub, 3, 3 },
        { Super, -4, -4 },
        { TextTop, 42, 0 },
        { TextBottom, 2, 0 },
        { Middle, 21, -1 },
        { WandBaselineMiddle, 25, 3 },
        { EVerticalAlign::Length, -25, -5 },
    };
    for (const auto& item : cases) {
        const Styler styler = [&item](RenderStyle& style) {
            style.setVerticalAlign(item.align);
            style.setVerticalAlignLength(percent(50));
        };
        PlainPicture* picture = append<PlainPicture>(*line, styler);
        picture->layout();
        PlainBox* element = append(*line, styler);
        element->setInline(true);
        EXPECT_EQ(picture->verticalPositionHint().offset, item.ofPicture) << int(item.align);
        EXPECT_EQ(element->verticalPositionHint().offset, item.ofInlineElement) << int(item.align);
    }

    // The second child is the element from the Baseline case: it has no line anchor of its own and
    // takes that of its parent.
    line->setStyle(blockStyle([](RenderStyle& style) { style.setVerticalAlign(Top); }));
    EXPECT_EQ(line->firstChild()->nextSibling()->verticalPositionHint().anchor, VerticalPosition::Anchor::LineTop);
}

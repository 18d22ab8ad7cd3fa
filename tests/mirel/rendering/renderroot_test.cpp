/*
 * Checks what a render root does for the tree below it: placing positioned boxes, ending parsing,
 * marking and repainting a selection, and spacing out layouts. Most trees are built by hand; the
 * first-letter test loads HTML into two pages. Selection tests read the states back as one
 * character per renderer and compare a tree whose selection moves step by step with one that is
 * cleared before each choice. The two need the same shape, so a leaf added to one is added to the
 * other.
 */
#include "mirel/rendering/renderroot.h"
#include "tests/mirel/rendering/flowpage.h"
#include "tests/mirel/rendering/rendertree.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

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

// Stores the state that the root's selection code hands over, so that a test can read back what
// was marked. PlainBox itself overrides neither accessor.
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
    // Border boxes include 10 px of padding. With automatic margins, 300 - 10 - 100 - 10 leaves
    // 180, or 90 a side, so x is 10 + 90. With fixed margins one value too many is given, and the
    // direction picks which is ignored: right for Ltr (10 + 5), left for Rtl (300 - 10 - 5 - 100 =
    // 185). An automatic width shrinks to fit: right 200 leaves 100, between the minimum 50 and
    // maximum 130; left 400 leaves nothing, so the minimum holds.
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
        // Content widths, which calcMinMaxWidth() widens by the padding to 50 and 130. They have
        // to be set before layout() needs them.
        box->preferredMin = 40;
        box->preferredMax = 120;
        box->layout();
        EXPECT_EQ(std::pair(box->xPos(), box->width()), std::pair(item.x, item.borderBoxWidth));
    }
}

TEST_F(Root, AbsoluteBoxesSolveTheirVerticalEquation)
{
    // The parent is not positioned, so the 200 px of the root count. Without top and bottom the
    // box stays where the flow puts it: 5 + 30 = 35. A height of 20 yields to the 50 px of
    // content, so y is 200 - 10 - 50 = 140. An automatic height fills what is left: 200 - 10 - 10
    // - 5 - 5 = 170. The 50% gives 100, and the margins share the other 100.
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
    // Positioned like its parent, but not a flow: it contains its in-flow child, while an absolute
    // child passes over it to the flow and a fixed one goes to the root.
    PlainBox* box = append(*flow, positioned(EPosition::Relative));

    EXPECT_EQ(append(*box)->containingBlock(), box);
    EXPECT_EQ(append(*box, positioned(EPosition::Absolute))->containingBlock(), flow);
    EXPECT_EQ(append(*box, positioned(EPosition::Fixed))->containingBlock(), &root);
}

TEST_F(Root, ClosingEndsParsingBehindClosedRenderersToo)
{
    PlainBox* closed = append(root);
    PlainBox* leftOpen = append(*closed);
    // Closing a renderer does not reach its children, so the root has to go through this closed
    // box to find the open one below.
    closed->close();
    ASSERT_TRUE(leftOpen->parsing());
    // Marked as laid out so that the last check can tell that closing asks for layout again.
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
    // Indexes the string with the enum: '-' none, '[' start, '=' inside, ']' end, 'B' both ends in
    // one renderer.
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
    // The start lies behind the end here: going on from second never meets first, so third is
    // marked as inside, up to the end of the tree.
    root.setSelection(second, 0, first, 0);
    EXPECT_EQ(states(), "][=");
    root.setSelection(first, 0, third, 0);
    EXPECT_EQ(states(), "[=]");

    // This renderer is the start of the current selection. Clearing afterwards must cope with its
    // being gone and still reset the other two.
    first->detach();
    root.clearSelection();
    EXPECT_EQ(states(), "--");
}

namespace {

// The box that holds the leaves below, which records the rows that they repaint.
class RepaintedRows : public PlainBox {
public:
    // Keeps the top edge and passes nothing on. In a set, a leaf repainted twice counts once: the
    // test checks which rows, not how often.
    void repaintRectangle(int, int y, int, int) override { rows.insert(y); }

    std::set<int> rows;
};

// Leaves that keep a state, in boxes nested three deep, and an empty box among them: the same tree in each root.
// Leaf i lies in row 10 i.
std::vector<RenderObject*> selectableLeaves(RenderObject& root)
{
    std::vector<RenderObject*> leaves;
    const auto leaf = [&leaves](RenderObject& parent) {
        RenderObject* leaf = append<Selectable>(parent);
        // Uses the count before this leaf is added. The enclosing boxes are given no position, so
        // this y can be compared directly with the recorded rows.
        leaf->setPos(0, 10 * int(leaves.size()));
        leaf->setSize(100, 10);
        leaves.push_back(leaf);
    };
    leaf(root);
    PlainBox* box = append(root);
    leaf(*box);
    leaf(*box);
    PlainBox* inner = append(*box);
    leaf(*inner);
    leaf(*inner);
    // Entry 5 is a PlainBox and no Selectable, so selections also begin and end at a renderer that
    // does not override the state accessors.
    leaves.push_back(append(*inner));
    leaf(*box);
    leaf(root);
    leaf(root);
    leaf(*append(*append(root)));
    leaf(root);
    return leaves;
}

std::string statesOf(const RenderRoot& root)
{
    std::string text;
    for (const RenderObject* renderer = root.firstChild(); renderer; renderer = renderer->traverseNext())
        text += "-[=]B"[renderer->selectionState()];
    return text;
}

} // namespace

// Each step that a drag makes, and the jumps between, give the states that choosing the selection afresh gives, and
// repaint the leaves whose states change and the ends that move within a leaf.
TEST(Selection, MovingOneEndGivesTheStatesOfAFreshSelectionAndRepaintsWhatChanges)
{
    RenderRoot root(nullptr);
    RenderRoot fresh(nullptr);
    root.setStyle(blockStyle());
    fresh.setStyle(blockStyle());
    RepaintedRows* repainted = append<RepaintedRows>(root);
    const std::vector<RenderObject*> moved = selectableLeaves(*repainted);
    const std::vector<RenderObject*> chosen = selectableLeaves(*append(fresh));
    const struct {
        int start, startPos, end, endPos;
    } steps[] = {
        { 5, 1, 5, 3 },
        { 5, 1, 9, 0 },
        { 5, 1, 10, 2 },
        { 5, 1, 7, 1 },
        { 5, 1, 6, 0 },
        { 5, 1, 5, 1 },
        { 5, 1, 5, 2 },
        { 3, 0, 5, 1 },
        { 0, 2, 5, 1 },
        { 4, 1, 5, 1 },
        { 5, 1, 8, 0 },
        { 2, 0, 8, 0 },
        { 2, 0, 10, 0 },
        { 2, 3, 10, 0 },
        { 9, 0, 10, 0 },
        { 9, 0, 9, 1 },
        { 3, 0, 9, 1 },
        { 6, 0, 2, 0 },
        { 6, 0, 8, 0 },
        { 6, 0, 10, 0 },
        { 0, 0, 10, 0 },
        { 10, 0, 10, 0 },
        { 0, 0, 0, 0 },
        { 0, 0, 10, 1 },
        // An end put before the kept one, in either direction: the selection runs on to the end of the tree.
        { 4, 0, 7, 0 },
        { 4, 0, 2, 0 },
        { 4, 0, 7, 0 },
        { 9, 0, 7, 0 },
        { 1, 0, 7, 0 },
    };
    // No step uses -1, so both ends count as moved in the first one.
    int startPos = -1;
    int endPos = -1;
    for (const auto& [start, newStartPos, end, newEndPos] : steps) {
        const std::string where = std::to_string(start) + "." + std::to_string(newStartPos) + " to "
            + std::to_string(end) + "." + std::to_string(newEndPos);
        std::vector<RenderObject::SelectionState> before;
        for (const RenderObject* leaf : moved)
            before.push_back(leaf->selectionState());
        repainted->rows.clear();
        root.setSelection(moved[start], newStartPos, moved[end], newEndPos);
        fresh.clearSelection();
        fresh.setSelection(chosen[start], newStartPos, chosen[end], newEndPos);
        EXPECT_EQ(statesOf(root), statesOf(fresh)) << where;

        std::set<int> changed;
        for (size_t leaf = 0; leaf < moved.size(); ++leaf) {
            using enum RenderObject::SelectionState;
            const RenderObject::SelectionState was = before[leaf];
            const RenderObject::SelectionState is = moved[leaf]->selectionState();
            // A new offset shifts the highlight within an end leaf without changing its state.
            // From 2.0 to 2.3, with the end staying at 10.0, the states are alike and just row 20
            // has to be repainted.
            const bool movedStart = (is == SelectionStart || is == SelectionBoth) && newStartPos != startPos;
            const bool movedEnd = (is == SelectionEnd || is == SelectionBoth) && newEndPos != endPos;
            if (was != is || movedStart || movedEnd)
                changed.insert(moved[leaf]->yPos());
        }
        EXPECT_EQ(repainted->rows, changed) << where;
        startPos = newStartPos;
        endPos = newEndPos;
    }
    // The last step left 1 to 7 selected, and the new leaf, behind entry 5 in the inner box, falls
    // in that range. Moving the end from 7 to 9 must mark it too, although it does not lie between
    // the old end and the new.
    append<Selectable>(*moved[4]->parent());
    append<Selectable>(*chosen[4]->parent());
    root.setSelection(moved[1], 0, moved[9], 0);
    fresh.clearSelection();
    fresh.setSelection(chosen[1], 0, chosen[9], 0);
    EXPECT_EQ(statesOf(root), statesOf(fresh)) << "after a leaf was added";
}

// A first letter takes the state of its text as well as that of its own place: a step of a drag that meets one gives
// what a fresh selection gives. An end is a paragraph, which begins with its first letter, or ("b.") the paragraph's
// text, which begins after it.
TEST(Selection, StepsOverFirstLettersGiveTheStatesOfAFreshSelection)
{
    const QString html
        = QStringLiteral("<style>p:first-letter { color: red }</style><p id=a>ab</p><p id=b>cd</p><p id=c>ef</p>");
    FlowPage moved;
    FlowPage fresh;
    moved.show(html);
    fresh.show(html);
    // The first character is the id; anything behind it, as in "b.", picks the paragraph's first
    // child, the text, in place of the paragraph.
    const auto node = [](const FlowPage& page, const std::string& end) -> DOM::NodeImpl* {
        DOM::ElementImpl* paragraph = page.element(end.substr(0, 1).c_str());
        return end.size() > 1 ? paragraph->firstChild() : paragraph;
    };
    const auto states = [](const FlowPage& page) {
        std::string text;
        for (const RenderObject* renderer = page.document()->renderer(); renderer; renderer = renderer->traverseNext())
            text += "-[=]B"[renderer->selectionState()];
        return text;
    };
    const struct {
        const char* start;
        int startPos;
        const char* end;
        int endPos;
    } steps[] = {
        { "c.", 0, "c.", 1 },
        { "b", 0, "c.", 1 },
        { "b.", 0, "c.", 1 },
        { "a", 0, "c.", 1 },
        { "a", 0, "b.", 1 },
        { "a", 0, "c", 0 },
        { "a", 0, "a.", 1 },
        { "a.", 0, "a.", 1 },
        { "b", 0, "a.", 1 },
    };
    for (const auto& [start, startPos, end, endPos] : steps) {
        moved.document()->setSelection(node(moved, start), startPos, node(moved, end), endPos);
        fresh.document()->clearSelection();
        fresh.document()->setSelection(node(fresh, start), startPos, node(fresh, end), endPos);
        EXPECT_EQ(states(moved), states(fresh)) << start << " to " << end;
    }
}

TEST_F(Root, ADragStepWalksWhereTheEndMovesNotTheWholeSelection)
{
    const auto stepsOfADrag = [](int leaves) {
        RenderRoot root(nullptr);
        root.setStyle(blockStyle());
        std::vector<RenderObject*> list;
        for (int i = 0; i < leaves; ++i)
            list.push_back(append<Selectable>(root));
        root.setSelection(list[1], 0, list[leaves - 2], 0);
        // The counter belongs to the class and not to this root, so the drag is measured as a
        // difference, taken after the first, long selection.
        const uint64_t before = RenderRoot::selectionSteps();
        // The end goes back one leaf at a time from leaves - 2 to leaves - 12, then jumps 11
        // leaves to the last: 21 leaves of movement, whether the list has 500 or 4000.
        for (int i = 3; i < 13; ++i)
            root.setSelection(list[1], 0, list[leaves - i], 0);
        root.setSelection(list[1], 0, list.back(), 0);
        return RenderRoot::selectionSteps() - before;
    };
    const uint64_t few = stepsOfADrag(500);
    EXPECT_LT(few, 100u);
    EXPECT_EQ(stepsOfADrag(4000), few);
}

TEST(LayoutInterval, GrowsWithTheCostOfLayout)
{
    // With 800 and 100 the flag alone raises the result from 850 to 2000, while 5000 comes back as
    // 2080: the interval can fall as well as rise.
    EXPECT_EQ(RenderRoot::nextLayoutInterval(800, 100, false), 850);
    EXPECT_EQ(RenderRoot::nextLayoutInterval(800, 100, true), 2000);
    EXPECT_EQ(RenderRoot::nextLayoutInterval(5000, 10, true), 2080);
}

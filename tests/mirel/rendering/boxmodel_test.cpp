/*
 * Checks the sizes, margins and positions that layout gives to boxes, in two ways. The earlier
 * tests build a small tree by hand with topBox and append, set what the content would ask for, lay
 * out the box alone and read its geometry. The later ones load markup through Page and compare the
 * rectangle of the element with id t, in page coordinates. There a character is 10 by 10 pixels,
 * and the expected numbers are sums of the borders, paddings and lines before the box.
 */
#include "tests/mirel/rendering/rendertree.h"
#include "tests/support/page.h"

#include <gtest/gtest.h>

#include <array>

using namespace mirel;
using namespace Test;
using namespace Qt::StringLiterals;

TEST(BoxModel, WidthAndMarginsFillTheContainingBlock)
{
    // An automatic width takes what the margins leave: 500 - 10 - 20 = 470. Two automatic margins
    // share the rest, the odd pixel going right, so 199 splits into 99 and 100; with a box too
    // wide the left one is 0 and the right one negative. When nothing is automatic, the margin at
    // the end of the line gives way: the right one from left to right, the left one from right to
    // left (500 - 100 - 20 = 380). In the last case the width stops at maxCoordinate, and the
    // right margin is worked out again as 500.
    const struct {
        Length left, width, right;
        EDirection direction;
        std::array<int, 3> expected;
    } cases[] = {
        { px(10), automatic, px(20), EDirection::Ltr, { 10, 470, 20 } },
        { automatic, px(301), automatic, EDirection::Ltr, { 99, 301, 100 } },
        { automatic, px(600), automatic, EDirection::Ltr, { 0, 600, -100 } },
        { automatic, percent(50), percent(10), EDirection::Ltr, { 200, 250, 50 } },
        { px(10), px(100), px(20), EDirection::Ltr, { 10, 100, 390 } },
        { px(10), px(100), px(20), EDirection::Rtl, { 380, 100, 20 } },
        { px(0), px(100'000), px(0), EDirection::Ltr, { 0, 100'000, -99'500 } },
        { px(-maxCoordinate), automatic, px(-maxCoordinate), EDirection::Ltr, { -maxCoordinate, maxCoordinate, 500 } },
    };
    // The direction is the containing block's; the box has the other one, which must not matter.
    for (const auto& item : cases) {
        const auto top = topBox(500, 0, [&item](RenderStyle& style) { style.setDirection(item.direction); });
        PlainBox* box = append(*top, [&item](RenderStyle& style) {
            style.setMarginLeft(item.left);
            style.setWidth(item.width);
            style.setMarginRight(item.right);
            style.setDirection(item.direction == EDirection::Ltr ? EDirection::Rtl : EDirection::Ltr);
        });
        box->layout();
        // The extra parentheses keep the commas in the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((std::array { box->marginLeft(), box->width(), box->marginRight() }), item.expected);
    }
}

TEST(BoxModel, ACentringParentCentresBlocksButNotFloats)
{
    const auto top = topBox(500, 0, [](RenderStyle& style) { style.setTextAlign(ETextAlign::WandCenter); });
    PlainBox* block = append(*top, [](RenderStyle& style) { style.setWidth(px(100)); });
    PlainBox* floating = append(*top, [](RenderStyle& style) { style.setFloating(EFloat::Left); });
    // A float with an automatic width shrinks to what its content prefers, here 80 of the 500
    // available. Its automatic margins count as 0, whereas the block gets (500 - 100) / 2 = 200.
    floating->preferredMax = 80;
    block->layout();
    floating->layout();
    EXPECT_EQ(block->marginLeft(), 200);
    EXPECT_EQ(floating->marginLeft(), 0);
    EXPECT_EQ(floating->width(), 80);
}

// A block with an auto margin on one side only, as HR ALIGN=left and right give, goes to the other side; the centring
// parent takes over only where neither margin or both are auto.
TEST(BoxModel, ACentringParentLeavesABlockWithOneAutoMarginWhereThatPutsIt)
{
    // One automatic margin takes all the free space: 500 - 100 - 1 = 399. In the third case the
    // given margins of 10 and 20 do not shift the box, which stands at (500 - 100) / 2 = 200 and
    // not at 195.
    const struct {
        Length left, right;
        int expected;
    } cases[] = {
        { px(1), automatic, 1 },
        { automatic, px(1), 399 },
        { px(10), px(20), 200 },
        { automatic, automatic, 200 },
    };
    for (const auto& item : cases) {
        const auto top = topBox(500, 0, [](RenderStyle& style) { style.setTextAlign(ETextAlign::WandCenter); });
        PlainBox* block = append(*top, [&item](RenderStyle& style) {
            style.setWidth(px(100));
            style.setMarginLeft(item.left);
            style.setMarginRight(item.right);
        });
        block->layout();
        EXPECT_EQ(block->marginLeft(), item.expected);
    }
}

TEST(BoxModel, AHeightOnlyEverEnlargesABox)
{
    // The height is that of the content, and the two borders add 4 to it. Content of 80 overrides
    // a height of 50 and gives 84, while content of 20 leaves 54. A percentage counts only if the
    // parent has a height of its own: 50% of 200 gives 104, but of an automatic height it is
    // ignored, which gives 20 + 4.
    const struct {
        Length parentHeight, height;
        int content, expected;
    } cases[] = {
        { automatic, px(50), 80, 84 },
        { automatic, px(50), 20, 54 },
        { automatic, percent(50), 20, 24 },
        { px(200), percent(50), 20, 104 },
    };
    for (const auto& item : cases) {
        const auto top = topBox(500, 0, [&item](RenderStyle& style) { style.setHeight(item.parentHeight); });
        PlainBox* box = append(*top, [&item](RenderStyle& style) {
            style.setHeight(item.height);
            setBorder(style, 2, EBorderStyle::Solid);
        });
        box->naturalHeight = item.content;
        box->layout();
        EXPECT_EQ(box->height(), item.expected);
    }
}

TEST(BoxModel, ReplacedBoxesKeepTheirRatioAndCanShrink)
{
    // A percentage is not offered to the containing block, which finds its own width from these: the box may shrink
    // to nothing, and asks for no more than its own width.
    const struct {
        Length width, height;
        QSize content;
        int minWidth, maxWidth;
    } cases[] = {
        { automatic, px(100), { 200, 100 }, 202, 202 },
        { automatic, automatic, { 100, 50 }, 102, 102 },
        { px(50), automatic, { 50, 25 }, 52, 52 },
        { percent(10), automatic, { 40, 20 }, 0, 102 },
        { automatic, percent(10), { 60, 30 }, 62, 62 },
    };
    // The fixed height of 300 gives the percentage height something to refer to: 10% is 30, and
    // the ratio of 2 to 1 makes the width 60. The borders add 2 to the minimum and maximum widths
    // but are not part of the content size.
    const auto top = topBox(400, 0, [](RenderStyle& style) { style.setHeight(px(300)); });
    PlainPicture* picture = append<PlainPicture>(*top);
    for (const auto& item : cases) {
        // One picture is restyled for all the cases, so its widths and its layout are worked out
        // anew each time.
        picture->setStyle(blockStyle([&item](RenderStyle& style) {
            style.setWidth(item.width);
            style.setHeight(item.height);
            setBorder(style, 1, EBorderStyle::Solid);
        }));
        picture->calcMinMaxWidth();
        picture->layout();
        EXPECT_EQ(picture->contentSize(), item.content);
        EXPECT_EQ(picture->minWidth(), item.minWidth);
        EXPECT_EQ(picture->maxWidth(), item.maxWidth);
    }
}

TEST(BoxModel, RelativeOffsetsPreferLeftAndTop)
{
    const auto top = topBox(200, 100);
    // Adds another relatively positioned box on each call and returns its offset, which is written
    // through the references to the point's two coordinates.
    const auto offset = [&top](const Styler& styler) {
        PlainBox* box = append(*top, [&styler](RenderStyle& style) {
            style.setPosition(EPosition::Relative);
            styler(style);
        });
        QPoint point;
        box->relativePositionOffset(point.rx(), point.ry());
        return point;
    };
    // Left wins over right, so x is 10 and the 20 is ignored. The percentage top comes to 0, as
    // the test sets no height in the containing block's style.
    EXPECT_EQ(offset([](RenderStyle& style) {
        style.setLeft(px(10));
        style.setRight(px(20));
        style.setTop(percent(30));
    }),
        QPoint(10, 0));
    // With no left or top, the opposite offsets apply with their sign turned: 10% of 200 moves the
    // box 20 to the left, and the bottom offset moves it 5 up.
    EXPECT_EQ(offset([](RenderStyle& style) {
        style.setRight(percent(10));
        style.setBottom(px(5));
    }),
        QPoint(-20, -5));
}

TEST(BoxModel, AnOverConstrainedBlockKeepsToTheStartOfItsContainingBlock)
{
    // The page is 800 wide. The first box has a direction of its own but lies in a left-to-right
    // block, so it stays at 0. In a right-to-left block it ends at the right edge, at 800 - 100 =
    // 700, and its right margin of 5 brings it to 695.
    const struct {
        const char* body;
        QRect box;
    } cases[] = {
        { "<div id=t dir=rtl style='width:100px'>a</div>", { 0, 0, 100, 10 } },
        { "<div dir=rtl><div id=t dir=ltr style='width:100px'>a</div></div>", { 700, 0, 100, 10 } },
        { "<div dir=rtl><div id=t dir=ltr style='width:100px; margin:0 5px'>a</div></div>", { 695, 0, 100, 10 } },
    };
    for (const auto& [body, box] : cases) {
        const Page page(u"<body style='margin:0'>"_s + QString::fromUtf8(body));
        EXPECT_EQ(page.box("t"), box) << body;
    }
    const Page root(u"<html dir=rtl style='width:100px'><body style='margin:0'><div id=t>a</div>"_s);
    EXPECT_EQ(root.box("t"), QRect(700, 0, 100, 10)) << "The root element's containing block has its direction.";
}

TEST(BoxModel, AStaticPositionCountsEachBorderOnce)
{
    // The holder's border of 3 puts its content at 3, 3, and counting it twice would give 6. A
    // line or paragraph before the box adds 10 down the page. With direction:rtl on the box
    // itself, its right edge meets the content's right edge at 103, so a picture 20 wide starts at
    // 83; an inner border of 3 makes that 80.
    const struct {
        const char* body;
        QRect box;
    } cases[] = {
        { "<img id=t style='position:absolute' width=20 height=20>", { 3, 3, 20, 20 } },
        { "<p>a</p><img id=t style='position:absolute' width=20 height=20>", { 3, 13, 20, 20 } },
        { "<p>a</p><p id=t style='position:absolute'>b</p>", { 3, 13, 10, 10 } },
        { "<div style='margin-left:5px'><img id=t style='position:absolute' width=20 height=20></div>",
            { 8, 3, 20, 20 } },
        // An inline element has no position of its own.
        { "<span><img id=t style='position:absolute' width=20 height=20></span>", { 3, 3, 20, 20 } },
        // It stands below the line that holds what comes before it, as after a text.
        { "<span>a</span><img id=t style='position:absolute' width=20 height=20>", { 3, 13, 20, 20 } },
        { "a<img id=t style='position:absolute' width=20 height=20>", { 3, 13, 20, 20 } },
        // From right to left, the box ends where its parent's content does.
        { "<img id=t style='position:absolute; direction:rtl' width=20 height=20>", { 83, 3, 20, 20 } },
        { "<div style='margin-right:5px'><img id=t style='position:absolute; direction:rtl' width=20 height=20></div>",
            { 78, 3, 20, 20 } },
        // The box stands inside the border of the block that holds it.
        { "<div style='border:3px solid'><div id=t style='position:absolute'>b</div></div>", { 6, 6, 10, 10 } },
        { "<div style='border:3px solid'><span><img id=t style='position:absolute' width=20 height=20></span></div>",
            { 6, 6, 20, 20 } },
        { "<div style='border:3px solid'><img id=t style='position:absolute; direction:rtl' width=20 height=20></div>",
            { 80, 6, 20, 20 } },
        // After a line break, the box starts the next line.
        { "a<br><img id=t style='position:absolute' width=20 height=20>b", { 3, 13, 20, 20 } },
        { "a<br><br><img id=t style='position:absolute' width=20 height=20>", { 3, 23, 20, 20 } },
        { "<div style='border:3px solid'>a<br><img id=t style='position:absolute' width=20 height=20></div>",
            { 6, 16, 20, 20 } },
    };
    for (const auto& [body, box] : cases) {
        const Page page(u"<style>p { margin:0 }</style><body style='margin:0'>"
                        "<div style='position:relative; border:3px solid; width:100px'>"_s
            + QString::fromUtf8(body) + u"</div>"_s);
        EXPECT_EQ(page.box("t"), box) << body;
    }
}

TEST(BoxModel, AStaticPositionLiesInsideThePaddingOfTheBlockThatHeldTheBox)
{
    // Border and padding put the content at 3 + 7 = 10 and 3 + 4 = 7, and its right edge at 110.
    // Each axis is settled by itself: top:0 moves the box to the padding edge at y 3 but leaves x
    // at 10, and left:0 does the reverse. The paddings differ on all four sides, so a mixed-up
    // side shows. In the inner block, right to left, the box starts at 110 - 2 - 6 - 20 = 82.
    const struct {
        const char* body;
        QRect box;
    } cases[] = {
        { "<img id=t style='position:absolute' width=20 height=20>", { 10, 7, 20, 20 } },
        { "<div id=t style='position:absolute; top:0'>b</div>", { 10, 3, 10, 10 } },
        { "<div id=t style='position:absolute; left:0'>b</div>", { 3, 7, 10, 10 } },
        { "<span>a</span><img id=t style='position:absolute' width=20 height=20>", { 10, 17, 20, 20 } },
        { "<p>a</p><img id=t style='position:absolute' width=20 height=20>", { 10, 17, 20, 20 } },
        { "a<br><img id=t style='position:absolute' width=20 height=20>", { 10, 17, 20, 20 } },
        { "<div style='border:2px solid; padding:1px 5px'><img id=t style='position:absolute' width=20 "
          "height=20></div>",
            { 17, 10, 20, 20 } },
        { "<img id=t style='position:absolute; direction:rtl' width=20 height=20>", { 90, 7, 20, 20 } },
        { "<div style='border:2px solid; padding:0 6px'><img id=t style='position:absolute; direction:rtl' width=20 "
          "height=20></div>",
            { 82, 9, 20, 20 } },
        // An inline element ends its lines where the block that holds it does.
        { "<span>a<img id=t style='position:absolute; direction:rtl' width=20 height=20></span>", { 90, 17, 20, 20 } },
        { "<div style='padding-right:5px'><span>a<img id=t style='position:absolute; direction:rtl' width=20 "
          "height=20></span></div>",
            { 85, 17, 20, 20 } },
    };
    for (const auto& [body, box] : cases) {
        const Page page(u"<style>p { margin:0 }</style><body style='margin:0'>"
                        "<div style='position:relative; border:3px solid; padding:4px 9px 6px 7px; width:100px'>"_s
            + QString::fromUtf8(body) + u"</div>"_s);
        EXPECT_EQ(page.box("t"), box) << body;
    }
}

// Offsets down the page count from the padding edge of the containing block, whether its height is given or found from
// its content: the box keeps off the block's bottom border.
TEST(BoxModel, OffsetsDownThePageCountFromThePaddingEdge)
{
    // The padding box runs from y 3 to 41, as 30 of content and twice 4 of padding make 38.
    // Percentages refer to these 38 and not to the 30, so 50% is 19. With bottom:0 a height of 10
    // starts at 31; measured from the outer edge of the border it would be 36.
    const struct {
        const char* style;
        QRect box;
    } cases[] = {
        { "bottom:0; height:10px", { 3, 31, 20, 10 } },
        { "bottom:50%; height:10px", { 3, 12, 20, 10 } },
        { "top:100%; height:10px", { 3, 41, 20, 10 } },
        { "top:0; bottom:0", { 3, 3, 20, 38 } },
        { "top:50%; bottom:0", { 3, 22, 20, 19 } },
        { "bottom:2px; margin-bottom:3px; height:10px", { 3, 26, 20, 10 } },
        { "top:0; height:50%", { 3, 3, 20, 19 } },
    };
    const QString block = u"<body style='margin:0'><div style='position:relative; border:3px solid; "
                          "border-bottom-width:5px; padding:4px; width:100px%1'><div style='height:30px'></div>"
                          "<div id=t style='position:absolute; left:0; width:20px; %2'></div></div>"_s;
    for (const auto& [style, box] : cases) {
        // An empty string leaves the height automatic. The given 30px equals the height of the
        // content, so both rounds must yield the same rectangles.
        for (const char* height : { "", "; height:30px" }) {
            const Page page(block.arg(QLatin1StringView(height), QLatin1StringView(style)));
            EXPECT_EQ(page.box("t"), box) << style << height;
        }
    }
}

TEST(BoxModel, AStaticPositionPassesOverTheFloatsBeforeTheBox)
{
    // A float takes no room in the flow, so the box goes neither below its 40 pixels nor beside
    // its 30. It stands at x 3, right under the paragraph if there is one: 3 + 10 = 13. An
    // absolutely positioned box in between takes no room either, so in the last case both such
    // boxes share that place.
    const struct {
        const char* body;
        QRect box;
    } cases[] = {
        { "<p>a</p><div style='float:left; width:30px; height:40px'></div><div id=t style='position:absolute'>b</div>",
            { 3, 13, 10, 10 } },
        { "<div style='float:left; width:30px; height:40px'></div><div id=t style='position:absolute'>b</div>",
            { 3, 3, 10, 10 } },
        { "<p>a</p><div style='float:left; width:30px; height:40px'></div>"
          "<div style='position:absolute'>c</div><div id=t style='position:absolute'>b</div>",
            { 3, 13, 10, 10 } },
    };
    for (const auto& [body, box] : cases) {
        const Page page(u"<style>p { margin:0 }</style><body style='margin:0'>"
                        "<div style='position:relative; border:3px solid; width:100px'>"_s
            + QString::fromUtf8(body) + u"</div>"_s);
        EXPECT_EQ(page.box("t"), box) << body;
    }
}

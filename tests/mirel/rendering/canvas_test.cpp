// What the root, the document element and the body do together with a view.
#include "mirel/rendering/renderroot.h"
#include "mirel/rendering/renderwidget.h"
#include "tests/mirel/rendering/rendertree.h"
#include "tests/support/images.h"
#include "tests/support/page.h"
#include "tests/support/wait.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace mirel;
using namespace Test;
using namespace Qt::StringLiterals;

namespace {

// A renderer around a bare QWidget, which lets the Widgets tests watch how the render tree moves,
// hides and deletes a widget without a form control or frame being involved.
class PlainWidget : public RenderWidget {
public:
    explicit PlainWidget(MirelView* view)
        : RenderWidget(view)
    {
        // The widget is a child of the viewport, so the position that the tests read from it is in
        // viewport coordinates. Its 30 by 20 size is not empty, so a later size of 0 by 0 can be
        // told from it.
        setQWidget(new QWidget(view->viewport()));
        widget()->resize(30, 20);
    }

    // There are no children to lay out: the renderer works out its own size and marks itself as
    // done.
    void layout() override
    {
        calcSize();
        setLayouted();
    }
};

// Hangs a new renderer straight into the render tree under the element's renderer, with no DOM
// node made for it. The element must exist and have a renderer, so it must not be display:none.
// The layout at the end means that callers get a renderer that has been through layout once.
PlainWidget* appendWidget(const Page& page, const char* id)
{
    auto* renderer = new PlainWidget(page.view());
    renderer->setStyle(makeRef<RenderStyle>());
    page.element(id)->renderer()->addChild(renderer);
    page.document()->updateLayout();
    return renderer;
}

} // namespace

// The first pixel lies in the body's 10px strip, the second far below it, where just the canvas
// paints. With a red body alone both are red; with a blue document element too, the body keeps its
// red and the canvas is blue; with the document element alone, blue shows through the body.
TEST(Canvas, TakesTheBackgroundOfTheDocumentElementOrElseOfTheBody)
{
    const struct {
        const char *sheet, *inBody, *belowBody;
    } cases[] = {
        { "body { background: red }", "#ff0000", "#ff0000" },
        { "html { background: blue } body { background: red }", "#ff0000", "#0000ff" },
        { "html { background: blue }", "#0000ff", "#0000ff" },
    };
    Page page;
    for (const auto& [sheet, inBody, belowBody] : cases) {
        // Without the margin the strip starts at the top left corner, so (5,5) is inside the
        // body's box.
        page.load(u"<style>%1</style><body style='margin:0'><div style='height:10px'></div>"_s.arg(sheet));
        EXPECT_EQ(page.pixel(5, 5), inBody) << sheet;
        EXPECT_EQ(page.pixel(799, 599), belowBody) << sheet;
    }
}

// A picture lent by the body to the canvas, or by a row or row group to its cells, is placed against the padding box
// of the box that paints it.
TEST(Canvas, ABorrowedBackgroundIsPlacedAgainstThePaintingBox)
{
    writeFile(u"square.png"_s, plainImage(20, 20, Qt::blue));
    // Each point tells the right origin from a likely wrong one. A body's picture on the canvas
    // covers 0 to 19, so (22,22) is yellow, though the body's own padding box starts at 8+10=18.
    // With a 5px border on the document element the picture covers 5 to 24. A bordered row adds no
    // offset, so (23,23) is white, while a cell's own 6px border moves the picture to 6 to 25 and
    // makes it blue.
    const struct {
        const char* html;
        int x, y;
        const char* color;
    } cases[] = {
        { "<body style='margin:8px; border:10px solid lime; background:yellow url(square.png) no-repeat'>", 3, 3,
            "#0000ff" },
        { "<body style='margin:8px; border:10px solid lime; background:yellow url(square.png) no-repeat'>", 22, 22,
            "#ffff00" },
        { "<html style='border:5px solid red; background:yellow url(square.png) no-repeat'><body>", 2, 2, "#ff0000" },
        { "<html style='border:5px solid red; background:yellow url(square.png) no-repeat'><body>", 6, 6, "#0000ff" },
        { "<html style='border:5px solid red; background:yellow url(square.png) no-repeat'><body>", 26, 26, "#ffff00" },
        { "<body style='margin:0'><table style='border-spacing:0' cellpadding=0>"
          "<tr style='border:6px solid red; background:url(square.png) no-repeat'><td style='width:40px; height:40px'>",
            2, 2, "#0000ff" },
        { "<body style='margin:0'><table style='border-spacing:0' cellpadding=0>"
          "<tr style='border:6px solid red; background:url(square.png) no-repeat'><td style='width:40px; height:40px'>",
            23, 23, "#ffffff" },
        { "<html style='border:5px solid red'>"
          "<body style='margin:8px; border:10px solid lime; background:yellow url(square.png) no-repeat'>",
            6, 6, "#0000ff" },
        { "<html style='border:5px solid red'>"
          "<body style='margin:8px; border:10px solid lime; background:yellow url(square.png) no-repeat'>",
            26, 26, "#ffff00" },
        { "<body style='margin:0'><table style='border-spacing:0' cellpadding=0>"
          "<tbody style='border:6px solid red; background:url(square.png) no-repeat'><tr>"
          "<td style='width:40px; height:40px'>",
            2, 2, "#0000ff" },
        { "<body style='margin:0'><table style='border-spacing:0' cellpadding=0>"
          "<tr style='background:url(square.png) no-repeat'><td style='border:6px solid red; width:40px; height:40px'>",
            23, 23, "#0000ff" },
    };
    Page page;
    for (const auto& [html, x, y, color] : cases) {
        // The tags are left open, so this block lands inside the body or the cell and gives it the
        // height that the tested points need.
        page.load(QString::fromUtf8(html) + u"<div style='height:50px'></div>"_s);
        EXPECT_EQ(page.pixel(x, y), color) << html << ' ' << x << ',' << y;
    }
}

// Nothing of a spacer's frame is drawn, yet its animation goes on from it wherever its picture or background is
// painted: it plays once, from a transparent frame to a blue one.
TEST(Canvas, AnAnimatedSpacerGoesOnWhereverItsPlaceIsPainted)
{
    writeFile(u"spacer.gif"_s,
        QByteArray::fromHex("474946383961 0100 0100 800000 ff0000 0000ff"
                            "21f90401000000 00 2c0000000001000100 00 0202440100"
                            "21f90400000000 00 2c0000000001000100 00 02024c0100 3b"));
    // The boxes that can paint the picture: replaced elements, a block, an inline, a row, a row
    // group, a cell, the body and the document element. Each covers the point (2,2) that is polled
    // below.
    const char* const cases[] = {
        "<body style='margin:0'><img src=spacer.gif width=20 height=20>",
        "<body style='margin:0'><input type=image src=spacer.gif width=20 height=20>",
        "<body style='margin:0'><div style='background:url(spacer.gif); height:20px'></div>",
        "<body style='margin:0'><span style='background:url(spacer.gif)'>&nbsp;&nbsp;</span>",
        "<body style='margin:0'><table cellspacing=0><tr style='background:url(spacer.gif)'><td width=20 height=20>",
        "<body style='margin:0'><table cellspacing=0><tbody style='background:url(spacer.gif)'><td width=20 height=20>",
        "<body style='margin:0'><table cellspacing=0><td style='background:url(spacer.gif)' width=20 height=20>",
        "<body style='background:url(spacer.gif)'>",
        "<html style='background:url(spacer.gif)'><body>",
    };
    for (const char* html : cases) {
        Page page;
        page.load(QString::fromUtf8(html));
        // The animation ends on its blue frame, so polling cannot miss it. A painter that dropped
        // the animation at the transparent frame would make the wait fail.
        EXPECT_TRUE(waitUntil([&] { return page.pixel(2, 2) == "#0000ff"_L1; })) << html;
    }
}

TEST(Canvas, ReachesDownToPositionedContent)
{
    const Page page(u"<body><div style='position:absolute; top:2000px; width:10px; height:30px'></div>"_s);
    // The positioned box adds nothing to the height of the body, yet the scrollable height must
    // include its bottom edge: 2000+30.
    EXPECT_EQ(page.view()->contentsHeight(), 2030);
}

TEST(Canvas, FixedBoxesAndBackgroundsStayInViewWhileScrolling)
{
    writeFile(u"dot.png"_s, plainImage(4, 4, Qt::blue));
    const Page page(
        u"<body style='margin:0; background:white url(dot.png) no-repeat fixed 100% 100%'>"
        "<div style='height:5000px'></div>"
        "<div id=f style='position:fixed; left:0; top:20px; width:9px; height:9px; background:red'></div>"_s);
    // From here the two kinds of coordinates differ by 1000: box() answers in the document's, so
    // the fixed box is at 1000+20, while pixel() takes the view's, where the box still covers 20
    // to 28.
    page.view()->setContentsPos(0, 1000);
    EXPECT_EQ(page.box("f"), QRect(0, 1020, 9, 9));
    EXPECT_EQ(page.pixel(4, 24), "#ff0000");
    // At 100% 100% the 4px picture touches the bottom right corner of the 800 by 600 view and
    // covers 796 to 799 by 596 to 599. The next point, at 590, is above it and shows plain white.
    EXPECT_EQ(page.pixel(797, 597), "#0000ff");
    EXPECT_EQ(page.pixel(797, 590), "#ffffff");
}

TEST(Canvas, APercentageHeightInTheBodyFollowsTheView)
{
    const Page page(u"<body><p>text</p><img id=i style='width:10px; height:50%'>"_s);
    // The body has no height of its own, so the percentage is taken from the view: half of 600
    // here, and half of 200 after the resize.
    EXPECT_EQ(page.box("i").height(), 300);
    page.view()->resize(800, 200);
    EXPECT_TRUE(waitUntil([&] { return page.box("i").height() == 100; }));
}

TEST(Canvas, AnOffsetFromTheBottomOfTheDocumentCountsFromTheView)
{
    // The containing block is as tall as the view or the content, whichever is taller. With 50px
    // of content, bottom:10px and a height of 40px give 600-10-40=550, and 10% gives 60px at 540.
    // With 1000px of content, the 10px box ends at 1000 and starts at 990.
    const struct {
        const char* content;
        const char* style;
        QRect box;
    } cases[] = {
        { "50px", "bottom:10px; height:40px", { 0, 550, 20, 40 } },
        { "50px", "top:50%; height:20px", { 0, 300, 20, 20 } },
        { "50px", "top:0; bottom:0", { 0, 0, 20, 600 } },
        { "50px", "bottom:0; height:10%", { 0, 540, 20, 60 } },
        { "1000px", "bottom:0; height:10px", { 0, 990, 20, 10 } },
    };
    for (const auto& [content, style, box] : cases) {
        const Page page(u"<body style='margin:0'><div style='height:%1'></div>"
                        "<div id=t style='position:absolute; left:0; width:20px; %2'></div>"_s.arg(
                            QLatin1StringView(content), QLatin1StringView(style)));
        EXPECT_EQ(page.box("t"), box) << content << " " << style;
    }
    // A document element positioned relatively is the containing block itself, which ends with the content.
    const Page relative(u"<html style='position:relative'><body style='margin:0'><div style='height:50px'></div>"
                        "<div id=t style='position:absolute; left:0; bottom:0; width:20px; height:10px'></div>"_s);
    // The content is 50px tall, so a 10px box at its bottom starts at 40; counted from the view it
    // would be at 590.
    EXPECT_EQ(relative.box("t"), QRect(0, 40, 20, 10));
    // A picture and a table have their heights their own ways.
    for (const char* box : { "<img id=t width=20 height=40 style='position:absolute; bottom:10px'>",
             "<table id=t cellspacing=0 cellpadding=0 style='position:absolute; bottom:10px'>"
             "<tr><td style='width:20px; height:40px'></td></tr></table>" }) {
        const Page page(u"<body style='margin:0'><div style='height:50px'></div>"_s + QLatin1StringView(box));
        EXPECT_EQ(page.box("t"), QRect(0, 550, 20, 40)) << box;
    }

    // The content keeps its height through the resize, so the box moves just because the view's
    // height changed: 200-10-40=150.
    const Page page(u"<body style='margin:0'><p>text</p>"
                    "<div id=t style='position:absolute; bottom:10px; height:40px'></div>"_s);
    page.view()->resize(800, 200);
    EXPECT_TRUE(waitUntil([&] { return page.box("t").y() == 150; })) << page.box("t").y();
}

TEST(Canvas, APercentagePaddingOfAFixedWidthFollowsTheView)
{
    // A percentage padding, even at the top, is taken from the width of the containing block: 80
    // of 800, then 40 of 400. The box's own width stays 10px, so a layout that skips boxes of
    // unchanged width would leave the old padding. With no content, the height is the padding
    // alone.
    const Page page(u"<body style='margin:0'><div id=a style='width:10px; padding-top:10%'></div>"_s);
    EXPECT_EQ(page.box("a").height(), 80);
    page.view()->resize(400, 600);
    EXPECT_TRUE(waitUntil([&] { return page.box("a").height() == 40; }));
}

TEST(Canvas, ARunOfPositionedBoxesStartsBelowTheFlow)
{
    // The paragraphs have no offsets, so each stays where the flow would have put it. None takes
    // up room, so the last one is also at 30, directly below the flow, and at 0 once that block is
    // gone.
    const Page page(u"<style>p { position:absolute; margin:0 }</style><body style='margin:0'>"
                    "<div id=flow style='height:30px'></div><p>a</p><p>b</p><p id=last>c</p>"_s);
    EXPECT_EQ(page.box("last").y(), 30);
    int exceptioncode = 0;
    page.element("flow")->parentNode()->removeChild(page.element("flow"), exceptioncode);
    EXPECT_EQ(page.box("last").y(), 0);
}

TEST(Canvas, AnArrivingPageIsLaidOutAgainAfterAPause)
{
    const Page page;
    QElapsedTimer clock;
    // Started before the page begins, so the time checked at the end spans both layouts.
    clock.start();
    // There is no end() after this, which keeps the page in its arriving state for the whole test.
    page.part()->begin();
    page.part()->write(u"<body><p>first</p>"_s);
    const RenderRoot* root = page.document()->renderRoot();
    ASSERT_TRUE(waitUntil([&] { return root->layouted(); }));
    // Lets work left over from the first layout run out, so that the next layout is due to the
    // second write.
    for (int i = 0; i < 10; ++i)
        runEventLoopTurn();

    page.part()->write(u"<p>second</p>"_s);
    ASSERT_FALSE(root->layouted());
    // The wait reads the flag and does not call updateLayout(), which would lay the page out at
    // once and hide the pause.
    EXPECT_TRUE(waitUntil([&] { return root->layouted(); }));
    EXPECT_GE(clock.elapsed(), 700);
}

// A paint of part of the view lays the page out; the rest is then painted with that part, not on a turn of its own.
TEST(Canvas, APartialPaintOfAnArrivingPageLeadsToOneMoreLayoutAtMost)
{
    const Page page;
    page.part()->begin();
    page.part()->write(u"<body><p>first</p>"_s);
    const RenderRoot* root = page.document()->renderRoot();
    ASSERT_TRUE(waitUntil([&] { return root->layouted(); }));
    for (int i = 0; i < 10; ++i)
        runEventLoopTurn();

    // Counted from here, so the first layout does not matter.
    const int layouts = root->layoutCount();
    page.part()->write(u"<p>second</p>"_s);
    // Asks for a paint of a 10 by 10 corner, not of the whole view. The writes in the loop then
    // keep making the layout stale, turn after turn.
    page.view()->viewport()->update(0, 0, 10, 10);
    for (int i = 0; i < 10; ++i) {
        runEventLoopTurn();
        page.part()->write(u"<p>more</p>"_s);
    }
    // Without this lower bound the test would also pass if the partial paint laid nothing out. The
    // upper bound leaves room for one further layout, however many of the ten writes came after
    // the first.
    EXPECT_GE(root->layoutCount(), layouts + 1);
    EXPECT_LE(root->layoutCount(), layouts + 2);
}

// A change to what has been laid out already, as when each checked radio button unchecks the one before.
TEST(Canvas, ChangesWhileThePageArrivesWaitForItsPacedLayout)
{
    const Page page;
    page.part()->begin();
    page.part()->write(u"<body><p id=p>first</p>"_s);
    const RenderRoot* root = page.document()->renderRoot();
    ASSERT_TRUE(waitUntil([&] { return root->layouted(); }));

    const int layouts = root->layoutCount();
    for (int i = 0; i < 10; ++i) {
        // The colour alternates, so every turn brings a real change of style. The last one, for i
        // = 9, is red, which is what the final check expects.
        page.element("p")->setAttribute(DOM::AttrId::Style, i % 2 ? "color: red" : "color: blue");
        runEventLoopTurn();
    }
    EXPECT_LE(root->layoutCount(), layouts + 1);
    // Forces the waiting change through now, without depending on when the paced layout comes.
    page.document()->updateLayout();
    EXPECT_EQ(page.element("p")->renderer()->style()->color(), QColor(Qt::red)) << "it waits, but is not lost";
}

TEST(Widgets, FollowTheirBoxesWithoutBeingPainted)
{
    const Page page(u"<body style='margin:0'><div id=gap></div><div id=host></div>"_s);
    PlainWidget* renderer = appendWidget(page, "host");
    EXPECT_TRUE(renderer->widget()->isVisible());

    // Pushes the host down to 3000, far below the 600px view, so no paint of the visible part can
    // be what moves the widget.
    page.element("gap")->renderer()->setStyle(blockStyle([](RenderStyle& style) { style.setHeight(px(3000)); }));
    EXPECT_TRUE(waitUntil([&] { return renderer->widget()->y() == 3000; }));

    const Ref<RenderStyle> hidden = makeRef<RenderStyle>();
    hidden->setVisiblity(EVisiblity::Hidden);
    // Visibility is changed after the move, while the widget is still out of view, so hiding it
    // cannot depend on a paint either.
    renderer->setStyle(hidden);
    EXPECT_TRUE(waitUntil([&] { return renderer->widget()->isHidden(); }));
}

TEST(Widgets, ARendererOutlivesItsDetachingWhileHeld)
{
    const Page page(u"<div id=host></div>"_s);
    Ref<PlainWidget> held = appendWidget(page, "host");
    // The weak pointer shows that the renderer counts as gone once it is detached, even though the
    // reference held here keeps its memory.
    const WeakPtr<RenderObject> watched = held.get();
    const QPointer<QWidget> widget = held->widget();

    held->detach();
    // Detaching hides the widget but does not delete it yet; that follows when the last reference
    // is dropped below. The deletion may come on a later turn of the event loop, hence the wait.
    EXPECT_TRUE(widget->isHidden());
    EXPECT_EQ(watched.get(), nullptr);
    held = nullptr;
    EXPECT_TRUE(waitUntil([&] { return widget.isNull(); }));
}

TEST(Widgets, ARendererForgetsAWidgetDeletedFromOutside)
{
    const Page page(u"<div id=host></div>"_s);
    PlainWidget* renderer = appendWidget(page, "host");
    // Deletes the widget behind the renderer's back. Both calls that follow must cope with its
    // absence, and the size falls from 30 by 20 to nothing.
    delete renderer->widget();
    renderer->updateSize();
    page.document()->updateLayout();
    EXPECT_EQ(renderer->size(), QSize(0, 0));
}

// A change that leaves the layout as it was, as to an element that is not shown, must not hold back the content after.
TEST(Canvas, AChangeThatLaysNothingOutLeavesTheArrivingPagePaced)
{
    const Page page;
    page.part()->begin();
    page.part()->write(u"<body><p>first</p><p id=p style='display:none'>hidden</p>"_s);
    const RenderRoot* root = page.document()->renderRoot();
    ASSERT_TRUE(waitUntil([&] { return root->layouted(); }));

    // The element is not shown and no rule matches the class, so its style is worked out again
    // with nothing to lay out.
    page.element("p")->setAttribute(DOM::AttrId::Class, "c");
    // Waits for the pending style change to be handled on its own. Calling updateLayout() here
    // would do the work directly and bypass the pacing under test.
    ASSERT_TRUE(waitUntil([&] { return !page.element("p")->changed(); }));
    // This content does need a layout, which must still come by itself after the change that
    // needed none.
    page.part()->write(u"<p>second</p>"_s);
    EXPECT_TRUE(waitUntil([&] { return root->layouted(); }));
}

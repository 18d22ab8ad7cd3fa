#include "mirel/css/stylesheetlistimpl.h"
#include "mirel/dom-core/eventid.h"
#include "mirel/dom-core/textimpl.h"
#include "mirel/dom-core/walkcounter.h"
#include "mirel/rendering/renderobject.h"
#include "tests/support/handles.h"
#include "tests/support/images.h"
#include "tests/support/page.h"

#include <gtest/gtest.h>

#include <functional>

using namespace DOM;
using namespace Test;
using namespace Qt::StringLiterals;

namespace {

NodeImpl::MouseEvent hitTest(const Page& page, int x, int y, bool updatesState = true)
{
    NodeImpl::MouseEvent event(Qt::NoButton, NodeImpl::MouseEventType::Move);
    event.updatesState = updatesState;
    page.document()->prepareMouseEvent(x, y, 0, 0, &event);
    return event;
}

// Stands for an element whose detach() runs a script, as a frame's does.
class DetachHook : public ElementImpl {
public:
    DetachHook(DocumentPtr* document, std::function<void()> script)
        : ElementImpl(document, TagId::Span)
        , m_script(std::move(script))
    {
    }

    void detach() override
    {
        if (const auto script = std::exchange(m_script, nullptr))
            script();
        ElementImpl::detach();
    }

private:
    std::function<void()> m_script;
};

} // namespace

TEST(Rendering, InsertedAndReshownBoxesKeepTheDocumentOrder)
{
    const Page page(u"<body id=body style='margin:0'><div>A</div><div id=b style='display:none'>B</div>"
                    "<script></script><div id=c>C</div>"_s);
    int code = 0;
    const Ref<ElementImpl> block = page.document()->createElement("div");
    block->setAttribute(AttrId::Id, "new");
    block->appendChild(page.document()->createTextNode("N"), code);
    page.element("body")->insertBefore(block, page.element("b"), code);
    page.element("b")->setAttribute(AttrId::Style, "display:block");
    page.document()->updateLayout();

    EXPECT_GT(page.box("new").top(), 0);
    EXPECT_GT(page.box("b").top(), page.box("new").top());
    EXPECT_GT(page.box("c").top(), page.box("b").top());
}

TEST(Rendering, TheTopmostBoxTakesTheHit)
{
    const Page page(u"<body style='margin:0'>"
                    "<div style='position:absolute; z-index:1; left:0; top:0'><a href=menu>menu</a></div>"
                    "<div><a href=under>lies under it</a></div>"
                    "<div id=cover style='position:absolute; left:100px; top:0; width:50px; height:20px'></div>"_s);
    const struct {
        int x;
        const char *node, *url;
    } cases[] = { { 5, "'menu'", "menu" }, { 70, "'lies under it'", "under" }, { 110, "div", "" } };
    for (const auto& [x, node, url] : cases) {
        const NodeImpl::MouseEvent hit = hitTest(page, x, 5);
        EXPECT_EQ(labelOf(hit.innerNode.get()), node);
        EXPECT_EQ(textOf(hit.url), url);
    }

    // A negative z-index orders the box among the others of its block, which are all painted over the flow.
    const Page below(u"<style>a { position: absolute; top: 0; width: 50px; height: 20px }</style>"
                     "<body style='margin:0'><a href=minus style='z-index:-1; left:0'></a>"
                     "<div><a href=flow style='position:static; display:block; width:300px'>in the flow</a></div>"
                     "<a href=one style='z-index:-1; left:200px'></a><a href=two style='z-index:-2; left:220px'></a>"
                     "<div style='position:absolute; z-index:-3; left:100px; top:0'><div style='float:left'>"
                     "<a href=float style='position:static; display:block'></a></div></div>"_s);
    const struct {
        int x;
        const char* url;
    } negative[] = { { 2, "minus" }, { 45, "minus" }, { 102, "float" }, { 170, "flow" }, { 202, "one" }, { 245, "one" },
        { 260, "two" } };
    for (const auto& [x, url] : negative)
        EXPECT_EQ(textOf(hitTest(below, x, 5).url), url) << x;

    // A z-index orders the boxes of one block, and its floats, which come first among the boxes of their z-index:
    // those inside a positioned box are painted with it, where it lies among the others. A fixed box is painted after
    // all that the page holds, the fixed box around it included.
    const Page nested(
        u"<style>a { position: absolute; top: 0; width: 50px; height: 20px }</style><body style='margin:0'>"
        "<div style='position:absolute; z-index:1; left:0; top:0'><a href=inner style='z-index:10'></a>"
        "</div><a href=higher style='z-index:2; left:25px'></a>"
        "<div style='position:absolute; z-index:-1; left:100px; top:0'><a href=raised style='z-index:5'>"
        "</a></div><a href=auto style='left:125px'></a>"
        "<div style='position:absolute; z-index:1; left:200px; top:0'><a href=deep style='z-index:10'>"
        "</a></div><a href=equal style='z-index:1; left:225px'></a>"
        "<div style='position:fixed; left:300px; top:0'><div style='position:absolute; z-index:-1'>"
        "<a href=fixed></a></div></div><a href=over style='z-index:3; left:325px'></a>"
        "<div style='position:absolute; left:400px; top:0'><a href=behind style='z-index:-1'></a>"
        "<div style='float:left'><a href=floated style='position:static; display:block'></a></div></div>"
        "<div style='position:fixed; left:500px; top:0'><div style='position:absolute; z-index:1'>"
        "<a href=held style='position:static; display:block'></a><a href=nested style='position:fixed; "
        "left:525px'></a></div></div>"
        "<div style='position:absolute; left:600px; top:0'><a href=badge></a><div style='float:left'>"
        "<a href=beside style='position:static; display:block; width:80px'></a></div></div>"_s);
    const struct {
        int x;
        const char* url;
    } stacked[] = { { 5, "inner" }, { 30, "higher" }, { 105, "raised" }, { 130, "auto" }, { 205, "deep" },
        { 230, "equal" }, { 330, "fixed" }, { 360, "over" }, { 405, "floated" }, { 505, "held" }, { 530, "nested" },
        { 605, "badge" }, { 660, "beside" } };
    for (const auto& [x, url] : stacked)
        EXPECT_EQ(textOf(hitTest(nested, x, 5).url), url) << x;

    // Boxes of one z-index are painted in the order in which they came: a fixed box inside another comes once the
    // outer one is laid out, after the fixed boxes of the page.
    const Page arrival(u"<style>div, a { position: fixed; top: 0; width: 50px; height: 20px }</style>"
                       "<body style='margin:0'><div style='left:0'><a href=inner style='left:100px'></a></div>"
                       "<div style='left:100px'><a href=later style='position:static; display:block'></a></div>"_s);
    EXPECT_EQ(textOf(hitTest(arrival, 105, 5).url), "inner");

    // A relatively positioned block is painted in the flow around it, its positioned boxes over its own content but
    // under what follows it; a float that hangs out of it is painted over that, by the block around it.
    const Page relative(
        u"<style>a { display: block; height: 20px; width: 300px }</style><body style='margin:0'>"
        "<div style='position:relative'><a href=child style='position:absolute; height:60px'></a>"
        "<a href=own></a></div><div style='position:relative; width:100px'><a href=next style='width:100px'></a>"
        "</div><a href=static style='width:50px'></a><div style='position:relative'>"
        "<div style='float:left'><a href=float style='width:50px; height:40px'></a></div></div>"
        "<a href=after></a>"_s);
    const struct {
        int x, y;
        const char* url;
    } inFlow[] = { { 5, 5, "child" }, { 5, 25, "next" }, { 150, 25, "child" }, { 5, 45, "static" },
        { 150, 45, "child" }, { 5, 65, "float" }, { 150, 65, "after" } };
    for (const auto& [x, y, url] : inFlow)
        EXPECT_EQ(textOf(hitTest(relative, x, y).url), url) << x << ',' << y;
    // The page paints its own positioned boxes after its flow, over those that a relative block paints with it,
    // whichever comes first.
    for (const bool pageBoxFirst : { true, false }) {
        const QString pageBox = u"<a href=page style='position:absolute; top:0; display:block; width:100px; "
                                "height:40px; z-index:-1'></a>"_s;
        const QString block = u"<div style='position:relative'><a href=menu style='position:absolute; z-index:5; "
                              "display:block; width:200px; height:60px'></a></div>"_s;
        const Page page(u"<body style='margin:0'>"_s + (pageBoxFirst ? pageBox + block : block + pageBox));
        EXPECT_EQ(textOf(hitTest(page, 50, 20).url), "page") << pageBoxFirst;
        EXPECT_EQ(textOf(hitTest(page, 150, 20).url), "menu") << pageBoxFirst;
        EXPECT_EQ(textOf(hitTest(page, 50, 50).url), "menu") << pageBoxFirst;
    }
    // A relative block in another is painted with the outer block's flow, under the outer block's positioned boxes.
    const Page inRelative(
        u"<body style='margin:0'><div style='position:relative'><a href=outer style='position:absolute; "
        "display:block; width:100px; height:60px'></a><div style='position:relative'><a href=inner "
        "style='position:absolute; display:block; width:200px; height:60px'></a></div></div>"_s);
    EXPECT_EQ(textOf(hitTest(inRelative, 50, 30).url), "outer");
    EXPECT_EQ(textOf(hitTest(inRelative, 150, 30).url), "inner");
    // The page paints a fixed box last, wherever it lies.
    const Page fixedInside(
        u"<body style='margin:0'><div style='position:relative'><a href=fixed style='position:fixed; "
        "display:block; width:100px; height:40px'></a></div><a href=flow style='display:block; "
        "width:300px; height:40px'></a>"_s);
    EXPECT_EQ(textOf(hitTest(fixedInside, 5, 5).url), "fixed");
    EXPECT_EQ(textOf(hitTest(fixedInside, 150, 5).url), "flow");
    // A float is painted after the flow around it, with the positioned boxes that it holds.
    for (const QString& floated : { u"<div style='float:left; position:relative; width:50px; height:20px'><div>"_s,
             u"<div style='float:left; width:50px; height:20px'><div style='position:relative'>"_s }) {
        const Page page(u"<body style='margin:0'>"_s + floated
            + u"<a href=raised style='position:absolute; display:block; width:100px; height:40px'></a></div></div>"
              "<a href=flow style='display:block; width:300px; height:40px'></a>"_s);
        EXPECT_EQ(textOf(hitTest(page, 75, 5).url), "raised") << floated;
        EXPECT_EQ(textOf(hitTest(page, 150, 5).url), "flow") << floated;
    }
    // A menu bar of floats holds the submenus, relatively positioned or not: the block after the bar is painted over
    // them, unless the floats hang out of the bar, which leaves them to the block around it, to be painted after all
    // that it holds, or a box around the bar places the submenus and paints them after all that it holds.
    const struct {
        const char *bar, *holder, *covered;
    } bars[] = { { "height:20px", "item", "content" }, { "height:20px; padding:0 1px", "inner", "content" },
        { "", "item", "sub" }, { "", "inner", "sub" }, { "height:20px", "page", "sub" },
        { "height:20px; position:relative", "item", "content" }, { "position:relative", "inner", "sub" } };
    for (const auto& [bar, holder, covered] : bars) {
        const std::string_view place = holder;
        const Page page(u"<style>.item { float: left; width: 50px } a { display: block; width: 120px; height: 20px } "
                        "#sub { position: absolute; top: 20px; left: 0 } #content { width: 100px; background: silver }"
                        "</style><body style='margin:0'><div style='"_s
            + QLatin1StringView(bar) + u"'><div class=item style='"_s
            + (place == "item" ? u"position:relative'>"_s : u"'>"_s)
            + (place == "inner" ? u"<div style='position:relative'>"_s : u"<div>"_s)
            + u"<a href=top></a><div id=sub><a href=sub></a></div></div></div>"_s
            + u"</div><div id=content><a href=content style='width:100px; height:40px'></a>"_s);
        EXPECT_EQ(textOf(hitTest(page, 50, 30).url), covered) << bar << holder;
        EXPECT_EQ(textOf(hitTest(page, 110, 30).url), "sub") << bar << holder;
    }
}

TEST(Rendering, WhatIsNotShownTakesNoHit)
{
    // A collapsed box is no more painted than a hidden one, nor is the text or the link inside it; a visible child
    // of either is.
    const Page page(u"<body style='margin:0'>"
                    "<div style='visibility:collapse;width:300px;height:20px'><a href=gone>gone</a></div>"
                    "<div style='visibility:hidden;width:300px;height:20px'><a href=away>away</a></div>"
                    "<div style='visibility:collapse'><a href=kept style='visibility:visible'>kept</a> not</div>"
                    "<a href=text style='visibility:collapse'><b style='visibility:visible'>shown</b></a>"_s);
    const struct {
        int y;
        const char *node, *url;
    } cases[] = { { 5, "body", "" }, { 25, "body", "" }, { 44, "'kept'", "kept" }, { 54, "'shown'", "" } };
    for (const auto& [y, node, url] : cases) {
        const NodeImpl::MouseEvent hit = hitTest(page, 5, y);
        EXPECT_EQ(labelOf(hit.innerNode.get()), node) << y;
        EXPECT_EQ(textOf(hit.url), url) << y;
    }
}

TEST(Rendering, HitsFollowCellsAnonymousBoxesAndRelativeOffsets)
{
    const Page page(u"<div>line</div>loose <b id=b>bold</b><table><tr><td height=80>a<td><i id=i>cell</i></table>"
                    "<span style='position:relative; left:200px; top:50px'><u id=u>moved</u></span>"_s);
    for (const char* id : { "b", "i", "u" }) {
        const QPoint point = page.element(id)->getRect().center();
        EXPECT_EQ(hitTest(page, point.x(), point.y()).innerNode, page.element(id)->firstChild()) << id;
    }
}

// Each relatively positioned box takes its offset once, from the box around it: the pointer over the text at the
// bottom of a deep row of them does not climb the row at every level.
TEST(Rendering, DeeplyNestedRelativeBoxesAreHitInGrowingTime)
{
    const auto climbsAt = [](int depth, const QString& offset) {
        QString markup = u"<body style='margin:0'>"_s;
        for (int i = 0; i < depth; ++i)
            markup += u"<span style='position:relative; "_s + offset + u"'>"_s;
        const Page page(markup + u"<b id=deep>x</b>"_s);
        const QPoint point = page.element("deep")->getRect().center();
        const uint64_t before = WalkCounter::climbs();
        EXPECT_EQ(hitTest(page, point.x(), point.y()).innerNode, page.element("deep")->firstChild()) << offset;
        return WalkCounter::climbs() - before;
    };
    for (const QString& offset : { u"left:1px; top:1px"_s, u"right:1px; bottom:1px"_s, u"left:1%; top:1%"_s }) {
        const uint64_t shallow = climbsAt(50, offset);
        const uint64_t deep = climbsAt(100, offset);
        EXPECT_LE(deep, 5 * shallow + 200) << offset;
    }
}

TEST(Rendering, AHoverRuleThatChangesTheDisplayHolds)
{
    const Page page(u"<style>a:hover { display: block }</style><body style='margin:0'><a id=a href=x>link</a>"_s);
    hitTest(page, 5, 5, false);
    EXPECT_TRUE(page.element("a")->renderer()->isInline());
    hitTest(page, 5, 5);
    EXPECT_FALSE(page.element("a")->renderer()->isInline());
    hitTest(page, 5, 300);
    EXPECT_TRUE(page.element("a")->renderer()->isInline());
}

TEST(Rendering, AnElementThatHoverHidesComesBack)
{
    const Page page(u"<style>a:hover { display: none }</style><body style='margin:0'><a id=a href=x>link</a>"_s);
    hitTest(page, 5, 5);
    EXPECT_FALSE(page.element("a")->renderer());
    hitTest(page, 5, 300);
    EXPECT_TRUE(page.element("a")->renderer());
}

TEST(Rendering, ThousandsOfSheetsAmongTheContentAllApply)
{
    const Page page(u"<style>p { height: 5px }</style><p>x</p>"_s.repeated(4000)
        + u"<style>p { height: 30px }</style><p id=last>x"_s);
    EXPECT_EQ(page.box("last").height(), 30);
}

TEST(Rendering, RectanglesAtTheOriginHaveASize)
{
    const Page page(u"<body style='margin:0'><div id=d style='width:70px; height:30px'><b id=b>four</b></div>"_s);
    EXPECT_EQ(page.element("d")->getRect(), QRect(0, 0, 70, 30));
    EXPECT_EQ(page.element("b")->getRect().width(), 40);
}

// Rows and row groups are placed by their cells, which the table places: they cover the whole places of their cells,
// however the content of each is aligned and whichever way the table runs.
TEST(Rendering, RowsAndRowGroupsSpanTheirCells)
{
    const auto box
        = [](int width, int height) { return u"<div style='width:%1px;height:%2px'></div>"_s.arg(width).arg(height); };
    const Page page(u"<body style='margin:0'><table cellspacing=0 cellpadding=0><tfoot id=f><tr><td>"_s + box(10, 5)
        + u"<thead id=h><tr><td>"_s + box(10, 20) + u"<tbody id=g><tr id=r><td>"_s + box(10, 10) + u"<td>"_s
        + box(20, 100) + u"<td rowspan=2>"_s + box(30, 10) + u"<tr id=s><td>"_s + box(10, 10) + u"</table>"_s
        + u"<table cellspacing=0 cellpadding=0 style=direction:rtl><tr id=t><td>"_s + box(10, 10) + u"<td>"_s
        + box(20, 10) + u"</table>"_s);
    EXPECT_EQ(page.element("h")->getRect(), QRect(0, 0, 10, 20));
    EXPECT_EQ(page.element("r")->getRect(), QRect(0, 20, 60, 110));
    EXPECT_EQ(page.element("s")->getRect(), QRect(0, 120, 10, 10));
    EXPECT_EQ(page.element("g")->getRect(), QRect(0, 20, 60, 110));
    EXPECT_EQ(page.element("f")->getRect(), QRect(0, 130, 10, 5));
    EXPECT_EQ(page.element("t")->getRect(), QRect(0, 135, 30, 10));
}

// Columns and their groups likewise cover the cells that stand in them, spans included.
TEST(Rendering, ColumnsAndColumnGroupsSpanTheirCells)
{
    const auto box
        = [](int width, int height) { return u"<div style='width:%1px;height:%2px'></div>"_s.arg(width).arg(height); };
    const Page page(u"<body style='margin:0'><table cellspacing=0 cellpadding=0><colgroup id=g><col id=a>"_s
        + u"<col id=b span=2></colgroup><col id=c><colgroup id=e span=3><tr><td>"_s + box(10, 10) + u"<td>"_s
        + box(20, 10) + u"<td>"_s + box(30, 10) + u"<td>"_s + box(40, 20) + u"<tr><td colspan=2>"_s + box(5, 5)
        + u"<td>"_s + box(30, 5) + u"</table>"_s + u"<table cellspacing=0 cellpadding=0 style=direction:rtl>"_s
        + u"<col id=r><tr id=rr><td>"_s + box(10, 10) + u"<td>"_s + box(20, 10) + u"</table>"_s);
    EXPECT_EQ(page.element("a")->getRect(), QRect(0, 0, 30, 25));
    EXPECT_EQ(page.element("b")->getRect(), QRect(0, 0, 60, 25));
    EXPECT_EQ(page.element("g")->getRect(), QRect(0, 0, 60, 25));
    EXPECT_EQ(page.element("c")->getRect(), QRect(60, 0, 40, 20));
    EXPECT_EQ(page.element("r")->getRect(), QRect(20, 25, 10, 10));
    // Past the last cell a column has no place but the table's.
    EXPECT_EQ(page.element("e")->getRect().topLeft(), QPoint(0, 0));

    // Until the table is laid out again after a change, its columns have no place but the table's either.
    int code = 0;
    page.element("rr")->parentNode()->removeChild(page.element("rr"), code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(page.element("r")->getRect().topLeft(), QPoint(0, 25));
    page.document()->updateLayout();
    EXPECT_EQ(page.element("r")->getRect().topLeft(), QPoint(0, 25));
}

TEST(Rendering, TheSelectionSearchPassesComments)
{
    const Page page(u"<body id=body style='margin:0'><b>one</b><i id=i>two</i>"_s);
    int code = 0;
    page.element("body")->insertBefore(page.document()->createComment("c"), page.element("i"), code);
    Ref<NodeImpl> node;
    int offset = -1;
    page.document()->findSelectionNode(41, 5, 0, 0, node, offset);
    EXPECT_EQ(labelOf(node.get()), "'two'");
    EXPECT_EQ(offset, 1);
}

TEST(Rendering, ScriptsThatRunWhileDetachingLeaveNoStrayRenderers)
{
    for (const bool reinsert : { false, true }) {
        const Page page(u"<body id=body><div id=outer><div id=inner>text</div></div>"_s);
        const Ref<ElementImpl> body = page.element("body"), outer = page.element("outer"),
                               inner = page.element("inner");
        int code = 0;
        const auto script = [&] { reinsert ? body->appendChild(inner, code) : body->removeChild(outer, code); };
        inner->insertBefore(makeRef<DetachHook>(body->docPtr(), script), inner->firstChild(), code);

        outer->removeChild(inner, code);
        page.document()->updateLayout();
        EXPECT_EQ(inner->renderer() != nullptr, reinsert);
        EXPECT_EQ(inner->lastChild()->renderer() != nullptr, reinsert);
    }
}

// The boxes of a page that goes as a whole leave without marking one another for a new layout, however long it is.
TEST(Rendering, TearingDownAPageMarksNothingForLayout)
{
    for (const int count : { 10, 80 }) {
        QString html = u"<body>"_s;
        for (int i = 0; i < count; ++i) {
            html
                += u"<p>one <b>two</b> three</p><table><tr><td>a<div>b</div>c</td><td>d</td></tr></table>"
                   "<span>e<div>f</div>g</span><div style='float:left'>h</div><div style='position:absolute'>i</div>"_s;
        }
        const Page page(html);
        page.document()->updateLayout();
        const uint64_t before = mirel::RenderObject::layoutMarks();
        page.document()->detach();
        EXPECT_EQ(mirel::RenderObject::layoutMarks() - before, 0u) << count;
        EXPECT_FALSE(page.document()->renderer());
        EXPECT_FALSE(page.element("body") && page.element("body")->renderer());
    }
}

// Boxes that arrive one by one at the bottom of a deep tree, in lists, tables, blocks and lines, climb to the root once
// between two layouts to mark it, not once each.
TEST(Rendering, BoxesAddedDeepInTheTreeMarkTheWayUpOnce)
{
    const auto marksAt = [](int depth, const char* tag, const char* parent) {
        const Page page(u"<div>"_s.repeated(depth) + QString::fromLatin1(parent));
        ElementImpl* box = page.element("box");
        const uint64_t before = mirel::RenderObject::layoutMarks();
        for (int i = 0; i < 100; ++i) {
            int code = 0;
            box->appendChild(page.document()->createElement(tag), code)
                ->appendChild(page.document()->createTextNode("x"), code);
            page.document()->updateRendering();
        }
        page.document()->updateLayout();
        EXPECT_TRUE(page.document()->renderer()->layouted());
        return mirel::RenderObject::layoutMarks() - before;
    };
    const struct {
        const char* tag;
        const char* parent;
    } cases[] = {
        { "li", "<ul id=box></ul>" },
        { "p", "<div id=box></div>" },
        { "b", "<p id=box></p>" },
        { "tr", "<table><tbody id=box></tbody></table>" },
    };
    for (const auto& [tag, parent] : cases) {
        const uint64_t shallow = marksAt(10, tag, parent);
        EXPECT_LE(marksAt(400, tag, parent), shallow + 2 * 400) << tag;
    }
}

// How deep a box lies, and whether in a table cell, is known without climbing to the root for each of many boxes that
// come into a deep tree and are measured there.
TEST(Rendering, BoxesDeepInTheTreeFindTheirDepthWithoutClimbing)
{
    const auto climbsAt = [](int depth, const QString& content) {
        const uint64_t before = WalkCounter::climbs();
        const Page page(u"<div>"_s.repeated(depth) + content);
        return WalkCounter::climbs() - before;
    };
    for (const QString& content : {
             u"<ul>"_s + u"<li>item"_s.repeated(200),
             u"<table><tr><td>"_s + u"<p>text"_s.repeated(200),
             u"<table><tr><td>"_s + u"<pre>a\nb</pre>"_s.repeated(200),
             u"<p>"_s + u"<b>bold</b> "_s.repeated(200),
         }) {
        const uint64_t shallow = climbsAt(10, content);
        EXPECT_LE(climbsAt(400, content), shallow + 2 * 400) << content.left(20).toStdString();
    }
}

// A field that leaves a long form finds another widget beside it to keep the marks of the boxes around it, however
// many boxes without one come before the fields, in a line or in blocks.
TEST(Rendering, FieldsTakenOutOneByOneLookOnlyBesideThem)
{
    const auto stepsFor = [](int count, const QString& before, const QString& field) {
        const Page page(u"<form><div id=d>"_s + before.repeated(count) + field.repeated(count) + u"</div></form>"_s);
        ElementImpl* fields = page.element("d");
        const uint64_t steps = WalkCounter::steps();
        for (int i = 0; i < count; ++i) {
            int code = 0;
            fields->removeChild(fields->lastChild(), code);
        }
        const uint64_t taken = WalkCounter::steps() - steps;
        page.document()->updateLayout();
        EXPECT_EQ(fields->renderer()->containsWidget(), false);
        EXPECT_EQ(fields->renderer()->parent()->containsWidget(), false);
        return taken;
    };
    for (const auto& [before, field] : { std::pair(u"<span>text</span> "_s, u"<input>"_s),
             std::pair(u"<p>text</p>"_s, u"<div><select><option>a</select></div>"_s),
             std::pair(u"<b>text</b><br>"_s, u"<textarea></textarea>"_s) }) {
        const uint64_t few = stepsFor(50, before, field);
        EXPECT_LE(stepsFor(400, before, field), 8 * few + 400) << field.toStdString();
    }
}

TEST(Rendering, ClonesKeepTagsThatOnlyTheParserMakes)
{
    const Page page(u"<div id=d>a<embed>b</div>"_s);
    page.document()->addEventListener(EventId::DOMSubtreeModified, makeListener([](Event&) {}), false);
    int code = 0;
    EXPECT_EQ(childrenOf(page.element("d")->cloneNode(true, code).get()), childrenOf(page.element("d")));
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(page.document()->createElement("embed"));
}

TEST(Rendering, XmlElementsWithHtmlNamesAreNotSheets)
{
    Page page;
    page.loadXml(u"<rss><link>x</link><style/><body/></rss>"_s);
    EXPECT_TRUE(page.document()->documentElement()->attached());
    EXPECT_TRUE(page.document()->styleSheets()->styleSheets.empty());
}

TEST(Rendering, OnlyAWellFormedInstructionLoadsItsSheet)
{
    writeFile(u"s.css"_s, "r { display: block }");
    const struct {
        const char* data;
        uint32_t sheets;
    } cases[] = {
        { "href='s.css' type='text/css'", 1 },
        { "href=s.css type='text/css'", 0 },
        { "href='s.css' type='text/xsl'", 0 },
        { "type='text/css'", 0 },
    };
    for (const auto& [data, sheets] : cases) {
        Page page;
        page.loadXml(u"<?xml-stylesheet %1?><r>x</r>"_s.arg(QLatin1StringView(data)));
        EXPECT_EQ(page.document()->styleSheets()->length(), sheets) << data;
        EXPECT_EQ(page.document()->documentElement()->isInline(), sheets == 0) << data;
    }
}

TEST(Rendering, DeepNestingLoadsAndUnloads)
{
    Page page(u"<b>"_s.repeated(100'000) + u"x"_s);
    page.load(u"<p id=p>next"_s);
    EXPECT_TRUE(page.element("p"));
}

// A table column shows none of its content, and a tree at its depth limit takes no more renderers: an inline element
// can then hold a float and be linked to nothing.
TEST(Rendering, AFloatInInlineContentLeftOutOfTheTreeRepaintsNothing)
{
    writeFile(u"f.png"_s, plainImage(30, 20, Qt::red));
    const QString floated = u"<div id=f style='float:left'>word</div>"_s;
    const QString cases[] = {
        u"<table><td style='display:table-column'><span>%1</span></table>"_s.arg(floated),
        u"<table><td style='display:table-column-group'><a href=x><span>%1</span></a></table>"_s.arg(floated),
        u"<table><td style='display:table-column'><span>word <img id=f src=f.png style='float:right'></span></table>"_s,
        u"<div style='display:table-cell'>"_s.repeated(120) + u"<span>"_s.repeated(60) + floated,
    };
    for (const QString& html : cases) {
        Page page(html);
        const mirel::RenderObject* box = page.element("f")->renderer();
        ASSERT_TRUE(box && box->isFloating() && !box->findRoot()) << html.left(80);
        // The image that comes in, each of these where it selects the float, and a new style repaint the float.
        page.part()->selectAll();
        EXPECT_TRUE(page.part()->findTextNext(u"word"_s, true, false)) << html.left(80);
        page.element("f")->setAttribute(AttrId::Style, "float:left; background:red; outline:2px solid blue");
        page.document()->updateLayout();
        page.picture();
    }
}

TEST(Rendering, FreedControlsLeaveTheFocusAndTheState)
{
    const Page page(u"<form id=f><input id=i value=a><select><option>b</select></form>"_s);
    page.document()->setFocusNode(page.element("i"));
    EXPECT_EQ(page.document()->state().size(), 2);
    page.element("f")->removeChildren();
    EXPECT_FALSE(page.document()->focusNode());
    EXPECT_TRUE(page.document()->state().isEmpty());
}

// A cell or a caption stays in its table whatever its position says, and is painted there, under a box that lies over
// it: so it takes the hits.
TEST(Rendering, ACellOrCaptionOfAFixedPositionIsHitAsItIsPainted)
{
    const char* const parts[] = { "<table cellspacing=0 cellpadding=0><tr><td style='position:%1'>%2</table>",
        "<table cellspacing=0 cellpadding=0><caption style='position:%1'>%2</caption></table>" };
    for (const char* part : parts) {
        for (const char* position : { "static", "relative", "fixed", "absolute" }) {
            const QString table = QString::fromLatin1(part).arg(QLatin1String(position),
                u"<a href=cell style='display:block;width:100px;height:40px;background:red'></a>"_s);
            SCOPED_TRACE(table.toStdString());
            const Page page(u"<body style='margin:0'>"_s + table
                + u"<a href=over style='position:absolute;left:0;top:0;display:block;width:50px;height:20px;"
                  "background:lime'></a>"_s);
            EXPECT_EQ(page.pixel(10, 10), "#00ff00");
            EXPECT_EQ(textOf(hitTest(page, 10, 10).url), "over");
            EXPECT_EQ(textOf(hitTest(page, 80, 10).url), "cell");
        }
    }
}

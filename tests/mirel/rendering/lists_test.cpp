#include "dropin/vconfig.h"
#include "dropin/vglobal.h"
#include "mirel/dom-core/textimpl.h"
#include "mirel/dom-core/walkcounter.h"
#include "mirel/html/htmlelementimpl.h"
#include "mirel/rendering/renderlistitem.h"
#include "mirel/rendering/renderlistmarker.h"
#include "tests/mirel/rendering/flowpage.h"
#include "tests/support/environment.h"
#include "tests/support/images.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace mirel;
using namespace Qt::StringLiterals;
using Test::FlowPage;
using Test::waitUntil;

namespace {

std::string markers(const FlowPage& page)
{
    QString result;
    for (const RenderObject* item = page.renderer("t")->firstChild(); item; item = item->nextSibling()) {
        if (!item->isListItem())
            continue;
        if (const RenderListMarker* marker = static_cast<const RenderListItem*>(item)->marker())
            result += marker->text();
    }
    return result.toStdString();
}

void insertItem(FlowPage& page, DOM::NodeImpl* before)
{
    int code = 0;
    const DOM::Ref<DOM::ElementImpl> item = page.document()->createElement("li");
    item->appendChild(page.document()->createTextNode("n"), code);
    page.element("t")->insertBefore(item.get(), before, code);
}

} // namespace

TEST(Lists, NumbersItems)
{
    const struct {
        const char *html, *expected;
    } cases[] = {
        { "<ol id=t><li>a<li value=10>b<li>c", " 1. 10. 11. " },
        { "<ol id=t><li>a<li style='list-style-type:none'>b<li></li><li>c", " 1.  2.  3. " },
        { "<ol id=t type=i><li>a<li value=4>b<li value=0>c", "i. iv.  0. " },
        { "<ol id=t type=I><li value=1999>a<li value=3999>b<li>c", "MCMXCIX. MMMCMXCIX. 4000. " },
        { "<ol id=t type=I start=5000><li>a", "5000. " },
        { "<ol id=t start=-1><li>a<li>b", "-1.  0. " },
        { "<ol id=t><li>a<li value=-1>b<li>c", " 1. -1.  0. " },
        { "<ol id=t type=a start=26><li>a<li>b<li value=703>c", "z. aa. aaa. " },
        { "<ol id=t><li>a<li style='position:absolute'>b<li>c<li>d", " 1.  2.  3.  4. " },
    };
    FlowPage page;
    for (const auto& [html, expected] : cases) {
        page.show(QLatin1StringView(html));
        EXPECT_EQ(markers(page), expected) << html;
    }
}

// The items that the parser makes around what a list cannot hold, such as a nested list or a FONT, never show a
// marker, and the items inside them take their list style from the list, not from the item around them.
TEST(Lists, ItemsMadeAroundStrayContentShowNoMarker)
{
    const struct {
        const char *html, *expected;
    } cases[] = {
        { "<style>li { list-style-type: upper-roman }</style><ol id=t><li>a</li><ol><li>b</ol><li>c</ol>", "I. II. " },
        { "<style>li { list-style-type: upper-roman }</style><ol id=t><li>a</li>text<li>c</ol>", "I. II. " },
        { "<ol id=t><li>a</li><font><li>b</font><li>c</ol>", " 1.  2. " },
    };
    FlowPage page;
    for (const auto& [html, expected] : cases) {
        page.show(QLatin1StringView(html));
        EXPECT_EQ(markers(page), expected) << html;
    }

    const char* const nested[] = {
        "<ul><font size=2><li id=x>a</font></ul>",
        "<ol><a href=#><li id=x>a</a></ol>",
        "<ul><center><li id=x>a</center></ul>",
        "<ul><table><tr><td><li id=x>a</table></ul>",
    };
    for (const char* html : nested) {
        page.show(QLatin1StringView(html));
        const RenderObject* item = page.renderer("x");
        ASSERT_TRUE(item && item->isListItem()) << html;
        EXPECT_TRUE(static_cast<const RenderListItem*>(item)->marker()) << html;
    }
}

// A VALUE set or taken away after the list is shown renumbers that item and those that count on from it.
TEST(Lists, RenumbersWhenAValueChanges)
{
    const struct {
        const char *html, *value, *expected;
    } cases[] = {
        { "<ol id=t><li>a<li id=x>b<li>c", "-1", " 1. -1.  0. " },
        { "<ol id=t start=-3><li>a<li id=x>b<li>c", "-1", "-3. -1.  0. " },
        { "<ol id=t><li>a<li id=x value=-1>b<li>c", "7", " 1.  7.  8. " },
        { "<ol id=t start=-3><li>a<li id=x value=-1>b<li>c", nullptr, "-3. -2. -1. " },
    };
    for (const auto& [html, value, expected] : cases) {
        FlowPage page;
        page.show(QLatin1StringView(html));
        markers(page);
        if (value)
            page.element("x")->setAttribute(DOM::AttrId::Value, QString::fromLatin1(value));
        else
            page.element("x")->removeAttribute(DOM::AttrId::Value);
        EXPECT_EQ(markers(page), expected) << html << " value " << (value ? value : "removed");
    }
}

TEST(Lists, RenumbersAndMakesRoomWhenAnItemGoes)
{
    FlowPage page;
    page.show(u"<ol id=t type=i style='list-style-position:inside'><li id=x>a<li>b<li>c<p>d"_s);
    EXPECT_EQ(page.pieces(), "130,0:a|140,10:b|150,20:c|100,30:d");
    int code = 0;
    page.element("t")->removeChild(page.element("x"), code);
    EXPECT_EQ(page.pieces(), "130,0:b|140,10:c|100,20:d");
}

// START numbers whichever item is the first element of the list, also when the first one changes after the list is
// shown, so that the list counts as the same markup loaded whole does.
TEST(Lists, NumbersTheItemThatBecomesFirstFromStart)
{
    const struct {
        const char* html;
        std::function<void(FlowPage&)> change;
        const char* expected;
    } cases[] = {
        { "<ol id=t start=5><li id=x>a<li>b", [](FlowPage& page) { insertItem(page, page.element("x")); },
            " 5.  6.  7. " },
        { "<ol id=t start=5> <li id=x value=2>a<li>b", [](FlowPage& page) { insertItem(page, page.element("x")); },
            " 5.  2.  3. " },
        { "<ol id=t start=5><li id=x>a<li>b<li>c",
            [](FlowPage& page) {
                int code = 0;
                page.element("t")->removeChild(page.element("x"), code);
            },
            " 5.  6. " },
        { "<ol id=t start=5><li id=x>a<li>b<li>c",
            [](FlowPage& page) {
                int code = 0;
                page.element("t")->appendChild(page.element("x"), code);
            },
            " 5.  6.  7. " },
        { "<ol id=t start=5> <!----> <li id=x>a<li>b",
            [](FlowPage& page) { insertItem(page, page.element("x")->previousSibling()); }, " 5.  6.  7. " },
        { "<ol id=t start=5><li id=x>a<li>b",
            [](FlowPage& page) { insertItem(page, page.element("x")->nextSibling()); }, " 5.  6.  7. " },
    };
    for (const auto& [html, change, expected] : cases) {
        FlowPage page;
        page.show(QLatin1StringView(html));
        markers(page);
        change(page);
        EXPECT_EQ(markers(page), expected) << html;
    }
}

// Items that are hidden or shown as other boxes take no number, so the first item shown counts from START; one shown
// without a marker keeps its number, and those after it count from 1.
TEST(Lists, CountFromStartPastItemsNotShownAsListItems)
{
    const auto setStyle = [](const char* id, const char* style) {
        return [id, style](
                   FlowPage& page) { page.element(id)->setAttribute(DOM::AttrId::Style, QString::fromLatin1(style)); };
    };
    const struct {
        const char* html;
        std::function<void(FlowPage&)> change;
        const char* expected;
    } cases[] = {
        { "<ol id=t start=5><li style='display:none'>a<li>b<li>c", nullptr, " 5.  6. " },
        { "<ol id=t start=5><li style='display:block'>a<li style='display:none'>b<li>c<li>d", nullptr, " 5.  6. " },
        { "<ol id=t start=5><li style='display:none' value=9>a<li>b", nullptr, " 5. " },
        { "<ol id=t start=5><li style='list-style-type:none'>a<li>b", nullptr, " 1. " },
        { "<ol id=t start=5><li>a<li style='display:none'>b<li style='display:block'>c<li>d", nullptr, " 5.  6. " },
        { "<ol start=5><li>a<ol id=t start=3><li style='display:none'>b<li>c</ol><li>d", nullptr, " 3. " },
        { "<ol id=t start=5><li id=x>a<li>b<li>c", setStyle("x", "display:none"), " 5.  6. " },
        { "<ol id=t start=5><li id=x>a<li>b", setStyle("x", "display:block"), " 5. " },
        { "<ol id=t start=5><li id=x style='display:none'>a<li>b", setStyle("x", ""), " 5.  6. " },
        { "<ol id=t start=5><li style='display:none'>a<li id=x style='display:none'>b<li>c", setStyle("x", ""),
            " 5.  6. " },
    };
    for (const auto& [html, change, expected] : cases) {
        FlowPage page;
        page.show(QLatin1StringView(html));
        markers(page);
        if (change)
            change(page);
        EXPECT_EQ(markers(page), expected) << html;
    }
}

// Finding the list's first element must not walk over all the children as each one comes: the parser appends them
// one by one, and text can come before the first item.
TEST(Lists, KeepsTheFirstItemWithoutWalkingTheList)
{
    const auto stepsToShow = [](int count) {
        const uint64_t before = DOM::WalkCounter::steps();
        FlowPage page;
        page.show(u"<ol id=t start=5>"_s + u" <!----> "_s.repeated(count) + u"<li>a"_s.repeated(count));
        int code = 0;
        for (int i = 0; i < count; ++i)
            page.element("t")->appendChild(page.document()->createElement("li"), code);
        EXPECT_EQ(markers(page).substr(0, 8), " 5.  6. ");
        return DOM::WalkCounter::steps() - before;
    };
    // Nodes stepped on: eight times the children may cost at most 24 times the steps.
    const uint64_t stepsAt500 = stepsToShow(500);
    EXPECT_LE(stepsToShow(4000), 24 * stepsAt500);
}

// A positioned item is laid out after the items that follow it.
TEST(Lists, CountsOnFromAPositionedItemWhenOneComesBeforeIt)
{
    FlowPage page;
    page.show(u"<ol id=t><li id=x>a<li style='position:absolute'>b<li>c"_s);
    EXPECT_EQ(markers(page), " 1.  2.  3. ");
    int code = 0;
    const DOM::Ref<DOM::ElementImpl> item = page.document()->createElement("li");
    item->appendChild(page.document()->createTextNode("n"), code);
    page.element("t")->insertBefore(item.get(), page.element("x")->nextSibling(), code);
    EXPECT_EQ(markers(page), " 1.  2.  3.  4. ");
}

// A list that begins with floats holds them in a block of its own, with the items that follow beside that block.
TEST(Lists, CountOnThroughTheBlockAroundFloatedItems)
{
    const auto allMarkers = [](const FlowPage& page) {
        QString result;
        const RenderObject* list = page.renderer("t");
        for (const RenderObject* item = list->firstChild(); item; item = item->traverseNext(list)) {
            if (const auto* marker = item->isListItem() ? static_cast<const RenderListItem*>(item)->marker() : nullptr)
                result += marker->text();
        }
        return result.toStdString();
    };
    const struct {
        const char *html, *expected;
    } cases[] = {
        { "<ol id=t><li style='float:right'>a<li>b<li>c", " 1.  2.  3. " },
        { "<ol id=t><li style='float:left'>a<li style='float:left'>b<li style='clear:left'>c", " 1.  2.  3. " },
        { "<ol id=t><li>a<li style='float:left'>b<li>c", " 1.  2.  3. " },
        { "<ol id=t><li style='float:left'>a<li style='position:absolute'>b<li>c", " 1.  2.  3. " },
    };
    FlowPage page;
    for (const auto& [html, expected] : cases) {
        page.show(QLatin1StringView(html));
        EXPECT_EQ(allMarkers(page), expected) << html;
    }
    page.show(u"<ol id=t><li style='float:left'>a<li style='float:left'>b<li>c"_s);
    insertItem(page, page.element("t")->firstChild());
    EXPECT_EQ(allMarkers(page), " 1.  2.  3.  4. ");
}

// Positioned boxes are laid out in the order in which they were added, so here the last item goes before the one
// inserted ahead of it.
TEST(Lists, NumbersPositionedItemsAtTheEndInTheirOrder)
{
    for (const char* style : { "", "position:absolute" }) {
        FlowPage page;
        page.show(
            u"<ol id=t><li id=x style='%1'>a<li id=y style='position:absolute'>y"_s.arg(QLatin1StringView(style)));
        int code = 0;
        const auto insertItem = [&](const char* itemStyle, DOM::NodeImpl* before) {
            const DOM::Ref<DOM::ElementImpl> item = page.document()->createElement("li");
            item->setAttribute(DOM::AttrId::Style, itemStyle);
            item->appendChild(page.document()->createTextNode("n"), code);
            page.element("t")->insertBefore(item.get(), before, code);
        };
        insertItem("position:absolute", page.element("y"));
        EXPECT_EQ(markers(page), " 1.  2.  3. ") << style;
        insertItem(style, page.element("x")->nextSibling());
        EXPECT_EQ(markers(page), " 1.  2.  3.  4. ") << style;
    }
}

TEST(Lists, PaintsTheMarkerBesideTheFirstText)
{
    const struct {
        const char* html;
        QPoint point;
        bool marked;
    } cases[] = {
        { "<ul><li>a", { 90, 5 }, true },
        { "<ul><li></li></ul>", { 90, 5 }, false },
        { "<ul style='list-style-type:square'><li>a", { 90, 6 }, false },
        { "<ul><li><p style='margin-top:30px'>a", { 90, 35 }, true },
        // A first line that holds no text still takes the marker.
        { "<ul><li><br>a", { 90, 5 }, true },
        { "<ul><li><span style='white-space:pre'>\na</span>", { 90, 5 }, true },
        { "<ul><li><span style='white-space:pre'>\n</span>a", { 90, 5 }, true },
        { "<ul><li><p style='margin-top:30px'><br>a", { 90, 35 }, true },
        { "<ul><li><p style='margin-top:30px'><span style='white-space:pre'>\na</span>", { 90, 35 }, true },
        { "<ol style='direction:rtl;margin-right:600px'><li>a", { 227, 5 }, true },
        { "<div dir=rtl><ul><li>a", { 769, 5 }, true },
        { "<ol><li>a", { 72, 5 }, true },
        { "<ol style='list-style-image:url(missing.png)'><li>a", { 72, 5 }, true },
    };
    FlowPage page;
    for (const auto& [html, point, marked] : cases) {
        page.show(QLatin1StringView(html));
        EXPECT_EQ(page.pixel(point.x(), point.y()), marked ? u"#000000"_s : u"#ffffff"_s) << html;
    }
}

// An inside marker stands beside the text of its line, also when the line is taller than the text; it never goes above
// the line.
TEST(Lists, AlignTheMarkerInsideWithTheTextOfItsLine)
{
    const struct {
        const char* style;
        int marker, text;
    } cases[] = { { "", 0, 0 }, { "line-height:30px", 10, 10 }, { "font-size:10px;line-height:3", 10, 10 },
        { "line-height:4px", 0, -3 } };
    FlowPage page;
    for (const auto& [style, marker, text] : cases) {
        for (const char* type : { "ul", "ol" }) {
            page.show(u"<%1 style='list-style-position:inside;%2'><li id=t>a</%1>"_s.arg(
                QLatin1StringView(type), QLatin1StringView(style)));
            const auto* item = static_cast<const RenderListItem*>(page.renderer("t"));
            EXPECT_EQ(item->marker()->yPos(), marker) << type << " " << style;
            EXPECT_EQ(page.text("t")->slaves().front().y, text) << type << " " << style;
        }
    }
}

// A list picture on a tall line goes down with the text beside it, but never below the text's baseline, so that one
// higher than the text's ascent stays in its line, inside the item or outside it.
TEST(Lists, KeepAListPictureInTheLineOfItsText)
{
    ::Test::writeFile(u"small.png"_s, ::Test::plainImage(4, 4, Qt::red));
    ::Test::writeFile(u"middle.png"_s, ::Test::plainImage(4, 12, Qt::red));
    ::Test::writeFile(u"tall.png"_s, ::Test::plainImage(4, 30, Qt::red));
    const struct {
        const char *image, *style;
        int marker;
    } cases[] = { { "small.png", "", 0 }, { "small.png", "line-height:40px", 15 },
        { "middle.png", "line-height:40px", 11 }, { "tall.png", "line-height:40px", 0 }, { "tall.png", "", 0 } };
    for (const char* position : { "inside", "outside" }) {
        for (const auto& [image, style, marker] : cases) {
            FlowPage page;
            page.show(u"<ul style='list-style:%1 url(%2);%3'><li id=t>a</ul>"_s.arg(
                QLatin1StringView(position), QLatin1StringView(image), QLatin1StringView(style)));
            const auto* item = static_cast<const RenderListItem*>(page.renderer("t"));
            EXPECT_TRUE(waitUntil([&] { return item->marker()->height() > 0; })) << position << " " << image;
            EXPECT_EQ(item->marker()->yPos(), marker) << position << " " << image << " " << style;
        }
    }
}

// A block or a table that paints a background or a border shows, and gives its item room and a marker, with no text
// in it; one that paints nothing leaves the item empty.
TEST(Lists, ShowAnItemWhoseOnlyContentIsABoxThatPaints)
{
    const struct {
        const char* content;
        int height;
    } cases[] = {
        { "<div style='height:30px;background:#00ff00'></div>", 30 },
        { "<div style='height:30px;border:1px solid #00ff00'></div>", 32 },
        { "<table style='background:#00ff00' width=50 height=40 cellspacing=0><tr><td></table>", 40 },
        { "<a href=x style='display:block;height:20px;background:#00ff00'></a>", 20 },
        { "<div style='height:30px'></div>", 0 },
        { "<div style='height:30px;background:#00ff00;visibility:hidden'></div>", 0 },
    };
    for (const auto& [content, height] : cases) {
        FlowPage page;
        page.show(u"<ul><li id=t>%1</ul>"_s.arg(QLatin1StringView(content)));
        const RenderObject* item = page.renderer("t");
        EXPECT_EQ(item->height(), height) << content;
        int x = 0;
        int y = 0;
        item->absolutePosition(x, y);
        EXPECT_EQ(page.pixel(x, y + height / 2), height ? "#00ff00" : "#ffffff") << content;
    }
}

// An item whose content shows but makes no line, such as a rule, may be less high than its marker: it holds the marker,
// which would otherwise lie on the next item's, or push an inside one aside.
TEST(Lists, HoldTheMarkerOfAnItemWithoutALine)
{
    const struct {
        const char* content;
        int height;
    } cases[] = {
        { "<hr style='margin:0'>", 8 },
        { "<hr style='margin:3px 0'>", 8 },
        { "<div style='height:2px;background:#00ff00'></div>", 8 },
        { "<div style='height:30px;background:#00ff00'></div>", 30 },
        { "<hr style='margin:0'>a", 12 },
        { "a<hr style='margin:0'>", 12 },
    };
    for (const char* position : { "outside", "inside" }) {
        for (const char* type : { "disc", "decimal" }) {
            for (const auto& [content, height] : cases) {
                FlowPage page;
                page.show(u"<ul style='list-style:%1 %2'><li id=t>%3<li id=n>b</ul>"_s.arg(
                    QLatin1StringView(type), QLatin1StringView(position), QLatin1StringView(content)));
                const auto* item = static_cast<const RenderListItem*>(page.renderer("t"));
                const auto* next = static_cast<const RenderListItem*>(page.renderer("n"));
                EXPECT_EQ(item->height(), height) << position << ' ' << type << ' ' << content;
                int markerX = 0;
                int markerTop = 0;
                item->marker()->absolutePosition(markerX, markerTop);
                int x = 0;
                int nextTop = 0;
                next->absolutePosition(x, nextTop);
                EXPECT_LE(markerTop + item->marker()->height(), nextTop) << position << ' ' << type << ' ' << content;
                int nextMarkerX = 0;
                int y = 0;
                next->marker()->absolutePosition(nextMarkerX, y);
                EXPECT_EQ(nextMarkerX, markerX) << position << ' ' << type << ' ' << content;
            }
        }
    }
}

// An inside picture higher than its line makes its item as high as itself, as the line would be that held it, so that
// the next items, also those of the next list, keep their markers and text at the start of their lines. Outside, the
// picture takes no room in the lines, and the item keeps the height of its text.
TEST(Lists, HoldAnInsidePictureHigherThanItsLine)
{
    ::Test::writeFile(u"tall.png"_s, ::Test::plainImage(4, 30, Qt::red));
    const struct {
        const char* position;
        int height;
        const char* pieces;
    } cases[] = { { "inside", 30, "109,0:a|109,30:b|108,60:c" }, { "outside", 10, "100,0:a|100,10:b|100,20:c" } };
    for (const auto& [position, height, pieces] : cases) {
        FlowPage page;
        page.show(u"<ul style='list-style:%1 url(tall.png)'><li id=t>a<li id=n>b</ul><ul style='list-style:%1'>"
                  "<li>c</ul>"_s.arg(QLatin1StringView(position)));
        const auto* item = static_cast<const RenderListItem*>(page.renderer("t"));
        ASSERT_TRUE(waitUntil([&] { return item->marker()->height() > 0; })) << position;
        page.document()->updateLayout();
        EXPECT_EQ(item->height(), height) << position;
        const auto* next = static_cast<const RenderListItem*>(page.renderer("n"));
        int markerX = 0;
        int y = 0;
        item->marker()->absolutePosition(markerX, y);
        int nextMarkerX = 0;
        next->marker()->absolutePosition(nextMarkerX, y);
        EXPECT_EQ(nextMarkerX, markerX) << position;
        EXPECT_EQ(page.pieces(), pieces) << position;
    }
}

// A line lower than its inside marker, as one of a small line height, holds the marker as a taller picture does, in
// either direction: the next item's marker starts where this one's does.
TEST(Lists, HoldAnInsideMarkerHigherThanItsLine)
{
    ::Test::writeFile(u"tall.png"_s, ::Test::plainImage(4, 30, Qt::red));
    const char* const cases[] = {
        "<ul dir=rtl style='list-style:inside url(tall.png)'><li id=t>a<li id=n>b</ul>",
        "<ul style='list-style:inside disc;line-height:2px'><li id=t>a<li id=n>b</ul>",
        "<ul dir=rtl style='list-style:inside decimal;line-height:2px'><li id=t>a<li id=n>b</ul>",
        "<ul style='list-style:inside square'><li id=t><span style='line-height:2px'>a</span><li id=n>b</ul>",
    };
    for (const char* html : cases) {
        FlowPage page;
        page.show(QString::fromUtf8(html));
        const auto* item = static_cast<const RenderListItem*>(page.renderer("t"));
        ASSERT_TRUE(waitUntil([&] { return item->marker()->height() > 0; })) << html;
        page.document()->updateLayout();
        int x = 0;
        int top = 0;
        item->absolutePosition(x, top);
        int markerX = 0;
        int markerTop = 0;
        item->marker()->absolutePosition(markerX, markerTop);
        EXPECT_GE(top + item->height(), markerTop + item->marker()->height()) << html;
        const auto* next = static_cast<const RenderListItem*>(page.renderer("n"));
        int nextMarkerX = 0;
        int y = 0;
        next->marker()->absolutePosition(nextMarkerX, y);
        EXPECT_EQ(nextMarkerX, markerX) << html;
    }
}

// An item whose content makes no line, white space beside an empty inline box, takes no room and shows no marker, as
// an empty item does, instead of painting its marker over that of the next item; text put into it shows it again.
TEST(Lists, ShowsAnItemOfWhiteSpaceAsAnEmptyOne)
{
    const char* const items[] = {
        "<span></span>\n",
        "<a name=x></a> ",
        "<b> </b>",
        "<div><span></span>\n</div>",
    };
    for (const char* position : { "outside", "inside" }) {
        const QString list
            = u"<ol id=t style='list-style-position:%1'><li>a<li id=x value=1000>%2<li value=2>b</ol>"_s.arg(
                QLatin1StringView(position));
        FlowPage empty;
        empty.show(list.arg(QString()));
        FlowPage withText;
        withText.show(list.arg(u"<span id=s>c</span>"_s));
        for (const char* item : items) {
            FlowPage page;
            page.show(list.arg(QLatin1StringView(item)));
            EXPECT_EQ(page.picture(), empty.picture()) << position << ' ' << item;
            int code = 0;
            page.element("x")->insertBefore(
                page.document()->createTextNode("c"), page.element("x")->firstChild(), code);
            EXPECT_EQ(page.picture(), withText.picture()) << position << ' ' << item;
        }
    }

    // A text in a float or a positioned box is shown, though the item takes no height for it: the marker stays.
    const char* const shown[] = {
        "<span style='float:left'>c</span>\n",
        "<span style='position:absolute; left:200px'>c</span>\n",
    };
    for (const char* item : shown) {
        const QString list
            = u"<ol><li>a<li id=x style='list-style-type:%1'>%2<li style='list-style-type:none'>b</ol>"_s;
        FlowPage unmarked;
        unmarked.show(list.arg(u"none"_s, QLatin1StringView(item)));
        FlowPage page;
        page.show(list.arg(u"decimal"_s, QLatin1StringView(item)));
        EXPECT_NE(page.picture(), unmarked.picture()) << item;
    }
}

// With images not loaded, a list image never comes: the item keeps the marker of its type, with the room that it
// takes inside, and takes the picture and its room once the images are loaded.
TEST(Lists, PaintTheMarkerOfTheirTypeForAListImageThatIsNotFetched)
{
    ::Test::writeFile(u"red.png"_s, ::Test::plainImage(8, 8, Qt::red));
    const auto autoloadImages = [](bool on) {
        VGlobal::config()->setGroup(u"HTML Settings"_s);
        VGlobal::config()->writeEntry(u"AutoLoadImages"_s, on);
    };
    const struct {
        const char* html;
        QPoint marker;
        const char* text;
        QPoint picture;
        const char* textWithPicture;
    } cases[] = {
        { "<ol style='list-style-image:url(red.png)'><li>a", { 72, 5 }, "100,0:a", { 88, 4 }, "100,0:a" },
        { "<ul style='list-style-image:url(red.png)'><li>a", { 90, 5 }, "100,0:a", { 88, 4 }, "100,0:a" },
        { "<ol style='list-style-position:inside;list-style-image:url(red.png)'><li>a", { 115, 5 }, "140,0:a",
            { 104, 4 }, "113,0:a" },
        { "<ul style='list-style:inside url(red.png)'><li>a", { 102, 5 }, "108,0:a", { 104, 4 }, "113,0:a" },
    };
    for (const auto& [html, marker, text, picture, textWithPicture] : cases) {
        autoloadImages(false);
        FlowPage page;
        page.part()->reparseConfiguration();
        page.show(QLatin1StringView(html));
        EXPECT_EQ(page.pixel(marker.x(), marker.y()), u"#000000"_s) << html;
        EXPECT_EQ(page.pieces(), text) << html;
        autoloadImages(true);
        page.part()->reparseConfiguration();
        const QPoint at = picture;
        EXPECT_TRUE(waitUntil([&] { return page.pixel(at.x(), at.y()) == u"#ff0000"_s; })) << html;
        EXPECT_EQ(page.pieces(), textWithPicture) << html;
    }
}

// An outside marker that goes down to the item's first text lies beside the floats that reach the top of that text's
// line from around the item, not beside those at the item's top; the item's own floats come after it.
TEST(Lists, PaintsTheMarkerBesideTheFloatsAtTheFirstText)
{
    const struct {
        const char* html;
        QPoint marked, clear;
    } cases[] = {
        { "<div class=l style=width:150px;height:10px></div><ul><li><div style=padding-top:30px>a</div></ul>",
            { 90, 35 }, { 140, 35 } },
        { "<div class=l style=width:150px;height:10px></div><ul><li style=margin-top:5px>"
          "<div style=padding-top:30px>a</div></ul>",
            { 90, 40 }, { 140, 40 } },
        { "<div class=l style=width:150px;height:10px></div><ul style=padding-left:0><li style=padding-left:100px>"
          "<div style=padding-top:30px>a</div></ul>",
            { 90, 35 }, { 140, 35 } },
        { "<div class=l style=width:150px;height:10px></div><ol><li><p style=margin-top:30px>a</ol>", { 85, 35 },
            { 135, 35 } },
        { "<div class=r style=width:150px;height:10px></div><ul dir=rtl><li><div style=padding-top:30px>a</div></ul>",
            { 769, 35 }, { 660, 35 } },
        { "<div class=l style=width:150px;height:50px></div><ul><li><div style=padding-top:30px>a</div></ul>",
            { 140, 35 }, { 90, 35 } },
        { "<ul><li><div style=padding-top:30px><span class=l>x y z</span></div></ul><ul><li><div "
          "style=padding-top:30px>"
          "a</div></ul>",
            { 90, 65 }, { 130, 65 } },
        { "<div class=l style=width:150px;height:10px></div><ul><li><span style=vertical-align:-20px>a</span> b</ul>",
            { 140, 25 }, { 90, 25 } },
        { "<div class=l style=width:150px;height:10px></div><ul><li><div><span style=vertical-align:-20px>a</span> b"
          "</div></ul>",
            { 140, 25 }, { 90, 25 } },
        { "<div class=l style=width:750px;height:10px></div><ul><li>abcdefghijklmnopqrstuvwxyz</ul>", { 90, 15 },
            { 740, 15 } },
        { "<div class=l style=width:750px;height:10px></div><ul><li><div>abcdefghijklmnopqrstuvwxyz</div></ul>",
            { 90, 15 }, { 740, 15 } },
        { "<ul><li><span class=l style=width:60px;height:50px></span><div style=padding-top:30px>a</div></ul>",
            { 90, 35 }, { 150, 35 } },
        { "<div class=l style=width:150px;height:10px></div><ul><li><div style=padding-top:30px>"
          "<span class=l style=width:70px;height:80px></span>a</div></ul>",
            { 90, 35 }, { 160, 35 } },
    };
    FlowPage page;
    for (const auto& [html, marked, clear] : cases) {
        page.show(QLatin1StringView(html));
        EXPECT_EQ(page.pixel(marked.x(), marked.y()), u"#000000"_s) << html;
        EXPECT_EQ(page.pixel(clear.x(), clear.y()), u"#ffffff"_s) << html;
    }
}

// An outside marker leads the item's first line, after the indent, also where it goes down to a text in a block that
// the item holds, and it is painted over that block.
TEST(Lists, PaintTheMarkerAfterTheIndent)
{
    const struct {
        const char* html;
        QPoint marked, clear;
    } cases[] = {
        { "<ul style=text-indent:50px><li>a</ul>", { 140, 5 }, { 90, 5 } },
        { "<ul style=text-indent:50px><li><div>a</div></ul>", { 140, 5 }, { 90, 5 } },
        { "<ul style=text-indent:50px><li><p style=margin-top:30px>a</ul>", { 140, 35 }, { 90, 35 } },
        { "<ul><li style=text-indent:50px><div style=padding-top:30px>a</div></ul>", { 140, 35 }, { 90, 35 } },
        { "<div class=l style=width:150px;height:10px></div><ul style=text-indent:50px><li><div "
          "style=padding-top:30px>a</div></ul>",
            { 140, 35 }, { 90, 35 } },
        { "<div dir=rtl><ul style=text-indent:50px><li><p style=margin-top:30px>a</ul>", { 719, 35 }, { 769, 35 } },
        // The blocks of the item that are painted after the marker's do not cover it.
        { "<ul style=text-indent:50px><li><div style=background:#00f>a</div><div style=background:#00f>b</div></ul>",
            { 140, 5 }, { 90, 5 } },
        { "<ul style=text-indent:50px><li><p style=margin-top:30px;background:#00f>a</ul>", { 140, 35 }, { 90, 25 } },
        { "<div dir=rtl><ul style=text-indent:50px><li><p style=margin-top:30px;background:#00f>a</ul>", { 719, 35 },
            { 769, 35 } },
        // The indent of the text's own block is not the marker's.
        { "<ul><li><p style=margin-top:30px;text-indent:50px>a</ul>", { 90, 35 }, { 140, 35 } },
    };
    FlowPage page;
    for (const auto& [html, marked, clear] : cases) {
        page.show(QLatin1StringView(html));
        EXPECT_EQ(page.pixel(marked.x(), marked.y()), u"#000000"_s) << html;
        EXPECT_EQ(page.pixel(clear.x(), clear.y()), u"#ffffff"_s) << html;
    }
}

// A float painted after the item, by the list or a block around it, does not cover the marker beside it; a positioned
// box in the item, in a later one or around the list still does.
TEST(Lists, PaintsTheMarkerOverTheFloatsBesideIt)
{
    const char* const block = "<span class=l style=width:40px;height:60px;background:red></span>";
    const std::string narrow = "<ul><li><span class=l style=width:4px;height:60px;background:red></span>a";
    const char* const over = "<span style=position:absolute;left:-30px;top:-30px;width:30px;height:60px;"
                             "background:blue></span>";
    // A float of the list's own parent, which the parent paints after the floats of its children.
    const std::string beside = "<p>p</p><div class=l style=width:140px;height:60px;background:red></div>";
    const struct {
        std::string html;
        const char* color;
        int dx = -10; // from the marker to its bullet, or the number's digit
    } cases[] = {
        { "<ul><li id=m>" + std::string(block) + "a</ul>", "#000000" },
        { "<ul><li>" + std::string(block) + "a<li id=m>b</ul>", "#000000" },
        { "<ol><li>" + std::string(block) + "a<li id=m>b</ol>", "#000000", -28 },
        { "<ol><li>" + std::string(block) + "a</ol><ul><li id=m>b</ul>", "#000000" },
        { "<p><span class=l style=width:140px;height:60px;background:red></span>p</p><ul><li id=m>a</ul>", "#000000" },
        { "<ul><li>" + std::string(block) + "a<ul style=padding-left:20px;list-style-type:disc><li id=m>b</ul></ul>",
            "#000000" },
        { "<table cellspacing=0 cellpadding=0><tr><td><ul><li>" + std::string(block) + "a<li id=m>b</ul></table>",
            "#000000" },
        { "<ul dir=rtl><li><span class=r style=width:40px;height:60px;background:red></span>a<li id=m>b</ul>",
            "#000000", 9 },
        { "<div style=position:relative><ul><li>" + std::string(block)
                + "a<li id=m>b</ul>"
                  "<div style=position:absolute;left:0;top:0;width:200px;height:100px;background:blue></div></div>",
            "#0000ff" },
        { beside + "<ul><li id=m>a</ul><p style=clear:both>", "#000000" },
        { beside + "<ol><li>a<li id=m>b</ol><br clear=all>", "#000000", -28 },
        { "<div style='border:1px solid'>" + beside + "<ul><li id=m>a</ul><br clear=all></div>", "#000000" },
        { "<h2>h</h2><div class=r style=width:140px;height:60px;background:red></div><ul dir=rtl><li id=m>a</ul>"
          "<p style=clear:both>",
            "#000000", 9 },
        { narrow + "<li id=m>b</ul>", "#000000" },
        { narrow + "<li id=m style=position:relative>b" + over + "</ul>", "#0000ff" },
        { narrow + "<li id=m><div style=position:relative>b" + over + "</div></ul>", "#0000ff" },
        { narrow + "<li id=m>b<li style=position:relative>c" + over + "</ul>", "#0000ff" },
    };
    FlowPage page;
    for (const auto& [html, color, dx] : cases) {
        page.show(QString::fromStdString(html));
        const RenderListMarker* marker = static_cast<const RenderListItem*>(page.renderer("m"))->marker();
        QPoint at;
        marker->absolutePosition(at.rx(), at.ry());
        EXPECT_EQ(page.pixel(at.x() + dx, at.y() + 5), QLatin1StringView(color)) << html;
    }
}

// A menu of manual pages that sets its lists' margins.
TEST(Lists, KeepTheirIndentationWhenAPageSetsTheirMargins)
{
    FlowPage page;
    page.load(u"<html><head><style>body { margin: 0 } ul.flipMenu { margin-top: 10px; margin-left: 0px }"
              "ul.flipMenu ul, ul.flipMenu li { padding-top: 4px; margin-left: 0px; margin-right: 0px }</style>"
              "</head><body><ul class=flipMenu><li>Tools<ul><li>Entry</ul></ul>"_s);
    EXPECT_EQ(page.pieces(), "40,14:Tools|80,32:Entry");
    EXPECT_EQ(page.pixel(30, 19), u"#000000"_s);
}

// The path at the top of a page of a generated manual.
TEST(Lists, ItemsShownInALineAreKeptApart)
{
    FlowPage page;
    page.show(u"<style>div.related ul { padding-left: 0 } div.related li { display: inline }</style>"
              "<div class=related><ul>\n  <li><a href=index.html>Documentation</a> &raquo;</li>\n"
              "  <li class='nav-item nav-item-this'><a href=''>Index</a></li>\n</ul></div>"_s);
    EXPECT_EQ(page.pieces(), "0,0:Documentation|130,0: \u00bb|150,0: |160,0:Index");
}

// An outside marker goes down to the item's first text; without one, it stays at the top, also when the text that it
// had gone down to is gone or has become a float since, and after the item's blocks have moved.
TEST(Lists, ChangesPlaceTheMarkerAsThePageThatComesWholeDoes)
{
    using Change = std::function<void(const FlowPage&)>;
    const auto setStyle = [](const char* id, const char* style) -> Change {
        return [=](const FlowPage& page) { page.element(id)->setAttribute(DOM::AttrId::Style, style); };
    };
    const auto then = [](Change first, Change second) -> Change {
        return [=](const FlowPage& page) {
            first(page);
            page.renderTree();
            second(page);
        };
    };
    const Change floatByClass = [](const FlowPage& page) { page.element("s")->setAttribute(DOM::AttrId::Class, "f"); };
    const Change floatBySheet = [](const FlowPage& page) {
        int code = 0;
        page.element("c")->appendChild(page.document()->createTextNode("span{float:left}"), code);
    };
    const Change insertFloat = [](const FlowPage& page) {
        int code = 0;
        const DOM::Ref<DOM::ElementImpl> span = page.document()->createElement("span");
        span->setAttribute(DOM::AttrId::Style, "float:left");
        span->appendChild(page.document()->createTextNode("x y z"), code);
        page.element("d")->replaceChild(span.get(), page.element("d")->firstChild(), code);
    };
    const Change showFloat = [](const FlowPage& page) {
        page.element("a")->setAttribute(DOM::AttrId::Style, "display:none");
        page.element("s")->setAttribute(DOM::AttrId::Style, "float:left");
    };
    const struct {
        const char* start;
        Change change;
        const char* whole;
    } cases[] = {
        { "<ul><li><div style=padding-top:30px><span id=s>x y z</span></div></ul>", setStyle("s", "float:left"),
            "<ul><li><div style=padding-top:30px><span id=s style=float:left>x y z</span></div></ul>" },
        { "<style>.f{float:left}</style><ul><li><div style=padding-top:30px><span id=s>x y z</span></div></ul>",
            floatByClass,
            "<style>.f{float:left}</style><ul><li><div style=padding-top:30px><span id=s class=f>x y z</span></div>"
            "</ul>" },
        { "<style id=c></style><ul><li><div style=padding-top:30px><span>x y z</span></div></ul>", floatBySheet,
            "<style id=c>span{float:left}</style><ul><li><div style=padding-top:30px><span>x y z</span></div></ul>" },
        { "<ul><li><div id=d style=padding-top:30px>x y z</div></ul>", insertFloat,
            "<ul><li><div id=d style=padding-top:30px><span style=float:left>x y z</span></div></ul>" },
        { "<ul><li><div style=padding-top:30px><span id=a>a</span><span id=s style=display:none>x</span></div></ul>",
            showFloat,
            "<ul><li><div style=padding-top:30px><span id=a style=display:none>a</span><span id=s style=float:left>x"
            "</span></div></ul>" },
        { "<ol><li><div style=padding-top:30px><span id=s>x y z</span></div></ol>", setStyle("s", "float:right"),
            "<ol><li><div style=padding-top:30px><span id=s style=float:right>x y z</span></div></ol>" },
        { "<ol style=list-style-position:inside><li><div style=padding-top:30px><span id=s>x</span></div></ol>",
            setStyle("s", "float:left"),
            "<ol style=list-style-position:inside><li><div style=padding-top:30px><span id=s style=float:left>x</span>"
            "</div></ol>" },
        { "<ul dir=rtl><li><div style=padding-top:30px><span id=s>x y z</span></div></ul>", setStyle("s", "float:left"),
            "<ul dir=rtl><li><div style=padding-top:30px><span id=s style=float:left>x y z</span></div></ul>" },
        { "<ul><li><p style=margin-top:20px><span id=s style=font-size:30px>x</span></ul>", setStyle("s", "float:left"),
            "<ul><li><p style=margin-top:20px><span id=s style=float:left;font-size:30px>x</span></ul>" },
        { "<ul><li><div style=padding-top:10px><div style=padding-top:20px><b><span id=s>x</span></b></div></div></ul>",
            setStyle("s", "float:left"),
            "<ul><li><div style=padding-top:10px><div style=padding-top:20px><b><span id=s style=float:left>x</span>"
            "</b></div></div></ul>" },
        { "<ul><li><span id=s style=font-size:40px>x</span></ul>", setStyle("s", "float:left;font-size:40px"),
            "<ul><li><span id=s style=float:left;font-size:40px>x</span></ul>" },
        { "<ul><li><div style=padding-top:30px><span id=s style=float:left>x</span></div></ul>", setStyle("s", ""),
            "<ul><li><div style=padding-top:30px><span id=s style=\"\">x</span></div></ul>" },
        { "<ul><li>t<div style=padding-top:30px><span id=s>x</span></div></ul>", setStyle("s", "float:left"),
            "<ul><li>t<div style=padding-top:30px><span id=s style=float:left>x</span></div></ul>" },
        { "<ul><li><div style=padding-top:30px><ul><li><div style=padding-top:20px><span id=s>x</span></div></ul>"
          "</div></ul>",
            setStyle("s", "float:left"),
            "<ul><li><div style=padding-top:30px><ul><li><div style=padding-top:20px><span id=s style=float:left>x"
            "</span></div></ul></div></ul>" },
        { "<div style=display:list-item;margin-left:100px><div style=padding-top:30px><span id=s>x</span></div></div>",
            setStyle("s", "float:left"),
            "<div style=display:list-item;margin-left:100px><div style=padding-top:30px><span id=s style=float:left>x"
            "</span></div></div>" },
        { "<table><tr><td><ul><li><div style=padding-top:30px><span id=s>x</span></div></ul></table>",
            setStyle("s", "float:left"),
            "<table><tr><td><ul><li><div style=padding-top:30px><span id=s "
            "style=float:left>x</span></div></ul></table>" },
        { "<div class=l><ul><li><div style=padding-top:30px><span id=s>x</span></div></ul></div>",
            setStyle("s", "float:left"),
            "<div class=l><ul><li><div style=padding-top:30px><span id=s style=float:left>x</span></div></ul></div>" },
        { "<ul><li><div id=d style=padding-top:30px><span id=s>x</span></div></ul>",
            then(setStyle("d", "padding-top:50px"), setStyle("s", "float:left")),
            "<ul><li><div id=d style=padding-top:50px><span id=s style=float:left>x</span></div></ul>" },
        { "<ul><li><div id=d style=margin-top:30px><span id=s>x</span></div></ul>",
            then(setStyle("s", "float:left"), setStyle("d", "margin-top:5px")),
            "<ul><li><div id=d style=margin-top:5px><span id=s style=float:left>x</span></div></ul>" },
        { "<div id=f class=l style=width:150px;height:10px></div><ul><li><div style=padding-top:30px>a</div></ul>",
            setStyle("f", "width:150px;height:50px"),
            "<div id=f class=l style=width:150px;height:50px></div><ul><li><div style=padding-top:30px>a</div></ul>" },
        { "<div id=f class=l style=width:150px;height:50px></div><ul><li><div style=padding-top:30px>a</div></ul>",
            setStyle("f", "width:150px;height:10px"),
            "<div id=f class=l style=width:150px;height:10px></div><ul><li><div style=padding-top:30px>a</div></ul>" },
        { "<div class=r style=width:150px;height:20px></div><ul dir=rtl><li><div id=d style=padding-top:5px>a</div>"
          "</ul>",
            setStyle("d", "padding-top:30px"),
            "<div class=r style=width:150px;height:20px></div><ul dir=rtl><li><div id=d style=padding-top:30px>a</div>"
            "</ul>" },
        { "<div class=l style=width:150px;height:10px></div><ol><li id=i><div style=padding-top:30px>a</div></ol>",
            setStyle("i", "list-style-type:upper-roman"),
            "<div class=l style=width:150px;height:10px></div><ol><li id=i style=list-style-type:upper-roman>"
            "<div style=padding-top:30px>a</div></ol>" },
        { "<div class=l style=width:150px;height:10px></div><ul><li><div style=padding-top:30px><span id=s>x</span>a"
          "</div></ul>",
            setStyle("s", "float:left;width:70px;height:80px"),
            "<div class=l style=width:150px;height:10px></div><ul><li><div style=padding-top:30px>"
            "<span id=s style=float:left;width:70px;height:80px>x</span>a</div></ul>" },
    };
    for (const auto& [start, change, whole] : cases) {
        FlowPage changed;
        changed.show(QString::fromLatin1(start));
        changed.renderTree();
        change(changed);
        const std::string tree = changed.renderTree();
        FlowPage expected;
        expected.show(QString::fromLatin1(whole));
        EXPECT_EQ(tree, expected.renderTree()) << start << " to " << whole;
        // The blocks that are laid out again at a new width keep what the change made.
        for (FlowPage* page : { &changed, &expected }) {
            page->view()->resize(400, 600);
            EXPECT_TRUE(waitUntil([&] { return page->view()->visibleWidth() == 400; }));
        }
        EXPECT_EQ(changed.renderTree(), expected.renderTree()) << start << " to " << whole << " at 400";
    }
}

// Items put into an element by markup get the marker that they get when the page comes with them: outside in a
// numbered or bulleted list, inside anywhere else.
TEST(Lists, ItemsPutInByMarkupPlaceTheirMarkersAsThePageThatComesWhole)
{
    const struct {
        const char* start;
        const char* content;
        const char* whole;
    } cases[] = {
        { "<ol id=t></ol>", "<li>a</li><li>b</li>", "<ol id=t><li>a</li><li>b</li></ol>" },
        { "<ul id=t><li>old</ul>", "<li>a<li>b", "<ul id=t><li>a<li>b</ul>" },
        { "<dir id=t></dir>", "<li>a</li>", "<dir id=t><li>a</li></dir>" },
        { "<menu id=t></menu>", "<li>a</li>", "<menu id=t><li>a</li></menu>" },
        { "<div id=t></div>", "<li>a</li>", "<div id=t><li>a</li></div>" },
        { "<ol id=t></ol>", "<li><b><li>a</b></li>", "<ol id=t><li><b><li>a</b></li></ol>" },
        { "<ul><li id=t>x</ul>", "y<ol><li>a<li>b</ol>", "<ul><li id=t>y<ol><li>a<li>b</ol></ul>" },
    };
    for (const auto& [start, content, whole] : cases) {
        FlowPage changed;
        changed.show(QString::fromLatin1(start));
        changed.renderTree();
        EXPECT_TRUE(
            static_cast<DOM::HTMLElementImpl*>(changed.element("t"))->setInnerHTML(QString::fromLatin1(content)))
            << start;
        FlowPage expected;
        expected.show(QString::fromLatin1(whole));
        EXPECT_EQ(changed.renderTree(), expected.renderTree()) << start << " with " << content;
    }
}

// Each item of a list nested deep places its marker from what lies within it, without climbing to the root.
TEST(Lists, PlacingTheMarkersOfNestedItemsTakesStepsWithinEachItem)
{
    const auto steps = [](int items) {
        const uint64_t before = RenderListItem::markerSteps();
        FlowPage page;
        page.show(u"<ul><li><p style='margin:5px'>x"_s.repeated(items));
        return RenderListItem::markerSteps() - before;
    };
    // Four times the items, each deeper than the one before it: some four times the steps, not sixteen.
    EXPECT_LT(steps(400), 6 * steps(100));
}

#include "mirel/dom-core/textimpl.h"
#include "mirel/rendering/floatlist.h"
#include "mirel/rendering/textmetrics.h"
#include "tests/mirel/rendering/flowpage.h"
#include "tests/support/wait.h"

#include <QRegularExpression>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

using namespace mirel;
using namespace Qt::StringLiterals;
using Test::FlowPage;
using Test::sketch;
using Test::waitUntil;

namespace {

struct BoxCase {
    const char* html;
    QRect box; // Of the element "t".
};

void expectBoxes(std::initializer_list<BoxCase> cases)
{
    FlowPage page;
    for (const auto& [html, box] : cases) {
        page.show(QString::fromUtf8(html));
        EXPECT_EQ(page.box("t"), box) << html;
    }
}

void setStyle(DOM::ElementImpl* element, const char* style)
{
    element->setAttribute(DOM::AttrId::Style, style);
    element->document()->updateRendering();
}

// The engine's own dump of the render tree, which also lists the floats of each flow, without the addresses and the
// counts of references to the styles.
QString dumpedTree(const Test::Page& page)
{
    page.document()->updateLayout();
    QTemporaryFile file;
    if (!file.open())
        return {};
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(file.handle(), STDERR_FILENO);
    page.document()->renderer()->printTree();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    static const QRegularExpression address(u"\\(\\d+\\): 0x[0-9a-f]+"_s);
    QFile written(file.fileName());
    return written.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(written.readAll()).remove(address) : QString();
}

} // namespace

TEST(BlockFlow, CollapsesMargins)
{
    expectBoxes({
        { "<p style='margin-bottom:20px'>a<p id=t style='margin-top:30px'>b", { 0, 40, 800, 10 } },
        { "<p style='margin-bottom:20px'>a<p id=t style='margin-top:-5px'>b", { 0, 25, 800, 10 } },
        { "<p style='margin-bottom:-10px'>a<p id=t style='margin-top:-5px'>b", { 0, 0, 800, 10 } },
        { "<p>a</p><div style='margin-top:10px'><p id=t style='margin-top:40px'>b</div>", { 0, 50, 800, 10 } },
        { "<div id=t><p style='margin-bottom:20px'>a</div>", { 0, 0, 800, 10 } },
        { "<div id=t style='border-bottom:1px solid'><p style='margin-bottom:20px'>a</div>", { 0, 0, 800, 31 } },
        // Nothing adjoins the margins inside a float or an absolutely placed box: they hold their last child's.
        { "<div id=t style='float:left;width:50px'><p style='margin:10px 0 20px'>a</div>", { 0, 0, 50, 40 } },
        { "<div id=t style='float:right;width:50px'><p>a</p><p style='margin-bottom:-4px'>b</div>",
            { 750, 0, 50, 16 } },
        { "<div id=t style='position:absolute;width:50px'><p style='margin:10px 0 20px'>a</div>", { 0, 0, 50, 40 } },
        { "<div id=t style='position:relative'><p style='margin-bottom:20px'>a</div>", { 0, 0, 800, 10 } },
        { "<p style='margin:0 0 9px'>a</p><a name=n></a><p id=t style='margin:9px 0'>b", { 0, 19, 800, 10 } },
        { "<div id=t style='margin-top:9px'><p style='position:absolute'>a</div>", { 0, 9, 800, 0 } },
        { "<div dir=rtl><p id=t style='width:100px;margin-right:5px'>a</div>", { 695, 0, 100, 10 } },
    });
}

TEST(BlockFlow, PlacesFloats)
{
    expectBoxes({
        { "<div style='width:250px'><p class=l style='width:100px;height:50px'></p>"
          "<p class=r style='width:100px;height:30px'></p><p id=t class=l style='width:100px'>a</div>",
            { 100, 30, 100, 10 } },
        { "<p class=l style='width:10px;height:200000000px'></p><p id=t class=l style='width:900px'>a",
            { 0, 200'000'000, 900, 10 } },
        { "<p>a</p><p class=l style='width:9px;height:110px'></p><p id=t style='clear:left;margin-top:5px'>b",
            { 0, 125, 800, 10 } },
        { "<p class=l style='width:9px;height:110px'></p><p id=t style='clear:right'>b", { 0, 0, 800, 10 } },
        { "<div><div><p class=r style='width:9px;height:70px'></p></div></div><div><p id=t style='clear:both'>b",
            { 0, 70, 800, 10 } },
        { "<div id=t class=l><p class=l style='width:30px;height:70px'></p></div>", { 0, 0, 30, 70 } },
        { "<p style='text-indent:50px'><span id=t class=l style='text-indent:0'>a</span>b", { 50, 0, 10, 10 } },
    });
}

// A table sits beside the floats where it fits; one wider than the room there goes down to where it fits.
TEST(BlockFlow, ATableTooWideForTheRoomBesideFloatsGoesDownToWhereItFits)
{
    const char* const table = "<table id=t width=700 cellspacing=0 cellpadding=0><tr><td>a</table>";
    const struct {
        const char* floats;
        QRect box;
    } cases[] = {
        { "<p class=l style='width:50px;height:30px'></p>", { 50, 0, 700, 10 } },
        { "<p class=r style='width:150px;height:30px'></p>", { 0, 30, 700, 10 } },
        { "<p class=l style='width:150px;height:30px'></p>", { 0, 30, 700, 10 } },
        { "<p class=l style='width:50px;height:40px'></p><p class=r style='width:100px;height:20px'></p>",
            { 50, 20, 700, 10 } },
    };
    FlowPage page;
    for (const auto& [floats, box] : cases) {
        page.show(QString::fromUtf8(floats) + QString::fromUtf8(table));
        EXPECT_EQ(page.box("t"), box) << floats;
    }

    // Widths that give way to the floats stay beside them; a minimum width that does not fit goes down too.
    const char* const left = "<p class=l style='width:150px;height:30px'></p>";
    for (const auto& [html, box] :
        std::initializer_list<BoxCase> {
            { "<table id=t width=100% cellspacing=0 cellpadding=0><tr><td>a</table>", { 150, 0, 650, 10 } },
            { "<table id=t cellspacing=0 cellpadding=0><tr><td>a</table>", { 150, 0, 10, 10 } },
            { "<table id=t cellspacing=0 cellpadding=0><tr><td><p style='width:700px'>a</table>", { 0, 30, 700, 10 } },
            { "<table id=t align=center width=700 cellspacing=0 cellpadding=0><tr><td>a</table>", { 50, 30, 700, 10 } },
            { "<div dir=rtl><table id=t width=700 cellspacing=0 cellpadding=0><tr><td>a</table></div>",
                { 100, 30, 700, 10 } },
        }) {
        page.show(QString::fromUtf8(left) + QString::fromUtf8(html));
        EXPECT_EQ(page.box("t"), box) << html;
    }

    // Once the float gives it room, the table comes back up beside it.
    page.show(u"<p id=f class=l style='width:150px;height:30px'></p>"_s + QString::fromUtf8(table));
    EXPECT_EQ(page.box("t"), QRect(0, 30, 700, 10));
    setStyle(page.element("f"), "width:50px;height:30px");
    EXPECT_EQ(page.box("t"), QRect(50, 0, 700, 10));
}

// A centred table that fits beside the floats stays there, centred in the room that they leave it.
TEST(BlockFlow, ACentredTableThatFitsBesideFloatsIsCentredThere)
{
    expectBoxes({
        { "<p class=l style='width:150px;height:30px'></p>"
          "<table id=t align=center width=200 cellspacing=0 cellpadding=0><tr><td>a</table>",
            { 375, 0, 200, 10 } },
        { "<p class=l style='width:150px;height:30px'></p>"
          "<table id=t align=center width=600 cellspacing=0 cellpadding=0><tr><td>a</table>",
            { 175, 0, 600, 10 } },
        { "<p class=l style='width:150px;height:30px'></p>"
          "<table id=t style='margin:0 auto' width=200 cellspacing=0 cellpadding=0><tr><td>a</table>",
            { 375, 0, 200, 10 } },
        { "<p class=l style='width:150px;height:30px'></p>"
          "<table id=t style='margin-left:auto' width=200 cellspacing=0 cellpadding=0><tr><td>a</table>",
            { 600, 0, 200, 10 } },
        { "<center><p class=r style='width:150px;height:30px'></p>"
          "<table id=t width=200 cellspacing=0 cellpadding=0><tr><td>a</table></center>",
            { 225, 0, 200, 10 } },
        { "<div dir=rtl><p class=l style='width:150px;height:30px'></p>"
          "<table id=t align=center width=200 cellspacing=0 cellpadding=0><tr><td>a</table></div>",
            { 375, 0, 200, 10 } },
        { "<p class=l style='width:150px;height:30px'></p>"
          "<table id=t style='margin-left:300px' width=400 cellspacing=0 cellpadding=0><tr><td>a</table>",
            { 300, 30, 400, 10 } },
        // A margin in percent is of the whole width, beside the floats as below them.
        { "<p class=l style='width:150px;height:30px'></p>"
          "<table id=t style='margin-left:10%' width=200 cellspacing=0 cellpadding=0><tr><td>a</table>",
            { 230, 0, 200, 10 } },
        { "<p class=l style='width:150px;height:30px'></p>"
          "<table id=t style='margin-left:auto;margin-right:10%' width=200 cellspacing=0 "
          "cellpadding=0><tr><td>a</table>",
            { 520, 0, 200, 10 } },
    });
}

// A float that clears a side goes below the floats on that side, as floated labels of a form stack each on a row of
// its own; floats on the other side do not hold it back.
TEST(BlockFlow, AFloatThatClearsGoesBelowTheFloatsOnThatSide)
{
    expectBoxes({
        { "<p class=l style='width:50px;height:30px'></p><p id=t class=l style='clear:left;width:20px'>a",
            { 0, 30, 20, 10 } },
        { "<p class=l style='width:50px;height:30px'></p><p id=t class=l style='clear:right;width:20px'>a",
            { 50, 0, 20, 10 } },
        { "<p class=r style='width:50px;height:30px'></p><p id=t class=l style='clear:right;width:20px'>a",
            { 0, 30, 20, 10 } },
        { "<p class=l style='width:50px;height:20px'></p><p class=r style='width:50px;height:40px'></p>"
          "<p id=t class=r style='clear:both;width:20px'>a",
            { 780, 40, 20, 10 } },
        // Among the lines of a paragraph, and with the floats of an earlier block reaching into it.
        { "<p><span class=l style='width:50px;height:30px'>x</span>b<span id=t class=l style='clear:left'>a</span>",
            { 0, 30, 10, 10 } },
        { "<p class=l style='width:50px;height:30px'></p><p>b<span id=t class=l style='clear:left'>a</span>",
            { 0, 30, 10, 10 } },
    });
}

// A float met on the first line is placed where that line's indent ends; one that hangs into the paragraph from an
// earlier block narrows the first line, whose indent then reaches only as far as the float does.
TEST(BlockFlow, FloatsOfTheFirstLineStandAfterTheIndent)
{
    const struct {
        const char* html;
        const char* pieces;
    } cases[] = {
        { "<p style='text-indent:50px'><span class=l style='text-indent:0'>a</span>b c", "50,0:a|60,0:b c" },
        { "<p style='text-indent:50px;padding-left:5px'>b <i class=l style='text-indent:0'>a</i>c",
            "65,0:b |55,0:a|85,0:c" },
        { "<p style='text-indent:-50px;padding-left:80px'><i class=l style='text-indent:0'>a</i>b", "30,0:a|40,0:b" },
        { "<p dir=rtl style='text-indent:50px'><i class=r style='text-indent:0'>a</i>b", "740,0:a|730,0:b" },
        // One that waits for the next line is placed there, without the indent.
        { "<p style='width:60px;text-indent:20px'>bb <i class=l style='text-indent:0'>aaa</i>c",
            "20,0:bb |0,10:aaa|50,0:c" },
        { "<ul style='list-style-position:inside;text-indent:50px'><li>b c", "158,0:b c" },
        { "<div class=l style='width:30px;height:50px'></div><p>x<p style='text-indent:20px'>b", "30,0:x|30,10:b" },
        { "<div class=l style='width:30px;height:50px'></div><p>x<p style='text-indent:50px'>b", "30,0:x|50,10:b" },
    };
    FlowPage page;
    for (const auto& [html, pieces] : cases) {
        page.show(QLatin1StringView(html));
        EXPECT_EQ(page.pieces(), pieces) << html;
    }
}

TEST(BlockFlow, ClearsOnlyTheFloatsThatThereAre)
{
    expectBoxes({
        // A block pulled above its parent's top by a negative margin, beside a right float: nothing is on the left.
        { "<p class=r style='width:9px;height:70px'></p><p style='height:30px;margin-bottom:-100px'></p>"
          "<div><p id=t style='clear:left;height:5px'></p></div>",
            { 0, -70, 800, 5 } },
        { "<p class=r style='width:9px;height:70px'></p><p style='height:30px;margin-bottom:-100px'></p>"
          "<div><p id=t style='clear:right;height:5px'></p></div>",
            { 0, 70, 800, 5 } },
        { "<p class=l style='width:9px;height:20px'></p><p style='height:30px;margin-bottom:-100px'></p>"
          "<div><p id=t style='clear:both;height:5px'></p></div>",
            { 0, 20, 800, 5 } },
        // A float that ends at or above the top of its flow still reaches into a block pulled above it.
        { "<p></p><p class=l></p><p class=r style='width:9px;height:70px'></p>"
          "<p style='height:30px;margin-bottom:-100px'></p><div><p id=t style='clear:left;height:5px'></p></div>",
            { 0, 0, 800, 5 } },
        { "<p></p><p class=l></p><p style='height:30px;margin-bottom:-100px'></p>"
          "<div><p id=t style='clear:left;height:5px'></p></div>",
            { 0, 0, 800, 5 } },
        { "<p></p><p class=l style='width:9px;height:20px;margin-bottom:-30px'></p>"
          "<p style='height:30px;margin-bottom:-100px'></p><div><p id=t style='clear:left;height:5px'></p></div>",
            { 0, -10, 800, 5 } },
        // A float without height still has a place, below which the block that clears it goes.
        { "<p style='height:20px;margin-bottom:100px'></p><p class=l style='width:50px'></p>"
          "<p id=t style='clear:left;height:5px'></p>",
            { 0, 120, 800, 5 } },
        { "<p style='height:20px;margin-bottom:100px'></p><p class=r></p><p id=t style='clear:left;height:5px'></p>",
            { 0, 20, 800, 5 } },
        { "<div id=t class=l><p style='width:50px;margin-bottom:30px'></p><p class=l></p></div>", { 0, 0, 50, 30 } },
        { "<div><p style='height:20px;margin-bottom:30px'></p><p class=r></p></div><p id=t class=r style='width:9px'>",
            { 791, 50, 9, 0 } },
        { "<div><p style='height:20px;margin-bottom:30px'></p><p class=r></p></div><p id=t style='clear:right'>",
            { 0, 50, 800, 0 } },
        { "<div><p style='height:20px;margin-bottom:30px'></p><p class=r></p></div><p id=t style='clear:left'>",
            { 0, 20, 800, 0 } },
        // One whose margin takes more than its height ends above its top, here above the end of its block.
        { "<div><p class=r style='width:9px;height:100px'></p><p class=r style='width:100%;margin-top:-150px'></p>"
          "</div><p id=t class=r style='width:9px'>",
            { 782, 0, 9, 0 } },
    });
}

TEST(BlockFlow, FindsPreferredWidths)
{
    const struct {
        const char* content;
        int minimum, maximum;
    } cases[] = {
        { "aa bbbb c", 40, 90 },
        { "aaa<br>b b b", 30, 50 },
        { "<br><br>", 0, 0 },
        { "aa<b>&nbsp;bb</b>", 50, 50 },
        { "<p style='text-indent:20px'>a<b>b</b><i>c</i></p>", 50, 50 },
        { "<p style='width:70px;padding:0 5px'>a</p>", 80, 80 },
        { "<p style='margin:0 7px'>a<b>b</b></p>", 34, 34 },
        { "<b style='padding:0 5px;margin-left:3px'>aa b</b>", 28, 53 },
        { "<pre>aa \n\n<b>bb</b>b\nc</pre>", 30, 30 },
        { "<p class=l>aa</p><p class=l>bbb</p>", 30, 50 },
        // The margin that counts is at the start of the flow, whatever the block's own direction.
        { "<p dir=rtl style='width:100px;margin-left:50px'>a</p>", 150, 150 },
        { "<div dir=rtl><p dir=ltr style='width:100px;margin-right:50px'>a</p></div>", 150, 150 },
    };
    FlowPage page;
    for (const auto& [content, minimum, maximum] : cases) {
        page.show(u"<div id=t>%1</div>"_s.arg(QLatin1StringView(content)));
        EXPECT_EQ(page.renderer("t")->minWidth(), minimum) << content;
        EXPECT_EQ(page.renderer("t")->maxWidth(), maximum) << content;
    }
}

TEST(BlockFlow, TextRunsAroundAFloatInAPaddedBlock)
{
    FlowPage page;
    page.show(u"<div style='width:300px;padding:20px'><p>b</p><div id=f class=r style='width:100px;height:120px'></div>"
              "<p id=p>%1a</p><div id=c style='clear:both'>c</div></div>"_s.arg(u"a "_s.repeated(29)));
    EXPECT_EQ(page.box("f"), QRect(220, 30, 100, 120));
    EXPECT_EQ(page.box("c").y(), 150);
    const std::string line = "a a a a a a a a a a";
    EXPECT_EQ(page.pieces(), "20,20:b|20,30:" + line + "|20,40:" + line + "|20,50:" + line + "|20,150:c");
}

TEST(BlockFlow, FollowsAFloatThatGrowsAndGoes)
{
    FlowPage page;
    page.show(u"<div id=h><p id=f class=l style='width:50px;height:5px'></p></div><p>a</p><div><p>b</p></div>"_s);
    EXPECT_EQ(page.pieces(), "50,0:a|0,10:b");
    setStyle(page.element("f"), "width:60px;height:50px;background:red");
    EXPECT_EQ(page.pieces(), "60,0:a|60,10:b");
    EXPECT_EQ(page.pixel(5, 45), u"#ff0000");

    int code = 0;
    page.element("h")->removeChild(page.element("f"), code);
    EXPECT_EQ(page.pieces(), "0,0:a|0,10:b");
    EXPECT_EQ(page.pixel(5, 45), u"#ffffff");
}

TEST(BlockFlow, WrapsInlineContentWhereBlocksArrive)
{
    FlowPage page;
    page.show(u"<div id=t><p>a</p><b id=b>b</b><i id=d>d</i></div>"_s);
    DOM::ElementImpl* parent = page.element("t");
    int code = 0;
    const Ref<DOM::ElementImpl> block = page.document()->createElement("div");
    block->appendChild(page.document()->createTextNode("c"), code);
    parent->insertBefore(block, page.element("d"), code);
    parent->insertBefore(page.document()->createTextNode("x"), page.element("b"), code);
    EXPECT_EQ(page.pieces(), "0,0:a|0,10:x|10,10:b|0,20:c|0,30:d");

    while (parent->firstChild())
        parent->removeChild(parent->firstChild(), code);
    EXPECT_EQ(page.renderer("t")->firstChild(), nullptr);
}

TEST(BlockFlow, BlocksInsideInlineElementsDoNotDeepenTheTree)
{
    FlowPage page;
    page.show(u"<p>a</p>"_s + u"x<span><span style='display:block'>y</span></span>"_s.repeated(600) + u"<p id=t>z"_s);
    EXPECT_EQ(page.box("t").y(), 12'010);
}

TEST(BlockFlow, PaintsPositionedBoxesByZIndexAndThenInOrder)
{
    FlowPage page;
    page.show(u"<style>p { position:absolute; top:0; height:10px; width:20px }</style>"
              "<p style='left:0;z-index:2;background:red'></p><p style='left:10px;background:lime'></p>"
              "<p style='left:25px;background:blue'></p>"_s);
    EXPECT_EQ(page.pixel(15, 5), u"#ff0000");
    EXPECT_EQ(page.pixel(22, 5), u"#00ff00");
    EXPECT_EQ(page.pixel(27, 5), u"#0000ff");
}

// A cell or block of no width lays out none of its content, but a positioned box in it is placed by its containing
// block, the flow itself or one further out, as the search box in the title bar of generated manuals is, in a cell of
// a table without padding.
TEST(BlockFlow, PositionedBoxesInsideAFlowWithoutRoomAreStillLaidOut)
{
    const BoxCase cases[] = {
        { "<table cellspacing=0 cellpadding=0><tr><td><div id=t style='position:absolute'>a</table>",
            { 5, 7, 30, 10 } },
        { "<div style='width:0'><span id=t style='position:absolute'>a</span></div>", { 5, 7, 30, 10 } },
        { "<div style='width:0'><div><p>b</p><div class=l><p id=t style='position:absolute'>a</div></div></div>",
            { 5, 7, 30, 10 } },
        { "<div style='width:0'><p id=t style='position:fixed'>a</div>", { 5, 7, 30, 10 } },
        { "<div style='position:relative;left:3px;top:2px'><div style='width:0'><p id=t style='position:absolute'>a"
          "</div></div>",
            { 8, 9, 30, 10 } },
        { "<div style='position:relative;left:3px;top:2px;width:0'><p id=t style='position:absolute'>a</div>",
            { 8, 9, 30, 10 } },
    };
    FlowPage page;
    for (const auto& [html, box] : cases) {
        page.show(u"<style>#t { left:5px; top:7px; width:30px; height:10px }</style>"_s + QString::fromUtf8(html));
        EXPECT_EQ(page.box("t"), box) << html;
    }

    const char* const painted[] = {
        "<table cellspacing=0 cellpadding=0><tr><td><div id=t style='position:absolute;right:10px'></div></table>",
        "<div style='position:relative;width:0'><div id=t style='position:absolute;right:-760px'></div></div>",
    };
    for (const char* html : painted) {
        page.show(u"<style>#t { width:50px; height:20px; background:lime }</style>"_s + QString::fromUtf8(html));
        EXPECT_EQ(page.pixel(745, 5), u"#00ff00") << html;
    }
    page.show(u"<div style='position:relative;width:0'><div style='position:absolute;top:2000px;left:900px;"
              "width:10px;height:30px'></div></div>"_s);
    EXPECT_EQ(page.view()->contentsHeight(), 2030);
    EXPECT_EQ(page.view()->contentsWidth(), 910);

    // The box leaves with the block around it, and the flow that gets room later shows it where it was.
    page.show(u"<div id=z style='width:0'><div id=w><div id=t style='position:absolute;left:50px;width:20px;"
              "height:10px;background:lime'></div></div></div><div id=z2 style='width:0'></div>"_s);
    EXPECT_EQ(page.pixel(55, 5), u"#00ff00");
    setStyle(page.element("z"), "width:100px");
    EXPECT_EQ(page.box("t"), QRect(50, 0, 20, 10));
    EXPECT_EQ(page.pixel(55, 5), u"#00ff00");
    setStyle(page.element("z"), "width:0");
    int code = 0;
    const DOM::Ref<DOM::NodeImpl> wrapper = page.element("w");
    page.element("z")->removeChild(wrapper.get(), code);
    page.document()->updateRendering();
    EXPECT_EQ(page.pixel(55, 5), u"#ffffff");
    page.element("z2")->appendChild(wrapper.get(), code);
    page.document()->updateRendering();
    EXPECT_EQ(page.pixel(55, 5), u"#00ff00");
    EXPECT_EQ(code, 0);
}

// A flow that had no room for a while lays out again the boxes that it hid, also those that keep their width: the
// text in them shows again as before.
TEST(BlockFlow, ShowsItsTextAgainOnceItHasRoomAgain)
{
    const char* const boxes[] = {
        "<table><tr><td>a b</table>",
        "<div style='display:table'>a b</div>",
        "<div style='width:50px'>a b</div>",
        "<div class=l style='width:50px'>a b</div>",
        "<div style='position:relative;width:50px'>a b</div>",
        "<span style='display:inline-block;width:50px'>a b</span>",
    };
    FlowPage page;
    for (const char* box : boxes) {
        page.show(u"<div id=d style='width:300px'><div style='margin:0 40px'>"_s + QString::fromUtf8(box)
            + u"</div></div>"_s);
        const std::string shown = page.pieces();
        EXPECT_FALSE(shown.empty()) << box;
        setStyle(page.element("d"), "width:60px");
        page.pieces();
        setStyle(page.element("d"), "width:300px");
        EXPECT_EQ(page.pieces(), shown) << box;
    }
}

// The content of a flow that lost its room keeps nothing of the layouts from when it had some: the page gives the same
// tree whether the room went between two pieces of it or there never was any. Here the later cell takes the table's
// width from the first, whose content, controls and a picture of percentage widths and a table of cells that the rows
// align, and a float, asks for none.
TEST(BlockFlow, ContentHiddenForWantOfRoomIsTheSameHoweverThePageArrived)
{
    const QString start
        = u"<body style='margin:0'><table width=100 cellspacing=0 cellpadding=0><tr><td><p>"
          "<select id=s style='width:50%'><option>one</select></p><img alt='some words' style='width:50%'>"
          "<div style='position:relative'><input style='width:50%'></div>"
          "<table width='100%' cellspacing=0 cellpadding=0><tr><td><div style='height:20px'></div><td "
          "valign=bottom><div "
          "style='height:5px'>"
          "</div></table><p><img alt='a' style='float:left;width:50%'></p>"_s;
    const QString end = u"<td><div style='width:100px'>x</div></table>"_s;
    const ::Test::Page whole(start + end);
    ::Test::Page page;
    page.part()->begin(VURL(u"about:blank"_s));
    page.part()->write(start);
    page.document()->updateLayout();
    const QRect shown = page.box("s");
    page.part()->write(end);
    page.part()->end();
    page.waitUntilSettled();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(page.renderTree(), whole.renderTree());
    EXPECT_EQ(dumpedTree(page), dumpedTree(whole));
}

// Once the room comes back, the hidden content is laid out again as it was before it lost it.
TEST(BlockFlow, ContentHiddenForWantOfRoomComesBackAsItWas)
{
    ::Test::Page page(u"<body style='margin:0'><table width=200 cellspacing=0 cellpadding=0><tr><td><p>"
                      "<select id=s style='width:50%'><option>one</select></p><img alt='some words' style='width:50%'>"
                      "<div style='position:relative'><input style='width:50%'></div>"
                      "<table width='100%' cellspacing=0 cellpadding=0><tr><td><div style='height:20px'></div><td "
                      "valign=bottom><div style='height:5px'></div></table>"
                      "<p><img alt='a' style='float:left;width:50%'></p>"
                      "<td><div id=w style='width:20px'>x</div></table>"_s);
    const std::string tree = page.renderTree();
    const QString dump = dumpedTree(page);
    const QRect shown = page.box("s");
    ASSERT_FALSE(shown.isEmpty());
    setStyle(page.element("w"), "width:200px");
    EXPECT_TRUE(page.box("s").isEmpty());
    setStyle(page.element("w"), "width:20px");
    EXPECT_EQ(page.box("s"), shown);
    EXPECT_EQ(page.renderTree(), tree);
    EXPECT_EQ(dumpedTree(page), dump);
}

// The order is the one in which the boxes joined their containing block's list: one that leaves it and comes back
// comes last, and one that goes leaves the rest in their order.
TEST(BlockFlow, PositionedBoxesThatComeAndGoKeepTheOrderInWhichTheyCame)
{
    const auto box = [](const char* colour) {
        return u"position:absolute;top:0;left:0;width:20px;height:10px;background:%1"_s.arg(QLatin1StringView(colour));
    };
    FlowPage page;
    page.show(u"<div id=a style='%1'></div><div id=b style='%2'></div><div id=c style='%3'></div>"_s.arg(
        box("#ff0000"), box("#00ff00"), box("#0000ff")));
    EXPECT_EQ(page.pixel(5, 5), u"#0000ff");
    setStyle(page.element("c"), "height:0");
    EXPECT_EQ(page.pixel(5, 5), u"#00ff00");
    setStyle(page.element("a"), "height:0");
    setStyle(page.element("a"), box("#ff0000").toLatin1().constData());
    EXPECT_EQ(page.pixel(5, 5), u"#ff0000");
    setStyle(page.element("c"), box("#0000ff").toLatin1().constData());
    EXPECT_EQ(page.pixel(5, 5), u"#0000ff");

    int exception = 0;
    DOM::ElementImpl* c = page.element("c");
    c->parentNode()->removeChild(c, exception);
    page.document()->updateRendering();
    EXPECT_EQ(page.pixel(5, 5), u"#ff0000");
    DOM::ElementImpl* a = page.element("a");
    a->parentNode()->removeChild(a, exception);
    page.document()->updateRendering();
    EXPECT_EQ(page.pixel(5, 5), u"#00ff00");
    const DOM::Ref<DOM::ElementImpl> d = page.document()->createElement("div");
    d->setAttribute(DOM::AttrId::Style, box("#ffff00").toLatin1().constData());
    page.element("b")->parentNode()->insertBefore(d.get(), page.element("b"), exception);
    page.document()->updateRendering();
    EXPECT_EQ(page.pixel(5, 5), u"#ffff00");
    EXPECT_EQ(exception, 0);
}

// Also where the float hangs out of a relatively positioned block and is painted over the blocks that follow it.
TEST(BlockFlow, AFloatIsPaintedBelowThePositionedBoxesOfItsBlock)
{
    const std::string header = "<div style='position:relative'><div id=a style='position:absolute;width:200px;"
                               "height:100px;background:#00ff00'></div><div class=l style='width:150px;height:80px;"
                               "background:#ff0000'></div></div>";
    const std::string below = "<p style='background:#0000ff;height:90px'>b</p>";
    const struct {
        std::string html;
        QPoint origin; // Of the header.
    } cases[] = {
        { header, {} },
        { header + below, {} },
        { "<div>" + header + "</div>" + below, {} },
        { "<div style='position:relative;top:20px;left:20px'>" + header + "</div>" + below, { 20, 20 } },
        { "<table cellspacing=0 cellpadding=0><tr><td>" + header + "</table>", {} },
    };
    FlowPage page;
    for (const auto& [html, origin] : cases) {
        page.show(QString::fromStdString(html));
        for (const QPoint point : { QPoint(10, 10), QPoint(140, 70), QPoint(190, 95) })
            EXPECT_EQ(page.pixel(origin.x() + point.x(), origin.y() + point.y()), u"#00ff00") << html;
    }
    // The float still covers the block that follows where the positioned box does not.
    page.show(QString::fromStdString(header + below));
    setStyle(page.element("a"), "position:absolute;width:200px;height:100px;background:#00ff00;top:85px");
    EXPECT_EQ(page.pixel(10, 70), u"#ff0000");
    EXPECT_EQ(page.pixel(10, 88), u"#00ff00");
    EXPECT_EQ(page.pixel(160, 70), u"#0000ff");
    // One of a negative z-index stays below the float.
    setStyle(page.element("a"), "position:absolute;width:200px;height:100px;background:#00ff00;z-index:-1");
    EXPECT_EQ(page.pixel(10, 10), u"#ff0000");

    // Taken along, they keep their order: by z-index, and below those of the relatively positioned blocks that follow.
    const std::string box = "position:absolute;width:100px;height:50px;background:";
    const std::string floated = "<div class=l style='width:10px;height:10px;background:#ff0000'></div>";
    page.show(QString::fromStdString("<div style='position:relative'><div style='" + box + "#00ff00;z-index:2'></div>"
        + "<div style='" + box + "#0000ff;z-index:1;left:50px'></div>" + floated + "</div>"));
    EXPECT_EQ(page.pixel(75, 25), u"#00ff00");
    EXPECT_EQ(page.pixel(125, 25), u"#0000ff");
    EXPECT_EQ(page.pixel(5, 5), u"#00ff00");
    page.show(QString::fromStdString("<div style='position:relative'><div style='" + box + "#00ff00'></div>" + floated
        + "</div><div style='position:relative'><div style='" + box + "#0000ff;top:25px;left:25px'></div></div>"));
    EXPECT_EQ(page.pixel(50, 40), u"#0000ff");
    EXPECT_EQ(page.pixel(10, 10), u"#00ff00");
}

TEST(BlockFlow, AFloatIsPaintedOverTheBlocksThatFollowItsOwn)
{
    const struct {
        const char* html;
        QPoint inFloat, beside;
        const char* besideColour;
    } cases[] = {
        { "a<span id=f class=r></span><p style='background:#ff0000;height:40px'>b</p>", { 790, 35 }, { 770, 35 },
            "#ff0000" },
        { "<div><div>a<span id=f class=r></span></div></div><div><p style='background:#ff0000;height:40px'>b</p></div>",
            { 790, 35 }, { 770, 35 }, "#ff0000" },
        { "<table style='border-spacing:0'><tr><td style='padding:0;width:200px'><div>a<span id=f class=r></span></div>"
          "<p style='background:#ff0000;height:40px'>b</p></table>",
            { 190, 35 }, { 170, 35 }, "#ff0000" },
        { "<div style='position:relative;top:5px'>a<span id=f class=r></span></div><p>b</p>", { 790, 42 }, { 790, 2 },
            "#ffffff" },
        // The caption of a summary table: the float goes where its block is shifted.
        { "<div style='position:relative;left:30px;top:5px;padding-top:10px'><span id=f class=l></span></div>"
          "<div style='background:#ff0000;padding:8px'>b</div>",
            { 40, 20 }, { 60, 20 }, "#ff0000" },
    };
    FlowPage page;
    for (const auto& [html, inFloat, beside, besideColour] : cases) {
        page.show(QString::fromUtf8(html));
        setStyle(page.element("f"), "width:20px;height:40px;background:#00ff00");
        EXPECT_EQ(page.pixel(inFloat.x(), inFloat.y()), u"#00ff00") << html;
        EXPECT_EQ(page.pixel(beside.x(), beside.y()), QLatin1StringView(besideColour)) << html;
    }
    int code = 0;
    page.show(QString::fromUtf8(cases[1].html));
    setStyle(page.element("f"), "width:20px;height:40px;background:#00ff00");
    EXPECT_EQ(page.pixel(790, 35), u"#00ff00");
    page.element("f")->parentNode()->removeChild(page.element("f"), code);
    EXPECT_EQ(page.pixel(790, 35), u"#ff0000");

    // Where it is painted over the next block, it is hit too.
    page.show(u"<div style='position:relative;padding-top:10px'><span id=f class=l></span></div>"
              "<div style='background:#ff0000;padding:8px'>b</div>"_s);
    setStyle(page.element("f"), "width:20px;height:40px;background:#00ff00");
    EXPECT_EQ(page.pixel(10, 20), u"#00ff00");
    DOM::NodeImpl::MouseEvent hit(Qt::NoButton, DOM::NodeImpl::MouseEventType::Move);
    page.document()->prepareMouseEvent(10, 20, 0, 0, &hit);
    EXPECT_EQ(hit.innerNode.get(), page.element("f"));
    // Also where its block is shifted, there and not where it would be without the shift.
    setStyle(static_cast<DOM::ElementImpl*>(page.element("f")->parentNode()),
        "position:relative;left:30px;top:5px;padding-top:10px");
    for (const auto& [point, hitsFloat] : { std::pair { QPoint(40, 47), true }, { QPoint(10, 20), false } }) {
        DOM::NodeImpl::MouseEvent event(Qt::NoButton, DOM::NodeImpl::MouseEventType::Move);
        page.document()->prepareMouseEvent(point.x(), point.y(), 0, 0, &event);
        EXPECT_EQ(event.innerNode.get() == page.element("f"), hitsFloat) << point.x() << "," << point.y();
        EXPECT_EQ(page.pixel(point.x(), point.y()), hitsFloat ? u"#00ff00" : u"#ff0000");
    }
    // So is one that hangs out of a block inside the shifted one, and out of that one too, also over a next block
    // that is shifted itself.
    for (const char* next : { "", "position:relative;" }) {
        for (const char* inner :
            { "<div><span id=f class=l></span></div>", "<p class=l></p><span id=f class=l></span><p>" }) {
            page.show(u"<div style='position:relative;left:30px;top:5px'>%1</div>"
                      "<div style='%2background:#ff0000;padding:8px'>b</div>"_s.arg(
                          QLatin1StringView(inner), QLatin1StringView(next)));
            setStyle(page.element("f"), "width:20px;height:40px;background:#00ff00");
            for (const auto& [point, hitsFloat] :
                { std::pair { QPoint(40, 20), true }, { QPoint(45, 42), true }, { QPoint(10, 20), false } }) {
                DOM::NodeImpl::MouseEvent event(Qt::NoButton, DOM::NodeImpl::MouseEventType::Move);
                page.document()->prepareMouseEvent(point.x(), point.y(), 0, 0, &event);
                EXPECT_EQ(event.innerNode.get() == page.element("f"), hitsFloat)
                    << next << inner << " " << point.x() << "," << point.y();
                EXPECT_EQ(page.pixel(point.x(), point.y()), hitsFloat ? u"#00ff00" : u"#ff0000") << next << inner;
            }
        }
    }

    // Once its block grows around it, the block paints it again.
    page.show(u"<div id=b style='height:20px'><div style='height:50%'>a<span id=f class=r></span></div></div>"
              "<p style='background:#ff0000;height:40px'>b</p>"_s);
    setStyle(page.element("f"), "width:20px;height:40px;background:#00ff00");
    EXPECT_EQ(page.pixel(790, 25), u"#00ff00");
    setStyle(page.element("b"), "height:100px");
    EXPECT_EQ(page.pixel(790, 25), u"#00ff00");
    EXPECT_EQ(page.pixel(790, 105), u"#ff0000");
}

TEST(BlockFlow, TheDocumentCoversFloatsButNotMarginsTwice)
{
    FlowPage page;
    page.show(u"<ul><li>a</ul><p class=l style='width:9px;height:900px'></p><p>b</p>"_s);
    EXPECT_EQ(page.view()->contentsWidth(), 800);
    EXPECT_EQ(page.view()->contentsHeight(), 910);
}

TEST(BlockFlow, TheDocumentReachesTheEndOfEveryLine)
{
    // Lines of 89 characters that may be broken only where preformatted text is not.
    std::string line;
    for (int i = 0; i < 18; ++i)
        line += "aaaa ";
    line.pop_back();
    const std::string narrow = "<div style='width:300px'>";
    const struct {
        std::string html;
        int width;
    } cases[] = {
        { narrow + "<pre>b\n" + line + "</pre>", 890 },
        { narrow + "<pre>" + line + "<b style='padding-right:50px'>b</b></pre>", 950 },
        { narrow + "<pre>" + line + "<img width=60 height=5></pre>", 950 },
        { "<div style='margin-left:100px;width:200px'><p style='white-space:pre'>" + line + " " + line, 1890 },
        { "<div style='margin-left:100px;width:200px'><p style='white-space:pre'>a <i>" + line + "</i>", 1010 },
        // A float reaches as far as what overflows it, inside a block of lines or of blocks, however deep.
        { "<div class=l style='width:100%'><pre>" + line + "</pre></div>", 890 },
        { "a<div class=l style='width:100%'><pre>" + line + "</pre></div>", 890 },
        { narrow + "<p>a<span class=l style='width:50px;white-space:pre'>" + line + "</span>b</p>", 890 },
        { "<div style='margin-left:100px;width:200px'><div class=r style='width:50px'><div class=l><pre>" + line,
            1140 },
        // A table reaches as far as the lines that overflow its cells and its caption.
        { "<table cellspacing=0 cellpadding=0><tr><td><pre>" + line + "</pre></table>", 890 },
        { "<table cellspacing=0 cellpadding=0><tr><td>a<td><pre>" + line + "</pre></table>", 890 + 10 },
        { "<div style='margin-left:100px'><table cellspacing=0 cellpadding=0><tr><td><table cellspacing=0 "
          "cellpadding=0><tr><td><p style='white-space:pre'>"
                + line + "</table></table>",
            990 },
        { "<table cellspacing=0 cellpadding=0><caption><pre>" + line + "</pre></caption><tr><td>a</table>", 890 },
        { "<table cellspacing=0 cellpadding=0><thead><tr><th style='white-space:pre'>" + line + "</table>", 890 },
        { "<div class=l><table cellspacing=0 cellpadding=0><tr><td><pre>" + line + "</pre></table></div>", 890 },
        // Floats, positioned boxes and lines that are broken do not reach past the view.
        { narrow + "<pre>a<span class=r style='width:50px;height:5px'></span>b</pre>", 800 },
        { narrow + "<pre>a<span style='position:absolute;left:500px'>b</span></pre>", 800 },
        { narrow + "<p>" + line + "</p>", 800 },
    };
    FlowPage page;
    for (const auto& [html, width] : cases) {
        page.show(QString::fromStdString(html));
        EXPECT_EQ(page.view()->contentsWidth(), width) << html;
    }

    // The end of a line in a float of the page's width can be scrolled to.
    page.show(QString::fromStdString("<div class=l style='width:100%'><pre>" + line + "</pre></div>"));
    page.view()->setContentsPos(100'000, 0);
    EXPECT_EQ(page.view()->contentsX(), 90);
}

// A box positioned in a table's cell may lie past the table, to the right or below it.
TEST(BlockFlow, TheDocumentReachesThePositionedBoxesOfCells)
{
    const std::string box = "<div style='position:absolute;width:10px;height:10px;";
    const std::string table = "<table cellspacing=0 cellpadding=0><tr><td style='position:relative'>a";
    const std::string caption = "<caption><p class=l style='width:9px;height:2000px'></p>c</caption>";
    const struct {
        std::string html;
        int width;
        int height;
    } cases[] = {
        { table + box + "top:2000px'></div></table>", 800, 2010 },
        { table + box + "left:2000px'></div></table>", 2010, 600 },
        { table + "<div class=l>" + box + "top:2000px;left:1000px'></div></div></table>", 1010, 2010 },
        { "<table cellspacing=0 cellpadding=0><tr><td>a<div style='position:relative'>" + box
                + "top:2000px'></div></div></table>",
            800, 2020 },
        { "<div style='margin:100px'><table cellspacing=0 cellpadding=0><tr><td>a<td>" + table + box
                + "top:2000px'></div></table></table></div>",
            800, 2110 },
        // A caption holds its floats, above the rows or below them, and what follows the table comes after them.
        { "<table width=100 cellspacing=0>" + caption + "<tr><td>a</table>", 800, 2012 },
        { "<table width=100 cellspacing=0 style='caption-side:bottom'>" + caption + "<tr><td>a</table>", 800, 2012 },
        { "<table width=100 cellspacing=0>" + caption + "<tr><td>a</table><p>b</p><p>c", 800, 2032 },
        // A row that is given less height than its cells takes grows to them.
        { "<table cellspacing=0 cellpadding=0><tr style='height:10px'><td><div style='height:900px'>a</div></table>",
            800, 900 },
    };
    FlowPage page;
    for (const auto& [html, width, height] : cases) {
        page.show(QString::fromStdString(html));
        EXPECT_EQ(page.view()->contentsWidth(), width) << html;
        EXPECT_EQ(page.view()->contentsHeight(), height) << html;
    }
}

// What relative positioning moves past the right or the bottom of the page can be scrolled to; what it moves past the
// left or the top cannot, and takes no more room.
TEST(BlockFlow, TheDocumentReachesWhatRelativePositioningMoves)
{
    const struct {
        const char* html;
        int width;
        int height;
    } cases[] = {
        { "<div style='position:relative;top:2000px;height:10px'></div><p>x", 800, 2010 },
        { "<div style='position:relative;left:2000px;width:10px;height:10px'></div>", 2010, 600 },
        { "<div><div style='position:relative;top:1000px;left:1000px;width:10px;height:10px'></div></div><p>x", 1010,
            1010 },
        { "<p>a<span style='position:relative;left:1500px;top:900px'>b</span>", 1520, 910 },
        { "<p><img width=10 height=10 style='position:relative;top:1000px;left:1000px'>", 1010, 1010 },
        // However deep inside the moved element, and moved by each of those around it.
        { "<p>a<span style='position:relative;left:1500px;top:900px'><b><i>b</i></b></span>", 1520, 910 },
        { "<p>a<span style='position:relative;left:1000px;top:500px'><b style='position:relative;left:500px;top:400px'>"
          "<i>b</i></b></span>",
            1520, 910 },
        { "<p><span style='position:relative;top:1000px;left:1000px'><b><img width=10 height=10></b></span>", 1010,
            1010 },
        // Out of a table's cell, whatever follows the table.
        { "<table cellspacing=0 cellpadding=0><tr><td><div style='position:relative;top:1000px;left:1000px;"
          "width:10px;height:10px'></div></table><p>x",
            1010, 1010 },
        { "<div><table cellspacing=0 cellpadding=0><tr><td>a<td><span style='position:relative;top:900px;"
          "left:1500px'>b</span></table></div><p>x",
            1520, 910 },
        // Out of a caption above the rows or below them.
        { "<table cellspacing=0 cellpadding=0><caption><span style='position:relative;top:1000px;left:1000px'>c</span>"
          "</caption><tr><td>a</table>",
            1010, 1010 },
        { "<table cellspacing=0 cellpadding=0><caption style='caption-side:bottom'><div style='position:relative;"
          "top:1000px;height:10px'></div></caption><tr><td>a</table>",
            800, 1020 },
        { "<div style='position:relative;top:-500px;left:-500px;height:10px'></div>", 800, 600 },
        // Out of a float that hangs out of its block, whatever follows it.
        { "<div class=l style='width:10px'><div style='position:relative;top:1000px;left:1000px;height:10px'></div>"
          "</div><p>x</p><p>y</p>",
            1010, 1010 },
        { "<div><div class=l style='width:10px'><div class=l style='width:10px'><div style='position:relative;"
          "top:1000px;left:1000px;height:10px'></div></div></div></div><p>x</p><p>y</p>",
            1010, 1010 },
        { "<p>a<span class=l style='width:10px'><b style='position:relative;top:1000px;left:1000px'>b</b></span><p>y",
            1010, 1010 },
        { "<div class=r style='width:10px'><div style='position:relative;top:1000px;left:1000px;height:10px'></div>"
          "</div><p>x",
            1800, 1010 },
        { "<table cellspacing=0 cellpadding=0><tr><td><div class=l style='width:10px'><div style='position:relative;"
          "top:1000px;left:1000px;height:10px'></div></div></table><p>x",
            1010, 1010 },
        { "<ul><li><div class=l style='width:10px'><div style='position:relative;top:1000px;left:1000px;height:10px'>"
          "</div></div>x</ul><p>x",
            1110, 1010 },
    };
    FlowPage page;
    for (const auto& [html, width, height] : cases) {
        page.show(QString::fromUtf8(html));
        EXPECT_EQ(page.view()->contentsWidth(), width) << html;
        EXPECT_EQ(page.view()->contentsHeight(), height) << html;
    }

    // The page gives the room back once nothing moved is left in the block.
    const auto documentHeight = [&] {
        page.document()->updateLayout();
        return page.view()->contentsHeight();
    };
    page.show(u"<div><div id=t style='position:relative;top:3000px;height:10px'></div></div><p>x"_s);
    EXPECT_EQ(documentHeight(), 3010);
    setStyle(page.element("t"), "position:relative;top:1000px;height:10px");
    EXPECT_EQ(documentHeight(), 1010);
    setStyle(page.element("t"), "display:none");
    EXPECT_EQ(documentHeight(), 600);

    // Also from inside a float that hangs out of its block.
    page.show(u"<div><div class=l style='width:10px'><div id=t style='position:relative;top:3000px;height:10px'></div>"
              "</div></div><p>x</p><p>y</p>"_s);
    EXPECT_EQ(documentHeight(), 3010);
    setStyle(page.element("t"), "position:relative;top:1000px;height:10px");
    EXPECT_EQ(documentHeight(), 1010);
    setStyle(page.element("t"), "display:none");
    EXPECT_EQ(documentHeight(), 600);
}

// The reach of a block that keeps its lines is kept with them, and is measured again wherever anything moves.
TEST(BlockFlow, TheDocumentFollowsTheEndsOfLinesThatMove)
{
    const QString line = u"aaaa "_s.repeated(18).trimmed();
    FlowPage page;
    const auto documentWidth = [&] {
        page.document()->updateLayout();
        return page.view()->contentsWidth();
    };
    page.show(u"<div id=d style='width:300px'><div><pre>%1<b id=b>b</b></pre></div></div><p>%1"_s.arg(line));
    EXPECT_EQ(documentWidth(), 900);
    setStyle(page.element("b"), "padding-right:50px");
    EXPECT_EQ(documentWidth(), 950);
    setStyle(page.element("d"), "width:300px;margin-left:100px");
    EXPECT_EQ(documentWidth(), 1050);
    for (const int width : { 400, 1200, 800 }) {
        page.view()->resize(width, 600);
        EXPECT_TRUE(waitUntil([&] { return page.view()->visibleWidth() == width; }));
        EXPECT_EQ(documentWidth(), std::max(width, 1050)) << width;
    }
}

// A percentage padding is of the room that the preferred widths go to find. Were it a part of them, the page would
// take its width of the one that it had at the layout before, and come out wider at each layout.
TEST(BlockFlow, PercentagePaddingsKeepTheirWidthFromLayoutToLayout)
{
    FlowPage page;
    const int view = page.view()->visibleWidth();
    const int padding = view / 10; // Of each side, for the boxes that fit their content.
    const QString child = u"<div id=c style='width:50px;height:10px'></div>"_s;
    const struct {
        QString html;
        int width; // Of the element "t".
    } cases[] = {
        { u"<div id=t style='padding:0 50%'>"_s + child, view },
        { u"<div id=t class=l style='padding:0 10%'>"_s + child, 50 + 2 * padding },
        { u"<div id=t style='position:absolute;padding:0 10%'>"_s + child, 50 + 2 * padding },
        { u"<button id=t style='padding:0 10%;border:2px solid'>"_s + child, 50 + 2 * padding + 4 },
        { u"<table><tr><td><div id=t style='padding:0 10%'>"_s + child + u"</table>"_s, 50 },
    };
    for (const auto& item : cases) {
        page.show(item.html);
        for (int layout = 0; layout < 4; ++layout) {
            setStyle(page.element("c"), layout % 2 ? "width:50px;height:10px" : "width:50px;height:10px;color:red");
            page.document()->updateLayout();
            EXPECT_EQ(page.box("t").width(), item.width) << qPrintable(item.html) << " layout " << layout;
            EXPECT_EQ(page.view()->contentsWidth(), view) << qPrintable(item.html) << " layout " << layout;
        }
    }
}

// An image shown as its alternative text has its percentage paddings on the sides in the frame around the text as
// well as outside it. The box around must not take them at the width that it had at the layout before, or it would
// change with the number of layouts; in a block, which does not fit its content, they still count.
TEST(BlockFlow, AlternativeTextKeepsItsWidthFromLayoutToLayout)
{
    FlowPage page;
    const QString image = u"<img id=t alt='some words' style='padding:0 10%;border:0'>"_s;
    const QString containers[] = {
        u"<div id=b style='width:300px'>%1</div>"_s,
        u"<table><tr><td id=b>%1</table>"_s,
        u"<div id=b class=l>%1</div>"_s,
        u"<div id=b style='position:absolute'>%1</div>"_s,
        u"<span id=b style='display:inline-block'>%1</span>"_s,
        u"<table><tr><td><div id=b style='float:left;padding:0 5%'>%1</div></table>"_s,
    };
    for (const QString& container : containers) {
        const QString html = container.arg(image);
        page.show(html);
        const int width = page.box("t").width();
        const int room = page.box("b").width();
        for (int layout = 0; layout < 6; ++layout) {
            // As news of the picture does, the image and the boxes around it find their preferred widths again.
            page.renderer("t")->updateSize();
            page.document()->updateLayout();
            EXPECT_EQ(page.box("t").width(), width) << qPrintable(html) << " layout " << layout;
            EXPECT_EQ(page.box("b").width(), room) << qPrintable(html) << " layout " << layout;
        }
    }
    // The paddings of a block's width, in the frame and outside it.
    page.show(containers[0].arg(image));
    const int words = page.renderer("t")->style()->metrics().width(u"some words"_s);
    EXPECT_EQ(page.box("t").width(), words + 4 * 30);
}

// So does the percentage padding of an inline element, which the texts at its ends count in their preferred widths.
TEST(BlockFlow, InlinePercentagePaddingsKeepTheirWidthFromLayoutToLayout)
{
    FlowPage page;
    const QString span = u"<span id=s style='padding:0 50%'>x</span>"_s;
    const QString containers[] = {
        u"<table cellpadding=5><tr><td id=b style='width:50%'>%1</table>"_s,
        u"<table><tr><td id=b>%1</table>"_s,
        u"<div id=b class=l>%1</div>"_s,
        u"<div id=b style='position:absolute'>%1</div>"_s,
    };
    for (const QString& container : containers) {
        const QString html = container.arg(span);
        page.show(html);
        const int room = page.box("b").width();
        for (int layout = 0; layout < 4; ++layout) {
            // As a text that changes does, the text and the boxes around it find their preferred widths again.
            page.text("s")->updateSize();
            page.document()->updateLayout();
            EXPECT_EQ(page.box("b").width(), room) << qPrintable(html) << " layout " << layout;
        }
    }
}

// A rule of a fixed width holds its percentage padding out of the page's minimum width as well, or the page would
// widen by it at each layout.
TEST(BlockFlow, RulePercentagePaddingKeepsItsWidthFromLayoutToLayout)
{
    FlowPage page;
    const int view = page.view()->visibleWidth();
    page.show(u"<hr id=t style='width:50px;padding:0 50%;border:0'><div id=c></div>"_s);
    for (int layout = 0; layout < 4; ++layout) {
        setStyle(page.element("c"), layout % 2 ? "height:10px" : "height:10px;color:red");
        page.document()->updateLayout();
        EXPECT_EQ(page.box("t").width(), 50 + view) << "layout " << layout;
        EXPECT_EQ(page.view()->contentsWidth(), 50 + view) << "layout " << layout;
    }
}

TEST(BlockFlow, SurvivesDeepNestingAndLongGalleries)
{
    const QString pages[] = {
        u"<div class=l>a"_s.repeated(40),
        u"<div style='position:absolute'>a"_s.repeated(40),
        u"<div style='position:fixed'>a"_s.repeated(40),
        u"<div><p class=l>a</p></div>"_s.repeated(1000),
        u"<div>a"_s.repeated(1000),
        u"a<img style='display:table-cell' width=9 height=9><img width=30000 height=30000>"_s,
    };
    FlowPage page;
    for (const QString& html : pages) {
        page.show(html);
        EXPECT_EQ(page.pixel(5, 5), u"#000000") << qPrintable(html.left(40));
    }
}

TEST(BlockFlow, DrawsARuleAsItsBorderBox)
{
    FlowPage page;
    page.show(u"<p>a</p><hr style='border:1px solid;width:200px;margin:0 auto'><p id=b>b</p>"_s);
    EXPECT_EQ(sketch(page.picture().copy(298, 9, 2, 4)), "../.#/.#/..");
    EXPECT_EQ(sketch(page.picture().copy(500, 9, 2, 4)), "../#./#./..");
    EXPECT_EQ(page.box("b").y(), 12);

    page.show(u"<hr style='margin:0;border:1px solid;visibility:hidden'>"_s);
    EXPECT_EQ(page.pixel(5, 0), u"#ffffff");
    expectBoxes({
        { "<p class=l style='width:100px;height:50px'></p><hr id=t style='margin:0'>", { 100, 0, 700, 2 } },
        { "<p class=r style='width:200px;height:50px'></p><hr id=t style='margin:0 auto;width:50%'>",
            { 150, 0, 300, 2 } },
    });
}

// CENTER, DIV ALIGN=center and a cell of ALIGN=center centre a rule, but its own ALIGN=left or right still puts it at
// that side, and a table of ALIGN=left floats there.
TEST(BlockFlow, PutsARuleWhereItsAlignSaysAlsoInACentredBlock)
{
    FlowPage page;
    const QString containers[] = { u"<center>%1</center>"_s, u"<div align=center>%1</div>"_s,
        u"<table width=800 cellspacing=0 style='padding:0'><tr><td align=center style='padding:0'>%1</table>"_s };
    const struct {
        const char* rule;
        int x;
    } cases[] = { { "<hr id=t width=50% align=left>", 1 }, { "<hr id=t width=50% align=right>", 399 },
        { "<hr id=t width=50% align=center>", 200 }, { "<hr id=t width=50%>", 200 },
        { "<table id=t align=left><tr><td>a</table>", 0 } };
    for (const QString& container : containers) {
        for (const auto& [rule, x] : cases) {
            page.show(container.arg(QLatin1StringView(rule)));
            EXPECT_EQ(page.box("t").x(), x) << qPrintable(container.arg(QLatin1StringView(rule)));
        }
    }
}

TEST(FloatList, FindsExactlyTheBoxesInABand)
{
    FloatList list;
    list.add({ EFloat::Right, -1, 0, { 0, 100'000 } });
    for (int i = 0; i < 5000; ++i)
        list.add({ EFloat::Left, i, i + 1, { i * 10, i * 10 + 15 } });
    for (const int i : { 1, 15, 16, 255, 256, 4095, 4096, 4999 }) {
        std::vector<int> found;
        list.forEachIn({ i * 10, i * 10 + 1 }, [&](const FloatBox& box) { found.push_back(box.left); });
        EXPECT_EQ(found, (std::vector { -1, i - 1, i }));
    }
}

TEST(FloatList, FindsTheGapInACrowdedRow)
{
    // Two rows of floats from either side. Those that came later end earlier.
    FloatList list;
    for (const int top : { 0, 2000 }) {
        for (int i = 0; i < 1000; ++i) {
            list.add({ EFloat::Left, i, i + 1, { top, top + 1000 - i } });
            list.add({ EFloat::Right, 4999 - i, 5000 - i, { top, top + 1000 - i } });
        }
    }
    for (const int y : { 0, 1, 15, 16, 500, 999, 2000, 2128, 2999 }) {
        const FloatGap gap = list.gapAt(y);
        EXPECT_EQ(gap.left, 1000 - y % 2000) << y;
        EXPECT_EQ(gap.right, 4000 + y % 2000) << y;
        EXPECT_EQ(gap.bottom, y + 1) << y;
    }
    EXPECT_FALSE(list.gapAt(1000).left || list.gapAt(1999).right);
}

// Of the boxes added first only, also where they end inside a group that is summed up.
TEST(FloatList, FindsTheGapOfTheFirstBoxes)
{
    FloatList list;
    for (int i = 0; i < 5000; ++i)
        list.add({ EFloat::Left, 0, i + 1, { 0, 100 } });
    EXPECT_FALSE(list.gapAt(50, 0).left);
    for (const size_t count : { 1, 15, 16, 17, 255, 256, 257, 4097, 5000, 6000 })
        EXPECT_EQ(list.gapAt(50, count).left, std::min<int>(count, 5000)) << count;
}

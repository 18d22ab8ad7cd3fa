#include "mirel/css/cssstyledeclarationimpl.h"
#include "mirel/html/htmltableelementimpl.h"
#include "mirel/rendering/rendercontainer.h"
#include "mirel/rendering/renderroot.h"
#include "mirel/rendering/rendertable.h"
#include "mirel/rendering/rendertablecell.h"
#include "tests/support/images.h"
#include "tests/support/page.h"
#include "tests/support/wait.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

using namespace DOM;
using namespace mirel;
using namespace Qt::StringLiterals;

namespace {

enum class Mode { Strict, Quirks };

class Table : public testing::Test {
protected:
    struct Case {
        const char *html, *expected;
    };

    void show(const QString& body, Mode mode = Mode::Strict)
    {
        const QString html = u"<html><head><style>body, p { margin: 0 } table { padding: 0; border-spacing: 0 }"
                             "u { display: table-cell } s { display: table-row }</style></head><body>"_s
            + body;
        if (mode == Mode::Strict)
            page.load(html);
        else
            page.open(u"file:"_s + ::Test::writeFile(u"%1.html"_s.arg(qHash(body)), html.toUtf8()));
    }

    // Every cell, in the order of the render tree, with its alignment space.
    QList<QRect> cellBoxes() const
    {
        page.document()->updateLayout();
        QList<QRect> boxes;
        for (const RenderObject* object = page.document()->renderer(); object; object = object->traverseNext()) {
            if (!object->isTableCell())
                continue;
            const auto* cell = static_cast<const RenderTableCell*>(object);
            QPoint origin;
            cell->absolutePosition(origin.rx(), origin.ry());
            boxes << QRect(origin, cell->size()).adjusted(0, -cell->borderTopExtra(), 0, cell->borderBottomExtra());
        }
        return boxes;
    }

    static QString text(const QRect& box)
    {
        return u"%1,%2 %3x%4"_s.arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
    }

    QString cells() const
    {
        QStringList boxes;
        for (const QRect& box : cellBoxes())
            boxes << text(box);
        return boxes.join(u'|');
    }

    void expectCells(std::initializer_list<Case> cases)
    {
        for (const auto& [html, expected] : cases) {
            show(QString::fromUtf8(html));
            EXPECT_EQ(cells(), expected) << html;
        }
    }

    void expectWidths(std::initializer_list<Case> cases, Mode mode = Mode::Strict)
    {
        for (const auto& [html, expected] : cases) {
            show(QString::fromUtf8(html), mode);
            QStringList widths;
            for (const QRect& box : cellBoxes())
                widths << QString::number(box.width());
            EXPECT_EQ(widths.join(u' '), expected) << html;
        }
    }

    void remove(const char* id) const
    {
        int exceptioncode = 0;
        page.element(id)->parentNode()->removeChild(page.element(id), exceptioncode);
    }

    ::Test::Page page;
};

} // namespace

TEST_F(Table, SharesItsWidthAmongTheColumns)
{
    expectWidths({
        { "<table><tr><td>aa<td>b bbbb", "20 60" },
        { "<table width=600><tr><td>aaaaaaaaaa<td>bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", "150 450" },
        { "<table width=50%><tr><td>a", "400" },
        { "<table width=10><tr><td>aa a<td>bbb", "20 30" },
        { "<table width=10><tr><td nowrap>aa a<td nowrap width=5>bb b", "40 20" },
        { "<table width=400><tr><td width=30%>a<td>b", "120 280" },
        { "<table width=400><tr><td width=100>a<td>b", "100 300" },
        { "<table width=400><tr><td width=100>a<td width=60>b", "250 150" },
        { "<table width=400><tr><td width=150%>a<td width=50%>b", "300 100" },
        { "<table width=400><tr><td width=200>a<td>b<tr><td width=25%>c", "100 300 100" },
        { "<table><tr><td width=25%>a<td width=25%>b", "200 200" },
        { "<table><tr><td width=0>a a", "10" },
        { "<table><tr><td width=100>a<td width=50%>b", "100 10" },
        { "<table style='border-collapse:collapse' border=1><tr><td>a a", "32" },
        { "<table style='border-spacing:-5px'><tr><td>a<td>b", "10 10" },
    });
    expectWidths(
        {
            { "<table><tr><td width=0>a a", "30" },
            { "<table><tr><td width=100>a<td width=50%>b", "400 400" },
            { "<table><tr><td><table><tr><td width=330>a<td width=100%>b</table>", "800 10 790" },
        },
        Mode::Quirks);
}

TEST_F(Table, SpreadsSpanningCellsOverTheirColumns)
{
    expectWidths({
        { "<table><tr><td colspan=2>aaaaaaaa<tr><td>b<td>c", "80 40 40" },
        { "<table><tr><td colspan=3>aaaaaaaa<tr><td>b<td>c<td>d", "80 28 26 26" },
        { "<table><tr><td colspan=2>aa aa aa<tr><td width=20>b<td>c", "80 20 60" },
        { "<table><tr><td colspan=2>aaaaaaaa<tr><td>b", "80 10" },
        { "<table width=400><tr><td colspan=2 width=50%>a<td>b<tr><td>c<td>d<td>e", "381 19 191 190 19" },
    });
}

TEST_F(Table, TakesWidthsFromColumnElements)
{
    expectWidths({
        { "<table><col span=2 width=50><col width=70><tr><td>a<td>b<td>c", "50 50 70" },
        { "<table><colgroup span=2 width=50></colgroup><col width=70><tr><td>a<td>b<td>c", "50 50 70" },
        { "<table><colgroup span=9 width=50><col><col width=60></colgroup><col width=70><tr><td>a<td>b<td>c",
            "50 60 70" },
    });
}

// A preformatted line is laid out whole, so a narrower column would have it drawn across the next one.
TEST_F(Table, MakesRoomForWholePreformattedLines)
{
    expectWidths({
        { "<table width=10><tr><td><pre>aa a</pre><td>b b", "40 10" },
        { "<table width=10><tr><td><pre>a\naa a  \nb</pre><td>b", "60 10" },
        { "<table width=10><tr><td><pre>a <b>b</b> <span style='font-size:20px'>c</span> d</pre><td>b", "70 10" },
        { "<table width=10><tr><td><pre>a\tb</pre><td>b", "90 10" },
        { "<table width=10><tr><td><div><pre>aa a</pre></div><td>b", "40 10" },
        { "<table width=10><tr><td><table><tr><td><pre>aa a</pre></table><td>b", "40 40 10" },
        { "<table width=10><tr><td>a <span style='white-space:pre'>aa a</span> a<td>b", "40 10" },
        { "<table width=10><tr><td colspan=2><pre>aaaa aaaa</pre><tr><td>b<td>c", "90 45 45" },
        { "<table width=10><tr><td><pre>a<img width=20 height=10>a <input style='width:20px'> a</pre><td>b", "90 10" },
        { "<table width=10><tr><td><pre>a <b>a</b>\naaaa<img width=20 height=10>\na</pre><td>b", "60 10" },
        { "<table width=10><tr><td>a <span style='white-space:pre'>a <img width=20 height=10> a</span> a<td>b",
            "60 10" },
    });
    // Outside a table the line overflows its block, and the page keeps the width of the window.
    show(u"<pre id=p>"_s + u"aaaa "_s.repeated(99) + u"</pre>"_s);
    EXPECT_EQ(page.document()->renderer()->width(), 800);
}

TEST_F(Table, WrapsALongCellAtTheViewsWidth)
{
    show(u"<table id=t><tr><td>"_s + u"aaaa "_s.repeated(999) + u"aaaa"_s);
    EXPECT_EQ(page.element("t")->renderer()->maxWidth(), 49990);
    EXPECT_EQ(text(page.box("t")), "0,0 800x630");
}

TEST_F(Table, PlacesCellsInTheGrid)
{
    expectCells({
        { "<table><tr><td rowspan=3>a<td>b<tr><td>c<tr><td>d", "0,0 10x30|10,0 10x10|10,10 10x10|10,20 10x10" },
        { "<table><tr><td rowspan=2 height=50>a<td>b<tr><td>c", "0,0 10x50|10,0 10x10|10,10 10x40" },
        { "<table style='border-spacing:2px'><tr><td>a<tr><tr><td>b", "2,2 10x10|2,14 10x10" },
        { "<table border=3 dir=rtl style='border-spacing:2px'><tr><td>a<td>bb", "29,5 12x12|5,5 22x12" },
        { "<table dir=rtl><tr><td>a<td rowspan=2>b<tr><td colspan=3>c", "10,0 10x10|0,0 10x10|0,10 20x10" },
        // A later cell that spans into a cell from above ends that one above it, rather than being drawn over it; the
        // slots that the earlier cell held further down stay taken.
        { "<table><tr><td>a<td rowspan=3>b<tr><td colspan=2>c<tr><td>d<td>e",
            "0,0 10x10|10,0 10x10|0,10 20x10|0,20 10x10|20,20 10x10" },
        { "<table><tr><td>a<td rowspan=2 colspan=2>bb<tr><td colspan=2>c<td>d<tr><td>e<td>f<td>g<td>h",
            "0,0 10x10|10,0 20x10|0,10 20x10|30,10 10x10|0,20 10x10|10,20 10x10|20,20 10x10|30,20 10x10" },
        { "<table><tr><td>a<td rowspan=3 colspan=2>bb<tr><td colspan=2>c<td>d<tr><td colspan=4>e",
            "0,0 10x10|10,0 20x10|0,10 30x10|30,10 10x10|0,20 40x10" },
        { "<table><tfoot><tr><td colspan=2>c</tfoot><tr><td>a<td rowspan=2>b", "0,10 20x10|0,0 10x10|10,0 10x10" },
        { "<table><tr><td>b<tfoot><tr><td>f<thead><tr><td>h<tbody><tr><td>c",
            "0,0 10x10|0,30 10x10|0,10 10x10|0,20 10x10" },
        { "<table height=300><tr><td>a<tr><td>b", "0,0 10x10|0,10 10x290" },
        { "<table height=50%><tr><td>a", "0,0 10x300" },
        { "<div style='height:100px'><table height=50%><tr><td>a", "0,0 10x50" },
        { "<table><tr><td style='float:right'>a<td style='position:absolute'>b", "0,0 10x10|10,0 10x10" },
    });
}

TEST_F(Table, IsPlacedLikeOtherBoxes)
{
    expectCells({
        { "<table align=center><tr><td>aa", "390,0 20x10" },
        { "<center><table><tr><td>aa", "390,0 20x10" },
        { "<table align=right><tr><td>aa", "780,0 20x10" },
        // A cell, row or section centred by its ALIGN centres a table in it, as CENTER does, unless a sheet sets the
        // cell's alignment; no other value moves it.
        { "<table width=100><tr><td align=center><table><tr><td>aa", "0,0 100x10|40,0 20x10" },
        { "<table width=100><tr><th align=CENTER><table><tr><td>aa", "0,0 100x10|40,0 20x10" },
        { "<table width=100><tr align=center><td><table><tr><td>aa", "0,0 100x10|40,0 20x10" },
        { "<table width=100><tbody align=center><tr><td><table><tr><td>aa", "0,0 100x10|40,0 20x10" },
        { "<table width=100><tr><td align=center><table width=50%><tr><td>aa", "0,0 100x10|25,0 50x10" },
        { "<style>td { text-align: left }</style><table width=100><tr><td align=center><table><tr><td>aa",
            "0,0 100x10|0,0 20x10" },
        { "<table width=100><tr align=center><td style='text-align:left'><table><tr><td>aa", "0,0 100x10|0,0 20x10" },
        { "<table width=100><tr><td align=middle><table><tr><td>aa", "0,0 100x10|0,0 20x10" },
        // The alignment is inherited like that of lines: through a DIV, but not into the cells of a table in the cell.
        { "<table width=100><tr><td align=center><div><table><tr><td>aa", "0,0 100x10|40,0 20x10" },
        { "<table width=100><tr><td align=center><table width=60><tr><td><table><tr><td>aa",
            "0,0 100x10|20,0 60x10|20,0 20x10" },
        { "<div style='float:left;width:100px;height:50px'></div><table><tr><td width=100%>a", "100,0 700x10" },
        // Any box of display table keeps clear of floats, and a percentage is of the room beside them.
        { "<div style='float:left;width:100px;height:50px'></div><div style='display:table'>aa</div>", "100,0 20x10" },
        { "<h2 style='float:left;width:100px;margin:0'>a</h2><div style='display:table;width:100%'><div>b</div></div>",
            "100,0 700x10" },
        { "<div style='float:left;width:250px;height:50px'></div><table style='width:100%'><tr><td>a<td>b",
            "250,0 275x10|525,0 275x10" },
        { "<div style='float:right;width:250px;height:50px'></div><table style='width:50%'><tr><td>a", "0,0 275x10" },
        { "<div style='float:left;width:100px;height:50px'></div><table style='position:absolute;top:0;width:50%'>"
          "<tr><td>a",
            "0,0 400x10" },
        // A floating table is not beside the floats yet when its width is found: its percentage is of the block.
        { "<div style='float:left;width:200px;height:50px'></div><table align=right style='width:50%'><tr><td>a",
            "400,0 400x10" },
        { "<table align=left style='width:50%'><tr><td>a</table><table align=left style='width:50%'><tr><td>b",
            "0,0 400x10|400,0 400x10" },
        // Nor is a floating table of automatic width: one too wide for the room beside goes below, as a block would.
        { "<div style='float:left;width:750px;height:50px'></div><table align=left><tr><td>aaaa aaaa", "0,50 90x10" },
        // A positioned table is out of the flow: the floats leave it all the room.
        { "<div style='float:left;width:750px;height:50px'></div><table style='position:absolute'><tr><td>aaaa aaaa",
            "0,0 90x10" },
        { "<div style='float:right;width:750px;height:50px'></div><table style='position:absolute;top:20px'><tr>"
          "<td>aaaa aaaa",
            "0,20 90x10" },
        { "<table style='position:absolute;right:30px;top:40px'><tr><td>aa", "750,40 20x10" },
        { "<table style='position:relative;left:5px;top:6px'><tr><td>a", "5,6 10x10" },
        { "<div>aa<table style='display:inline-table'><tr><td>b</table>", "20,0 10x10" },
    });

    // A cell's ALIGN given or taken away later moves the table in it.
    show(u"<table width=100><tr><td id=c><table><tr><td>aa"_s);
    cells();
    page.element("c")->setAttribute(AttrId::Align, u"center"_s);
    EXPECT_EQ(cells(), "0,0 100x10|40,0 20x10");
    page.element("c")->removeAttribute(AttrId::Align);
    EXPECT_EQ(cells(), "0,0 100x10|0,0 20x10");
}

// A cell or a caption stays where the table puts it whatever its position says, and so do the boxes measured in it,
// wherever the view has scrolled to: focus and Tab go by them.
TEST_F(Table, MeasuresACellOrCaptionOfAFixedPositionWhereItIsDrawn)
{
    const QString parts[] = { u"<table><tr><td%1><a id=l href=l>a</a></table>"_s,
        u"<table><caption%1><a id=l href=l>a</a></caption><tr><td>b</table>"_s };
    for (const QString& part : parts) {
        for (const char* position : { "fixed", "absolute" }) {
            const QString positioned = part.arg(u" style='position:%1'"_s.arg(QLatin1String(position)));
            SCOPED_TRACE(positioned.toStdString());
            const QString tall = u"<div style='height:100px'></div>%1<div style='height:2000px'></div>"_s;
            show(tall.arg(part.arg(QString())));
            page.view()->resize(300, 200);
            page.view()->setContentsPos(0, 50);
            const QRect inFlow = page.box("l");
            const QRect focus = page.element("l")->getRect();
            show(tall.arg(positioned));
            page.view()->resize(300, 200);
            page.view()->setContentsPos(0, 50);
            EXPECT_EQ(page.box("l"), inFlow);
            EXPECT_EQ(page.element("l")->getRect(), focus);
        }
    }
}

TEST_F(Table, WrapsStrayPartsInAnonymousBoxes)
{
    expectCells({
        { "<div><u>a</u><u>bb</u></div>", "0,0 10x10|10,0 20x10" },
        { "<div style='display:table'>a<i>b</i></div>", "0,0 20x10" },
        { "<div style='display:table-row'>a<u>b</u>cc</div>", "0,0 10x10|10,0 10x10|20,0 20x10" },
        { "<img style='display:table-cell'><img style='display:table-column'>", "" },
        { "<div style='display:table-column'><p>a</p></div>", "" },
    });
}

TEST_F(Table, AlignsCellContentVertically)
{
    show(u"<table><tr><td height=100><td id=t valign=top>a<td id=m>a<td id=b valign=bottom>a"
         "<td id=x valign=baseline>a<td id=y valign=baseline style='padding-top:8px'>a"_s);
    for (const auto& [id, top] : { std::pair("t", 0), { "m", 45 }, { "b", 90 }, { "x", 8 }, { "y", 0 } })
        EXPECT_EQ(page.box(id).top(), top) << id;

    page.moveMouse({ 15, 95 });
    EXPECT_TRUE(page.element("m")->mouseInside());
}

// A text stands in its line below the half-leading of its line height, and its cell's baseline with it.
TEST_F(Table, AlignsCellsByTheBaselineOfTextsOfOtherLineHeights)
{
    const struct {
        const char* style;
        int top, otherTop;
    } cases[]
        = { { "line-height:30px", 10, 0 }, { "font-size:10px;line-height:3", 10, 0 }, { "line-height:4px", 0, 3 } };
    for (const auto& [style, top, otherTop] : cases) {
        show(u"<table><tr valign=baseline><td><div id=a>a</div><td style='%1'><div id=b>b</div></table>"_s.arg(
            QLatin1StringView(style)));
        EXPECT_EQ(page.box("a").top(), top) << style;
        EXPECT_EQ(page.box("b").top(), otherTop) << style;
    }
}

// A picture at the top of a cell gives the cell its baseline at the bottom of its border, below the top margin that
// its line or its float leaves it; a block picture is laid out without that margin, and its baseline stays put.
TEST_F(Table, AlignsCellsByTheBottomOfAPictureWhereverItsMarginLeavesIt)
{
    const struct {
        const char* picture;
        int otherTop;
    } cases[] = { { "", 22 }, { "style='display:block;margin-top:10px'", 22 }, { "vspace=10", 32 },
        { "vspace=10 align=left", 32 } };
    for (const auto& c : cases) {
        show(u"<table><tr valign=baseline><td><img %1 width=5 height=30><td id=b>b</table>"_s.arg(
            QLatin1StringView(c.picture)));
        EXPECT_EQ(page.box("b").top(), c.otherTop) << c.picture;
    }
}

TEST_F(Table, PaintsBackgroundsAndLeavesCaptionsOutside)
{
    show(
        u"<table id=t bgcolor=#ff0000 style='border-spacing:10px'><caption>a</caption><caption align=bottom>b</caption>"
        "<tbody bgcolor=#00ff00><tr bgcolor=#0000ff><td width=20 height=30>c<td width=20 bgcolor=#ffff00>"
        "<tr><td height=10>"_s);
    EXPECT_EQ(text(page.box("t")), "0,0 70x90");
    const struct {
        int x, y;
        const char* color;
    } cases[] = { { 2, 5, "#ffffff" }, { 2, 12, "#ff0000" }, { 12, 22, "#0000ff" }, { 12, 48, "#0000ff" },
        { 45, 22, "#ffff00" }, { 12, 65, "#00ff00" }, { 2, 78, "#ff0000" }, { 2, 85, "#ffffff" },
        { 35, 85, "#000000" } };
    for (const auto& [x, y, color] : cases)
        EXPECT_EQ(page.pixel(x, y), color) << x << ',' << y;
}

// Columns that leave a caption no width at all would hide it: the table takes the room that its captions need, as
// much of it as there is. Where the columns leave any room, the captions share it, and the table grows only as far as
// the longest word of a caption, so that no word is broken between its letters.
TEST_F(Table, MakesRoomForTheWordsOfItsCaptions)
{
    const Case cases[] = {
        { "<table id=t><caption id=c>ab cd</caption></table>", "0,0 50x10 0,0 50x10" },
        { "<table id=t><caption id=c align=bottom>ab cd</caption><tbody></tbody></table>", "0,0 50x10 0,0 50x10" },
        { "<table id=t border=2 style='padding:3px'><caption id=c>ab cd</caption></table>", "0,0 60x14 0,0 50x10" },
        { "<table id=t><caption id=c style='margin-left:4px'>ab</caption><caption>abc</caption></table>",
            "0,0 30x20 4,0 26x10" },
        { "<table id=t><caption id=c>ab cd</caption><tr><td style='padding:0'></td></tr></table>",
            "0,0 50x10 0,0 50x10" },
        { "<div style='width:30px'><table id=t><caption id=c>ab cd</caption></table></div>", "0,0 30x20 0,0 30x20" },
        { "<div style='width:10px'><table id=t><caption id=c>ab cd</caption></table></div>", "0,0 20x20 0,0 20x20" },
        { "<table id=t width=30><caption id=c>ab cd</caption></table>", "0,0 30x20 0,0 30x20" },
        // The spacing of columns with nothing in them is no room either, whatever the padding beside the captions.
        { "<table id=t style='border-spacing:2px'><caption id=c>ab cd</caption></table>", "0,0 50x12 0,0 50x10" },
        { "<table id=t style='border-spacing:2px;padding:0 10%'><caption id=c>ab cd</caption></table>",
            "0,0 50x12 0,0 50x10" },
        { "<table id=t style='border-spacing:2px'><caption id=c>ab cd</caption><tr><td style='padding:0'></td>"
          "<td style='padding:0'></td></tr></table>",
            "0,0 50x14 0,0 50x10" },
        // Nor are the borders and padding of empty cells, unless the table, a column or a cell asks for a width.
        { "<table id=t border=1><caption id=c>ab cd</caption><tr><td><td></table>", "0,0 52x14 0,0 50x10" },
        { "<table id=t cellspacing=0><caption id=c>ab cd</caption><tr><td></td><td style='padding:0 8px'></table>",
            "0,0 50x10 0,0 50x10" },
        { "<table id=t width=30 border=1><caption id=c>ab cd</caption><tr><td><td></table>", "0,0 32x24 0,0 30x20" },
        { "<table id=t border=1><caption id=c>ab cd</caption><tr><td><td width=20></table>", "0,0 24x24 0,0 22x20" },
        { "<table id=t border=1><caption id=c>ab cd</caption><col width=20><tr><td><td></table>",
            "0,0 24x24 0,0 22x20" },
        // Columns narrower than a word of a caption leave it whole; wider ones keep their width.
        { "<table id=t><caption id=c>ab cd</caption><tr><td style='padding:0'>abc</td></tr></table>",
            "0,0 30x30 0,0 30x20" },
        { "<table id=t><caption id=c>ab cd</caption><tr><td style='padding:0'>a</td></tr></table>",
            "0,0 20x30 0,0 20x20" },
        { "<table id=t><caption id=c>abcd</caption><tr><td style='padding:0'>a<td style='padding:0'>b</table>",
            "0,0 40x20 0,0 40x10" },
        { "<table id=t width=20><caption id=c>abcd</caption><tr><td style='padding:0'>a</table>",
            "0,0 40x20 0,0 40x10" },
        { "<table><tr><td style='padding:0'><table id=t><caption id=c>abc</caption><tr><td style='padding:0'>a"
          "</table><td style='padding:0'>b</table>",
            "0,0 30x20 0,0 30x10" },
        // A padding in percent, as a CELLPADDING in percent gives, is for the cells: the captions keep that room.
        { "<table id=t style='padding:0 5px'><caption id=c>ab cd</caption><tr><td style='padding:0'>a</table>",
            "0,0 60x20 0,0 50x10" },
        { "<table id=t style='padding:0 30%'><caption id=c>ab cd</caption><tr><td style='padding:0'>a</table>",
            "0,0 20x30 0,0 20x20" },
        { "<table id=t width=100 style='padding:0 10%'><caption id=c>ab cd</caption><tr><td "
          "style='padding:0'>a</table>",
            "0,0 100x20 0,0 100x10" },
    };
    for (const auto& [html, expected] : cases) {
        show(QString::fromUtf8(html));
        page.document()->updateLayout();
        EXPECT_EQ(text(page.box("t")) + u' ' + text(page.box("c")), expected) << html;
    }
}

// A percentage CELLPADDING is the table's padding, of the containing block's width, and the cells', of the table's: it
// gives the table no width of its own where there is no caption to make room for.
TEST_F(Table, TakesNoWidthFromAPaddingInPercent)
{
    const Case cases[] = {
        { "<table id=t style='padding:50%' width=100 border=1><tr><td>a<td>b</table>", "0,0 102x14" },
        { "<table id=t style='padding:50%' border=1><tr><td style='padding:0'>a<td style='padding:0'>b</table>",
            "0,0 26x14" },
        { "<div style='float:left'><table id=t style='padding:0 30%'><tr><td style='padding:0'>ab</table></div>",
            "0,0 20x10" },
        { "<table id=t style='padding:0 30%' width=50><tr><td style='padding:0'>ab</table>", "0,0 50x10" },
        // A fixed padding still frames a table that has no cells.
        { "<table id=t style='padding:0 15px'><tbody><tr><td style='padding:0'></table>", "0,0 30x0" },
    };
    for (const auto& [html, expected] : cases) {
        show(QString::fromUtf8(html));
        page.document()->updateLayout();
        EXPECT_EQ(text(page.box("t")), expected) << html;
    }
}

TEST_F(Table, PaintsTheWholeOfATallCellAlsoOnPaper)
{
    ::Test::writeFile(u"blue.png"_s, ::Test::plainImage(4, 4, Qt::blue));
    show(u"<table><tr background=blue.png><td rowspan=200 width=20>a<td>b"_s + u"<tr><td>c"_s.repeated(199));
    for (const int top : { 200, 1300 }) {
        page.view()->setContentsPos(0, top);
        EXPECT_EQ(page.pixel(15, 300), "#0000ff") << top;
    }
    page.document()->renderer()->root()->setPrintingMode(true);
    QImage paper(30, 30, QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    page.document()->renderer()->print(&painter, 0, 0, 30, 30, 0, 0);
    EXPECT_EQ(paper.pixelColor(15, 15), Qt::blue);
}

TEST_F(Table, FollowsChangesOfItsParts)
{
    show(u"<table id=t><caption id=cap>c</caption><col id=col width=50><tbody id=one><tr><td>a<td id=wide>bbbb"
         "<tbody id=two><tr id=row><td>c<td>d"_s);
    remove("wide");
    EXPECT_EQ(cells(), "0,10 50x10|0,20 50x10|50,20 10x10");
    remove("col");
    remove("cap");
    static_cast<HTMLTableSectionElementImpl*>(page.element("one"))->insertRow(-1)->insertCell(-1)->setInnerText("ee");
    EXPECT_EQ(cells(), "0,0 20x10|0,10 20x10|0,20 20x10|20,20 10x10");

    for (const char* style : { "display:block", "display:none", "display:block", "" }) {
        page.element("row")->setAttribute(AttrId::Style, style);
        page.document()->updateLayout();
    }
    EXPECT_EQ(cells(), "0,0 20x10|0,10 20x10|0,20 20x10|20,20 10x10");
    remove("one");
    remove("two");
    EXPECT_EQ(text(page.box("t")), "0,0 0x0");
}

// A span or NOWRAP that a script sets or takes away after the table was laid out places the cells as the same markup
// written so from the start does.
TEST_F(Table, FollowsChangesOfTheSpansOfItsCells)
{
    const auto markup = [](const char* attribute) {
        return u"<div style='width:30px'><table><tr><td id=a %1>a a<td>b<tr><td>c<td>d<td>e</table></div>"_s.arg(
            QString::fromUtf8(attribute));
    };
    show(markup(""));
    const QString plain = cells();
    const struct {
        AttrId attribute;
        const char* value;
        const char* written;
    } cases[] = {
        { AttrId::ColSpan, "2", "colspan=2" },
        { AttrId::RowSpan, "2", "rowspan=2" },
        { AttrId::NoWrap, "", "nowrap" },
    };
    for (const auto& [attribute, value, written] : cases) {
        show(markup(written));
        const QString expected = cells();
        EXPECT_NE(expected, plain) << written;
        show(markup(""));
        cells();
        page.element("a")->setAttribute(attribute, QString::fromUtf8(value));
        EXPECT_EQ(cells(), expected) << written;
        page.element("a")->removeAttribute(attribute);
        EXPECT_EQ(cells(), plain) << written;
    }
}

// A box whose width is a percentage of its cell, with a border and padding, leaves the cell as wide as it was at each
// new layout, whether the box fills the cell or takes a share of it.
TEST_F(Table, KeepsItsWidthAroundABoxOfAPercentageWidthAtEveryLayout)
{
    const char* const boxes[] = { "<input id=b size=10 style='%1'>", "<img id=b width=20 height=10 style='%1'>",
        "<textarea id=b cols=10 style='%1'></textarea>", "<select id=b style='%1'><option>one</select>",
        "<input id=b type=submit style='%1'>", "<iframe id=b style='%1'></iframe>",
        "<input id=b size=10 style='display:block;%1'>", "<input id=b size=10 style='%1;width:70%'>" };
    const char* const framings[] = { "padding:0 6px", "border:3px solid", "border:2px solid;padding-left:5px" };
    for (const char* width : { "width:100%;", "width:50%;" }) {
        for (const char* box : boxes) {
            for (const char* framing : framings) {
                const QString style = QLatin1StringView(width) + QLatin1StringView(framing);
                show(u"<table><tr><td>"_s + QString::fromUtf8(box).arg(style) + u"</table>"_s);
                const QString first = cells();
                for (int layout = 0; layout < 4; ++layout) {
                    page.element("b")->setAttribute(AttrId::Style, style + (layout % 2 ? u""_s : u";color:red"_s));
                    page.document()->updateLayout();
                    EXPECT_EQ(cells(), first) << box << " " << style.toStdString() << " layout " << layout;
                }
            }
        }
    }
}

// A picture of a percentage width is of a block that takes its width from what is inside: that block is as wide as
// the picture's own width, whatever width it had before, and the picture takes its share of that at every layout.
TEST_F(Table, MakesRoomForTheWholeOfAPictureOfAPercentageWidthAtEveryLayout)
{
    ::Test::writeFile(u"wide.png"_s, ::Test::plainImage(100, 20, Qt::blue));
    const QString pictures = u"<img id=b src=wide.png %1><img src=wide.png width=40 height=10>"_s;
    const struct {
        const char *html, *picture, *expected;
    } cases[] = {
        { "<table><tr><td id=c>%1</table>", "width=50%", "0,0 140x14 0,0 70x14" },
        { "<table><tr><td id=c>%1</table>", "style='width:50%'", "0,0 140x14 0,0 70x14" },
        { "<table><tr><td id=c>%1</table>", "width=50% style='border:5px solid;padding:3px'", "0,0 156x31 0,0 94x31" },
        { "<table><tr><td><table><tr><td id=c>%1</table></table>", "width=50%", "0,0 140x14 0,0 70x14" },
        { "<div id=c style='float:left'>%1</div>", "width=50%", "0,0 140x14 0,0 70x14" },
        { "<div id=c style='position:absolute;top:0'>%1</div>", "width=50%", "0,0 140x14 0,0 70x14" },
    };
    for (const auto& item : cases) {
        const QString picture = pictures.arg(QString::fromUtf8(item.picture));
        show(QString::fromUtf8(item.html).arg(picture));
        for (int layout = 0; layout < 4; ++layout) {
            EXPECT_EQ(text(page.box("c")) + u' ' + text(page.box("b")), item.expected)
                << item.html << " " << item.picture << " layout " << layout;
            page.element("b")->setAttribute(AttrId::Class, layout % 2 ? u""_s : u"x"_s);
            page.document()->updateLayout();
        }
    }
}

// A percentage padding of a box in a cell is of the cell's width, which that box's widths go to find: the cell keeps
// the width it had at the first layout, whatever width it had when the box last changed.
TEST_F(Table, KeepsItsWidthAroundABoxOfAPercentagePadding)
{
    ::Test::writeFile(u"wide.png"_s, ::Test::plainImage(100, 20, Qt::blue));
    const char* const boxes[] = { "<img id=b src=wide.png style='%1'>", "<img id=b src=wide.png width=50% style='%1'>",
        "<input id=b size=10 style='%1'>" };
    const char* const paddings[] = { "padding:0 10%", "padding-left:20%;border:2px solid" };
    for (const char* box : boxes) {
        for (const char* padding : paddings) {
            const QString style = QString::fromUtf8(padding);
            show(u"<table><tr><td>"_s + QString::fromUtf8(box).arg(style)
                + u"<img src=wide.png width=40 height=10></table>"_s);
            const QString first = cells();
            for (int layout = 0; layout < 4; ++layout) {
                page.element("b")->setAttribute(AttrId::Style, style + (layout % 2 ? u""_s : u";color:red"_s));
                page.document()->updateLayout();
                EXPECT_EQ(cells(), first) << box << " " << padding << " layout " << layout;
            }
        }
    }
}

// The cells inherit the table's padding. A percentage of it is of the room inside the table's own padding, which is
// a percentage of the block around: it changes with that block even where the table keeps its width.
TEST_F(Table, GivesItsCellsAPercentagePaddingThatFollowsTheBlockAround)
{
    const QString html = u"<table style='width:200px;padding:10%'><tr><td>a</table>"_s;
    const auto resize = [&](int width) {
        page.view()->resize(width, 600);
        EXPECT_TRUE(::Test::waitUntil([&] { return page.view()->visibleWidth() == width; }));
    };
    // At 400 pixels the table's padding is 40 on each side, and the cell's 12 of the 120 left inside.
    std::map<int, QString> fresh { { 400, "0,0 200x34" }, { 600, "0,0 200x26" }, { 300, {} }, { 700, {} } };
    for (auto& [width, expected] : fresh) {
        resize(width);
        show(html);
        if (expected.isEmpty())
            expected = cells();
        EXPECT_EQ(cells(), expected) << width;
    }
    for (const int width : { 400, 600, 300, 700, 400 }) {
        resize(width);
        EXPECT_EQ(cells(), fresh[width]) << width;
    }
}

// A cell's percentage padding is of the table's width, which the cells' widths go to find: it leaves the columns as
// they are, whatever width the table had when the cells last changed.
TEST_F(Table, SharesItsWidthAlikeAfterChangesInACellOfAPercentagePadding)
{
    const QString table = u"<table style='width:%1'><tr><td id=c style='padding:%2'>%3<td>a</table>"_s;
    const QString words = u"aaaa "_s.repeated(8);
    for (const char* width : { "600px", "120%" }) {
        for (const char* padding : { "10%", "0 5% 0 20%" }) {
            const QString html = table.arg(QString::fromUtf8(width), QString::fromUtf8(padding));
            show(html.arg(words));
            const QString whole = cells();
            show(html.arg(u"aaaa"_s));
            cells();
            static_cast<HTMLElementImpl*>(page.element("c"))->setInnerHTML(words);
            EXPECT_EQ(cells(), whole) << width << " " << padding;
        }
    }
}

TEST_F(Table, GivesItsCellsTheBordersOfTheTable)
{
    // The first cell's border widths, top, right, bottom and left, the style of its top, and the hint for its top.
    const auto border = [this] {
        page.document()->updateLayout();
        auto* cell = static_cast<HTMLElementImpl*>(page.element("c"));
        const RenderStyle* style = cell->renderer()->style();
        return u"%1 %2 %3 %4 %5 %6"_s.arg(style->borderTopWidth())
            .arg(style->borderRightWidth())
            .arg(style->borderBottomWidth())
            .arg(style->borderLeftWidth())
            .arg(int(style->borderTopStyle()))
            .arg(cell->getCSSProperty(CSSProperty::BorderTopWidth).string());
    };
    const auto styleOf = [](EBorderStyle style) { return QString::number(int(style)); };
    const QString none = styleOf(EBorderStyle::None), inset = styleOf(EBorderStyle::Inset),
                  solid = styleOf(EBorderStyle::Solid);
    // A width without a style draws a line only in a table with a BORDER or in a cell with one of its own, as a sheet
    // that gives all cells a right and a bottom width for its bordered tables means.
    const struct {
        const char* html;
        QString expected;
    } cases[] = {
        { "<table><tr><td id=c>a", "0 0 0 0 " + none + " 0px" },
        { "<table border=0><tr><td id=c>a", "0 0 0 0 " + none + " 0px" },
        { "<table border=1><tr><td id=c>a", "1 1 1 1 " + inset + " " },
        { "<table border><tr><th id=c>a", "1 1 1 1 " + inset + " " },
        { "<table><tr><td id=c border=2>a", "2 2 2 2 " + inset + " 2px" },
        { "<table border=0><tr><th id=c border=2>a", "2 2 2 2 " + inset + " 2px" },
        { "<table border=1><tr><td><table><tr><td id=c border=2>a", "2 2 2 2 " + inset + " 2px" },
        { "<table bordercolor=red><tr><td id=c>a", "0 0 0 0 " + solid + " 0px" },
        { "<table border=2 bordercolor=red><tr><td id=c>a", "1 1 1 1 " + solid + " " },
        { "<style>td { border: 3px solid }</style><table><tr><td id=c>a", "3 3 3 3 " + solid + " 0px" },
        { "<table><tr><td id=c style='border-top-width: 4px'>a", "0 0 0 0 " + none + " 4px" },
        { "<table border=0><tr><td id=c style='border-top-width: 4px'>a", "0 0 0 0 " + none + " 4px" },
        { "<table border=00><tr><td id=c style='border-top-width: 4px'>a", "0 0 0 0 " + none + " 4px" },
        { "<table border=0px><tr><th id=c style='border-top-width: 4px'>a", "0 0 0 0 " + none + " 4px" },
        { "<table border=' 0'><tr><td id=c style='border-top-width: 4px'>a", "0 0 0 0 " + none + " 4px" },
        { "<table border=0px bordercolor=red><tr><td id=c>a", "0 0 0 0 " + solid + " 0px" },
        { "<table border=0px><tr><td id=c border=2>a", "2 2 2 2 " + inset + " 2px" },
        { "<style>td { border: 3px dotted }</style><table border=0px><tr><td id=c>a",
            "3 3 3 3 " + styleOf(EBorderStyle::Dotted) + " 0px" },
        { "<table border=''><tr><td id=c>a", "1 1 1 1 " + inset + " " },
        { "<table border=1px><tr><td id=c>a", "1 1 1 1 " + inset + " " },
        { "<table border=1><tr><td id=c style='border-top-width: 4px'>a", "4 1 1 1 " + inset + " 4px" },
        { "<table border=1><tr><td><table><tr><td id=c style='border-top-width: 4px'>a", "0 0 0 0 " + none + " 4px" },
    };
    for (const auto& [html, expected] : cases) {
        show(QString::fromUtf8(html));
        EXPECT_EQ(border(), expected) << html;
    }

    // The frame around the table is drawn for a BORDER alone too, whatever width a sheet gives it.
    const auto frame = [this] {
        page.document()->updateLayout();
        const RenderStyle* style = static_cast<HTMLElementImpl*>(page.element("t"))->renderer()->style();
        return u"%1 %2"_s.arg(QString::number(style->borderTopWidth()), QString::number(int(style->borderTopStyle())));
    };
    const QString outset = styleOf(EBorderStyle::Outset);
    const struct {
        const char* html;
        QString expected;
    } frames[] = {
        { "<table id=t style='border-top-width: 4px'><tr><td>a", "0 " + none },
        { "<table id=t border=0 style='border-top-width: 4px'><tr><td>a", "4 " + outset },
        { "<table id=t border=2><tr><td>a", "2 " + outset },
        { "<table id=t bordercolor=red><tr><td>a", "0 " + solid },
    };
    for (const auto& [html, expected] : frames) {
        show(QString::fromUtf8(html));
        EXPECT_EQ(frame(), expected) << html;
    }

    // The hints are those that parsing "0" for the shorthand makes: the four sides, in order, sharing one value.
    const auto entries = [](const CSSStyleDeclarationImpl& declaration) {
        QStringList texts;
        for (const CSSPropertyEntry& entry : declaration.values()) {
            texts << u"%1 %2 %3 %4 %5"_s.arg(int(entry.id))
                         .arg(entry.important)
                         .arg(entry.nonCSSHint)
                         .arg(entry.value->cssText().string())
                         .arg(entry.value.get() == declaration.values().front().value.get());
        }
        return texts.join(u'|');
    };
    const Ref parsed = makeRef<CSSStyleDeclarationImpl>();
    parsed->setProperty(CSSProperty::BorderWidth, "0", false, true);
    for (const Mode mode : { Mode::Strict, Mode::Quirks }) {
        show(u"<table><tr><td id=c>a"_s, mode);
        EXPECT_EQ(entries(*static_cast<HTMLElementImpl*>(page.element("c"))->inlineStyle()), entries(*parsed));
    }

    // A cell moved between tables takes the borders of the one it is in.
    show(u"<table><tr id=a><td id=c>a</table><table border=1><tr id=b><td>b</table>"_s);
    int exceptioncode = 0;
    page.element("b")->appendChild(page.element("c"), exceptioncode);
    EXPECT_EQ(border(), "1 1 1 1 " + inset + " ");
    page.element("a")->appendChild(page.element("c"), exceptioncode);
    EXPECT_EQ(border(), "0 0 0 0 " + none + " 0px");
    show(u"<table border=0px><tr id=a><td id=c>a</table><table border=1><tr id=b><td>b</table>"_s);
    page.element("b")->appendChild(page.element("c"), exceptioncode);
    EXPECT_EQ(border(), "1 1 1 1 " + inset + " ");

    // A table's BORDER or BORDERCOLOR changed later reaches its own cells, but not those of a table in one of them.
    const struct {
        const char* html;
        AttrId attribute;
        const char* value; // Null takes the attribute away.
        QString expected;
    } changes[] = {
        { "<table id=t><tr><td id=c>a", AttrId::Border, "1", "1 1 1 1 " + inset + " " },
        { "<table id=t border=1><tr><td id=c>a", AttrId::Border, "0", "0 0 0 0 " + none + " 0px" },
        { "<table id=t border=1><tr><td id=c>a", AttrId::Border, nullptr, "0 0 0 0 " + none + " 0px" },
        { "<table id=t border=1><tr><td id=c>a", AttrId::BorderColor, "red", "1 1 1 1 " + solid + " " },
        { "<table id=t border=1 bordercolor=red><tr><td id=c>a", AttrId::BorderColor, nullptr,
            "1 1 1 1 " + inset + " " },
        { "<table id=t><tr><td id=c border=2>a", AttrId::Border, "1", "2 2 2 2 " + inset + " 2px" },
        { "<table id=t border=1><tr><td id=c>a", AttrId::Border, "0px", "0 0 0 0 " + none + " 0px" },
        { "<table id=t border=0px><tr><td id=c>a", AttrId::Border, "1", "1 1 1 1 " + inset + " " },
        { "<table id=t border=0px bordercolor=red><tr><td id=c>a", AttrId::BorderColor, nullptr,
            "0 0 0 0 " + none + " 0px" },
    };
    for (const auto& [html, attribute, value, expected] : changes) {
        show(QString::fromUtf8(html) + u"<table><tr><td id=n>b</table>"_s);
        border();
        auto* table = static_cast<HTMLElementImpl*>(page.element("t"));
        if (value)
            table->setAttribute(attribute, QString::fromUtf8(value));
        else
            table->removeAttribute(attribute);
        EXPECT_EQ(border(), expected) << html << " " << int(attribute) << "=" << (value ? value : "(none)");
        EXPECT_EQ(page.element("n")->renderer()->style()->borderTopWidth(), 0) << html;
    }
}

// A cell is the containing block of a box that it positions from the edges of the space its row gives it, inside its
// border, wherever its content is aligned in that space.
TEST_F(Table, PositionsBoxesFromTheEdgesOfTheCellsSpace)
{
    const char* cell = "<table><tr><td style='position:relative;border:10px solid;%1'>a"
                       "<div id=a style='position:absolute;width:10px;height:20px;%2'></div>%3";
    const struct {
        const char *cellStyle, *boxStyle, *after, *expected;
    } cases[] = {
        { "height:100px;vertical-align:top", "bottom:0", "", "10,70 10x20" },
        { "height:100px", "bottom:0", "", "10,70 10x20" },
        { "height:100px;vertical-align:bottom", "top:0", "", "10,10 10x20" },
        { "height:100px", "", "", "10,55 10x20" },
        { "", "bottom:0", "<td style='height:100px'>b", "10,70 10x20" },
        { "", "top:50%", "<td style='height:100px'>b", "10,50 10x20" },
    };
    for (const auto& [cellStyle, boxStyle, after, expected] : cases) {
        show(QString::fromLatin1(cell).arg(
            QLatin1StringView(cellStyle), QLatin1StringView(boxStyle), QLatin1StringView(after)));
        EXPECT_EQ(text(page.box("a")), QLatin1StringView(expected)) << cellStyle << " " << boxStyle << " " << after;
    }
}

// A positioned box in a cell is laid out after the cell: the row's baseline must not take the height that the box or
// an image in it had before a change, which the page loaded whole never sees.
TEST_F(Table, RowsAfterChangesInAPositionedBoxAreThoseOfThePageThatComesWhole)
{
    const char* const style = "<style>.c { display: table-cell } .r { display: table-row }"
                              ".a { position: absolute; left: 300px; top: 40px; width: 200px }</style>";
    const struct {
        const char *start, *lowered, *whole;
    } cases[] = {
        { "<div class=c><div class=a><p id=x>a<br>b<br>c</p></div>x</div>y", nullptr,
            "<div class=c><div class=a></div>x</div>y" },
        { "<div class=r><div><div class=a><p id=x>a<br>b<br>c</p></div></div>x</div>y", nullptr,
            "<div class=r><div><div class=a></div></div>x</div>y" },
        { "<div class=c><div class=a><div><p id=x>a<br>b<br>c</p></div></div>x</div>y", nullptr,
            "<div class=c><div class=a><div></div></div>x</div>y" },
        { "<div class=c><div class=a id=x style=height:60px></div>x</div>y", "height:5px",
            "<div class=c><div class=a id=x style=height:5px></div>x</div>y" },
        { "<div class=c><div class=a><div id=x style=height:60px></div></div>x</div>y", "height:5px",
            "<div class=c><div class=a><div id=x style=height:5px></div></div>x</div>y" },
        { "<table><tr valign=baseline><td><div class=a><p id=x>a<br>b<br>c</p></div>x<td><big>z</big></table>y",
            nullptr, "<table><tr valign=baseline><td><div class=a></div>x<td><big>z</big></table>y" },
        { "<div class=c><div class=a><img id=x width=20 height=60></div>x</div>y", "height:5px",
            "<div class=c><div class=a><img id=x width=20 height=60 style=height:5px></div>x</div>y" },
        { "<div class=c><div class=a id=x><p style=padding-top:50%>a</p></div>x</div>y", "width:100px",
            "<div class=c><div class=a id=x style=width:100px><p style=padding-top:50%>a</p></div>x</div>y" },
    };
    for (const auto& [start, lowered, whole] : cases) {
        show(QString::fromLatin1(style) + QString::fromLatin1(start));
        if (lowered)
            page.element("x")->setAttribute(AttrId::Style, lowered);
        else
            remove("x");
        page.document()->updateLayout();
        const std::string changed = page.renderTree();
        show(QString::fromLatin1(style) + QString::fromLatin1(whole));
        EXPECT_EQ(changed, page.renderTree()) << start;
    }

    // The positioned box's own padding is of a containing block that has its width by then: a percentage counts as
    // the same padding given in pixels.
    const auto row = [&](const QString& padding) {
        show(QString::fromLatin1(style) + u"<table><tr valign=baseline><td><div class=a id=a style=padding-top:"_s
            + padding + u">a</div>x<td id=z>z</table>"_s);
        return page.box("z");
    };
    const QRect percent = row(u"10%"_s);
    const int padding = page.element("a")->renderer()->paddingTop();
    ASSERT_GT(padding, 0);
    EXPECT_EQ(percent, row(QString::number(padding) + u"px"_s));
}

TEST_F(Table, InsertsAtThePlaceInsideAWrapper)
{
    show(u"<div id=t style='display:table'><u id=a>a</u><u id=b>bb</u></div>"_s);
    const auto insert = [this](const char* tag, const char* content, const char* before) {
        const Ref element = page.document()->createElement(tag);
        static_cast<HTMLElementImpl*>(element.get())->setInnerText(content);
        int exceptioncode = 0;
        page.element("t")->insertBefore(element, page.element(before), exceptioncode);
    };
    insert("u", "ccc", "b");
    insert("s", "d", "a");
    EXPECT_EQ(cells(), "0,0 10x10|0,10 10x10|10,10 30x10|40,10 20x10");
}

// A part that comes in the middle of what an anonymous wrapper holds parts the wrapper in two, and so does content that
// comes in the middle of an anonymous table, as when the page comes whole.
TEST(TableWrappers, ChangesInTheMiddleOfAWrapperGiveTheTreeOfThePageThatComesWhole)
{
    using Change = std::function<void(const ::Test::Page&)>;
    const auto setClass = [](const char* id, const char* name) -> Change {
        return [=](const ::Test::Page& page) { page.element(id)->setAttribute(AttrId::Class, name); };
    };
    // A new element of the class and content, before the element `before` (null: at the end) of the element `parent`;
    // a row holds its content in a cell.
    const auto insert = [](const char* parent, const char* tag, const char* name, const char* html,
                            const char* before = nullptr) -> Change {
        return [=](const ::Test::Page& page) {
            const Ref<ElementImpl> element = page.document()->createElement(tag);
            element->setAttribute(AttrId::Class, name);
            int code = 0;
            if (qstrcmp(tag, "tr") == 0) {
                const Ref<ElementImpl> cell = page.document()->createElement("td");
                static_cast<HTMLElementImpl*>(cell.get())->setInnerText(QString::fromLatin1(html));
                element->appendChild(cell.get(), code);
            } else {
                static_cast<HTMLElementImpl*>(element.get())->setInnerHTML(QString::fromLatin1(html));
            }
            page.element(parent)->insertBefore(element.get(), before ? page.element(before) : nullptr, code);
        };
    };
    const auto removeThen = [](Change change, const char* id) -> Change {
        return [=](const ::Test::Page& page) {
            if (change)
                change(page);
            page.document()->updateLayout();
            int code = 0;
            page.element(id)->parentNode()->removeChild(page.element(id), code);
        };
    };
    const struct {
        const char* start;
        Change change;
        const char* whole;
    } cases[] = {
        // In an anonymous cell of a row.
        { "<div class=tr>a<div id=t>w</div><div class=tr>b</div></div>", setClass("t", "tc"),
            "<div class=tr>a<div id=t class=tc>w</div><div class=tr>b</div></div>" },
        { "<div class=tr>a<span id=t>w</span><b>b</b>c</div>", setClass("t", "tc"),
            "<div class=tr>a<span id=t class=tc>w</span><b>b</b>c</div>" },
        { "<div class=tr>a<div id=t class=no>w</div><div>b</div>c</div>", setClass("t", "tc"),
            "<div class=tr>a<div id=t class=tc>w</div><div>b</div>c</div>" },
        { "<div class=tr id=r>a<span id=x class=fl>f</span>b</div>", insert("r", "div", "tc", "w", "x"),
            "<div class=tr id=r>a<div class=tc>w</div><span id=x class=fl>f</span>b</div>" },
        { "<div class=tr id=r>a<b>b</b>c<span id=x class=fl>f</span>d</div>", insert("r", "div", "tc", "w", "x"),
            "<div class=tr id=r>a<b>b</b>c<div class=tc>w</div><span id=x class=fl>f</span>d</div>" },
        { "<div class=tr id=r>a<span id=x class=ab>p</span>b</div>", insert("r", "div", "tc", "w", "x"),
            "<div class=tr id=r>a<div class=tc>w</div><span id=x class=ab>p</span>b</div>" },
        { "<div class=tr id=r>a<div>b</div>c<span id=x class=ab>p</span></div>", insert("r", "div", "tc", "w", "x"),
            "<div class=tr id=r>a<div>b</div>c<div class=tc>w</div><span id=x class=ab>p</span></div>" },
        { "<div class=tr id=r><div>a</div><div id=x class=fl>f</div><div>b</div></div>",
            insert("r", "div", "tc", "w", "x"),
            "<div class=tr id=r><div>a</div><div class=tc>w</div><div id=x class=fl>f</div><div>b</div></div>" },
        { "<div class=tr id=r>a<span id=x>b</span><div>c</div>d</div>", insert("r", "span", "tc", "w", "x"),
            "<div class=tr id=r>a<span class=tc>w</span><span id=x>b</span><div>c</div>d</div>" },
        // Content that holds an inline element split by a block.
        { "<div class=tr id=r>a<span id=x>b<div>c</div>d</span>e</div>", insert("r", "div", "tc", "w", "x"),
            "<div class=tr id=r>a<div class=tc>w</div><span id=x>b<div>c</div>d</span>e</div>" },
        { "<div class=tr id=r>a<b id=x>q</b><span>b<div>c</div>d</span>e</div>", insert("r", "div", "tc", "w", "x"),
            "<div class=tr id=r>a<div class=tc>w</div><b id=x>q</b><span>b<div>c</div>d</span>e</div>" },
        { "<div class=tr id=r><span>b<div>c</div>d</span><b id=x>q</b>e</div>", insert("r", "div", "tc", "w", "x"),
            "<div class=tr id=r><span>b<div>c</div>d</span><div class=tc>w</div><b id=x>q</b>e</div>" },
        { "<div class=tr id=r>a<span id=x>b<div id=y>c</div>d</span>e</div>",
            removeThen(insert("r", "div", "tc", "w", "x"), "y"),
            "<div class=tr id=r>a<div class=tc>w</div><span id=x>b<!---->d</span>e</div>" },
        { "<div class=tr id=r><span id=x>a</span>b</div>", insert("r", "div", "tc", "w", "x"),
            "<div class=tr id=r><div class=tc>w</div><span id=x>a</span>b</div>" },
        { "<div class=tr id=r>a<b>b</b></div>", insert("r", "div", "tc", "w"),
            "<div class=tr id=r>a<b>b</b><div class=tc>w</div></div>" },
        // A row in an anonymous row of a group, also in an anonymous table.
        { "<div class=trg><div class=tc>a</div><div id=t>w</div><div class=tc>b</div></div>", setClass("t", "tr"),
            "<div class=trg><div class=tc>a</div><div id=t class=tr>w</div><div class=tc>b</div></div>" },
        { "<div class=trg id=s><div class=tc>a</div><span id=x>b</span></div>", insert("s", "div", "tr", "w", "x"),
            "<div class=trg id=s><div class=tc>a</div><div class=tr>w</div><span id=x>b</span></div>" },
        { "<div id=d><div class=tc>a</div><div class=tc id=x>b</div></div>", insert("d", "div", "tr", "w", "x"),
            "<div id=d><div class=tc>a</div><div class=tr>w</div><div class=tc id=x>b</div></div>" },
        // A group, a caption or a column in an anonymous group of a table.
        { "<div class=tt><div class=tr>a</div><div id=t>w</div><div class=tr>b</div></div>", setClass("t", "trg"),
            "<div class=tt><div class=tr>a</div><div id=t class=trg>w</div><div class=tr>b</div></div>" },
        { "<div class=tt><div class=tr>a</div><div id=t>w</div><div class=tr>b</div></div>", setClass("t", "tcap"),
            "<div class=tt><div class=tr>a</div><div id=t class=tcap>w</div><div class=tr>b</div></div>" },
        { "<div class=tt><div class=tr>a</div><span id=t class=no></span>b</div>", setClass("t", "tcol"),
            "<div class=tt><div class=tr>a</div><span id=t class=tcol></span>b</div>" },
        { "<div id=d><div class=tc>a</div><div class=tc id=x>b</div></div>", insert("d", "div", "tcap", "w", "x"),
            "<div id=d><div class=tc>a</div><div class=tcap>w</div><div class=tc id=x>b</div></div>" },
        // Content among the parts of an anonymous table ends that table.
        { "<div id=d><b class=tc>a</b><b class=tc id=x>b</b><b class=tc>c</b></div>", insert("d", "span", "", "w", "x"),
            "<div id=d><b class=tc>a</b><span>w</span><b class=tc id=x>b</b><b class=tc>c</b></div>" },
        { "<div id=d><b class=tc>a</b><b class=tc id=x>b</b></div>", insert("d", "div", "", "w", "x"),
            "<div id=d><b class=tc>a</b><div>w</div><b class=tc id=x>b</b></div>" },
        { "<div id=d><b class=tc>a</b><b class=tc>b</b><b class=tc id=x>c</b></div>",
            insert("d", "div", "fl", "w", "x"),
            "<div id=d><b class=tc>a</b><b class=tc>b</b><div class=fl>w</div><b class=tc id=x>c</b></div>" },
        { "<div id=d><b class=tc>a</b><b class=tc id=x>b</b></div>", insert("d", "div", "ab", "w", "x"),
            "<div id=d><b class=tc>a</b><div class=ab>w</div><b class=tc id=x>b</b></div>" },
        { "<div id=d><b class=tc>a</b><b class=tc id=t>w</b><b class=tc>b</b></div>", setClass("t", ""),
            "<div id=d><b class=tc>a</b><b id=t>w</b><b class=tc>b</b></div>" },
        { "<div id=d><b class=tc>a</b><b class=no id=t>w</b><b class=tr>b</b></div>", setClass("t", ""),
            "<div id=d><b class=tc>a</b><b id=t>w</b><b class=tr>b</b></div>" },
        { "<div><span id=s><b class=tc>a</b><b class=tc id=x>b</b></span></div>", insert("s", "span", "", "w", "x"),
            "<div><span id=s><b class=tc>a</b><span>w</span><b class=tc id=x>b</b></span></div>" },
        { "<div class=tr id=r>a<div class=tr>b</div><div class=tr id=x>c</div></div>",
            insert("r", "span", "", "w", "x"),
            "<div class=tr id=r>a<div class=tr>b</div><span>w</span><div class=tr id=x>c</div></div>" },
        // And the two tables are one again once it has gone.
        { "<div id=d><b class=tc>a</b><span id=t>w</span><b class=tc>b</b></div>", removeThen({}, "t"),
            "<div id=d><b class=tc>a</b><b class=tc>b</b></div>" },
        { "<div id=d><b class=tc>a</b><div id=t>w</div><b class=tr>b</b>c</div>", setClass("t", "no"),
            "<div id=d><b class=tc>a</b><div id=t class=no>w</div><b class=tr>b</b>c</div>" },
        { "<div id=d><b class=tc>a</b><b class=fl id=t>w</b><b class=tc>b</b></div>", setClass("t", "tc"),
            "<div id=d><b class=tc>a</b><b class=tc id=t>w</b><b class=tc>b</b></div>" },
        { "<div id=d><b class=tc>a</b><b class=tc id=x>b</b><b class=tc>c</b></div>",
            removeThen(insert("d", "div", "", "<span id=y>w</span>", "x"), "y"),
            "<div id=d><b class=tc>a</b><div></div><b class=tc id=x>b</b><b class=tc>c</b></div>" },
        { "<div id=d><b class=tc>a</b><b class=tc id=x>b</b><b class=tc>c</b></div>",
            [=](const ::Test::Page& page) {
                insert("d", "div", "", "w", "x")(page);
                page.document()->updateLayout();
                int code = 0;
                page.element("d")->removeChild(page.element("x")->previousSibling(), code);
            },
            "<div id=d><b class=tc>a</b><b class=tc id=x>b</b><b class=tc>c</b></div>" },
        // So are the anonymous cells, rows and groups on either side of a part that goes.
        { "<div class=tr>a<b id=t>w</b>b</div>", removeThen(setClass("t", "tc"), "t"),
            "<div class=tr>a<!---->b</div>" },
        { "<div class=tr>a<div class=tc id=t>w</div><div class=fl>f</div>b</div>", removeThen({}, "t"),
            "<div class=tr>a<div class=fl>f</div>b</div>" },
        { "<div class=trg><div class=tc>a</div><div class=tr id=t>w</div><div class=tc>b</div></div>",
            removeThen({}, "t"), "<div class=trg><div class=tc>a</div><div class=tc>b</div></div>" },
        { "<div class=trg><div class=tc>a</div><b class=tr id=t>w</b><div class=tc>b</div></div>", setClass("t", ""),
            "<div class=trg><div class=tc>a</div><b id=t>w</b><div class=tc>b</div></div>" },
        { "<div class=tt><div class=tr>a</div><div class=trg id=t>w</div><div class=tr>b</div></div>",
            removeThen({}, "t"), "<div class=tt><div class=tr>a</div><div class=tr>b</div></div>" },
        { "<div class=tt><div class=tr>a</div><b class=tcap id=t>w</b>b</div>", setClass("t", "no"),
            "<div class=tt><div class=tr>a</div><b class=no id=t>w</b>b</div>" },
        // Cells and rows of a table among its content.
        { "<table><tr><td class=in>a<td id=t class=in>w<td class=in>b</table>", setClass("t", ""),
            "<table><tr><td class=in>a<td id=t>w<td class=in>b</table>" },
        { "<table><tr id=r><td class=in>a<td id=x class=in>b</table>", insert("r", "td", "", "w", "x"),
            "<table><tr id=r><td class=in>a<td>w<td id=x class=in>b</table>" },
        { "<table><tbody id=s><tr class=in><td>a<tr id=x class=in><td>b</table>", insert("s", "tr", "", "w", "x"),
            "<table><tbody id=s><tr class=in><td>a<tr><td>w<tr id=x class=in><td>b</table>" },
    };
    const QString sheet
        = u"<html><head><style>.tt { display: table } .tr { display: table-row }"
          ".tc { display: table-cell } .trg { display: table-row-group }"
          ".tcap { display: table-caption } .tcol { display: table-column } .no { display: none }"
          ".in { display: inline } .fl { float: left } .ab { position: absolute }</style></head><body>"_s;
    for (const auto& [start, change, whole] : cases) {
        ::Test::Page changed;
        changed.load(sheet + QString::fromLatin1(start));
        changed.renderTree();
        change(changed);
        ::Test::Page expected;
        expected.load(sheet + QString::fromLatin1(whole));
        EXPECT_EQ(changed.renderTree(), expected.renderTree()) << start << " to " << whole;
    }
}

// Cells put before each piece of a long run of content, from either end, part off only what lies beyond them: the work
// grows with the length of the run, not with its square.
TEST(TableWrappers, PartingAWrapperAgainAndAgainTakesWorkInProportion)
{
    const auto changesFor = [](int count, bool fromTheFront) {
        ::Test::Page page;
        page.load(u"<html><head><style>.tc { display: table-cell }</style></head><body><div id=r "
                  "style=display:table-row>a</div>"_s);
        ElementImpl* row = page.element("r");
        std::vector<Ref<ElementImpl>> pieces;
        int code = 0;
        for (int i = 0; i < count; ++i) {
            pieces.push_back(page.document()->createElement("b"));
            static_cast<HTMLElementImpl*>(pieces.back().get())->setInnerText(u"x"_s);
            row->appendChild(pieces.back().get(), code);
        }
        page.document()->updateLayout();
        const uint64_t before = RenderContainer::childListChanges();
        for (int i = 0; i < count; ++i) {
            const Ref<ElementImpl> cell = page.document()->createElement("div");
            cell->setAttribute(AttrId::Class, "tc");
            row->insertBefore(cell.get(), pieces[fromTheFront ? i : count - 1 - i].get(), code);
        }
        return RenderContainer::childListChanges() - before;
    };
    for (const bool fromTheFront : { true, false }) {
        const uint64_t few = changesFor(200, fromTheFront);
        const uint64_t many = changesFor(800, fromTheFront);
        EXPECT_LT(many, 6 * few) << fromTheFront;
    }
}

// So does joining the anonymous wrappers of a long run of pieces as the parts or content between them go, from either
// end: tables of cells in a block, cells of content in a row, rows of cells in a group.
TEST(TableWrappers, JoiningWrappersAgainAndAgainTakesWorkInProportion)
{
    const auto changesFor
        = [](const char* container, const char* piece, const char* gap, int count, bool fromTheFront) {
              ::Test::Page page;
              page.load(u"<html><head><style>.tc { display: table-cell } .tr { display: table-row }"
                        ".trg { display: table-row-group }</style></head><body><div id=d></div>"_s);
              ElementImpl* parent = page.element("d");
              parent->setAttribute(AttrId::Class, container);
              std::vector<Ref<ElementImpl>> between;
              int code = 0;
              for (int i = 0; i < count; ++i) {
                  const Ref<ElementImpl> element = page.document()->createElement("b");
                  element->setAttribute(AttrId::Class, piece);
                  static_cast<HTMLElementImpl*>(element.get())->setInnerText(u"p"_s);
                  parent->appendChild(element.get(), code);
                  between.push_back(page.document()->createElement("i"));
                  between.back()->setAttribute(AttrId::Class, gap);
                  static_cast<HTMLElementImpl*>(between.back().get())->setInnerText(u"x"_s);
                  parent->appendChild(between.back().get(), code);
              }
              page.document()->updateLayout();
              const uint64_t before = RenderContainer::childListChanges();
              for (int i = 0; i < count; ++i)
                  parent->removeChild(between[fromTheFront ? i : count - 1 - i].get(), code);
              return RenderContainer::childListChanges() - before;
          };
    const struct {
        const char* container;
        const char* piece;
        const char* gap;
    } cases[] = { { "", "tc", "" }, { "tr", "", "tc" }, { "trg", "tc", "tr" } };
    for (const auto& [container, piece, gap] : cases) {
        for (const bool fromTheFront : { true, false }) {
            const uint64_t few = changesFor(container, piece, gap, 200, fromTheFront);
            const uint64_t many = changesFor(container, piece, gap, 800, fromTheFront);
            EXPECT_LT(many, 6 * few) << container << " " << fromTheFront;
        }
    }
}

TEST_F(Table, HoldsFortyThousandRows)
{
    show(u"<table id=t><tfoot><tr><td id=foot bgcolor=#ff0000 width=20>f<tbody>"_s + u"<tr><td>a"_s.repeated(39'999)
        + u"<tr><td id=last bgcolor=#00ff00>z</table>"_s);
    const auto expectEndAt = [this](int y) {
        EXPECT_EQ(page.box("last").top(), y - 10);
        EXPECT_EQ(page.box("foot").top(), y);
        page.view()->setContentsPos(0, y);
        EXPECT_EQ(page.pixel(15, 585), "#00ff00");
        EXPECT_EQ(page.pixel(15, 595), "#ff0000");
    };
    expectEndAt(400'000);
    int exceptioncode = 0;
    static_cast<HTMLTableElementImpl*>(page.element("t"))->deleteRow(1, exceptioncode);
    expectEndAt(399'990);
}

TEST_F(Table, SurvivesHostileSpansWidthsAndNesting)
{
    show(u"<table><tr>"_s + u"<td colspan=1024 rowspan=1024>a"_s.repeated(100));
    EXPECT_EQ(text(cellBoxes().last()), "990,0 10x10");
    EXPECT_EQ(page.pixel(5, 5), "#000000");

    // The first column's share of the wide cell is one pixel in each round.
    show(u"<table><col width=1%><col width=200000000%><tr><td colspan=2><div style='width:200000000px'>a</div>"_s);
    EXPECT_EQ(cellBoxes().last().width(), 200'000'000);

    show(u"<table width=100%><tr><td>"_s.repeated(100) + u"a"_s);
    EXPECT_EQ(text(cellBoxes().last()), "0,0 800x10");
}

// A table made a block still keeps clear of the floats beside it in quirks mode, but one that floats is placed as a
// float: its width is of the whole block, and if it is too wide for the room beside it goes below.
TEST_F(Table, FloatingAsABlockTakesItsWidthOfTheWholeBlock)
{
    for (const char* display : { "block", "list-item" }) {
        show(u"<div style='float:left;width:750px;height:50px'></div><table style='display:%1;float:left'><tr>"
             "<td>aaaa aaaa</table><table style='display:%1'><tr><td>b</table>"_s.arg(QString::fromUtf8(display)),
            Mode::Quirks);
        EXPECT_EQ(cells(), "0,50 90x10|750,0 10x10") << display;
    }
}

TEST_F(Table, OnALineTakesItsWidthOfTheWholeBlock)
{
    // The line keeps clear of the float; the table's width does not depend on where it stood at its first layout.
    for (const auto& [table, expected] : std::initializer_list<Case> {
             { "<table style='display:inline-table;width:50%'><tr><td>a</table>", "400x10" },
             { "<span>a </span><table style='display:inline-table;width:50%'><tr><td>a</table>", "400x10" },
             { "<table style='display:inline-table'><tr><td>aaaa aaaa</table>", "90x10" },
         }) {
        show(u"<div id=w><div style='position:absolute'></div><div style='float:left;width:800px;height:20px'></div>"
             "</div>"_s);
        page.document()->updateLayout();
        static_cast<HTMLElementImpl*>(page.element("w"))
            ->setInnerHTML(
                u"<div style='position:absolute'></div><div style='float:left;width:800px;height:20px'></div>"_s
                + QString::fromUtf8(table));
        EXPECT_EQ(cells().section(u' ', 1), expected) << table;
    }
}

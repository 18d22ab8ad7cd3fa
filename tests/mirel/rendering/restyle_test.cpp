#include "mirel/rendering/renderroot.h"
#include "mirel/rendering/rendertext.h"
#include "tests/support/httpserver.h"
#include "tests/support/page.h"
#include "tests/support/wait.h"

#include <QPaintEvent>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The sheet is linked, so the content has its renderers before the rules arrive; the same rules in a STYLE element
// hold from the start. A block that becomes inline, or goes, leaves the tree as if it had never been a block.
TEST(Restyle, ALateSheetGivesTheTreeThatItsRulesGiveFromTheStart)
{
    struct Case {
        QByteArray sheet;
        QString body;
    };
    const Case cases[] = {
        { "li { display: inline }", u"<ul>\n<li>One</li>\n<li>Two</li>\n<li>Three</li>\n</ul><p>below"_s },
        { ".i { display: inline }", u"<div>a<p class=i>b</p> c <p>d</p> e<p class=i>f</p> g</div>"_s },
        { ".i { display: inline }", u"<div>a<p class=i>b</p> c <p class=i>d</p> e <p>f</p></div>"_s },
        { ".n { display: none }", u"<div>a<p class=n>b</p>c</div><div><p class=n>d</p></div><p>e"_s },
        { "div { display: inline }", u"<table><tr><td><div>a</div><div>b</div>c</table>"_s },
        { "p { display: inline }", u"<ol><li><p>one</p><p>two</p></li><li>three</ol>"_s },
        // A float before the first block shares the lines there; after it, a flow that floats stands between them.
        { ".f { float: left }", u"<div><p class=f>a</p><p>b</p></div>"_s },
        { ".f { float: left }", u"<div><p>a</p>b<span class=f>c</span>d</div>"_s },
        { ".f { float: left }", u"<div><p>a</p>b<img class=f>c</div>"_s },
        { ".f { float: left }", u"<div>a<p class=f>b</p>c<span class=f>d</span>e<p>f</p></div>"_s },
        { ".i { display: inline }", u"<div>a<p class=i>b</p>c<span style=float:left>d</span>e<p>f</p></div>"_s },
        { ".b { display: block }", u"<div>a<span class=b>b</span>c<span style=float:left>d</span>e<p>f</p></div>"_s },
        { ".b { display: block }", u"<div>a<span class=b>b</span>c<span style=float:left>d</span>e</div>"_s },
        { ".h { display: none }", u"<form><div><p>a<input class=h>b</p></div></form><p>c"_s },
        // An inline element that holds a block is a block itself, and stands between the lines around it.
        { ".i { display: inline }", u"<div><table class=i><tr><td>a</table> b<p>c</div>"_s },
        { ".i { display: inline }", u"<div>a<span><table class=i><tr><td>b</table></span> c<p>d</div>"_s },
        // Taken out first or last in its lines, among floats, from a cell or item, or from another inline box; the
        // lines that it leaves hold no widget of its.
        { ".b { display: block }", u"<div><p>x</p>a<span><b class=b>z</b><input></span> c</div>"_s },
        { ".b { display: block }", u"<div><p>p</p>a<i>y<span><b class=b>z</b></span></i>d</div>"_s },
        { ".b { display: block }", u"<table><tr><td><p>p</p>a<span><b class=b>z</b></span>c</table>"_s },
        { ".b { display: block }", u"<ul><li><span><b class=b>z</b></span>c<p>d</ul>"_s },
        { ".b { display: block }",
            u"<div><span style=float:left>f</span>a<span><b class=b>z</b></span>c<span style=float:left>g</span>e<p>f</div>"_s },
        // An inline element that holds a block breaks around it, and joins again when it holds none.
        { ".b { display: block }", u"<div>c: <span>A<b class=b>X</b>B</span></div>"_s },
        { ".b { display: block }", u"<p>text <b>bold start <span class=b>block</span> bold end</b> tail</p>"_s },
        { ".i { display: inline }", u"<div>c: <span>A<div class=i>X</div>B</span> d</div>"_s },
        { ".i { display: inline }", u"<div>c: <span class=i>A<span style=display:block>X</span>B</span> d</div>"_s },
        { ".n { display: none }", u"<div>c: <span>A<div class=n>X</div>B</span> d</div>"_s },
        { ".n { display: none }", u"<div>c: <span class=n>A<div>X</div>B</span> d</div>"_s },
        { ".l { display: list-item }", u"<div>a <span>b<span class=l>X</span>c</span> d</div>"_s },
        { ".t { display: table }", u"<div>a <span>b<span class=t>X</span>c</span> d</div>"_s },
        { ".r { display: table-row }", u"<div>a <span>b<span class=r>X</span>c</span> d</div>"_s },
        { ".c { display: table-cell }", u"<div>a <span>b<span class=c>X</span>c</span> d</div>"_s },
        { ".b { display: block }", u"<div>a <a href=u>b <span><i class=b>X</i> </span>c</a> d</div>"_s },
        { ".b { display: block }", u"<ul><li>a <label>b<span class=b>X</span><br>c</label> d</ul>"_s },
        { ".b { display: block }", u"<dl><dt>a <span>b<span class=b>X</span>c</span><dd>d</dl>"_s },
        { ".i { display: inline }", u"<blockquote>a <span>b<h1>X</h1><h6 class=i>Y</h6>c</span></blockquote>"_s },
        { ".i { display: inline }", u"<div>a <span>\n<pre>X</pre>\n<p class=i>Y</p>\n</span> d</div>"_s },
        { ".i { display: inline }", u"<div>a <span>b<table class=i><tr><td>X</table>c</span> d</div>"_s },
        { "span { display: inline }", u"<div>a <span style=display:block>b<div>X</div>c</span> d</div>"_s },
        // A floated or positioned inline element is a block, whose lines join again once its last block has gone.
        { ".n { display: none }", u"<span style=float:left>a<p class=n>b</p></span>c"_s },
        { ".n { display: none }", u"<div style='float:left; display:inline'>a<p class=n>b</p>c</div>"_s },
        { ".n { display: none }", u"<span style=position:absolute><b>a</b><p class=n>b</p></span>"_s },
        { ".i { display: inline }", u"<span style='position:relative; float:right'>a<p class=i>b</p>c</span>"_s },
        { ".n { display: none }", u"<span style=float:left>a<table class=n><tr><td>b</table>c</span>d"_s },
        { ".i { display: inline }", u"<span style=position:absolute>a<li class=i>b</li>c</span>d"_s },
        { ".n { display: none }", u"<ul><li>a<span style=float:right>b<div class=n>c</div>d</span>e</ul>"_s },
    };
    // Each sheet has a name of its own, since the cache keeps sheets by their address and a new server may get the
    // port of one before it.
    int sheets = 0;
    for (const Case& test : cases) {
        const QByteArray name = "menu" + QByteArray::number(++sheets) + ".css";
        ::Test::HttpServer server;
        server.serve("/" + name, test.sheet, "text/css");
        ::Test::Page late;
        late.load(u"<link rel=stylesheet href=%1>"_s.arg(QLatin1StringView(name)) + test.body,
            server.url(u"/page.html"_s).url());
        ASSERT_EQ(server.requestsFor("/" + name).size(), 1);
        const ::Test::Page early(u"<style>"_s + QString::fromLatin1(test.sheet) + u"</style>"_s + test.body);
        EXPECT_EQ(late.renderTree(), early.renderTree()) << test.body.toStdString();
    }
}

// A text reckons its preferred widths with room for the edges of the elements that it begins or ends. What the parser
// adds after a layout (a comment ends a text) moves those ends: the table around the text shrinks to the width that the
// content gives whole.
TEST(Restyle, AChildAfterAnElementsEndMovesTheRoomForItsEdges)
{
    const QString start = u"<table id=t><tr><td><span style='padding:0 30px'>"_s;
    const struct {
        const char *before, *after;
    } cases[] = {
        { "one<!---->", "<b>two</b></span></table>" },
        { "one<!---->", "two</span></table>" },
        { "<i>one</i>", "<b>two</b></span></table>" },
        { "<i>one <u>two</u>", "three</i> four</span></table>" },
        // The element becomes a block, so its edges are no longer on the lines of the texts that it began.
        { "<i>one</i> two<!---->", "<b style='display:block'>x</b></span></table>" },
        { "one<!----> two<!---->", "<u><b style='display:block'>x</b></u></span></table>" },
    };
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before);
        ::Test::Page page;
        page.part()->begin(VURL(u"about:blank"_s));
        page.part()->write(start + QString::fromLatin1(before));
        page.document()->updateLayout();
        page.part()->write(QString::fromLatin1(after));
        page.part()->end();
        page.waitUntilSettled();
        const ::Test::Page whole(start + QString::fromLatin1(before) + QString::fromLatin1(after));
        EXPECT_EQ(page.box("t").width(), whole.box("t").width());
    }
}

// The texts that begin and end an inline element count its edges in their preferred widths, however deep in it they
// lie. Edges that a new class or a late sheet changes after a layout give the table or float around them the width
// that they give from the start.
TEST(Restyle, NewEdgesOfAnInlineElementReachTheTextsDeepInIt)
{
    const QString sheet
        = u"<style>.e { padding: 0 30px } .b { border-right: 12px solid } .m { margin-left: 25px }</style>"_s;
    const struct {
        const char *from, *to, *body;
    } cases[] = {
        { "", "e", "<table id=t><tr><td><span id=s><a href=u>one</a></span></table>" },
        { "e", "", "<table id=t><tr><td><span id=s><b><i>one</i></b></span></table>" },
        { "e", "", "<table id=t><tr><td>x</td><td align=right><span id=s><i>a</i> <a href=u>b</a></span></table>" },
        { "", "b", "<table id=t><tr><td><span id=s>one <b>two</b></span></table>" },
        { "", "m", "<div id=t style=float:left><span id=s><b>one</b> two</span></div>" },
        { "b", "e", "<div id=t style=float:left><span id=s><b><i>one</i> two</b></span></div>" },
        // Right to left, around a block, after a box at the start, and an element that begins another.
        { "", "e", "<table id=t dir=rtl><tr><td><span id=s><a href=u>one</a></span></table>" },
        { "e", "", "<table id=t><tr><td><span id=s><b>a<div>b</div>c</b></span></table>" },
        { "", "e", "<table id=t><tr><td><span id=s><img width=10 height=10><a href=u>one</a></span></table>" },
        { "", "e", "<table id=t><tr><td><span><b id=s><i>one</i></b></span></table>" },
    };
    for (const auto& [from, to, body] : cases) {
        SCOPED_TRACE(body);
        const QString html = QString::fromLatin1(body);
        ::Test::Page page(sheet + QString(html).replace(u"id=s"_s, u"id=s class=%1"_s.arg(QLatin1StringView(from))));
        page.element("s")->setAttribute(DOM::AttrId::Class, to);
        page.waitUntilSettled();
        const ::Test::Page whole(
            sheet + QString(html).replace(u"id=s"_s, u"id=s class=%1"_s.arg(QLatin1StringView(to))));
        EXPECT_EQ(page.renderTree(), whole.renderTree());
    }

    // A linked sheet that takes the padding back arrives after the content is laid out.
    ::Test::HttpServer server;
    server.serve("/edges.css", ".p { padding-right: 0 }", "text/css");
    const QString body
        = u"<table id=t><tr><td>x</td><td align=right><span class=p><i>a</i> <a href=u>b</a></span></table>"_s;
    ::Test::Page late;
    late.load(u"<style>.p { padding-right: 30px }</style><link rel=stylesheet href=edges.css>"_s + body,
        server.url(u"/page.html"_s).url());
    ASSERT_EQ(server.requestsFor("/edges.css").size(), 1);
    const ::Test::Page early(u"<style>.p { padding-right: 30px } .p { padding-right: 0 }</style>"_s + body);
    EXPECT_EQ(late.renderTree(), early.renderTree());
}

// A hover style that changes only what is painted repaints without a layout; any other lays the page out. Either way
// the page then shows what it shows when the style holds from the start.
TEST(Restyle, AStyleThatOnlyPaintsKeepsTheLayout)
{
    const QString tableBody
        = u"<table><tr class=h><td class=h rowspan=2>tall cell<td>a</tr><tr><td>b</table><p>below</p>"_s;
    const struct {
        const char* base;
        const char* hover;
        bool paintOnly;
        QString body = u"<div><a href=x>link text</a> and more text</div><p>below</p>"_s;
    } cases[] = {
        { "", "a:hover { color: red }", true },
        { "", "a:hover { text-decoration: underline }", true },
        { "a { padding: 4px }", "a:hover { background-color: #0f0 }", true },
        { "a { border: 3px solid blue }", "a:hover { border-color: red }", true },
        { "a { border: 3px solid blue }", "a:hover { border-style: dashed }", true },
        { "a { outline: 2px dotted blue }", "a:hover { outline: 2px solid red }", true },
        { "div { width: 200px }", "div:hover { background-color: red; color: blue }", true },
        { "", "a:hover { cursor: pointer }", true },
        { "", "a:hover { font-size: 20px }", false },
        { "", "a:hover { padding: 3px }", false },
        { "", "a:hover { letter-spacing: 2px }", false },
        { "a { border: 3px solid blue }", "a:hover { border-style: none }", false },
        { "", "a:hover { outline: 4px solid red }", true },
        { "", "a:hover { text-transform: uppercase }", false },
        { "", "a:hover { display: block }", false },
        { "div { width: 200px }", "div:hover { width: 300px }", false },
        // Painted outside the box: a list's marker, a float that sticks out, a box that stays in place in the view.
        { "", "li:hover { color: red }", true, u"<ul><li>item</li></ul><p>next</p>"_s },
        { "div { height: 5px }", "span:hover { background-color: red }", true,
            u"<div><span style='float:left; height:50px'>float</span></div>"_s },
        { "body { height: 2000px }", "a:hover { color: red }", true,
            u"<div style='position:fixed; top:0'><a>fixed</a></div>"_s },
        { "", "li:hover { list-style-type: square }", false, u"<ul><li>item</li></ul>"_s },
        // Table parts, whose cells paint the backgrounds of the rows and sections around them.
        { "", "td.h:hover { background-color: red }", true, tableBody },
        { "td { border: 2px solid blue }", "td.h:hover { border-color: red }", true, tableBody },
        { "", "tr.h:hover { background-color: red }", true, tableBody },
        { "", "tbody:hover { background-color: red }", true, tableBody },
        { "", "table:hover { background-color: red; color: blue }", true, tableBody },
        { "", "td.h:hover { padding: 5px }", false, tableBody },
    };
    const QPoint point(25, 5);
    for (const auto& [base, hover, paintOnly, body] : cases) {
        SCOPED_TRACE(hover);
        const QString common
            = u"<style>body, ul { margin: 0 } ul { padding-left: 20px } "_s + QString::fromLatin1(base);
        ::Test::Page page(common + u" "_s + QString::fromLatin1(hover) + u"</style>"_s + body);
        page.document()->updateLayout();
        const int layouts = page.document()->renderRoot()->layoutCount();
        page.moveMouse(point);
        page.document()->updateLayout();
        EXPECT_EQ(page.document()->renderRoot()->layoutCount() == layouts, paintOnly);

        const QString fromStart = QString::fromLatin1(hover).remove(u":hover"_s);
        ::Test::Page whole(common + u" "_s + fromStart + u"</style>"_s + body);
        whole.moveMouse(point);
        EXPECT_EQ(page.renderTree(), whole.renderTree());
        EXPECT_TRUE(page.picture() == whole.picture());
    }
}

namespace {

// The parts of the viewport that its paint events cover.
class PaintedRegion : public QObject {
public:
    explicit PaintedRegion(QWidget* widget)
        : m_widget(widget)
    {
        widget->installEventFilter(this);
    }

    // The picture that was shown, with what has been painted since it was taken.
    QImage paintedOver(const QImage& shown)
    {
        ::Test::runEventLoopTurn();
        QImage picture = shown;
        if (!m_region.isEmpty())
            m_widget->render(&picture, m_region.boundingRect().topLeft(), m_region);
        return picture;
    }

    qint64 area() const
    {
        qint64 area = 0;
        for (const QRect& rect : m_region)
            area += qint64(rect.width()) * rect.height();
        return area;
    }

    void clear() { m_region = {}; }
    const QRegion& region() const { return m_region; }

private:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

    QWidget* m_widget;
    QRegion m_region;
};

} // namespace

// The focus draws an outline around a link. Taking and losing it lays nothing out and marks nothing; what is painted
// again over the picture shown before gives the picture of a layout of the page in the new state, and is little more
// than the outline.
TEST(Restyle, AnOutlineAloneRepaintsWhereItIsDrawn)
{
    const struct {
        const char* name;
        QString body;
        bool small = true;
    } cases[] = {
        { "inline", u"<p>text before <a id=l href=x>the link</a> after</p><p>below</p>"_s },
        { "over lines", u"<div style='width:100px'>aa <a id=l href=x>one two three four five</a> bb</div>"_s },
        { "block", u"<p>above</p><a id=l href=x style='display:block; margin: 0 40px'>block link</a><p>below</p>"_s },
        // Enough boxes that their parent looks its children up by their painted rows.
        { "block among many",
            u"<style>a:focus { outline: 8px solid #f00 }</style>"_s + u"<div>line</div>"_s.repeated(40)
                + u"<a id=l href=x style='display:block; margin: 12px'>block link</a>"_s },
        { "holding a block", u"<p>above</p><a id=l href=x>head<div>block in link</div>tail</a><p>below</p>"_s },
        { "text in elements", u"<p>aa <a id=l href=x><b>bold</b> and <i><span>deep</span> text</i></a> bb</p>"_s },
        { "image", u"<p>text <a id=l href=x><img width=60 height=30></a> text</p>"_s },
        { "float", u"<p>text <a id=l href=x><span style='float:right'>floated</span></a> text</p>"_s },
        { "floats in elements",
            u"<p>text <a id=l href=x><b><span style='float:left'>one</span></b><img style='float:left'></a></p>"_s },
        { "floated rule", u"<p>text <a id=l href=x><hr style='float:left; width:40px'></a> text</p>"_s },
        { "image outlined",
            u"<style>a:focus img { outline: 3px solid #00f }</style><p>text <a id=l href=x><img width=60 height=30></a>"_s },
        { "cell", u"<table border=1><tr><td>cell <a id=l href=x>link</a><td>next</table><p>below</p>"_s },
        { "wider", u"<style>a:focus { outline: 4px solid #f00 }</style><p>aa <a id=l href=x>wide outline</a></p>"_s },
        { "coloured", u"<style>a:focus { color: #f00 }</style><div>aa <a id=l href=x>red link</a> bb</div>"_s, false },
    };
    for (const auto& [name, body, small] : cases) {
        SCOPED_TRACE(name);
        const QString html = body + u"<p>more text below the link</p>"_s;
        ::Test::Page fresh(html);
        fresh.document()->setFocusNode(fresh.element("l"));
        fresh.document()->applyChanges(true, true);
        const QImage laidOut = fresh.picture();

        ::Test::Page page(html);
        const QImage blurred = page.picture();
        ::Test::runEventLoopTurn();
        mirel::RenderRoot* root = page.document()->renderRoot();
        const int layouts = root->layoutCount();
        const uint64_t marks = mirel::RenderObject::layoutMarks();
        PaintedRegion painted(page.view()->viewport());

        page.document()->setFocusNode(page.element("l"));
        const QImage focused = painted.paintedOver(blurred);
        EXPECT_EQ(root->layoutCount(), layouts);
        EXPECT_EQ(mirel::RenderObject::layoutMarks(), marks);
        if (small) {
            EXPECT_LT(painted.area(), 800 * 600 / 20);
        }
        EXPECT_TRUE(focused == laidOut);
        EXPECT_TRUE(focused == page.picture());
        // Each row just above and below the link alone, as a scroll may expose it.
        const QRect link = page.box("l");
        for (int row = 1; row <= 10; ++row) {
            for (const int y : { link.top() - row, link.bottom() + row }) {
                QImage picture = focused;
                page.view()->viewport()->render(&picture, { 0, y }, QRegion(0, y, 800, 1));
                EXPECT_TRUE(picture == focused) << y;
            }
        }

        painted.clear();
        page.document()->setFocusNode(nullptr);
        EXPECT_TRUE(painted.paintedOver(focused) == blurred);
        EXPECT_EQ(root->layoutCount(), layouts);
        EXPECT_EQ(mirel::RenderObject::layoutMarks(), marks);
    }
}

// A hover style that only paints an inline element in a long paragraph repaints the rows of its own lines, and what
// is painted over the picture shown before gives the picture of the page with the style from the start.
TEST(Restyle, AnInlineRestyledInALongParagraphRepaintsItsOwnLines)
{
    const struct {
        const char* name;
        const char* base;
        const char* hover;
        QString content = u"<a id=l href=x>link text</a> after"_s;
        QPoint point = { 15, 410 };
    } cases[] = {
        { "colour", "", "color: #f00" },
        { "no underline", "", "text-decoration: none" },
        { "overline", "", "text-decoration: overline" },
        { "line through", "", "text-decoration: line-through" },
        { "padded background", "#l { padding: 0 4px }", "background-color: #0f0" },
        { "padding beyond the line", "#l { padding: 14px 0 }", "background-color: #0f0" },
        { "border", "#l { border: 3px solid #00f }", "border-color: #f00" },
        { "over lines", "div { width: 200px }", "background-color: #0f0",
            u"aaa <a id=l href=x>one two three four five six</a> bb"_s, { 45, 410 } },
        // An outline that appears with another change widens what its block paints, but no more than its lines.
        { "outline and colour", "", "outline: 3px solid #00f; color: #f00" },
        { "outline and overline over lines", "div { width: 200px }",
            "outline: 2px dotted #f00; text-decoration: overline",
            u"aaa <a id=l href=x>one two three four five six</a> bb"_s, { 45, 410 } },
        { "outline and colour of elements within", "", "outline: 3px solid #00f; color: #f00",
            u"<a id=l href=x>link <b>bold <i>it</i></b> text</a> after"_s },
        { "nested", "", "color: #f00; background-color: #ff0",
            u"<a id=l href=x>link <b>bold <i>it</i></b> text</a> after"_s },
        // Where it reaches down over the next line, that line, painted after it, has the pointer.
        { "moved", "#l { position: relative; top: 15px }", "background-color: #0f0",
            u"<a id=l href=x>link text</a> after"_s, { 15, 418 } },
        { "in a moved element", "", "color: #f00; background-color: #0f0",
            u"<span style='position:relative; top:-25px'>aa <a id=l href=x>the link</a></span>"_s, { 45, 385 } },
        { "picture", "", "background-color: #0f0; color: #f00",
            u"<a id=l href=x>aa <img width=20 height=40 style='border: 2px solid'> bb</a>"_s, { 40, 420 } },
        { "raised and lowered", "", "background-color: #0f0", u"<a id=l href=x>x<sub>2</sub> y<sup>3</sup></a>"_s,
            { 5, 415 } },
        { "tall line", "#l { line-height: 60px }", "background-color: #0f0", u"<a id=l href=x>link text</a> after"_s,
            { 15, 430 } },
        // A float, which its block paints where the offsets of the inline elements around it do not move it.
        { "float in a moved link", "#l { position: relative; top: 30px }", "color: #f00",
            u"<a id=l href=x>aa<span style='float:right'>floated</span> bb</a>"_s, { 735, 431 } },
        { "float in a moved element", "", "background-color: #0f0; color: #f00",
            u"<span style='position:relative; top:40px'>aa <span style='float:left'><a id=l href=x>link</a></span> bb</span>"_s,
            { 15, 445 } },
        // Not inline: a positioned box away from its parent's origin repaints where its containing block puts it,
        // whether or not a text inside repaints it too.
        { "positioned", "#l { position: absolute; display: block; width: 200px; padding: 12px }",
            "background-color: #0f0",
            u"<span style='display:block; margin-top:60px'><a id=l href=x>link text</a></span>"_s, { 15, 475 } },
        { "positioned and empty", "#l { position: absolute; display: block; width: 200px; height: 30px }",
            "background-color: #0f0", u"<span style='display:block; margin-top:60px'><a id=l href=x></a></span>"_s,
            { 15, 470 } },
    };
    for (const auto& [name, base, hover, content, point] : cases) {
        SCOPED_TRACE(name);
        const QString lines = u"line of text<br>"_s.repeated(20);
        const QString head = u"<style>body { margin: 0 } div { line-height: 20px } "_s + QString::fromLatin1(base);
        const QString body = u"</style><div>"_s + lines + content + u"<br>"_s + lines + u"</div>"_s;
        const auto html = [&](const QString& rule) { return head + u" "_s + rule + body; };
        const QString declarations = QString::fromLatin1(hover);
        ::Test::Page fresh(html(u"#l { "_s + declarations + u" }"_s));
        ::Test::Page page(html(u"#l:hover { "_s + declarations + u" }"_s));
        const QImage plain = page.picture();
        ::Test::runEventLoopTurn();
        mirel::RenderRoot* root = page.document()->renderRoot();
        const int layouts = root->layoutCount();
        PaintedRegion painted(page.view()->viewport());

        page.moveMouse(point);
        ASSERT_TRUE(page.element("l")->mouseInside());
        const QImage hovered = painted.paintedOver(plain);
        EXPECT_EQ(root->layoutCount(), layouts);
        EXPECT_TRUE(hovered == fresh.picture());
        EXPECT_LT(painted.area(), 800 * 600 / 6);

        painted.clear();
        page.moveMouse({ 700, 590 });
        ASSERT_FALSE(page.element("l")->mouseInside());
        EXPECT_TRUE(painted.paintedOver(hovered) == plain);
        EXPECT_LT(painted.area(), 800 * 600 / 6);
    }
}

// The mark of a focused area is where its shape now is, on the picture that now shows it, and nowhere else.
TEST(Restyle, TheMarkOfAFocusedAreaFollowsItsShapeAndMap)
{
    const QString html = u"<body style='margin:0; background:#fff'><img id=i usemap=#m width=80 height=40 border=0>"
                         "<map name=m><area id=x href=x coords='10,10,30,30'></map><map name=n></map>"_s;
    const struct {
        const char* id;
        DOM::AttrId attribute;
        QString from;
        QString to;
        bool marked;
    } cases[] = {
        { "x", DOM::AttrId::Coords, u"coords='10,10,30,30'"_s, u"coords='40,5,70,35'"_s, true },
        { "x", DOM::AttrId::Shape, u"coords"_s, u"shape='circle' coords"_s, true },
        { "i", DOM::AttrId::UseMap, u"usemap=#m"_s, u"usemap=#n"_s, false },
    };
    for (const auto& [id, attribute, from, to, marked] : cases) {
        SCOPED_TRACE(to);
        ::Test::Page fresh(QString(html).replace(from, to));
        if (marked)
            fresh.document()->setFocusNode(fresh.element("x"));
        const QImage expected = fresh.picture();

        ::Test::Page page(html);
        const QImage blank = page.picture();
        ::Test::runEventLoopTurn();
        PaintedRegion painted(page.view()->viewport());
        page.document()->setFocusNode(page.element("x"));
        const QImage focused = painted.paintedOver(blank);
        ASSERT_FALSE(focused == blank);
        painted.clear();
        const QString value = to.section(u'=', 1).section(u' ', 0, 0).remove(u'\'');
        page.element(id)->setAttribute(attribute, DOM::DOMString(value));
        page.document()->applyChanges(true, true);
        EXPECT_TRUE(painted.paintedOver(focused) == expected);
        EXPECT_TRUE(page.picture() == expected);
    }
}

// The outlines of the inline elements around a text or a picture widen the rows it paints and are drawn around it.
// Finding them takes no climb up the whole chain for each text of deeply nested elements, outlined or not.
TEST(Restyle, OutlinesAroundDeeplyNestedTextsAreFoundOnce)
{
    const auto steps = [](int depth, bool outlined) {
        const QString html = u"<style>#o { outline: 2px solid #f00 }</style><p>"_s
            + u"<span%1>a "_s.arg(outlined ? u" id=o"_s : QString())
            + u"<span>a <img width=4 height=4> "_s.repeated(depth);
        const uint64_t before = mirel::RenderObject::outlineSteps();
        ::Test::Page page(html);
        page.picture();
        return mirel::RenderObject::outlineSteps() - before;
    };
    for (const bool outlined : { false, true }) {
        SCOPED_TRACE(outlined);
        const uint64_t shallow = steps(100, outlined);
        const uint64_t deep = steps(400, outlined);
        EXPECT_LT(deep, 6 * shallow);
    }
}

// The texts of a long line that lie far to either side of what is painted are passed over without finding the elements
// around them; those whose elements' boxes reach into it still paint them.
TEST(Restyle, TextsOfALongLineFarFromThePaintedAreaFindNoElementsAroundThem)
{
    // Hidden texts likewise, also those behind which the box of an element around them goes on.
    const struct {
        const char* around;
        const char* text;
    } lines[] = {
        { "<span>", "<b>x</b> " },
        { "<span>", "<b style='visibility:hidden'>x</b> " },
        { "<span style='background:#0f0'>", "<b style='visibility:hidden'>x</b> " },
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.around + std::string(line.text));
        const auto steps = [&](int texts) {
            ::Test::Page page(u"<p style='white-space:nowrap'>"_s + QString::fromLatin1(line.around)
                + u"<span>"_s.repeated(50) + QString::fromLatin1(line.text).repeated(texts));
            const uint64_t before = mirel::RenderText::enclosingSteps();
            page.picture();
            return mirel::RenderText::enclosingSteps() - before;
        };
        const uint64_t few = steps(500);
        EXPECT_LE(steps(4000), 2 * few);
    }

    // The padding reaches 2000 pixels past the text, from an element around it or the text's own.
    const struct {
        const char* html;
        bool scrolled;
    } cases[] = {
        { "<span style='padding-left:2000px; background:#0f0'><span>a</span></span> x x x", false },
        { "<span style='padding-left:2000px; background:#0f0'>a</span> x x x", false },
        { "x x x <span style='padding-right:2000px; background:#0f0'><span>a</span></span>", true },
        { "x x x <span><b style='padding-right:2000px; background:#0f0'>a</b></span>", true },
        // A negative margin inside takes the edge of the element's box past the far side of the text.
        { "<span style='padding-left:5000px'>x</span><span style='background:#0f0'><span style='margin-left:-3000px'>a"
          "</span></span>",
            true },
        { "<span style='padding-left:2000px'>x</span><span style='background:#0f0'><span style='margin-right:-3000px'>"
          "a</span></span>",
            false },
    };
    for (const auto& [html, scrolled] : cases) {
        SCOPED_TRACE(html);
        ::Test::Page page(
            u"<body style='background:#fff'><p id=p style='white-space:nowrap'>"_s + QString::fromLatin1(html));
        if (scrolled)
            page.view()->setContentsPos(100'000, 0);
        const int y = page.box("p").center().y();
        EXPECT_EQ(page.pixel(10, y), u"#00ff00"_s);
        EXPECT_EQ(page.pixel(page.picture().width() / 2, y), u"#00ff00"_s);
    }
}

// An inline element that style makes invisible draws no outline around the texts and pictures inside it that show.
TEST(Restyle, AnInvisibleInlineElementDrawsNoOutlineAroundWhatShowsInside)
{
    const auto redPixels = [](const QImage& picture) {
        int red = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                red += qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60 ? 1 : 0;
            }
        }
        return red;
    };
    for (const char* inside :
        { "<b style='visibility:visible'>shown</b>", "<img width=40 height=20 style='visibility:visible'>",
            "<b style='float:left; visibility:visible'>floated</b>",
            "<hr style='float:left; width:40px; visibility:visible'>" }) {
        for (const char* visibility : { "hidden", "visible" }) {
            SCOPED_TRACE(std::string(inside) + " in " + visibility);
            ::Test::Page page(u"<body style='background:#fff'><p>aa <span style='visibility:%1; "
                              u"outline:3px solid #f00'>%2</span> bb"_s.arg(
                                  QLatin1StringView(visibility), QLatin1StringView(inside)));
            const int red = redPixels(page.picture());
            if (std::string_view(visibility) == "hidden")
                EXPECT_EQ(red, 0);
            else
                EXPECT_GT(red, 0);
        }
    }
}

// A cell or a caption stays in its table whatever its position says: what is inside it repaints where it is drawn,
// wherever the view has scrolled to.
TEST(Restyle, WhatIsInACellOrCaptionOfAFixedPositionRepaintsWhereItIsDrawn)
{
    const char* const parts[] = { "<table><tr><td style='position:%1'>%2</table>",
        "<table><caption style='position:%1'>%2</caption><tr><td>b</table>" };
    for (const char* part : parts) {
        for (const char* position : { "static", "fixed", "absolute" }) {
            const QString table = QString::fromLatin1(part).arg(
                QLatin1String(position), u"<div id=l style='width:40px;height:20px'></div>"_s);
            SCOPED_TRACE(table.toStdString());
            ::Test::Page page(u"<body style='margin:0'><div style='height:100px'></div>"_s + table
                + u"<div style='height:2000px'></div>"_s);
            page.view()->setContentsPos(0, 50);
            ::Test::runEventLoopTurn();
            PaintedRegion painted(page.view()->viewport());
            const QRect shown = page.box("l").translated(0, -page.view()->contentsY());
            page.element("l")->renderer()->repaint();
            ::Test::runEventLoopTurn();
            EXPECT_EQ(painted.region().intersected(shown), QRegion(shown));
            EXPECT_EQ(page.view()->contentsY(), 50);
        }
    }
}

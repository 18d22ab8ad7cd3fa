// White space as the style of the boxes says, whenever the sheet arrives: collapsed, dropped, kept or a place to break.
#include "mirel/dom-core/textimpl.h"
#include "mirel/dom-core/walkcounter.h"
#include "mirel/html/htmlelementimpl.h"
#include "mirel/rendering/rendertext.h"
#include "tests/support/httpserver.h"
#include "tests/support/page.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The text that shows, a line of it for each height, and "|" where the pieces of a line do not touch.
std::string linesOf(const ::Test::Page& page)
{
    page.document()->updateLayout();
    std::map<int, std::map<int, std::tuple<int, QString>>> lines;
    for (const mirel::RenderObject* object = page.document()->renderer(); object; object = object->traverseNext()) {
        if (!object->isText())
            continue;
        const auto* text = static_cast<const mirel::RenderText*>(object);
        QPoint origin;
        text->parent()->absolutePosition(origin.rx(), origin.ry());
        for (const mirel::TextSlave& slave : text->slaves()) {
            lines[origin.y() + slave.y][origin.x() + slave.x]
                = { slave.width, text->text().sliced(slave.from, slave.length).toString() };
        }
    }
    QStringList result;
    for (const auto& [y, pieces] : lines) {
        QString line;
        int end = pieces.begin()->first;
        for (const auto& [x, piece] : pieces) {
            if (x != end)
                line += u'|';
            line += std::get<1>(piece);
            end = x + std::get<0>(piece);
        }
        result += line;
    }
    return result.join(u'/').toStdString();
}

struct Case {
    QByteArray sheet;
    QString body;
    const char* lines;
};

// The sheet is linked and answered once the page has its renderers, and the same rules stand in a STYLE element of
// another page from the start: both give one tree, and the text shows as stated.
void expectSameWhenLate(std::initializer_list<Case> cases)
{
    // Each sheet has a name of its own, since the cache keeps sheets by their address and a new server may get the
    // port of one before it.
    static int sheets = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.body.toStdString());
        const QByteArray name = "rules" + QByteArray::number(++sheets) + ".css";
        ::Test::HttpServer server;
        server.serve("/" + name, "body { margin: 0 } " + test.sheet, "text/css");
        ::Test::Page late;
        late.load(u"<link rel=stylesheet href=%1>"_s.arg(QLatin1StringView(name)) + test.body,
            server.url(u"/page.html"_s).url());
        ASSERT_EQ(server.requestsFor("/" + name).size(), 1);
        const ::Test::Page early(
            u"<style>body { margin: 0 } "_s + QString::fromLatin1(test.sheet) + u"</style>"_s + test.body);
        EXPECT_EQ(late.renderTree(), early.renderTree());
        EXPECT_EQ(linesOf(early), test.lines);
        EXPECT_EQ(linesOf(late), test.lines);
    }
}

} // namespace

TEST(WhiteSpace, BlocksMadeInlineKeepTheSpacesBetweenThem)
{
    expectSameWhenLate({
        { ".nav div { display: inline }",
            u"<div class=nav>\n  <div>Home</div>\n  <div>About</div>\n  <div>Contact</div>\n</div>"_s,
            "Home About Contact" },
        { "p { display: inline }", u"<p>Alpha</p> <p>Beta</p>"_s, "Alpha Beta" },
        { "h4 { display: inline }", u"<h4>Note:</h4>\n<span>keep</span>"_s, "Note: keep" },
        { "div { display: inline }", u"<label>field</label>\n<div>City</div>"_s, "field City" },
        { "blockquote { display: inline; margin: 0 }", u"<blockquote>quoted</blockquote>\nmore"_s, "quoted more" },
        { "pre { display: inline }", u"<pre>code</pre>\nafter"_s, "code after" },
        { "dt, dd { display: inline; margin: 0 }", u"<dl>\n<dt>Term</dt>\n<dd>definition</dd>\n</dl>"_s,
            "Term definition" },
        { "li { display: inline }", u"<ul>\n<li>One</li>\n<li>Two</li>\n</ul>"_s, "One Two" },
        { "h1, h2, h3, h5, h6 { display: inline }", u"<h1>a</h1>\n<h2>b</h2>\n<h3>c</h3><h5>d</h5>\t<h6>e</h6>"_s,
            "a b cd e" },
        { "span { display: list-item; list-style: none }", u"<div>x <span>one</span> <span>two</span> y</div>"_s,
            "x/one/two/y" },
        { "b { display: block }", u"<div><b>a</b> <b>b</b> c</div>"_s, "a/b/c" },
        { "span { display: none }", u"<div>a <span>b</span> c</div>"_s, "a c" },
        // White space next to blocks, and between a block and one made inline, makes no box and no space.
        { ".i { display: inline }", u"<div>\n<div>A</div>\n<div class=i>B</div>\n<div>C</div>\n</div>"_s, "A/B/C" },
        { ".i { display: inline }", u"<div>x <div class=i> y </div> z</div>"_s, "x y z" },
    });
}

// A line break that is not shown leaves the white space after it between the texts that it parted.
TEST(WhiteSpace, AHiddenLineBreakKeepsTheSpaceAfterIt)
{
    expectSameWhenLate({
        { ".details br { display: none }", u"<div class=details><span>Tester</span><br>\n<span>t@example.org</span>"_s,
            "Tester t@example.org" },
        { ".details b { display: none }", u"<div class=details><span>Tester</span><br>\n<span>t@example.org</span>"_s,
            "Tester/t@example.org" },
        { ".h { display: none }", u"<p>a<br class=h> <br class=h>\tb<br>\nc"_s, "a b/c" },
    });
}

// An inline element that a script or a hover rule hides and shows again, or whose text goes, comes or changes, leaves
// the text after it with its space, whatever floats or positioned boxes stand between: after each change the page shows
// as one loaded whole with the element as it then is.
TEST(WhiteSpace, ChangesInsideAnInlineElementReachTheSpaceAfterIt)
{
    const auto setStyle = [](const char* style) {
        return [style](DOM::ElementImpl& element) { element.setAttribute(DOM::AttrId::Style, style); };
    };
    // Of the innermost element.
    const auto removeText = [](DOM::ElementImpl& element) {
        int code = 0;
        DOM::NodeImpl* inner = &element;
        while (inner->firstChild() && inner->firstChild()->firstChild())
            inner = inner->firstChild();
        inner->removeChild(inner->firstChild(), code);
    };
    const auto addText = [](DOM::ElementImpl& element) {
        int code = 0;
        const DOM::Ref<DOM::NodeImpl> text = element.document()->createTextNode("b");
        element.insertBefore(text.get(), element.firstChild(), code);
    };
    const auto setData = [](const char* data) {
        return [data](DOM::ElementImpl& element) { static_cast<DOM::TextImpl*>(element.firstChild())->setData(data); };
    };
    const QString floated = u"<i style=float:right>F</i>"_s;
    const QString positioned = u"<i style=position:absolute;left:300px>P</i>"_s;
    const QString hidden = u"<p>a <%1 id=s style=display:none>%2</%3>%4 c"_s;
    const QString shown = u"<p>a <%1 id=s>%2</%3>%4 c"_s;
    const struct {
        QString body;
        std::vector<std::pair<std::function<void(DOM::ElementImpl&)>, QString>> steps;
    } cases[] = {
        { shown.arg(u"span", u"b", u"span", u""),
            { { setStyle("display:none"), hidden.arg(u"span", u"b", u"span", u"") },
                { setStyle(""), shown.arg(u"span", u"b", u"span", u"") } } },
        { shown.arg(u"a href=x", u"b", u"a", u""),
            { { setStyle("display:none"), hidden.arg(u"a href=x", u"b", u"a", u"") },
                { setStyle(""), shown.arg(u"a href=x", u"b", u"a", u"") } } },
        { shown.arg(u"b", u"<i>b</i>", u"b", u""),
            { { setStyle("display:none"), hidden.arg(u"b", u"<i>b</i>", u"b", u"") },
                { setStyle(""), shown.arg(u"b", u"<i>b</i>", u"b", u"") },
                { removeText, shown.arg(u"b", u"<i></i>", u"b", u"") } } },
        { shown.arg(u"span", u"b", u"span", u""),
            { { removeText, shown.arg(u"span", u"", u"span", u"") },
                { addText, shown.arg(u"span", u"b", u"span", u"") } } },
        { shown.arg(u"span", u"b", u"span", floated),
            { { setStyle("display:none"), hidden.arg(u"span", u"b", u"span", floated) },
                { setStyle(""), shown.arg(u"span", u"b", u"span", floated) },
                { removeText, shown.arg(u"span", u"", u"span", floated) },
                { addText, shown.arg(u"span", u"b", u"span", floated) } } },
        { u"<p>a <b><span id=s></span></b>%1 c"_s.arg(floated),
            { { addText, u"<p>a <b><span id=s>b</span></b>%1 c"_s.arg(floated) } } },
        { shown.arg(u"span", floated, u"span", u""),
            { { addText, shown.arg(u"span", u"b"_s + floated, u"span", u"") } } },
        { shown.arg(u"span", u"b", u"span", floated),
            { { setData("b "), shown.arg(u"span", u"b ", u"span", floated) },
                { setData("b"), shown.arg(u"span", u"b", u"span", floated) } } },
        { shown.arg(u"span", u"b", u"span", positioned),
            { { setStyle("display:none"), hidden.arg(u"span", u"b", u"span", positioned) },
                { setStyle(""), shown.arg(u"span", u"b", u"span", positioned) } } },
    };
    for (const auto& [body, steps] : cases) {
        SCOPED_TRACE(body.toStdString());
        const ::Test::Page page(body);
        linesOf(page);
        for (const auto& [change, after] : steps) {
            change(*page.element("s"));
            const ::Test::Page whole(after);
            EXPECT_EQ(linesOf(page), linesOf(whole)) << after.toStdString();
            EXPECT_EQ(page.renderTree(), whole.renderTree()) << after.toStdString();
        }
    }
}

// A text that a change shortens, lengthens or rewrites is laid out again before it is painted, and a style that only
// paints, given after the change, leaves it as the change made it: its pieces stay inside it, and the page shows as
// one loaded in the state that the change left.
TEST(WhiteSpace, ATextThatChangesIsLaidOutAgainBeforeARestyleThatOnlyPaints)
{
    using Change = std::function<void(const ::Test::Page&)>;
    const auto text = [](const ::Test::Page& page, const char* id, bool after) {
        DOM::ElementImpl* element = page.element(id);
        return static_cast<DOM::TextImpl*>(after ? element->nextSibling() : element->firstChild());
    };
    const auto setStyle = [](const char* id, const char* style) -> Change {
        return [=](const ::Test::Page& page) { page.element(id)->setAttribute(DOM::AttrId::Style, style); };
    };
    // Empty texts after the element, shown before the change: the look back for a space passes them.
    const auto afterEmptyTexts = [](const char* id, Change change) -> Change {
        return [=](const ::Test::Page& page) {
            int code = 0;
            DOM::ElementImpl* element = page.element(id);
            for (int count = 0; count < 3; ++count)
                element->parentNode()->insertBefore(
                    page.document()->createTextNode("").get(), element->nextSibling(), code);
            page.picture();
            change(page);
        };
    };
    const auto pieces = [](const ::Test::Page& page) {
        page.document()->updateLayout();
        int outside = 0;
        for (const mirel::RenderObject* object = page.document()->renderer(); object; object = object->traverseNext()) {
            if (!object->isText())
                continue;
            const auto* shown = static_cast<const mirel::RenderText*>(object);
            for (const mirel::TextSlave& slave : shown->slaves())
                outside += slave.from < 0 || slave.from + slave.length > shown->length();
        }
        return outside;
    };
    const QString hover = u"<style>body, p { margin: 0 } div:hover { color: red }</style><div>"_s;
    const QString sheet = u"<style>.f:first-letter { font-size: 30px }</style>"_s;
    const struct {
        QString body;
        Change change;
        QString after;
    } cases[] = {
        // The space that ends an element's text collapses, or no longer does, with the text after it.
        { u"<p id=p>a <span id=s style=white-space:pre>b </span> c"_s, setStyle("s", ""),
            u"<p id=p>a <span id=s>b </span> c"_s },
        { u"<p id=p>a <span id=s>b </span> c"_s, setStyle("s", "white-space:pre"),
            u"<p id=p>a <span id=s style=white-space:pre>b </span> c"_s },
        { u"<p id=p>a <span id=s style=white-space:pre>b </span><b><i> c</i></b>"_s, setStyle("s", ""),
            u"<p id=p>a <span id=s>b </span><b><i> c</i></b>"_s },
        { u"<p id=p>a <span id=s style=white-space:pre>b </span><i style=float:right>F</i><b></b> c"_s,
            setStyle("s", ""), u"<p id=p>a <span id=s>b </span><i style=float:right>F</i><b></b> c"_s },
        { u"<p id=p>a <span id=s style=white-space:pre>b </span> c"_s, afterEmptyTexts("s", setStyle("s", "")),
            u"<p id=p>a <span id=s>b </span> c"_s },
        { u"<p id=p>a <span id=s>b </span> c"_s, afterEmptyTexts("s", setStyle("s", "white-space:pre")),
            u"<p id=p>a <span id=s style=white-space:pre>b </span> c"_s },
        { u"<p id=p>a <span id=s>b\t</span>\tc"_s, setStyle("p", "white-space:pre"),
            u"<p id=p style=white-space:pre>a <span id=s>b\t</span>\tc"_s },
        { u"<p id=p>a <span id=s>bbb</span> c"_s, setStyle("s", "text-transform:uppercase"),
            u"<p id=p>a <span id=s style=text-transform:uppercase>bbb</span> c"_s },
        { u"<p id=p>a <span id=s>b </span> c"_s, setStyle("s", "float:right"),
            u"<p id=p>a <span id=s style=float:right>b </span> c"_s },
        { sheet + u"<p id=p>\"a <span id=s>b</span> c"_s,
            [](const ::Test::Page& page) { page.element("p")->setAttribute(DOM::AttrId::Class, "f"); },
            sheet + u"<p id=p class=f>\"a <span id=s>b</span> c"_s },
        // The data of a text.
        { u"<p id=p>a <span id=s>bbbb </span> cc"_s,
            [&](const ::Test::Page& page) {
                int code = 0;
                text(page, "s", false)->deleteData(1, 3, code);
            },
            u"<p id=p>a <span id=s>b </span> cc"_s },
        { u"<p id=p>a <span id=s>b</span> cccc"_s,
            [&](const ::Test::Page& page) { text(page, "s", true)->setData(u" c"_s); },
            u"<p id=p>a <span id=s>b</span> c"_s },
        { u"<p id=p>a <span id=s>b</span> c"_s,
            afterEmptyTexts("s", [&](const ::Test::Page& page) { text(page, "s", false)->setData(u"b "_s); }),
            u"<p id=p>a <span id=s>b </span> c"_s },
        { u"<p id=p>a <span id=s>bb </span> cc"_s,
            [&](const ::Test::Page& page) {
                int code = 0;
                text(page, "s", false)->splitText(1, code);
                text(page, "s", true)->splitText(2, code);
            },
            u"<p id=p>a <span id=s>bb </span> cc"_s },
        { u"<p id=p>a <span id=s>bb </span> cc"_s,
            [&](const ::Test::Page& page) {
                int code = 0;
                text(page, "s", false)->splitText(1, code);
                page.picture();
                page.element("p")->normalize(code);
            },
            u"<p id=p>a <span id=s>bb </span> cc"_s },
        // What an element holds.
        { u"<p id=p>a <span id=s>bbbb</span> c"_s,
            [](const ::Test::Page& page) { static_cast<DOM::HTMLElementImpl*>(page.element("s"))->setInnerHTML("b "); },
            u"<p id=p>a <span id=s>b </span> c"_s },
        { u"<p id=p>a <span id=s>b </span> c<b id=e></b>"_s,
            [&](const ::Test::Page& page) {
                int code = 0;
                page.element("e")->appendChild(text(page, "s", false), code);
            },
            u"<p id=p>a <span id=s></span> c<b id=e>b </b>"_s },
    };
    for (const auto& [body, change, after] : cases) {
        for (const bool paintedBetween : { true, false }) {
            SCOPED_TRACE(body.toStdString() + (paintedBetween ? " painted between" : ""));
            ::Test::Page page(hover + body);
            page.picture();
            change(page);
            if (paintedBetween)
                page.picture();
            page.moveMouse({ 2, 5 });
            const int outside = pieces(page);
            EXPECT_EQ(outside, 0);
            if (outside != 0)
                continue;
            page.picture();
            const ::Test::Page whole(u"<style>body, p { margin: 0 } div { color: red }</style><div>"_s + after);
            EXPECT_EQ(linesOf(page), linesOf(whole));
        }
    }
}

// A line break after a space is no space to collapse, however often it is restyled.
TEST(WhiteSpace, ALineBreakAfterASpaceStillBreaks)
{
    expectSameWhenLate({
        { "br { color: red }", u"<p>a <br><br>b <br>\n<br> c"_s, "a/b/c" },
    });
    ::Test::HttpServer server;
    server.serve("/rules.css", "br { color: red }", "text/css");
    ::Test::Page late;
    late.load(u"<link rel=stylesheet href=rules.css><p id=p>a <br><br>b"_s, server.url(u"/page.html"_s).url());
    const ::Test::Page plain(u"<p id=p>a<br><br>b"_s);
    EXPECT_EQ(late.box("p").height(), plain.box("p").height());
}

// Whether white space makes a box is decided again whenever the styles are, and the answer does not depend on what
// came after it: an inline element that comes to hold a block is still inline.
TEST(WhiteSpace, AStyleRecalculationKeepsTheTree)
{
    for (const char* body : { "<div><a href=x>\n<img style='display:block'></a>\n<b>x</b></div>",
             "<div><span>\n<span>a<div>b</div></span>\n</span> c</div>" }) {
        SCOPED_TRACE(body);
        const ::Test::Page page(QString::fromLatin1(body));
        const std::string tree = page.renderTree();
        page.document()->recalcStyle();
        EXPECT_EQ(page.renderTree(), tree);
    }
}

// Each case makes one table, of one row of two cells or of two rows of two.
TEST(WhiteSpace, BetweenTablePartsIsDropped)
{
    const auto count = [](const std::string& tree, const char* name) {
        size_t found = 0;
        for (size_t at = tree.find(name); at != std::string::npos; at = tree.find(name, at + 1))
            ++found;
        return found;
    };
    expectSameWhenLate({
        { "span { display: table-cell }", u"<div><span>A</span> <span>B</span></div>"_s, "AB" },
        { "span { display: table-cell }", u"<div>\n  <span>A</span>\n  <span>B</span>\n</div>"_s, "AB" },
        { ".t { display: table } .r { display: table-row } .c { display: table-cell }",
            u"<div class=t>\n <span class=r>\n  <span class=c>1</span>\n  <span class=c>2</span>\n </span>\n"
            " <span class=r> <span class=c>3</span> <span class=c>4</span> </span>\n</div>"_s,
            "12/34" },
        { "a { display: table-cell }", u"<div><a href=one>One</a>\n<a href=two>Two</a></div>"_s, "OneTwo" },
        { "td { padding: 0 }", u"<table>\n<tr>\n<td>A</td>\n<td>B</td>\n</tr>\n</table>"_s, "A|B" },
    });
    for (const char* body : { "<div><span>A</span> <span>B</span></div>", "<div>\n<a>A</a>\n<a>B</a>\n</div>",
             "<table>\n<tr>\n<td>A</td>\n<td>B</td>\n</tr>\n</table>" }) {
        SCOPED_TRACE(body);
        const ::Test::Page page(u"<style>span, a { display: table-cell }</style>"_s + QString::fromLatin1(body));
        const std::string tree = page.renderTree();
        EXPECT_EQ(count(tree, "RenderTable "), 1u);
        EXPECT_EQ(count(tree, "RenderTableRow "), 1u);
        EXPECT_EQ(count(tree, "RenderTableCell "), 2u);
    }
}

TEST(WhiteSpace, PreAndNowrapHoldOnAnyElement)
{
    expectSameWhenLate({
        { ".p { white-space: pre }", u"<div class=p>    four</div>"_s, "    four" },
        { ".p { white-space: pre }", u"<div class=p>a  b\n  <b>c</b>\n d\te</div>"_s, "a  b/  c/ d      e" },
        { ".p { white-space: pre }", u"<div class=p>\n  <b>x</b>\n</div>"_s, "  x" },
        { ".p { white-space: pre }", u"<div>a  b <span class=p> c  </span> d</div>"_s, "a b  c   d" },
        { "div { width: 50px } .n { white-space: nowrap }", u"<div class=n>one two three</div>"_s, "one two three" },
        { "div { width: 50px }", u"<div>one two three</div>"_s, "one/two/three" },
    });
}

// A space that preformatted text showed and that collapses once the text is no longer preformatted leaves no piece
// behind: none to paint the box of its element or a glyph past the end of the text.
TEST(WhiteSpace, ASpaceThatCollapsesByANewStyleLeavesNoPiece)
{
    const struct {
        QString body;
        const char* id;
        const char* style;
    } cases[] = {
        { u"<div id=s>aaaa <b> </b>bbbb</div>"_s, "s", "white-space:pre" },
        { u"<div id=s>aaaa <b> </b><i> </i>bbbb</div>"_s, "s", "white-space:pre" },
        { u"<div id=s>aaaa <b> </b> bbbb</div>"_s, "s", "white-space:pre" },
        { u"<div>aaaa <span id=s style='background:red'> </span>bbbb</div>"_s, "s", "white-space:pre" },
        { u"<div>aaaa <u id=s> </u>bbbb</div>"_s, "s", "white-space:pre;font-size:20px" },
        { u"<div id=s style='width:30px'>aaaa <b> </b>bbbb cccc</div>"_s, "s", "white-space:pre" },
    };
    for (const auto& [body, id, style] : cases) {
        SCOPED_TRACE(body.toStdString());
        const ::Test::Page page(body);
        const std::string before = linesOf(page);
        DOM::ElementImpl& element = *page.element(id);
        const DOM::DOMString given = element.getAttribute(DOM::AttrId::Style);
        element.setAttribute(DOM::AttrId::Style, style);
        linesOf(page);
        element.setAttribute(DOM::AttrId::Style, given);
        page.document()->updateLayout();
        for (const mirel::RenderObject* object = page.document()->renderer(); object; object = object->traverseNext()) {
            if (!object->isText())
                continue;
            const auto* text = static_cast<const mirel::RenderText*>(object);
            for (const mirel::TextSlave& slave : text->slaves())
                EXPECT_LE(slave.end(), text->length()) << text->text().toString().toStdString();
        }
        EXPECT_EQ(linesOf(page), before);
        EXPECT_EQ(page.renderTree(), ::Test::Page(body).renderTree());
    }
}

// Tabs in text that a script puts into a preformatted element stop where those of the same markup in the page do:
// the column goes on from the texts and elements before them in the line, and moves with them.
TEST(WhiteSpace, TabsInAScriptsTextStopWhereThoseOfThePageDo)
{
    const auto element = [](DOM::ElementImpl& pre, int index) {
        DOM::NodeImpl* node = pre.firstChild();
        for (int i = 0; i < index; ++i)
            node = node->nextSibling();
        return node;
    };
    const auto setHtml = [](const char16_t* html) {
        return [html](DOM::ElementImpl& pre) {
            static_cast<DOM::HTMLElementImpl&>(pre).setInnerHTML(QString::fromUtf16(html));
        };
    };
    const auto append = [](const char16_t* text) {
        return [text](DOM::ElementImpl& pre) {
            int code = 0;
            pre.appendChild(pre.document()->createTextNode(QString::fromUtf16(text)).get(), code);
        };
    };
    const auto setData = [element](int index, const char16_t* data) {
        return [element, index, data](DOM::ElementImpl& pre) {
            DOM::NodeImpl* node = element(pre, index);
            while (!node->isTextNode())
                node = node->firstChild();
            static_cast<DOM::TextImpl*>(node)->setData(QString::fromUtf16(data));
        };
    };
    const auto split = [element](int index, int offset) {
        return [element, index, offset](DOM::ElementImpl& pre) {
            int code = 0;
            static_cast<DOM::TextImpl*>(element(pre, index))->splitText(uint32_t(offset), code);
        };
    };
    const auto remove = [element](int index) {
        return [element, index](DOM::ElementImpl& pre) {
            int code = 0;
            pre.removeChild(element(pre, index), code);
        };
    };
    const auto setStyle = [element](int index, const char* style) {
        return [element, index, style](DOM::ElementImpl& pre) {
            static_cast<DOM::ElementImpl*>(element(pre, index))->setAttribute(DOM::AttrId::Style, style);
        };
    };
    const struct {
        std::vector<std::pair<std::function<void(DOM::ElementImpl&)>, QString>> steps;
    } cases[] = {
        { { { setHtml(u"<b>int</b>\tx;"), u"<b>int</b>\tx;"_s }, { setStyle(0, "display:none"), u"\tx;"_s },
            { setStyle(0, ""), u"<b>int</b>\tx;"_s } } },
        { { { setHtml(u"<b>int</b>\tx;"), u"<b>int</b>\tx;"_s }, { setData(0, u"long int"), u"<b>long int</b>\tx;"_s },
            { remove(0), u"\tx;"_s } } },
        { { { setHtml(u"<i><b>a</b>b</i>\tc\td\n\te"), u"<i><b>a</b>b</i>\tc\td\n\te"_s } } },
        { { { setHtml(u"<b>ab</b><img width=20 height=5>c"), u"<b>ab</b><img width=20 height=5>c"_s },
            { append(u"\td"), u"<b>ab</b><img width=20 height=5>c\td"_s },
            { append(u"x\ty"), u"<b>ab</b><img width=20 height=5>c\tdx\ty"_s },
            { setData(2, u"cccccccccc"), u"<b>ab</b><img width=20 height=5>cccccccccc\tdx\ty"_s } } },
        { { { append(u"ab\tc\n\td"), u"ab\tc\n\td"_s }, { split(0, 1), u"a<!---->b\tc\n\td"_s },
            { split(1, 3), u"a<!---->b\tc\n\td"_s }, { setData(0, u"a\n"), u"a\nb\tc\n\td"_s } } },
        { { { append(u"a\tb"), u"a\tb"_s }, { append(u"cdefghij\tk"), u"a\tbcdefghij\tk"_s },
            { setData(0, u"ab\tb"), u"ab\tbcdefghij\tk"_s } } },
    };
    for (const auto& [steps] : cases) {
        const ::Test::Page page(u"<pre id=s></pre>"_s);
        linesOf(page);
        for (const auto& [change, after] : steps) {
            change(*page.element("s"));
            SCOPED_TRACE(after.toStdString());
            const ::Test::Page whole(u"<pre id=s>"_s + after + u"</pre>"_s);
            EXPECT_EQ(linesOf(page), linesOf(whole));
        }
    }
}

// An element moved into the block that wraps the lines before a block still follows the text before it in its line,
// for its texts after the first too.
TEST(WhiteSpace, TabsInAnElementThatABlockWrapsKeepTheirColumns)
{
    const struct {
        const char16_t* html;
        const char* lines;
    } cases[] = {
        { u"<div style='white-space:pre'>Name:<span> x <b>y</b>&#9;z</span><p>block</p></div>",
            "Name: x y       z/block" },
        { u"<p style='white-space:pre'>ab<i><b>c</b>&#9;d<b>e</b>&#9;f</i><span style='display:block'>x</span></p>",
            "abc     de      f/x" },
    };
    for (const auto& [html, lines] : cases) {
        const QString body = u"<body style='margin:0'>"_s + QString::fromUtf16(html);
        EXPECT_EQ(linesOf(::Test::Page(body)), lines) << body.toStdString();
    }
}

// Lining up a script's tabs looks back and on only as far as the line goes: a listing built line by line, and a change
// to the start of each line, cost the same for each line however long the listing.
TEST(WhiteSpace, TabsOfAScriptsTextLookNoFurtherThanTheirLine)
{
    const auto stepsToBuild = [](int lines) {
        const ::Test::Page page(u"<pre id=s></pre>"_s);
        linesOf(page);
        const uint64_t before = DOM::WalkCounter::steps();
        DOM::ElementImpl& pre = *page.element("s");
        int code = 0;
        for (int i = 0; i < lines; ++i) {
            const DOM::Ref<DOM::ElementImpl> name = page.document()->createElement("b");
            name->appendChild(page.document()->createTextNode("int").get(), code);
            pre.appendChild(name.get(), code);
            pre.appendChild(page.document()->createTextNode("\tx;\t// a\n").get(), code);
        }
        for (DOM::NodeImpl* node = pre.firstChild(); node; node = node->nextSibling()) {
            if (!node->isTextNode())
                static_cast<DOM::TextImpl*>(node->firstChild())->setData("long");
        }
        page.document()->updateLayout();
        return DOM::WalkCounter::steps() - before;
    };
    const uint64_t stepsAt200 = stepsToBuild(200);
    EXPECT_LE(stepsToBuild(1600), 24 * stepsAt200);
}

// A line of tabs that grows at its front moves each tab by whole stops: the tabs after the new one show as they did,
// and giving them their columns anew stops at the first.
TEST(WhiteSpace, TabsAddedAtTheFrontOfALineLeaveTheRestAsTheyWere)
{
    const auto stepsToBuild = [](int tabs) {
        const ::Test::Page page(u"<pre id=s></pre>"_s);
        linesOf(page);
        const uint64_t before = DOM::WalkCounter::steps();
        DOM::ElementImpl& pre = *page.element("s");
        int code = 0;
        for (int i = 0; i < tabs; ++i)
            pre.insertBefore(page.document()->createTextNode("\tx").get(), pre.firstChild(), code);
        page.document()->updateLayout();
        return DOM::WalkCounter::steps() - before;
    };
    const uint64_t stepsAt200 = stepsToBuild(200);
    EXPECT_LE(stepsToBuild(1600), 24 * stepsAt200);
    const ::Test::Page page(u"<pre id=s></pre>"_s);
    linesOf(page);
    DOM::ElementImpl& pre = *page.element("s");
    int code = 0;
    for (const char* text : { "a\tb", "\tc", "d" })
        pre.insertBefore(page.document()->createTextNode(text).get(), pre.firstChild(), code);
    EXPECT_EQ(linesOf(page), linesOf(::Test::Page(u"<pre id=s>d\tca\tb</pre>"_s)));
}

// Pairs of pages that must draw the same pixels: what a sheet makes of other elements beside the markup that gives it.
TEST(WhiteSpace, DrawsAsTheMarkupThatItStandsFor)
{
    const struct {
        const char* styled;
        const char* plain;
    } pairs[] = {
        { "<style>pre { margin: 0 }</style><pre>a  b\n\tc</pre>",
            "<div style='white-space: pre; font-family: monospace'>a  b\n\tc</div>" },
        { "<style>div div, p, h4 { display: inline; margin: 0; font: inherit }</style>"
          "<div>\n <div>Home</div>\n <div>About</div>\n</div><div><p>Alpha</p> <h4>Beta</h4></div>",
            "<div>Home About</div><div>Alpha Beta</div>" },
        { "<style>.t { display: table } .r { display: table-row } .c { display: table-cell; border: 1px solid }</style>"
          "<div class=t>\n <span class=r>\n  <span class=c>A</span>\n  <span class=c>B</span>\n </span>\n"
          " <span class=r> <span class=c>C</span> <span class=c>D</span> </span>\n</div>",
            "<style>td { border: 1px solid; padding: 0 }</style><table cellspacing=0 cellpadding=0>"
            "<tr><td>A<td>B<tr><td>C<td>D</table>" },
        { "<style>.i { display: inline }</style><div>x <div class=i> y </div>\n<br style='display: none'>\n z</div>",
            "<div>x y z</div>" },
    };
    for (const auto& [styled, plain] : pairs) {
        SCOPED_TRACE(styled);
        EXPECT_TRUE(
            ::Test::Page(QString::fromUtf8(styled)).picture() == ::Test::Page(QString::fromUtf8(plain)).picture());
    }
}

// Touching inline elements give no place to break, and what is not to wrap gives none at all, also in a cell.
TEST(WhiteSpace, LinesBreakOnlyWhereTheyMay)
{
    expectSameWhenLate({
        { "table { width: 1px } td { padding: 0 }",
            u"<table><tr><td><span>virtual</span><span>default</span> <b>x</b>y</table>"_s, "virtualdefault/xy" },
        { "table { width: 50px } td { padding: 0 } .n { white-space: nowrap }",
            u"<table><tr><td class=n>one two three</table>"_s, "one two three" },
        { "table { width: 50px } td { padding: 0 }", u"<table><tr><td nowrap>one two three</table>"_s,
            "one two three" },
        { "div { width: 30px }", u"<div><span>ab</span><span>cd</span> ef</div>"_s, "abcd/ef" },
        { "div { width: 10px }", u"<div><b>ab</b>cd<i>ef</i> gh<img width=5 height=5></div>"_s, "abcdef/gh" },
        // Before a character of a script written without spaces a line may end, as inside a text.
        { "div { width: 30px }", u"<div><span>ab</span><span>\u3042\u3044</span></div>"_s, "ab\u3042/\u3044" },
        { "table { width: 1px } td { padding: 0 }",
            u"<table><tr><td><span>ab</span><span>\u3042\u3044</span></table>"_s, "ab/\u3042\u3044" },
    });
}

// The space that ends a line is not shown, but the line is as high as its font makes it, in either direction.
TEST(WhiteSpace, ASpaceThatEndsALineKeepsItsHeight)
{
    for (const char* direction : { "ltr", "rtl" }) {
        SCOPED_TRACE(direction);
        const QString start = u"<p id=p dir=%1 style='font-size: 40px'><b><img width=16 height=16></b>"_s.arg(
            QLatin1StringView(direction));
        const ::Test::Page space(start + u" </p>"_s);
        const ::Test::Page shown(start + u"&nbsp;</p>"_s);
        EXPECT_EQ(space.box("p").height(), shown.box("p").height());
        EXPECT_GT(space.box("p").height(), 16);
    }
}

// The text that scripts read keeps what the page holds.
TEST(WhiteSpace, TheDocumentKeepsWhatThePageHolds)
{
    const ::Test::Page page(u"<p id=p>a  <b>\n b</b>\t</p>"_s);
    EXPECT_EQ(page.element("p")->firstChild()->nodeValue().string(), u"a  "_s);
    EXPECT_EQ(page.element("p")->lastChild()->nodeValue().string(), u"\t"_s);
    EXPECT_EQ(linesOf(page), "a b");
}

// A document read as XML keeps its white space too, and shows it as the same rules show it in HTML, whether its
// sheet is fetched or already in the cache.
TEST(WhiteSpace, AnXmlDocumentShowsItAsHtmlDoes)
{
    const QByteArray sheet = "body { margin: 0 } .i { display: inline } .b { display: block } br { display: none }";
    const QString body = uR"(<div><div class="i">Home</div>
  <div class="i">About</div></div><p><span class="b">c</span> <span class="b">d</span></p>
<div><span>Tester</span><br/>
<span>t@example.org</span></div><div>x <div class="i"> y </div> z</div>
<table><tr> <td>A</td>
 <td>B</td> </tr></table>)"_s;
    ::Test::HttpServer server;
    server.serve("/rules.css", sheet, "text/css");
    const QString xhtml = uR"(<html xmlns="http://www.w3.org/1999/xhtml"><head><link rel="stylesheet" href="rules.css"/>
</head><body>)"_s
        + body + u"</body></html>"_s;
    const ::Test::Page html(u"<style>"_s + QString::fromLatin1(sheet) + u"</style>"_s + body);
    ::Test::Page xml;
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        xml.loadXml(xhtml, server.url(u"/page.xhtml"_s).url());
        EXPECT_EQ(linesOf(xml), linesOf(html));
        EXPECT_EQ(linesOf(xml), "Home About/c/d/Tester t@example.org/x y z/A|B");
    }
    EXPECT_EQ(server.requestsFor("/rules.css").size(), 1);
}

// Offsets go between the node's text and the text shown, both ways and clamped to the text, whether the white space
// collapsed in place or dropped characters.
TEST(WhiteSpace, OffsetsGoBetweenTheNodeAndWhatShows)
{
    struct OffsetCase {
        QString paragraph;
        const char* shown;
        std::vector<std::pair<int, int>> shownToSource;
        std::vector<std::pair<int, int>> sourceToShown;
    };
    const OffsetCase cases[] = {
        { u"one\ntwo\t"_s, "one two ", { { -1, 0 }, { 0, 0 }, { 3, 3 }, { 8, 8 }, { 9, 8 } },
            { { -1, 0 }, { 3, 3 }, { 4, 4 }, { 8, 8 }, { 9, 9 }, { 10, 9 } } },
        { u"one \n two"_s, "one two", { { -1, 0 }, { 3, 3 }, { 4, 6 }, { 7, 9 }, { 8, 9 } },
            { { -1, 0 }, { 3, 3 }, { 4, 4 }, { 5, 4 }, { 6, 4 }, { 9, 7 }, { 10, 8 } } },
    };
    for (const OffsetCase& test : cases) {
        SCOPED_TRACE(test.paragraph.toStdString());
        const ::Test::Page page(u"<p id=p>"_s + test.paragraph + u"<b>x</b></p>"_s);
        page.document()->updateLayout();
        const auto* text = static_cast<const mirel::RenderText*>(page.element("p")->firstChild()->renderer());
        ASSERT_TRUE(text && text->isText());
        EXPECT_EQ(text->text().toString().toStdString(), test.shown);
        for (const auto& [shown, source] : test.shownToSource)
            EXPECT_EQ(text->sourceOffset(shown), source) << "shown " << shown;
        for (const auto& [source, shown] : test.sourceToShown)
            EXPECT_EQ(text->shownOffset(source), shown) << "source " << source;
    }
}

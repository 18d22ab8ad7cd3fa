// The tree builder and the head's elements in a page that has a view, and therefore styles and a part.
#include "mirel/css/stylesheetlistimpl.h"
#include "mirel/dom-api/htmldocument.h"
#include "mirel/html/htmlelementimpl.h"
#include "mirel/limits.h"
#include "mirel/mirel_extensions.h"
#include "mirel/rendering/renderobject.h"
#include "tests/support/page.h"
#include "tests/support/tree.h"
#include "tests/support/wait.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace DOM;
using namespace Qt::StringLiterals;
using namespace Test;

// What a block closes follows from the tags, and the white space is all kept: a sheet may come before or after any
// byte.
TEST(ShownPage, TheTagDecidesWhatABlockCloses)
{
    // The later cases give b, div, td, html and body another display than usual, yet the expected
    // trees have the shape that the tags alone give: an open B ends where a DIV starts, with or
    // without a sheet. In the first case the two spaces of "a  b" stay, and the x written directly
    // in the table ends up in a WANDBLOCK in front of it.
    const struct {
        const char *markup, *body;
    } cases[] = {
        { "<title>T</title><p>a  b<p>c<table>x<tr><td>1<td>2</table>",
            R"(BODY(P("a  b") P("c") -WANDBLOCK("x") TABLE(TBODY(TR() TR(TD("1") TD("2"))))))" },
        { "<b><i>a<div>b", R"(BODY(B(I("a")) DIV("b")))" },
        { "<style>b { display: block }</style><b>a<div>b", R"(BODY(B("a") DIV("b")))" },
        { "<b style=\"display: none\">a<div>b", R"(BODY(B(style=display: none "a") DIV("b")))" },
        { "<style>a { display: block } span { display: none }</style><p><a>x</a> <a>y</a> <span>z</span> w",
            R"(BODY(P(A("x") " " A("y") " " SPAN("z") " w")))" },
        { "<style>div { display: inline }</style><div>x</div> <div>y</div>", R"(BODY(DIV("x") " " DIV("y")))" },
        { "<style>html, body { display: inline }</style><b>a<div>b", R"(BODY(B("a") DIV("b")))" },
        { "<style>td { display: inline }</style><table><td><b>a<div>b",
            R"(BODY(TABLE(TBODY(TR(TD(B("a") DIV("b")))))))" },
    };
    // Comparing the BODY subtree alone keeps the title and the style elements at the head of the
    // markup out of the expected strings.
    for (const auto& [markup, body] : cases)
        EXPECT_EQ(treeOf(Page(markup).document()->findElement(TagId::Body)), body);
}

// Random mixtures of the markup that the tokenizer and the tree builder treat specially, cut at a random place.
TEST(ShownPage, EveryCutOfMixedMarkupGivesOneTree)
{
    // Besides whole tags there are pieces that mean nothing alone, such as "<", "&", "&lt" without
    // its semicolon and "-/x>". They join with whatever piece comes next, so a round can build
    // comments, references and tags that nobody wrote down.
    static const char* const pieces[] = { "<p>", "</p>", "<table>", "</table>", "<tr>", "<td>", "</td>", "<th>",
        "<tfoot>", "<thead>", "<tbody>", "<caption>", "<col>", "<colgroup>", "<ul>", "<li>", "<dl>", "<dt>", "<dd>",
        "<b>", "</b>", "<i>", "<font>", "</font>", "<a href=x>", "</a>", "<div>", "</div>", "<h1>", "<address>",
        "<form>", "</form>", "<input>", "<input type=hidden>", "<select>", "<option>", "<optgroup>", "</select>",
        "<textarea>", "</textarea>", "<script>", "</script>", "<style>", "</style>", "<listing>", "</listing>", "<pre>",
        "</pre>", "<xmp>", "<title>", "</title>", "<object>", "</object>", "<noframes>", "</noframes>", "<frameset>",
        "<frame>", "<body>", "<head>", "<html>", "<isindex>", "<map>", "<area>", "<img>", "<br>", "</br>", "<meta>",
        "<button>", "<!--", "-->", "<!-- x -->", "<?x ?>", "&amp;", "&lt", "&#x41;", "&#65", "&copy", "&", "<", ">",
        "'", "\"", " ", "\n", "\r\n", "\t", "x", "yz", "<a title='x>y'>", "-/x>" };
    // The fixed seed gives the same 300 mixtures on each run, so a failure can be repeated.
    QRandomGenerator random(1);
    Page page;
    // Sends the texts through the part of the one shared page: begin drops the previous round's
    // document, each text is a separate write, and the tree is read after the page has settled.
    // The order begin, write, end must stay.
    const auto shown = [&page](const QStringList& texts) {
        page.part()->begin(VURL(homePath(u"index.html"_s)));
        for (const QString& text : texts)
            page.part()->write(text);
        page.part()->end();
        page.waitUntilSettled();
        return contentOf(page.document());
    };
    for (int round = 0; round < 300; ++round) {
        QString markup;
        // The bound of bounded() is exclusive, so a round joins 1 to 30 pieces.
        for (int count = 1 + random.bounded(30); count > 0; --count)
            markup += QString::fromUtf8(pieces[random.bounded(int(std::size(pieces)))]);
        // With the extra 1 the cut lies anywhere from 0 to the full length, so either half may be
        // empty.
        const qsizetype cut = random.bounded(int(markup.size()) + 1);
        // The trace holds the markup and the cut, which is all that is needed to rebuild a failing
        // round by hand.
        SCOPED_TRACE(markup.toStdString() + " cut at " + std::to_string(cut));

        // The tree from the uncut text is the reference for both cut parses below.
        const std::string whole = contentOf(parse(markup));
        ASSERT_EQ(contentOf(parsePieces({ markup.left(cut), markup.mid(cut) })), whole);
        // One string for each QChar is the finest possible cut: it falls inside tags, character
        // references and the pair "\r\n" alike.
        QStringList characters;
        for (const QChar character : markup)
            characters << character;
        ASSERT_EQ(contentOf(parsePieces(characters)), whole);
        // The shown page is compared with itself, cut and uncut, and not with the tree of the
        // plain parse above.
        ASSERT_EQ(shown({ markup.left(cut), markup.mid(cut) }), shown({ markup }));
    }
}

// The p comes after 100,000 open div elements, yet it lands just below the greatest depth: the
// builder stops nesting there instead of going deeper with the markup.
TEST(ShownPage, SurvivesEndlessNesting)
{
    const Page page(u"<div>"_s.repeated(100'000) + "<p id=last>x");
    EXPECT_EQ(page.element("last")->depth(), mirel::maxTreeDepth + 1);
}

TEST(ShownPage, TitleAndBaseReachThePart)
{
    Page page;
    QString caption;
    // Connected before the load, since the caption is reported while the page is being read.
    QObject::connect(page.part(), &MirelPart::setWindowCaption, [&](const QString& text) { caption = text; });
    // Both values need tidying: the title's line breaks, tab and outer spaces shrink to "A & B",
    // and the href ' b/ ' loses its spaces before it is resolved against /a/index.html, which
    // gives /a/b/.
    page.load(u"<title>\n  A &amp;\n\t B </title><base href=' b/ ' target=t>"_s, u"file:/a/index.html"_s);
    EXPECT_EQ(caption, "A & B");
    EXPECT_EQ(page.part()->htmlDocument().title().string(), "A & B");
    EXPECT_EQ(page.part()->baseURL().path(), "/a/b/");
    EXPECT_EQ(page.part()->baseTarget(), "t");
}

// A base can be long and a page can hold thousands of pictures, each keeping the base it was asked with.
TEST(ShownPage, ThePicturesOfAPageShareOneCopyOfItsBase)
{
    Page page;
    page.load(
        u"<base href='http://h/%1/'><img src=a.png><img src=b.png>"_s.arg(QString(1000, u'd')), u"http://h/p.html"_s);
    // Asked twice in a row without a change between, the document must hand out the same string
    // object; the comparison of the implementation pointers below tests just that, where equal
    // text would not be enough.
    const DOM::DOMString first = page.document()->baseURL(), second = page.document()->baseURL();
    EXPECT_EQ(first.length(), 1000 + 10);
    EXPECT_EQ(first.implementation(), second.implementation());
    // A new base gives a new copy, and the one handed out before keeps its text.
    page.part()->setBaseURL(VURL(u"http://h/e/"_s));
    EXPECT_EQ(page.document()->baseURL(), "http://h/e/");
    EXPECT_EQ(first.length(), 1000 + 10);
}

// A base that does not parse leaves the page its own address, for every link and load that it resolves.
TEST(ShownPage, ABaseThatDoesNotParseLeavesThePagesOwn)
{
    // Two addresses open a bracket for an IPv6 host without closing it, and the third has a port
    // above 65535. The page's own address must serve for the links in each case.
    for (const char* href : { "http://[bad/", "http://x:99999/", "//[::1" }) {
        SCOPED_TRACE(href);
        Page page;
        page.load(u"<base href='%1'><a id=a href=x.html>x</a>"_s.arg(QLatin1StringView(href)), u"http://h/d/p.html"_s);
        EXPECT_EQ(page.part()->baseURL().url(), "http://h/d/p.html");
        EXPECT_EQ(page.part()->completeURL(u"x.html"_s, {}).url(), "http://h/d/x.html");
    }
    Page page;
    // With two base elements the valid one comes first, and the broken one after it does not undo
    // it: x.html still resolves below /e/.
    page.load(u"<base href=/e/><base href='http://[bad/'>"_s, u"http://h/d/p.html"_s);
    EXPECT_EQ(page.part()->completeURL(u"x.html"_s, {}).url(), "http://h/e/x.html");
}

TEST(ShownPage, LinksLoadOnlySheetsThatApply)
{
    writeFile(u"a.css"_s, "p { width: 10px }");
    // The sheet's width of 10 px tells whether it was applied, as a paragraph without it fills the
    // view. The second case shows that a CSS type is enough under another rel, and that media
    // names match in any case and anywhere in the list.
    const struct {
        const char* attributes;
        bool applies;
    } cases[] = {
        { "rel=StyleSheet", true },
        { "rel=icon type=text/css media='Screen, Print'", true },
        { "rel='alternate stylesheet' type=text/css", false },
        { "rel=stylesheet media=print", false },
        { "rel=stylesheet media=aural", false },
    };
    for (const auto& [attributes, applies] : cases) {
        const Page page(u"<link href=a.css %1><p id=p>x"_s.arg(attributes));
        EXPECT_EQ(page.box("p").width() == 10, applies) << attributes;
    }
}

TEST(ShownPage, ALinkThatMovesWhileLoadingLeavesNoClientBehind)
{
    // Names new to each run: a sheet that an earlier test, or an earlier run of this one, left in the memory cache
    // would arrive before the move.
    static int run = 0;
    // The counter changes the file names when the test is repeated within one process, which a
    // constant name would not survive.
    ++run;
    const QString first = u"first-%1.css"_s.arg(run);
    const QString second = u"second-%1.css"_s.arg(run);
    writeFile(first, "p { width: 10px }");
    writeFile(second, "p { width: 20px }");
    Page page;
    page.part()->begin(VURL(homePath(u"index.html"_s)));
    // The document is written but not ended, so the link already exists while its first sheet may
    // still be on its way.
    page.part()->write(u"<link id=link rel=stylesheet href=%1><p id=p>x"_s.arg(first));

    ElementImpl* link = page.element("link");
    // The address changes first and the element moves after that, both before the event loop can
    // deliver the first sheet.
    link->setAttribute(AttrId::Href, DOMString(second));
    int exceptioncode = 0;
    // Appending a node that is already in the tree takes it out and puts it in again, so the link
    // leaves and enters the document while a load is pending.
    link->parentNode()->appendChild(link, exceptioncode);
    page.part()->end();
    ASSERT_TRUE(waitUntil([&] { return page.part()->isComplete(); }));
    // A width of 20 means that the second sheet counts; 10 would mean that the first one still
    // arrived at the link.
    EXPECT_EQ(page.box("p").width(), 20);
}

TEST(ShownPage, AStyleFollowsTheDataOfItsText)
{
    const Page page(u"<style id=style>p { width: 10px }</style><p id=p>x"_s);
    int exceptioncode = 0;
    // Changes the text node inside the style element, not the element itself; the width read right
    // after must already come from the new rule.
    page.element("style")->firstChild()->setNodeValue("p { width: 20px }", exceptioncode);
    EXPECT_EQ(page.box("p").width(), 20);
}

TEST(ShownPage, ASheetFollowsAMediumSetLater)
{
    writeFile(u"medium.css"_s, "p { width: 10px }");
    for (const char* sheet :
        { "<link id=sheet rel=stylesheet href=medium.css>", "<style id=sheet>p { width: 10px }</style>" }) {
        SCOPED_TRACE(sheet);
        // The second style element is a control that stays in force, so the length of the sheet
        // list tells whether the tested sheet is in it: 1 for print and aural, 2 once its medium
        // fits again.
        const Page page(QString::fromLatin1(sheet) + u"<style>b { top: 0 }</style><p id=p>x"_s);
        ElementImpl* element = page.element("sheet");
        element->setAttribute(AttrId::Media, "print");
        EXPECT_NE(page.box("p").width(), 10);
        EXPECT_EQ(page.document()->styleSheets()->length(), 1u);
        element->setAttribute(AttrId::Media, "screen, print");
        EXPECT_EQ(page.box("p").width(), 10);
        element->setAttribute(AttrId::Media, "aural");
        EXPECT_NE(page.box("p").width(), 10);
        // Without the attribute the sheet applies again, as one written without a medium does.
        element->removeAttribute(AttrId::Media);
        EXPECT_EQ(page.box("p").width(), 10);
        EXPECT_EQ(page.document()->styleSheets()->length(), 2u);
    }
}

// A sheet for a medium that is never shown is not fetched, until the medium changes to one that is.
TEST(ShownPage, ALinkedSheetIsFetchedOnceItsMediumIsShown)
{
    writeFile(u"later.css"_s, "p { width: 10px }");
    const Page page(u"<link id=sheet rel=stylesheet href=later.css media=aural><p id=p>x"_s);
    // The page has loaded with the aural medium and the width is not 10: the sheet has no effect
    // so far.
    EXPECT_NE(page.box("p").width(), 10);
    page.element("sheet")->setAttribute(AttrId::Media, "screen");
    // Waits, because the file is asked for only now that the medium has changed to screen.
    ASSERT_TRUE(waitUntil([&] { return page.box("p").width() == 10; }));
    EXPECT_EQ(page.document()->styleSheets()->length(), 1u);
}

TEST(ShownPage, ARefreshLeadsToItsPage)
{
    Page page;
    QString path;
    QObject::connect(page.part()->browserExtension(), &Segmal::BrowserExtension::openURLRequest,
        [&](const VURL& url) { path = url.path(); });
    // The spaces around the semicolon and the equals sign are deliberate input: the address must
    // come out as next.html all the same, resolved against that of the page.
    page.load(u"<meta http-equiv=Refresh content='0 ; url = next.html'>"_s);
    ASSERT_TRUE(waitUntil([&] { return !path.isEmpty(); }));
    EXPECT_EQ(path, homePath(u"next.html"_s));
}

TEST(ShownPage, BrokenXMLGivesAVisibleErrorPage)
{
    Page page;
    page.loadXml(u"<a>\n<b></a>"_s);
    // The error page quotes the faulty source in a pre element; a renderer and a height of at
    // least 20 px show that the quotation takes up room on screen.
    const NodeImpl* excerpt = page.document()->findElement(TagId::Pre);
    ASSERT_TRUE(excerpt && excerpt->renderer());
    EXPECT_GE(excerpt->renderer()->height(), 20);
}

TEST(ShownPage, AFramesMarginsReplaceTheBodysOwn)
{
    Page page;
    // Set before the load and for the width alone, so the left margin is the view's 10 instead of
    // 3, while the top one stays at the 4 of the body's marginheight.
    page.view()->setMarginWidth(10);
    page.load(u"<body marginwidth=3 marginheight=4><div id=d>x"_s);
    EXPECT_EQ(page.box("d").topLeft(), QPoint(10, 4));
}

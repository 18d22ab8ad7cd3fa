/*
 * Tests how HTML elements read their attributes, how their content is set and read back as markup,
 * and how collections and style sheets follow the document. The documents come from parse() and
 * have no view, so results are read from the tree, the inline style or the sheets and not from a
 * layout. The largest part sets content with setInnerHTML(), which either replaces the content and
 * returns true or returns false and leaves the old content, and compares trees written out by
 * contentOf() and treeOf(). Several of these tests write an element's own innerHTML() back twice,
 * so that a change that appears only on the second pass shows up too.
 */
#include "mirel/css/cssstyledeclarationimpl.h"
#include "mirel/css/cssstyleruleimpl.h"
#include "mirel/css/cssstylesheetimpl.h"
#include "mirel/css/stylesheetlistimpl.h"
#include "mirel/dom-core/nodelistimpl.h"
#include "mirel/dom-core/textimpl.h"
#include "mirel/html/htmlcollectionimpl.h"
#include "mirel/html/htmlheadcontent.h"
#include "mirel/html/htmllinkelementimpl.h"
#include "mirel/limits.h"
#include "tests/support/tree.h"

#include <vector>

#include <gtest/gtest.h>

using namespace DOM;
using namespace Qt::StringLiterals;
using namespace Test;
using Kind = HTMLCollectionImpl::Kind;

namespace {

// The cast is unchecked, so the tag has to be one that the document makes an HTML element for.
HTMLElementImpl* elementOf(DocumentImpl* document, TagId tag)
{
    return static_cast<HTMLElementImpl*>(document->findElement(tag));
}

// Reads the element's own declarations, hints from attributes included, and not a computed style;
// a property that is not set gives an empty string.
std::string styleOf(const HTMLElementImpl* element, CSSProperty property)
{
    return element->getCSSProperty(property).string().toStdString();
}

// A missing node gives "null", which tells it apart from an element without a title, which gives
// "". The cast requires that the node is an element.
std::string titleOf(const NodeImpl* node)
{
    return node ? static_cast<const ElementImpl*>(node)->getAttribute(AttrId::Title).string().toStdString() : "null";
}

// Joins the titles of the items and checks the list on the way. It is read from both ends, since
// item() has to give the same answer whichever index was asked for before, and the index just past
// the end has to give null.
std::string titlesOf(const NodeListImpl& list)
{
    std::string forwards;
    for (uint32_t index = 0; index < list.length(); ++index)
        forwards += titleOf(list.item(index));
    std::string backwards;
    // The test comes before the decrement, so an empty list skips the loop and the unsigned index
    // is not used after wrapping. For two items the indexes are 1 and 0, and each title goes in
    // front: "b", then "ab".
    for (uint32_t index = list.length(); index-- > 0;)
        backwards.insert(0, titleOf(list.item(index)));
    EXPECT_EQ(backwards, forwards);
    EXPECT_EQ(list.item(list.length()), nullptr);
    return forwards;
}

} // namespace

TEST(HTMLElement, ReadsLengthAttributes)
{
    const Ref document = parse(u"<body>"_s);
    const struct {
        const char *value, *length;
    } cases[] = { { "50", "50px" }, { "3*", "" }, { "50%", "50%" }, { " 5", "" }, { "50em", "50px" }, { nullptr, "" } };
    // The cases share one body, so each also has to replace the hint of the last: "3*" after "50"
    // and the null after "50em" must leave no margin behind. A unit is ignored, as 50em gives
    // 50px, but a blank in front makes the value invalid.
    for (const auto& [value, length] : cases) {
        document->body()->setAttribute(AttrId::MarginWidth, value);
        EXPECT_EQ(styleOf(document->body(), CSSProperty::MarginRight), length);
    }
}

TEST(HTMLElement, AnImageAlignmentReplacesTheEarlierOne)
{
    const Ref document = parse(u"<span>"_s);
    HTMLElementImpl* span = elementOf(document, TagId::Span);
    span->addHTMLAlignment("Left");
    // The two values are joined without a gap: a float of "left" and a vertical alignment of
    // "top". After the second call the float is empty and "middle" stands alone.
    EXPECT_EQ(styleOf(span, CSSProperty::Float) + styleOf(span, CSSProperty::VerticalAlign), "lefttop");
    span->addHTMLAlignment("AbsMiddle");
    EXPECT_EQ(styleOf(span, CSSProperty::Float) + styleOf(span, CSSProperty::VerticalAlign), "middle");
}

TEST(HTMLElement, ANewStyleAttributeReplacesAllButTheHints)
{
    const Ref document = parse(u"<span align=Middle style='width: 1px; text-align: left' tabindex=5>"_s);
    HTMLElementImpl* span = elementOf(document, TagId::Span);
    span->setAttribute(AttrId::Style, "height: 2px");
    EXPECT_EQ(styleOf(span, CSSProperty::Width), "");
    EXPECT_EQ(styleOf(span, CSSProperty::Height), "2px");
    // The old style attribute said left and hid the hint from ALIGN. With that declaration gone
    // the hint shows again, which requires that hints and style text are kept apart.
    EXPECT_EQ(styleOf(span, CSSProperty::TextAlign), "center");
    EXPECT_EQ(span->tabIndex(), 5);

    for (const AttrId attribute : { AttrId::Style, AttrId::Align, AttrId::TabIndex })
        span->removeAttribute(attribute);
    // Style, alignment and tab index are removed by now, so a count other than 0 would be a
    // declaration left behind.
    EXPECT_EQ(span->inlineStyle()->length(), 0u);
    EXPECT_EQ(span->tabIndex(), -1);
}

TEST(HTMLElement, SetInnerHTMLReplacesTheContentOrNothing)
{
    const struct {
        TagId target;
        const char* markup;
        // Null where the markup has to be refused and the old content kept: a block in a P, text
        // right in an OL, or anything for TITLE, BR and HTML. The comment that is not closed ends
        // at the first ">", so the "c" after it is still text.
        const char* content;
    } cases[] = {
        { TagId::P, "<b>a</b> <i>b</i>", R"(B("a") " " I("b"))" },
        { TagId::P, "", "" },
        { TagId::P, "a<!-- b>c", R"("a" "c")" },
        { TagId::P, "a<div>b</div>", nullptr },
        { TagId::Div, "<html><frameset><body id=a><b><title>t</title><meta>a", R"(B("a"))" },
        { TagId::Title, "a", nullptr },
        { TagId::Br, "a", nullptr },
        { TagId::Html, "a", nullptr },
        { TagId::Ol, "a<li>b", nullptr },
        { TagId::Ul, " <li>a</li> <b>b</b> ", nullptr },
        { TagId::Select, "a<option>b", nullptr },
    };
    for (const auto& [target, markup, content] : cases) {
        SCOPED_TRACE(markup);
        // A new document for each case, since a successful one has replaced part of it. It holds
        // one target of every tag in the table except HTML, which is there anyway, and a DIV.
        const Ref document = parse(
            u"<title>old</title><div>old</div><p>old<br><ol><li>old</ol><ul><li>old</ul><select><option>old</select>"_s);
        HTMLElementImpl* element = elementOf(document, target);
        const std::string oldContent = contentOf(element);
        EXPECT_EQ(element->setInnerHTML(markup), content != nullptr);
        EXPECT_EQ(contentOf(element), content ? content : oldContent);
        // The markup with a BODY and a TITLE of its own must not reach outside the DIV: the page
        // keeps its title, and its body does not get the id.
        EXPECT_EQ(treeOf(document->documentElement()->firstChild()), R"(HEAD(TITLE("old")))");
        EXPECT_EQ(document->body()->getAttributeCount(), 0u);
    }
}

// A part of a table, a SELECT or a definition list that stands at the top level, where the element does not take it,
// is repaired as a page would repair it, and does not make the element refuse the rest.
TEST(HTMLElement, SetInnerHTMLRepairsStrayPartsAsAPageDoes)
{
    const struct {
        TagId target;
        const char* markup;
        // Tags that make no sense without their parent are dropped and their text stays, so a row
        // with the cells 1 and 2 becomes two texts in a DIV. DT and DD are instead given the DL
        // that they lack. In a SELECT or a DL the same parts are at home and are kept as they are.
        const char* content;
    } cases[] = {
        { TagId::Div, "a<td>x</td>b", R"("a" "x" "b")" },
        { TagId::Div, "<tr><th>1</th><td>2</td></tr>", R"("1" "2")" },
        { TagId::Span, "<tbody><tr><td>1</td></tr></tbody>", R"("1")" },
        { TagId::P, "a<caption>c</caption><col>b", R"("a" "c" "b")" },
        { TagId::Div, "a<option>o</option><optgroup label=g>b", R"("a" "o" "b")" },
        { TagId::Div, "<dt>t<dd>d", R"(DL(DT("t") DD("d")))" },
        { TagId::Div, "<b>a<td>x</td></b>c", R"(B("a") "x" "c")" },
        { TagId::Span, "a<area href=x>b<param name=p>c<frame>d", R"("a" "b" "c" "d")" },
        { TagId::Select, "<option>a<optgroup label=g><option>b", R"(OPTION("a") OPTGROUP(label=g OPTION("b")))" },
        { TagId::Dl, "<dt>a<dd>b", R"(DT("a") DD("b"))" },
    };
    for (const auto& [target, markup, content] : cases) {
        SCOPED_TRACE(markup);
        const Ref document = parse(u"<div><span>old</span><p>old<dl><dt>old</dl><select><option>old</select></div>"_s);
        HTMLElementImpl* element = elementOf(document, target);
        EXPECT_TRUE(element->setInnerHTML(QString::fromLatin1(markup)));
        EXPECT_EQ(contentOf(element), content);
    }
}

// White space between the parts of a list or a SELECT, as markup is written and as it reads back, does not make the
// element refuse them: a list keeps it between its items as in a page, where a sheet may show them inline, and where
// the element takes no text it is left out.
TEST(HTMLElement, SetInnerHTMLTakesTheIndentedContentOfLists)
{
    const struct {
        TagId target;
        const char* markup;
        // Blanks between items stay in the lists and in the DIV, but go in SELECT and MAP. A blank
        // after the text of an open LI belongs to that item, as in LI("a "), because the item ends
        // only at the next tag.
        const char* content;
    } cases[] = {
        { TagId::Ul, "\n  <li>a</li>\n  <li>b</li>\n", "\"\n  \" LI(\"a\") \"\n  \" LI(\"b\") \"\n\"" },
        { TagId::Ol, " <li>a <li>b ", R"(" " LI("a ") LI("b "))" },
        { TagId::Dir, "\t<li>a</li> ", "\"\t\" LI(\"a\") \" \"" },
        { TagId::Menu, " <li>a</li>", R"(" " LI("a"))" },
        { TagId::Dl, " <dt>a</dt> <dd>b</dd> ", R"(" " DT("a") " " DD("b") " ")" },
        { TagId::Select, " <option>a</option> <optgroup label=g> <option>b</option> </optgroup> ",
            R"(OPTION("a") OPTGROUP(label=g OPTION("b")))" },
        { TagId::Map, " <area href=a> ", R"(AREA(href=a))" },
        { TagId::Div, " <li>a</li> ", R"(" " LI("a") " ")" },
        { TagId::Li, " <ul> <li>a</li> </ul> ", R"(" " UL(" " LI("a") " ") " ")" },
    };
    for (const auto& [target, markup, content] : cases) {
        SCOPED_TRACE(markup);
        const Ref document = parse(u"<div><ul><li>old</ul><ol></ol><dir></dir><menu></menu><dl></dl><select></select>"
                                   "<map></map></div>"_s);
        HTMLElementImpl* element = elementOf(document, target);
        EXPECT_TRUE(element->setInnerHTML(QString::fromLatin1(markup)));
        EXPECT_EQ(contentOf(element), content);
    }
    // Their own markup, as the page gave it, gives them back as they were.
    const Ref document = parse(u"<ul>\n <li>a</li>\n <li>b</li>\n</ul><dl> <dt>c</dt> <dd>d</dd> </dl>"_s);
    // Here the content comes from the parser first, so the test also shows that innerHTML() writes
    // the blanks out again.
    for (TagId tag : { TagId::Ul, TagId::Dl }) {
        HTMLElementImpl* element = elementOf(document, tag);
        const std::string items = contentOf(element);
        EXPECT_TRUE(element->setInnerHTML(element->innerHTML()));
        EXPECT_EQ(contentOf(element), items);
    }
}

// Markup reads back as the text that it was written from.
TEST(HTMLElement, InnerHTMLWrittenBackKeepsTheText)
{
    const char* cases[] = {
        "<listing><b>x</b> &amp;amp; &lt;</listing>",
        "<listing>a &amp;amp; b</listing>",
        "<p>a &lt;b&gt; &amp;amp; c</p><pre>&lt;i&gt;</pre>",
        "<textarea>&lt;b&gt; &amp;amp;</textarea>",
        "<script>if (a < b && c) d = '&amp;';</script>",
        "<table><tr><b>x</b><td>a</table>",
        "<table>t<caption>c</caption><tr>u<td>a<listing>&lt;</listing></table>",
        "<ul><table><tr><td><table><tr>v<td>b</table></table></ul>",
        "a<table><tr>x<td>b</td></tr>y<tr><td>c</table>d",
        "<form>a<table><tr><i>x</i><td>b</table></form>",
    };
    // Each run of text with its depth below the element, so that text joined to its neighbour or moved out of its
    // block shows.
    const auto textOf = [](const HTMLElementImpl* element) {
        // Writes each run as its depth and its text. A text right in the element has depth 0, one
        // in a P has 1, so "<p>a</p>" gives " 1:a". Runs of nothing but white space are skipped,
        // and the rest have their blanks simplified.
        std::string runs;
        for (const NodeImpl* node = element->traverseNextNode(element); node; node = node->traverseNextNode(element)) {
            const QString text = node->nodeType() == NodeType::Text ? node->nodeValue().string().simplified() : u""_s;
            if (text.isEmpty())
                continue;
            // A text that directly follows another text node continues its run without a new
            // depth, so it does not matter whether the parser made one node or two.
            const NodeImpl* previous = node->previousSibling();
            if (!previous || previous->nodeType() != NodeType::Text) {
                int depth = 0;
                for (const NodeImpl* parent = node->parentNode(); parent != element; parent = parent->parentNode())
                    ++depth;
                runs += " " + std::to_string(depth) + ":";
            }
            runs += text.toStdString();
        }
        return runs;
    };
    for (const char* markup : cases) {
        SCOPED_TRACE(markup);
        const Ref document = parse(u"<div>"_s + QString::fromLatin1(markup));
        HTMLElementImpl* div = elementOf(document, TagId::Div);
        const std::string text = textOf(div);
        for (int round = 0; round < 2; ++round) {
            EXPECT_TRUE(div->setInnerHTML(div->innerHTML()));
            EXPECT_EQ(textOf(div), text);
        }
        // Each element in turn, the innermost first; those whose content may not be set keep it.
        std::vector<HTMLElementImpl*> elements;
        // The elements are collected before the first is changed, as the walk would not survive
        // the replacement of the nodes it stands on. In document order an element comes before
        // what it contains, so going backwards handles the inner ones first. The other way round,
        // setting an outer element would replace the inner ones and leave the raw pointers to them
        // dangling.
        for (NodeImpl* node = div->traverseNextNode(div); node; node = node->traverseNextNode(div)) {
            if (node->isHTMLElement())
                elements.push_back(static_cast<HTMLElementImpl*>(node));
        }
        for (auto element = elements.rbegin(); element != elements.rend(); ++element)
            (*element)->setInnerHTML((*element)->innerHTML());
        EXPECT_EQ(textOf(div), text);
    }
}

// Markup read back gives the tree it was written from, white space, empty elements and raw text included, so
// that a page that sets an element's content to its own markup changes nothing, however often it does so.
TEST(HTMLElement, InnerHTMLWrittenBackGivesTheSameTree)
{
    // HTML drops a line break right after the start tag of PRE or TEXTAREA, so a text that begins
    // with one needs a second in the markup, or it would lose a line with each round. Other cases
    // hold entities, quotes in attribute values, empty elements and breaks beside blocks.
    const char* cases[] = {
        "x <b>y</b><i>z</i> w<span></span>",
        "<p>a<p>b <div>c</div>\n<h1>d</h1> <center>e</center>",
        "<ul>\n <li>a</li>\n <li>b\n</ul> <ol><li>c<li><ul><li>d</ul></ol><dl> <dt>e <dd>f</dl>",
        "<table border=1>\n <caption>c</caption> <tr> <td>a</td> <td>b\n</td> </tr>\n</table>",
        "<pre>one <b>two</b> three<br>four</pre>",
        "<pre>\n\nx\n<i>y</i>\n</pre><xmp>\nz</xmp>",
        "<listing>\n<b>x</b> &amp;\n\n</listing>",
        "<textarea>\nq</textarea><textarea>\n\nr\n</textarea><textarea></textarea>",
        "<form action=a><select name=s> <option>x <option selected value=2>y</select>\n<button>b</button></form>",
        "<form><input name=a value=1><input type=checkbox checked> <label>l<input></label></form>",
        "<br><hr><img src=a alt=\"\"><br clear=all>\n<p></p><a name=x></a><input type=hidden>",
        "<script>\nif (a < b && c) x = '</b>';\n\n</script><style>p { color: red }</style><noscript>n</noscript>",
        "<!-- c --><b>x</b><!--d-->\n<!---->",
        "a &lt; b &amp; c \" d<b title='x\"y &amp; z &lt;'>q</b> &nbsp;",
        "<p>a<br>\nb<br>\n\n</p><address>a<br>b</address>",
    };
    for (const char* fragment : cases) {
        SCOPED_TRACE(fragment);
        const Ref document = parse(u"<body><div>"_s + QString::fromLatin1(fragment));
        HTMLElementImpl* div = elementOf(document, TagId::Div);
        // The parser may leave neighbouring runs of text as two nodes, which markup cannot tell apart from one.
        int code = 0;
        div->normalize(code);
        const std::string tree = contentOf(div);
        const DOMString markup = div->innerHTML();
        const Ref reparsed = parse(u"<body><div>"_s + markup.string());
        // The markup has to mean the same to the parser of a whole page as to setInnerHTML(), so
        // it goes through both.
        EXPECT_EQ(contentOf(elementOf(reparsed, TagId::Div)), tree);
        for (int round = 0; round < 2; ++round) {
            EXPECT_TRUE(div->setInnerHTML(div->innerHTML()));
            EXPECT_EQ(contentOf(div), tree);
            // The markup itself is compared as well: it has to stay the same from the first
            // writing on, and not just lead to an equal tree.
            EXPECT_EQ(div->innerHTML().string(), markup.string());
        }
    }
}

// The content set into an element that takes its text as it stands is all read as that text, an end tag of the
// element included, and its own markup gives it back.
TEST(HTMLElement, SetInnerHTMLOfRawTextElementsTakesTheTextAsItStands)
{
    // Tags stay text in all three elements. Entities are decoded in TEXTAREA, where "&amp;"
    // becomes "&" and an unfinished "&lt" at the end becomes "<", but stay as written in SCRIPT
    // and LISTING.
    const struct {
        TagId target;
        const char* markup;
        const char* content;
    } cases[] = {
        { TagId::TextArea, "a<b>c</b> &amp; d", R"("a<b>c</b> & d")" },
        { TagId::TextArea, "\nx <!-- y", "\"\nx <!-- y\"" },
        { TagId::TextArea, "x &lt", R"("x <")" },
        { TagId::TextArea, "", "" },
        { TagId::Script, "if (a<b) c = '&amp;';\n", "\"if (a<b) c = '&amp;';\n\"" },
        { TagId::Script, "a <!-- b", R"("a <!-- b")" },
        { TagId::Script, "a = \"</script>\"; b = 1;", R"("a = "</script>"; b = 1;")" },
        { TagId::Listing, "<i>a</i> &lt;\n", "\"<i>a</i> &lt;\n\"" },
        { TagId::TextArea, "a</textarea>b", R"("a</textarea>b")" },
        { TagId::Script, "a</script><b>b</b>", R"("a</script><b>b</b>")" },
        { TagId::Listing, "</LISTING >", R"("</LISTING >")" },
    };
    for (const auto& [target, markup, content] : cases) {
        SCOPED_TRACE(markup);
        const Ref document = parse(u"<body><textarea>old</textarea><script>old</script><listing>old</listing>"_s);
        HTMLElementImpl* element = elementOf(document, target);
        EXPECT_TRUE(element->setInnerHTML(QString::fromLatin1(markup)));
        EXPECT_EQ(contentOf(element), content);
        int code = 0;
        // Joins the text nodes that may lie side by side, since after the round trip the same text
        // can be divided differently.
        element->normalize(code);
        const std::string tree = contentOf(element);
        EXPECT_TRUE(element->setInnerHTML(element->innerHTML()));
        EXPECT_EQ(contentOf(element), tree);
    }
}

// Script text that a page wrote itself may end in a lone CR or be split into several texts; its last line break
// still comes back.
TEST(HTMLElement, InnerHTMLKeepsTheLastLineBreakOfScriptTextMadeByAPage)
{
    const struct {
        // Each string becomes a text node of its own. A CR reads back as a line feed and CR LF as
        // a single one, while "\n\r" is two breaks and gives two. Empty texts leave no node
        // behind.
        std::vector<const char*> texts;
        const char* content;
    } cases[] = {
        { { "a\n", "" }, "SCRIPT(\"a\n\")" },
        { { "a", "\n" }, "SCRIPT(\"a\n\")" },
        { { "a\r" }, "SCRIPT(\"a\n\")" },
        { { "a\n\r" }, "SCRIPT(\"a\n\n\")" },
        { { "\r" }, "SCRIPT(\"\n\")" },
        { { "a\r\n" }, "SCRIPT(\"a\n\")" },
        { { "", "" }, "SCRIPT()" },
    };
    for (const auto& [texts, content] : cases) {
        SCOPED_TRACE(content);
        const Ref document = parse(u"<body><div>"_s);
        HTMLElementImpl* div = elementOf(document, TagId::Div);
        // The nodes are added directly and not parsed, so the text can hold a CR and be split in
        // ways that markup would not give.
        NodeImpl* script = div->addChild(document->createElement("script"));
        for (const char* text : texts)
            script->addChild(document->createTextNode(text).get());
        // The first round starts from the nodes made above, the second from what the parser made
        // of their markup; both have to give the same content.
        for (int round = 0; round < 2; ++round) {
            EXPECT_TRUE(div->setInnerHTML(div->innerHTML()));
            EXPECT_EQ(contentOf(div), content);
        }
    }
}

TEST(HTMLElement, SetInnerHTMLFlattensWhatWouldGoTooDeep)
{
    const Ref document = parse(u"<body>"_s + u"<div>"_s.repeated(300) + u"<p>"_s);
    HTMLElementImpl* paragraph = elementOf(document, TagId::P);
    // The 300 DIVs and 300 SPANs together go past the limit, so the innermost SPANs cannot be
    // nested any further. The text in the last one still has to arrive.
    EXPECT_TRUE(paragraph->setInnerHTML(u"<span>"_s.repeated(300) + u'x'));
    EXPECT_EQ(paragraph->innerText(), "x");
    const NodeImpl* deepest = paragraph;
    while (deepest->lastChild())
        deepest = deepest->lastChild();
    // The content is a single chain, so following the last child leads to its deepest node.
    // Equality shows that nesting goes on right up to the limit and is not given up earlier.
    EXPECT_EQ(deepest->depth(), mirel::maxTreeDepth);
}

TEST(HTMLElement, SetInnerHTMLKeepsTheTextOfTablesAndListsThatWouldGoTooDeep)
{
    for (const char* nest : { "<table><tr><td>", "<ul>" }) {
        // One turn of the table markup adds four levels, TABLE, TBODY, TR and TD. Four starting
        // depths in a row therefore let the limit fall on each of these levels once.
        for (int leadIn = 300; leadIn < 304; ++leadIn) {
            SCOPED_TRACE(std::to_string(leadIn) + " DIV, " + nest);
            const Ref document = parse(u"<body>"_s + u"<div>"_s.repeated(leadIn) + u"<span>"_s);
            HTMLElementImpl* span = elementOf(document, TagId::Span);
            EXPECT_TRUE(span->setInnerHTML(QString(nest).repeated(300) + u'x'));
            EXPECT_EQ(span->innerText().string().toStdString(), "x");
            int height = 0;
            // Content with tables can branch, so the whole subtree is walked for its greatest
            // depth. It may end short of the limit, as a table whose cell no longer fits is of no
            // use, so the check is for at most and not for equal.
            for (const NodeImpl* node = span; node; node = node->traverseNextNode(span))
                height = std::max(height, node->depth());
            EXPECT_LE(height, mirel::maxTreeDepth);
        }
    }
}

TEST(HTMLElement, InnerTextIsTheTextBelow)
{
    const Ref document = parse(u"<p>A<b>b</b>c</p><ul><li>d</ul>"_s);
    HTMLElementImpl* paragraph = elementOf(document, TagId::P);
    EXPECT_EQ(paragraph->innerText(), "Abc");
    // The text is taken as it stands, so "<i>" becomes three characters and not an element. UL
    // takes no text, so the call fails and its item stays.
    EXPECT_TRUE(paragraph->setInnerText("<i>"));
    EXPECT_FALSE(elementOf(document, TagId::Ul)->setInnerText("e"));
    EXPECT_EQ(contentOf(document->body()), R"(P("<i>") UL(LI("d")))");
}

TEST(HTMLDocument, SetsAndFindsItsBody)
{
    const Ref document = parse(u"<title>t</title>a"_s);
    // A frameset counts as the body too. With either there are two children, the HEAD and the
    // body, so setting it must not leave an older one beside it, and null takes it out again.
    for (const char* tag : { "frameset", "body" }) {
        const Ref body = document->createElement(tag);
        document->setBody(static_cast<HTMLElementImpl*>(body.get()));
        EXPECT_EQ(document->body(), body.get());
        EXPECT_EQ(document->documentElement()->childNodeCount(), 2u);
        document->setBody(nullptr);
        EXPECT_EQ(document->body(), nullptr);
    }
    // A P is not allowed as a child of the document itself, and for the unknown "embed" no element
    // is made.
    EXPECT_FALSE(document->childAllowed(document->createElement("p")));
    EXPECT_FALSE(document->createElement("embed"));

    document->setURL("http://user@example.org:81/a");
    // The domain is the host alone, without the user in front and the port behind.
    EXPECT_EQ(document->domain(), "example.org");
}

TEST(HTMLCollection, ListsTheElementsOfItsKind)
{
    const Ref document = parse(uR"(<a title=a href=x name=n></a><a title=b href=""></a><i title=c id=n></i>
        <table><tr title=d><th title=e><table><tr title=f><td title=g><img title=h></table><td title=i>
        <tr title=j></table><map><area title=k href=y></map>)"_s);
    const struct {
        TagId base;
        Kind kind;
        // The titles spell the expected items in document order. "b" is not among the links
        // because its address is empty. "c" counts as an anchor through its id although it is an
        // I. The rows and cells of the inner table are left out for the outer TABLE and TR, but
        // kind All goes down into it.
        const char* titles;
    } cases[] = {
        { TagId::Html, Kind::Links, "ak" },
        { TagId::Html, Kind::Anchors, "ac" },
        { TagId::Html, Kind::Images, "h" },
        { TagId::Table, Kind::TableRows, "dj" },
        { TagId::Tr, Kind::RowCells, "ei" },
        { TagId::Tr, Kind::All, "efghi" },
    };
    for (const auto& [base, kind, titles] : cases)
        EXPECT_EQ(titlesOf(HTMLCollectionImpl(document->findElement(base), kind)), titles);

    const HTMLCollectionImpl anchors(document, Kind::Anchors);
    // Both "a", by its name, and "c", by its id, match "n", and the id wins although "a" comes
    // first. Case matters, and an empty name finds nothing.
    EXPECT_EQ(titleOf(anchors.namedItem("n")), "c");
    EXPECT_EQ(titleOf(anchors.namedItem("N")), "null");
    EXPECT_EQ(titleOf(anchors.namedItem("")), "null");
    // By name means the NAME attribute, so the id of "c" does not count here.
    EXPECT_EQ(titlesOf(*document->getElementsByName("n")), "a");
}

TEST(HTMLCollection, FollowsChanges)
{
    const Ref document = parse(u"<a title=a href=x></a><a title=b href=''></a>"_s);
    // The same object is asked after each change, so a result or length that it remembers has to
    // be dropped when an attribute or the tree changes.
    const HTMLCollectionImpl links(document, Kind::Links);
    EXPECT_EQ(titlesOf(links), "a");
    static_cast<ElementImpl*>(document->body()->lastChild())->setAttribute(AttrId::Href, "y");
    EXPECT_EQ(titlesOf(links), "ab");
    document->body()->removeChildren();
    EXPECT_EQ(titlesOf(links), "");
}

TEST(BodyElement, LinkColorsAreColorsOnlyAndTheActiveOneComesLast)
{
    const Ref document = parse(u"<body alink=red vlink='red } p { color: red' link=#00f>"_s);
    std::string colors;
    for (const Ref<StyleBaseImpl>& rule : document->body()->sheet()->children()) {
        const CSSStyleDeclarationImpl* style = static_cast<CSSStyleRuleImpl*>(rule.get())->style();
        colors += style->getPropertyValue(CSSProperty::Color).string().toStdString();
    }
    // Two rules are left: the link colour, then the active one, although ALINK is written first.
    // The order matters because of two rules of equal weight the later wins, and a link that is
    // pressed matches both. The VLINK value is more than a colour and gives no rule at all.
    EXPECT_EQ(colors, "#0000ff#ff0000");
}

TEST(BodyElement, LinkColorsTakeTheSpellingsOfTheTextColor)
{
    // Names are read in any case and with blanks around them. Hex digits may lack the "#", but
    // there have to be three or six, so f0, f000 and ff00000 give no colour.
    const struct {
        QString value;
        std::string color;
    } cases[] = {
        { u"ff0000"_s, "#ff0000" },
        { u"00FF00"_s, "#00ff00" },
        { u"#f00"_s, "#ff0000" },
        { u"Red"_s, "#ff0000" },
        { u" blue "_s, "#0000ff" },
        { u"rgb(1, 2, 3)"_s, "#010203" },
        { u"f00"_s, "#ff0000" },
        { u"0F0"_s, "#00ff00" },
        { u"f0"_s, "" },
        { u"f000"_s, "" },
        { u"#gg0000"_s, "" },
        { u"ff00000"_s, "" },
        { u"red }"_s, "" },
    };
    for (const auto& [value, color] : cases) {
        // The one value replaces all four places, so text and link colours are read from the same
        // spelling.
        const Ref document = parse(u"<body text='%1' link='%1' vlink='%1' alink='%1'>"_s.arg(value));
        EXPECT_EQ(document->body()->getCSSProperty(CSSProperty::Color).string().toStdString(), color)
            << value.toStdString();
        std::string links;
        for (const Ref<StyleBaseImpl>& rule : document->body()->sheet()->children()) {
            const CSSStyleDeclarationImpl* style = static_cast<CSSStyleRuleImpl*>(rule.get())->style();
            links += style->getPropertyValue(CSSProperty::Color).string().toStdString() + ";";
        }
        // A valid colour gives three rules, for "f00" the text "#ff0000;#ff0000;#ff0000;", and an
        // invalid one none. The semicolon after each keeps an empty colour in a rule from looking
        // like a missing rule.
        EXPECT_EQ(links, color.empty() ? "" : color + ";" + color + ";" + color + ";") << value.toStdString();
    }
}

TEST(StyleElement, FollowsItsTextAndMedium)
{
    const Ref document = parse(u"<style type=text/plain media=''>p { width: 1px }</style>"_s);
    HTMLElementImpl* style = elementOf(document, TagId::Style);
    // There is a sheet although the type is text/plain, and the empty MEDIA does not exclude the
    // screen.
    EXPECT_EQ(style->sheet()->length(), 1u);
    style->setInnerText("p { width: 1px } b { width: 2px }");
    // A change of the text has to build the sheet anew, now with two rules.
    EXPECT_EQ(style->sheet()->length(), 2u);
    style->setAttribute(AttrId::Media, "Print");
    // A medium that does not apply takes the whole sheet away, and its name is matched whatever
    // its case.
    EXPECT_EQ(style->sheet(), nullptr);
}

// A document without a view has no renderers to restyle, but its list of sheets still follows their media.
TEST(StyleElement, TheSheetListFollowsAMediumSetLaterWithoutAView)
{
    const Ref document = parse(u"<link id=l rel=stylesheet><style id=s>p { width: 1px }</style>"_s);
    // The text is handed to the link directly, as a finished load would do, so the test needs no
    // file.
    static_cast<HTMLLinkElementImpl*>(document->getElementById("l"))->setStyleSheet("file:/a.css", "p { top: 0 }");
    EXPECT_EQ(document->styleSheets()->length(), 2u);
    for (const char* id : { "l", "s" }) {
        SCOPED_TRACE(id);
        ElementImpl* element = document->getElementById(id);
        element->setAttribute(AttrId::Media, "Print");
        // The sheet of the other element stays in the list, so 1 shows that only the changed one
        // left it.
        EXPECT_EQ(document->styleSheets()->length(), 1u);
        element->setAttribute(AttrId::Media, "all");
        EXPECT_EQ(document->styleSheets()->length(), 2u);
    }
}

TEST(LinkElement, KeepsTheFirstSheetDelivered)
{
    const Ref document = parse(u"<link rel=stylesheet media='Screen, Print'>"_s);
    auto* link = static_cast<HTMLLinkElementImpl*>(document->findElement(TagId::Link));
    link->setStyleSheet("file:/a.css", "p { width: 1px }");
    // The second delivery is empty and has another address; the address read below shows that it
    // was ignored. "Screen, Print" applies because one of its media does.
    link->setStyleSheet("file:/b.css", "");
    EXPECT_EQ(link->sheet()->href(), "file:/a.css");
}

TEST(MetaElement, ReadsARefresh)
{
    const struct {
        const char16_t* content;
        // The delay, a blank and the address, or "none" where the content does not begin with a
        // number. A comma or blank divides the two as a semicolon does. The "url" is dropped only
        // when a "=" follows, so urls.html stays whole. The delay is kept from 0 to 2147483, the
        // most seconds that still fit a 32-bit int when counted in milliseconds.
        const char* refresh;
    } cases[] = {
        { u"5", "5 " },
        { u"5;", "5 " },
        { u" 0; URL=next.html", "0 next.html" },
        { u"3 ; url=a", "3 a" },
        { u"0;url = 'a'", "0 a" },
        { u"1,urls.html", "1 urls.html" },
        { u"2000000000 a", "2147483 a" },
        { u"-1", "0 " },
        { u"x; url=a", "none" },
    };
    for (const auto& [content, expected] : cases) {
        const auto refresh = HTMLMetaElementImpl::parseRefresh(content);
        EXPECT_EQ(
            refresh ? std::to_string(refresh->delaySeconds) + ' ' + refresh->url.toStdString() : "none", expected);
    }
}

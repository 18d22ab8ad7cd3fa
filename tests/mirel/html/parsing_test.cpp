/*
 * Feeds markup to the HTML parser and compares the tree it builds with a tree written out as text.
 * Tables of markup and expected tree go through expectTrees, which parses each markup whole, cut
 * in two at each position and one character at a time, so the result may not depend on where the
 * input breaks. The remaining tests parse once, or drive a document's tokenizer by hand: open the
 * document, write pieces, then finish. The Tokenizer group covers text, attributes, references and
 * raw text; the TreeBuilder group covers implied, misplaced and too deeply nested elements.
 */
#include "mirel/dom-api/eventlistener.h"
#include "mirel/dom-core/walkcounter.h"
#include "mirel/html/htmlelementimpl.h"
#include "mirel/limits.h"
#include "tests/support/tree.h"

#include <gtest/gtest.h>

using namespace DOM;
using namespace Qt::StringLiterals;
using namespace Test;

namespace {

// A tree is written as element names in capitals, with attributes and then children in brackets
// and texts in quotes. Neighbouring quoted texts are separate nodes, so "a" "b" differs from "ab".
// Quotes inside a text are not escaped.
struct Case {
    const char* markup;
    // Holds the content of the top element without that element itself.
    const char* tree;
};

// Body compares what is inside the body. Root compares what is inside the document element, for
// markup whose effect shows in the head, the body's attributes or a frameset.
enum class Scope { Body, Root };

std::string parsedTree(const QStringList& pieces, Scope scope)
{
    // The Ref keeps the document alive while the plain pointer below is in use; the result is a
    // string, so it may outlive both.
    const Ref document = parsePieces(pieces);
    const NodeImpl* top = scope == Scope::Body ? document->body() : document->documentElement();
    // A missing top element gives a word that the tree notation cannot produce, so it is not
    // mistaken for an element without content.
    return top ? contentOf(top) : "nothing";
}

// Each case must give its tree however the input is cut.
void expectTrees(std::initializer_list<Case> cases, Scope scope = Scope::Body)
{
    for (const auto& [text, tree] : cases) {
        SCOPED_TRACE(text);
        // With Body scope the body is opened first, so that leading white space and text in a case
        // already count as body content. The added tag gets cut like the rest of the markup.
        const QString markup = (scope == Scope::Body ? u"<body>"_s : QString()) + QString::fromUtf8(text);
        const std::string whole = parsedTree({ markup }, scope);
        // A wrong tree does not stop the case: the cuts below are compared with the whole parse,
        // not with the expected tree, so the two kinds of failure show up separately.
        EXPECT_EQ(whole, tree);

        QStringList characters;
        // Positions count UTF-16 units, so a character outside the basic plane is also cut between
        // its surrogates, and a CR LF pair between its halves. A markup of n units is parsed n + 2
        // times. The assertion returns from this function at the first differing cut, which also
        // skips the cases after it.
        for (qsizetype cut = 0; cut < markup.size(); ++cut) {
            characters << markup[cut];
            ASSERT_EQ(parsedTree({ markup.left(cut), markup.mid(cut) }, scope), whole) << "cut at " << cut;
        }
        EXPECT_EQ(parsedTree(characters, scope), whole);
    }
}

// Counts the steps down the chain of first children. That is the height of the tree only if
// nothing deeper hangs from a later sibling, and root must not be null.
int heightOf(const NodeImpl* root)
{
    int height = 0;
    for (const NodeImpl* node = root; node->firstChild(); node = node->firstChild())
        ++height;
    return height;
}

} // namespace

// The text holds the white space that the page holds; the renderer decides what shows. Before the body, and where
// only elements may stand outside tables and lists, it separates nothing.
TEST(Tokenizer, KeepsWhiteSpaceAsThePageHoldsIt)
{
    // CR LF and a lone CR each become one LF, and tabs stay. A comment or a script splits the text
    // around it, but a processing instruction does not: it goes together with the line break after
    // it, leaving one text "ab". Option text is the exception, with its runs of white space
    // reduced to one space and the trailing one dropped.
    expectTrees({
        { "a  b\r\n\tc\u00a0\u00a0d\re", "\"a  b\n\tc\u00a0\u00a0d\ne\"" },
        { "x <b> y</b>", R"("x " B(" y"))" },
        { "<div> <p>a</p>\n<p>b</p> </div>", "DIV(\" \" P(\"a\") \"\n\" P(\"b\") \" \")" },
        { "a<div> <p>b", R"("a" DIV(" " P("b")))" },
        { "<b>a</b> <i>b</i>", R"(B("a") " " I("b"))" },
        { "<img> <img>", R"(IMG() " " IMG())" },
        { "a <input> b", R"("a " INPUT() " b")" },
        { "<input type=hidden> <p>", R"(INPUT(type=hidden) " " P())" },
        { "a<!-- --> <b>", R"("a" " " B())" },
        { "a<script>x</script> <b>", R"("a" SCRIPT("x") " " B())" },
        { "a<?php '>' ?>\nb", R"("ab")" },
        { "\u0097\u00b7\u0093", R"("-*"")" },
        { "<select> <option> a \n b </option> </select>", R"(SELECT(OPTION(" a b")))" },
        { "<table> <tr> <td> a </td> </tr> </table>", R"(TABLE(" " TBODY(TR(" " TD(" a ") " ") " ")))" },
        { "<ul> <li>a</li>\n<li>b</li> </ul>", "UL(\" \" LI(\"a\") \"\n\" LI(\"b\") \" \")" },
        { "<dl><dt>a</dt> <dd>b</dd></dl>", R"(DL(DT("a") " " DD("b")))" },
    });
    // The white space around the head is dropped, while the space after the body's start tag stays
    // in " x".
    expectTrees(
        { { "<html> <head> <title>T</title> </head>\n<body> x", R"(HEAD(TITLE("T")) BODY(" x"))" } }, Scope::Root);
}

TEST(Tokenizer, KeepsWhiteSpaceWhilePreIsOpen)
{
    // Tabs become spaces up to the next multiple of eight, and the column runs on through inline
    // tags. After the last line break the first tab gives 8 spaces; x and y then fill columns 8
    // and 9, so the next tab starts at column 10 and gives 6. Unlike in a textarea, the line break
    // after the start tag stays.
    expectTrees({
        { "<pre>\na  b\r\nc\r\tx<b>y\tz</b></pre>", "PRE(\"\na  b\nc\n        x\" B(\"y      z\"))" },
        { "<table><tr><td><pre>a  b</td><td>c  d", R"(TABLE(TBODY(TR(TD(PRE("a  b")) TD("c  d")))))" },
        { "<table><tr><td><select><option>a </td><td>b <i>",
            R"(TABLE(TBODY(TR(TD(SELECT(OPTION("a"))) TD("b " I())))))" },
    });
}

TEST(Tokenizer, ReadsTagsAndAttributes)
{
    // Names are compared in lower case, also outside ASCII, and the first of several equal
    // attributes wins. A slash right after the element name leaves no trace, but one after a space
    // becomes an attribute named "/". A "<" that no name follows is text, and an unknown element
    // vanishes while its content stays.
    expectTrees({
        { "<SPAN Title = 'a>b\n' lang=\"\u4e22\" id=c class>", "SPAN(title=a>b\n lang=\u4e22 id=c class=)" },
        { "<span id=a id=b 'c' =d>", "SPAN(id=a)" },
        { "<span x-a=1 X-A=2 id=b x-a>", "SPAN(x-a=1 id=b)" },
        { "<span x-\u00c9=1 x-\u00e9=2 x-\u00e8=3>", "SPAN(x-\u00e9=1 x-\u00e8=3)" },
        { "<br/><br />", "BR() BR(/=)" },
        { "<span data-original-src=a aaaaaaaaaaaaaaonclick=b A_b=c>",
            "SPAN(data-original-src=a aaaaaaaaaaaaaaonclick=b a_b=c)" },
        { "<!DOCTYPE x><blink id=a>b</blink><i>", R"("b" I())" },
        { "1 <2 <> 3", R"("1 <2 <> 3")" },
        { "a</br>b", R"("a" BR() "b")" },
    });
}

// Line breaks are read as in text; those that a reference names stay what they are. A keyword, a number or an
// address does not end in the line breaks of its quoted value.
TEST(Tokenizer, KeepsTheLineBreaksOfAttributeValues)
{
    // Title, value, alt and x-own keep a final break; lang, dir, width and rel lose it, for width
    // even when references wrote it. The unquoted lang keeps its own. A CR does not pair with an
    // LF that a reference names: in the fourth case CR, reference, LF and CR make four breaks
    // before the ampersand.
    expectTrees({
        { "<i title=\"a\r\n\r\n\" lang='\nb\rc\r'>", "I(title=a\n\n lang=\nb\nc)" },
        { "<i value='a\r' alt=\"b\n\" x-own='c\r\n' dir=\"rtl\r\n\" width='5&#13;&#10;' rel=\"stylesheet\n\">",
            "I(value=a\n alt=b\n x-own=c\n dir=rtl width=5 rel=stylesheet)" },
        { "<i title=\"&#13;&#10;a&#13;\" lang=x&#10;>", "I(title=\r\na\r lang=x\n)" },
        { "<i title=\"\r&#10;\n\r&amp;\n\">", "I(title=\n\n\n\n&\n)" },
        { "<b title='a\r'>\r\nc</b>", "B(title=a\n \"\nc\")" },
    });
}

TEST(Tokenizer, DecodesCharacterReferences)
{
    // Without a semicolon, "copy" is still decoded but "euro" is not, which keeps the query string
    // in the first address intact. A number above 10FFFF gives the replacement character, while
    // zero, an empty number and unknown names stay as written.
    expectTrees({
        { "<a data-original-href=x href=\"?a&euro=1&amp;b\">&lt;i&gt; &#x1F600; AT&T",
            "A(data-original-href=x href=?a&euro=1&b \"<i> \U0001F600 AT&T\")" },
        { "<i title=&euro;&copy=&#32;&gt;>", "I(title=\u20ac\u00a9= >)" },
        { "&#65;&#X41&#151;&#x110000;", "\"AA-\uFFFD\"" },
        { "&#;&#x;&#0;&a;&abcdefghij; Tom & Jerry", R"("&#;&#x;&#0;&a;&abcdefghij; Tom & Jerry")" },
    });
}

TEST(Tokenizer, ReadsRawTextToItsEndTag)
{
    // An end tag inside a script's string literal does not end the script, so quotes have to be
    // told apart from those in comments and in regular expressions. A slash after "=" starts an
    // expression, whose brackets may hold a slash or a quote; a slash after "a" divides, so the
    // quote behind it opens a string. In the listing, the tab after three characters gives five
    // spaces.
    expectTrees({
        { "<textarea>&lt;/textarea><b>\t-/textarea>\r\n</TEXTAREA >a",
            "TEXTAREA(\"</textarea><b>\t-/textarea>\n\") \"a\"" },
        { "<listing><b>\ta\nb</listing>", "LISTING(\"<b>     a\nb\")" },
        { "<script>a&lt;<</script>b", R"(SCRIPT("a&lt;<") "b")" },
        { "<script>'\\'</script></script>' </script>b", R"(SCRIPT("'\'</script></script>' ") "b")" },
        { "<script>// it's</script>a<script></script>", R"(SCRIPT("// it's") "a" SCRIPT())" },
        { "<script>/*/ it's */</script>a<script></script>", R"(SCRIPT("/*/ it's */") "a" SCRIPT())" },
        { "<script>x=/[/']/</script>a<script></script>", R"(SCRIPT("x=/[/']/") "a" SCRIPT())" },
        { "<script>x=a/'</script>'</script>", R"(SCRIPT("x=a/'</script>'"))" },
        { "<select><option>a<script>b</script></select>", R"(SELECT(OPTION("a")))" },
    });
    // Style text turns the line break and the tab into one space each and loses its last break.
    // Root scope is needed because the element lands in the head.
    expectTrees({ { "<style>a\r\n\tb\n</style>", R"(HEAD(STYLE("a  b")))" } }, Scope::Root);
}

// A server writes a line break after the start tag and keeps the text's own last one, so a form sent back untouched
// must give the text it was written with.
TEST(Tokenizer, DropsOnlyTheLineBreakRightAfterATextAreaStartTag)
{
    // CR LF counts as one break, and a break written as a reference is content, so it stays even
    // in first place. A listing does the opposite of a textarea: it keeps the first break and
    // drops the last.
    expectTrees({
        { "<textarea>\nA\n</textarea>", "TEXTAREA(\"A\n\")" },
        { "<textarea>A\n</textarea>", "TEXTAREA(\"A\n\")" },
        { "<textarea>A</textarea>", "TEXTAREA(\"A\")" },
        { "<textarea>\n\nA</textarea>", "TEXTAREA(\"\nA\")" },
        { "<textarea>\r\nA\r\n</textarea>", "TEXTAREA(\"A\n\")" },
        { "<textarea>\rA\r\r</textarea>", "TEXTAREA(\"A\n\n\")" },
        { "<textarea>\n\r\n</textarea>", "TEXTAREA(\"\n\")" },
        { "<textarea>\n</textarea>", "TEXTAREA()" },
        { "<textarea> \nA</textarea>", "TEXTAREA(\" \nA\")" },
        { "<textarea>&#10;A</textarea>", "TEXTAREA(\"\nA\")" },
        { "<textarea>\n&lt;\n</textarea>", "TEXTAREA(\"<\n\")" },
        { "<listing>\nA\n</listing>", "LISTING(\"\nA\")" },
    });
}

TEST(Tokenizer, RecoversAtTheEndOfTheInput)
{
    // An unfinished tag is dropped, but a lone "<" is text. A comment that is never closed ends at
    // the next ">", or, if there is none, only its opening goes and the rest is read as text. A
    // script whose quote never closes ends at its first end tag after all, whereas an unclosed
    // textarea comes out empty.
    expectTrees({
        { "a<b title='c", R"("a")" },
        { "a <", R"("a <")" },
        { "a&amp", R"("a&")" },
        { "a<!---->b<!-- > -->c", R"("a" "b" "c")" },
        { "a<!-- x><i>b<!-- y>c", R"("a" I("b" "c"))" },
        { "a<!--b<!--c", R"("a" "b" "c")" },
        { "<script>'</script>a<i>b", R"(SCRIPT("'") "a" I("b"))" },
        { "<textarea>a<p>", "TEXTAREA()" },
    });
}

TEST(Tokenizer, RecoveryTakesOnePass)
{
    constexpr int count = 50'000;
    // Each unclosed comment leaves its one letter. Searching to the end of the input again for
    // each of them would make the work grow with the square of the count.
    EXPECT_EQ(parse(u"<!--a"_s.repeated(count))->body()->innerText().length(), uint32_t(count));
    // The quote opened in the first script never closes, because the later ones are escaped. Each
    // end tag must therefore be accepted by recovery, which gives 50,001 scripts.
    const Ref scripts = parse("<body><script>'" + u"</script><script>\\'"_s.repeated(count));
    EXPECT_EQ(scripts->body()->childNodeCount(), uint32_t(count + 1));
}

TEST(Tokenizer, HoldsTextBackAndEndsOnce)
{
    const Ref document = makeRef<HTMLDocumentImpl>();
    int ends = 0;
    // Counts the ends, since a held end could be reported both when it is asked for and when the
    // hold is lifted.
    QObject::connect(document, &DocumentImpl::finishedParsing, [&] {
        ++ends;
        document->close(); // Gives up the tokenizer that is calling.
    });
    document->open();
    mirel::Tokenizer* tokenizer = document->tokenizer();
    // While on hold, text and the request to finish are only stored, so the document stays without
    // a single node.
    tokenizer->setOnHold(true);
    tokenizer->write(u"<p>a"_s, true);
    tokenizer->write(u"b"_s, true);
    tokenizer->finish();
    EXPECT_FALSE(document->hasChildNodes());

    // Lifting the hold parses the stored text and then ends the document within this call. The
    // handler closes the document during it, so the tokenizer pointer must not be used afterwards.
    tokenizer->setOnHold(false);
    EXPECT_EQ(contentOf(document->body()), R"(P("ab"))");
    EXPECT_EQ(ends, 1);
}

// Text without tags passes on its whole lines as they come, each text from the start of a line, where the columns
// of its tabs are counted from. A line that comes in many pieces is not searched again for its end with each.
TEST(Tokenizer, PassesOnTheLinesOfTextAsTheyCome)
{
    // Gives, for each piece, the newest text inside PRE after that piece was written, or an empty
    // string while PRE has none. If PRE did not exist yet, the piece would add no entry and the
    // list would come out shorter.
    const auto textsOf = [](const QStringList& pieces) {
        const Ref document = makeRef<HTMLDocumentImpl>();
        document->open();
        // Has to come before the first write; the texts compared below hold real tabs instead of
        // spaces.
        document->tokenizer()->keepTabs();
        document->tokenizer()->write(u"<pre>\n"_s, true);
        QStringList texts;
        for (const QString& piece : pieces) {
            document->tokenizer()->write(piece, true);
            document->tokenizer()->passLines();
            if (const NodeImpl* pre = document->body() ? document->body()->firstChild() : nullptr)
                texts << (pre->lastChild() ? pre->lastChild()->nodeValue().string() : QString());
        }
        document->finishParsing();
        document->close();
        return texts;
    };
    // The unfinished "c" waits for its line, and the break before it waits too. The CR ends that
    // line at once, and the LF opening the third piece belongs to it, so no empty line appears.
    // The final "g" passes nothing on, which repeats the previous entry.
    EXPECT_EQ(textsOf({ u"a\tb\nc"_s, u"d\r"_s, u"\ne\tf\n"_s, u"g"_s }),
        QStringList({ u"\na\tb"_s, u"\ncd\n"_s, u"e\tf\n"_s, u"e\tf\n"_s }));

    // The pieces contain no line break, so nothing may be passed on and all entries are empty. The
    // counter is a running total, hence the difference.
    const auto searchedFor = [&](int pieces) {
        const uint64_t before = WalkCounter::searched();
        EXPECT_EQ(textsOf(QStringList(pieces, u"a\tb"_s.repeated(64))).count(QString()), pieces);
        return WalkCounter::searched() - before;
    };
    // Eight times the pieces may cost at most nine times the searching. Starting over with each
    // piece would cost about 64 times as much.
    EXPECT_LE(searchedFor(800), 9 * searchedFor(100));
}

TEST(TreeBuilder, SuppliesTheFrameOfTheDocument)
{
    // A later body tag adds only attributes that are still missing: id stays "a" and class is
    // added. A frameset replaces a body that holds just an empty paragraph, but is ignored once
    // there is text. Stray text in a table moves into a block before it and leaves an empty row
    // behind.
    expectTrees(
        {
            { "<title>T</title><p>a  b<p>c<table>x<tr><td>1<td>2</table>",
                R"(HEAD(TITLE("T")) BODY(P("a  b") P("c") -WANDBLOCK("x") TABLE(TBODY(TR() TR(TD("1") TD("2"))))))" },
            { "x</body></html>y", R"(BODY("x" "y"))" },
            { "a<title>T</title><meta><head>b", R"(HEAD(TITLE("T") META()) BODY("a" "b"))" },
            { "<body id=a>x<body id=b class=c>", R"(BODY(id=a class=c "x"))" },
            { "<p><frameset><frame></frameset><body>x", "FRAMESET(FRAME())" },
            { "<p>x<frameset>", R"(BODY(P("x")))" },
            { "x<frameset><frame>", R"(BODY("x"))" },
            { "<title>T</title>x<frameset><frame>", R"(HEAD(TITLE("T")) BODY("x"))" },
            { "<html> <!-- c -->\n<frameset><frame>", "FRAMESET(FRAME())" },
            { "<frame><noframes><body>x</noframes>", "FRAMESET(FRAME())" },
            { "<isindex prompt=P><div>x",
                R"(BODY(FORM(prompt=P HR() "P " ISINDEX(type=mirel_isindex) HR()) DIV("x")))" },
        },
        Scope::Root);
}

TEST(TreeBuilder, ClosesElementsByPriority)
{
    // An end tag does not reach past an open element of higher priority: the span's end is ignored
    // inside the DIV, and the DIV's end inside the list. An inner list likewise shields the outer
    // item from a new LI. A block that ends a paragraph takes the open inline elements with it,
    // and they are not reopened.
    expectTrees({
        { "<a>1<a>2", R"(A("1") A("2"))" },
        { "<ul><li>1<ul><li>2</ul><li>3", R"(UL(LI("1" UL(LI("2"))) LI("3")))" },
        { "<span><div>a</span>b</div>", R"(SPAN(DIV("a" "b")))" },
        { "<div><ul><li>a</div>b</ul>c", R"(DIV(UL(LI("a" "b")) "c"))" },
        { "<p><b><i>a<div>b", R"(P(B(I("a"))) DIV("b"))" },
        { "<button>a<a>b", R"(BUTTON("a") A("b"))" },
        { "<dt>a<dd>b<dt>c</dl>d", R"(DL(DT("a") DD("b") DT("c")) "d")" },
        { "<select>x<option>a<optgroup><option>b<select>c", R"(SELECT(OPTION("a") OPTGROUP(OPTION("b"))) "c")" },
    });
}

// However many of the end tags of options and groups are left out, each group holds its own options.
TEST(TreeBuilder, OptionGroupsEndTheirOptions)
{
    const char* const optionalEnds[] = { "</option>", "</option>", "</optgroup>", "</option>" };
    // Each bit of written stands for one optional end tag, which gives 16 combinations, and 32
    // markups with the last group's end. For written = 5, bits 0 and 2 are set: the first option
    // and the first group are closed explicitly, the other two options are not.
    for (int written = 0; written < 1 << std::size(optionalEnds); ++written) {
        for (const bool lastGroupEnds : { false, true }) {
            const auto end = [&](int index) { return written & (1 << index) ? optionalEnds[index] : ""; };
            const QString markup = QString("<body><select><optgroup label=G1><option>a%1<option>b%2%3"
                                           "<optgroup label=G2><option>c%4%5<option>d</select>")
                                       .arg(end(0), end(1), end(2), end(3), lastGroupEnds ? "</optgroup>" : "");
            SCOPED_TRACE(markup.toStdString());
            // Just the end of the last group matters to the tree, by deciding whether "d" is
            // inside it. The markup brings its own body tag because parsedTree adds none.
            EXPECT_EQ(parsedTree({ markup }, Scope::Body),
                lastGroupEnds
                    ? R"(SELECT(OPTGROUP(label=G1 OPTION("a") OPTION("b")) OPTGROUP(label=G2 OPTION("c")) OPTION("d")))"
                    : R"(SELECT(OPTGROUP(label=G1 OPTION("a") OPTION("b")) OPTGROUP(label=G2 OPTION("c") OPTION("d"))))");
        }
    }
    // A surplus group end tag is ignored and must not close the SELECT, or the option after it
    // would be lost.
    expectTrees({
        { "<select><option>a<optgroup label=G><option>b</optgroup></optgroup><option>c",
            R"(SELECT(OPTION("a") OPTGROUP(label=G OPTION("b")) OPTION("c")))" },
        { "<select><option>a</optgroup><option>b", R"(SELECT(OPTION("a") OPTION("b")))" },
        { "<select><optgroup label=G></optgroup><optgroup label=H><option>a",
            R"(SELECT(OPTGROUP(label=G) OPTGROUP(label=H OPTION("a"))))" },
    });
}

TEST(TreeBuilder, OnlyAnAnchorThatIsNoLinkClosesItself)
{
    // An anchor closes itself if it has the "/" attribute and no href, so its text lands beside
    // it. The slash right after the name is not kept as an attribute, so that anchor stays open,
    // as does any other element such as B.
    expectTrees({
        { "<h2><a id='x'/>a</h2>b", R"(H2(A(id=x /=) "a") "b")" },
        { "<h2><a name=x />a</h2>b", R"(H2(A(name=x /=) "a") "b")" },
        { "<h2><a / name=x />a</h2>b", R"(H2(A(/= name=x /=) "a") "b")" },
        { "<a href='x'/>a</a>", R"(A(href=x /= "a"))" },
        { "<a/>a</a><b id='x'/>b", R"(A("a") B(id=x /= "b"))" },
    });
}

TEST(TreeBuilder, RepairsTablesAndLists)
{
    // Stray content moves before the table, but a lone no-break space between rows or before a
    // list item is dropped. Text directly in a list gets an item of its own.
    expectTrees({
        { "<table><td>a<th>b</tr>&nbsp;<tr><table>", R"(TABLE(TBODY(TR(TD("a") TH("b")) TR())) TABLE())" },
        { "<table><tr><b>x<td>a", R"(-WANDBLOCK(B("x")) TABLE(TBODY(TR(TD("a")))))" },
        { "<table><thead><tr><td>a<tbody><tr>x<tbody>",
            R"(-WANDBLOCK("x") TABLE(THEAD(TR(TD("a"))) TBODY(TR()) TBODY()))" },
        { "<ul>x</ul>", R"(UL(LI("x")))" },
        { "<ol>&nbsp;<li>a</ol><dl>&nbsp;<dt>b", R"(OL(LI("a")) DL(DT("b")))" },
        { "<map><b></b></map><map><p><area>", "MAP() B() MAP(P() AREA())" },
    });
}

TEST(TreeBuilder, KeepsStrayTableContentWhereNoBlockCanGoBeforeTheTable)
{
    // Inside OBJECT and APPLET the stray content gets a cell in the table instead of a block
    // before it: in a row of its own if no row is open, else in the open row. Elsewhere an inner
    // table goes into the outer table's block, and a FORM there can hold a further block.
    expectTrees({
        { "<table>a<table>b", R"(-WANDBLOCK("a" TABLE(TBODY(TR(TD("b"))))) TABLE(TBODY(TR())))" },
        { "<table><tr><b>a<table><tr><td>c</td></tr><i>b</i><tr><td>d</table>e",
            R"(-WANDBLOCK(B("a") TABLE(TBODY(TR(TD("c")) TR(TD(I("b"))) TR(TD("d")))) "e") TABLE(TBODY(TR())))" },
        { "<object><table>a<tr><td>b</table></object>", R"(OBJECT(TABLE(TBODY(TR(TD("a")) TR(TD("b"))))))" },
        { "<applet><table><tr>a<select><option>o</select><td>b</table></applet>",
            R"(APPLET(TABLE(TBODY(TR(TD("a" SELECT(OPTION("o"))) TD("b"))))))" },
        { "<table>a<table>&nbsp;<tr>&nbsp;<td>b</table>",
            R"(-WANDBLOCK("a" TABLE(TBODY(TR(TD("b"))))) TABLE(TBODY(TR())))" },
        { "<table><tr><form><table>a<tr><td>b</table>",
            R"(-WANDBLOCK(FORM(-WANDBLOCK("a") TABLE(TBODY(TR() TR(TD("b")))))) TABLE(TBODY(TR())))" },
    });
}

TEST(TreeBuilder, AFootClosesTheOpenSection)
{
    // The open section must close whether or not its cell and row were ended. TFOOT comes before
    // TBODY in the tree although the markup has it last.
    for (const char* rowEnd : { "</td></tr>", "" }) {
        const Ref document = parse(u"<table><tr><td>a%1<tfoot><tr><td>f</table>"_s.arg(rowEnd));
        EXPECT_EQ(contentOf(document->body()), R"(TABLE(TFOOT(TR(TD("f"))) TBODY(TR(TD("a")))))");
    }
}

TEST(TreeBuilder, SkipsWhatCannotBeShown)
{
    // Unlike NOEMBED, NOSCRIPT shows its content. The skipping of an unclosed INS ends with the
    // OBJECT around it, so "b" appears again.
    expectTrees({
        { "<noembed><p>a</noembed><noscript>b</noscript>", R"("b")" },
        { "<object><ins>a</ins>b</object>", R"(OBJECT("b"))" },
        { "<object><ins>a</object>b", R"(OBJECT() "b")" },
    });
}

TEST(TreeBuilder, BoundsTheDepth)
{
    // Twice the limit in repetitions would lead far past it. The one extra level is for elements
    // that are added below the deepest open one without being opened.
    for (const char* tags : { "<div>", "<p><font>", "<table><td>", "<ul>", "<span><dd>" }) {
        const Ref document = parse(QString(tags).repeated(2 * mirel::maxTreeDepth) + u'x');
        EXPECT_LE(heightOf(document), mirel::maxTreeDepth + 1) << tags;
    }
}

// Past the limit, elements are added without being opened, and what they would have held goes to the deepest open
// element. The lead-in moves the limit across the levels that each repetition opens.
TEST(TreeBuilder, KeepsTheTextOfWhatIsNestedPastTheDepthLimit)
{
    // Each table repetition takes four levels, TABLE, TBODY, TR and TD, so 120 of them take 480
    // levels and 150 take 600. The four lead-ins therefore put the limit at each place within such
    // a group.
    const struct {
        const char *open, *inner, *close;
        int count;
    } nests[] = {
        { "<table><tr><td>", "", "</td></tr></table>", 120 },
        { "<table><tr><td>", "", "</td></tr></table>", 150 },
        { "<table><tr><td>", "", "</td></tr></table>", 600 },
        { "<table><tr><td>", "", "</td></tr></table>", 5000 },
        { "<table><tr><td>", "<table>", "</td></tr></table>", 600 },
        { "<table><tr><td>", "<table><tr>", "</td></tr></table>", 600 },
        { "<ul>", "", "</ul>", 600 },
        { "<dl><dd>", "", "</dd></dl>", 600 },
        { "<div>", "", "</div>", 5000 },
    };
    for (const auto& [open, inner, close, count] : nests) {
        for (int leadIn = 0; leadIn < 4; ++leadIn) {
            SCOPED_TRACE(std::to_string(leadIn) + " DIV, " + std::to_string(count) + " x " + open + inner);
            const Ref document = parse(u"BEFORE "_s + u"<div>"_s.repeated(leadIn) + QString(open).repeated(count)
                + inner + "deep" + QString(close).repeated(count) + " AFTER");
            // The end tags of elements that were never opened must not close too much or reorder
            // the text.
            EXPECT_EQ(document->body()->innerText().string().toStdString(), "BEFORE deep AFTER");

            // Walks all nodes, because the body's first child is the text "BEFORE " and heightOf
            // would stop there.
            int height = 0;
            for (const NodeImpl* node = document.get(); node; node = node->traverseNextNode())
                height = std::max(height, node->depth());
            EXPECT_LE(height, mirel::maxTreeDepth + 1);
        }
    }
}

// A SELECT or an OPTGROUP is opened only where an OPTION fits inside it; else the options' text stays page text.
TEST(TreeBuilder, KeepsTheTextOfOptionsAtTheDepthLimit)
{
    // Each count is lower by the levels that stand between the DIVs and the SELECT or its options:
    // one for OPTGROUP gives 508, and six for TABLE, TBODY, TR, TD, UL and LI give 503.
    const struct {
        const char *lead, *select;
        int count;
        const char* texts;
    } cases[] = {
        { "<div>", "<select><option>optx<option>opty</select>", 509, "AoptxoptyB" },
        { "<div>", "<select><optgroup label=g><option>optx<option>opty</optgroup></select>", 508, "AoptxoptyB" },
        { "<div>", "<table><tr><td><ul><li><select><option>optx</select></table>", 503, "AoptxB" },
    };
    for (const auto& [lead, select, count, expected] : cases) {
        for (int extra = -3; extra < 3; ++extra) {
            SCOPED_TRACE(std::to_string(count + extra) + " x " + lead + select);
            const Ref document = parse(QString(lead).repeated(count + extra) + "A" + select + "B");
            QString texts;
            for (const NodeImpl* node = document->body(); node; node = node->traverseNextNode()) {
                texts += node->isTextNode() ? node->nodeValue().string() : QString();
                // The collected text would be the same if an option were added and its text put
                // beside it, so that is checked here.
                EXPECT_FALSE(node->hasTag(TagId::Option) && !node->firstChild()) << "an empty OPTION";
            }
            EXPECT_EQ(texts, expected);
        }
    }
}

TEST(TreeBuilder, SurvivesTheRemovalOfWhatItHasOpen)
{
    const Ref document = makeRef<HTMLDocumentImpl>();
    document->open();
    document->write(u"<title>t</title><form><map><table><tr>"_s);
    document->removeChildren();
    // Adds something for each of the elements still open, the form, the map and the table, after
    // they have left the document. None of it may bring a node back.
    document->write(u"x<input><area><meta></table></form><body id=a>y"_s);
    document->finishParsing();
    EXPECT_FALSE(document->hasChildNodes());
}

TEST(TreeBuilder, WhatAHandlerWritesFollowsTheTokenAtHand)
{
    struct Writer : EventListener {
        void handleEvent(Event&) override { document->write(u"<i>written</i>"_s); }
        DocumentImpl* document = nullptr;
    };
    const Ref document = makeRef<HTMLDocumentImpl>();
    const Ref writer = makeRef<Writer>();
    // Must be set before the listener is registered, since the handler uses the pointer unchecked.
    writer->document = document;
    document->open();
    document->addEventListener(EventId::DOMNodeInserted, writer, false);

    // The block for stray table content is the one node here whose insertion sends events.
    document->tokenizer()->write(u"<table><tr><b>rest</table>"_s, true);
    // The event comes while the B tag is being handled, so the handler's text is read next, ahead
    // of the "rest" that was already written, and both end up inside B.
    EXPECT_EQ(treeOf(document->body()->firstChild()), R"(-WANDBLOCK(B(I("written") "rest")))");
}

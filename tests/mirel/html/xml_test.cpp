/*
 * Feeds XML sources to the parser and compares the resulting tree, written out as a string, with
 * the expected one. A source that cannot be read gives a small HTML page instead, whose heading,
 * body and pre text the failure tests read through textOf. The last two tests cover the limits on
 * nesting and on the text that entities may produce, each with an input inside the limit and
 * others beyond it.
 */
#include "mirel/dom-core/documenttypeimpl.h"
#include "mirel/html/childtext.h"
#include "mirel/html/htmlelementimpl.h"
#include "mirel/limits.h"
#include "tests/support/httpserver.h"
#include "tests/support/page.h"
#include "tests/support/tree.h"

#include <gtest/gtest.h>

using namespace DOM;
using namespace Qt::StringLiterals;
using namespace Test;

namespace {

Ref<DocumentImpl> parseXML(const QString& source)
{
    return parse<DocumentImpl>(source);
}

QString textOf(DocumentImpl* document, TagId tag)
{
    // The first element of that tag is used, and without one the result is empty, so a check
    // against the error heading fails plainly for a document that parsed well.
    const auto* element = static_cast<HTMLElementImpl*>(document->findElement(tag));
    return element ? element->innerText().string() : QString();
}

} // namespace

TEST(XMLTokenizer, BuildsEveryKindOfNode)
{
    // The entity e comes from the document's own subset, while &nbsp; is not declared there and
    // still gives U+00A0. The attribute x:k appears as k, and SCRIPT keeps its capitals.
    const Ref document = parseXML(uR"(<!DOCTYPE r SYSTEM "r.dtd" [<!ENTITY e "E"><!NOTATION n SYSTEM "n">]>
        <r xmlns:x="urn:x" x:k="">
        <link> a&amp;&e;&nbsp;<!--c-->b<![CDATA[ <]]><?p d?></link>
        <SCRIPT/></r>)"_s);
    EXPECT_EQ(contentOf(document),
        "r(k= \"\n        \" link(\" a&E\u00a0\" #comment\"c\" \"b\" #cdata-section\" <\" p\"d\") \"\n        \" "
        "SCRIPT())");
    // The link element above is in no XHTML namespace, so the lookup for the HTML tag finds
    // nothing.
    EXPECT_EQ(document->findElement(TagId::Link), nullptr);
    EXPECT_EQ(contentOf(document->doctype()->entities()->getNamedItem("e")), R"("E")");
    EXPECT_EQ(document->doctype()->notations()->length(), 1u);
}

TEST(XMLTokenizer, TakesXHTMLAsItIs)
{
    const Ref document = parseXML(uR"(<html xmlns="http://www.w3.org/1999/xhtml"><body>
        <table> <tr><td><b>a</b> <i>b</i></td></tr> </table></body></html>)"_s);
    // No TBODY is put between the table and its row, unlike in the HTML builder, which adds one.
    EXPECT_EQ(document->findElement(TagId::Tr)->parentNode(), document->findElement(TagId::Table));
    EXPECT_EQ(document->findElement(TagId::Table)->childNodeCount(), 3u); // The row between two spaces.
    EXPECT_EQ(contentOf(document->findElement(TagId::Td)), R"(b("a") " " i("b"))");
}

// Whatever the elements, white space stays where the document has it.
TEST(XMLTokenizer, KeepsTheWhiteSpaceOfTheDocument)
{
    const Ref document = parseXML(u"<r>\n <a>x</a> <b> </b>\t<c/>\n</r>"_s);
    EXPECT_EQ(contentOf(document), "r(\"\n \" a(\"x\") \" \" b(\" \") \"\t\" c() \"\n\")");
}

// The reader passes the declaration on as an instruction named "xml".
TEST(XMLTokenizer, LeavesTheDeclarationOutOfTheTree)
{
    const struct {
        QString source;
        const char* content;
    } cases[] = {
        { uR"(<?xml version="1.0" standalone="yes"?><?p d?><r/>)"_s, R"(p"d" r())" },
        { u"<?xml version='1.0' encoding='UTF-8'?>\n<!DOCTYPE r [<!ENTITY e 'E'>]>\n<r>&e;</r>"_s, R"(r("E"))" },
        { uR"(<?xml version="1.0"?><?xml-stylesheet href="s.css" type="text/css"?><r/>)"_s,
            R"(xml-stylesheet"href="s.css" type="text/css"" r())" },
    };
    for (const auto& [source, content] : cases)
        EXPECT_EQ(contentOf(parseXML(source)), content) << qPrintable(source);
}

TEST(XMLTokenizer, ShowsWhereTheErrorIs)
{
    const Ref document = parseXML(u"<a>\n<b></a>\n"_s);
    EXPECT_EQ(textOf(document, TagId::H1), "XML parsing error");
    EXPECT_TRUE(textOf(document, TagId::Body).contains("in line 2, column "));
    // The second line is a caret below the error. Its indentation depends on the column, so the
    // spaces are taken out before comparing.
    EXPECT_EQ(textOf(document, TagId::Pre).remove(u' '), "<b></a>\n^");
    // One child means that the error page has replaced what was read before the error instead of
    // being added to it.
    EXPECT_EQ(document->childNodeCount(), 1u);

    EXPECT_EQ(textOf(parseXML({}), TagId::H1), "XML parsing error");
}

TEST(XMLTokenizer, BoundsTheDepth)
{
    const auto nested = [](int depth) { return u"<a>"_s.repeated(depth) + u"</a>"_s.repeated(depth); };
    // Twice the limit is still read: the deepest node then lies at maxTreeDepth + 1. At 100,000
    // levels the parser gives up and shows the error page.
    const Ref document = parseXML(nested(2 * mirel::maxTreeDepth));
    const NodeImpl* deepest = document;
    while (deepest->lastChild())
        deepest = deepest->lastChild();
    EXPECT_EQ(deepest->depth(), mirel::maxTreeDepth + 1);

    EXPECT_EQ(textOf(parseXML(nested(100'000)), TagId::H1), "XML parsing error");
}

// A short document that names a long entity often enough would expand to more than the memory holds.
TEST(XMLTokenizer, BoundsWhatEntitiesExpandTo)
{
    // The entity e stands for 1000 characters and n for two times e, so 2000.
    const QString declarations = uR"(<!DOCTYPE r [<!ENTITY e "%1"><!ENTITY n "&e;&e;">]>)"_s.arg(u"x"_s.repeated(1000));
    const auto references = [](const char* name, qsizetype count) { return QString::fromLatin1(name).repeated(count); };
    // The smallest count of 1000-character references that is sure to pass the limit.
    const qsizetype tooMany = mirel::maxEntityText / 1000 + 1;

    // A hundred times e and n is 100 * (1000 + 2000) = 300,000 characters, which must be accepted,
    // as must the 1000 in the attribute.
    const Ref fine = parseXML(declarations + u"<r a=\"&e;\">"_s + references("&e;&n;", 100) + u"</r>"_s);
    EXPECT_EQ(childText(*fine->documentElement()).length(), 300 * 1000);
    EXPECT_EQ(fine->documentElement()->getAttribute(u"a"_s).length(), 1000u);

    // The same excess reached in four ways: in text, in an attribute value, through an entity made
    // of others, and through parameter entities inside a declaration.
    for (const QString& source : {
             declarations + u"<r>"_s + references("&e;", tooMany) + u"</r>"_s,
             declarations + u"<r a=\""_s + references("&e;", tooMany) + u"\"/>"_s,
             declarations + u"<r><a/>"_s + references("&n;", tooMany / 2 + 1) + u"</r>"_s,
             uR"(<!DOCTYPE r [<!ENTITY % p "%1"><!ENTITY e "%2">]><r/>)"_s.arg(
                 u"x"_s.repeated(1000), references("%p;", tooMany)),
         }) {
        const Ref document = parseXML(source);
        EXPECT_EQ(textOf(document, TagId::H1), "XML parsing error") << qPrintable(source.right(20));
    }
}

/*
 * Feeds small style sheets, selectors and media lists to the parser and compares the outcome as
 * text. The describe() overloads here flatten a selector, a selector list or a sheet into a
 * compact string and leave declarations to Test::describe, so several tests are just tables of
 * input and expected text. parseSheet() supplies the sheets. Other tests cover inserting and
 * deleting rules, what stays valid once an owner is released, and how text is normalised before
 * parsing.
 */
#include "mirel/css/cssimportruleimpl.h"
#include "mirel/css/cssscanner.h"
#include "mirel/css/cssstyleruleimpl.h"
#include "mirel/css/cssstylesheetimpl.h"
#include "mirel/css/selectorparser.h"
#include "mirel/css/stylesheetlistimpl.h"
#include "tests/mirel/css/csstext.h"
#include "tests/support/environment.h"
#include "vylcore/vstandarddirs.h"

#include <gtest/gtest.h>

using namespace DOM;
using namespace Qt::StringLiterals;

namespace {

struct Case {
    const char* text;
    const char* expected;
};

// The chain from the styled element outwards; "&" joins the conditions of one compound and "?" is an unknown name.
QString describe(const CSSSelector& selector)
{
    // Both tables are indexed by enumerator value, so their order has to follow SimpleSelector's.
    // MatchNone and MatchPseudo are handled before operators is read.
    constexpr const char* relations[] = { " ", ">", "+", "&" };
    constexpr const char* operators[] = { "", "=", "", "~=", "|=" };
    QString text;
    for (const SimpleSelector& simple : selector.chain) {
        text += simple.tag ? QString(tagName(*simple.tag)) : simple.unknownTag ? u"?"_s : u"*"_s;
        if (simple.match == SimpleSelector::MatchPseudo)
            text += u':' + simple.value;
        else if (simple.match != SimpleSelector::MatchNone)
            text += u'[' + QString(attrName(simple.attr)) + simple.attrName + operators[simple.match] + simple.value
                + u']';
        // The last link's relation is written too; it is a blank, which trimmed() removes.
        text += relations[simple.relation];
    }
    return text.trimmed();
}

// An empty list gives "", which is how the tables below spell a refused selector.
QString describe(const CSSSelectorList& selectors)
{
    QStringList texts;
    for (const CSSSelector& selector : selectors)
        texts.append(describe(selector));
    return texts.join(u',');
}

QString describe(const CSSStyleSheetImpl& sheet)
{
    QString text;
    for (const StyleBaseImpl* child : sheet.children()) {
        if (child->isImportRule()) {
            text += u'@' + static_cast<const CSSImportRuleImpl*>(child)->href().string() + u';';
        } else {
            // Whatever is not an import is cast unchecked, so a further kind of child would need
            // its own branch here.
            const auto* rule = static_cast<const CSSStyleRuleImpl*>(child);
            // The qualification is needed because the overloads in this namespace hide the one in
            // Test.
            text += describe(rule->selector()) + u'{' + ::Test::describe(*rule->style()) + u'}';
        }
    }
    return text;
}

// The sheet lives only as long as the returned Ref; a temporary lasts to the end of the full
// expression, which is enough for describe(*parseSheet(text)).
Ref<CSSStyleSheetImpl> parseSheet(const QString& text)
{
    const auto sheet = makeRef<CSSStyleSheetImpl>();
    sheet->parseString(text);
    return sheet;
}

} // namespace

TEST(CssSelectors, ParseIntoChains)
{
    // One malformed selector empties the whole list, as "h1, 5x" does, while an unknown element
    // such as foo is kept as "?". Chains run from right to left: "div > P.Note" starts at P. Each
    // further condition on an element is a link of its own, hence the "&*" pieces for
    // "a.x#id[HREF]".
    const Case cases[] = {
        { "div > P.Note", "P[CLASS~=Note]>DIV" },
        { "h1+h2 a:Hover, *", "A:hover H2+H1,*" },
        { "a.x#id[HREF]", "A[CLASS~=x]&*[ID=id]&*[HREF]" },
        { "[ title = 'a ]>b' ][lang|=en] b", "B *[TITLE=a ]>b]&*[LANG|=en]" },
        { "div[Data-X]", "DIV[data-x]" },
        { "h1, foo", "H1,?" },
        { "-x, _y", "?,?" },
        { "h1, 5x", "" },
        { "h1, -5x", "" },
        { "h1, --x", "" },
        { "h1, a[5]", "" },
        { "h1, .-5x", "" },
        { "h1, .--x", "" },
        { "h1, a:-5", "" },
        { "h1, a::-5", "" },
        { "h1, .-", "" },
        { ".\\-5x, .-\\-x, a::-x-y", "*[CLASS~=-5x],*[CLASS~=--x],A::-x-y" },
        { "#-5, .-x, ._x, a:-x", "*[ID=-5],*[CLASS~=-x],*[CLASS~=_x],A:-x" },
        { "a::before, li:nth-child(2n + 1)", "A::before,LI:nth-child(2n + 1)" },
        { "a >", "A" },
        { "h1, a[href^=x]", "" },
        { "a[href", "" },
        { "a[href=], b", "" },
        { "a[href=\"\"]", "A[HREF=]" },
        { "a[href]b", "" },
        { "p.a.1", "" },
        { "> a", "" },
        { "a,", "" },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(describe(mirel::parseSelector(QString::fromLatin1(text), nullptr)), expected) << text;
    // One id gives 0x10000, the class and the pseudo-class 0x100 each, and p gives 1; "*" adds
    // nothing.
    EXPECT_EQ(mirel::parseSelector(u"* > p#a.b:hover", nullptr).at(0).specificity(), 0x10201u);
}

TEST(CssSheet, DropsWhatItCannotReadAndGoesOn)
{
    // An '@' without a valid name after it does not start an at-rule, so the text up to the next
    // block is taken as a bad selector: "@1import" costs the a rule as well, whereas "@x y;" ends
    // at its semicolon. Braces inside strings don't close a block, a block still open at the end
    // of the text is dropped, and p{} leaves no rule.
    const Case cases[] = {
        { "/* a{ */ A.B { TOP : 1PX }b{top:2px;}", "A[CLASS~=B]{top:1px}B{top:2px}" },
        { "<!-- <!-- a{top:0} --> b{top:0} -->", "A{top:0px}B{top:0px}" },
        { "@media screen { p{top:0} } @font-face{x:y} @charset 'x'; a{top:0}", "A{top:0px}" },
        { "@x y; a{top:0} @z { { } } b{top:0}", "A{top:0px}B{top:0px}" },
        { "@1import \"x.css\"; a{top:0} b{top:0}", "B{top:0px}" },
        { "@ import url(x.css); a{top:0} @\\x y; b{top:0} @-x y; i{top:0} @", "B{top:0px}I{top:0px}" },
        { "@{a{top:0}} b{top:0} @-1 {} i{top:0}", "B{top:0px}I{top:0px}" },
        { "$ {top:0} p{} a{x:'}'; top:0}", "A{top:0px}" },
        { "a{x:\"\\\"}\\\"\"; TOP:0} b{TOP:0}", "A{top:0px}B{top:0px}" },
        { "a{top:0} b{top:0", "A{top:0px}" },
        { "a{top:0} b{x:'} i{top:0}", "A{top:0px}" },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(describe(*parseSheet(text)), expected) << text;
}

TEST(CssSheet, TakesOnlyLeadingImportsForTheScreen)
{
    // An import is kept if its media list is absent or includes screen, and only ahead of the
    // first rule. The semicolon inside "a;b" belongs to the string and does not end the import.
    const Case cases[] = {
        { "<!-- @import url(A.css); a{top:0}", "@A.css;A{top:0px}" },
        { "@IMPORT\"a;b\"; @import 'c' handheld, screen; @import url(d) print; @import;", "@a;b;@c;" },
        { "a{top:0} @import url(x) screen; b{top:0}", "A{top:0px}B{top:0px}" },
    };
    for (const auto& [text, expected] : cases) {
        const Ref<CSSStyleSheetImpl> sheet = parseSheet(text);
        EXPECT_EQ(describe(*sheet), expected) << text;
        EXPECT_FALSE(sheet->isLoading()) << "Without a loader there is nothing to wait for.";
    }
}

TEST(CssSheet, SurvivesEndlessNestingAndChains)
{
    constexpr int many = 200'000;
    // The 600,000 brackets are never closed; a parser that recursed for each one could exhaust the
    // stack.
    EXPECT_EQ(parseSheet(u"a{x:"_s + u"([{"_s.repeated(many))->length(), 0u);
    // The first link builds a chain of descendants, the second a single compound with many
    // conditions.
    for (const QString& link : { u" a"_s, u".a"_s }) {
        EXPECT_EQ(parseSheet(link.repeated(256) + "{top:0}")->length(), 1u);
        // Two rules go in and one is expected back: the oversized selector is refused and parsing
        // resumes at b.
        EXPECT_EQ(parseSheet(link.repeated(many) + "{top:0} b{top:0}")->length(), 1u);
    }
}

TEST(CssSheet, InsertsAndDeletesRules)
{
    int code = 0;
    const Ref<CSSStyleSheetImpl> sheet = parseSheet("a{top:0}");
    // Index 1 equals the current length, so this appends; the return value is the new rule's
    // index.
    EXPECT_EQ(sheet->insertRule(" B { TOP: /**/ 1PX }", 1, code), 1u);
    EXPECT_EQ(code, 0);
    // The sheet now holds two rules, so 2 would be the last valid position.
    sheet->insertRule("i{top:0}", 3, code);
    EXPECT_EQ(code, 1);
    // None of these yields a rule that can be inserted: nothing at all, an unclosed block, and an
    // import.
    for (const char* text : { "", "i{top:0", "@import 'x';" }) {
        sheet->insertRule(text, 0, code);
        EXPECT_EQ(code, 1000) << text;
    }

    // The Ref keeps the rule alive after its removal, so that its parent can still be read.
    const Ref<StyleBaseImpl> deleted = sheet->item(0);
    sheet->deleteRule(0, code);
    EXPECT_EQ(deleted->parent(), nullptr);
    // Wraps to 4294967295, far beyond the one remaining rule. The code still held something other
    // than 1 before the failed insertions were done, so the final text also confirms that failed
    // calls changed nothing.
    sheet->deleteRule(uint32_t(-1), code);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(describe(*sheet), "B{top:1px}");
}

TEST(CssSheet, RulesAndDeclarationsOutliveTheirContainers)
{
    Ref<CSSStyleSheetImpl> sheet = parseSheet("@import 'x.css'; a{top:0}");
    const Ref<CSSStyleSheetImpl> imported = static_cast<CSSImportRuleImpl*>(sheet->item(0))->styleSheet();
    Ref<CSSStyleRuleImpl> rule = static_cast<CSSStyleRuleImpl*>(sheet->item(1));
    const Ref<CSSStyleDeclarationImpl> declaration = rule->style();
    ASSERT_TRUE(imported);
    // Drops the only reference to the sheet; the Refs taken above keep the children but not their
    // owner. Back pointers must be cleared by then, or the calls below would follow dangling ones.
    sheet = nullptr;
    EXPECT_EQ(imported->ownerRule(), nullptr);
    // Must cope with having no owner rule to report to.
    imported->checkLoaded();
    EXPECT_EQ(rule->parentStyleSheet(), nullptr);
    rule = nullptr;
    EXPECT_EQ(declaration->parentRule(), nullptr);
    EXPECT_TRUE(declaration->baseUrl().isNull());
}

TEST(CssSheetList, HidesImplicitSheets)
{
    const auto hidden = makeRef<CSSStyleSheetImpl>(nullptr, DOMString(), true);
    const auto shown = makeRef<CSSStyleSheetImpl>();
    StyleSheetListImpl list;
    // The sheet added twice is counted once, and the implicit one (third constructor argument
    // true) not at all.
    for (StyleSheetImpl* sheet : { hidden, shown, shown })
        list.add(sheet);
    EXPECT_EQ(list.length(), 1u);
    EXPECT_EQ(list.item(0), shown.get());
    EXPECT_EQ(list.item(1), nullptr);
}

TEST(CssMediaList, ReadsAndWritesCommaSeparatedText)
{
    MediaListImpl media;
    EXPECT_TRUE(media.mediaText().isNull());
    // The empty piece between ",," is skipped, but the blank one is kept as an empty entry, making
    // four. del() then removes just the first "screen", leaving three, so item(3) is past the end.
    media.setMediaText(" screen ,,print, ,screen");
    media.del("screen");
    EXPECT_EQ(media.mediaText().string(), "print, , screen");
    EXPECT_TRUE(media.item(3).isNull());
}

TEST(CssDefaultSheet, NothingOfItIsDropped)
{
    // The leading :: is required: inside a test body, plain Test means the gtest base class.
    const QString text = QString::fromLatin1(::Test::readFile(locate("data", "mirel/css/html4.css")));
    const QString normalised = mirel::preprocess(text, mirel::CSSText::Sheet);
    // Each '}' is taken as the end of one rule, so the count holds only while the sheet has no
    // nested blocks, no empty rules and no braces in strings.
    const QStringList rules = normalised.trimmed().split(u'}', Qt::SkipEmptyParts);
    const Ref<CSSStyleSheetImpl> sheet = parseSheet(text);
    // Without this floor an empty text would pass, with 0 rules on both sides.
    ASSERT_GT(rules.size(), 30);
    ASSERT_EQ(sheet->length(), uint32_t(rules.size()));
    EXPECT_FALSE(describe(*sheet).contains(u'?')) << "A selector has an unknown element name.";

    // A shorthand ignores the words that it cannot place, so its last word must make a difference too.
    const auto entriesOf = [](const QString& declaration) { return describe(*parseSheet("a{" + declaration + "}")); };
    for (const QString& rule : rules) {
        for (const QString& declaration : rule.section(u'{', 1).trimmed().split(u';', Qt::SkipEmptyParts)) {
            EXPECT_NE(entriesOf(declaration), "") << declaration;
            // section(u' ', 0, -2) cuts off the last word, so "top: 1px" is compared with "top:".
            EXPECT_NE(entriesOf(declaration), entriesOf(declaration.section(u' ', 0, -2))) << declaration;
        }
    }
}

// The blank that ends a hex escape is part of a selector's name; declarations are normalised as any other text.
TEST(CssText, KeepsTheBlankAfterAHexEscapeInSelectors)
{
    // In ".x\31  p" the first blank ends the escape and the second is the descendant combinator,
    // so both must stay; with one blank, p would belong to the class name. A CR LF pair counts as
    // a single blank. In a declaration the same two blanks shrink to one.
    const struct {
        const char *text, *normalised;
        mirel::CSSText kind;
    } cases[] = {
        { ".x\\31  p{ Font-Family: \\41  B }", ".x\\31  p{font-family: \\41 b } ", mirel::CSSText::Sheet },
        { ".x\\31\r\n\tp, .y\\31\tp{}", ".x\\31  p, .y\\31 p{} ", mirel::CSSText::Sheet },
        { ".x\\31 p, .y\\ \tp", ".x\\31 p, .y\\  p", mirel::CSSText::Sheet },
        { "A: \\31  B", "a: \\31 b", mirel::CSSText::Declarations },
    };
    for (const auto& test : cases)
        EXPECT_EQ(mirel::preprocess(QString::fromLatin1(test.text), test.kind), QString::fromLatin1(test.normalised))
            << test.text;
}

// The handles of sheets, rules, declarations and values.
#include "mirel/css/cssimportruleimpl.h"
#include "mirel/css/cssprimitivevalueimpl.h"
#include "mirel/dom-api/abstractview.h"
#include "mirel/dom-api/cssrule.h"
#include "mirel/dom-api/cssvalue.h"
#include "mirel/rendering/renderstyle.h"
#include "tests/support/handles.h"
#include "tests/support/page.h"

#include <gtest/gtest.h>

using namespace DOM;
using namespace Qt::StringLiterals;
using Test::textOf;

namespace {

CSSStyleSheet sheetOf(const Node& owner)
{
    return LinkStyle(owner).sheet();
}

// The cast is not checked, so the index must name an existing rule. The result is the general
// handle, which the tests narrow by assigning it to a specific one.
CSSRule ruleOf(const CSSStyleSheet& sheet, uint32_t index)
{
    return static_cast<CSSRuleImpl*>(sheet.handle()->item(index));
}

// The document has to be updated first, or the style read would date from before the change. The
// element must be rendered, because its style is dereferenced.
QString colorOf(const ::Test::Page& page, const char* id)
{
    page.document()->updateRendering();
    return page.element(id)->style()->color().name();
}

} // namespace

TEST(CSSHandles, DeclarationsTakeNamesInAnyCaseAndRestyle)
{
    const ::Test::Page page(u"<p id=p>x"_s);
    const CSSStyleDeclaration style = Element(page.element("p")).style();
    // The handle takes names and priorities in any case. The unknown name in the next call is
    // ignored without an exception, so the length stays 1.
    style.setProperty("COLOR", "red", "IMPORTANT");
    style.setProperty("no-such-thing", "red", "");
    EXPECT_EQ(style.length(), 1u);
    EXPECT_EQ(textOf(style.getPropertyPriority("Color")), "important");
    EXPECT_EQ(textOf(style.getPropertyValue("Color")), "#ff0000");
    EXPECT_EQ(colorOf(page, "p"), "#ff0000");

    const RGBColor color = CSSPrimitiveValue(style.getPropertyCSSValue("Color")).getRGBColorValue();
    EXPECT_EQ(color.red().getFloatValue(CSS_DIMENSION), 255);
    EXPECT_EQ(color.blue().getFloatValue(CSS_DIMENSION), 0);

    EXPECT_EQ(textOf(style.removeProperty("Color")), "#ff0000");
    EXPECT_TRUE(style.getPropertyValue("color").isNull());
    EXPECT_EQ(colorOf(page, "p"), "#000000");
}

TEST(CSSHandles, EditingASheetRestylesThePageOrThrows)
{
    const ::Test::Page page(u"<style id=s> </style><p id=p>x"_s);
    const CSSStyleSheet sheet = sheetOf(page.element("s"));
    // Text that is no rule is a CSS error, while an index past the end is a DOM one. The sheet
    // holds no rules yet, so position 1 is already too far for inserting and 0 for deleting. A
    // null handle ignores the call.
    EXPECT_THROWN(sheet.insertRule("garbage", 0), "CSS 0");
    EXPECT_THROWN(sheet.insertRule("p{color:red}", 1), "DOM 1");
    EXPECT_THROWN(sheet.deleteRule(0), "DOM 1");
    EXPECT_THROWN(CSSStyleSheet().deleteRule(0), "nothing");

    EXPECT_EQ(sheet.insertRule("p{color:blue}", 0), 0u);
    EXPECT_EQ(colorOf(page, "p"), "#0000ff");
    sheet.deleteRule(0);
    EXPECT_EQ(colorOf(page, "p"), "#000000");
}

TEST(CSSHandles, RulesNarrowByTypeAndKnowTheirPlace)
{
    ::Test::writeFile(u"a.css"_s, "b{top:0}");
    const ::Test::Page page(u"<style id=s>@import 'a.css'; p{top:0}</style>x"_s);
    const CSSStyleSheet sheet = sheetOf(page.element("s"));
    // Assigning the general rule to a specific handle narrows it. The handle is null if the rule
    // is of another type, as checked below for the import taken as a style rule.
    const CSSImportRule import = ruleOf(sheet, 0);
    const CSSStyleRule rule = ruleOf(sheet, 1);
    EXPECT_EQ(textOf(import.href()), "a.css");
    EXPECT_TRUE(import.styleSheet().ownerRule() == import);
    EXPECT_TRUE(rule.parentStyleSheet() == sheet);
    EXPECT_TRUE(rule.style().parentRule() == rule);
    EXPECT_TRUE(CSSStyleRule(import).isNull());
    EXPECT_TRUE(CSSUnknownRule(rule).isNull());

    // The rule lives on through its handle after deletion, but no longer names a sheet.
    sheet.deleteRule(1);
    EXPECT_TRUE(rule.parentStyleSheet().isNull());
}

TEST(CSSHandles, OnlyHTMLElementsHaveLinkedSheets)
{
    ::Test::writeFile(u"a.css"_s, "b{top:0}");
    const ::Test::Page page(u"<link id=l rel=stylesheet href=a.css><p id=p>x"_s);
    // Both ways to the sheet must lead to the same object: from its link element and from the list
    // of the document.
    EXPECT_TRUE(sheetOf(page.element("l")) == DocumentStyle(page.document()).styleSheets().item(0));
    EXPECT_TRUE(sheetOf(page.element("l")).ownerNode() == Node(page.element("l")));
    EXPECT_TRUE(LinkStyle(page.element("p")).isNull());

    const Document xml;
    // An element named "link" does not count here, since the plain document creates no HTML
    // element for it.
    EXPECT_TRUE(LinkStyle(xml.createElement("link")).isNull());
}

TEST(CSSHandles, ValuesKeepTheirKindAndUnit)
{
    // Reading wants the exact unit: 12px is not converted to points but throws. Writing may change
    // the unit, as the last step does. Questions for another kind of value, such as a rectangle or
    // a colour, give an empty answer instead of an exception.
    const CSSPrimitiveValue value = makeRef<CSSPrimitiveValueImpl>(12.f, CSS_PX);
    EXPECT_EQ(value.getFloatValue(CSS_PX), 12);
    EXPECT_THROWN(value.getFloatValue(CSS_PT), "CSS 0");
    EXPECT_THROWN(value.setStringValue(CSS_STRING, "a"), "CSS 0");
    EXPECT_THROWN(CSSPrimitiveValue().getFloatValue(CSS_PT), "nothing");
    EXPECT_TRUE(value.getRectValue().isNull());
    EXPECT_FALSE(value.getRGBColorValue().color().isValid());
    EXPECT_TRUE(CSSValueList(value).isNull());
    value.setFloatValue(CSS_PT, 3);
    EXPECT_EQ(textOf(value.cssText()), "3pt");
}

TEST(CSSHandles, OutliveTheirDocument)
{
    auto page = std::make_unique<::Test::Page>(u"<style id=s>p{top:0}</style><p id=p>x"_s);
    const Element element = page->element("p");
    const CSSStyleDeclaration style = element.style();
    const CSSStyleSheet sheet = sheetOf(page->element("s"));
    const AbstractView view = Document(page->document()).defaultView();
    // Destroys the page while the handles still hold their objects. Links back to the document
    // must read as null from here on.
    page.reset();

    EXPECT_TRUE(element.ownerDocument().isNull());
    EXPECT_TRUE(sheet.ownerNode().isNull());
    EXPECT_TRUE(view.document().isNull());
    // Parsing must work without a document too, even for a relative address that has no base left.
    style.setProperty("background", "url(a.png) red", "");
    EXPECT_EQ(textOf(style.getPropertyValue("background-color")), "#ff0000");
}

// Styles, sheets, rules and values as scripts see them.
#include "mirel/css/cssprimitivevalueimpl.h"
#include "mirel/css/cssruleimpl.h"
#include "mirel/css/cssstylesheetimpl.h"
#include "mirel/ecma/oxa_css_rules.h"
#include "mirel/ecma/oxa_css_values.h"
#include "mirel/ecma/oxa_page.h"
#include "oxa/oxa.h"
#include "tests/support/scriptedpage.h"

#include <functional>

using namespace Qt::StringLiterals;
using namespace Test;
using DOM::makeRef;

namespace {

// The body has no margin and the div is 50 pixels high, so the point (20, 20) that tests sample
// lies in the div. The one sheet starts with one rule, and d and sheet are globals for the rows
// below.
const QString sample = u"<style id=s>b { top: 0 }</style><body style='margin: 0'><div id=d style='height: 50px'></div>"
                       "<script>var d = document.getElementById('d'), sheet = document.styleSheets[0]</script>"_s;

// Gives scripts an object that no property of the page leads to.
void expose(const Page& page, const char* name, const std::function<Oxa::OxaO()>& wrap)
{
    const Oxa::ScriptPage& scripts = Oxa::ScriptPage::of(page.part());
    // Made before wrap() is called, so that the wrapper is both made and stored within the entry.
    const Oxa::Entry entry(scripts.interpreter());
    scripts.globalObject()->put(name, wrap());
}

} // namespace

TEST(ScriptedStyle, ChangesWhatIsPainted)
{
    const ScriptedPage page(sample);
    // The rows run in order on one page, so each starts from what the earlier ones left. Writing
    // pixelLeft sets left to 10px, but the name does not read back.
    page.expect({
        { "d.style.backgroundColor = '#00ff00'; d.style.getPropertyValue('background-color')", "#00ff00" },
        { "d.style.pixelLeft = 10; [d.style.left, typeof d.style.pixelLeft]", "10px,undefined" },
    });
    EXPECT_EQ(page.pixel(20, 20), "#00ff00");
    // An empty string removes the declaration, so the value reads null and the pixel turns white
    // again.
    EXPECT_EQ(page.eval("d.style.backgroundColor = ''; d.style.getPropertyValue('background-color')"), "null");
    EXPECT_EQ(page.pixel(20, 20), "#ffffff");
}

TEST(ScriptedStyle, HoldsOnlyCSSProperties)
{
    // A known property is in the style even while unset, and an unknown one is not kept. Length
    // stays 1, for the height from the attribute, whatever is assigned. A value whose toString
    // throws must leave height at 50px.
    ScriptedPage(sample).expect({
        { "[d.style === d.style, d.style]", "true,[object CSSStyleDeclaration]" },
        { "d.style.foo = 1; d.style.length = 3; [typeof d.style.foo, d.style.length]", "undefined,1" },
        { "['zIndex' in d.style, typeof d.style.zIndex, 'fooBar' in d.style]", "true,undefined,false" },
        { "d.style.setProperty('z-index', 2, 'important'); d.style.getPropertyPriority('z-index')", "important" },
        { "d.style.getPropertyValue('zIndex')", "null" },
        { "d.style.removeProperty('z-index')", "2" },
        { "d.style.height = { toString: function () { throw 'no' } }", "throws no" },
        { "d.style.height", "50px" },
        { "d.style[0]", "null" },
        { "document.defaultView.getComputedStyle(d, '')", "null" },
    });
}

TEST(ScriptedStyle, OutlivesItsPage)
{
    const ScriptedPage keeper(u"x"_s);
    ScriptedPage shown(sample);
    // The array is made in the shown page and put among the keeper's globals, so it can still be
    // reached after two loads have replaced the page that it came from.
    expose(keeper, "kept", [&] {
        shown.eval("var kept = [d.style, sheet, document.styleSheets, document.createTreeWalker(d, 1)]");
        return Oxa::ScriptPage::of(shown.part()).globalObject()->get("kept");
    });
    shown.load(sample);
    shown.load(sample);
    // The style still parses, the sheet has lost its owner but takes a rule behind its first, and
    // the walker still stands on its div.
    keeper.expect({
        { "kept[0].background = 'url(a.png) red'; kept[0].backgroundColor", "#ff0000" },
        { "[kept[1].ownerNode === null, kept[1].insertRule('p { top: 0 }', 1)]", "true,1" },
        { "kept[2].item(5)", "null" },
        { "[kept[3].nextNode() === null, kept[3].currentNode.nodeName]", "true,DIV" },
    });
}

TEST(ScriptedSheets, AreListedAndEdited)
{
    const ScriptedPage page(sample);
    // A non-empty string counts as true, so 'false' disables the sheet. The thrown numbers are
    // exception codes: 0 for text that does not parse, 1 for an index out of range, as in the
    // second deletion from a sheet of one rule.
    page.expect({
        { "[sheet, sheet.type, sheet.ownerNode.nodeName]", "[object CSSStyleSheet],text/css,STYLE" },
        { "[document.styleSheets.length, document.styleSheets.item(0) === sheet]", "1,true" },
        { "document.styleSheets[99]", "null" },
        { "sheet.disabled = 'false'; sheet.disabled", "true" },
        { "sheet.insertRule('garbage', 0)", "throws 0" },
        { "sheet.insertRule('p { top: 0 }', -1)", "throws 1" },
        { "sheet.deleteRule(0); sheet.deleteRule(0)", "throws 1" },
        { "sheet.insertRule('div { background: blue }', 0)", "0" },
    });
    EXPECT_EQ(page.pixel(20, 20), "#0000ff");
}

TEST(ScriptedSheets, AKeptListFollowsTheDocument)
{
    // Text added to the STYLE element gives it a new sheet: the list shows that one, while the old
    // sheet's owner is null. Taking the element out and putting it back changes the length of the
    // same list object.
    ScriptedPage(sample).expect({
        { "var list = document.styleSheets, s = sheet.ownerNode, head = s.parentNode; list.length", "1" },
        { "s.appendChild(document.createTextNode('i { top: 0 }')); list[0].ownerNode === s", "true" },
        { "sheet.ownerNode", "null" },
        { "head.removeChild(s); list.length", "0" },
        { "head.appendChild(s); list.length", "1" },
    });
}

TEST(ScriptedSheets, RulesHaveTheMembersOfTheirType)
{
    const ScriptedPage page(u"x"_s);
    expose(page, "charset", [] { return Oxa::getDOMCSSRule(makeRef<DOM::CSSCharsetRuleImpl>()); });
    expose(page, "rule", [] { return Oxa::getDOMCSSRule(makeRef<DOM::CSSMediaRuleImpl>()); });
    expose(page, "media", [] { return Oxa::getDOMMediaList(makeRef<DOM::MediaListImpl>()); });
    // Kept to the end of the test because the rows ask its two rules for their parent sheet.
    const auto owner = makeRef<DOM::CSSStyleSheetImpl>();
    owner->parseString("@import 'a.css'; p { top: 1px }");
    for (const auto& [name, index] : { std::pair("first", 0), std::pair("second", 1) }) {
        const DOM::CSSRule rule = static_cast<DOM::CSSRuleImpl*>(owner->item(index));
        expose(page, name, [&] { return Oxa::getDOMCSSRule(rule); });
    }
    expose(page, "CSSRule", Oxa::getCSSRulePrototype);
    // A member that a rule's type lacks reads as undefined, and a number assigned to encoding
    // comes back as a string. The media list goes from screen, print to print, tv, so index 2 is
    // past its end.
    page.expect({
        { "charset.encoding = 8; [typeof charset.encoding, typeof charset.insertRule]", "string,undefined" },
        { "[rule.type == CSSRule.MEDIA_RULE, rule.insertRule('a', 1), typeof rule.encoding]", "true,0,undefined" },
        { "[first.href, first.styleSheet.ownerRule === first, typeof first.style]", "a.css,true,undefined" },
        { "[second.style.top, second.parentStyleSheet === first.parentStyleSheet]", "1px,true" },
        { "media.mediaText = 'screen ,  print'; media.appendMedium('tv'); media.deleteMedium('screen')", "undefined" },
        { "[media.length, media[0], media.item(1), media[2] === null]", "2,print,tv,true" },
    });
}

TEST(ScriptedValues, HaveTheMembersOfTheirKind)
{
    const auto length = makeRef<DOM::CSSPrimitiveValueImpl>(12.f, DOM::CSS_PX);
    // The order of the appends gives the indexes used below: length, colour, rectangle, counter,
    // inherit.
    const auto list = makeRef<DOM::CSSValueListImpl>();
    list->append(length);
    list->append(makeRef<DOM::CSSPrimitiveValueImpl>(QColor(1, 2, 3)));
    // The right side is the same object as the first item, so the row that compares them shows
    // that a value has one script object however it is reached.
    list->append(makeRef<DOM::CSSPrimitiveValueImpl>(new DOM::RectImpl(nullptr, length, nullptr, nullptr)));
    list->append(makeRef<DOM::CSSPrimitiveValueImpl>(new DOM::CounterImpl("n", "disc", ".")));
    list->append(makeRef<DOM::CSSInheritedValueImpl>());

    const ScriptedPage page(u"x"_s);
    expose(page, "list", [&] { return Oxa::getDOMCSSValue(list); });
    expose(page, "units", Oxa::getCSSPrimitiveValuePrototype);
    page.expect({
        { "[list.length, list.cssValueType == units.CSS_VALUE_LIST, list[5] === null]", "5,true,true" },
        { "list[0].cssText = 'a'; [list[0].getFloatValue(units.CSS_PX), typeof list[0].cssText]", "12,undefined" },
        { "list[0].getFloatValue(units.CSS_PT)", "throws 0" },
        { "list[1].getRGBColorValue().green.getFloatValue(units.CSS_DIMENSION)", "2" },
        { "list[2].getRectValue().right === list.item(0)", "true" },
        { "list[3].getCounterValue().listStyle", "disc" },
        { "list[4].cssText", "inherit" },
    });
}

/*
 * Gives scripts the style declarations and style sheets of the DOM, through tables of members. A
 * name that is not in a declaration's table is turned from its script spelling into a CSS property
 * name and looked up in the declaration. Writes to a style or to the rules of a sheet run as
 * callbacks, so that the growth they cause can be counted against a node or a document first. An
 * inserted rule's weight is noted on the rule and added to its top sheet, and deleting the rule
 * takes it off again.
 */
#include "mirel/ecma/oxa_css.h"

#include "mirel/css/cssruleimpl.h"
#include "mirel/css/cssstyledeclarationimpl.h"
#include "mirel/css/cssstylesheetimpl.h"
#include "mirel/css/stylesheetlistimpl.h"
#include "mirel/ecma/oxa_css_rules.h"
#include "mirel/ecma/oxa_dom.h"
#include "mirel/ecma/oxa_html.h"
#include "mirel/ecma/oxa_page.h"
#include "mirel/ecma/oxa_tablewrapper.h"
#include "mirel/mirel_part.h"

namespace Oxa {

namespace {

using DOM::CSSStyleDeclaration;
using DOM::CSSStyleSheet;
using DOM::DOMString;
using DOM::StyleSheet;
using DOM::StyleSheetList;

// "borderTopWidth" gives "border-top-width".
QString jsNameToProp(const UString& name)
{
    const QString scriptName = name.qstring();
    QString cssName;
    for (const QChar character : scriptName) {
        // A capital in first place gets no hyphen: "Color" gives "color", not "-color".
        if (character >= u'A' && character <= u'Z' && !cssName.isEmpty())
            cssName += u'-';
        cssName += character;
    }
    return cssName.toLower();
}

// Scripts are not given value objects.
void getPropertyCSSValue(const CSSStyleDeclaration&, const DOMString&) {}

// What a script sets in an element's own style counts against its page's allowance, as its attributes do; the style of
// a rule belongs to no element.
void changeStyle(const CSSStyleDeclaration& style, qsizetype growth, const std::function<void()>& change)
{
    // A null handle counts as having no node, so the change still runs, but uncounted.
    if (DOM::NodeImpl* node = style.handle() ? style.handle()->node() : nullptr)
        countScriptChange(node, growth, change);
    else
        change();
}

void setProperty(
    const CSSStyleDeclaration& style, const DOMString& name, const DOMString& value, const DOMString& priority)
{
    // Only the length of the value counts as growth, not that of the name or the priority.
    changeStyle(style, value.length(), [&] { style.setProperty(name, value, priority); });
}

DOMString removeProperty(const CSSStyleDeclaration& style, const DOMString& name)
{
    // Filled in by the callback, since changeStyle() itself returns nothing.
    DOMString removed;
    changeStyle(style, 0, [&] { removed = style.removeProperty(name); });
    return removed;
}

const Interface declarationMembers("CSSStyleDeclaration", nullptr,
    {
        property<&CSSStyleDeclaration::cssText, &CSSStyleDeclaration::setCssText>("cssText"),
        property<&CSSStyleDeclaration::length>("length"),
        method<&CSSStyleDeclaration::getPropertyValue>("getPropertyValue"),
        method<getPropertyCSSValue>("getPropertyCSSValue"),
        method<removeProperty>("removeProperty"),
        method<&CSSStyleDeclaration::getPropertyPriority>("getPropertyPriority"),
        method<setProperty>("setProperty"),
        method<&CSSStyleDeclaration::item>("item"),
    });

// Every CSS property is also a property of this object, and nothing else can be stored in it.
class DOMCSSStyleDeclaration final : public TableWrapper<CSSStyleDeclaration, declarationMembers> {
public:
    using TableWrapper::TableWrapper;

private:
    OxaO tryGet(const Identifier& name) const override;
    void tryPut(const Identifier& name, const OxaO& value) override;
    bool tryHasProperty(const Identifier& name, bool recursive) const override;
};

OxaO DOMCSSStyleDeclaration::tryGet(const Identifier& name) const
{
    // The table comes first, so that "length" or "item" is not taken for a CSS property.
    if (const Member* member = interface().find(name))
        return getMember(*member);
    // Answered here, or the name would go on to be looked up as the property "parent-rule".
    if (name == "parentRule")
        return Undefined();
    // An index gives the name of a property and not its value, just as item() does.
    if (const auto index = listIndex(name))
        return getString(handle().item(*index));
    const DOMString text = handle().getPropertyValue(jsNameToProp(name.ustring()));
    // Only a null text falls through to the engine's own lookup. An empty text that is not null
    // reaches the script as "".
    return text.isNull() ? Imp::get(name) : getString(text);
}

void DOMCSSStyleDeclaration::tryPut(const Identifier& name, const OxaO& value)
{
    // "cssText" is the one row with a setter. Other names go on as CSS property names, even those
    // that the table can read.
    if (putMember(name, value))
        return;
    // The conversion can run script, which may throw. Leaving at once then keeps the old value,
    // which the removal below would have dropped.
    QString text = fromScript<QString>(value);
    if (hadException())
        return;

    QString cssName = jsNameToProp(name.ustring());
    // Setting "pixelTop" to 10 arrives as "pixel-top" and "10", and goes on as "top" and "10px".
    if (constexpr QStringView prefix = u"pixel-"; cssName.startsWith(prefix)) {
        cssName.remove(0, prefix.size());
        text += u"px";
    }
    // Removal and setting are one change, counted once by the length of the new text with any "px"
    // added. Empty text only removes the property.
    changeStyle(handle(), text.size(), [&] {
        handle().removeProperty(cssName);
        if (!text.isEmpty())
            handle().setProperty(cssName, text, "");
    });
}

bool DOMCSSStyleDeclaration::tryHasProperty(const Identifier& name, bool recursive) const
{
    // Holds for each property name that the CSS code knows, whether or not this declaration sets
    // it, so scripts can test what is supported.
    return DOM::getPropertyID(jsNameToProp(name.ustring())) != DOM::CSSProperty::Invalid
        || DOMObject::tryHasProperty(name, recursive);
}

const Interface sheetMembers("StyleSheet", nullptr,
    {
        property<&StyleSheet::type>("type"),
        property<&StyleSheet::disabled, &StyleSheet::setDisabled>("disabled"),
        property<&StyleSheet::ownerNode>("ownerNode"),
        property<&StyleSheet::parentStyleSheet>("parentStyleSheet"),
        property<&StyleSheet::href>("href"),
        property<&StyleSheet::title>("title"),
    });

// The sheet that holds this one through the sheets that import it, whose owner node bears what scripts insert.
DOM::CSSStyleSheetImpl* topSheet(DOM::CSSStyleSheetImpl* sheet)
{
    // Say a node owns sheet A, A imports B, and B imports C. From C the loop steps through C's
    // import rule to B, then to A, where the owner node ends it. If an import rule is missing or
    // belongs to no sheet, the sheet reached so far is returned without an owner node, so callers
    // must test for one. Null gives null.
    while (sheet && !sheet->ownerNode()) {
        DOM::CSSRuleImpl* import = sheet->ownerRule();
        if (!import || !import->parentStyleSheet())
            break;
        sheet = import->parentStyleSheet();
    }
    return sheet;
}

// The rules that a script inserts into a sheet weigh on the node that owns it, as its attributes do, until the script
// deletes them or the sheet is replaced. A sheet that its node has let go of holds them for the running page.
void changeRules(const CSSStyleSheet& sheet, qsizetype growth, const std::function<void()>& change)
{
    DOM::CSSStyleSheetImpl* top = topSheet(sheet.handle());
    if (DOM::NodeImpl* owner = top ? top->ownerNode() : nullptr)
        return countScriptChange(owner, growth, change);
    const MirelPart* part = ScriptPage::active() ? ScriptPage::active()->part() : nullptr;
    DOM::DocumentImpl* document = part ? part->xmlDocImpl() : nullptr;
    // Without a running page, a part or a document there is nothing to count against, and the
    // change runs. If admitScriptText() refuses, the change is skipped and nothing is raised here.
    if (!document || admitScriptText(*document, growth))
        change();
}

uint32_t insertRule(const CSSStyleSheet& sheet, const DOMString& text, uint32_t index)
{
    // Stays 0 when changeRules() does not run the change.
    uint32_t inserted = 0;
    changeRules(sheet, text.length(), [&] {
        // Text that is no rule, or a bad index, throws.
        inserted = sheet.insertRule(text, index);
        // This comes after the insertion, so that a throw leaves the weights as they were. The
        // rule keeps its own share, for deleteRule() to take back, and the top sheet keeps the
        // sum.
        if (DOM::CSSStyleSheetImpl* top = topSheet(sheet.handle()); top && top->ownerNode()) {
            static_cast<DOM::CSSRuleImpl*>(sheet.handle()->item(inserted))->setScriptWeight(text.length());
            top->setScriptWeight(top->scriptWeight() + text.length());
        }
    });
    return inserted;
}

void deleteRule(const CSSStyleSheet& sheet, uint32_t index)
{
    changeRules(sheet, 0, [&] {
        // The weight has to be read before the deletion, after which the rule may be gone. An
        // index without a rule gives weight 0, and the DOM call below deals with it.
        auto* rule = sheet.handle() ? static_cast<DOM::CSSRuleImpl*>(sheet.handle()->item(index)) : nullptr;
        const qsizetype weight = rule ? rule->scriptWeight() : 0;
        sheet.deleteRule(index);
        // With a sum of 120, deleting a rule of weight 50 leaves 70. The sum is held at zero or
        // above, and a rule without weight leaves it alone.
        if (DOM::CSSStyleSheetImpl* top = topSheet(sheet.handle()); top && weight)
            top->setScriptWeight(std::max<qsizetype>(0, top->scriptWeight() - weight));
    });
}

// These rows take a CSSStyleSheet although the wrapper holds a StyleSheet, so the table fits only
// sheets that pass the test in getDOMStyleSheet().
const Interface cssSheetMembers("CSSStyleSheet", &sheetMembers,
    {
        property<&CSSStyleSheet::ownerRule>("ownerRule"),
        property<&CSSStyleSheet::cssRules>("cssRules"),
        method<insertRule>("insertRule"),
        method<deleteRule>("deleteRule"),
    });

const Interface sheetListMembers("StyleSheetList", nullptr,
    {
        property<&StyleSheetList::length>("length"),
        method<&StyleSheetList::item>("item"),
    });

using DOMStyleSheet = TableWrapper<StyleSheet, sheetMembers>;
using DOMCSSStyleSheet = TableWrapper<StyleSheet, cssSheetMembers>;
using DOMStyleSheetList = ListWrapper<StyleSheetList, sheetListMembers>;

} // namespace

OxaO getDOMCSSStyleDeclaration(const CSSStyleDeclaration& declaration)
{
    return cachedWrapper<DOMCSSStyleDeclaration>(declaration);
}

OxaO getDOMStyleSheet(const StyleSheet& sheet)
{
    // The kind matters only when the wrapper is first made. Later calls find it in the cache by
    // the address of the sheet, whichever branch they take.
    return sheet.isCSSStyleSheet() ? cachedWrapper<DOMCSSStyleSheet>(sheet) : cachedWrapper<DOMStyleSheet>(sheet);
}

OxaO getDOMStyleSheetList(const StyleSheetList& list)
{
    return cachedWrapper<DOMStyleSheetList>(list);
}

} // namespace Oxa

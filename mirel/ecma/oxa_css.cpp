#include "mirel/ecma/oxa_css.h"

#include "mirel/css/cssruleimpl.h"
#include "mirel/css/cssstyledeclarationimpl.h"
#include "mirel/css/cssstylesheetimpl.h"
#include "mirel/css/stylesheetlistimpl.h"
#include "mirel/ecma/oxa_css_rules.h"
#include "mirel/ecma/oxa_dom.h"
#include "mirel/ecma/oxa_html.h"
#include "mirel/ecma/oxa_tablewrapper.h"

#include <QScopeGuard>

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
    if (DOM::NodeImpl* node = style.handle() ? style.handle()->node() : nullptr)
        countScriptChange(node, growth, change);
    else
        change();
}

void setProperty(
    const CSSStyleDeclaration& style, const DOMString& name, const DOMString& value, const DOMString& priority)
{
    changeStyle(style, value.length(), [&] { style.setProperty(name, value, priority); });
}

DOMString removeProperty(const CSSStyleDeclaration& style, const DOMString& name)
{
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
    if (const Member* member = interface().find(name))
        return getMember(*member);
    if (name == "parentRule")
        return Undefined();
    if (const auto index = listIndex(name))
        return getString(handle().item(*index));
    const DOMString text = handle().getPropertyValue(jsNameToProp(name.ustring()));
    return text.isNull() ? Imp::get(name) : getString(text);
}

void DOMCSSStyleDeclaration::tryPut(const Identifier& name, const OxaO& value)
{
    if (putMember(name, value))
        return;
    QString text = fromScript<QString>(value);
    if (hadException())
        return;

    QString cssName = jsNameToProp(name.ustring());
    if (constexpr QStringView prefix = u"pixel-"; cssName.startsWith(prefix)) {
        cssName.remove(0, prefix.size());
        text += u"px";
    }
    changeStyle(handle(), text.size(), [&] {
        handle().removeProperty(cssName);
        if (!text.isEmpty())
            handle().setProperty(cssName, text, "");
    });
}

bool DOMCSSStyleDeclaration::tryHasProperty(const Identifier& name, bool recursive) const
{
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

// The document whose sheet this is, through the sheets that import it.
DOM::DocumentImpl* documentOf(const CSSStyleSheet& sheet)
{
    for (DOM::CSSStyleSheetImpl* top = sheet.handle(); top;) {
        if (DOM::DocumentImpl* document = top->doc())
            return document;
        DOM::CSSRuleImpl* import = top->ownerRule();
        top = import ? import->parentStyleSheet() : nullptr;
    }
    return nullptr;
}

// The rules that a script inserts into a sheet of a document count against its page's allowance, as the text that it
// puts into the document does, until it deletes them again.
uint32_t insertRule(const CSSStyleSheet& sheet, const DOMString& text, uint32_t index)
{
    DOM::DocumentImpl* document = documentOf(sheet);
    if (document && !admitScriptText(*document, text.length()))
        return 0;
    // Text that is no rule, or a bad index, throws.
    auto* rule = static_cast<DOM::CSSRuleImpl*>(nullptr);
    const auto count = qScopeGuard([&] {
        if (rule)
            rule->setScriptWeight(text.length());
        else if (document)
            admitScriptText(*document, 0, text.length());
    });
    const uint32_t inserted = sheet.insertRule(text, index);
    rule = static_cast<DOM::CSSRuleImpl*>(sheet.handle()->item(inserted));
    return inserted;
}

void deleteRule(const CSSStyleSheet& sheet, uint32_t index)
{
    auto* rule = sheet.handle() ? static_cast<DOM::CSSRuleImpl*>(sheet.handle()->item(index)) : nullptr;
    const qsizetype weight = rule ? rule->scriptWeight() : 0;
    sheet.deleteRule(index);
    if (DOM::DocumentImpl* document = weight ? documentOf(sheet) : nullptr)
        admitScriptText(*document, 0, weight);
}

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
    return sheet.isCSSStyleSheet() ? cachedWrapper<DOMCSSStyleSheet>(sheet) : cachedWrapper<DOMStyleSheet>(sheet);
}

OxaO getDOMStyleSheetList(const StyleSheetList& list)
{
    return cachedWrapper<DOMStyleSheetList>(list);
}

} // namespace Oxa

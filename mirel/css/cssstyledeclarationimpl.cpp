/*
 * Keeps a block's settings in one list, m_entries, where the property and the hint flag together
 * identify a setting. Text goes through preprocess() and a parser, which may give several entries
 * for one shorthand; replace() then puts each in place of the earlier one with the same identity.
 * The getters search with findWhole(), so that a shorthand held as long-hands can still be read.
 * After a change markNodeChanged() tells the owner node, if there is one.
 */
#include "mirel/css/cssstyledeclarationimpl.h"

#include "mirel/css/csshelper.h"
#include "mirel/css/cssparser.h"
#include "mirel/css/cssprimitivevalueimpl.h"
#include "mirel/css/cssruleimpl.h"
#include "mirel/css/cssscanner.h"
#include "mirel/css/valueparser.h"
#include "mirel/dom-core/nodeimpl.h"

#include <algorithm>

namespace DOM {

namespace {

CSSProperty findIgnoringCase(const DOMString& name)
{
    return getPropertyID(name.string().toLower());
}

} // namespace

CSSStyleDeclarationImpl::CSSStyleDeclarationImpl(CSSRuleImpl* parentRule, CSSPropertyList entries)
    : StyleBaseImpl(parentRule)
    , m_entries(std::move(entries))
{
}

CSSRuleImpl* CSSStyleDeclarationImpl::parentRule() const
{
    return parent() && parent()->isRule() ? static_cast<CSSRuleImpl*>(parent()) : nullptr;
}

DOMString CSSStyleDeclarationImpl::getPropertyValue(const DOMString& name) const
{
    return getPropertyValue(getPropertyID(name.view()));
}

DOMString CSSStyleDeclarationImpl::getPropertyValue(CSSProperty id) const
{
    const CSSValueImpl* value = getPropertyCSSValue(id);
    return value ? value->cssText() : DOMString();
}

CSSValueImpl* CSSStyleDeclarationImpl::getPropertyCSSValue(const DOMString& name) const
{
    return getPropertyCSSValue(getPropertyID(name.view()));
}

// The entry keeps its reference and the caller gets a bare pointer, which is null if the property
// is not set.
CSSValueImpl* CSSStyleDeclarationImpl::getPropertyCSSValue(CSSProperty id) const
{
    const CSSPropertyEntry* entry = findWhole(id);
    return entry ? entry->value.get() : nullptr;
}

DOMString CSSStyleDeclarationImpl::getPropertyPriority(const DOMString& name) const
{
    return getPropertyPriority(getPropertyID(name.view())) ? DOMString("important") : DOMString();
}

bool CSSStyleDeclarationImpl::getPropertyPriority(CSSProperty id) const
{
    const CSSPropertyEntry* entry = findWhole(id);
    return entry && entry->important;
}

void CSSStyleDeclarationImpl::setProperty(const DOMString& name, const DOMString& value, const DOMString& priority)
{
    // The word may stand anywhere in the priority, so "!IMPORTANT" works as well as "important".
    setProperty(name, value, priority.view().contains(u"important", Qt::CaseInsensitive), false);
}

void CSSStyleDeclarationImpl::setProperty(
    const DOMString& name, const DOMString& value, bool important, bool nonCSSHint)
{
    // An unknown name changes nothing, whereas a known one whose value does not parse loses its
    // setting.
    if (const CSSProperty id = findIgnoringCase(name); id != CSSProperty::Invalid)
        setProperty(id, value, important, nonCSSHint);
}

void CSSStyleDeclarationImpl::setProperty(CSSProperty id, const DOMString& value, bool important, bool nonCSSHint)
{
    parseProperty(id, value, important, nonCSSHint, strictParsing());
}

void CSSStyleDeclarationImpl::setProperty(CSSProperty id, CSSKeyword value, bool important, bool nonCSSHint)
{
    setProperty(id, makeRef<CSSPrimitiveValueImpl>(value), important, nonCSSHint);
}

void CSSStyleDeclarationImpl::setProperty(CSSProperty id, Ref<CSSValueImpl> value, bool important, bool nonCSSHint)
{
    replace({ id, important, nonCSSHint, std::move(value) });
    markNodeChanged();
}

void CSSStyleDeclarationImpl::setLengthProperty(CSSProperty id, const DOMString& value, bool important, bool nonCSSHint)
{
    parseProperty(id, value, important, nonCSSHint, false);
}

void CSSStyleDeclarationImpl::setProperty(const DOMString& declarations)
{
    const QString text = mirel::preprocess(declarations.view(), mirel::CSSText::Declarations);
    CSSPropertyList entries = mirel::parseProperties(text, *this);
    // A block that yields no entries leaves the earlier settings alone, unlike parseProperty(),
    // which removes the property in that case.
    if (entries.empty())
        return;
    // Entries go in by list order, so of two for the same property the later one stays.
    for (CSSPropertyEntry& entry : entries)
        replace(std::move(entry));
    markNodeChanged();
}

DOMString CSSStyleDeclarationImpl::removeProperty(const DOMString& name, bool nonCSSHint)
{
    return removeProperty(findIgnoringCase(name), nonCSSHint);
}

DOMString CSSStyleDeclarationImpl::removeProperty(CSSProperty id, bool nonCSSHint)
{
    // A shorthand without an entry of its own may still read as a value through its long-hands.
    // That text must be taken now, since the loop below erases the entry that `whole` points to.
    const CSSPropertyEntry* whole = find(id) ? nullptr : findWhole(id);
    const DOMString wholeText = whole && whole->nonCSSHint == nonCSSHint ? whole->value->cssText() : DOMString();
    for (const CSSProperty longhand : mirel::longhandsOf(id))
        removeProperty(longhand, nonCSSHint);
    const Ref<CSSValueImpl> value = take(id, nonCSSHint);
    if (!value)
        return wholeText;
    markNodeChanged();
    return value->cssText();
}

void CSSStyleDeclarationImpl::removeStyleEntries()
{
    // The number of erased entries decides, so a block that holds only hints does not mark the
    // node.
    if (std::erase_if(m_entries, [](const CSSPropertyEntry& entry) { return !entry.nonCSSHint; }))
        markNodeChanged();
}

const CSSPropertyEntry* CSSStyleDeclarationImpl::find(CSSProperty id) const
{
    const CSSPropertyEntry* found = nullptr;
    for (const CSSPropertyEntry& entry : m_entries) {
        // A hint found first gives way to an ordinary entry; an ordinary entry is kept whatever
        // follows.
        if (entry.id == id && (!found || found->nonCSSHint))
            found = &entry;
    }
    return found;
}

// A shorthand set to inherit is held as its long-hands, all holding one inherit value, so that each ranks in its own
// place of the cascade. While they all still hold it, with one priority, the shorthand reads as that value.
const CSSPropertyEntry* CSSStyleDeclarationImpl::findWhole(CSSProperty id) const
{
    if (const CSSPropertyEntry* entry = find(id); entry || !mirel::ValueParser::inheritsAsLonghands(id))
        return entry;
    const CSSPropertyEntry* first = nullptr;
    for (const CSSProperty longhand : mirel::longhandsOf(id)) {
        const CSSPropertyEntry* entry = find(longhand);
        if (!entry || entry->value->valueType() != CSS_INHERIT)
            return nullptr;
        // Comparing pointers asks for the very value object that the shorthand gave to all of
        // them. A long-hand that has since received another inherit value no longer belongs to the
        // whole.
        if (first && (entry->value.get() != first->value.get() || entry->important != first->important))
            return nullptr;
        if (!first)
            first = entry;
    }
    // The entry carries the id of the first long-hand, not the one asked for, so callers may rely
    // only on its value and flags. It points into m_entries and must not be used after the list
    // changes.
    return first;
}

void CSSStyleDeclarationImpl::parseProperty(
    CSSProperty id, const DOMString& text, bool important, bool nonCSSHint, bool strict)
{
    CSSPropertyList entries = mirel::ValueParser::parse(
        id, mirel::preprocess(text.view(), mirel::CSSText::Declarations), *this, { strict, important, nonCSSHint });
    if (entries.empty()) {
        removeProperty(id, nonCSSHint);
        return;
    }
    // The new entries may be long-hands, and these would not replace an entry of the shorthand
    // itself. If that stayed, findWhole() would find it first and give the old value.
    take(id, nonCSSHint);
    for (CSSPropertyEntry& entry : entries)
        replace(std::move(entry));
    markNodeChanged();
}

void CSSStyleDeclarationImpl::replace(CSSPropertyEntry entry)
{
    // The new entry goes to the end, so the list follows the order of setting, by which the
    // cascade numbers inline entries.
    take(entry.id, entry.nonCSSHint);
    m_entries.push_back(std::move(entry));
}

Ref<CSSValueImpl> CSSStyleDeclarationImpl::take(CSSProperty id, bool nonCSSHint)
{
    const auto found = std::ranges::find_if(
        m_entries, [=](const CSSPropertyEntry& entry) { return entry.id == id && entry.nonCSSHint == nonCSSHint; });
    if (found == m_entries.end())
        return nullptr;
    // The value is moved out before its entry is erased, so that removeProperty() can still give
    // its text.
    Ref<CSSValueImpl> value = std::move(found->value);
    m_entries.erase(found);
    return value;
}

void CSSStyleDeclarationImpl::markNodeChanged()
{
    if (m_node)
        m_node->setChanged(true);
}

} // namespace DOM

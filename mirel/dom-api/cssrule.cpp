/*
 * Passes the operations on CSS rules, and on lists of them, to the implementation behind the
 * handle. A null handle is tested for here and does not throw: reads give a null string, a null
 * handle or 0, and changes are dropped. The kinds of rule are told apart by type(), whose result
 * each accepts() compares with one code.
 */
#include "mirel/dom-api/cssrule.h"

#include "mirel/css/cssimportruleimpl.h"
#include "mirel/css/cssstyleruleimpl.h"

namespace DOM {

uint16_t CSSRule::type() const
{
    // A null handle has no rule to ask, so UNKNOWN_RULE stands for it; accepts() can therefore
    // call type() without a null test of its own.
    return isNull() ? UNKNOWN_RULE : handle()->type();
}

DOMString CSSRule::cssText() const
{
    return isNull() ? DOMString() : handle()->cssText();
}

void CSSRule::setCssText(const DOMString& text) const
{
    if (!isNull())
        handle()->setCssText(text);
}

CSSStyleSheet CSSRule::parentStyleSheet() const
{
    return isNull() ? nullptr : handle()->parentStyleSheet();
}

CSSRule CSSRule::parentRule() const
{
    // The nullptr becomes a null CSSRule, so a chain such as parentRule().parentRule().type() ends
    // in UNKNOWN_RULE once there is no parent left.
    return isNull() ? nullptr : handle()->parentRule();
}

uint32_t CSSRuleList::length() const
{
    return isNull() ? 0 : handle()->length();
}

CSSRule CSSRuleList::item(uint32_t index) const
{
    // The index is not compared with length() here; it goes on to the implementation as given.
    return isNull() ? nullptr : handle()->item(index);
}

bool CSSUnknownRule::accepts(const CSSRule& rule)
{
    // True for a null rule as well, because type() answers UNKNOWN_RULE for it; test isNull()
    // where the two must be told apart.
    return rule.type() == UNKNOWN_RULE;
}

bool CSSStyleRule::accepts(const CSSRule& rule)
{
    return rule.type() == STYLE_RULE;
}

DOMString CSSStyleRule::selectorText() const
{
    return isNull() ? DOMString() : handle()->selectorText();
}

void CSSStyleRule::setSelectorText(const DOMString& text) const
{
    if (!isNull())
        handle()->setSelectorText(text);
}

CSSStyleDeclaration CSSStyleRule::style() const
{
    return isNull() ? nullptr : handle()->style();
}

bool CSSCharsetRule::accepts(const CSSRule& rule)
{
    return rule.type() == CHARSET_RULE;
}

DOMString CSSCharsetRule::encoding() const
{
    return isNull() ? DOMString() : handle()->encoding();
}

void CSSCharsetRule::setEncoding(const DOMString& encoding) const
{
    if (!isNull())
        handle()->setEncoding(encoding);
}

bool CSSImportRule::accepts(const CSSRule& rule)
{
    return rule.type() == IMPORT_RULE;
}

DOMString CSSImportRule::href() const
{
    return isNull() ? DOMString() : handle()->href();
}

MediaList CSSImportRule::media() const
{
    return isNull() ? nullptr : handle()->media();
}

CSSStyleSheet CSSImportRule::styleSheet() const
{
    return isNull() ? nullptr : handle()->styleSheet();
}

bool CSSMediaRule::accepts(const CSSRule& rule)
{
    return rule.type() == MEDIA_RULE;
}

MediaList CSSMediaRule::media() const
{
    return isNull() ? nullptr : handle()->media();
}

CSSRuleList CSSMediaRule::cssRules() const
{
    return isNull() ? nullptr : handle()->cssRules();
}

uint32_t CSSMediaRule::insertRule(const DOMString& rule, uint32_t index) const
{
    // The 0 for a null handle is also a valid index, so the result alone does not show that a rule
    // was inserted.
    return isNull() ? 0 : handle()->insertRule(rule, index);
}

void CSSMediaRule::deleteRule(uint32_t index) const
{
    if (!isNull())
        handle()->deleteRule(index);
}

bool CSSFontFaceRule::accepts(const CSSRule& rule)
{
    return rule.type() == FONT_FACE_RULE;
}

CSSStyleDeclaration CSSFontFaceRule::style() const
{
    return isNull() ? nullptr : handle()->style();
}

bool CSSPageRule::accepts(const CSSRule& rule)
{
    return rule.type() == PAGE_RULE;
}

DOMString CSSPageRule::selectorText() const
{
    return isNull() ? DOMString() : handle()->selectorText();
}

void CSSPageRule::setSelectorText(const DOMString& text) const
{
    if (!isNull())
        handle()->setSelectorText(text);
}

CSSStyleDeclaration CSSPageRule::style() const
{
    return isNull() ? nullptr : handle()->style();
}

} // namespace DOM

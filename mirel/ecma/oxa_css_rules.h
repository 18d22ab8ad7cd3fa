// The wrappers of CSS rules, and of the lists of rules and media that they have.
#pragma once

#include "mirel/dom-api/cssrule.h"
#include "mirel/ecma/oxa_binding.h"

namespace Oxa {

OxaO getDOMCSSRule(const DOM::CSSRule& rule);
OxaO getDOMCSSRuleList(const DOM::CSSRuleList& list);
OxaO getDOMMediaList(const DOM::MediaList& list);
OxaO getCSSRulePrototype();

template<>
struct Family<DOM::CSSRuleImpl> : FamilyOf<DOM::CSSRule, getDOMCSSRule> {
};
template<>
struct Family<DOM::CSSRuleListImpl> : FamilyOf<DOM::CSSRuleList, getDOMCSSRuleList> {
};
template<>
struct Family<DOM::MediaListImpl> : FamilyOf<DOM::MediaList, getDOMMediaList> {
};

// Null unless the value wraps a rule.
inline DOM::CSSRule toCSSRule(const OxaO& value)
{
    return fromScript<DOM::CSSRule>(value);
}

} // namespace Oxa

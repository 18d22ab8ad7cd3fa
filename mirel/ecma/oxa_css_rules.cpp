/*
 * Gives scripts the CSS rules and the lists of rules and media that belong to them. All kinds of
 * rule share one wrapper class, which looks up its table by the type number of the rule, while
 * each kind of list has a table of its own. The getDOM functions hand out cached wrappers, so that
 * a rule or list keeps one script object while that lives. The type constants sit on a separate
 * object of the running page.
 */
#include "mirel/ecma/oxa_css_rules.h"

#include "mirel/css/cssruleimpl.h"
#include "mirel/css/medialistimpl.h"
#include "mirel/ecma/oxa_css.h"
#include "mirel/ecma/oxa_tablewrapper.h"

#include <iterator>

namespace Oxa {

namespace {

using DOM::CSSImportRule;
using DOM::CSSMediaRule;
using DOM::CSSPageRule;
using DOM::CSSRule;
using DOM::CSSRuleList;
using DOM::CSSStyleRule;
using DOM::MediaList;

const Interface ruleMembers("CSSRule", nullptr,
    {
        property<&CSSRule::type>("type"),
        property<&CSSRule::cssText>("cssText"),
        property<&CSSRule::parentStyleSheet>("parentStyleSheet"),
        property<&CSSRule::parentRule>("parentRule"),
    });

// The rows take a CSSStyleRule, while the wrapper holds a plain CSSRule. They therefore suit only
// rules of type STYLE_RULE, which the order of membersByRuleType ensures; the tables below depend
// on it in the same way.
const Interface styleRuleMembers("CSSRule", &ruleMembers,
    {
        property<&CSSStyleRule::selectorText, &CSSStyleRule::setSelectorText>("selectorText"),
        property<&CSSStyleRule::style>("style"),
    });

const Interface charsetRuleMembers("CSSRule", &ruleMembers,
    {
        property<&DOM::CSSCharsetRule::encoding, &DOM::CSSCharsetRule::setEncoding>("encoding"),
    });

const Interface importRuleMembers("CSSRule", &ruleMembers,
    {
        property<&CSSImportRule::href>("href"),
        property<&CSSImportRule::media>("media"),
        property<&CSSImportRule::styleSheet>("styleSheet"),
    });

const Interface mediaRuleMembers("CSSRule", &ruleMembers,
    {
        property<&CSSMediaRule::media>("media"),
        property<&CSSMediaRule::cssRules>("cssRules"),
        method<&CSSMediaRule::insertRule>("insertRule"),
        method<&CSSMediaRule::deleteRule>("deleteRule"),
    });

const Interface fontFaceRuleMembers("CSSRule", &ruleMembers,
    {
        property<&DOM::CSSFontFaceRule::style>("style"),
    });

const Interface pageRuleMembers("CSSRule", &ruleMembers,
    {
        property<&CSSPageRule::selectorText, &CSSPageRule::setSelectorText>("selectorText"),
        property<&CSSPageRule::style>("style"),
    });

// Indexed by CSSRule::type(), so the order must be that of the DOM's type numbers: STYLE_RULE is 1
// and gives styleRuleMembers, PAGE_RULE is 6 and gives pageRuleMembers. Type 0, an unknown rule,
// has just the common rows.
constexpr const Interface* membersByRuleType[] = { &ruleMembers, &styleRuleMembers, &charsetRuleMembers,
    &importRuleMembers, &mediaRuleMembers, &fontFaceRuleMembers, &pageRuleMembers };
// Seven tables for the types 0 to 6. This catches a missing table, but not two that are swapped.
static_assert(std::size(membersByRuleType) == DOM::PAGE_RULE + 1);

// No rule table builds on this one; it serves getCSSRulePrototype() alone.
const Interface ruleConstants("CSSRulePrototype", nullptr,
    {
        constant<DOM::UNKNOWN_RULE>("UNKNOWN_RULE"),
        constant<DOM::STYLE_RULE>("STYLE_RULE"),
        constant<DOM::CHARSET_RULE>("CHARSET_RULE"),
        constant<DOM::IMPORT_RULE>("IMPORT_RULE"),
        constant<DOM::MEDIA_RULE>("MEDIA_RULE"),
        constant<DOM::FONT_FACE_RULE>("FONT_FACE_RULE"),
        constant<DOM::PAGE_RULE>("PAGE_RULE"),
    });

const Interface ruleListMembers("CSSRuleList", nullptr,
    {
        property<&CSSRuleList::length>("length"),
        method<&CSSRuleList::item>("item"),
    });

const Interface mediaListMembers("MediaList", nullptr,
    {
        property<&MediaList::mediaText, &MediaList::setMediaText>("mediaText"),
        property<&MediaList::length>("length"),
        method<&MediaList::item>("item"),
        method<&MediaList::deleteMedium>("deleteMedium"),
        method<&MediaList::appendMedium>("appendMedium"),
    });

class DOMCSSRule final : public Wrapper<CSSRule> {
public:
    using Wrapper::Wrapper;
    // The type has to be a valid index, as it is not checked here. The handle is not null, because
    // cachedWrapper() makes no wrapper for a null one.
    const Interface& interface() const override { return *membersByRuleType[handle().type()]; }
};

using DOMCSSRuleList = ListWrapper<CSSRuleList, ruleListMembers>;
using DOMMediaList = ListWrapper<MediaList, mediaListMembers>;

} // namespace

OxaO getDOMCSSRule(const CSSRule& rule)
{
    return cachedWrapper<DOMCSSRule>(rule);
}

OxaO getDOMCSSRuleList(const CSSRuleList& list)
{
    return cachedWrapper<DOMCSSRuleList>(list);
}

OxaO getDOMMediaList(const MediaList& list)
{
    return cachedWrapper<DOMMediaList>(list);
}

OxaO getCSSRulePrototype()
{
    return constantsObject("[[cssRule.prototype]]", ruleConstants);
}

} // namespace Oxa

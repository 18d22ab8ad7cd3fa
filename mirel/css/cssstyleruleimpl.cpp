/*
 * Builds a style rule from its selectors and entries; the declaration block it creates gets the
 * rule as its parent.
 */
#include "mirel/css/cssstyleruleimpl.h"

#include <utility>

namespace DOM {

CSSStyleRuleImpl::CSSStyleRuleImpl(StyleBaseImpl* parent, CSSSelectorList selectors, CSSPropertyList entries)
    : CSSRuleImpl(parent)
    , m_selectors(std::move(selectors))
    , m_style(makeRef<CSSStyleDeclarationImpl>(this, std::move(entries)))
{
}

void CSSStyleRuleImpl::setNonCSSHints()
{
    for (CSSSelector& selector : m_selectors)
        selector.nonCSSHint = true;
}

} // namespace DOM

/*
 * Finds the sheet or rule that directly holds a rule, asking the parent for its kind before each
 * cast.
 */
#include "mirel/css/cssruleimpl.h"

#include "mirel/css/cssstylesheetimpl.h"

namespace DOM {

CSSStyleSheetImpl* CSSRuleImpl::parentStyleSheet() const
{
    return parent() && parent()->isCSSStyleSheet() ? static_cast<CSSStyleSheetImpl*>(parent()) : nullptr;
}

CSSRuleImpl* CSSRuleImpl::parentRule() const
{
    return parent() && parent()->isRule() ? static_cast<CSSRuleImpl*>(parent()) : nullptr;
}

} // namespace DOM

// A group of selectors and the declaration block that they select.
#pragma once

#include "mirel/css/cssruleimpl.h"
#include "mirel/css/cssselector.h"

#include <utility>

namespace DOM {

class CSSStyleRuleImpl final : public CSSRuleImpl {
public:
    CSSStyleRuleImpl(StyleBaseImpl* parent, CSSSelectorList selectors, CSSPropertyList entries);

    CSSRuleType type() const override { return STYLE_RULE; }
    CSSStyleDeclarationImpl* style() const { return m_style.get(); }
    CSSStyleDeclarationImpl* declaration() const { return style(); }
    void setDeclaration(CSSStyleDeclarationImpl* declaration) { m_style = declaration; }
    const CSSSelectorList& selector() const { return m_selectors; }
    // Only for a rule that is not in a sheet yet: style selectors point into the list.
    void setSelector(CSSSelectorList selectors) { m_selectors = std::move(selectors); }

    DOMString selectorText() const { return {}; }
    void setSelectorText(const DOMString&) {}

    // Takes all specificity from the selectors, so that any other author rule beats this one.
    void setNonCSSHints();

private:
    CSSSelectorList m_selectors;
    Ref<CSSStyleDeclarationImpl> m_style;
};

} // namespace DOM

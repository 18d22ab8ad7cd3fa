// The handle of a block of CSS declarations (DOM Level 2 Style).
#pragma once

#include "mirel/dom-api/handle.h"

#include <cstdint>

namespace DOM {

class CSSRule;
class CSSStyleDeclarationImpl;
class CSSValue;
class DOMString;

class CSSStyleDeclaration : public Handle<CSSStyleDeclarationImpl> {
public:
    using Handle::Handle;

    // Property names may be in either case. Unknown ones read null, and setting them does nothing.
    DOMString getPropertyValue(const DOMString& name) const;
    CSSValue getPropertyCSSValue(const DOMString& name) const;
    DOMString getPropertyPriority(const DOMString& name) const;
    void setProperty(const DOMString& name, const DOMString& value, const DOMString& priority) const;
    DOMString removeProperty(const DOMString& name) const;

    uint32_t length() const;
    CSSRule parentRule() const;

    // A block is not serialised or parsed again: these read null and do nothing.
    DOMString item(uint32_t index) const;
    DOMString cssText() const;
    void setCssText(const DOMString& text) const;
};

} // namespace DOM

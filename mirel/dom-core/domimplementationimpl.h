// Answers which features of the DOM are supported.
#pragma once

#include "mirel/dom-core/domstring.h"

namespace DOM {

class CSSStyleSheetImpl;

class DOMImplementationImpl final : public DomShared {
public:
    bool hasFeature(const DOMString& feature, const DOMString& version) const;
    // Not supported: always null.
    CSSStyleSheetImpl* createCSSStyleSheet(DOMStringImpl* /*title*/, DOMStringImpl* /*media*/) { return nullptr; }
};

} // namespace DOM

// The wrappers of HTML documents and elements.
#pragma once

#include "mirel/ecma/oxa_dom.h"

namespace Oxa {

class HTMLDocument final : public DOMDocument {
public:
    using DOMDocument::DOMDocument;
    static const Interface members;
    const Interface& interface() const override { return members; }
};

class HTMLElement final : public DOMElement {
public:
    using DOMElement::DOMElement;
    static const Interface members;
    const Interface& interface() const override { return members; }
};

} // namespace Oxa

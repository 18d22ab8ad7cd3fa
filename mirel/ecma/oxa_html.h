// The wrappers of HTML documents, elements and collections, and the window's Option and Image constructors.
#pragma once

#include "mirel/dom-api/htmlcollection.h"
#include "mirel/ecma/oxa_dom.h"

namespace Oxa {

OxaO getHTMLCollection(const DOM::HTMLCollection& collection);

template<>
struct Family<DOM::HTMLCollectionImpl> : FamilyOf<DOM::HTMLCollection, getHTMLCollection> {
};

// Each call gives a new constructor. What it makes belongs to the document, which may be null.
OxaO getOptionConstructor(const DOM::Document& document);
OxaO getImageConstructor(const DOM::Document& document);

// The first element of an HTML document with this ID, or else with this NAME. It is cheap to ask for any name.
DOM::Node findNamedElement(const DOM::Node& document, const Identifier& name);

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

// The handles of elements and attributes.
#pragma once

#include "mirel/dom-api/node.h"

namespace DOM {

class AttrImpl;
class CSSStyleDeclaration;
class ElementImpl;

class Attr : public TypedHandle<Attr, Node, AttrImpl> {
public:
    using TypedHandle::TypedHandle;
    static bool accepts(const Node& node) { return node.nodeType() == ATTRIBUTE_NODE; }

    DOMString name() const;
    bool specified() const;
    DOMString value() const;
    void setValue(const DOMString& value) const;
};

class Element : public TypedHandle<Element, Node, ElementImpl> {
public:
    using TypedHandle::TypedHandle;
    static bool accepts(const Node& node) { return node.nodeType() == ELEMENT_NODE; }

    DOMString tagName() const;
    bool isHTMLElement() const;

    DOMString getAttribute(const DOMString& name) const;
    // A null value removes the attribute.
    void setAttribute(const DOMString& name, const DOMString& value) const;
    void removeAttribute(const DOMString& name) const;
    Attr getAttributeNode(const DOMString& name) const;
    // These two throw NO_MODIFICATION_ALLOWED_ERR on a null handle.
    Attr setAttributeNode(const Attr& newAttr) const;
    Attr removeAttributeNode(const Attr& oldAttr) const;

    NodeList getElementsByTagName(const DOMString& name) const;
    // Throws NOT_FOUND_ERR on a null handle.
    void normalize() const;
    // The inline declaration, created on first use.
    CSSStyleDeclaration style() const;
};

} // namespace DOM

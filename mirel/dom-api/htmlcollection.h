// The handles of the live collections of HTML elements, such as a document's images or a form's controls.
#pragma once

#include "mirel/dom-api/node.h"
#include "mirel/html/htmlcollectionimpl.h"

#include <cstdint>

namespace DOM {

class HTMLCollection : public Handle<HTMLCollectionImpl> {
public:
    using Kind = HTMLCollectionImpl::Kind;

    using Handle::Handle;
    // A new collection; the null handle if there is no base.
    HTMLCollection(NodeImpl* base, Kind kind);

    uint32_t length() const;
    Node item(uint32_t index) const;
    // The first member with this ID, or else the first with this NAME.
    Node namedItem(const DOMString& name) const;
    // For the collection of all elements, the first child of the base.
    Node base() const;
};

class HTMLFormCollection : public HTMLCollection {
public:
    // A new collection; the null handle if there is no form.
    explicit HTMLFormCollection(NodeImpl* form);
};

} // namespace DOM

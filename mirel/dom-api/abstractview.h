// The handle of a document's default view (DOM Level 2 Views).
#pragma once

#include "mirel/dom-api/handle.h"

namespace DOM {

class AbstractViewImpl;
class CSSStyleDeclaration;
class Document;
class DOMString;
class Element;

// Both operations throw INVALID_STATE_ERR on a null handle.
class AbstractView : public Handle<AbstractViewImpl> {
public:
    using Handle::Handle;

    // Null once the document is gone.
    Document document() const;
    CSSStyleDeclaration getComputedStyle(const Element& element, const DOMString& pseudoElement) const;
};

} // namespace DOM

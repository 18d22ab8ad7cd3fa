// The view of a document, as UI events carry it.
#pragma once

#include "mirel/dom-core/documentptr.h"

namespace DOM {

class CSSStyleDeclarationImpl;
class DOMStringImpl;
class ElementImpl;

class AbstractViewImpl final : public DomShared {
public:
    explicit AbstractViewImpl(DocumentPtr* document)
        : m_document(document)
    {
    }

    // Null once the document is destroyed.
    DocumentImpl* document() const { return m_document->document(); }
    // Not supported: always null.
    CSSStyleDeclarationImpl* getComputedStyle(ElementImpl*, DOMStringImpl* /*pseudoElement*/) { return nullptr; }

private:
    Ref<DocumentPtr> m_document;
};

} // namespace DOM

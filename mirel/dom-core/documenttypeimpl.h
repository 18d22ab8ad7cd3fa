// The entities and notations that a document declares. The node has no name and is never a child.
#pragma once

#include "mirel/dom-core/namednodemapimpl.h"
#include "mirel/dom-core/nodeimpl.h"

namespace DOM {

class DocumentTypeImpl final : public NodeImpl {
public:
    explicit DocumentTypeImpl(DocumentPtr* document);

    DOMString name() const { return {}; }
    GenericRONamedNodeMapImpl* entities() const { return m_entities; }
    GenericRONamedNodeMapImpl* notations() const { return m_notations; }

    DOMString nodeName() const override { return name(); }
    Ref<NodeImpl> cloneNode(bool deep, int& exceptioncode) override;

private:
    Ref<GenericRONamedNodeMapImpl> m_entities;
    Ref<GenericRONamedNodeMapImpl> m_notations;
};

} // namespace DOM

// A container without a place in a tree: inserting it inserts its children.
#pragma once

#include "mirel/dom-core/nodeimpl.h"

namespace DOM {

class DocumentFragmentImpl final : public NodeBaseImpl {
public:
    explicit DocumentFragmentImpl(DocumentPtr* document);

    DOMString nodeName() const override { return "#document-fragment"; }
    Ref<NodeImpl> cloneNode(bool deep, int& exceptioncode) override;
    bool childTypeAllowed(NodeType type) const override { return isContentType(type); }
};

} // namespace DOM

// The filters of node iterators and tree walkers (DOM Level 2 Traversal).
#pragma once

#include "mirel/dom-api/handle.h"

#include <cstdint>

namespace DOM {

class DOMString;
class Node;
class NodeFilterImpl;

// The base class through which code outside the engine supplies a filter. As it stands it accepts every node.
class CustomNodeFilter : public DomShared {
public:
    virtual int16_t acceptNode(const Node& node);
    virtual bool isNull() const { return false; }
    // A name by which the owner of a subclass recognises its filters.
    virtual DOMString customNodeFilterType() const;
};

class NodeFilter : public Handle<NodeFilterImpl> {
public:
    using Handle::Handle;

    enum AcceptCode : int16_t { FILTER_ACCEPT = 1, FILTER_REJECT, FILTER_SKIP };

    // Bit n - 1 stands for node type n.
    enum ShowCode : uint32_t {
        SHOW_ALL = 0xFFFFFFFF,
        SHOW_ELEMENT = 0x1,
        SHOW_ATTRIBUTE = 0x2,
        SHOW_TEXT = 0x4,
        SHOW_CDATA_SECTION = 0x8,
        SHOW_ENTITY_REFERENCE = 0x10,
        SHOW_ENTITY = 0x20,
        SHOW_PROCESSING_INSTRUCTION = 0x40,
        SHOW_COMMENT = 0x80,
        SHOW_DOCUMENT = 0x100,
        SHOW_DOCUMENT_TYPE = 0x200,
        SHOW_DOCUMENT_FRAGMENT = 0x400,
        SHOW_NOTATION = 0x800,
    };

    // The new filter takes a reference on `custom`.
    static NodeFilter createCustom(CustomNodeFilter* custom);

    int16_t acceptNode(const Node& node) const;
    CustomNodeFilter* customNodeFilter() const;
    void setCustomNodeFilter(CustomNodeFilter* custom) const;
};

} // namespace DOM

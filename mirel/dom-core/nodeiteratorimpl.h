// A filtered, flat view of a subtree in document order, whose position survives the removal of nodes.
#pragma once

#include "mirel/dom-api/nodefilter.h"
#include "mirel/dom-core/domshared.h"

#include <cstdint>

namespace DOM {

class DocumentImpl;
class NodeImpl;

class NodeIteratorImpl : public DomShared {
public:
    // Lists itself with the root's document, if that still exists, and keeps it alive.
    NodeIteratorImpl(NodeImpl* root, uint32_t whatToShow, const NodeFilter& filter, bool expandEntityReferences);
    ~NodeIteratorImpl() override;

    NodeImpl* root() const { return m_root; }
    uint32_t whatToShow() const { return m_whatToShow; }
    NodeFilter filter() const { return m_filter; }
    bool expandEntityReferences() const { return m_expandEntityReferences; }

    Ref<NodeImpl> nextNode(int& exceptioncode);
    Ref<NodeImpl> previousNode(int& exceptioncode);
    void detach(int& exceptioncode);

    // Moves the position out of the subtree of `removed`, which must still be linked.
    void notifyBeforeNodeRemoval(NodeImpl* removed);
    NodeImpl* referenceNode() const { return m_reference.get(); }

private:
    enum class Side { Before, After };

    Ref<NodeImpl> advance(Side direction, int& exceptioncode);
    NodeImpl* getNextNode(NodeImpl* node) const;
    NodeImpl* getPreviousNode(NodeImpl* node) const;
    void setReference(NodeImpl* node);

    Ref<DocumentImpl> m_document;
    Ref<NodeImpl> m_root;
    Ref<NodeImpl> m_reference;
    NodeFilter m_filter;
    uint32_t m_whatToShow;
    Side m_side = Side::Before; // Where the iterator stands, seen from the reference node.
    bool m_expandEntityReferences;
    bool m_detached = false;
};

} // namespace DOM

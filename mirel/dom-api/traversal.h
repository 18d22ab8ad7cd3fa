// The handles of node iterators and tree walkers (DOM Level 2 Traversal).
#pragma once

#include "mirel/dom-api/node.h"
#include "mirel/dom-api/nodefilter.h"

#include <cstdint>

namespace DOM {

class NodeIteratorImpl;
class TreeWalkerImpl;

class NodeIterator : public Handle<NodeIteratorImpl> {
public:
    using Handle::Handle;

    Node root() const;
    uint32_t whatToShow() const;
    NodeFilter filter() const;
    bool expandEntityReferences() const;

    // These three throw INVALID_STATE_ERR on a null handle, the two moves also after detach().
    Node nextNode() const;
    Node previousNode() const;
    void detach() const;
};

class TreeWalker : public Handle<TreeWalkerImpl> {
public:
    using Handle::Handle;

    // A walker does not report how it was set up: these four always give empty values.
    Node root() const;
    uint32_t whatToShow() const;
    NodeFilter filter() const;
    bool expandEntityReferences() const;

    Node currentNode() const;
    void setCurrentNode(const Node& node) const;

    // A move that finds no node returns null and leaves the walker where it is.
    Node parentNode() const;
    Node firstChild() const;
    Node lastChild() const;
    Node previousSibling() const;
    Node nextSibling() const;
    Node previousNode() const;
    Node nextNode() const;
};

} // namespace DOM

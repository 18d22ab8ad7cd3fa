// A cursor that moves by parent, child and sibling steps through the part of a tree that a filter lets it see.
#pragma once

#include "mirel/dom-api/nodefilter.h"
#include "mirel/dom-core/domshared.h"

#include <cstdint>

namespace DOM {

class NodeImpl;

class TreeWalkerImpl : public DomShared {
public:
    static constexpr uint32_t defaultWhatToShow = 0xFFFF;

    // Without a root the walker stands nowhere until setCurrentNode() gives it one.
    explicit TreeWalkerImpl(
        NodeImpl* root = nullptr, uint32_t whatToShow = defaultWhatToShow, const NodeFilter& filter = {});
    TreeWalkerImpl(const TreeWalkerImpl& other);
    // Takes over everything but the root.
    TreeWalkerImpl& operator=(const TreeWalkerImpl& other);
    ~TreeWalkerImpl() override;

    // A walker does not report how it was set up.
    NodeImpl* getRoot() const { return nullptr; }
    uint32_t getWhatToShow() const { return 0; }
    NodeFilter getFilter() const { return {}; }
    bool getExpandEntityReferences() const { return false; }
    // The filter that it runs, for whoever keeps what the filter needs.
    const NodeFilter& filterInUse() const { return m_filter; }

    void setWhatToShow(uint32_t whatToShow) { m_whatToShow = whatToShow; }
    void setExpandEntityReferences(bool expand) { m_expandEntityReferences = expand; }
    // A null filter is ignored.
    void setFilter(const NodeFilter& filter);

    NodeImpl* getCurrentNode() const { return m_current; }
    // A null node is ignored.
    void setCurrentNode(NodeImpl* node);

    // Each returns the new current node, or null and stays put. No move tests a node more than once.
    NodeImpl* parentNode();
    NodeImpl* firstChild();
    NodeImpl* lastChild();
    NodeImpl* previousSibling();
    NodeImpl* nextSibling();
    NodeImpl* previousNode();
    NodeImpl* nextNode();

private:
    enum class Direction { Backward, Forward };
    struct Search;

    static NodeImpl* outerChild(const NodeImpl& parent, Direction direction);
    static NodeImpl* sibling(const NodeImpl& node, Direction direction);
    static NodeImpl* resumptionPoint(const NodeImpl& node, const NodeImpl* bound, Direction direction);

    int16_t isAccepted(NodeImpl& node) const;
    NodeImpl* moveTo(NodeImpl* node);
    Search findFrom(NodeImpl* first, NodeImpl* parent, Direction direction) const;
    Ref<NodeImpl> findChild(NodeImpl* parent, Direction direction) const;
    Ref<NodeImpl> findSibling(NodeImpl* start, Direction direction) const;

    Ref<NodeImpl> m_root;
    Ref<NodeImpl> m_current;
    NodeFilter m_filter;
    uint32_t m_whatToShow;
    bool m_expandEntityReferences = true; // The moves enter entity references either way.
};

} // namespace DOM

// Live lists of nodes. Each remembers its length and its last position until the tree changes, so that reading a
// list in order, in either direction, takes linear time.
#pragma once

#include "mirel/dom-core/nodeimpl.h"

#include <cstdint>
#include <optional>

namespace DOM {

class NodeListImpl : public DomShared {
public:
    virtual uint32_t length() const;
    // Null at and past the end.
    virtual NodeImpl* item(uint32_t index) const;

protected:
    // A list over a null root is empty.
    explicit NodeListImpl(NodeImpl* root = nullptr);

    NodeImpl* rootNode() const { return m_rootNode; }

    // The candidates, starting from the root: by default the elements below it, in document order.
    virtual NodeImpl* nextCandidate(NodeImpl* node) const;
    virtual NodeImpl* previousCandidate(NodeImpl* node) const;
    virtual bool nodeMatches(NodeImpl*) const { return false; }
    // Whether a change of an ID, NAME or HREF attribute can change what matches.
    virtual bool dependsOnAttributes() const { return true; }

private:
    struct Cache {
        uint64_t version = 0;
        std::optional<uint32_t> length;
        NodeImpl* node = nullptr;
        uint32_t index = 0;
    };

    void dropStaleCache() const;
    NodeImpl* nextMatch(NodeImpl* node) const;
    NodeImpl* previousMatch(NodeImpl* node) const;

    Ref<NodeImpl> m_rootNode;
    mutable Cache m_cache;
};

class ChildNodeListImpl final : public NodeListImpl {
public:
    explicit ChildNodeListImpl(NodeImpl* parent);

    uint32_t length() const override;
    NodeImpl* item(uint32_t index) const override;

private:
    NodeImpl* nextCandidate(NodeImpl* node) const override;
    NodeImpl* previousCandidate(NodeImpl* node) const override;
    bool nodeMatches(NodeImpl*) const override { return true; }
    bool dependsOnAttributes() const override { return false; }
};

// The elements below the root with a tag name in any letter case, or all of them for "*".
class TagNodeListImpl final : public NodeListImpl {
public:
    TagNodeListImpl(NodeImpl* root, const DOMString& name);

private:
    bool nodeMatches(NodeImpl* node) const override;
    bool dependsOnAttributes() const override { return false; }

    DOMString m_searchName;
    TagId m_searchTag;
    bool m_matchAll;
};

// The elements below the root whose NAME attribute has exactly this value.
class NameNodeListImpl final : public NodeListImpl {
public:
    NameNodeListImpl(NodeImpl* root, const DOMString& name);

private:
    bool nodeMatches(NodeImpl* node) const override;

    DOMString m_searchName;
};

} // namespace DOM

// A position in a tree, as the two ends of a range have it, and the order of such positions.
#pragma once

#include "mirel/dom-core/nodeimpl.h"

#include <cstdint>
#include <optional>

namespace DOM {

// The offset counts characters in text, comments and processing instructions, and children everywhere else.
struct BoundaryPoint {
    Ref<NodeImpl> container;
    uint32_t offset = 0;

    static bool countsCharacters(const NodeImpl& container);
    static uint32_t maxOffset(NodeImpl& container);

    // Points do not follow changes of the tree, so an offset can have become too large.
    BoundaryPoint clamped() const;

    bool operator==(const BoundaryPoint& other) const
    {
        return container.get() == other.container.get() && offset == other.offset;
    }
};

// The deepest node that is or contains both; null when they lie in different trees.
NodeImpl* commonAncestor(NodeImpl* a, NodeImpl* b);

// The child of `ancestor` that is or contains `node`; null when `node` does not lie below it.
NodeImpl* childContaining(const NodeImpl* ancestor, NodeImpl* node);

// -1, 0 or 1 as `a` lies before, at or after `b`; nothing when they lie in different trees.
std::optional<int16_t> compareBoundaryPoints(const BoundaryPoint& a, const BoundaryPoint& b);

} // namespace DOM

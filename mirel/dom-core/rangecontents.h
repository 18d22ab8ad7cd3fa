// Deletes, extracts or copies what lies between two boundary points.
#pragma once

#include "mirel/dom-core/boundarypoint.h"

#include <cstdint>
#include <vector>

namespace DOM {

// The nodes are collected before the first change, because mutation listeners run in between and can rearrange the
// tree. A node that they have moved elsewhere is left where they put it.
class RangeContents {
public:
    enum class Action { Delete, Extract, Clone };

    // The points lie in one tree, their offsets are valid and `start` lies before `end`.
    RangeContents(Action action, const BoundaryPoint& start, const BoundaryPoint& end);

    // Where the two points meet once the contents are gone.
    const BoundaryPoint& collapsePoint() const { return m_collapsePoint; }

    // Appends what is extracted or copied to `fragment`. A step that fails does not stop the others; the result is
    // the code of the first failure, or 0.
    int process(NodeImpl* fragment);

private:
    enum class Side { Start, End };

    // The selected part of one container: a stretch of its characters, or those children that are selected whole.
    struct Slice {
        Ref<NodeImpl> container;
        uint32_t from = 0;
        uint32_t to = 0;
        std::vector<Ref<NodeImpl>> children;
    };

    static std::vector<Slice> collectEdge(const BoundaryPoint& point, const NodeImpl* ancestor, Side side);

    Ref<NodeImpl> processEdge(const std::vector<Slice>& edge, Side side);
    Ref<NodeImpl> takeCharacters(const Slice& slice);
    void takeChildren(const Slice& slice, NodeImpl* destination, Side side);
    Ref<NodeImpl> copyOf(NodeImpl& node, bool deep);
    void add(NodeImpl* node, NodeImpl* destination, Side side);
    void noteFailure(int exceptioncode);

    Action m_action;
    // The partly selected containers on each side, from the point up to below the common ancestor.
    std::vector<Slice> m_startEdge;
    std::vector<Slice> m_endEdge;
    Slice m_middle; // Of the common ancestor.
    BoundaryPoint m_collapsePoint;
    int m_failure = 0;
};

} // namespace DOM

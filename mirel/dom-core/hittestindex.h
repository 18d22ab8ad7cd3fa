// Lets the document's hit test pass over the subtrees that cannot hold the point, so that a pointer move costs what
// lies near it rather than the whole page. The answer and the hover and active states stay those of a walk through
// every node.
#pragma once

#include "mirel/dom-core/weakptr.h"

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <vector>

namespace mirel {
class RenderRoot;
}

namespace DOM {

class DocumentImpl;
class NodeImpl;

// Each node keeps a rectangle outside which neither it nor a descendant answers the hit test (NodeImpl::hitBounds()),
// measured by a walk that mirrors the hit test's own. The rectangles hold until the next layout, or while the view
// scrolls fixed boxes along. The hit test still enters every node whose hover or active state is set, which it must
// clear, and the nodes above them.
class HitTestIndex {
public:
    // The rectangle of the nodes whose hit test does not stay within their boxes.
    static constexpr QRect everywhere { QPoint(-(1 << 30), -(1 << 30)), QPoint(1 << 30, 1 << 30) };

    // Brackets one hit test of the document: measures again when the layout has changed.
    class Scope {
    public:
        Scope(HitTestIndex& index, DocumentImpl& document);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        HitTestIndex& m_index;
        bool m_wasActive;
    };

    // Whether the hit test at (x, y) has to enter the node. Outside a Scope, or once the hit test has changed a style,
    // every node.
    bool mustVisit(const NodeImpl& node, int x, int y) const;
    // A node whose hover or active state has been set, which the hit test is to visit until that is clear.
    void remember(NodeImpl& node);

    // The generation that marks the rectangles of the current measurement.
    uint32_t generation() const { return m_generation; }

private:
    bool isCurrent(const mirel::RenderRoot* root) const;
    void measure(DocumentImpl& document, mirel::RenderRoot* root);
    void markStatePaths();

    // What the rectangles were measured against.
    WeakPtr<const mirel::RenderRoot> m_root;
    int m_layoutCount = -1;
    QPoint m_viewOrigin;
    uint32_t m_generation = 0;

    // Set while a hit test runs with rectangles that hold.
    bool m_active = false;
    uint64_t m_childListChanges = 0;
    uint32_t m_walk = 0;
    std::vector<WeakPtr<NodeImpl>> m_stateNodes;
};

} // namespace DOM

// Lets the document's hit test pass over the subtrees that cannot hold the point, so that a pointer move costs what
// lies near it rather than the whole page. The answer and the hover and active states stay those of a walk through
// every node.
#pragma once

#include "mirel/dom-core/weakptr.h"

#include <QHash>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <vector>

namespace mirel {
class RenderRoot;
}

namespace DOM {

class DocumentImpl;
class DocumentPtr;
class NodeImpl;

// Each node keeps a rectangle outside which neither it nor a descendant answers the hit test, measured by a walk that
// mirrors the hit test's own, from the position of the parent. The rectangles hold until the next layout, or while
// the view scrolls fixed boxes along; then they are measured again, but for the content of the boxes that the layout
// has left as they were. The hit test still enters every node whose hover or active state is set, which it must
// clear, and the nodes above them. A long list of children is cut into runs, each with the rectangle of all its
// members, and runs into runs of runs, so that the test passes over a run at once while the tree keeps its nodes.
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

    // Far out, positions are cut off at the edges of the coordinates, and what is measured there does not move with
    // its parent.
    static bool farFromTheEdges(const QRect& bounds);
    static bool farFromTheEdges(QPoint position) { return farFromTheEdges(QRect(position, position)); }

    // From `child` on, the first sibling that the hit test at (x, y) has to enter, or null. Outside a Scope, or once
    // the hit test has changed a style, that is `child` itself.
    NodeImpl* nextToVisit(NodeImpl* child, int x, int y) const;
    // Called by a parent as it is measured: the mark before its children, each of them once it has been measured,
    // and then divide(), which cuts a long list of them into runs. Taking the bounds as they come spares a second
    // walk through a long list, whose nodes are no longer in the processor's cache by its end.
    size_t childrenMark() const { return m_measured.size(); }
    void measured(NodeImpl& child);
    void divide(NodeImpl& parent, size_t mark);
    // A node whose hover or active state has been set, which the hit test is to visit until that is clear.
    void remember(NodeImpl& node);

    // The generation that marks the rectangles of the current measurement.
    uint32_t generation() const { return m_generation; }

private:
    // Siblings from a node marked as a run's start up to `end`. The runs nest: a run of the first level holds
    // `fanOut` siblings, one of the next level `fanOut` runs of the level below, and so on, so that passing over the
    // list and down into the run that holds the point takes steps in proportion to the logarithm of its length.
    struct Run {
        QRect bounds;
        NodeImpl* end = nullptr;
        // Equal to m_walk while a node of the run is on the path to one with a state.
        uint32_t stateWalk = 0;
        int level = 0;
    };
    // The runs that begin at one node, the longest first, and where the run one level above its longest begins.
    struct Starts {
        std::vector<Run> runs;
        NodeImpl* enclosing = nullptr;
    };
    // Fewer children are passed over one by one.
    static constexpr size_t longList = 64;
    static constexpr size_t fanOut = 16;

    bool holds() const;
    bool runsHold() const;
    void markRunOf(NodeImpl& node);
    bool isCurrent(const mirel::RenderRoot* root) const;
    void measure(DocumentImpl& document, mirel::RenderRoot* root);
    void markStatePaths();

    // What the rectangles were measured against.
    WeakPtr<const mirel::RenderRoot> m_root;
    int m_layoutCount = -1;
    QPoint m_viewOrigin;
    uint32_t m_generation = 0;
    // The runs hold while no node has been linked or unlinked since they were measured: they keep plain pointers.
    const DocumentPtr* m_tree = nullptr;
    uint64_t m_structureVersion = 0;
    QHash<const NodeImpl*, Starts> m_runs;
    // The start of the run of each node on a path to a state, as far as they have been looked for.
    QHash<const NodeImpl*, NodeImpl*> m_runStarts;

    // The children measured so far of the parents whose measuring is under way, in order.
    struct Measured {
        NodeImpl* node;
        QRect bounds;
    };
    std::vector<Measured> m_measured;

    // Set while a hit test runs with rectangles that hold.
    bool m_active = false;
    uint64_t m_childListChanges = 0;
    uint32_t m_walk = 0;
    std::vector<WeakPtr<NodeImpl>> m_stateNodes;
};

} // namespace DOM

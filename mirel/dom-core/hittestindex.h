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
// clear, and the nodes above them. A long list of children is copied into arrays of its nodes and their rectangles,
// and cut into runs, each with the rectangle of all its members, and runs into runs of runs, so that the test passes
// over a run at once, and over the members of the run that holds the point without reading the nodes.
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

    // The first child of `parent`, or the first sibling after `visited`, that the hit test at (x, y) has to enter,
    // or null; (x, y) is taken from the parent's position. Outside a Scope, or once the hit test has changed a style,
    // that is the first child or the next sibling itself.
    NodeImpl* firstToVisit(const NodeImpl& parent, int x, int y) const;
    NodeImpl* nextToVisit(const NodeImpl& visited, int x, int y) const;
    // Called by a parent as it is measured: the mark before its children, each of them once it has been measured,
    // and then divide(), which cuts a long list of them into runs. Taking the bounds as they come spares a second
    // walk through a long list, whose nodes are no longer in the processor's cache by its end.
    size_t childrenMark() const { return m_measured.size(); }
    void measured(NodeImpl& child, size_t mark);
    void divide(NodeImpl& parent, size_t mark);
    // A node whose hover or active state has been set, which the hit test is to visit until that is clear.
    void remember(NodeImpl& node);

    // The generation that marks the rectangles of the current measurement.
    uint32_t generation() const { return m_generation; }

private:
    // The children of a long list in order, with their rectangles, and the runs that they make. A run of the first
    // level holds `fanOut` children, one of the next level `fanOut` runs of the level below, and so on, so that
    // passing over the list and down into the run that holds the point takes steps in proportion to the logarithm of
    // its length. Each child and run keeps the walk in which it lies on the path to a node with a state.
    struct Level {
        std::vector<QRect> bounds;
        std::vector<uint32_t> stateWalks;
    };
    struct List {
        std::vector<NodeImpl*> nodes;
        std::vector<QRect> bounds;
        std::vector<uint32_t> stateWalks;
        std::vector<Level> levels;
    };
    // Fewer children are passed over one by one.
    static constexpr size_t longList = 64;
    static constexpr size_t fanOut = 16;

    // A longer list is passed over one by one: the nodes cannot number its runs.
    static constexpr size_t longestList = fanOut << 22;

    const List* listOf(const NodeImpl& parent) const;
    // Where the node is in the list, or the list's length if it is not there.
    static size_t placeOf(const List& list, const NodeImpl& node);
    // From the child at `at` on, the first that the hit test at (x, y) has to enter, or the list's length.
    size_t nextInList(const List& list, size_t at, int x, int y) const;
    // From `child` on, without a list: each sibling is looked at.
    NodeImpl* nextSiblingToVisit(NodeImpl* child, int x, int y) const;
    bool holds() const;
    bool runsHold() const;
    void markInList(NodeImpl& node);
    bool isCurrent(const mirel::RenderRoot* root) const;
    void measure(DocumentImpl& document, mirel::RenderRoot* root);
    void markStatePaths();

    // What the rectangles were measured against.
    WeakPtr<const mirel::RenderRoot> m_root;
    int m_layoutCount = -1;
    QPoint m_viewOrigin;
    uint32_t m_generation = 0;
    // The lists hold while no node has been linked or unlinked since they were measured: they keep plain pointers.
    const DocumentPtr* m_tree = nullptr;
    uint64_t m_structureVersion = 0;
    // By the parent.
    QHash<const NodeImpl*, List> m_lists;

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

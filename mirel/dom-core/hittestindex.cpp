#include "mirel/dom-core/hittestindex.h"

#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/elementimpl.h"
#include "mirel/dom-core/walkcounter.h"
#include "mirel/rendering/length.h"
#include "mirel/rendering/rendercontainer.h"
#include "mirel/rendering/renderroot.h"

#include <algorithm>

namespace DOM {

namespace {

// Unique among all documents, so that a node never carries a number that another document has given out too.
uint32_t nextNumber()
{
    static uint32_t last = 0;
    return ++last;
}

} // namespace

HitTestIndex::Scope::Scope(HitTestIndex& index, DocumentImpl& document)
    : m_index(index)
    , m_wasActive(index.m_active)
{
    index.m_active = false;
    mirel::RenderRoot* root = document.renderRoot();
    if (!root || !root->layouted() || !document.documentElement())
        return;
    if (!index.isCurrent(root))
        index.measure(document, root);
    index.markStatePaths();
    index.m_childListChanges = mirel::RenderContainer::childListChanges();
    index.m_active = true;
}

HitTestIndex::Scope::~Scope()
{
    m_index.m_active = m_wasActive;
}

bool HitTestIndex::farFromTheEdges(const QRect& bounds)
{
    // Nothing measured within the limit and moved by less than twice the limit reaches the edges.
    constexpr int limit = mirel::maxCoordinate / 4;
    return bounds.isNull()
        || (bounds.left() > -limit && bounds.top() > -limit && bounds.right() < limit && bounds.bottom() < limit);
}

bool HitTestIndex::isCurrent(const mirel::RenderRoot* root) const
{
    return m_root == root && m_layoutCount == root->layoutCount()
        && (m_viewOrigin == root->viewRect().topLeft() || !root->hasFixedBoxes());
}

// While no node has been linked or unlinked, the measurement goes on in the same generation: it takes over what it
// kept of the boxes that no layout has touched since, with their runs, and measures the rest again.
void HitTestIndex::measure(DocumentImpl& document, mirel::RenderRoot* root)
{
    const bool again = m_root == root && m_tree == document.docPtr() && runsHold();
    m_root = root;
    m_layoutCount = root->layoutCount();
    m_viewOrigin = root->viewRect().topLeft();
    if (!again) {
        m_generation = nextNumber();
        m_tree = document.docPtr();
        m_structureVersion = m_tree->structureVersion();
        m_runs.clear();
        m_runStarts.clear();
    }
    // With the offsets that DocumentImpl::prepareMouseEvent() hands to the document element.
    document.documentElement()->measureHitBounds(0, 0, m_generation);
}

// The nodes that still have a state to clear, and their ancestors, are the ones the hit test may not pass over.
void HitTestIndex::markStatePaths()
{
    m_walk = nextNumber();
    std::erase_if(m_stateNodes, [](const WeakPtr<NodeImpl>& remembered) {
        NodeImpl* node = remembered.get();
        if (node && (node->mouseInside() || node->active()))
            return false;
        if (node)
            node->m_stateRemembered = false;
        return true;
    });
    const bool runs = runsHold();
    for (const WeakPtr<NodeImpl>& remembered : m_stateNodes) {
        for (NodeImpl* node = remembered.get(); node && node->m_stateWalk != m_walk; node = node->parentNode()) {
            node->m_stateWalk = m_walk;
            if (runs)
                markRunOf(*node);
        }
    }
}

// The runs that hold the node, if its parent has runs, are not to be passed over either.
void HitTestIndex::markRunOf(NodeImpl& node)
{
    const NodeImpl* parent = node.parentNode();
    if (!parent || !parent->m_hitDivided || parent->m_hitGeneration != m_generation)
        return;
    // The same few nodes have states from one move to the next.
    NodeImpl*& start = m_runStarts[&node];
    for (start = start ? start : &node; start && !start->m_hitRunStart;)
        start = start->previousSibling();
    // Each start's runs hold the node from the level above the last one marked; the run above begins elsewhere.
    int marked = -1;
    for (NodeImpl* at = start; at;) {
        const auto starts = m_runs.find(at);
        if (starts == m_runs.end())
            return;
        for (Run& run : starts->runs) {
            if (run.level > marked)
                run.stateWalk = m_walk;
        }
        marked = starts->runs.front().level;
        at = starts->enclosing;
    }
}

// A hover style that the hit test has applied restyles what the test has visited. Boxes move only in a layout, but a
// new renderer can take others into an anonymous box.
bool HitTestIndex::holds() const
{
    return m_active && m_root && m_root->layoutCount() == m_layoutCount
        && mirel::RenderContainer::childListChanges() == m_childListChanges;
}

bool HitTestIndex::runsHold() const
{
    return m_tree && m_tree->structureVersion() == m_structureVersion;
}

NodeImpl* HitTestIndex::nextToVisit(NodeImpl* child, int x, int y) const
{
    if (!holds())
        return child;
    const bool runs = runsHold();
    while (child) {
        WalkCounter::pass();
        if (runs && child->m_hitRunStart && child->m_hitGeneration == m_generation) {
            // A run inside one that cannot be passed over may yet be.
            const auto starts = m_runs.constFind(child);
            const Run* passed = nullptr;
            if (starts != m_runs.cend()) {
                const auto runs = std::ranges::find_if(starts->runs,
                    [&](const Run& run) { return run.stateWalk != m_walk && !run.bounds.contains(x, y); });
                passed = runs != starts->runs.end() ? &*runs : nullptr;
            }
            if (passed) {
                child = passed->end;
                continue;
            }
        }
        if (child->m_stateWalk == m_walk || child->m_hitGeneration != m_generation || child->m_hitBounds.contains(x, y))
            return child;
        child = child->nextSibling();
    }
    return nullptr;
}

void HitTestIndex::measured(NodeImpl& child)
{
    m_measured.push_back({ &child, child.m_hitBounds });
}

void HitTestIndex::divide(NodeImpl& parent, size_t mark)
{
    const size_t count = m_measured.size() - mark;
    if (count < longList) {
        m_measured.resize(mark);
        return;
    }
    parent.m_hitDivided = true;
    const Measured* children = m_measured.data() + mark;
    const auto childAt = [&](size_t i) { return i < count ? children[i].node : nullptr; }; // null ends the last run

    // The rectangles of one level's runs, from those of the level below; the first level's from the children.
    std::vector<QRect> bounds(count);
    for (size_t i = 0; i < count; ++i)
        bounds[i] = children[i].bounds;
    // Every first level run begins at a multiple of `fanOut`; the longer runs begin where some of those do.
    std::vector<Starts> startsAt((count + fanOut - 1) / fanOut);
    size_t length = 1; // of a run of the level below, in children
    for (int level = 0; level == 0 || length * fanOut < count; ++level) {
        std::vector<QRect> joined((bounds.size() + fanOut - 1) / fanOut);
        for (size_t i = 0; i < bounds.size(); ++i)
            joined[i / fanOut] |= bounds[i];
        length *= fanOut;
        for (size_t run = 0; run < joined.size(); ++run) {
            const size_t first = run * length;
            std::vector<Run>& runs = startsAt[first / fanOut].runs;
            runs.insert(runs.begin(), { joined[run], childAt(std::min(first + length, count)), 0, level });
        }
        bounds = std::move(joined);
    }
    const size_t levels = startsAt.front().runs.size();
    for (size_t at = 0; at < startsAt.size(); ++at) {
        Starts& starts = startsAt[at];
        // The run one level above the longest that begins here, if there is that level, begins at a multiple of its
        // length.
        const size_t top = starts.runs.front().level;
        if (top + 1 < levels) {
            size_t above = fanOut;
            for (size_t level = 0; level <= top; ++level)
                above *= fanOut;
            starts.enclosing = childAt(at * fanOut / above * above);
        }
        childAt(at * fanOut)->m_hitRunStart = true;
        m_runs.insert(childAt(at * fanOut), std::move(starts));
    }
    m_measured.resize(mark);
}

void HitTestIndex::remember(NodeImpl& node)
{
    if (node.m_stateRemembered)
        return;
    node.m_stateRemembered = true;
    m_stateNodes.emplace_back(&node);
}

} // namespace DOM

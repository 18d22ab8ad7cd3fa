#include "mirel/dom-core/hittestindex.h"

#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/elementimpl.h"
#include "mirel/dom-core/walkcounter.h"
#include "mirel/rendering/rendercontainer.h"
#include "mirel/rendering/renderroot.h"

#include <algorithm>
#include <cmath>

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

bool HitTestIndex::isCurrent(const mirel::RenderRoot* root) const
{
    return m_root == root && m_layoutCount == root->layoutCount()
        && (m_viewOrigin == root->viewRect().topLeft() || !root->hasFixedBoxes());
}

void HitTestIndex::measure(DocumentImpl& document, mirel::RenderRoot* root)
{
    m_root = root;
    m_layoutCount = root->layoutCount();
    m_viewOrigin = root->viewRect().topLeft();
    m_generation = nextNumber();
    m_tree = document.docPtr();
    m_structureVersion = m_tree->structureVersion();
    m_runs.clear();
    m_runStarts.clear();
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

// The run that holds the node, if its parent has runs, is not to be passed over either.
void HitTestIndex::markRunOf(NodeImpl& node)
{
    const NodeImpl* parent = node.parentNode();
    if (!parent || !parent->m_hitDivided || parent->m_hitGeneration != m_generation)
        return;
    // The same few nodes have states from one move to the next.
    NodeImpl*& start = m_runStarts[&node];
    for (start = start ? start : &node; start && !start->m_hitRunStart;)
        start = start->previousSibling();
    if (const auto run = start ? m_runs.find(start) : m_runs.end(); run != m_runs.end())
        run->stateWalk = m_walk;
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
            const auto run = m_runs.constFind(child);
            if (run != m_runs.cend() && run->stateWalk != m_walk && !run->bounds.contains(x, y)) {
                child = run->end;
                continue;
            }
        }
        if (child->m_stateWalk == m_walk || child->m_hitGeneration != m_generation || child->m_hitBounds.contains(x, y))
            return child;
        child = child->nextSibling();
    }
    return nullptr;
}

// Runs of about the square root of the count take the fewest steps to pass over the list and into one run.
void HitTestIndex::divide(NodeImpl& parent, size_t childCount)
{
    if (childCount < longList)
        return;
    const auto length = std::max(shortestRun, static_cast<size_t>(std::sqrt(static_cast<double>(childCount))));
    parent.m_hitDivided = true;
    for (NodeImpl* child = parent.firstChild(); child;) {
        NodeImpl* start = child;
        QRect bounds;
        for (size_t i = 0; i < length && child; ++i, child = child->nextSibling())
            bounds |= child->m_hitBounds;
        start->m_hitRunStart = true;
        m_runs.insert(start, { bounds, child, 0 });
    }
}

void HitTestIndex::remember(NodeImpl& node)
{
    if (node.m_stateRemembered)
        return;
    node.m_stateRemembered = true;
    m_stateNodes.emplace_back(&node);
}

} // namespace DOM

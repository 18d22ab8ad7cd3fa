#include "mirel/dom-core/hittestindex.h"

#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/elementimpl.h"
#include "mirel/dom-core/walkcounter.h"
#include "mirel/rendering/length.h"
#include "mirel/rendering/rendercontainer.h"
#include "mirel/rendering/renderroot.h"

#include <algorithm>
#include <bit>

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
        m_lists.clear();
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
                markInList(*node);
        }
    }
}

// The node, if its parent keeps a list, and the runs that hold it, are not to be passed over either.
void HitTestIndex::markInList(NodeImpl& node)
{
    const NodeImpl* parent = node.parentNode();
    if (!parent || !parent->m_hitDivided || parent->m_hitGeneration != m_generation)
        return;
    const auto found = m_lists.find(parent);
    if (found == m_lists.end())
        return;
    List& list = *found;
    size_t at = placeOf(list, node);
    if (at == list.nodes.size())
        return;
    list.stateWalks[at] = m_walk;
    for (Level& level : list.levels) {
        at /= fanOut;
        level.stateWalks[at] = m_walk;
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

const HitTestIndex::List* HitTestIndex::listOf(const NodeImpl& parent) const
{
    if (!parent.m_hitDivided || parent.m_hitGeneration != m_generation || !runsHold())
        return nullptr;
    const auto found = m_lists.constFind(&parent);
    return found != m_lists.cend() ? &*found : nullptr;
}

NodeImpl* HitTestIndex::firstToVisit(const NodeImpl& parent, int x, int y) const
{
    if (!holds())
        return parent.firstChild();
    if (const List* list = listOf(parent)) {
        const size_t at = nextInList(*list, 0, x, y);
        return at < list->nodes.size() ? list->nodes[at] : nullptr;
    }
    return nextSiblingToVisit(parent.firstChild(), x, y);
}

NodeImpl* HitTestIndex::nextToVisit(const NodeImpl& visited, int x, int y) const
{
    if (!holds())
        return visited.nextSibling();
    const NodeImpl* parent = visited.parentNode();
    if (const List* list = parent ? listOf(*parent) : nullptr) {
        const size_t at = placeOf(*list, visited);
        if (at < list->nodes.size()) {
            const size_t next = nextInList(*list, at + 1, x, y);
            return next < list->nodes.size() ? list->nodes[next] : nullptr;
        }
    }
    return nextSiblingToVisit(visited.nextSibling(), x, y);
}

size_t HitTestIndex::placeOf(const List& list, const NodeImpl& node)
{
    const size_t first = size_t(node.m_hitRun) * fanOut;
    const size_t end = std::min(first + fanOut, list.nodes.size());
    for (size_t at = first; at < end; ++at) {
        if (list.nodes[at] == &node)
            return at;
    }
    return list.nodes.size();
}

size_t HitTestIndex::nextInList(const List& list, size_t at, int x, int y) const
{
    const size_t count = list.nodes.size();
    while (at < count) {
        // The longest run that begins here and can be passed over; a run inside one that cannot may yet be.
        bool passed = false;
        if (at % fanOut == 0) {
            size_t length = fanOut;
            for (size_t level = 1; level < list.levels.size() && at % (length * fanOut) == 0; ++level)
                length *= fanOut;
            for (size_t level = std::countr_zero(length) / std::countr_zero(fanOut); level-- > 0; length /= fanOut) {
                WalkCounter::pass();
                const size_t run = at / length;
                if (list.levels[level].stateWalks[run] != m_walk && !list.levels[level].bounds[run].contains(x, y)) {
                    at = std::min(at + length, count);
                    passed = true;
                    break;
                }
            }
        }
        if (passed)
            continue;
        WalkCounter::pass();
        if (list.stateWalks[at] == m_walk || list.bounds[at].contains(x, y))
            return at;
        ++at;
    }
    return count;
}

NodeImpl* HitTestIndex::nextSiblingToVisit(NodeImpl* child, int x, int y) const
{
    for (; child; child = child->nextSibling()) {
        WalkCounter::pass();
        WalkCounter::passNode();
        if (child->m_stateWalk == m_walk || child->m_hitGeneration != m_generation || child->m_hitBounds.contains(x, y))
            return child;
    }
    return nullptr;
}

void HitTestIndex::measured(NodeImpl& child, size_t mark)
{
    child.m_hitRun = static_cast<uint32_t>((m_measured.size() - mark) / fanOut % (longestList / fanOut));
    m_measured.push_back({ &child, child.m_hitBounds });
}

void HitTestIndex::divide(NodeImpl& parent, size_t mark)
{
    const size_t count = m_measured.size() - mark;
    if (count < longList || count > longestList) {
        m_measured.resize(mark);
        return;
    }
    parent.m_hitDivided = true;
    const Measured* children = m_measured.data() + mark;
    List& list = m_lists[&parent];
    list.nodes.resize(count);
    list.bounds.resize(count);
    list.stateWalks.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        list.nodes[i] = children[i].node;
        list.bounds[i] = children[i].bounds;
    }
    // The rectangles of one level's runs, from those of the level below; the first level's from the children.
    list.levels.clear();
    const std::vector<QRect>* below = &list.bounds;
    size_t length = 1; // of a run of the level below, in children
    for (int level = 0; level == 0 || length * fanOut < count; ++level) {
        std::vector<QRect> joined((below->size() + fanOut - 1) / fanOut);
        for (size_t i = 0; i < below->size(); ++i)
            joined[i / fanOut] |= (*below)[i];
        length *= fanOut;
        list.levels.push_back({ std::move(joined), std::vector<uint32_t>((count + length - 1) / length, 0) });
        below = &list.levels.back().bounds;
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

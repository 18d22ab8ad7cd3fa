#include "mirel/dom-core/hittestindex.h"

#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/elementimpl.h"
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

bool HitTestIndex::isCurrent(const mirel::RenderRoot* root) const
{
    return m_root == root && m_layoutCount == root->layoutCount()
        && (!root->hasFixedBoxes() || m_viewOrigin == root->viewRect().topLeft());
}

void HitTestIndex::measure(DocumentImpl& document, mirel::RenderRoot* root)
{
    m_root = root;
    m_layoutCount = root->layoutCount();
    m_viewOrigin = root->viewRect().topLeft();
    m_generation = nextNumber();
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
    for (const WeakPtr<NodeImpl>& remembered : m_stateNodes) {
        for (NodeImpl* node = remembered.get(); node && node->m_stateWalk != m_walk; node = node->parentNode())
            node->m_stateWalk = m_walk;
    }
}

bool HitTestIndex::mustVisit(const NodeImpl& node, int x, int y) const
{
    // A hover style that the hit test has applied restyles what the test has visited. Boxes move only in a layout,
    // but a new renderer can take others into an anonymous box.
    if (!m_active || !m_root || m_root->layoutCount() != m_layoutCount
        || mirel::RenderContainer::childListChanges() != m_childListChanges)
        return true;
    if (node.m_stateWalk == m_walk || node.m_hitGeneration != m_generation)
        return true;
    return node.m_hitBounds.contains(x, y);
}

void HitTestIndex::remember(NodeImpl& node)
{
    if (node.m_stateRemembered)
        return;
    node.m_stateRemembered = true;
    m_stateNodes.emplace_back(&node);
}

} // namespace DOM

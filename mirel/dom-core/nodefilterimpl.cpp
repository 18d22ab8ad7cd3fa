/*
 * Decides whether a node passes a type mask and then an optional custom filter.
 */
#include "mirel/dom-core/nodefilterimpl.h"

#include "mirel/dom-core/nodeimpl.h"

namespace DOM {

int16_t NodeFilterImpl::acceptNode(const Node& node) const
{
    const Ref<CustomNodeFilter> custom = m_custom; // It may replace itself.
    if (!custom)
        return NodeFilter::FILTER_ACCEPT;
    return custom->acceptNode(node);
}

int16_t filterNode(NodeImpl& node, uint32_t whatToShow, const NodeFilter& filter)
{
    // Type values start at 1, so Element takes bit 0 and Comment, 8, takes bit 7 (0x80).
    const uint32_t typeBit = 1u << (static_cast<int>(node.nodeType()) - 1);
    if (!(whatToShow & typeBit))
        return NodeFilter::FILTER_SKIP;
    if (filter.isNull())
        return NodeFilter::FILTER_ACCEPT;
    return filter.acceptNode(&node);
}

} // namespace DOM

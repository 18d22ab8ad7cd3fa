#include "mirel/dom-api/nodefilter.h"

#include "mirel/dom-core/nodefilterimpl.h"

namespace DOM {

int16_t CustomNodeFilter::acceptNode(const Node&)
{
    return NodeFilter::FILTER_ACCEPT;
}

DOMString CustomNodeFilter::customNodeFilterType() const
{
    return "";
}

NodeFilter NodeFilter::createCustom(CustomNodeFilter* custom)
{
    const NodeFilter filter = makeRef<NodeFilterImpl>();
    filter.setCustomNodeFilter(custom);
    return filter;
}

int16_t NodeFilter::acceptNode(const Node& node) const
{
    return isNull() ? 0 : handle()->acceptNode(node);
}

CustomNodeFilter* NodeFilter::customNodeFilter() const
{
    return isNull() ? nullptr : handle()->customNodeFilter();
}

void NodeFilter::setCustomNodeFilter(CustomNodeFilter* custom) const
{
    if (!isNull())
        handle()->setCustomNodeFilter(custom);
}

} // namespace DOM

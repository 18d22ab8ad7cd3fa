// The object behind a NodeFilter handle, and the acceptance rule that iterators and walkers share.
#pragma once

#include "mirel/dom-api/node.h"
#include "mirel/dom-api/nodefilter.h"

#include <cstdint>

namespace DOM {

class NodeFilterImpl : public DomShared {
public:
    // The custom filter's answer; without one every node is accepted.
    int16_t acceptNode(const Node& node) const;

    CustomNodeFilter* customNodeFilter() const { return m_custom; }
    void setCustomNodeFilter(CustomNodeFilter* custom) { m_custom = custom; }

private:
    Ref<CustomNodeFilter> m_custom;
};

// FILTER_SKIP for a node whose type the mask hides, else the filter's answer. The filter may run a script.
int16_t filterNode(NodeImpl& node, uint32_t whatToShow, const NodeFilter& filter);

} // namespace DOM

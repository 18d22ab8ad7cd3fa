// The wrappers of node iterators, tree walkers and filters, and script objects as filters.
#pragma once

#include "mirel/dom-api/traversal.h"
#include "mirel/ecma/oxa_binding.h"

namespace Oxa {

OxaO getDOMNodeIterator(const DOM::NodeIterator& iterator);
OxaO getDOMTreeWalker(const DOM::TreeWalker& walker);
OxaO getDOMNodeFilter(const DOM::NodeFilter& filter);
OxaO getNodeFilterPrototype();

template<>
struct Family<DOM::NodeIteratorImpl> : FamilyOf<DOM::NodeIterator, getDOMNodeIterator> {
};
template<>
struct Family<DOM::TreeWalkerImpl> : FamilyOf<DOM::TreeWalker, getDOMTreeWalker> {
};
template<>
struct Family<DOM::NodeFilterImpl> : FamilyOf<DOM::NodeFilter, getDOMNodeFilter> {
};

// Null unless the value wraps a filter.
inline DOM::NodeFilter toNodeFilter(const OxaO& value)
{
    return fromScript<DOM::NodeFilter>(value);
}

// The filter that an argument of createNodeIterator() or createTreeWalker() stands for; none for undefined and null.
DOM::NodeFilter makeNodeFilter(const OxaO& value);

} // namespace Oxa

#include "mirel/ecma/oxa_traversal.h"

#include "mirel/dom-core/nodefilterimpl.h"
#include "mirel/dom-core/nodeiteratorimpl.h"
#include "mirel/dom-core/treewalkerimpl.h"
#include "mirel/ecma/oxa_dom.h"
#include "mirel/ecma/oxa_page.h"
#include "mirel/ecma/oxa_tablewrapper.h"

namespace Oxa {

namespace {

using DOM::NodeFilter;
using DOM::NodeIterator;
using DOM::TreeWalker;

// Unwinds a walk whose filter has thrown. The script's own exception stays pending meanwhile.
struct FilterThrew {};

// Asks an object's "acceptNode" method, or else the object itself if it is a function. Other values reject every
// node, as does a filter whose page is gone. Only scripts run a filter, through the wrappers of the traversals and of
// the filter, which keep its object while they live.
class JSNodeFilter final : public DOM::CustomNodeFilter {
public:
    explicit JSNodeFilter(const OxaO& filter)
        : m_filter(filter)
    {
    }

    void mark() const { m_filter.mark(); }

    int16_t acceptNode(const DOM::Node& node) override
    {
        const int16_t answer = ask(node);
        if (hadException())
            throw FilterThrew();
        return answer;
    }

private:
    int16_t ask(const DOM::Node& node) const
    {
        const OxaO filter = m_filter.value();
        if (!filter.isObject())
            return NodeFilter::FILTER_REJECT;
        const OxaO method = filter.imp()->get("acceptNode");
        const OxaO function = method.implementsCall() ? method : filter;
        if (!function.implementsCall())
            return NodeFilter::FILTER_REJECT;
        const List arguments { getDOMNode(node) };
        return fromScript<int16_t>(function.executeCall(filter, &arguments));
    }

    PageValue m_filter;
};

// Every call that can reach a filter goes through one of these two.
template<class Handle, auto move>
DOM::Node walk(const Handle& traversal)
{
    try {
        return (traversal.*move)();
    } catch (const FilterThrew&) {
        return {};
    }
}

int16_t acceptNode(const NodeFilter& filter, const DOM::Node& node)
{
    try {
        return filter.acceptNode(node);
    } catch (const FilterThrew&) {
        return NodeFilter::FILTER_REJECT;
    }
}

const Interface iteratorMembers("NodeIterator", nullptr,
    {
        property<&NodeIterator::root>("root"),
        property<&NodeIterator::whatToShow>("whatToShow"),
        property<&NodeIterator::filter>("filter"),
        property<&NodeIterator::expandEntityReferences>("expandEntityReferences"),
        method<walk<NodeIterator, &NodeIterator::nextNode>>("nextNode"),
        method<walk<NodeIterator, &NodeIterator::previousNode>>("previousNode"),
        method<&NodeIterator::detach>("detach"),
    });

const Interface walkerMembers("TreeWalker", nullptr,
    {
        property<&TreeWalker::root>("root"),
        property<&TreeWalker::whatToShow>("whatToShow"),
        property<&TreeWalker::filter>("filter"),
        property<&TreeWalker::expandEntityReferences>("expandEntityReferences"),
        property<&TreeWalker::currentNode, &TreeWalker::setCurrentNode>("currentNode"),
        method<walk<TreeWalker, &TreeWalker::parentNode>>("parentNode"),
        method<walk<TreeWalker, &TreeWalker::firstChild>>("firstChild"),
        method<walk<TreeWalker, &TreeWalker::lastChild>>("lastChild"),
        method<walk<TreeWalker, &TreeWalker::previousSibling>>("previousSibling"),
        method<walk<TreeWalker, &TreeWalker::nextSibling>>("nextSibling"),
        method<walk<TreeWalker, &TreeWalker::previousNode>>("previousNode"),
        method<walk<TreeWalker, &TreeWalker::nextNode>>("nextNode"),
    });

const Interface filterMembers("NodeFilter", nullptr,
    {
        method<acceptNode>("acceptNode"),
    });

const Interface filterConstants("NodeFilterPrototype", nullptr,
    {
        constant<NodeFilter::FILTER_ACCEPT>("FILTER_ACCEPT"),
        constant<NodeFilter::FILTER_REJECT>("FILTER_REJECT"),
        constant<NodeFilter::FILTER_SKIP>("FILTER_SKIP"),
        constant<NodeFilter::SHOW_ALL>("SHOW_ALL"),
        constant<NodeFilter::SHOW_ELEMENT>("SHOW_ELEMENT"),
        constant<NodeFilter::SHOW_ATTRIBUTE>("SHOW_ATTRIBUTE"),
        constant<NodeFilter::SHOW_TEXT>("SHOW_TEXT"),
        constant<NodeFilter::SHOW_CDATA_SECTION>("SHOW_CDATA_SECTION"),
        constant<NodeFilter::SHOW_ENTITY_REFERENCE>("SHOW_ENTITY_REFERENCE"),
        constant<NodeFilter::SHOW_ENTITY>("SHOW_ENTITY"),
        constant<NodeFilter::SHOW_PROCESSING_INSTRUCTION>("SHOW_PROCESSING_INSTRUCTION"),
        constant<NodeFilter::SHOW_COMMENT>("SHOW_COMMENT"),
        constant<NodeFilter::SHOW_DOCUMENT>("SHOW_DOCUMENT"),
        constant<NodeFilter::SHOW_DOCUMENT_TYPE>("SHOW_DOCUMENT_TYPE"),
        constant<NodeFilter::SHOW_DOCUMENT_FRAGMENT>("SHOW_DOCUMENT_FRAGMENT"),
        constant<NodeFilter::SHOW_NOTATION>("SHOW_NOTATION"),
    });

NodeFilter filterOf(const NodeIterator& iterator)
{
    return iterator.filter();
}

NodeFilter filterOf(const TreeWalker& walker)
{
    return walker.isNull() ? NodeFilter() : walker.handle()->filterInUse();
}

NodeFilter filterOf(const NodeFilter& filter)
{
    return filter;
}

template<class Handle, const Interface& members>
class FilteringWrapper final : public TableWrapper<Handle, members> {
public:
    using TableWrapper<Handle, members>::TableWrapper;

    void mark() const override
    {
        TableWrapper<Handle, members>::mark();
        const NodeFilter filter = filterOf(this->handle());
        if (const DOM::NodeFilterImpl* impl = filter.handle())
            if (const auto* custom = dynamic_cast<const JSNodeFilter*>(impl->customNodeFilter()))
                custom->mark();
    }
};

using DOMNodeIterator = FilteringWrapper<NodeIterator, iteratorMembers>;
using DOMTreeWalker = FilteringWrapper<TreeWalker, walkerMembers>;
using DOMNodeFilter = FilteringWrapper<NodeFilter, filterMembers>;

} // namespace

OxaO getDOMNodeIterator(const NodeIterator& iterator)
{
    return cachedWrapper<DOMNodeIterator>(iterator);
}

OxaO getDOMTreeWalker(const TreeWalker& walker)
{
    return cachedWrapper<DOMTreeWalker>(walker);
}

OxaO getDOMNodeFilter(const NodeFilter& filter)
{
    return cachedWrapper<DOMNodeFilter>(filter);
}

OxaO getNodeFilterPrototype()
{
    return constantsObject("[[nodeFilter.prototype]]", filterConstants);
}

NodeFilter makeNodeFilter(const OxaO& value)
{
    if (value.isUndefinedOrNull())
        return {};
    const NodeFilter wrapped = toNodeFilter(value);
    return wrapped.isNull() ? NodeFilter::createCustom(new JSNodeFilter(value)) : wrapped;
}

} // namespace Oxa

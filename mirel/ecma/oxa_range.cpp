#include "mirel/ecma/oxa_range.h"

#include "mirel/dom-core/boundarypoint.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/rangeimpl.h"
#include "mirel/ecma/oxa_dom.h"
#include "mirel/ecma/oxa_html.h"
#include "mirel/ecma/oxa_tablewrapper.h"

#include <QScopeGuard>

#include <vector>

namespace Oxa {

namespace {

using DOM::Range;

// What a range puts into its document counts as an appended child does.
template<void (Range::*put)(const DOM::Node&) const>
void putInto(const Range& range, const DOM::Node& node)
{
    const DOM::Node container = range.startContainer();
    putCounted(
        container.isNull() ? nullptr : container.handle()->document(), node.handle(), [&] { (range.*put)(node); });
}

// The nodes that a change of the range's contents can take out of their tree or shorten: those that the script counts
// in its page, from the first in the range to the last, with what each weighed and the tree it lay in.
struct CountedNode {
    DOM::Ref<DOM::NodeImpl> node;
    DOM::Ref<DOM::NodeImpl> root;
    qsizetype weight;
};

// The first node in document order that lies after a point.
DOM::NodeImpl* nodeAfter(const DOM::BoundaryPoint& point)
{
    DOM::NodeImpl* child = point.container->childNode(point.offset);
    return child ? child : point.container->traverseNextSibling();
}

std::vector<CountedNode> countedNodesIn(const Range& range)
{
    std::vector<CountedNode> nodes;
    const auto start = DOM::BoundaryPoint { range.startContainer().handle(), uint32_t(range.startOffset()) }.clamped();
    const auto end = DOM::BoundaryPoint { range.endContainer().handle(), uint32_t(range.endOffset()) }.clamped();
    const std::optional<int16_t> order = DOM::compareBoundaryPoints(start, end);
    if (!order || *order >= 0)
        return nodes;
    DOM::NodeImpl* root = start.container->rootNode();
    DOM::NodeImpl* first
        = DOM::BoundaryPoint::countsCharacters(*start.container) ? start.container.get() : nodeAfter(start);
    const DOM::NodeImpl* stop = nodeAfter(end);
    for (DOM::NodeImpl* node = first; node && node != stop; node = node->traverseNextNode()) {
        if (node->scriptCounted())
            nodes.push_back({ node, root, scriptWeightOfNode(node) });
    }
    return nodes;
}

// What a range takes out of its document gives back, as removeChild does, and text that it deletes as deleteData does.
// The nodes are weighed once the change is over, as listeners may change them on their way. Those count what they
// change themselves, so what a node that stays has lost is given back only where none did.
void takeCounted(const Range& range, const std::function<void()>& take)
{
    const DOM::Node container = range.startContainer();
    DOM::DocumentImpl* document = container.isNull() ? nullptr : container.handle()->document();
    if (!document)
        return take();
    const std::vector<CountedNode> nodes = countedNodesIn(range);
    const uint64_t changes = scriptTextChanges();
    const auto giveBack = qScopeGuard([&] {
        const bool listenersCounted = scriptTextChanges() != changes;
        qsizetype givenBack = 0;
        for (const CountedNode& counted : nodes) {
            if (!counted.node->scriptCounted())
                continue;
            const qsizetype weight = scriptWeightOfNode(counted.node);
            const DOM::NodeImpl* root = counted.node->rootNode();
            if (root == counted.root) {
                givenBack += listenersCounted ? 0 : std::max<qsizetype>(0, counted.weight - weight);
            } else if (!root->isDocumentNode()) { // A listener may have put it into the page.
                givenBack += weight;
                counted.node->setScriptCounted(false);
            }
        }
        admitScriptText(*document, 0, givenBack);
    });
    take();
}

void deleteContents(const Range& range)
{
    takeCounted(range, [&] { range.deleteContents(); });
}

DOM::DocumentFragment extractContents(const Range& range)
{
    DOM::DocumentFragment fragment;
    takeCounted(range, [&] { fragment = range.extractContents(); });
    return fragment;
}

const Interface rangeMembers("Range", nullptr,
    {
        property<&Range::startContainer>("startContainer"),
        property<&Range::startOffset>("startOffset"),
        property<&Range::endContainer>("endContainer"),
        property<&Range::endOffset>("endOffset"),
        property<&Range::collapsed>("collapsed"),
        property<&Range::commonAncestorContainer>("commonAncestorContainer"),
        method<&Range::setStart>("setStart"),
        method<&Range::setEnd>("setEnd"),
        method<&Range::setStartBefore>("setStartBefore"),
        method<&Range::setStartAfter>("setStartAfter"),
        method<&Range::setEndBefore>("setEndBefore"),
        method<&Range::setEndAfter>("setEndAfter"),
        method<&Range::collapse>("collapse"),
        method<&Range::selectNode>("selectNode"),
        method<&Range::selectNodeContents>("selectNodeContents"),
        method<&Range::compareBoundaryPoints>("compareBoundaryPoints"),
        method<deleteContents>("deleteContents"),
        method<extractContents>("extractContents"),
        method<&Range::cloneContents>("cloneContents"),
        method<putInto<&Range::insertNode>>("insertNode"),
        method<putInto<&Range::surroundContents>>("surroundContents"),
        method<&Range::cloneRange>("cloneRange"),
        method<&Range::toString>("toString"),
        method<&Range::detach>("detach"),
    });

const Interface rangeConstants("RangePrototype", nullptr,
    {
        constant<Range::START_TO_START>("START_TO_START"),
        constant<Range::START_TO_END>("START_TO_END"),
        constant<Range::END_TO_END>("END_TO_END"),
        constant<Range::END_TO_START>("END_TO_START"),
    });

using DOMRange = TableWrapper<Range, rangeMembers>;

} // namespace

OxaO getDOMRange(const Range& range)
{
    return cachedWrapper<DOMRange>(range);
}

OxaO getRangePrototype()
{
    return constantsObject("[[range.prototype]]", rangeConstants);
}

} // namespace Oxa

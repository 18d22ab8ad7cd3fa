#include "mirel/ecma/oxa_range.h"

#include "mirel/dom-core/rangeimpl.h"
#include "mirel/ecma/oxa_dom.h"
#include "mirel/ecma/oxa_html.h"
#include "mirel/ecma/oxa_tablewrapper.h"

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
        method<&Range::deleteContents>("deleteContents"),
        method<&Range::extractContents>("extractContents"),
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

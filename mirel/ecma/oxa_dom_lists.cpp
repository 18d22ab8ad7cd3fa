// The wrappers of node lists and named node maps.
#include "mirel/ecma/oxa_dom.h"

#include "mirel/dom-core/attrimpl.h"
#include "mirel/dom-core/elementimpl.h"
#include "mirel/dom-core/namednodemapimpl.h"
#include "mirel/dom-core/nodelistimpl.h"
#include "mirel/ecma/oxa_html.h"
#include "mirel/ecma/oxa_tablewrapper.h"
#include "mirel/html/attrid.h"

namespace Oxa {

namespace {

using DOM::NamedNodeMap;
using DOM::NodeList;

DOM::NodeImpl* findById(const DOM::NodeListImpl& list, QStringView id)
{
    for (uint32_t index = 0; DOM::NodeImpl* node = list.item(index); ++index) {
        if (node->isHTMLElement() && static_cast<DOM::ElementImpl*>(node)->getAttribute(DOM::AttrId::Id).view() == id)
            return node;
    }
    return nullptr;
}

DOM::ElementImpl* elementOf(const NamedNodeMap& map)
{
    const auto* attributes = dynamic_cast<const DOM::NamedAttrMapImpl*>(map.handle());
    return attributes ? attributes->element() : nullptr;
}

// An element's attributes count against its page's allowance through its map as through the element's own methods: a
// value given counts, and one taken away gives its weight back.
DOM::Node setNamedItem(const NamedNodeMap& map, const DOM::Node& node)
{
    DOM::Node replaced;
    countScriptChange(
        elementOf(map), node.isNull() ? 0 : node.nodeValue().length(), [&] { replaced = map.setNamedItem(node); });
    return replaced;
}

DOM::Node removeNamedItem(const NamedNodeMap& map, const DOM::DOMString& name)
{
    DOM::Node removed;
    countScriptChange(elementOf(map), 0, [&] { removed = map.removeNamedItem(name); });
    return removed;
}

const Interface mapMembers("NamedNodeMap", nullptr,
    {
        property<&NamedNodeMap::length>("length"),
        method<&NamedNodeMap::getNamedItem>("getNamedItem"),
        method<setNamedItem>("setNamedItem"),
        method<removeNamedItem>("removeNamedItem"),
        method<&NamedNodeMap::item>("item"),
    });

// The attributes of an element go with it, so the map of an element keeps the element's wrapper, and with it the
// element. Scripts reach the map again as often as they reach the element.
class DOMNamedNodeMap final : public ListWrapper<NamedNodeMap, mapMembers> {
public:
    using ListWrapper::ListWrapper;

    bool isHeldByTheDom() const override
    {
        if (!element())
            return ListWrapper::isHeldByTheDom();
        const DOMObject* wrapper = DOMObject::findCached(element());
        return !wrapper || wrapper->isHeldByTheDom();
    }
    const void* holder() const override
    {
        const DOMObject* wrapper = element() ? DOMObject::findCached(element()) : nullptr;
        return wrapper ? wrapper->holder() : nullptr;
    }

private:
    const DOM::ElementImpl* element() const
    {
        const auto* attributes = dynamic_cast<const DOM::NamedAttrMapImpl*>(handle().handle());
        return attributes ? attributes->element() : nullptr;
    }

    void mark() const override
    {
        ListWrapper::mark();
        Collector::mark(DOMObject::findCached(element()));
    }
};

} // namespace

const Interface DOMNodeList::members("NodeList", nullptr,
    {
        property<&NodeList::length>("length"),
        method<&NodeList::item>("item"),
    });

OxaO DOMNodeList::tryGet(const Identifier& name) const
{
    static const Identifier equalityKey = "[[==]]"; // Read by every comparison; no ID.

    if (const Member* member = members.find(name))
        return getMember(*member);
    if (name == equalityKey)
        return Undefined();
    if (const auto index = listIndex(name))
        return getDOMNode(handle().item(*index));
    if (DOM::NodeImpl* element = findById(*handle().handle(), name.ustring().qconststring()))
        return getDOMNode(element);
    return Imp::get(name);
}

OxaO getDOMNodeList(const NodeList& list)
{
    return cachedWrapper<DOMNodeList>(list);
}

OxaO getDOMNamedNodeMap(const NamedNodeMap& map)
{
    return cachedWrapper<DOMNamedNodeMap>(map);
}

} // namespace Oxa

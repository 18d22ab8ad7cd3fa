#include "mirel/dom-api/htmlcollection.h"

#include "mirel/dom-core/nodeimpl.h"

namespace DOM {

HTMLCollection::HTMLCollection(NodeImpl* base, Kind kind)
    : Handle(base ? makeRef<HTMLCollectionImpl>(base, kind) : nullptr)
{
}

uint32_t HTMLCollection::length() const
{
    return isNull() ? 0 : handle()->length();
}

Node HTMLCollection::item(uint32_t index) const
{
    return isNull() ? nullptr : handle()->item(index);
}

Node HTMLCollection::namedItem(const DOMString& name) const
{
    return isNull() ? nullptr : handle()->namedItem(name);
}

Node HTMLCollection::base() const
{
    if (isNull())
        return {};
    NodeImpl* base = handle()->base();
    return handle()->kind() == Kind::All ? base->firstChild() : base;
}

HTMLFormCollection::HTMLFormCollection(NodeImpl* form)
    : HTMLCollection(form ? makeRef<HTMLFormCollectionImpl>(form) : nullptr)
{
}

} // namespace DOM

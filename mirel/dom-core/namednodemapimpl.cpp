/*
 * A map of nodes that is filled through addNode() and read by index or by name, while
 * setNamedItem() and removeNamedItem() refuse with an exception code.
 */
#include "mirel/dom-core/namednodemapimpl.h"

#include "mirel/dom-api/domexception.h"

namespace DOM {

NodeImpl* GenericRONamedNodeMapImpl::item(uint32_t index) const
{
    return index < length() ? m_contents[index].get() : nullptr;
}

NodeImpl* GenericRONamedNodeMapImpl::getNamedItem(const DOMString& name) const
{
    return m_byName.value(name.string());
}

Ref<NodeImpl> GenericRONamedNodeMapImpl::setNamedItem(NodeImpl*, int& exceptioncode)
{
    exceptioncode = DOMException::NO_MODIFICATION_ALLOWED_ERR;
    return nullptr;
}

Ref<NodeImpl> GenericRONamedNodeMapImpl::removeNamedItem(const DOMString&, int& exceptioncode)
{
    exceptioncode = DOMException::NO_MODIFICATION_ALLOWED_ERR;
    return nullptr;
}

void GenericRONamedNodeMapImpl::addNode(const Ref<NodeImpl>& node)
{
    NodeImpl*& entry = m_byName[node->nodeName().string()];
    // A new name has just been given a null entry, so a set one means a duplicate: the first node
    // stays and the later one gets no index.
    if (entry)
        return;
    entry = node;
    m_contents.push_back(node);
}

} // namespace DOM

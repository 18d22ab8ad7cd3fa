/*
 * Records where a sheet belongs: one made for a node has an owner and no parent, one made below
 * another style object the reverse.
 */
#include "mirel/css/stylesheetimpl.h"

#include "mirel/dom-core/nodeimpl.h"

namespace DOM {

StyleSheetImpl::StyleSheetImpl(NodeImpl* ownerNode, const DOMString& href)
    : m_ownerNode(ownerNode)
    , m_href(href)
{
}

StyleSheetImpl::StyleSheetImpl(StyleBaseImpl* parent, const DOMString& href)
    : StyleListImpl(parent)
    , m_href(href)
{
}

StyleSheetImpl::~StyleSheetImpl() = default;

NodeImpl* StyleSheetImpl::ownerNode() const
{
    return m_ownerNode;
}

void StyleSheetImpl::clearOwnerNode()
{
    m_ownerNode = nullptr;
}

StyleSheetImpl* StyleSheetImpl::parentStyleSheet() const
{
    // Also null when the parent is a style object of some other kind.
    return parent() && parent()->isStyleSheet() ? static_cast<StyleSheetImpl*>(parent()) : nullptr;
}

} // namespace DOM

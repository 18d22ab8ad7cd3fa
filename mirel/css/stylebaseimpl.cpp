/*
 * Finds what a CSS object needs from its surroundings by following the parent links upwards on
 * each call, with nothing cached, so a changed or vanished parent shows at once.
 */
#include "mirel/css/stylebaseimpl.h"

#include "mirel/css/cssstylesheetimpl.h"
#include "mirel/dom-core/documentimpl.h"

namespace DOM {

StyleBaseImpl::StyleBaseImpl(StyleBaseImpl* parent)
    : m_parent(parent)
{
}

DOMString StyleBaseImpl::baseUrl() const
{
    // The search starts with the object itself, so a sheet with an href is its own base; one with
    // a null href passes the question up, in the end to the document.
    for (const StyleBaseImpl* object = this; object; object = object->parent()) {
        if (!object->isStyleSheet())
            continue;
        if (const DOMString href = static_cast<const StyleSheetImpl*>(object)->href(); !href.isNull())
            return href;
    }
    const DocumentImpl* owner = document();
    return owner ? owner->baseURL() : DOMString();
}

DocumentImpl* StyleBaseImpl::document() const
{
    if (const StyleBaseImpl* above = parent())
        return above->document();
    return isCSSStyleSheet() ? static_cast<const CSSStyleSheetImpl*>(this)->doc() : nullptr;
}

mirel::DocLoader* StyleBaseImpl::docLoader() const
{
    const DocumentImpl* owner = document();
    return owner ? owner->docLoader() : nullptr;
}

void StyleBaseImpl::checkLoaded()
{
    if (StyleBaseImpl* above = parent())
        above->checkLoaded();
}

} // namespace DOM

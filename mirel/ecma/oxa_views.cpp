#include "mirel/ecma/oxa_views.h"

#include "mirel/dom-api/element.h"
#include "mirel/dom-core/abstractviewimpl.h"
#include "mirel/ecma/oxa_css.h"
#include "mirel/ecma/oxa_dom.h"

namespace Oxa {

namespace {

OxaO getComputedStyle(const DOM::AbstractView& view, const DOM::Element& element, const OxaO& pseudoElement)
{
    if (element.isNull())
        return Undefined();
    return toScript(view.getComputedStyle(element, fromScript<DOM::DOMString>(pseudoElement)));
}

} // namespace

const Interface DOMAbstractView::members("AbstractView", nullptr,
    {
        property<&DOM::AbstractView::document>("document"),
        method<getComputedStyle>("getComputedStyle"),
    });

OxaO getDOMAbstractView(const DOM::AbstractView& view)
{
    return cachedWrapper<DOMAbstractView>(view);
}

} // namespace Oxa

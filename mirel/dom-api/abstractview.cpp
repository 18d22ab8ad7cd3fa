/*
 * Forwards a view's operations to its implementation through require(), so that a null handle
 * throws here instead of answering null as the handles of CSS rules do.
 */
#include "mirel/dom-api/abstractview.h"

#include "mirel/css/cssstyledeclarationimpl.h"
#include "mirel/dom-api/cssstyledeclaration.h"
#include "mirel/dom-api/document.h"
#include "mirel/dom-api/element.h"
#include "mirel/dom-core/abstractviewimpl.h"
#include "mirel/dom-core/documentimpl.h"
#include "mirel/dom-core/elementimpl.h"

namespace DOM {

Document AbstractView::document() const
{
    return require().document();
}

CSSStyleDeclaration AbstractView::getComputedStyle(const Element& element, const DOMString& pseudoElement) const
{
    return require().getComputedStyle(element.handle(), pseudoElement.implementation());
}

} // namespace DOM

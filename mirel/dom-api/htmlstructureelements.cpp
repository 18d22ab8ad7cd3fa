#include "mirel/dom-api/htmlstructureelements.h"

#include "mirel/css/stylesheetimpl.h"
#include "mirel/html/childtext.h"
#include "mirel/html/htmlheadcontent.h"
#include "mirel/html/htmllinkelementimpl.h"
#include "mirel/html/htmlstyleelementimpl.h"

namespace DOM {

StyleSheet HTMLLinkElement::sheet() const
{
    return isNull() ? nullptr : handle()->sheet();
}

StyleSheet HTMLStyleElement::sheet() const
{
    return isNull() ? nullptr : handle()->sheet();
}

DOMString HTMLScriptElement::text() const
{
    return isNull() ? DOMString() : childText(*handle());
}

void HTMLScriptElement::setText(const DOMString& text) const
{
    if (!isNull())
        setChildText(*handle(), text);
}

DOMString HTMLTitleElement::text() const
{
    return isNull() ? DOMString() : childText(*handle());
}

void HTMLTitleElement::setText(const DOMString& text) const
{
    if (!isNull())
        setChildText(*handle(), text);
}

} // namespace DOM

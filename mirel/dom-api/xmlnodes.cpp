/*
 * Reads what entities, notations and processing instructions hold, through their handles. A null
 * handle gives null strings or a null sheet and ignores setData(), so callers need not test first,
 * and no call here takes an error code.
 */
#include "mirel/dom-api/xmlnodes.h"

#include "mirel/css/stylesheetimpl.h"
#include "mirel/dom-api/stylesheet.h"
#include "mirel/dom-core/entityimpl.h"
#include "mirel/dom-core/processinginstructionimpl.h"

namespace DOM {

DOMString Entity::publicId() const
{
    return isNull() ? DOMString() : handle()->publicId();
}

DOMString Entity::systemId() const
{
    return isNull() ? DOMString() : handle()->systemId();
}

DOMString Entity::notationName() const
{
    return isNull() ? DOMString() : handle()->notationName();
}

DOMString Notation::publicId() const
{
    return isNull() ? DOMString() : handle()->publicId();
}

DOMString Notation::systemId() const
{
    return isNull() ? DOMString() : handle()->systemId();
}

DOMString ProcessingInstruction::target() const
{
    return isNull() ? DOMString() : handle()->target();
}

DOMString ProcessingInstruction::data() const
{
    return isNull() ? DOMString() : handle()->data();
}

void ProcessingInstruction::setData(const DOMString& data) const
{
    if (!isNull())
        handle()->setData(data);
}

// The result is not narrowed to CSS. A caller who wants rules converts it to CSSStyleSheet, which
// accepts only sheets whose isCSSStyleSheet() is true.
StyleSheet ProcessingInstruction::sheet() const
{
    return isNull() ? nullptr : handle()->sheet();
}

} // namespace DOM

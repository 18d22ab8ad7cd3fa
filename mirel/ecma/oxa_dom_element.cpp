// The wrappers of elements and attributes.
#include "mirel/ecma/oxa_dom.h"

#include "mirel/dom-api/element.h"
#include "mirel/dom-core/elementimpl.h"
#include "mirel/ecma/oxa_css.h"
#include "mirel/ecma/oxa_html.h"

namespace Oxa {

using DOM::Attr;
using DOM::DOMString;
using DOM::Element;

namespace {

// A value that a script gives an attribute counts against its page's allowance.
void setAttribute(const Element& element, const DOMString& name, const DOMString& value)
{
    // Only the value's length is the weight, so giving "red" counts 3 whatever the name. The
    // change goes in as a lambda so that the counting can surround it.
    countScriptChange(element.handle(), value.length(), [&] { element.setAttribute(name, value); });
}

// A value taken away gives its weight back.
void removeAttribute(const Element& element, const DOMString& name)
{
    countScriptChange(element.handle(), 0, [&] { element.removeAttribute(name); });
}

Attr setAttributeNode(const Element& element, const Attr& attr)
{
    // Declared outside the lambda, which returns nothing, so that the old attribute can be handed
    // back. It stays null if nothing was replaced.
    Attr replaced;
    // A null attribute weighs 0 and its value is not read, but it is still passed on to
    // setAttributeNode.
    countScriptChange(element.handle(), attr.isNull() ? 0 : attr.value().length(),
        [&] { replaced = element.setAttributeNode(attr); });
    return replaced;
}

Attr removeAttributeNode(const Element& element, const Attr& attr)
{
    Attr removed;
    countScriptChange(element.handle(), 0, [&] { removed = element.removeAttributeNode(attr); });
    return removed;
}

void setValue(const Attr& attr, const DOMString& value)
{
    // The attribute's own node is passed, since an attribute need not belong to an element.
    countScriptChange(attr.handle(), value.length(), [&] { attr.setValue(value); });
}

} // namespace

// The changing methods must stay bound to the functions above: naming Element's own setAttribute
// here would let a script's values go uncounted.
const Interface DOMElement::members("Element", &DOMNode::members,
    {
        property<&Element::tagName>("tagName"),
        property<&Element::style>("style"),
        textMethod<&Element::getAttribute>("getAttribute"),
        method<setAttribute>("setAttribute"),
        method<removeAttribute>("removeAttribute"),
        method<&Element::getAttributeNode>("getAttributeNode"),
        method<setAttributeNode>("setAttributeNode"),
        method<removeAttributeNode>("removeAttributeNode"),
        method<&DOMNode::getElementsByTagName>("getElementsByTagName"),
        method<&Element::normalize>("normalize"),
    });

const Interface DOMAttr::members("Attr", &DOMNode::members,
    {
        property<&Attr::name>("name"),
        property<&Attr::specified>("specified"),
        property<&Attr::value, setValue>("value"),
    });

} // namespace Oxa

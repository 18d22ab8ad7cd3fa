// The wrappers of elements and attributes.
#include "mirel/ecma/oxa_dom.h"

#include "mirel/dom-api/element.h"
#include "mirel/ecma/oxa_css.h"

namespace Oxa {

using DOM::Attr;
using DOM::Element;

const Interface DOMElement::members("Element", &DOMNode::members,
    {
        property<&Element::tagName>("tagName"),
        property<&Element::style>("style"),
        textMethod<&Element::getAttribute>("getAttribute"),
        method<&Element::setAttribute>("setAttribute"),
        method<&Element::removeAttribute>("removeAttribute"),
        method<&Element::getAttributeNode>("getAttributeNode"),
        method<&Element::setAttributeNode>("setAttributeNode"),
        method<&Element::removeAttributeNode>("removeAttributeNode"),
        method<&DOMNode::getElementsByTagName>("getElementsByTagName"),
        method<&Element::normalize>("normalize"),
    });

const Interface DOMAttr::members("Attr", &DOMNode::members,
    {
        property<&Attr::name>("name"),
        property<&Attr::specified>("specified"),
        property<&Attr::value, &Attr::setValue>("value"),
    });

} // namespace Oxa

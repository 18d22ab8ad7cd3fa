#include "mirel/dom-api/element.h"

#include "mirel/css/cssstyledeclarationimpl.h"
#include "mirel/dom-api/cssstyledeclaration.h"
#include "mirel/dom-core/elementimpl.h"
#include "mirel/dom-core/nodelistimpl.h"

namespace DOM {

DOMString Attr::name() const
{
    return isNull() ? DOMString() : handle()->name();
}

bool Attr::specified() const
{
    return !isNull() && handle()->specified();
}

DOMString Attr::value() const
{
    return isNull() ? DOMString() : handle()->value();
}

void Attr::setValue(const DOMString& value) const
{
    if (!isNull())
        handle()->setValue(value);
}

DOMString Element::tagName() const
{
    return isNull() ? DOMString() : handle()->tagName();
}

bool Element::isHTMLElement() const
{
    return !isNull() && handle()->isHTMLElement();
}

DOMString Element::getAttribute(const DOMString& name) const
{
    return isNull() ? DOMString() : handle()->getAttribute(name);
}

void Element::setAttribute(const DOMString& name, const DOMString& value) const
{
    if (!isNull())
        handle()->setAttribute(name, value);
}

void Element::removeAttribute(const DOMString& name) const
{
    if (!isNull())
        handle()->removeAttribute(name);
}

Attr Element::getAttributeNode(const DOMString& name) const
{
    return isNull() ? nullptr : handle()->getAttributeNode(name);
}

Attr Element::setAttributeNode(const Attr& newAttr) const
{
    return checked([&](int& code) {
        return require(DOMException::NO_MODIFICATION_ALLOWED_ERR).setAttributeNode(newAttr.handle(), code);
    });
}

Attr Element::removeAttributeNode(const Attr& oldAttr) const
{
    return checked([&](int& code) {
        return require(DOMException::NO_MODIFICATION_ALLOWED_ERR).removeAttributeNode(oldAttr.handle(), code);
    });
}

NodeList Element::getElementsByTagName(const DOMString& name) const
{
    return isNull() ? nullptr : handle()->getElementsByTagName(name);
}

void Element::normalize() const
{
    checked([&](int& code) { require(DOMException::NOT_FOUND_ERR).normalize(code); });
}

CSSStyleDeclaration Element::style() const
{
    return isNull() ? nullptr : handle()->styleRules();
}

} // namespace DOM

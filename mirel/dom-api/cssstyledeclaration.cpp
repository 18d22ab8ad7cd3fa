/*
 * Passes the operations on a block of declarations to its implementation, and answers a null
 * handle with a null string, a null handle or 0 instead of throwing. The three reads by name go
 * through lowerCase() first, so that the case in which a script or caller writes the name does not
 * affect the lookup.
 */
#include "mirel/dom-api/cssstyledeclaration.h"

#include "mirel/css/cssruleimpl.h"
#include "mirel/css/cssstyledeclarationimpl.h"
#include "mirel/dom-api/cssrule.h"
#include "mirel/dom-api/cssvalue.h"

namespace DOM {

namespace {

// Makes a new string and leaves the caller's as it was: Font-Size gives font-size.
DOMString lowerCase(const DOMString& name)
{
    return name.string().toLower();
}

} // namespace

DOMString CSSStyleDeclaration::getPropertyValue(const DOMString& name) const
{
    return isNull() ? DOMString() : handle()->getPropertyValue(lowerCase(name));
}

CSSValue CSSStyleDeclaration::getPropertyCSSValue(const DOMString& name) const
{
    // Null for a null handle and for an unknown property alike, so the result does not tell which
    // it was.
    return isNull() ? nullptr : handle()->getPropertyCSSValue(lowerCase(name));
}

DOMString CSSStyleDeclaration::getPropertyPriority(const DOMString& name) const
{
    return isNull() ? DOMString() : handle()->getPropertyPriority(lowerCase(name));
}

void CSSStyleDeclaration::setProperty(const DOMString& name, const DOMString& value, const DOMString& priority) const
{
    if (!isNull())
        handle()->setProperty(name, value, priority);
}

DOMString CSSStyleDeclaration::removeProperty(const DOMString& name) const
{
    return isNull() ? DOMString() : handle()->removeProperty(name);
}

uint32_t CSSStyleDeclaration::length() const
{
    return isNull() ? 0 : handle()->length();
}

CSSRule CSSStyleDeclaration::parentRule() const
{
    return isNull() ? nullptr : handle()->parentRule();
}

DOMString CSSStyleDeclaration::item(uint32_t index) const
{
    return isNull() ? DOMString() : handle()->item(index);
}

DOMString CSSStyleDeclaration::cssText() const
{
    return isNull() ? DOMString() : handle()->cssText();
}

void CSSStyleDeclaration::setCssText(const DOMString& text) const
{
    if (!isNull())
        handle()->setCssText(text);
}

} // namespace DOM

/*
 * Passes the operations on CSS values, counters and rectangles to their implementations, with a
 * fixed answer for a null handle. Errors reach the caller as a CSSException: getFloatValue()
 * compares the units itself, while the setters of a primitive value let the implementation report
 * a code. Colours take another path, since getRGBColorValue() copies the colour out and RGBColor
 * then builds a primitive value for each component.
 */
#include "mirel/dom-api/cssvalue.h"

#include "mirel/css/cssprimitivevalueimpl.h"

namespace DOM {

namespace {

// The value is created on each call, so changing it leaves the colour that it came from as it was.
CSSPrimitiveValue componentValue(int component)
{
    return makeRef<CSSPrimitiveValueImpl>(float(component), CSS_DIMENSION);
}

} // namespace

DOMString CSSValue::cssText() const
{
    return isNull() ? DOMString() : handle()->cssText();
}

void CSSValue::setCssText(const DOMString& text) const
{
    if (!isNull())
        handle()->setCssText(text);
}

uint16_t CSSValue::valueType() const
{
    // CSS_INHERIT is only the fallback for a null handle, for which isCSSValueList() and
    // isCSSPrimitiveValue() are both false; test isNull() to tell it from a real "inherit".
    return isNull() ? CSS_INHERIT : handle()->valueType();
}

bool CSSValue::isCSSValueList() const
{
    return !isNull() && handle()->isValueList();
}

bool CSSValue::isCSSPrimitiveValue() const
{
    return !isNull() && handle()->isPrimitiveValue();
}

uint32_t CSSValueList::length() const
{
    return isNull() ? 0 : handle()->length();
}

CSSValue CSSValueList::item(uint32_t index) const
{
    return isNull() ? nullptr : handle()->item(index);
}

uint16_t CSSPrimitiveValue::primitiveType() const
{
    return isNull() ? CSS_UNKNOWN : handle()->primitiveType();
}

float CSSPrimitiveValue::getFloatValue(uint16_t unitType) const
{
    if (isNull())
        return 0;
    // The null test has to come first: primitiveType() gives CSS_UNKNOWN for a null handle, so
    // asking it for CSS_PX would throw here instead of returning 0. For a value of 12px, CSS_PX
    // passes and gives 12, while CSS_PT throws.
    if (unitType != primitiveType())
        throw CSSException(CSSException::SYNTAX_ERR);
    return handle()->getFloatValue(unitType);
}

void CSSPrimitiveValue::setFloatValue(uint16_t unitType, float number) const
{
    // The implementation reports a failure in the code, which checked() turns into an exception by
    // way of throwCSSException. A null handle never gets that far, so the call is dropped without
    // one.
    if (!isNull())
        checked<throwCSSException>([&](int& code) { handle()->setFloatValue(unitType, number, code); });
}

void CSSPrimitiveValue::setStringValue(uint16_t stringType, const DOMString& text) const
{
    if (!isNull())
        checked<throwCSSException>([&](int& code) { handle()->setStringValue(stringType, text, code); });
}

DOMString CSSPrimitiveValue::getStringValue() const
{
    return isNull() ? DOMString() : handle()->getStringValue();
}

Counter CSSPrimitiveValue::getCounterValue() const
{
    return isNull() ? nullptr : handle()->getCounterValue();
}

Rect CSSPrimitiveValue::getRectValue() const
{
    return isNull() ? nullptr : handle()->getRectValue();
}

RGBColor CSSPrimitiveValue::getRGBColorValue() const
{
    // The pointer is null for a null handle and for a value that is not a colour; both end as the
    // invalid QColor.
    const QColor* color = isNull() ? nullptr : handle()->getRGBColorValue();
    return color ? *color : QColor();
}

DOMString Counter::identifier() const
{
    return isNull() ? DOMString() : handle()->identifier();
}

DOMString Counter::listStyle() const
{
    return isNull() ? DOMString() : handle()->listStyle();
}

DOMString Counter::separator() const
{
    return isNull() ? DOMString() : handle()->separator();
}

CSSPrimitiveValue Rect::top() const
{
    return isNull() ? nullptr : handle()->top();
}

CSSPrimitiveValue Rect::right() const
{
    return isNull() ? nullptr : handle()->right();
}

CSSPrimitiveValue Rect::bottom() const
{
    return isNull() ? nullptr : handle()->bottom();
}

CSSPrimitiveValue Rect::left() const
{
    return isNull() ? nullptr : handle()->left();
}

CSSPrimitiveValue RGBColor::red() const
{
    // An invalid colour has the components 0, 0 and 0, so it reads like black here;
    // color().isValid() tells them apart.
    return componentValue(m_color.red());
}

CSSPrimitiveValue RGBColor::green() const
{
    return componentValue(m_color.green());
}

CSSPrimitiveValue RGBColor::blue() const
{
    return componentValue(m_color.blue());
}

} // namespace DOM

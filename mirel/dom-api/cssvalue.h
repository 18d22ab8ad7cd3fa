// The handles of CSS values, and of the counters, rectangles and colours that these can hold (DOM Level 2 Style).
#pragma once

#include "mirel/dom-api/handle.h"

#include <QColor>

#include <cstdint>

namespace DOM {

class Counter;
class CounterImpl;
class CSSPrimitiveValueImpl;
class CSSValueImpl;
class CSSValueListImpl;
class DOMString;
class Rect;
class RectImpl;
class RGBColor;

class CSSValue : public Handle<CSSValueImpl> {
public:
    using Handle::Handle;

    DOMString cssText() const;
    void setCssText(const DOMString& text) const; // Has no effect.
    uint16_t valueType() const; // A CSSValueType.
    uint16_t cssValueType() const { return valueType(); }
    bool isCSSValueList() const;
    bool isCSSPrimitiveValue() const;
};

class CSSValueList : public TypedHandle<CSSValueList, CSSValue, CSSValueListImpl> {
public:
    using TypedHandle::TypedHandle;
    static bool accepts(const CSSValue& value) { return value.isCSSValueList(); }

    uint32_t length() const;
    CSSValue item(uint32_t index) const;
};

class CSSPrimitiveValue : public TypedHandle<CSSPrimitiveValue, CSSValue, CSSPrimitiveValueImpl> {
public:
    using TypedHandle::TypedHandle;
    static bool accepts(const CSSValue& value) { return value.isCSSPrimitiveValue(); }

    uint16_t primitiveType() const; // A CSSUnitType, like the arguments below.

    // Units are not converted: any but the value's own throws a CSSException. So does a change of the value's kind.
    float getFloatValue(uint16_t unitType) const;
    void setFloatValue(uint16_t unitType, float number) const;
    void setStringValue(uint16_t stringType, const DOMString& text) const;

    // Null, or the invalid colour, for a value of another kind.
    DOMString getStringValue() const;
    Counter getCounterValue() const;
    Rect getRectValue() const;
    RGBColor getRGBColorValue() const;
};

class Counter : public Handle<CounterImpl> {
public:
    using Handle::Handle;

    DOMString identifier() const;
    DOMString listStyle() const;
    DOMString separator() const;
};

class Rect : public Handle<RectImpl> {
public:
    using Handle::Handle;

    CSSPrimitiveValue top() const;
    CSSPrimitiveValue right() const;
    CSSPrimitiveValue bottom() const;
    CSSPrimitiveValue left() const;
};

// A colour held by value, not a handle.
class RGBColor {
public:
    RGBColor() = default;
    RGBColor(const QColor& color)
        : m_color(color)
    {
    }

    const QColor& color() const { return m_color; }

    // Each is a new value from 0 to 255, of the unit CSS_DIMENSION.
    CSSPrimitiveValue red() const;
    CSSPrimitiveValue green() const;
    CSSPrimitiveValue blue() const;

private:
    QColor m_color;
};

} // namespace DOM

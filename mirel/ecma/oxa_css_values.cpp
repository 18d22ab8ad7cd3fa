/*
 * Gives scripts the values of CSS properties, and the colours, rectangles and counters that a
 * primitive value can hold. getDOMCSSValue() asks a value for its kind and picks the wrapper
 * class, and with it the table of members. Values, rectangles and counters are cached by the
 * address of their DOM object, but colours are wrapped anew each time and are left out of the
 * families, so their rows do by hand what the conversions do for the others. Two further tables
 * hold the constants for the prototype objects.
 */
#include "mirel/ecma/oxa_css_values.h"

#include "mirel/css/cssprimitivevalueimpl.h"
#include "mirel/ecma/oxa_tablewrapper.h"

namespace Oxa {

namespace {

using DOM::Counter;
using DOM::CSSPrimitiveValue;
using DOM::CSSValue;
using DOM::CSSValueList;
using DOM::Rect;
using DOM::RGBColor;

// RGBColor has no Family, so toScript() could not wrap the handle. Returning a finished script
// value avoids the need, since toScript() passes one through as it is.
OxaO getRGBColorValue(const CSSPrimitiveValue& value)
{
    return getDOMRGBColor(value.getRGBColorValue());
}

// Takes the wrapper itself, as there is no Family to unwrap an RGBColor. The argument is a pointer
// to a member function such as &RGBColor::red, and the CSSValue that it gives has a family and is
// wrapped as usual.
template<auto component>
CSSValue colorComponent(const Wrapper<RGBColor>& color)
{
    return (color.handle().*component)();
}

const Interface valueMembers("CSSValue", nullptr,
    {
        property<&CSSValue::cssText, &CSSValue::setCssText>("cssText"),
        property<&CSSValue::cssValueType>("cssValueType"),
    });

const Interface valueListMembers("CSSValueList", &valueMembers,
    {
        property<&CSSValueList::length>("length"),
        method<&CSSValueList::item>("item"),
    });

// Does not build on valueMembers, so reading "cssText" or "cssValueType" finds no row here.
const Interface primitiveValueMembers("CSSPrimitiveValue", nullptr,
    {
        property<&CSSPrimitiveValue::primitiveType>("primitiveType"),
        method<&CSSPrimitiveValue::setFloatValue>("setFloatValue"),
        method<&CSSPrimitiveValue::getFloatValue>("getFloatValue"),
        method<&CSSPrimitiveValue::setStringValue>("setStringValue"),
        method<&CSSPrimitiveValue::getStringValue>("getStringValue"),
        method<&CSSPrimitiveValue::getCounterValue>("getCounterValue"),
        method<&CSSPrimitiveValue::getRectValue>("getRectValue"),
        method<getRGBColorValue>("getRGBColorValue"),
    });

const Interface colorMembers("RGBColor", nullptr,
    {
        property<colorComponent<&RGBColor::red>>("red"),
        property<colorComponent<&RGBColor::green>>("green"),
        property<colorComponent<&RGBColor::blue>>("blue"),
    });

// A side is a primitive value and not a number: scripts read rect.top.getFloatValue(unit).
const Interface rectMembers("Rect", nullptr,
    {
        property<&Rect::top>("top"),
        property<&Rect::right>("right"),
        property<&Rect::bottom>("bottom"),
        property<&Rect::left>("left"),
    });

const Interface counterMembers("Counter", nullptr,
    {
        property<&Counter::identifier>("identifier"),
        property<&Counter::listStyle>("listStyle"),
        property<&Counter::separator>("separator"),
    });

const Interface valueConstants("CSSValuePrototype", nullptr,
    {
        constant<DOM::CSS_INHERIT>("CSS_INHERIT"),
        constant<DOM::CSS_PRIMITIVE_VALUE>("CSS_PRIMITIVE_VALUE"),
        constant<DOM::CSS_VALUE_LIST>("CSS_VALUE_LIST"),
        constant<DOM::CSS_CUSTOM>("CSS_CUSTOM"),
    });

// Builds on valueConstants, so that "CSS_INHERIT" and its like are found beside the units.
const Interface unitConstants("CSSPrimitiveValuePrototype", &valueConstants,
    {
        constant<DOM::CSS_UNKNOWN>("CSS_UNKNOWN"),
        constant<DOM::CSS_NUMBER>("CSS_NUMBER"),
        constant<DOM::CSS_PERCENTAGE>("CSS_PERCENTAGE"),
        constant<DOM::CSS_EMS>("CSS_EMS"),
        constant<DOM::CSS_EXS>("CSS_EXS"),
        constant<DOM::CSS_PX>("CSS_PX"),
        constant<DOM::CSS_CM>("CSS_CM"),
        constant<DOM::CSS_MM>("CSS_MM"),
        constant<DOM::CSS_IN>("CSS_IN"),
        constant<DOM::CSS_PT>("CSS_PT"),
        constant<DOM::CSS_PC>("CSS_PC"),
        constant<DOM::CSS_DEG>("CSS_DEG"),
        constant<DOM::CSS_RAD>("CSS_RAD"),
        constant<DOM::CSS_GRAD>("CSS_GRAD"),
        constant<DOM::CSS_MS>("CSS_MS"),
        constant<DOM::CSS_S>("CSS_S"),
        constant<DOM::CSS_HZ>("CSS_HZ"),
        constant<DOM::CSS_KHZ>("CSS_KHZ"),
        constant<DOM::CSS_DIMENSION>("CSS_DIMENSION"),
        constant<DOM::CSS_STRING>("CSS_STRING"),
        constant<DOM::CSS_URI>("CSS_URI"),
        constant<DOM::CSS_IDENT>("CSS_IDENT"),
        constant<DOM::CSS_ATTR>("CSS_ATTR"),
        constant<DOM::CSS_COUNTER>("CSS_COUNTER"),
        constant<DOM::CSS_RECT>("CSS_RECT"),
        constant<DOM::CSS_RGBCOLOR>("CSS_RGBCOLOR"),
    });

// Of the names of other values it has only "cssText", and that only for writing.
class DOMCSSPrimitiveValue final : public TableWrapper<CSSValue, primitiveValueMembers> {
public:
    using TableWrapper::TableWrapper;

private:
    void tryPut(const Identifier& name, const OxaO& value) override
    {
        // The class's own table lacks this name, so DOMObject::tryPut() would merely store the
        // text on the wrapper. The setter is borrowed from valueMembers instead, which works
        // because its rows take the same CSSValue handle. The row is in that table, so find() does
        // not give null.
        if (name == "cssText")
            valueMembers.find(name)->set(*this, value);
        else
            DOMObject::tryPut(name, value);
    }
};

using DOMCSSValue = TableWrapper<CSSValue, valueMembers>;
using DOMCSSValueList = ListWrapper<CSSValue, valueListMembers, CSSValueList>;
using DOMRGBColor = TableWrapper<RGBColor, colorMembers>;
using DOMRect = TableWrapper<Rect, rectMembers>;
using DOMCounter = TableWrapper<Counter, counterMembers>;

} // namespace

OxaO getDOMCSSValue(const CSSValue& value)
{
    // The three classes all hold the handle as a CSSValue, so one Family can unwrap any of them. A
    // value that is neither a list nor primitive, such as "inherit", gets the plain table.
    if (value.isCSSValueList())
        return cachedWrapper<DOMCSSValueList>(value);
    if (value.isCSSPrimitiveValue())
        return cachedWrapper<DOMCSSPrimitiveValue>(value);
    return cachedWrapper<DOMCSSValue>(value);
}

OxaO getDOMRect(const Rect& rect)
{
    return cachedWrapper<DOMRect>(rect);
}

OxaO getDOMCounter(const Counter& counter)
{
    return cachedWrapper<DOMCounter>(counter);
}

OxaO getDOMRGBColor(const RGBColor& color)
{
    // As this skips the cache, two calls of getRGBColorValue() give scripts two different objects,
    // and what is stored on one is not found on the other.
    return new DOMRGBColor(color);
}

OxaO getCSSValuePrototype()
{
    return constantsObject("[[cssValue.prototype]]", valueConstants);
}

OxaO getCSSPrimitiveValuePrototype()
{
    return constantsObject("[[cssPrimitiveValue.prototype]]", unitConstants);
}

} // namespace Oxa

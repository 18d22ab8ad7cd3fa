// The wrappers of CSS values, colours, rectangles and counters.
#pragma once

#include "mirel/dom-api/cssvalue.h"
#include "mirel/ecma/oxa_binding.h"

namespace Oxa {

OxaO getDOMCSSValue(const DOM::CSSValue& value);
OxaO getDOMRect(const DOM::Rect& rect);
OxaO getDOMCounter(const DOM::Counter& counter);
OxaO getDOMRGBColor(const DOM::RGBColor& color); // A new object each time.
OxaO getCSSValuePrototype();
OxaO getCSSPrimitiveValuePrototype();

template<>
struct Family<DOM::CSSValueImpl> : FamilyOf<DOM::CSSValue, getDOMCSSValue> {
};
template<>
struct Family<DOM::RectImpl> : FamilyOf<DOM::Rect, getDOMRect> {
};
template<>
struct Family<DOM::CounterImpl> : FamilyOf<DOM::Counter, getDOMCounter> {
};

} // namespace Oxa

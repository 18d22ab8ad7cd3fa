// The wrapper of ranges.
#pragma once

#include "mirel/dom-api/range.h"
#include "mirel/ecma/oxa_binding.h"

namespace Oxa {

OxaO getDOMRange(const DOM::Range& range);
OxaO getRangePrototype();

template<>
struct Family<DOM::RangeImpl> : FamilyOf<DOM::Range, getDOMRange> {
};

// Null unless the value wraps a range.
inline DOM::Range toRange(const OxaO& value)
{
    return fromScript<DOM::Range>(value);
}

} // namespace Oxa

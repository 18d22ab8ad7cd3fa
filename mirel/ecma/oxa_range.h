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

} // namespace Oxa

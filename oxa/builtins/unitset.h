// What a character, a "." or a class in a regular expression matches.
#pragma once

#include "oxa/ustring.h"

#include <bitset>
#include <span>
#include <vector>

namespace Oxa {

struct UnitRange {
    UChar first;
    UChar last;
};

using UnitRanges = std::vector<UnitRange>;

// Two units are equal but for case when this gives the same for both (ES3 15.10.2.8).
UChar canonicalUnit(UChar unit);

// The ranges are in order and apart.
UnitRanges complementOf(std::span<const UnitRange> ranges);

class UnitSet {
public:
    UnitSet(UnitRanges ranges, bool isNegated, bool ignoresCase);

    bool contains(UChar unit) const { return unit < asciiCount ? m_ascii[unit] : lookUp(unit); }
    size_t bytes() const { return sizeof(UnitSet) + m_ranges.capacity() * sizeof(UnitRange); }

private:
    static constexpr int asciiCount = 128;

    bool lookUp(UChar unit) const;

    std::bitset<asciiCount> m_ascii;
    UnitRanges m_ranges; // In order and apart.
    bool m_isNegated;
    bool m_ignoresCase;
};

} // namespace Oxa

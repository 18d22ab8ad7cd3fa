/*
 * Turns ranges of units into a set that answers by a bit for ASCII and by binary search beyond it.
 * The constructor works case and negation into the bits, but keeps the ranges unnegated, so
 * lookUp() folds case and negates at each call.
 */
#include "oxa/builtins/unitset.h"

#include <algorithm>
#include <utility>

#include <QChar>

namespace Oxa {

namespace {

constexpr int lastUnit = 0xffff;
constexpr int lastAscii = 0x7f;

// Joins ranges that touch as well as those that overlap: a-c and d-f become a-f. The sum last + 1
// is an int, so 0xffff does not wrap.
UnitRanges merged(UnitRanges ranges)
{
    std::ranges::sort(ranges, {}, &UnitRange::first);
    UnitRanges result;
    for (const UnitRange range : ranges) {
        if (!result.empty() && range.first <= result.back().last + 1)
            result.back().last = std::max(result.back().last, range.last);
        else
            result.push_back(range);
    }
    return result;
}

// The units beyond ASCII that are not their own canonical form, in order.
const std::vector<UChar>& smallLetters()
{
    static const std::vector<UChar> letters = [] {
        std::vector<UChar> found;
        for (int unit = lastAscii + 1; unit <= lastUnit; ++unit) {
            if (canonicalUnit(UChar(unit)) != unit)
                found.push_back(UChar(unit));
        }
        return found;
    }();
    return letters;
}

// lookUp() folds only the unit it is given, so the ranges must hold the folded forms: é (0xe9)
// adds É (0xc9). ASCII ranges are skipped, as the bits answer for them.
UnitRanges withCanonicalUnits(const UnitRanges& ranges)
{
    UnitRanges result = ranges;
    for (const UnitRange range : ranges) {
        if (range.last <= lastAscii)
            continue;
        const std::vector<UChar>& letters = smallLetters();
        const auto end = std::ranges::upper_bound(letters, range.last);
        for (auto letter = std::ranges::lower_bound(letters, range.first); letter != end; ++letter) {
            if (const UChar capital = canonicalUnit(*letter); capital < range.first || capital > range.last)
                result.push_back({ capital, capital });
        }
    }
    return merged(std::move(result));
}

} // namespace

// A unit beyond ASCII whose capital is ASCII stays itself, so under "i" the long s (0x17f) does
// not match "s".
UChar canonicalUnit(UChar unit)
{
    const auto capital = UChar(QChar::toUpper(char32_t(unit)));
    return unit > lastAscii && capital <= lastAscii ? unit : capital;
}

UnitRanges complementOf(std::span<const UnitRange> ranges)
{
    UnitRanges gaps;
    // An int, since a range that ends at 0xffff takes it to 0x10000, and then no gap is left.
    int next = 0;
    for (const UnitRange range : ranges) {
        if (next < range.first)
            gaps.push_back({ UChar(next), UChar(range.first - 1) });
        next = range.last + 1;
    }
    if (next <= lastUnit)
        gaps.push_back({ UChar(next), lastUnit });
    return gaps;
}

UnitSet::UnitSet(UnitRanges ranges, bool isNegated, bool ignoresCase)
    : m_ranges(merged(std::move(ranges)))
    , m_isNegated(isNegated)
    , m_ignoresCase(ignoresCase)
{
    for (const UnitRange range : m_ranges) {
        for (char32_t unit = range.first; unit <= range.last && unit < asciiCount; ++unit) {
            m_ascii.set(ignoresCase ? QChar::toLower(unit) : unit);
            m_ascii.set(ignoresCase ? QChar::toUpper(unit) : unit);
        }
    }
    if (isNegated)
        m_ascii.flip();
    if (ignoresCase)
        m_ranges = withCanonicalUnits(m_ranges);
}

bool UnitSet::lookUp(UChar unit) const
{
    if (m_ignoresCase)
        unit = canonicalUnit(unit);
    // The first range that ends at or after the unit is the only one that can hold it.
    const auto range = std::ranges::lower_bound(m_ranges, unit, {}, &UnitRange::last);
    return (range != m_ranges.end() && range->first <= unit) != m_isNegated;
}

} // namespace Oxa

// Lengths as styles and attributes give them, and the arithmetic that keeps layout from overflowing.
#pragma once

#include <algorithm>
#include <cstdint>

namespace mirel {

// The largest coordinate, size or length. Up to eight such values can be added in an int.
inline constexpr int maxCoordinate = (1 << 28) - 1;

constexpr int saturate(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, -maxCoordinate, maxCoordinate));
}

// value * numerator / denominator, truncated toward zero. The denominator must not be 0.
constexpr int scaled(int value, int numerator, int denominator)
{
    return saturate(int64_t { value } * numerator / denominator);
}

enum class LengthType : uint8_t {
    Undefined, // Not given or unreadable; resolves like Variable.
    Variable, // "auto"
    Relative, // A share of the remaining space ("2*").
    Percent,
    Fixed, // Pixels.
    Static, // Where a positioned box would have been in the flow.
};

class Length {
public:
    constexpr Length() = default;
    constexpr Length(int64_t value, LengthType type)
        : m_value(saturate(value))
        , m_type(static_cast<uint32_t>(type))
    {
    }

    constexpr int value() const { return m_value; }
    constexpr LengthType type() const { return static_cast<LengthType>(m_type); }

    constexpr bool isUndefined() const { return type() == LengthType::Undefined; }
    constexpr bool isVariable() const { return type() == LengthType::Variable; }
    constexpr bool isRelative() const { return type() == LengthType::Relative; }
    constexpr bool isPercent() const { return type() == LengthType::Percent; }
    constexpr bool isFixed() const { return type() == LengthType::Fixed; }
    constexpr bool isStatic() const { return type() == LengthType::Static; }

    // In pixels; "auto" takes all of `maxWidth`, and relative and static lengths give -1.
    constexpr int width(int maxWidth) const
    {
        if (isFixed() || isPercent())
            return minWidth(maxWidth);
        return isVariable() || isUndefined() ? maxWidth : -1;
    }

    // In pixels; 0 unless the length is fixed or a percentage.
    constexpr int minWidth(int maxWidth) const
    {
        if (isPercent())
            return scaled(maxWidth, m_value, 100);
        return isFixed() ? m_value : 0;
    }

    constexpr bool operator==(const Length&) const = default;

private:
    int32_t m_value : 29 = 0;
    uint32_t m_type : 3 = static_cast<uint32_t>(LengthType::Variable);
};

struct LengthBox {
    Length left;
    Length right;
    Length top;
    Length bottom;

    constexpr bool nonZero() const { return left.value() || right.value() || top.value() || bottom.value(); }
};

} // namespace mirel

// What each CSS property accepts as its value, and which long-hands a shorthand stands for.
#pragma once

#include "mirel/css/csskeyword.h"
#include "mirel/css/cssproperty.h"

#include <array>
#include <cstdint>
#include <span>

namespace mirel {

struct PropertySyntax {
    // How text that is none of the listed keywords is read.
    enum Form : uint8_t {
        Simple, // As a number, if any kind of number is accepted.
        Color,
        Image,
        Position,
        Counters,
        Families,
        FontWeight,
        TextAlign,
        Decorations,
        AnyOrder, // The remaining forms are shorthands.
        FourSides,
        Font,
    };

    enum Numbers : uint8_t {
        NoNumbers = 0,
        Integer = 1,
        Number = 2,
        Percentage = 4,
        Length = 8,
        NotNegative = 16,
        NotKeyword = 32, // "100" to "900" are keywords, and refused as such.
    };

    Form form = Simple;
    unsigned numbers = NoNumbers;
    std::array<DOM::CSSKeywordRange, 3> keywords {};

    bool accepts(DOM::CSSKeyword keyword) const;
};

// A number that is no property accepts nothing.
const PropertySyntax& syntaxOf(DOM::CSSProperty property);

// In the order in which they are tried; empty for a property that is no shorthand. Those of `border` are shorthands
// themselves.
std::span<const DOM::CSSProperty> longhandsOf(DOM::CSSProperty property);

} // namespace mirel

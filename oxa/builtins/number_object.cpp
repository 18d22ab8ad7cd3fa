// Number and Number.prototype.
#include "oxa/builtins/builtins.h"
#include "oxa/builtins/nativefunction.h"
#include "oxa/builtins/thisvalue.h"
#include "oxa/runtime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace Oxa {

namespace {

// The index is the value of the digit; 36 characters set the highest radix.
constexpr char digitCharacters[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// Exact for every whole number, though one from 2^64 up has more bits than a division in floating point keeps: it is
// divided as a row of 32-bit words.
std::string integerDigits(double integer, int radix)
{
    int exponent = 0;
    // Splits the number into a 53-bit whole number and a power of two. For 5 the mantissa is 0.625
    // and the exponent 3 - 53 = -50, so shifting right by 50 restores 5. The bits dropped are
    // zeros, because the input is whole.
    const double mantissa = std::frexp(integer, &exponent);
    constexpr int mantissaBits = std::numeric_limits<double>::digits;
    auto bits = static_cast<uint64_t>(std::ldexp(mantissa, mantissaBits));
    exponent -= mantissaBits;
    if (exponent < 0) {
        bits >>= -exponent;
        exponent = 0;
    }
    // Three words above the whole-word part are enough: 53 bits shifted by at most 31 take up 84
    // of their 96 bits.
    std::vector<uint32_t> words(exponent / 32 + 3); // The lowest word first.
    const int shift = exponent % 32;
    const auto shifted = static_cast<unsigned __int128>(bits) << shift;
    for (int i = 0; i < 3; ++i)
        words[exponent / 32 + i] = static_cast<uint32_t>(shifted >> (32 * i));

    std::string digits;
    // Each round divides the whole row by the radix, from the highest word down, and the last
    // remainder is the next digit, lowest first. 255 in radix 16 gives f, leaves 15 and gives f
    // again. Testing at the end makes zero come out as "0".
    do {
        uint64_t remainder = 0;
        for (auto word = words.rbegin(); word != words.rend(); ++word) {
            // The remainder is below the radix, so the quotient of each part fits into 32 bits.
            const uint64_t part = (remainder << 32) | *word;
            *word = static_cast<uint32_t>(part / radix);
            remainder = part % radix;
        }
        digits += digitCharacters[remainder];
        // Dropping empty high words shortens the later rounds and ends the loop.
        while (!words.empty() && words.back() == 0)
            words.pop_back();
    } while (!words.empty());
    std::ranges::reverse(digits);
    return digits;
}

// As many digits as tell the number from its neighbours. Below a power of two the neighbour is nearer than above.
std::string fractionDigits(double number, int radix)
{
    std::string digits;
    long double fraction = number - std::floor(number);
    const double gap = std::min(std::nextafter(number, Inf) - number, number - std::nextafter(number, 0.0));
    // Half the smaller gap: a text that is closer to the number than this can't mean a neighbour.
    long double tolerance = static_cast<long double>(gap) / 2;
    while (fraction > tolerance) {
        fraction *= radix;
        // The tolerance grows with the fraction, so the loop stops when what remains no longer
        // matters. A whole number has no fraction and gives no digits.
        tolerance *= radix;
        // The limit holds even if the product rounds up to the radix itself.
        const int digit = std::min(int(fraction), radix - 1);
        fraction -= digit;
        // Rounds the last digit up when the next one lies within the tolerance. The highest digit
        // is left out, as it would need a carry into digits already written.
        if (fraction > 0.5 && fraction + tolerance > 1 && digit + 1 < radix)
            return digits + digitCharacters[digit + 1];
        digits += digitCharacters[digit];
    }
    return digits;
}

UString toRadix(double number, int radix)
{
    if (radix == 10 || !std::isfinite(number))
        return UString::from(number);
    // The sign is handled apart, since rounding a negative number down would move it away from
    // zero: -1.5 in radix 2 is "-1.1".
    const double magnitude = std::abs(number);
    std::string text = (number < 0 ? "-" : "") + integerDigits(std::floor(magnitude), radix);
    if (const std::string fraction = fractionDigits(magnitude, radix); !fraction.empty())
        text += '.' + fraction;
    return text.c_str();
}

OxaO valueOf(const OxaO& self, const List&)
{
    const Value value = unwrapped(self, NumberClass);
    return value.isNumber() ? OxaO(value) : Error::create(TypeError);
}

OxaO toString(const OxaO& self, const List& args)
{
    const double number = valueOf(self, args).toNumber();
    const double radix = args[0].isDefined() ? args[0].toInteger() : 10;
    // Covers both a receiver that is no number and a radix whose conversion threw.
    if (hadException())
        return Undefined();
    // Compared as a double, so that a huge or infinite radix never reaches the conversion to int.
    if (radix < 2 || radix > 36)
        return Error::create(RangeError, "Invalid radix");
    return String(toRadix(number, int(radix)));
}

OxaO toLocaleString(const OxaO& self, const List&)
{
    // The arguments are dropped, or toString() would take the first one as a radix.
    return toString(self, List::empty());
}

OxaO call(const OxaO&, const List& args)
{
    // Number() is 0, but Number(undefined) is NaN, so a missing argument must be told from an
    // undefined one.
    return Number(args.isEmpty() ? 0 : args[0].toNumber());
}

Object construct(const List& args)
{
    return Object::create(NumberClass, call({}, args));
}

constexpr NativeMethod numberMethods[] = {
    { "toString", toString },
    { "toLocaleString", toLocaleString },
    { "valueOf", valueOf },
};

constexpr NativeConstant numberConstants[] = {
    { "NaN", NaN },
    { "NEGATIVE_INFINITY", -Inf },
    { "POSITIVE_INFINITY", Inf },
};

} // namespace

void installNumber(GlobalImp& global)
{
    global.prototypeFor(NumberClass)->setInternalValue(Number(0));
    // The constants go on the constructor that defineClass() returns, the methods on the
    // prototype.
    defineConstants(defineClass(global, { "Number", NumberClass, 1, call, construct, numberMethods }), numberConstants);
}

} // namespace Oxa

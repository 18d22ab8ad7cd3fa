// The Math object (ES3 15.8).
#include "oxa/builtins/builtins.h"
#include "oxa/builtins/nativefunction.h"

#include <cmath>
#include <numbers>

#include <QRandomGenerator>

namespace Oxa {

namespace {

// Makes a native function out of a C one at compile time. The type of the template parameter also
// picks the double version of overloaded names such as std::fabs.
template<double (*Function)(double)>
OxaO withOneNumber(const OxaO&, const List& args)
{
    return Number(Function(args[0].toNumber()));
}

template<double (*Function)(double, double)>
OxaO withTwoNumbers(const OxaO&, const List& args)
{
    // Converted in a statement of its own: C++ leaves the order of call arguments open, and a
    // conversion may run script code.
    const double x = args[0].toNumber();
    return Number(Function(x, args[1].toNumber()));
}

// Unlike floor(x + 0.5), exact for large numbers and just below a half.
double roundHalfUp(double x)
{
    // For -2.5 this is -3, the distance is 0.5 and the result -2, while 2.5 gives 3. Copying the
    // sign keeps negative zero: -0.2 gives -0. For an infinity the distance is NaN, the comparison
    // fails and the infinity is returned.
    const double below = std::floor(x);
    return std::copysign(x - below >= 0.5 ? below + 1 : below, x);
}

double power(double base, double exponent)
{
    // C's pow() gives 1 for a base of 1 with a NaN or infinite exponent, and for -1 with an
    // infinite one; ECMAScript asks for NaN.
    return std::abs(base) == 1 && !std::isfinite(exponent) ? NaN : std::pow(base, exponent);
}

// The greatest argument for the sign 1, the least for -1. NaN beats everything, and +0 is greater than -0.
template<int Sign>
OxaO extreme(const OxaO&, const List& args)
{
    // Without arguments this start value is the result: -Infinity for max, and Infinity for min
    // after the sign is applied.
    double greatest = -Inf;
    for (const OxaO& argument : args) {
        const double x = Sign * argument.toNumber();
        // Once the greatest is NaN, both comparisons with it fail, so only another NaN can replace
        // it. The loop still runs on, which converts every argument. For min the zeros swap signs
        // on the way in and out, so -0 wins there.
        if (x > greatest || std::isnan(x) || (x == greatest && !std::signbit(x)))
            greatest = x;
    }
    return Number(Sign * greatest);
}

OxaO randomFraction(const OxaO&, const List&)
{
    // Not the process's shared generator, whose state a script could work out from its results.
    static QRandomGenerator generator = QRandomGenerator::securelySeeded();
    // The result is at least 0 and less than 1. The generator is seeded once, at the first call,
    // and then shared by all global objects.
    return Number(generator.generateDouble());
}

constexpr NativeConstant mathConstants[] = {
    { "E", std::numbers::e },
    { "LN2", std::numbers::ln2 },
    { "LN10", std::numbers::ln10 },
    { "LOG2E", std::numbers::log2e },
    { "LOG10E", std::numbers::log10e },
    { "PI", std::numbers::pi },
    { "SQRT1_2", std::numbers::sqrt2 / 2 },
    { "SQRT2", std::numbers::sqrt2 },
};

// The last column is the "length" that scripts see, not a limit on the arguments.
constexpr NativeMethod mathFunctions[] = {
    { "abs", withOneNumber<std::fabs>, 1 },
    { "acos", withOneNumber<std::acos>, 1 },
    { "asin", withOneNumber<std::asin>, 1 },
    { "atan", withOneNumber<std::atan>, 1 },
    { "atan2", withTwoNumbers<std::atan2>, 2 },
    { "ceil", withOneNumber<std::ceil>, 1 },
    { "cos", withOneNumber<std::cos>, 1 },
    { "exp", withOneNumber<std::exp>, 1 },
    { "floor", withOneNumber<std::floor>, 1 },
    { "log", withOneNumber<std::log>, 1 },
    { "max", extreme<1>, 2 },
    { "min", extreme<-1>, 2 },
    { "pow", withTwoNumbers<power>, 2 },
    { "random", randomFraction, 0 },
    { "round", withOneNumber<roundHalfUp>, 1 },
    { "sin", withOneNumber<std::sin>, 1 },
    { "sqrt", withOneNumber<std::sqrt>, 1 },
    { "tan", withOneNumber<std::tan>, 1 },
};

} // namespace

void installMath(GlobalImp& global)
{
    // Math is a single object and no class, so it is made directly, on top of Object.prototype,
    // without defineClass().
    const Object math = Object::create(MathClass, {}, global.objectPrototype());
    defineConstants(*math.imp(), mathConstants);
    defineMethods(*math.imp(), mathFunctions);
    global.put("Math", math, DontEnum);
}

} // namespace Oxa

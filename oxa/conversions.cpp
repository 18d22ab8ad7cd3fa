// The conversions of Value (ES3 chapter 9).
#include "oxa/object.h"
#include "oxa/runtime.h"
#include "oxa/value.h"

#include <cmath>

namespace Oxa {

namespace {
constexpr int longNumberText = 64; // Reading a longer one counts towards the run limit.
} // namespace

OxaO Value::toPrimitive(Type hint) const
{
    // The empty Value, which isNull() tells apart from the script's null, counts as undefined.
    if (!isObject())
        return isNull() ? Value(Undefined()) : *this;
    // The conversion can run script, and so a collection, while this bare Value may be the last
    // reference.
    const OxaO pinned(*this);
    return imp()->toPrimitive(hint);
}

bool Value::convertToBoolean() const
{
    if (isNumber())
        return asNumber() != 0 && !std::isnan(asNumber());
    if (isString())
        return !asString().isEmpty();
    if (isObject())
        return imp()->toBoolean();
    return isBoolean() && asBoolean();
}

double Value::convertToNumber() const
{
    if (isNumber())
        return asNumber();
    // A text of 64 units is read at once, but one of 65 first asks whether the run may go on, and
    // gives NaN if not.
    if (isString())
        return asString().size() <= longNumberText || Runtime::mayContinue() ? asString().toDouble() : NaN;
    if (isBoolean())
        return asBoolean();
    // Null gives 0, while undefined and the empty Value give NaN.
    if (!isObject())
        return isDefined() ? 0 : NaN;
    const OxaO pinned(*this);
    return imp()->toNumber();
}

UString Value::toString() const
{
    if (isString())
        return asString();
    if (isNumber())
        return UString::from(asNumber());
    if (isBoolean())
        return asBoolean() ? "true" : "false";
    if (!isObject())
        return isDefined() ? "null" : "undefined";
    const OxaO pinned(*this);
    return imp()->toString();
}

Object Value::toObject() const
{
    if (isObject())
        return imp();
    if (isUndefinedOrNull())
        return Error::create(TypeError, isDefined() ? "Null value" : "Undefined value");
    return Object::create(isString() ? StringClass : isNumber() ? NumberClass : BooleanClass, *this);
}

double Value::round() const
{
    const double number = toNumber();
    // Cuts towards zero, so -2.7 gives -2. NaN and negative zero become 0, and infinities stay as
    // they are.
    return std::isnan(number) || number == 0 ? 0 : std::trunc(number);
}

int32_t Value::convertToInt32() const
{
    const double number = toNumber();
    // The remainder fits in 64 bits whatever the size of the number, and the last cast keeps its
    // low 32 bits: 4294967301 gives 5, and 3000000000 gives -1294967296.
    return std::isfinite(number) ? int32_t(int64_t(std::fmod(number, 0x1p32))) : 0;
}

} // namespace Oxa

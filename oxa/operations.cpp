/*
 * Compares and combines script values by first bringing both operands to a common kind:
 * primitives, then text or numbers. Converting an object can run script and leave an exception
 * pending. The pair helpers then stop converting and supply undefined or NaN, so an operator still
 * returns a value, and its caller has to ask hadException() before using it.
 */
#include "oxa/operations.h"

#include "oxa/global.h"
#include "oxa/object.h"
#include "oxa/runtime.h"

#include <cmath>
#include <utility>

namespace Oxa {

namespace {

// A global object is known by its identity(), every other object by its address.
const void* identityOf(Value object)
{
    const Imp* imp = object.imp();
    return imp->kind() == Imp::Kind::Global ? static_cast<const GlobalImp*>(imp)->identity() : imp;
}

// Two global objects of one identity are one object too.
bool sameObject(Value left, Value right)
{
    return left.isSame(right) || (left.isObject() && right.isObject() && identityOf(left) == identityOf(right));
}

// A host object may name a primitive by which it is compared, so that two wrappers of one thing are equal.
bool equalHostObjects(const OxaO& left, const OxaO& right)
{
    static const Identifier equalityKey = "[[==]]";
    // Since a usable key is never an object, the nested equal() cannot come back here. If either
    // side lacks one, identity decides.
    const auto isUsable = [](Value key) { return key.isDefined() && !key.isObject(); };
    const OxaO leftKey = left.get(equalityKey);
    const OxaO rightKey = right.get(equalityKey);
    return isUsable(leftKey) && isUsable(rightKey) ? equal(leftKey, rightKey) : sameObject(left, right);
}

bool equalToPrimitive(const OxaO& object, const OxaO& primitive)
{
    const OxaO converted = object.toPrimitive();
    // A conversion that fails or gives an object makes the two unequal; otherwise equal() goes on
    // with two primitives, so this does not recurse again.
    return !hadException() && !converted.isObject() && equal(converted, primitive);
}

// These convert left first, and leave right alone when that fails.
std::pair<OxaO, OxaO> toPrimitives(const OxaO& left, const OxaO& right, Type hint)
{
    OxaO first = left.toPrimitive(hint);
    if (!hadException()) {
        OxaO second = right.toPrimitive(hint);
        if (!hadException())
            return { std::move(first), std::move(second) };
    }
    return { Undefined(), Undefined() };
}

std::pair<double, double> toNumbers(const OxaO& left, const OxaO& right)
{
    const double first = left.toNumber();
    return { first, hadException() ? NaN : right.toNumber() };
}

} // namespace

bool equal(const OxaO& left, const OxaO& right)
{
    if (left.isUndefinedOrNull() || right.isUndefinedOrNull())
        return left.isUndefinedOrNull() && right.isUndefinedOrNull();
    if (left.isObject() && right.isObject())
        return left.isA(HostType) && right.isA(HostType) ? equalHostObjects(left, right) : sameObject(left, right);
    if (left.isObject())
        return equalToPrimitive(left, right);
    if (right.isObject())
        return equal(right, left);
    if (left.isString() && right.isString())
        return left.asString() == right.asString();
    // Mixed primitives compare as numbers, so true equals "1"; NaN is unequal even to itself.
    return left.toNumber() == right.toNumber();
}

bool strictEqual(Value left, Value right)
{
    if (left.isNumber() && right.isNumber())
        return left.asNumber() == right.asNumber();
    if (left.isString() && right.isString())
        return left.asString() == right.asString();
    return sameObject(left, right) || (!left.isDefined() && !right.isDefined());
}

int relation(const OxaO& left, const OxaO& right)
{
    const auto [first, second] = toPrimitives(left, right, NumberType);
    // Two strings compare as text, so "10" is less than "9"; with a number on either side, 10 and
    // 9 are compared and the result is 0.
    if (first.isString() && second.isString())
        return first.asString() < second.asString();
    const auto [a, b] = toNumbers(first, second);
    return isNaN(a) || isNaN(b) ? -1 : a < b;
}

OxaO add(const OxaO& left, const OxaO& right, char oper)
{
    if (oper != '+') {
        const auto [a, b] = toNumbers(left, right);
        return Number(a - b);
    }
    // One string is enough for concatenation: "1" + 2 gives "12", whereas "1" - 2 gives -1.
    const auto [first, second] = toPrimitives(left, right, UndefinedType);
    if (first.isString() || second.isString())
        return String(first.toString() + second.toString());
    return Number(first.toNumber() + second.toNumber());
}

OxaO mult(const OxaO& left, const OxaO& right, char oper)
{
    const auto [a, b] = toNumbers(left, right);
    // The remainder takes the sign of the left operand: -5 % 3 gives -2.
    return Number(oper == '*' ? a * b : oper == '/' ? a / b : std::fmod(a, b));
}

} // namespace Oxa

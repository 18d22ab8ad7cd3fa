// The operators that depend on their operands' types. Each may convert an object, and so run script.
#pragma once

#include "oxa/value.h"

#include <cmath>

namespace Oxa {

bool equal(const OxaO& left, const OxaO& right);
bool strictEqual(Value left, Value right);

// 1 when left is less than right, 0 when it is not, and -1 when either is NaN.
int relation(const OxaO& left, const OxaO& right);

OxaO add(const OxaO& left, const OxaO& right, char oper); // '+' or '-'
OxaO mult(const OxaO& left, const OxaO& right, char oper); // '*', '/' or '%'

// These give b when either is NaN.
inline double max(double a, double b)
{
    return a > b ? a : b;
}

inline double min(double a, double b)
{
    return a < b ? a : b;
}

inline bool isNaN(double number)
{
    return std::isnan(number);
}

inline bool isInf(double number)
{
    return std::isinf(number);
}

} // namespace Oxa

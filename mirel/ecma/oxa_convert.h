// Conversions between script values and the types of the DOM interface.
#pragma once

#include "mirel/dom-api/handle.h"
#include "mirel/dom-core/domstring.h"
#include "oxa/object.h"

#include <QString>

#include <concepts>
#include <type_traits>

namespace Oxa {

// Null exactly when the argument is.
UString toUString(const DOM::DOMString& text);
// Never null.
DOM::DOMString toDOMString(const UString& text);
// Null for a null string.
OxaO getString(const DOM::DOMString& text);

template<class T>
concept DOMHandle = requires
{
    typename T::RootImpl;
};

// How a family of handles is wrapped and unwrapped. Each family has a specialisation beside its wrappers: see FamilyOf.
template<class RootImpl>
struct Family;

template<class T>
OxaO toScript(const T& value)
{
    if constexpr (std::is_convertible_v<T, Value>)
        return Value(value);
    else if constexpr (std::same_as<T, bool>)
        return Boolean(value);
    else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
        return Number(value);
    else if constexpr (DOMHandle<T>)
        return Family<typename T::RootImpl>::wrap(value);
    else if constexpr (std::same_as<T, DOM::DOMString>)
        return getString(value);
    else
        return String(value);
}

// This can run script. An integer is the low bits of Number::intValue(); a value that wraps no such handle gives a null
// one.
template<class T>
T fromScript(const OxaO& value)
{
    if constexpr (std::same_as<T, OxaO>)
        return value;
    else if constexpr (std::same_as<T, bool>)
        return value.toBoolean();
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
        return static_cast<T>(Number(value.toNumber()).intValue());
    else if constexpr (std::is_floating_point_v<T>)
        return static_cast<T>(value.toNumber());
    else if constexpr (DOMHandle<T>)
        return T(Family<typename T::RootImpl>::unwrap(value));
    else if constexpr (std::same_as<T, DOM::DOMString>)
        return toDOMString(value.toString());
    else if constexpr (std::same_as<T, QString>)
        return value.toString().qstring();
    else
        return value.toString();
}

} // namespace Oxa

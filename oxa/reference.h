// What an expression denotes before it is read or written: a variable, or a property of a value.
#pragma once

#include "oxa/object.h"

#include <cstdint>
#include <optional>

namespace Oxa {

// Reading from a primitive goes to its prototype without wrapping it. Undefined and null raise a TypeError.
Value getProperty(Value base, const Identifier& name);

// The index that a number stands for, if any.
inline std::optional<uint32_t> toArrayIndex(Value key)
{
    const double number = key.asNumber(); // NaN for every other type.
    if (number >= 0 && number <= Identifier::maxArrayIndex && uint32_t(number) == number)
        return uint32_t(number);
    return std::nullopt;
}

class Reference {
public:
    static Reference toValue(Value value); // The result of an expression that denotes no place.
    static Reference toSlot(Value& slot);
    static Reference toUnresolved(const Identifier& name);
    // These raise a TypeError for undefined and null as base.
    static Reference toProperty(Value base, const Identifier& name);
    static Reference toKey(Value base, Value key);

    bool isAssignable() const { return m_kind != Kind::Plain; }
    bool isUnresolved() const { return m_kind == Kind::Unresolved; }
    Value thisForCall() const;
    UString description() const;

    // These do nothing while an exception is pending.
    Value getValue() const;
    void putValue(Value value) const;
    bool remove() const;

private:
    enum class Kind : uint8_t { Plain, Slot, Unresolved, Named, Indexed };

    explicit Reference(Kind kind, Value base = {}, const Identifier& name = {})
        : m_kind(kind)
        , m_base(base)
        , m_name(name)
    {
    }

    Kind m_kind;
    uint32_t m_index = 0;
    OxaO m_base;
    Identifier m_name;
    Value* m_slot = nullptr;
};

} // namespace Oxa

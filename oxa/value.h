// Script values: the one-word Value, the pinning handle OxaO, and the typed handles of the primitives.
#pragma once

#include "oxa/collector.h"
#include "oxa/identifier.h"
#include "oxa/ustring.h"

#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <type_traits>

namespace Oxa {

class Imp;
class List;
class Object;
class OxaO;

enum Type {
    AbstractType = 1,
    UndefinedType,
    NullType,
    BooleanType,
    NumberType,
    StringType,
    ObjectType,
    HostType,
    ReferenceType,
    CompletionType,
    FunctionType,
    InternalFunctionType,
    DeclaredFunctionType,
    AnonymousFunctionType,
    ConstructorType,
    ActivationType,
};

enum Attribute { NoAttributes = 0, ReadOnly = 2, DontEnum = 4, DontDelete = 8 };

class StringImp final : public Cell {
public:
    explicit StringImp(UString value)
        : m_value(std::move(value))
    {
    }

    const UString& value() const { return m_value; }
    // The text as a property name, interned at the first use.
    const Identifier& identifier() const
    {
        if (m_identifier.isNull())
            m_identifier = m_value;
        return m_identifier;
    }

private:
    UString m_value;
    mutable Identifier m_identifier;
};

// A number, or another value in the payload of a NaN that arithmetic never yields. It does not keep a string or an
// object alive: see collector.h for when to use OxaO instead.
class Value {
public:
    constexpr Value() = default; // The empty value: no value at all. It converts like undefined.
    template<std::derived_from<Cell> T>
    Value(const T* cell)
        : m_bits(cell ? (std::is_same_v<T, StringImp> ? StringTag : ObjectTag) | address(cell) : EmptyTag)
    {
    }

    bool isNull() const { return m_bits == EmptyTag; } // Empty; the script's null is isA(NullType).
    bool isDefined() const { return m_bits != UndefinedTag && m_bits != EmptyTag; }
    bool isUndefinedOrNull() const { return m_bits >= EmptyTag && m_bits <= NullTag; }
    bool isBoolean() const { return (m_bits & TagMask) == BooleanTag; }
    bool isNumber() const { return m_bits < EmptyTag; }
    bool isString() const { return (m_bits & TagMask) == StringTag; }
    bool isObject() const { return m_bits >= ObjectTag; }
    bool isSame(Value other) const { return m_bits == other.m_bits; } // The same object, or the same bits.

    Type type() const;
    bool isA(Type wanted) const { return type() == wanted; }
    bool isA(const char* className) const;
    bool derivedFrom(const char* className) const;
    bool implementsCall() const;

    // These require a value of their type.
    bool asBoolean() const { return m_bits & 1; }
    double asNumber() const { return std::bit_cast<double>(m_bits); }
    const UString& asString() const { return stringImp()->value(); }
    const StringImp* stringImp() const { return static_cast<const StringImp*>(cell()); }

    // These give null for a value of another type.
    Imp* imp() const { return isObject() ? reinterpret_cast<Imp*>(m_bits & ~TagMask) : nullptr; }
    Cell* cell() const { return m_bits >= StringTag ? reinterpret_cast<Cell*>(m_bits & ~TagMask) : nullptr; }

    // The conversions of ES3 chapter 9. Converting an object can run script and raise an exception; the object itself
    // is pinned meanwhile.
    OxaO toPrimitive(Type hint = UndefinedType) const;
    bool toBoolean() const { return isBoolean() ? asBoolean() : convertToBoolean(); }
    double toNumber() const { return isNumber() ? asNumber() : convertToNumber(); }
    UString toString() const;
    Object toObject() const; // For undefined and null, raises a TypeError and gives it.
    double round() const; // Towards zero; NaN gives 0.
    double toInteger() const { return round(); }
    int32_t toInt32() const
    {
        // Every other type is a NaN here, and fails the comparison.
        return std::abs(asNumber()) < 0x1p62 ? int32_t(int64_t(asNumber())) : convertToInt32();
    }
    uint32_t toUInt32() const { return uint32_t(toInt32()); }
    uint16_t toUInt16() const { return uint16_t(toInt32()); }

    // The operations of Imp. A primitive has no properties and ignores writes.
    OxaO get(const Identifier& name) const;
    void put(const Identifier& name, const OxaO& value) const;
    void put(const Identifier& name, const OxaO& value, int attributes) const;
    void putArrayElement(const Identifier& name, const OxaO& value) const { put(name, value); }
    bool canPut(const Identifier& name) const;
    bool hasProperty(const Identifier& name, bool recursive = true) const;
    bool deleteProperty(const Identifier& name) const;
    OxaO prototype() const;
    void setPrototype(Value prototype) const;
    void setPrototypeProperty(const OxaO& prototype) const;
    void setConstructor(const OxaO& constructor) const;
    // Requires implementsCall(). A missing list is an empty one.
    OxaO executeCall(const OxaO& thisValue, const List* args) const;

protected:
    static constexpr uint64_t TagMask = 0xffffULL << 48;
    static constexpr uint64_t EmptyTag = 0xfff9ULL << 48;
    static constexpr uint64_t UndefinedTag = 0xfffaULL << 48;
    static constexpr uint64_t NullTag = 0xfffbULL << 48;
    static constexpr uint64_t BooleanTag = 0xfffcULL << 48;
    static constexpr uint64_t StringTag = 0xfffdULL << 48;
    static constexpr uint64_t ObjectTag = 0xfffeULL << 48;

    constexpr explicit Value(uint64_t bits)
        : m_bits(bits)
    {
    }

private:
    static uint64_t address(const Cell* cell) { return reinterpret_cast<uintptr_t>(cell); }

    // The general cases, for a value of any type.
    bool convertToBoolean() const;
    double convertToNumber() const;
    int32_t convertToInt32() const;

    uint64_t m_bits = EmptyTag;
};

// A value that keeps its string or object alive.
class OxaO : public Value {
public:
    OxaO() = default;
    OxaO(const Value& value)
        : Value(value)
    {
        if (const Cell* held = cell())
            held->pin();
    }
    template<std::derived_from<Cell> T>
    OxaO(const T* cell)
        : OxaO(Value(cell))
    {
    }
    OxaO(const OxaO& other)
        : OxaO(Value(other))
    {
    }
    OxaO(OxaO&& other) noexcept
        : Value(std::exchange<Value>(other, Value()))
    {
    }
    OxaO& operator=(OxaO other) noexcept
    {
        std::swap<Value>(*this, other);
        return *this;
    }
    ~OxaO()
    {
        if (const Cell* held = cell())
            held->unpin();
    }
};

class Undefined : public Value {
public:
    constexpr Undefined()
        : Value(UndefinedTag)
    {
    }
};

class Null : public Value {
public:
    constexpr Null()
        : Value(NullTag)
    {
    }
};

class Boolean : public Value {
public:
    constexpr explicit Boolean(bool value)
        : Value(BooleanTag | uint64_t(value))
    {
    }

    bool value() const { return asBoolean(); }
};

class Number : public Value {
public:
    template<typename T>
    requires std::is_arithmetic_v<T> || std::is_enum_v<T>
    constexpr explicit Number(T value)
        : Value(std::bit_cast<uint64_t>(static_cast<double>(value)))
    {
    }

    double value() const { return asNumber(); }
    int32_t intValue() const { return std::abs(value()) < 0x1p31 ? int32_t(value()) : INT32_MIN; }
    bool isNaN() const { return std::isnan(value()); }
    bool isInf() const { return std::isinf(value()); }
};

class String : public OxaO {
public:
    explicit String(UString value = "")
        : OxaO(new StringImp(std::move(value)))
    {
    }

    const UString& value() const { return asString(); }
};

} // namespace Oxa

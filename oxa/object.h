// Script objects: their common base Imp, plain objects, host objects, and the raising of errors.
#pragma once

#include "oxa/list.h"
#include "oxa/propertymap.h"
#include "oxa/value.h"

#include <cstdint>
#include <vector>

namespace Oxa {

struct TypeInfo {
    const char* name;
    Type type;
    const TypeInfo* base;
};

enum Class {
    UndefClass,
    ArrayClass,
    StringClass,
    BooleanClass,
    NumberClass,
    ObjectClass,
    DateClass,
    RegExpClass,
    ErrorClass,
    FunctionClass,
    MathClass, // Has no prototype of its own.
};

enum ErrorType { NoError, GeneralError, EvalError, RangeError, ReferenceError, SyntaxError, TypeError, URIError };

using PropList = std::vector<Identifier>;

// The caller of an operation keeps the object alive during it.
class Imp : public Cell {
public:
    // The classes that the interpreter must recognise without a virtual call.
    enum class Kind : uint8_t { Other, Array, Function, Global, Activation };

    static const TypeInfo info;
    virtual const TypeInfo* typeInfo() const { return &info; }
    Type type() const { return typeInfo()->type; }
    Kind kind() const { return m_kind; }
    bool implementsCall() const { return m_kind == Kind::Function; }
    virtual Class getClass() const { return UndefClass; }

    virtual OxaO toPrimitive(Type hint = UndefinedType) const { return defaultValue(hint); }
    virtual bool toBoolean() const { return true; }
    virtual double toNumber() const { return 0; }
    virtual UString toString() const { return ""; }
    virtual OxaO defaultValue(Type hint) const;

    virtual OxaO get(const Identifier& name) const;
    virtual bool hasProperty(const Identifier& name, bool recursive = true) const;
    virtual void put(const Identifier& name, const OxaO& value); // An existing property keeps its attributes.
    virtual bool canPut(const Identifier& name) const;
    virtual bool deleteProperty(const Identifier& name);
    // Stores an own property past every override; with attributes, also past ReadOnly.
    void put(const Identifier& name, const OxaO& value, int attributes);

    // The same operations for the name that is the index's decimal text, and fast on arrays.
    OxaO getElement(uint32_t index) const;
    bool hasElement(uint32_t index) const;
    void putElement(uint32_t index, const OxaO& value);
    bool deleteElement(uint32_t index);

    // The enumerable names, newest first, followed by those of the prototypes.
    PropList propList() const;
    // Whether the running script may list this object's names, and those behind it.
    virtual bool allowsAccess() const { return true; }

    Imp* prototype() const { return m_prototype; }
    void setPrototype(Value prototype) { m_prototype = prototype.imp(); }
    void setPrototypeProperty(const OxaO& prototype);
    void setConstructor(const OxaO& constructor);

    PropertyMap& properties() { return m_properties; }
    const PropertyMap& properties() const { return m_properties; }

    void mark() const override;

protected:
    explicit Imp(Imp* prototype = nullptr, Kind kind = Kind::Other)
        : m_kind(kind)
        , m_prototype(prototype)
    {
    }

    virtual PropList ownEnumerableNames() const;

private:
    Kind m_kind;
    Imp* m_prototype;
    PropertyMap m_properties;
};

// An object of the language. Those of ArrayClass are always ArrayImp.
class ObjectImp : public Imp {
public:
    explicit ObjectImp(Class objectClass, Value internalValue = {}, Imp* prototype = nullptr, Kind kind = Kind::Other)
        : Imp(prototype, kind)
        , m_class(objectClass)
        , m_internalValue(internalValue)
    {
    }

    static const TypeInfo info;
    const TypeInfo* typeInfo() const override { return &info; }
    Class getClass() const final { return m_class; }

    Value internalValue() const { return m_internalValue; }
    void setInternalValue(Value value) { m_internalValue = value; }

    double toNumber() const override;
    UString toString() const override;
    void mark() const override;

private:
    Class m_class;
    Value m_internalValue;
};

// The base of the embedder's objects. Its prototype is the current interpreter's Object.prototype.
class HostImp : public Imp {
public:
    HostImp();

    static const TypeInfo info;
    const TypeInfo* typeInfo() const override { return &info; }
};

// A handle on an object, or an empty one.
class Object : public OxaO {
public:
    Object() = default;
    Object(const Imp* imp)
        : OxaO(imp)
    {
    }

    // A new object with the current interpreter's prototype for its class.
    static Object create(Class objectClass, Value internalValue = {});
    static Object create(Class objectClass, Value internalValue, const Object& prototype);
    // Empty unless the type is exactly ObjectType.
    static Object dynamicCast(Value value);

    Imp* operator->() const { return imp(); }
    Class getClass() const { return isObject() ? imp()->getClass() : UndefClass; }
    OxaO internalValue() const; // Empty when the object has none.
    void setInternalValue(Value value) const; // Requires an ObjectImp.
};

// Errors are values. An operation that fails leaves an exception pending and returns; its caller asks hadException()
// before it does anything that a script could observe.
namespace Error {
// Makes an error object, logs it, and makes it the pending exception unless there is one already.
Object createObject(ErrorType type, const UString& message = "", int line = -1);
inline Object create(ErrorType type, const UString& message = "", int line = -1)
{
    return createObject(type, message, line);
}
} // namespace Error

} // namespace Oxa

/*
 * Works out a value's type from its bits and passes property operations on to the object behind
 * it. A value that is not an object gets a fixed answer instead: undefined for a read, false for
 * canPut() and hasProperty(), no effect for a write. Class names are looked up in a TypeInfo,
 * taken from the object or from a table for the primitives.
 */
#include "oxa/value.h"

#include "oxa/function.h"

#include <string_view>

namespace Oxa {

namespace {

constexpr TypeInfo primitiveTypes[] = {
    { "Undefined", UndefinedType, nullptr },
    { "Null", NullType, nullptr },
    { "Boolean", BooleanType, nullptr },
    { "Number", NumberType, nullptr },
    { "String", StringType, nullptr },
};

// The table follows the Type enum from UndefinedType on: a number gives 5 - 2 = 3, the fourth row.
// A new primitive type needs its row at the matching place.
const TypeInfo* typeInfoOf(Value value)
{
    return value.isObject() ? value.imp()->typeInfo() : &primitiveTypes[value.type() - UndefinedType];
}

} // namespace

Type Value::type() const
{
    if (isNumber())
        return NumberType;
    if (isObject())
        return imp()->type();
    if (isString())
        return StringType;
    if (isBoolean())
        return BooleanType;
    // The empty value ends up here too and counts as undefined.
    return m_bits == NullTag ? NullType : UndefinedType;
}

bool Value::isA(const char* className) const
{
    if (!className)
        return false;
    const std::string_view name = className;
    // Compares the value's own class, not its bases; HostImp's name also fits a value whose type
    // is HostType.
    return name == typeInfoOf(*this)->name || (name == HostImp::info.name && isA(HostType));
}

bool Value::derivedFrom(const char* className) const
{
    // A null name stops the loop before a string_view is made from it.
    for (const TypeInfo* info = typeInfoOf(*this); info && className; info = info->base) {
        if (std::string_view(className) == info->name)
            return true;
    }
    return false;
}

bool Value::implementsCall() const
{
    return isObject() && imp()->implementsCall();
}

OxaO Value::get(const Identifier& name) const
{
    const Object object = imp();
    return isObject() ? object->get(name) : OxaO(Undefined());
}

void Value::put(const Identifier& name, const OxaO& value) const
{
    if (const Object object = imp(); isObject())
        object->put(name, value);
}

void Value::put(const Identifier& name, const OxaO& value, int attributes) const
{
    if (isObject())
        imp()->put(name, value, attributes);
}

bool Value::canPut(const Identifier& name) const
{
    const Object object = imp();
    return isObject() && object->canPut(name);
}

bool Value::hasProperty(const Identifier& name, bool recursive) const
{
    const Object object = imp();
    return isObject() && object->hasProperty(name, recursive);
}

bool Value::deleteProperty(const Identifier& name) const
{
    const Object object = imp();
    // Deleting from a primitive counts as success.
    return !isObject() || object->deleteProperty(name);
}

OxaO Value::prototype() const
{
    return isObject() ? imp()->prototype() : nullptr;
}

void Value::setPrototype(Value prototype) const
{
    if (isObject())
        imp()->setPrototype(prototype);
}

void Value::setPrototypeProperty(const OxaO& prototype) const
{
    if (isObject())
        imp()->setPrototypeProperty(prototype);
}

void Value::setConstructor(const OxaO& constructor) const
{
    if (isObject())
        imp()->setConstructor(constructor);
}

OxaO Value::executeCall(const OxaO& thisValue, const List* args) const
{
    // Q_ASSERT does nothing in a release build, so the caller must make sure of this before the
    // cast below.
    Q_ASSERT(implementsCall());
    return FunctionImp::cast(*this)->executeCall(thisValue, args ? *args : List::empty());
}

} // namespace Oxa

/*
 * Implements property access, conversion to primitives, creation and marking of script objects,
 * and the raising of errors. A lookup tries the object's own property map and then asks the
 * prototype through the virtual method, so an override further along the chain takes part. Element
 * access tries an array's dense storage and otherwise uses the index as a name. Conversions call
 * an object's toString and valueOf, so they can run script and leave an exception pending.
 */
#include "oxa/object.h"

#include "oxa/arrayimp.h"
#include "oxa/builtins/builtins.h"
#include "oxa/context.h"
#include "oxa/function.h"
#include "oxa/global.h"
#include "oxa/runtime.h"

#include <cstdio>
#include <unordered_set>

namespace Oxa {

namespace {

// By ErrorType.
constexpr const char* logLabels[] = {
    "Unknown error",
    "General error",
    "Evaluation error",
    "Range error",
    "Reference error",
    "Syntax error",
    "Type error",
    "URI error",
};

// The empty value when the object has no such method.
OxaO callMethod(const Imp& object, const Identifier& name)
{
    // A property that is not a function counts as no method, so the callers go on to their
    // fallback.
    FunctionImp* method = FunctionImp::cast(object.get(name));
    return method ? method->executeCall(&object, List::empty()) : OxaO();
}

} // namespace

const TypeInfo Imp::info = { "Imp", AbstractType, nullptr };
const TypeInfo ObjectImp::info = { "Object", ObjectType, nullptr };
const TypeInfo HostImp::info = { "HostObject", HostType, nullptr };

OxaO Imp::defaultValue(Type hint) const
{
    const bool prefersText = hint == StringType || (hint != NumberType && getClass() == DateClass);
    // Tries both methods, the preferred one first: without a hint, a Date starts with toString and
    // another object with valueOf. A missing method or an object as result leads to the second
    // try; an exception ends the search.
    for (const bool asText : { prefersText, !prefersText }) {
        OxaO result = callMethod(*this, asText ? Names::toString : Names::valueOf);
        if (hadException())
            return Undefined();
        if (!result.isNull() && !result.isObject())
            return result;
    }
    Error::create(TypeError, "No default value");
    return Undefined();
}

// Scripts choose the length of prototype chains, so each step along one checks the stack.
OxaO Imp::get(const Identifier& name) const
{
    if (const Property* property = m_properties.find(name))
        return property->value;
    if (!m_prototype || !Runtime::checkStack())
        return Undefined();
    return m_prototype->get(name);
}

bool Imp::hasProperty(const Identifier& name, bool recursive) const
{
    if (m_properties.find(name))
        return true;
    return recursive && m_prototype && Runtime::checkStack() && m_prototype->hasProperty(name);
}

// The nearest property of the name decides, so a read-only one on a prototype blocks the
// assignment unless a nearer writable one hides it. When the stack check fails, the answer is no.
bool Imp::canPut(const Identifier& name) const
{
    if (const Property* property = m_properties.find(name))
        return !(property->attributes & ReadOnly);
    return !m_prototype || (Runtime::checkStack() && m_prototype->canPut(name));
}

void Imp::put(const Identifier& name, const OxaO& value)
{
    // An own property settles the matter without asking the prototypes; a write to a read-only one
    // is dropped silently.
    if (Property* property = m_properties.find(name)) {
        if (!(property->attributes & ReadOnly))
            property->value = value;
    } else if (canPut(name)) {
        m_properties.add(name, value, NoAttributes);
    }
}

void Imp::put(const Identifier& name, const OxaO& value, int attributes)
{
    // The qualified call skips an override of put, yet still honours ReadOnly; the other branch
    // does not ask canPut.
    if (attributes == NoAttributes)
        Imp::put(name, value);
    else
        m_properties.set(name, value, attributes);
}

bool Imp::deleteProperty(const Identifier& name)
{
    const Property* property = m_properties.find(name);
    // A missing name also counts as deleted; only DontDelete refuses.
    if (property && (property->attributes & DontDelete))
        return false;
    m_properties.remove(name);
    return true;
}

OxaO Imp::getElement(uint32_t index) const
{
    // An empty dense element means that the fast storage has no value there, so index 7 is then
    // looked up as the name "7", on the prototypes too.
    if (const ArrayImp* array = ArrayImp::cast(this); array && !array->denseElement(index).isNull())
        return array->denseElement(index);
    return get(Identifier::from(index));
}

bool Imp::hasElement(uint32_t index) const
{
    const ArrayImp* array = ArrayImp::cast(this);
    return (array && !array->denseElement(index).isNull()) || hasProperty(Identifier::from(index));
}

void Imp::putElement(uint32_t index, const OxaO& value)
{
    if (ArrayImp* array = ArrayImp::cast(this))
        array->setElement(index, value);
    else
        put(Identifier::from(index), value);
}

bool Imp::deleteElement(uint32_t index)
{
    ArrayImp* array = ArrayImp::cast(this);
    return array ? array->removeElement(index) : deleteProperty(Identifier::from(index));
}

PropList Imp::ownEnumerableNames() const
{
    PropList names;
    const std::span<const Property> entries = m_properties.entries();
    for (auto property = entries.rbegin(); property != entries.rend(); ++property) {
        if (!(property->attributes & DontEnum))
            names.push_back(property->name);
    }
    return names;
}

PropList Imp::propList() const
{
    if (!allowsAccess())
        return {};
    PropList names = ownEnumerableNames();
    std::unordered_set<Identifier> listed; // Filled only when a prototype has names to add, which few have.
    for (const Imp* object = m_prototype; object && object->allowsAccess(); object = object->m_prototype) {
        for (const Identifier& name : object->ownEnumerableNames()) {
            // Own names go in first, so a name that a prototype repeats is listed once: own b, a
            // and inherited c, a give b, a, c.
            if (listed.empty())
                listed.insert(names.begin(), names.end());
            if (listed.insert(name).second)
                names.push_back(name);
        }
    }
    return names;
}

void Imp::setPrototypeProperty(const OxaO& prototype)
{
    put(Names::prototype, prototype, ReadOnly | DontEnum | DontDelete);
}

void Imp::setConstructor(const OxaO& constructor)
{
    put(Names::constructor, constructor, DontEnum);
}

void Imp::mark() const
{
    Collector::mark(m_prototype);
    m_properties.mark();
}

double ObjectImp::toNumber() const
{
    return toPrimitive(NumberType).toNumber();
}

UString ObjectImp::toString() const
{
    // A toString method may return its own object.
    if (!Runtime::checkStack() || hadException())
        return "";
    // Without a toString method this falls back to toPrimitive, which can still use valueOf. A
    // result that is an object is converted in turn, and the check above ends that recursion.
    const OxaO result = callMethod(*this, Names::toString);
    return (result.isNull() ? toPrimitive(StringType) : result).toString();
}

void ObjectImp::mark() const
{
    // The base marks the prototype and the properties; without this call the collector would not
    // reach them through this object.
    Imp::mark();
    Collector::mark(m_internalValue);
}

HostImp::HostImp()
    : Imp(Runtime::global() ? Runtime::global()->objectPrototype() : nullptr)
{
}

Object Object::create(Class objectClass, Value internalValue)
{
    if (objectClass == ArrayClass)
        return new ArrayImp;
    Object object = new ObjectImp(objectClass, internalValue, Global::current().prototypeFor(objectClass));
    // A string object made from "abc" gets a fixed length of 3.
    if (objectClass == StringClass)
        object->put(Names::length, Number(internalValue.toString().size()), ReadOnly | DontEnum | DontDelete);
    return object;
}

Object Object::create(Class objectClass, Value internalValue, const Object& prototype)
{
    if (objectClass == ArrayClass)
        return new ArrayImp(prototype.imp());
    return new ObjectImp(objectClass, internalValue, prototype.imp());
}

Object Object::dynamicCast(Value value)
{
    return value.isA(ObjectType) ? value.imp() : nullptr;
}

OxaO Object::internalValue() const
{
    // The cast gives null for a host object, and so an empty value.
    const auto* object = dynamic_cast<const ObjectImp*>(imp());
    return object ? object->internalValue() : Value();
}

void Object::setInternalValue(Value value) const
{
    Q_ASSERT(dynamic_cast<ObjectImp*>(imp()));
    static_cast<ObjectImp*>(imp())->setInternalValue(value);
}

Object Error::createObject(ErrorType type, const UString& message, int line)
{
    // Without a context the caller gets a bare object; nothing is logged or made pending.
    if (!Context::current())
        return new ObjectImp(UndefClass);

    Object error = ErrorObject::create(type, message, line);
    // The first error wins: a later one is still logged and returned but does not replace it.
    if (!hadException())
        Runtime::setException({ error, true });
    if (line >= 0)
        std::fprintf(stderr, "JS: %s at line %d. %s\n", logLabels[type], line, message.ascii().constData());
    else
        std::fprintf(stderr, "JS: %s. %s\n", logLabels[type], message.ascii().constData());
    return error;
}

} // namespace Oxa

/*
 * Turns a base and a name or key into a place, then reads, writes or deletes there. The factories
 * check the base and settle the kind, so that the later operations need only switch on it. Errors
 * are left pending in Runtime, and an operation that finds one pending does nothing.
 */
#include "oxa/reference.h"

#include "oxa/global.h"
#include "oxa/runtime.h"

namespace Oxa {

namespace {

// Also counts as a step of the run, so it is false even for a good base once the time is up. With
// an exception already pending, toObject() is left out and the first error stands.
bool hasProperties(Value base)
{
    if (base.isUndefinedOrNull() && !hadException())
        base.toObject(); // Raises the error.
    return Runtime::mayContinue();
}

// Whatever is neither string nor number is taken for a boolean, so objects, undefined and null
// must be ruled out before.
Class wrapperClassOf(Value primitive)
{
    return primitive.isString() ? StringClass : primitive.isNumber() ? NumberClass : BooleanClass;
}

} // namespace

Value getProperty(Value base, const Identifier& name)
{
    if (!hasProperties(base))
        return Undefined();
    if (base.isString() && name == Names::length)
        return Number(base.asString().size());
    const Object object = base.isObject() ? base.imp() : Global::current().prototypeFor(wrapperClassOf(base));
    const Value value = object->get(name);
    return value.isNull() ? Undefined() : value;
}

Reference Reference::toValue(Value value)
{
    return Reference(Kind::Plain, value);
}

// Keeps only the address: the slot must outlive the reference.
Reference Reference::toSlot(Value& slot)
{
    Reference reference(Kind::Slot);
    reference.m_slot = &slot;
    return reference;
}

Reference Reference::toUnresolved(const Identifier& name)
{
    return Reference(Kind::Unresolved, {}, name);
}

Reference Reference::toProperty(Value base, const Identifier& name)
{
    return hasProperties(base) ? Reference(Kind::Named, base, name) : toValue(Undefined());
}

Reference Reference::toKey(Value base, Value key)
{
    if (!hasProperties(base))
        return toValue(Undefined());
    Reference reference(Kind::Named, base);
    // The number 3 gives Indexed; 1.5, -1 and the string "3" go by name, as do all keys of a
    // primitive base.
    if (const auto index = toArrayIndex(key); index && base.isObject()) {
        reference.m_kind = Kind::Indexed;
        reference.m_index = *index;
    } else {
        reference.m_name = key.isString() ? key.stringImp()->identifier() : Identifier(key.toString());
    }
    return reference;
}

// a.f() and a[0]() get a. A variable found by name in an activation gets null, which keeps the
// activation out of `this`.
Value Reference::thisForCall() const
{
    const bool isProperty = m_kind == Kind::Named || m_kind == Kind::Indexed;
    const bool isVariable = m_base.isObject() && m_base.imp()->kind() == Imp::Kind::Activation;
    return isProperty && !isVariable ? Value(m_base) : Null();
}

UString Reference::description() const
{
    return m_kind == Kind::Indexed ? UString::from(m_index) : m_name.ustring();
}

Value Reference::getValue() const
{
    if (hadException())
        return Undefined();
    switch (m_kind) {
    case Kind::Plain:
        return m_base;
    case Kind::Slot:
        return *m_slot;
    case Kind::Named:
        return getProperty(m_base, m_name);
    case Kind::Indexed:
        return m_base.imp()->getElement(m_index);
    case Kind::Unresolved:
        break;
    }
    return Error::create(ReferenceError, "Can't find variable: " + m_name.ustring());
}

void Reference::putValue(Value value) const
{
    if (hadException())
        return;
    switch (m_kind) {
    case Kind::Plain:
        break;
    case Kind::Slot:
        *m_slot = value;
        break;
    case Kind::Named:
        if (m_base.isObject())
            m_base.imp()->put(m_name, value);
        break;
    case Kind::Indexed:
        m_base.imp()->putElement(m_index, value);
        break;
    case Kind::Unresolved:
        // Assigning to a name that no scope holds stores it in the global object.
        Global::current().put(m_name, value);
        break;
    }
}

// A variable in a slot stays, with false. Plain and Unresolved give true, as there is nothing to
// delete.
bool Reference::remove() const
{
    if (hadException() || m_kind == Kind::Slot)
        return false;
    if (m_kind == Kind::Indexed)
        return m_base.imp()->deleteElement(m_index);
    return m_kind != Kind::Named || m_base.toObject()->deleteProperty(m_name);
}

} // namespace Oxa

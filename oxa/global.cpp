/*
 * Stores the globals of one interpreter and decides, on each access, whether they or the prototype
 * should answer. The script of the current interpreter always reaches its own global object, while
 * that of another must pass the access test. The built-in prototypes and hidden values are kept
 * beside the ordinary properties, so mark() reports them separately.
 */
#include "oxa/global.h"

#include "oxa/arrayimp.h"
#include "oxa/runtime.h"

namespace Oxa {

GlobalImp::GlobalImp()
    : ObjectImp(ObjectClass, {}, nullptr, Kind::Global)
{
    // Comes first because the other prototypes inherit from it.
    auto* root = new ObjectImp(ObjectClass);
    m_prototypes[UndefClass] = m_prototypes[ObjectClass] = root;
    m_prototypes[ArrayClass] = new ArrayImp(root);
    for (const Class other :
        { StringClass, BooleanClass, NumberClass, DateClass, RegExpClass, ErrorClass, FunctionClass })
        m_prototypes[other] = new ObjectImp(other, {}, root);

    constexpr int constant = ReadOnly | DontEnum | DontDelete;
    put("NaN", Number(NaN), constant);
    put("Infinity", Number(Inf), constant);
    put("undefined", Undefined(), constant);
}

OxaO GlobalImp::hidden(const Identifier& key) const
{
    const Property* property = m_hidden.find(key);
    return property ? property->value : Value();
}

void GlobalImp::setHidden(const Identifier& key, Value value)
{
    m_hidden.set(key, value, NoAttributes);
}

bool GlobalImp::allowsAccess() const
{
    // Without a test, other interpreters have access too.
    return this == Runtime::global() || !m_accessTest || m_accessTest();
}

OxaO GlobalImp::get(const Identifier& name) const
{
    return allowsAccess() ? Imp::get(name) : Value(prototype()).get(name);
}

bool GlobalImp::hasProperty(const Identifier& name, bool recursive) const
{
    // When access is refused, a question about own properties alone gets false.
    return allowsAccess() ? Imp::hasProperty(name, recursive) : recursive && Value(prototype()).hasProperty(name);
}

void GlobalImp::put(const Identifier& name, const OxaO& value)
{
    // Once there is a prototype, only names that already exist here are written here. With `var x`
    // declared, `x = 1` changes this object, while an assignment to an unknown `y` goes to the
    // prototype.
    if (allowsAccess() && (!prototype() || properties().find(name)))
        Imp::put(name, value);
    else
        Value(prototype()).put(name, value);
}

bool GlobalImp::deleteProperty(const Identifier& name)
{
    return allowsAccess() && Imp::deleteProperty(name);
}

void GlobalImp::mark() const
{
    ObjectImp::mark();
    for (const ObjectImp* builtIn : m_prototypes)
        Collector::mark(builtIn);
    m_hidden.mark();
    Collector::mark(m_filter);
}

GlobalImp& Global::current()
{
    Q_ASSERT(Runtime::global());
    return *Runtime::global();
}

} // namespace Oxa

/*
 * Connects wrapper objects to the script engine. Reads, writes and tests of a property look in the
 * wrapper's interface table first and fall back to the engine's ordinary object storage. The entry
 * points get(), put(), hasProperty(), execute() and construct() call a try function that may
 * throw, and stop the exception there: property access gives a fallback value, calls give a script
 * error. Wrappers registered with cacheAs() are found again by key until their destructor removes
 * them.
 */
#include "mirel/ecma/oxa_binding.h"

#include "dropin/vdebug.h"
#include "mirel/ecma/oxa_page.h"
#include "oxa/global.h"

#include <new>
#include <unordered_map>

namespace Oxa {

namespace {

constexpr int debugArea = 6070;

// Never destroyed, like the collector's heap.
std::unordered_map<const void*, DOMObject*>& wrapperCache()
{
    // Allocated and left alive so that a wrapper destroyed late, during exit, can still erase its
    // entry.
    static auto* const cache = new std::unordered_map<const void*, DOMObject*>;
    return *cache;
}

void logUnknownException(const char* operation)
{
    vdError(debugArea) << "Unknown exception in " << operation << "\n";
}

// Gives the fallback when the action throws.
template<class Result, class Action>
Result absorbingExceptions(const char* operation, Result fallback, Action action)
{
    // A DOM exception is dropped without a trace here, while lack of memory is passed on to the
    // runtime and anything else is logged.
    try {
        return action();
    } catch (const DOM::DOMException&) {
    } catch (const std::bad_alloc&) {
        Runtime::raiseOutOfMemory();
    } catch (...) {
        logUnknownException(operation);
    }
    return fallback;
}

// When the action throws, raises a script error and gives it.
template<class Action>
auto raisingExceptions(const char* operation, Action action) -> decltype(action())
{
    try {
        return action();
    } catch (const DOM::CodedException& exception) {
        // Scripts tell the failures apart by this property: an exception with code 3 gives an
        // error whose `code` is 3.
        const Object error = Error::create(GeneralError);
        error->put("code", Number(exception.code));
        return error;
    } catch (const std::bad_alloc&) {
        return Error::create(GeneralError, "Out of memory");
    } catch (...) {
        logUnknownException(operation);
        return Error::create(GeneralError, "Unknown exception");
    }
}

// Acts on the object that it was read from, whatever `this` is.
class BoundMethod final : public DOMFunction {
public:
    BoundMethod(Imp& owner, Member::Method method)
        : m_owner(owner)
        , m_method(method)
    {
    }

    void mark() const override
    {
        DOMFunction::mark();
        // The collector does not see a plain reference, so without this the owner could be freed
        // while a script still holds the method.
        Collector::mark(&m_owner);
    }

private:
    OxaO tryExecute(const List& args) override { return m_method(m_owner, args); }

    Imp& m_owner;
    Member::Method m_method;
};

class Constants final : public DOMObject {
public:
    explicit Constants(const Interface& constants)
        : m_constants(constants)
    {
    }

    const Interface& interface() const override { return m_constants; }

private:
    const Interface& m_constants;
};

} // namespace

// The cache and the page know this wrapper by address, so both must drop it before the memory
// goes.
DOMObject::~DOMObject()
{
    if (m_cacheKey)
        wrapperCache().erase(m_cacheKey);
    if (m_isKept)
        ScriptPage::forget(this);
}

DOMObject* DOMObject::findCached(const void* key)
{
    const auto found = wrapperCache().find(key);
    return found == wrapperCache().end() ? nullptr : found->second;
}

// The key must not be in the cache yet: emplace() would keep the older entry, and this wrapper's
// destructor would then erase it.
void DOMObject::cacheAs(const void* key, const DOM::DomShared* object)
{
    m_cacheKey = key;
    m_cachedObject = object;
    wrapperCache().emplace(key, this);
}

// Compares the count with the wrapper's own share: if ownReferences() is 1, a count of 2 means
// another holder and a count of 1 none. A wrapper without an object counts as held.
bool DOMObject::isHeldByTheDom() const
{
    return !m_cachedObject || m_cachedObject->refCount() > ownReferences();
}

UString DOMObject::toString() const
{
    return UString("[object ") + typeInfo()->name + "]";
}

OxaO DOMObject::get(const Identifier& name) const
{
    return absorbingExceptions<OxaO>("DOMObject::get()", Undefined(), [&] { return tryGet(name); });
}

void DOMObject::put(const Identifier& name, const OxaO& value)
{
    absorbingExceptions("DOMObject::put()", false, [&] {
        tryPut(name, value);
        return true;
    });
}

bool DOMObject::hasProperty(const Identifier& name, bool recursive) const
{
    return absorbingExceptions("DOMObject::hasProperty()", false, [&] { return tryHasProperty(name, recursive); });
}

OxaO DOMObject::tryGet(const Identifier& name) const
{
    const Member* member = interface().find(name);
    return member ? getMember(*member) : Imp::get(name);
}

// A member without a setter is stored like an unknown name, but tryGet() still finds the member
// first.
void DOMObject::tryPut(const Identifier& name, const OxaO& value)
{
    if (!putMember(name, value))
        store(name, value);
}

bool DOMObject::tryHasProperty(const Identifier& name, bool recursive) const
{
    return interface().find(name) || Imp::hasProperty(name, recursive);
}

OxaO DOMObject::getMember(const Identifier& name) const
{
    const Member* member = interface().find(name);
    return member ? getMember(*member) : OxaO();
}

OxaO DOMObject::getMember(const Member& member) const
{
    // Reading is const to the engine, but may hand out the means to change the object, or fill a cache.
    auto& self = const_cast<DOMObject&>(*this);
    // Each read of a method makes a new function object. A member without a getter must therefore
    // have a call.
    return member.get ? member.get(self) : OxaO(new BoundMethod(self, member.call));
}

bool DOMObject::putMember(const Identifier& name, const OxaO& value)
{
    const Member* member = interface().find(name);
    if (!member || !member->set)
        return false;
    member->set(*this, value);
    return true;
}

void DOMObject::store(const Identifier& name, const OxaO& value)
{
    Imp::put(name, value);
    // A wrapper made anew for the same key would lack the stored property, so the active page is
    // told to keep this one.
    if (ScriptPage* page = m_cacheKey ? ScriptPage::active() : nullptr)
        page->keep(this);
}

// Each global gets its own object, made at the first request. Later calls with the same key return
// it whatever table they pass, so every table needs its own key.
OxaO constantsObject(const Identifier& key, const Interface& constants)
{
    GlobalImp& global = Global::current();
    if (global.hidden(key).isNull())
        global.setHidden(key, new Constants(constants));
    return global.hidden(key);
}

std::optional<uint32_t> listIndex(const Identifier& name)
{
    if (const auto index = name.arrayIndex())
        return index;
    // Zero is a valid index, so only the flag tells it from a name that is no number.
    bool isIndex = false;
    const uint32_t index = name.ustring().toULong(&isIndex);
    return isIndex ? std::optional(index) : std::nullopt;
}

OxaO DOMFunction::get(const Identifier& name) const
{
    return absorbingExceptions<OxaO>("DOMFunction::get()", Undefined(), [&] { return tryGet(name); });
}

Completion DOMFunction::execute(const List& args)
{
    // An error made from an exception travels as the ordinary return value of the completion.
    return Completion(ReturnValue, raisingExceptions("DOMFunction::execute()", [&] { return tryExecute(args); }));
}

Object DOMConstructor::construct(const List& args)
{
    return raisingExceptions("DOMConstructor::construct()", [&] { return tryConstruct(args); });
}

} // namespace Oxa

// The bases of every object, function and constructor of the bindings, and the cache that gives a DOM object one
// wrapper. The engine calls the public operations; they catch what the "try" operations throw, so that no C++
// exception unwinds the interpreter.
#pragma once

#include "mirel/dom-core/domshared.h"
#include "mirel/ecma/oxa_interface.h"
#include "oxa/function.h"

#include <cstdint>
#include <optional>

namespace Oxa {

class DOMObject : public HostImp {
public:
    ~DOMObject() override;

    virtual const Interface& interface() const = 0;
    const TypeInfo* typeInfo() const final { return interface().typeInfo(); }
    UString toString() const override;

    // A read that throws gives undefined, and a write that throws is dropped.
    using Imp::put;
    OxaO get(const Identifier& name) const final;
    void put(const Identifier& name, const OxaO& value) final;
    bool hasProperty(const Identifier& name, bool recursive = true) const final;

    // The cache, by the address of the DOM object. It does not keep a wrapper alive.
    static DOMObject* findCached(const void* key);
    void cacheAs(const void* key, const DOM::DomShared* object);

    // Whether something besides this wrapper holds its DOM object, so that the DOM can hand the object out again. A
    // page keeps the wrapper of what a script stored on only while this holds; else scripts alone can reach it.
    virtual bool isHeldByTheDom() const;
    // Set while some page keeps the wrapper, which then leaves the pages' lists when it is freed.
    void setKept() { m_isKept = true; }
    // What the DOM object lives by when the DOM does not hold it (see isHeldByTheDom): for a node, the root of its
    // tree, which scripts can reach through any node in it. Null when only this wrapper leads to the object.
    virtual const void* holder() const { return nullptr; }

protected:
    // As they stand these try the interface, and then what scripts have stored.
    virtual OxaO tryGet(const Identifier& name) const;
    virtual void tryPut(const Identifier& name, const OxaO& value);
    virtual bool tryHasProperty(const Identifier& name, bool recursive) const;

    // The steps of those, for a subclass that has names of its own in between. A method is a new function on each read.
    OxaO getMember(const Identifier& name) const; // Empty when the interface has no such row.
    OxaO getMember(const Member& member) const;
    bool putMember(const Identifier& name, const OxaO& value); // False when the interface has no such setter.
    // The running script's page then keeps a cached wrapper, so that the value is found again (see ScriptPage::keep).
    void store(const Identifier& name, const OxaO& value);

    // The references that this wrapper, with what it caches, holds on its DOM object.
    virtual uint32_t ownReferences() const { return 1; }

private:
    const void* m_cacheKey = nullptr;
    const DOM::DomShared* m_cachedObject = nullptr;
    bool m_isKept = false;
};

// The script object of a DOM object. `Handle` is the root of its family.
template<class Handle>
class Wrapper : public DOMObject {
public:
    explicit Wrapper(const Handle& handle)
        : m_handle(handle)
    {
    }

    const Handle& handle() const { return m_handle; }

private:
    Handle m_handle;
};

// The base of a specialisation of Family, which lets table rows take and give the handles of that family.
template<class Handle, OxaO (*getWrapper)(const Handle&)>
struct FamilyOf {
    static OxaO wrap(const Handle& handle) { return getWrapper(handle); }
    static Handle unwrap(Value value)
    {
        const auto* wrapper = dynamic_cast<const Wrapper<Handle>*>(value.imp());
        return wrapper ? wrapper->handle() : Handle();
    }
    static const Handle& handleOf(const Imp& wrapper) { return static_cast<const Wrapper<Handle>&>(wrapper).handle(); }
};

// Null for a null handle, else the one wrapper of its object, which `make(handle)` makes if need be. The caller
// includes the header of the implementation class.
template<class Handle, class Make>
OxaO cachedWrapper(const Handle& handle, Make make)
{
    const auto* impl = static_cast<const DOM::Handle<typename Handle::RootImpl>&>(handle).handle();
    if (!impl)
        return Null();
    DOMObject* wrapper = DOMObject::findCached(impl);
    if (!wrapper) {
        wrapper = make(handle);
        wrapper->cacheAs(impl, impl);
    }
    return wrapper;
}

template<class WrapperClass, class Handle>
OxaO cachedWrapper(const Handle& handle)
{
    return cachedWrapper(handle, [](const Handle& wrapped) { return new WrapperClass(wrapped); });
}

// The running page's object that has just these constants.
OxaO constantsObject(const Identifier& key, const Interface& constants);

// The index that a name stands for in a list: any text that UString::toULong() accepts, such as "" or "0x1".
std::optional<uint32_t> listIndex(const Identifier& name);

class DOMFunction : public InternalFunctionImp {
public:
    UString toString() const override { return "[function]"; }

    OxaO get(const Identifier& name) const final;
    // A DOM exception becomes a script error with its "code".
    Completion execute(const List& args) final;

protected:
    virtual OxaO tryGet(const Identifier& name) const { return Imp::get(name); }
    // To fail, raise an error with Error::create() and return anything.
    virtual OxaO tryExecute(const List& args) = 0;
};

class DOMConstructor : public ConstructorImp {
public:
    using ConstructorImp::ConstructorImp;

    // Fails as DOMFunction::execute() does.
    Object construct(const List& args) final;

protected:
    virtual Object tryConstruct(const List& args) = 0;
};

} // namespace Oxa

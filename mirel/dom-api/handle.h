// The pattern behind every class of the public DOM interface: a handle is a value that holds one reference on an
// implementation object, or is null. Queries on a null handle give an empty value unless they say that they throw.
#pragma once

#include "mirel/dom-api/domexception.h"
#include "mirel/dom-core/domshared.h"

#include <concepts>
#include <type_traits>

namespace DOM {

// The root of a family of handles. `Impl` needs to be complete only where a handle is made from a pointer or asked for
// it.
template<class Impl>
class Handle {
public:
    using RootImpl = Impl;

    Handle() = default;
    Handle(Impl* impl)
        : m_impl(static_cast<DomShared*>(impl))
    {
    }
    template<std::derived_from<Impl> Other>
    Handle(const Ref<Other>& impl)
        : Handle(static_cast<Other*>(impl))
    {
    }

    Impl* handle() const { return static_cast<Impl*>(m_impl.get()); }
    bool isNull() const { return !m_impl; }

    friend bool operator==(const Handle& a, const Handle& b) { return a.m_impl.get() == b.m_impl.get(); }

protected:
    // The implementation, for an operation that throws `code` on a null handle.
    Impl& require(DOMException::ExceptionCode code = DOMException::INVALID_STATE_ERR) const
    {
        if (isNull())
            throw DOMException(code);
        return *handle();
    }

private:
    Ref<DomShared> m_impl;
};

// A handle `Self` that narrows `Base` to the implementation class `Impl`. Constructed or assigned from any handle
// of its family, it shares the object if `Self::accepts()` says so and becomes null otherwise. That static
// function is asked only about a non-null handle which `Base` has accepted.
template<class Self, class Base, class Impl>
class TypedHandle : public Base {
public:
    using RootImpl = typename Base::RootImpl;

    TypedHandle() = default;
    TypedHandle(Impl* impl)
        : Base(impl)
    {
    }
    template<std::derived_from<Impl> Other>
    TypedHandle(const Ref<Other>& impl)
        : Base(static_cast<Other*>(impl))
    {
    }
    template<class Other>
    requires std::same_as<typename Other::RootImpl, RootImpl> TypedHandle(const Other& other)
        : Base(other)
    {
        if (!this->isNull() && !Self::accepts(*this))
            Handle<RootImpl>::operator=({});
    }

    Impl* handle() const { return static_cast<Impl*>(Handle<RootImpl>::handle()); }

protected:
    Impl& require(DOMException::ExceptionCode code = DOMException::INVALID_STATE_ERR) const
    {
        return static_cast<Impl&>(Handle<RootImpl>::require(code));
    }
};

// Calls `operation(int& exceptioncode)` and returns its result, or throws what `raise` makes of the code.
template<void (*raise)(int) = throwDOMException, class Operation>
auto checked(Operation operation)
{
    int exceptioncode = 0;
    if constexpr (std::is_void_v<std::invoke_result_t<Operation, int&>>) {
        operation(exceptioncode);
        raise(exceptioncode);
    } else {
        auto result = operation(exceptioncode);
        raise(exceptioncode);
        return result;
    }
}

} // namespace DOM

// Reference counting for the engine's shared objects, and the pointer that holds them. GUI thread only.
#pragma once

#include "mirel/dom-core/objectpool.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace DOM {

// A new object has the count 0 and lives until a holder has taken and released it, or its owner deletes it.
class DomShared {
public:
    DomShared() = default;
    DomShared(const DomShared&) {} // A copy has no holders yet.
    DomShared& operator=(const DomShared&) { return *this; }
    virtual ~DomShared() = default;
    WAND_POOLED_OBJECT

    // Overridden by objects that an owner keeps alive without holding them, as a parent does its children.
    virtual bool deleteMe() { return m_refCount == 0; }

    void ref() { ++m_refCount; }
    void deref()
    {
        if (m_refCount > 1)
            --m_refCount;
        else
            releaseLast();
    }
    bool hasOneRef() const { return m_refCount == 1; }
    uint32_t refCount() const { return m_refCount; }

private:
    // Called once, as the last holder lets go of an object that is to be deleted, while it is still whole.
    virtual void willBeDeleted() {}
    void releaseLast();

    uint32_t m_refCount = 0;
};

// Holds one reference on an object, or is null. Converts to and from a plain pointer.
template<typename T>
class Ref {
public:
    Ref() = default;
    Ref(T* object)
        : m_object(object)
    {
        if (m_object)
            m_object->ref();
    }
    Ref(const Ref& other)
        : Ref(other.m_object)
    {
    }
    Ref(Ref&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
    {
    }
    template<typename U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : Ref(other.get())
    {
    }
    ~Ref()
    {
        if (m_object)
            m_object->deref();
    }

    // The old object is released last, so that its destructor finds the new value in place.
    Ref& operator=(Ref other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    operator T*() const { return m_object; }

private:
    T* m_object = nullptr;
};

template<typename T, typename... Arguments>
Ref<T> makeRef(Arguments&&... arguments)
{
    return Ref<T>(new T(std::forward<Arguments>(arguments)...));
}

} // namespace DOM

namespace mirel {
using DOM::makeRef;
using DOM::Ref;
} // namespace mirel

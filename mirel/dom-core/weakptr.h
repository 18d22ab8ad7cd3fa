// A pointer that becomes null when its object dies, for the engine's objects that are no QObjects.
#pragma once

#include "mirel/dom-core/domshared.h"

namespace DOM {

// Base of what a WeakPtr can point to. Costs one pointer until the first WeakPtr is made.
class Trackable {
public:
    Trackable() = default;
    Trackable(const Trackable&) {}
    Trackable& operator=(const Trackable&) { return *this; }

protected:
    ~Trackable() { clearWeakPointers(); }

    // For a destructor that calls out: nobody then reaches the half-destroyed object.
    void clearWeakPointers()
    {
        if (m_life)
            m_life->alive = false;
    }

private:
    template<typename>
    friend class WeakPtr;

    struct Life : DomShared {
        bool alive = true;
    };

    Life* life() const
    {
        if (!m_life)
            m_life = new Life;
        return m_life;
    }

    mutable Ref<Life> m_life;
};

template<typename T>
class WeakPtr {
public:
    WeakPtr() = default;
    WeakPtr(T* object)
        : m_object(object)
        , m_life(object ? static_cast<const Trackable*>(object)->life() : nullptr)
    {
    }

    T* get() const { return m_life && m_life->alive ? m_object : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    operator T*() const { return get(); }

private:
    T* m_object = nullptr;
    Ref<Trackable::Life> m_life;
};

} // namespace DOM

namespace mirel {
using DOM::Trackable;
using DOM::WeakPtr;
} // namespace mirel

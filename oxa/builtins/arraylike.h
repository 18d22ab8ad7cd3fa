// What the Array methods work on: any object with a "length", and fastest a real array.
#pragma once

#include "oxa/arrayimp.h"
#include "oxa/runtime.h"

#include <cstdint>

namespace Oxa {

// Indexes have 64 bits because a method can reach beyond the greatest length. Nothing is changed while an exception is
// pending.
class ArrayLike {
public:
    explicit ArrayLike(const OxaO& value);

    const Object& object() const { return m_object; }
    int64_t length() const { return m_length; } // As read at the start, or as last set here.
    void setLength(int64_t length);

    // The empty value for a missing element.
    OxaO at(int64_t index) const
    {
        const Value element = denseElement(index);
        return element.isNull() ? lookUp(index) : element;
    }

    // The empty value deletes the element.
    void set(int64_t index, const OxaO& value);

    // Moves `count` elements, with their holes. The two ranges may overlap.
    void move(int64_t from, int64_t to, int64_t count);
    // Appends the elements from `begin` up to `end`, with their holes, to another array.
    void appendTo(ArrayLike& target, int64_t begin, int64_t end) const;

private:
    Value denseElement(int64_t index) const
    {
        return m_array && index <= UINT32_MAX ? m_array->denseElement(uint32_t(index)) : Value();
    }
    OxaO lookUp(int64_t index) const;

    Object m_object;
    ArrayImp* m_array;
    int64_t m_length;
};

} // namespace Oxa

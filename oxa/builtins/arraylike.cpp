/*
 * Lets the array methods treat real arrays and other objects with a length alike. Real arrays are
 * reached directly through m_array where possible, while other objects and indexes beyond 32 bits
 * go through property names. The length is read once in the constructor and changes only through
 * setLength(), so a set() beyond the end needs a setLength() afterwards.
 */
#include "oxa/builtins/arraylike.h"

namespace Oxa {

namespace {

Identifier elementName(int64_t index)
{
    return UString::from(double(index));
}

} // namespace

ArrayLike::ArrayLike(const OxaO& value)
    : m_object(value.toObject())
    , m_array(ArrayImp::cast(m_object))
    , m_length(m_array ? m_array->length() : m_object->get(Names::length).toUInt32())
{
}

void ArrayLike::setLength(int64_t length)
{
    if (hadException())
        return;
    m_length = length;
    // A real array gets a length beyond 32 bits through put(), which raises a RangeError.
    if (m_array && length <= UINT32_MAX)
        m_array->setLength(uint32_t(length));
    else if (m_object->kind() == Imp::Kind::Other && m_object.isA(ObjectType)
        && !m_object.hasProperty(Names::length, false))
        m_object->put(Names::length, Number(length), DontEnum | DontDelete);
    else
        m_object->put(Names::length, Number(length));
}

OxaO ArrayLike::lookUp(int64_t index) const
{
    if (hadException())
        return {};
    // A host object may answer for an element that it does not list.
    const Identifier name = elementName(index);
    OxaO element = m_object->get(name);
    // An existing element that holds undefined is told apart from a missing one, which gives the
    // empty value.
    return element.isDefined() || m_object->hasProperty(name) ? element : OxaO();
}

void ArrayLike::set(int64_t index, const OxaO& value)
{
    if (hadException())
        return;
    if (value.isNull() && index <= UINT32_MAX)
        m_object->deleteElement(uint32_t(index));
    else if (value.isNull())
        m_object->deleteProperty(elementName(index));
    else if (m_array && index <= UINT32_MAX)
        m_array->setElement(uint32_t(index), value);
    else
        m_object->put(elementName(index), value);
}

void ArrayLike::move(int64_t from, int64_t to, int64_t count)
{
    if (from == to)
        return;
    for (int64_t done = 0; done < count; ++done) {
        // The direction keeps overlapping elements from being overwritten before they are read:
        // moving 0 to 2 up by one copies 2 to 3, then 1 to 2, then 0 to 1.
        const int64_t offset = to < from ? done : count - 1 - done;
        const Value element = denseElement(from + offset);
        if (!element.isNull() && !denseElement(to + offset).isNull() && !hadException())
            m_array->setElement(uint32_t(to + offset), element);
        else if (Runtime::mayContinue())
            set(to + offset, at(from + offset));
        else
            return;
    }
}

void ArrayLike::appendTo(ArrayLike& target, int64_t begin, int64_t end) const
{
    for (int64_t index = begin; index < end && Runtime::mayContinue(); ++index) {
        if (const OxaO element = at(index); !element.isNull())
            target.set(target.length() + index - begin, element);
    }
    // Holes at the end set nothing, so the length has to be set to count them.
    target.setLength(target.length() + end - begin);
}

} // namespace Oxa

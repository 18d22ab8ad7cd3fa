/*
 * Keeps array elements in a vector while they lie close together and hands distant ones to the
 * named properties of the base class. Reads try the vector first and fall back to the properties.
 * addElement() chooses the place for a new element, and noteRemoval() can later move out the
 * elements of a vector that is mostly holes. A null Value in the vector marks a hole. Both stores
 * take creation times from the property map's clock, which lets ownEnumerableNames() merge them
 * into one order.
 */
#include "oxa/arrayimp.h"

#include "oxa/global.h"
#include "oxa/runtime.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace Oxa {

namespace {

constexpr size_t minCapacity = 4;
constexpr size_t alwaysDense = 1024;
constexpr size_t maxGap = 32;
constexpr size_t maxAnnouncedLength = size_t(1) << 20;

} // namespace

ArrayImp::ArrayImp()
    : ArrayImp(Global::current().prototypeFor(ArrayClass))
{
}

ArrayImp::ArrayImp(Imp* prototype)
    : ObjectImp(ArrayClass, {}, prototype, Kind::Array)
{
}

void ArrayImp::setLength(uint32_t length)
{
    // The sparse elements go first because their removal uses the old m_length as its upper bound.
    // The vectors never grow here: raising the length of a 3-element array to 1000 still leaves 3
    // slots.
    if (length < m_length && m_hasSparseElements)
        removeSparseElementsFrom(length);
    m_elements.resize(std::min<size_t>(m_elements.size(), length));
    m_created.resize(std::min<size_t>(m_created.size(), length));
    m_length = length;
}

// Walks the indexes or the properties, whichever are fewer.
void ArrayImp::removeSparseElementsFrom(uint32_t first)
{
    if (m_length - first < properties().entries().size()) {
        for (uint32_t index = first; index < m_length; ++index)
            properties().remove(Identifier::from(index));
        return;
    }
    for (const Property& property : properties().entries()) {
        if (const auto index = property.name.arrayIndex(); index && *index >= first)
            properties().remove(Identifier(property.name));
    }
}

bool ArrayImp::belongsInVector(uint32_t index) const
{
    // An empty vector takes indexes up to 1023, and one with 2000 slots takes them up to 2031.
    if (index < std::max(m_elements.size() + maxGap, alwaysDense))
        return true;
    // The result of `new Array(n)` may be filled in any order; a sparse array must first show that it is filling up.
    const size_t denseLength = m_hasSparseElements ? properties().entries().size() * maxGap : maxAnnouncedLength;
    // After `new Array(50000)`, index 40000 goes into the vector at once. If the array is already
    // sparse, it needs 1563 properties first, since 1563 * 32 is the first product to reach 50000.
    return index < m_length && m_length <= denseLength;
}

bool ArrayImp::extendVector(size_t size)
{
    if (size > m_elements.capacity()) {
        // Doubling keeps repeated appends cheap. Just the growth is admitted, so going from 4
        // slots to 8 asks for 4 values; a refusal leaves the vector and the length as they were.
        const size_t capacity = std::max({ size, 2 * m_elements.capacity(), minCapacity });
        if (!Collector::admit((capacity - m_elements.capacity()) * sizeof(Value)))
            return false;
        m_elements.reserve(capacity);
    }
    m_elements.resize(size);
    return true;
}

void ArrayImp::noteCreation(uint32_t index)
{
    // Slots skipped by the resize get 0, the same time that a missing entry stands for.
    if (m_created.size() <= index)
        m_created.resize(size_t(index) + 1);
    m_created[index] = properties().tick();
}

void ArrayImp::addElement(uint32_t index, Value value)
{
    if (index > Identifier::maxArrayIndex) {
        Imp::put(Identifier::from(index), value);
        return;
    }
    // An element that is already a property stays one even if its index would now fit the vector;
    // otherwise the index would exist twice.
    if (!belongsInVector(index) || (m_hasSparseElements && properties().find(Identifier::from(index)))) {
        Imp::put(Identifier::from(index), value);
        m_hasSparseElements = true;
    } else {
        const bool isAppended = index >= m_elements.size();
        if (isAppended && !extendVector(size_t(index) + 1))
            return;
        // While the clock is at 0, appended elements need no time, as their index order is their
        // creation order. Filling index 3 after 0 and 5 breaks that order and is noted.
        if (!isAppended || properties().clock() > 0)
            noteCreation(index);
        // A stored null would read as a hole.
        m_elements[index] = value.isNull() ? Undefined() : value;
    }
    m_length = std::max(m_length, index + 1);
}

bool ArrayImp::removeElement(uint32_t index)
{
    if (denseElement(index).isNull())
        return Imp::deleteProperty(Identifier::from(index));
    m_elements[index] = Value();
    noteRemoval();
    return true;
}

// An array that gets new elements at its end while its old ones are deleted, such as a table of callbacks by serial
// number, would keep a hole for each element that it ever had. The holes are counted once as many elements have been
// deleted as the vector may hold in holes for each one; a vector that is then mostly holes gives its elements to the
// named properties.
void ArrayImp::noteRemoval()
{
    // With 3200 slots the count waits for the 100th deletion, and the move follows if fewer than
    // 100 elements are left.
    if (m_elements.size() <= alwaysDense || ++m_removalsSinceCount * maxGap < m_elements.size())
        return;
    m_removalsSinceCount = 0;
    const auto elements = std::ranges::count_if(m_elements, [](Value element) { return !element.isNull(); });
    if (size_t(elements) * maxGap < m_elements.size())
        moveElementsToProperties();
}

void ArrayImp::moveElementsToProperties()
{
    for (uint32_t index = 0; index < m_elements.size(); ++index) {
        if (!m_elements[index].isNull()) {
            const uint32_t created = index < m_created.size() ? m_created[index] : 0;
            // The creation time moves along, so the enumeration order survives.
            properties().add(Identifier::from(index), m_elements[index], NoAttributes, created);
        }
    }
    // Swapping with a temporary gives the memory back, which clear() would not.
    decltype(m_elements)().swap(m_elements);
    std::vector<uint32_t>().swap(m_created);
    m_hasSparseElements = true;
    // An element that is later put into the empty vector is newer than those moved, though it seems appended.
    properties().tick();
}

OxaO ArrayImp::get(const Identifier& name) const
{
    if (name == Names::length)
        return Number(m_length);
    if (const auto index = name.arrayIndex(); index && !denseElement(*index).isNull())
        return denseElement(*index);
    return Imp::get(name);
}

bool ArrayImp::hasProperty(const Identifier& name, bool recursive) const
{
    const auto index = name.arrayIndex();
    return name == Names::length || (index && !denseElement(*index).isNull()) || Imp::hasProperty(name, recursive);
}

void ArrayImp::put(const Identifier& name, const OxaO& value)
{
    if (const auto index = name.arrayIndex())
        setElement(*index, value);
    else if (name == Names::length)
        putLength(value.toNumber());
    else
        Imp::put(name, value);
}

void ArrayImp::putLength(double number)
{
    const uint32_t length = Number(number).toUInt32();
    if (hadException())
        return;
    // The conversion wraps, so an unequal result exposes a bad length: -1 becomes 4294967295 and
    // 1.5 becomes 1.
    if (length == number)
        setLength(length);
    else
        Error::create(RangeError, "Invalid array length");
}

bool ArrayImp::deleteProperty(const Identifier& name)
{
    if (const auto index = name.arrayIndex())
        return removeElement(*index);
    return name != Names::length && Imp::deleteProperty(name);
}

PropList ArrayImp::ownEnumerableNames() const
{
    struct Creation {
        uint32_t time;
        uint32_t index;
        Identifier name;
    };
    std::vector<Creation> creations;
    for (uint32_t index = 0; index < m_elements.size() && Runtime::mayContinue(); ++index) {
        if (!m_elements[index].isNull())
            creations.push_back({ index < m_created.size() ? m_created[index] : 0, index, Identifier::from(index) });
    }
    for (const Property& property : properties().entries()) {
        if (!(property.attributes & DontEnum))
            creations.push_back({ property.created, property.name.arrayIndex().value_or(0), property.name });
    }
    // Newest first, and at equal times the higher index first: three plainly appended elements
    // come out as 2, 1, 0.
    std::ranges::sort(
        creations, std::greater(), [](const Creation& creation) { return std::pair(creation.time, creation.index); });

    PropList names;
    names.reserve(creations.size());
    for (Creation& creation : creations)
        names.push_back(std::move(creation.name));
    return names;
}

void ArrayImp::mark() const
{
    ObjectImp::mark();
    for (const Value element : m_elements)
        Collector::mark(element);
    Collector::countLiveBytes(m_elements.capacity() * sizeof(Value) + m_created.capacity() * sizeof(uint32_t));
}

} // namespace Oxa

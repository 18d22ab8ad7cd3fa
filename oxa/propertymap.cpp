#include "oxa/propertymap.h"

#include <algorithm>
#include <bit>

namespace Oxa {

namespace {

constexpr size_t initialCapacity = 4;
constexpr size_t maxWithoutIndex = 8;

} // namespace

// The bucket of a removed property is not emptied before the next grow(), which keeps the probe sequences whole.
Property* PropertyMap::findInIndex(const Identifier& name)
{
    for (size_t bucket = name.hash();; ++bucket) {
        const uint32_t entry = m_index[bucket & m_indexMask];
        if (!entry)
            return nullptr;
        if (m_entries[entry - 1].name == name)
            return &m_entries[entry - 1];
    }
}

// Takes over the bucket of a removed property, or a name that comes and goes would lengthen its sequence each time.
void PropertyMap::addToIndex(size_t position)
{
    size_t bucket = m_entries[position].name.hash();
    const auto isTaken = [this](uint32_t entry) { return entry && !m_entries[entry - 1].name.isNull(); };
    while (isTaken(m_index[bucket & m_indexMask]))
        ++bucket;
    m_index[bucket & m_indexMask] = uint32_t(position + 1);
}

// Drops the removed properties, and makes room for as many again as remain.
void PropertyMap::grow()
{
    if (m_entries.empty()) {
        m_entries.reserve(initialCapacity);
        return;
    }
    m_index.reset();
    std::erase_if(m_entries, [](const Property& property) { return property.name.isNull(); });
    m_entries.reserve(2 * m_entries.size());
    if (m_entries.capacity() <= maxWithoutIndex)
        return;

    Collector::admit(m_entries.size() * sizeof(Property));
    m_indexMask = uint32_t(std::bit_ceil(2 * m_entries.capacity()) - 1);
    m_index = std::make_unique<uint32_t[]>(size_t(m_indexMask) + 1);
    for (size_t position = 0; position < m_entries.size(); ++position)
        addToIndex(position);
}

void PropertyMap::add(const Identifier& name, Value value, int attributes)
{
    add(name, value, attributes, tick());
}

void PropertyMap::add(const Identifier& name, Value value, int attributes, uint32_t created)
{
    if (m_entries.size() == m_entries.capacity())
        grow();
    m_entries.push_back({ name, value, attributes, created });
    if (m_index)
        addToIndex(m_entries.size() - 1);
}

void PropertyMap::set(const Identifier& name, Value value, int attributes)
{
    if (Property* property = find(name)) {
        property->value = value;
        property->attributes = attributes;
    } else {
        add(name, value, attributes);
    }
}

void PropertyMap::remove(const Identifier& name)
{
    if (Property* property = find(name))
        *property = { Identifier(), Value(), DontEnum, 0 };
}

void PropertyMap::mark() const
{
    for (const Property& property : m_entries)
        Collector::mark(property.value);
    if (m_index)
        Collector::countLiveBytes(m_entries.capacity() * sizeof(Property));
}

} // namespace Oxa

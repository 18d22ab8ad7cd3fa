// The named properties of one object, in the order of their creation.
#pragma once

#include "oxa/blockcache.h"
#include "oxa/value.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace Oxa {

struct Property {
    Identifier name; // Null once the property is removed.
    Value value;
    int attributes;
    uint32_t created; // By the map's clock.
};

// A few properties are searched in order; more get a hash index. Adding or removing one invalidates all pointers.
class PropertyMap {
public:
    Property* find(const Identifier& name)
    {
        if (m_index)
            return findInIndex(name);
        for (Property& property : m_entries) {
            if (property.name == name)
                return &property;
        }
        return nullptr;
    }
    const Property* find(const Identifier& name) const { return const_cast<PropertyMap*>(this)->find(name); }

    // For a caller that asks for the same name again and again, and keeps the position where it was last found.
    Property* find(const Identifier& name, uint32_t& position)
    {
        if (position < m_entries.size() && m_entries[position].name == name)
            return &m_entries[position];
        Property* property = find(name);
        if (property)
            position = uint32_t(property - m_entries.data());
        return property;
    }

    void add(const Identifier& name, Value value, int attributes); // The name must be new.
    // For an array's element that leaves its vector: it keeps the time of its creation, so it may stand out of order.
    void add(const Identifier& name, Value value, int attributes, uint32_t created);
    void set(const Identifier& name, Value value, int attributes);
    void remove(const Identifier& name);

    std::span<const Property> entries() const { return m_entries; } // Oldest first, with the removed ones.
    void mark() const;

    // Counts creations, so that an array can order its elements among these properties.
    uint32_t clock() const { return m_clock; }
    uint32_t tick() { return ++m_clock; }

private:
    Property* findInIndex(const Identifier& name);
    void grow();
    void addToIndex(size_t position);

    std::vector<Property, CachingAllocator<Property>> m_entries;
    std::unique_ptr<uint32_t[]> m_index; // Open addressing; each bucket is a position + 1, or 0.
    uint32_t m_indexMask = 0;
    uint32_t m_clock = 0;
};

} // namespace Oxa

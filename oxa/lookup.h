// Fixed tables of ASCII names, in which script text is looked up without making a string of it.
#pragma once

#include "oxa/ustring.h"

#include <string_view>
#include <vector>

namespace Oxa {

class HashTable2 {
public:
    explicit HashTable2(size_t bucketCount)
        : m_buckets(bucketCount)
    {
    }

    void add(std::u16string_view name, int value); // The name is not copied.

private:
    friend class Lookup;

    struct Entry {
        std::u16string_view name;
        int value;
    };

    std::vector<std::vector<Entry>> m_buckets;
};

class Lookup {
public:
    static constexpr int notFound = -1;

    static int find(const HashTable2* table, const UChar* name, unsigned size);
    static int find(const HashTable2* table, const UString& name) { return find(table, name.data(), name.size()); }
    static unsigned hash(std::u16string_view name);
};

} // namespace Oxa

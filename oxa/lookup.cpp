/*
 * Finds the number stored for a name by hashing it to a bucket and comparing the names there.
 */
#include "oxa/lookup.h"

#include <numeric>

namespace Oxa {

void HashTable2::add(std::u16string_view name, int value)
{
    m_buckets[Lookup::hash(name) % m_buckets.size()].push_back({ name, value });
}

int Lookup::find(const HashTable2* table, const UChar* name, unsigned size)
{
    const std::u16string_view wanted(name, size);
    for (const HashTable2::Entry& entry : table->m_buckets[hash(wanted) % table->m_buckets.size()]) {
        if (entry.name == wanted)
            return entry.value;
    }
    return notFound;
}

unsigned Lookup::hash(std::u16string_view name)
{
    // Order does not count: "ab" and "ba" both give 97 + 98 = 195, so find must still compare
    // names.
    return std::accumulate(name.begin(), name.end(), 0u);
}

} // namespace Oxa

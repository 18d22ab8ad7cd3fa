/*
 * Turns painting order, which need not be sorted by position, into two running bounds that never
 * decrease, so that a lookup takes just two binary searches.
 */
#include "mirel/rendering/paintindex.h"

#include <utility>

namespace mirel {

PaintIndex::PaintIndex(std::vector<Entry> entries)
    : m_entries(std::move(entries))
{
    Extent before;
    for (Entry& entry : m_entries) {
        before.unite(entry.extent);
        entry.lowestSoFar = before.bottom;
    }
    Extent after;
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
        after.unite(entry->extent);
        entry->highestFromHere = after.top;
    }
}

std::span<const PaintIndex::Entry> PaintIndex::candidates(Extent band) const
{
    // Bottoms of 10, 50 and 30 give bounds of 10, 50 and 50, so a band from 40 begins at the
    // second entry.
    const auto first = std::partition_point(
        m_entries.begin(), m_entries.end(), [band](const Entry& entry) { return entry.lowestSoFar <= band.top; });
    const auto end = std::partition_point(
        first, m_entries.end(), [band](const Entry& entry) { return entry.highestFromHere < band.bottom; });
    return { first, end };
}

} // namespace mirel

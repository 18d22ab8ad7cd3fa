// Finds the renderers that paint into a horizontal band without visiting the others.
#pragma once

#include "mirel/rendering/length.h"

#include <algorithm>
#include <span>
#include <vector>

namespace mirel {

class RenderObject;

// The rows from `top` up to, but not including, `bottom`. The default one is empty.
struct Extent {
    int top = maxCoordinate;
    int bottom = -maxCoordinate;

    bool isEmpty() const { return top >= bottom; }
    bool meets(Extent other) const { return top < other.bottom && other.top < bottom; }

    Extent moved(int offset) const
    {
        return isEmpty() ? Extent {} : Extent { saturate(top + offset), saturate(bottom + offset) };
    }

    void unite(Extent other)
    {
        if (!other.isEmpty())
            *this = { std::min(top, other.top), std::max(bottom, other.bottom) };
    }
};

// The band that a print() call asks for, in the coordinates whose origin it gives.
inline Extent bandOf(int y, int h, int ty)
{
    return { y - ty, y - ty + h };
}

// Renderers in painting order, each with its extent. Lookups are quick as far as that order runs down the page.
class PaintIndex {
public:
    struct Entry {
        RenderObject* renderer;
        Extent extent;
        int lowestSoFar = 0; // The largest bottom of this entry and those before it.
        int highestFromHere = 0; // The smallest top of this entry and those after it.
    };

    explicit PaintIndex(std::vector<Entry> entries);

    // The run outside which no entry meets the band. Entries inside it may still miss the band.
    std::span<const Entry> candidates(Extent band) const;

private:
    std::vector<Entry> m_entries;
};

} // namespace mirel

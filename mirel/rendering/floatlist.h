// The margin boxes of the floats placed in one flow, indexed by height.
#pragma once

#include "mirel/rendering/paintindex.h"
#include "mirel/rendering/styletypes.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace mirel {

struct FloatBox {
    EFloat side;
    int left;
    int right;
    Extent rows;

    FloatBox moved(int dx, int dy) const;
};

// How far down the floats of a flow go, those that reach into it from outside included.
struct FloatReach {
    static constexpr int none = -maxCoordinate; // The bottom of a side without floats.

    // A float can end at or above the top of the flow, by a negative margin or a height of 0.
    int leftBottom = none;
    int rightBottom = none;
    int lowestTop = -maxCoordinate; // No later float may be placed higher.

    int bottom() const { return std::max(leftBottom, rightBottom); }
    FloatReach moved(int dy) const;
};

// The room that some floats leave between them, and the row at which the first of them ends.
struct FloatGap {
    std::optional<int> left; // Unset without a float on that side.
    std::optional<int> right;
    int bottom = maxCoordinate;

    void narrow(const FloatGap& other);
};

class FloatList {
public:
    // Empties the list; `outside` is the reach of the floats that other flows keep.
    void reset(FloatReach outside = {});
    void add(const FloatBox& box);
    // The floats without height, which leave room to everything but still have a place.
    const std::vector<FloatBox>& flatBoxes() const { return m_flatBoxes; }
    const FloatReach& reach() const { return m_reach; }

    // Calls `visit` for each box that meets the band. The cost does not grow with the number of the others.
    template<typename Visitor>
    void forEachIn(Extent band, Visitor visit) const
    {
        visitGroup(m_levels.size(), 0, band, visit);
    }

    // What the boxes that cover row y leave of it, found quickly even when thousands do.
    FloatGap gapAt(int y) const { return gapAt(y, m_boxes.size()); }
    // The same, of the first `count` boxes that were added.
    FloatGap gapAt(int y, size_t count) const;
    size_t size() const { return m_boxes.size(); }

private:
    static constexpr size_t groupSize = 16;

    // What is known of a run of boxes without visiting them.
    struct Summary {
        Extent rows; // Those that any of the boxes covers.
        int lowestTop = -maxCoordinate; // From here to the bottom of the gap, all of them do.
        FloatGap gap;

        static Summary of(const FloatBox& box);
        void unite(const Summary& other);
    };

    size_t countAt(size_t level) const { return level == 0 ? m_boxes.size() : m_levels[level - 1].size(); }
    Extent rowsAt(size_t level, size_t i) const { return level == 0 ? m_boxes[i].rows : m_levels[level - 1][i].rows; }
    Summary summaryAt(size_t level, size_t i) const;
    void addLevel();
    void narrowByGroup(size_t level, size_t first, int y, size_t count, size_t span, FloatGap& gap) const;

    template<typename Visitor>
    void visitGroup(size_t level, size_t first, Extent band, Visitor& visit) const
    {
        for (size_t i = first; i < std::min(first + groupSize, countAt(level)); ++i) {
            if (!rowsAt(level, i).meets(band))
                continue;
            if (level == 0)
                visit(m_boxes[i]);
            else
                visitGroup(level - 1, i * groupSize, band, visit);
        }
    }

    // The boxes are level 0. An entry of a higher level sums up a group below; the top level is one group.
    std::vector<FloatBox> m_boxes;
    std::vector<FloatBox> m_flatBoxes;
    std::vector<std::vector<Summary>> m_levels;
    FloatReach m_reach;
};

} // namespace mirel

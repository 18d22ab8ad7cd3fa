/*
 * Keeps the floats of a flow and finds the room left between them at a given row without looking
 * at each one. Boxes with height are stored in the order they were added, under levels of
 * summaries that each join groupSize entries of the level below. Adding a box updates its summary
 * on every level, and a query starts at the top level and opens a group only where its summary
 * cannot answer.
 */
#include "mirel/rendering/floatlist.h"

#include <utility>

namespace mirel {

FloatBox FloatBox::moved(int dx, int dy) const
{
    return { side, saturate(left + dx), saturate(right + dx), rows.moved(dy) };
}

// Only the floats that end below the top of the flow that looks at them reach into it.
FloatReach FloatReach::moved(int dy) const
{
    // With a bottom of 30, a dy of -10 gives 20, but -40 gives none. The sum is taken in 64 bits
    // so that it cannot overflow before it is saturated.
    const auto move = [dy](int bottom) {
        return bottom != none && int64_t(bottom) + dy > 0 ? saturate(int64_t(bottom) + dy) : none;
    };
    return { move(leftBottom), move(rightBottom), saturate(lowestTop + dy) };
}

// A side without a value sets no limit. Lefts of 10 and 30 give 30, rights of 200 and 150 give
// 150, and the nearer bottom wins, as the gap holds no further down.
void FloatGap::narrow(const FloatGap& other)
{
    if (other.left)
        left = std::max(left.value_or(*other.left), *other.left);
    if (other.right)
        right = std::min(right.value_or(*other.right), *other.right);
    bottom = std::min(bottom, other.bottom);
}

FloatList::Summary FloatList::Summary::of(const FloatBox& box)
{
    if (box.side == EFloat::Left)
        return { box.rows, box.rows.top, { box.right, std::nullopt, box.rows.bottom } };
    return { box.rows, box.rows.top, { std::nullopt, box.left, box.rows.bottom } };
}

void FloatList::Summary::unite(const Summary& other)
{
    rows.unite(other.rows);
    lowestTop = std::max(lowestTop, other.lowestTop);
    gap.narrow(other.gap);
}

FloatList::Summary FloatList::summaryAt(size_t level, size_t i) const
{
    return level == 0 ? Summary::of(m_boxes[i]) : m_levels[level - 1][i];
}

void FloatList::reset(FloatReach outside)
{
    m_boxes.clear();
    m_flatBoxes.clear();
    m_levels.clear();
    m_reach = outside;
}

void FloatList::add(const FloatBox& box)
{
    // A float without height leaves no room to anything, but what clears it still goes below it.
    m_reach.lowestTop = std::max(m_reach.lowestTop, box.rows.top);
    int& bottom = box.side == EFloat::Left ? m_reach.leftBottom : m_reach.rightBottom;
    bottom = std::max(bottom, box.rows.bottom);
    // Flat boxes stay out of the levels, so the count given to gapAt must leave them out too.
    if (box.rows.isEmpty()) {
        m_flatBoxes.push_back(box);
        return;
    }

    size_t index = m_boxes.size();
    m_boxes.push_back(box);
    for (std::vector<Summary>& level : m_levels) {
        index /= groupSize;
        level.resize(index + 1);
        level[index].unite(Summary::of(box));
    }
    // The top level thus never holds more than groupSize entries, and gapAt can search it as one
    // group.
    if (countAt(m_levels.size()) > groupSize)
        addLevel();
}

void FloatList::addLevel()
{
    const size_t top = m_levels.size();
    std::vector<Summary> level(countAt(top) / groupSize + 1);
    for (size_t i = 0; i < countAt(top); ++i)
        level[i / groupSize].unite(summaryAt(top, i));
    m_levels.push_back(std::move(level));
}

FloatGap FloatList::gapAt(int y, size_t count) const
{
    size_t span = 1; // The boxes that an entry of the top level sums up.
    for (size_t level = 0; level < m_levels.size(); ++level)
        span *= groupSize;
    FloatGap gap;
    narrowByGroup(m_levels.size(), 0, y, std::min(count, m_boxes.size()), span, gap);
    return gap;
}

void FloatList::narrowByGroup(size_t level, size_t first, int y, size_t count, size_t span, FloatGap& gap) const
{
    for (size_t i = first; i < std::min(first + groupSize, countAt(level)) && i * span < count; ++i) {
        if (!rowsAt(level, i).meets({ y, y + 1 }))
            continue;
        // A single box that meets the row always passes this test.
        const Summary summary = summaryAt(level, i);
        // The summary's gap holds only if all its boxes cover y and come before count. With a span
        // of 8 and a count of 10, entry 1 also sums up later boxes and has to be opened.
        if ((i + 1) * span <= count && summary.lowestTop <= y && y < summary.gap.bottom)
            gap.narrow(summary.gap);
        else
            narrowByGroup(level - 1, i * groupSize, y, count, span / groupSize, gap);
    }
}

} // namespace mirel

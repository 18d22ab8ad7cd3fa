#include "mirel/rendering/floatlist.h"

#include <utility>

namespace mirel {

FloatBox FloatBox::moved(int dx, int dy) const
{
    return { side, saturate(left + dx), saturate(right + dx), rows.moved(dy) };
}

FloatReach FloatReach::moved(int dy) const
{
    return { std::max(saturate(leftBottom + dy), 0), std::max(saturate(rightBottom + dy), 0),
        saturate(lowestTop + dy) };
}

void FloatList::reset(FloatReach outside)
{
    m_boxes.clear();
    m_levels.clear();
    m_reach = outside;
}

void FloatList::add(const FloatBox& box)
{
    m_reach.lowestTop = std::max(m_reach.lowestTop, box.rows.top);
    if (box.rows.isEmpty())
        return;
    int& bottom = box.side == EFloat::Left ? m_reach.leftBottom : m_reach.rightBottom;
    bottom = std::max(bottom, box.rows.bottom);

    size_t index = m_boxes.size();
    m_boxes.push_back(box);
    for (std::vector<Extent>& level : m_levels) {
        index /= groupSize;
        level.resize(index + 1);
        level[index].unite(box.rows);
    }
    if (countAt(m_levels.size()) > groupSize)
        addLevel();
}

void FloatList::addLevel()
{
    const size_t top = m_levels.size();
    std::vector<Extent> level(countAt(top) / groupSize + 1);
    for (size_t i = 0; i < countAt(top); ++i)
        level[i / groupSize].unite(rowsAt(top, i));
    m_levels.push_back(std::move(level));
}

} // namespace mirel

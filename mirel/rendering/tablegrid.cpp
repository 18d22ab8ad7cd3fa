#include "mirel/rendering/tablegrid.h"

#include "mirel/rendering/rendertablecell.h"

#include <algorithm>

namespace mirel {

namespace {

constexpr int maxSpannedColumns = 4096;

// Any further head or foot stays where it is, like a body.
std::vector<const RenderObject*> sectionsInOrder(const RenderObject& table)
{
    std::vector<const RenderObject*> sections;
    const RenderObject* head = nullptr;
    const RenderObject* foot = nullptr;
    for (const RenderObject* child = table.firstChild(); child; child = child->nextSibling()) {
        if (!child->isTableSection())
            continue;
        const EDisplay display = child->style()->display();
        if (display == EDisplay::TableHeaderGroup && !head)
            head = child;
        else if (display == EDisplay::TableFooterGroup && !foot)
            foot = child;
        else
            sections.push_back(child);
    }
    if (head)
        sections.insert(sections.begin(), head);
    if (foot)
        sections.push_back(foot);
    return sections;
}

} // namespace

TableGrid::TableGrid(const RenderObject& table)
{
    for (const RenderObject* section : sectionsInOrder(table)) {
        for (const RenderObject* row = section->firstChild(); row; row = row->nextSibling())
            addRow(*row);
    }
    if (!std::ranges::is_sorted(m_entries, {}, &Entry::endRow))
        std::ranges::stable_sort(m_entries, {}, &Entry::endRow);
}

int TableGrid::usedColSpan(int col, int span)
{
    return col < maxSpannedColumns ? span : 1;
}

void TableGrid::addRow(const RenderObject& row)
{
    int col = nextFreeCol(0);
    for (RenderObject* child = row.firstChild(); child; child = child->nextSibling()) {
        auto* cell = static_cast<RenderTableCell*>(child);
        const Entry entry { cell, m_row, col, cell->rowSpan(), usedColSpan(col, cell->colSpan()) };
        if (m_firstFreeRow.size() < size_t(entry.endCol())) {
            m_firstFreeRow.resize(entry.endCol());
            m_lastEntry.resize(entry.endCol());
        }
        for (int spanned = col; spanned < entry.endCol(); ++spanned)
            endAbove(spanned);
        m_entries.push_back(entry);
        for (; col < entry.endCol(); ++col) {
            m_firstFreeRow[col] = std::max(m_firstFreeRow[col], entry.endRow());
            m_lastEntry[col] = m_entries.size() - 1;
        }
        col = nextFreeCol(col);
    }
    // A row with nothing in its first column takes no place in the grid.
    if (col > 0)
        ++m_row;
}

// A cell from a row above that still reaches the column `col` ends above the current row, so that the cell taking
// its place is not drawn over it. The slots it held below stay taken, so the cells there keep their columns.
void TableGrid::endAbove(int col)
{
    if (m_firstFreeRow[col] <= m_row)
        return;
    Entry& above = m_entries[m_lastEntry[col]];
    if (above.endRow() > m_row)
        above.rowSpan = m_row - above.row;
}

int TableGrid::nextFreeCol(int col) const
{
    while (size_t(col) < m_firstFreeRow.size() && m_firstFreeRow[col] > m_row)
        ++col;
    return col;
}

} // namespace mirel

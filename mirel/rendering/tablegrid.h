// Where the cells of a table lie in its rows and columns. It holds an entry for each cell, not for each slot, and is
// good only until the table's renderers change.
#pragma once

#include <vector>

namespace mirel {

class RenderObject;
class RenderTableCell;

class TableGrid {
public:
    struct Entry {
        RenderTableCell* cell;
        int row;
        int col;
        int rowSpan;
        int colSpan;

        int endRow() const { return row + rowSpan; }
        int endCol() const { return col + colSpan; }
    };

    TableGrid() = default;
    // The head comes first and the foot last, wherever they are among the table's children.
    explicit TableGrid(const RenderObject& table);

    // Ordered by the row in which they end.
    const std::vector<Entry>& entries() const { return m_entries; }
    // At least 1.
    int rowCount() const { return m_entries.empty() ? 1 : m_entries.back().endRow(); }

    // The span of something that starts in the column `col`: far to the right, spans no longer count.
    static int usedColSpan(int col, int span);

private:
    void addRow(const RenderObject& row);
    int nextFreeCol(int col) const;
    void endAbove(int col);

    std::vector<Entry> m_entries;
    std::vector<int> m_firstFreeRow; // For each column.
    std::vector<size_t> m_lastEntry; // For each column, the last entry placed over it.
    int m_row = 0;
};

} // namespace mirel

// The automatic table layout: from what cells and column elements ask for, the preferred widths of a table and the
// width of each of its columns. The table's own borders are left out of every width here.
#pragma once

#include "mirel/rendering/length.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace mirel {

struct TableColumn {
    int min = 0;
    int max = 0;
    LengthType type = LengthType::Undefined;
    int value = 0;
    bool hasOwnInfo = false; // Some cell or column element covers this column alone.
};

// All that is asked of one run of columns.
struct ColumnInfo {
    int min = 0;
    int max = 0;
    Length width { 0, LengthType::Undefined };
};

class TableColumns {
public:
    TableColumns() = default;
    TableColumns(Length tableWidth, int spacing, bool quirks);

    void addColInfo(int start, int span, int min, int max, Length width);
    // Follows the last addColInfo(), and precedes all that is below.
    void calcColMinMax();

    int minWidth() const { return m_minWidth; }
    int maxWidth() const { return m_maxWidth; }
    // What the spacing around the columns takes alone, with nothing in them.
    int spacingWidth() const { return saturate(int64_t { m_spacing } * (int64_t(m_columns.size()) + 1)); }
    int usedWidth(int available) const;
    // The left edge of each column in a table of that width, and then the width.
    std::vector<int> columnPositions(int width) const;

private:
    // Over the columns of one type. The widths include each column's spacing.
    struct Totals {
        int count = 0;
        int64_t min = 0;
        int64_t max = 0;
        int64_t value = 0;
    };
    using Run = std::pair<int, int>; // Span and first column: narrow runs are dealt with first.

    Length normalized(Length width) const;
    Totals totalsOf(LengthType type) const;
    int64_t measureInfos();
    void sumUpColumns();
    void calcPreferredWidths(int64_t widestLine);
    int64_t contentWidth() const { return m_variable.min + m_relative.min + m_fixed.max; }

    void calcFinalColMax(std::span<TableColumn> columns, const ColumnInfo& info, int tableWidth) const;
    std::vector<int> columnWidths(int width) const;

    std::vector<std::optional<ColumnInfo>> m_singleInfos;
    std::map<Run, ColumnInfo> m_spanningInfos;
    std::vector<TableColumn> m_columns;
    Totals m_variable;
    Totals m_relative;
    Totals m_percent;
    Totals m_fixed;
    Length m_tableWidth;
    int m_spacing = 0;
    int m_minWidth = 0;
    int m_maxWidth = 0;
    bool m_quirks = false;
};

} // namespace mirel

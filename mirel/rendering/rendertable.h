// The renderer of a table. It sizes and places all of its cells and captions; sections and rows only group them.
//
// The grid and the column widths are made anew from the renderers after any change, when they are next needed. Only
// layout reads them: painting and hit tests go by the render tree.
#pragma once

#include "mirel/rendering/renderflow.h"
#include "mirel/rendering/tablecolumns.h"
#include "mirel/rendering/tablegrid.h"

#include <span>
#include <utility>
#include <variant>
#include <vector>

namespace mirel {

class RenderTable final : public RenderFlow {
public:
    RenderTable();

    const char* renderName() const override { return "RenderTable"; }
    bool isTable() const override { return true; }
    void setStyle(RenderStyle* style) override;
    void insertChild(RenderObject* newChild, RenderObject* beforeChild) override;
    void removeChild(RenderObject* oldChild) override;
    void close() override;

    void calcMinMaxWidth() override;
    void calcWidth() override;
    // The steps of layout() that share the table's width among the columns, and pass it on to the cells.
    void calcColWidth();
    void setCellWidths();
    void layout() override;
    // From the top of the row; 0 if none of its cells is aligned by its baseline.
    int getBaseline(int row) const { return m_rows[row].baseline; }

    // How far right what the cells hold reaches, from the table's left edge, as the cells were last placed: lines
    // wider than their columns may reach past them.
    int cellsRightEdge() const { return m_cellsRightEdge; }
    // With the positioned boxes that the cells hold, which may lie below the table.
    int lowestPosition() const override;
    // The cells that stand in the columns of one of the table's column elements or groups, as last laid out; none
    // while a change to the table waits for layout.
    std::vector<const RenderTableCell*> cellsOfColumns(const RenderObject& column) const;

    // Negative: the background and the border leave the captions out.
    int borderTopExtra() const override { return -m_captionHeightAbove; }
    int borderBottomExtra() const override { return -m_captionHeightBelow; }
    // The width that the captions share: inside the border and the padding, a padding in percent left out.
    int captionWidth() const { return saturate(int64_t(m_width) - borderWidths() - captionPaddingWidths()); }

private:
    struct Row {
        int top = 0; // From the top of the table's border.
        int baseline = 0;
    };

    int spacing() const { return std::max(style()->borderSpacing(), 0); }
    int borderWidths() const { return borderLeft() + borderRight(); }
    int captionPaddingWidths() const;
    int noRoomForCaptions() const;

    int addColumnInfos(const RenderObject& parent, int col);
    // The columns of `column` among the column elements within `parent`, which start at `col`: found, or else the
    // column after them all.
    static std::variant<std::pair<int, int>, int> columnsOf(
        const RenderObject& parent, const RenderObject& column, int col);
    void addCellInfos();

    void layoutContent();
    int layoutCaptions(bool below);
    void layoutRows();
    void calcRowHeight(std::span<const TableGrid::Entry> endingCells);
    int specifiedHeight();
    void placeCell(const TableGrid::Entry& entry) const;

    TableGrid m_grid;
    TableColumns m_columns;
    std::vector<int> m_columnPos; // The left edge of each column, and then the end of the last.
    std::vector<Row> m_rows; // The rows of the grid, and then one whose top is the end of the last.
    int m_laidOutWidth = -1;
    int m_laidOutPadding = 0;
    int m_captionHeightAbove = 0;
    int m_captionHeightBelow = 0;
    int m_cellsRightEdge = 0;
    int m_cellsLowest = 0; // Of the cells that hold positioned boxes.
    // The least and the most width that the captions need, with their margins.
    int m_captionMinWidth = 0;
    int m_captionMaxWidth = 0;
    // Neither the table nor its columns or cells ask for a width, and the cells hold nothing.
    bool m_columnsHoldNothing = false;
};

} // namespace mirel

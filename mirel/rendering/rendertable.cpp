#include "mirel/rendering/rendertable.h"

#include "mirel/rendering/rendertablecell.h"
#include "mirel/rendering/rendertableparts.h"

#include <algorithm>

namespace mirel {

namespace {

bool alignsByBaseline(const RenderTableCell& cell)
{
    using enum EVerticalAlign;
    const EVerticalAlign align = cell.style()->verticalAlign();
    return align == Baseline || align == Sub || align == Super || align == TextTop || align == TextBottom;
}

// How far the content of a cell lies below the top of its rows, which are `slack` higher than it.
int topExtraOf(const RenderTableCell& cell, int slack, int rowBaseline)
{
    if (alignsByBaseline(cell))
        return rowBaseline - cell.baselinePosition();
    const EVerticalAlign align = cell.style()->verticalAlign();
    if (align == EVerticalAlign::Middle)
        return slack / 2;
    return align == EVerticalAlign::Bottom ? slack : 0;
}

int positiveFixed(Length length)
{
    return std::max(length.minWidth(0), 0);
}

} // namespace

RenderTable::RenderTable()
{
    makeChildrenNonInline();
}

void RenderTable::setStyle(RenderStyle* style)
{
    RenderFlow::setStyle(style);
    const bool inLine = style->display() == EDisplay::InlineTable && !isHidden();
    setInline(inLine);
    setReplaced(inLine);
}

void RenderTable::insertChild(RenderObject* newChild, RenderObject* beforeChild)
{
    if (newChild->isTableSection() || newChild->isTableCol() || newChild->isTableCaption())
        insertBesideWrappers(*this, newChild, beforeChild);
    else
        insertIntoWrapper(*this, EDisplay::TableRowGroup, newChild, beforeChild);
}

void RenderTable::removeChild(RenderObject* oldChild)
{
    RenderObject* previous = oldChild->previousSibling();
    RenderObject* next = oldChild->nextSibling();
    RenderBox::removeChild(oldChild);
    joinWrappersAround(previous, next);
    dropIfEmptyWrapper(this);
}

void RenderTable::close()
{
    closeWrappers(*this);
    RenderBox::close();
}

void RenderTable::calcMinMaxWidth()
{
    if (minMaxKnown())
        return;
    m_grid = TableGrid(*this);
    m_columns = TableColumns(style()->width(), spacing(), style()->htmlHacks());
    m_columnsHoldNothing = style()->width().isVariable();
    addColumnInfos(*this, 0);
    addCellInfos();
    m_columns.calcColMinMax();

    m_minWidth = saturate(m_columns.minWidth() + borderWidths());
    m_maxWidth = saturate(m_columns.maxWidth() + borderWidths());

    m_captionMinWidth = m_captionMaxWidth = 0;
    for (RenderObject* child = firstChild(); child; child = child->nextSibling()) {
        if (!child->isTableCaption())
            continue;
        child->calcMinMaxWidth();
        const int margins = saturate(
            int64_t(positiveFixed(child->style()->marginLeft())) + positiveFixed(child->style()->marginRight()));
        m_captionMinWidth = std::max(m_captionMinWidth, saturate(int64_t(child->minWidth()) + margins));
        m_captionMaxWidth = std::max(m_captionMaxWidth, saturate(int64_t(child->maxWidth()) + margins));
    }
    // Columns that leave the captions no room at all would hide them: the table then takes the room that they need.
    // Columns narrower than a caption's longest word would break it between its letters: the table takes that much.
    const int64_t frame = borderWidths() + captionPaddingWidths();
    m_minWidth = std::max(m_minWidth, saturate(m_captionMinWidth + frame));
    if (m_columns.maxWidth() <= noRoomForCaptions())
        m_maxWidth = std::max(m_maxWidth, saturate(m_captionMaxWidth + frame));
    m_maxWidth = std::max(m_maxWidth, m_minWidth);
    setMinMaxKnown();
}

// For the column elements among the children of `parent`, which start at `col`. Returns the column after them.
int RenderTable::addColumnInfos(const RenderObject& parent, int col)
{
    for (const RenderObject* child = parent.firstChild(); child; child = child->nextSibling()) {
        if (!child->isTableCol())
            continue;
        const auto* column = static_cast<const RenderTableCol*>(child);
        if (column->firstChild()) {
            col = addColumnInfos(*column, col);
            continue;
        }
        m_columnsHoldNothing = m_columnsHoldNothing && column->columnWidth().isVariable();
        for (const int end = col + TableGrid::usedColSpan(col, column->span()); col < end; ++col)
            m_columns.addColInfo(col, 1, 0, 0, column->columnWidth());
    }
    return col;
}

std::variant<std::pair<int, int>, int> RenderTable::columnsOf(
    const RenderObject& parent, const RenderObject& column, int col)
{
    for (const RenderObject* child = parent.firstChild(); child; child = child->nextSibling()) {
        if (!child->isTableCol())
            continue;
        const int start = col;
        if (child->firstChild()) {
            const auto inner = columnsOf(*child, column, col);
            if (const auto* found = std::get_if<std::pair<int, int>>(&inner))
                return *found;
            col = std::get<int>(inner);
        } else {
            col += TableGrid::usedColSpan(col, static_cast<const RenderTableCol*>(child)->span());
        }
        if (child == &column)
            return std::pair(start, col);
    }
    return col;
}

std::vector<const RenderTableCell*> RenderTable::cellsOfColumns(const RenderObject& column) const
{
    std::vector<const RenderTableCell*> cells;
    // A change to the table's parts marks its widths unknown and leaves the grid to the next layout: until then the
    // grid may hold cells that are gone.
    if (!minMaxKnown())
        return cells;
    const auto found = columnsOf(*this, column, 0);
    const auto* columns = std::get_if<std::pair<int, int>>(&found);
    if (!columns)
        return cells;
    for (const TableGrid::Entry& entry : m_grid.entries()) {
        if (entry.col < columns->second && entry.endCol() > columns->first)
            cells.push_back(entry.cell);
    }
    return cells;
}

namespace {

// A cell of no width of its own whose widths are only its borders and padding.
bool holdsNothing(const RenderTableCell& cell)
{
    const auto padding = [](Length length, int resolved) { return length.isPercent() ? 0 : resolved; };
    const int64_t edges = int64_t(cell.borderLeft()) + cell.borderRight()
        + padding(cell.style()->paddingLeft(), cell.paddingLeft())
        + padding(cell.style()->paddingRight(), cell.paddingRight());
    return cell.style()->width().isVariable() && cell.maxWidth() <= edges;
}

} // namespace

// Borders never collapse: every cell needs room for its own.
void RenderTable::addCellInfos()
{
    for (const TableGrid::Entry& entry : m_grid.entries()) {
        RenderTableCell& cell = *entry.cell;
        cell.calcMinMaxWidth();
        m_columnsHoldNothing = m_columnsHoldNothing && holdsNothing(cell);
        m_columns.addColInfo(entry.col, entry.colSpan, cell.minWidth(), cell.maxWidth(), cell.style()->width());
    }
}

void RenderTable::calcWidth()
{
    calcMinMaxWidth();
    const int room = containingBlockWidth();
    const Length left = style()->marginLeft();
    const Length right = style()->marginRight();
    const int available = saturate(room - positiveFixed(left) - positiveFixed(right) - borderWidths());
    setWidth(m_columns.usedWidth(available) + borderWidths());
    if (m_width - borderWidths() <= noRoomForCaptions() && m_captionMaxWidth > 0) {
        const int inner = saturate(int64_t(available) - captionPaddingWidths());
        setWidth(saturate(int64_t(std::max(m_captionMinWidth, std::min(m_captionMaxWidth, inner))) + borderWidths()
            + captionPaddingWidths()));
    }
    setWidth(std::max(m_width, saturate(int64_t(m_captionMinWidth) + borderWidths() + captionPaddingWidths())));

    if (isPositioned()) {
        calcAbsoluteHorizontal();
    } else if (isInline()) {
        m_marginLeft = left.minWidth(room);
        m_marginRight = right.minWidth(room);
    } else {
        // A table beside floats is centred in the room that they leave it; a percentage stays of the whole room.
        const auto ofRoom = [room](Length margin) {
            return margin.isPercent() ? Length(margin.minWidth(room), LengthType::Fixed) : margin;
        };
        calcHorizontalMargins(ofRoom(left), ofRoom(right), availableWidth());
    }
}

// The padding beside the captions. A percentage of it is of the containing block's width, which the table's widths go
// to find, and is meant for the cells, as a CELLPADDING in percent is: it neither widens the table nor narrows the
// captions.
int RenderTable::captionPaddingWidths() const
{
    const auto side = [](Length length, int resolved) { return length.isPercent() ? 0 : resolved; };
    return side(style()->paddingLeft(), paddingLeft()) + side(style()->paddingRight(), paddingRight());
}

// The most width that columns can take and still leave the captions no room: the padding beside them, or the spacing
// of columns with nothing in them, which no caption is laid out in either, with the borders and padding of their
// cells when neither the table nor a column or cell asks for a width.
int RenderTable::noRoomForCaptions() const
{
    const int columns = m_columnsHoldNothing ? m_columns.maxWidth() : m_columns.spacingWidth();
    return std::max(captionPaddingWidths(), columns);
}

void RenderTable::calcColWidth()
{
    m_columnPos = m_columns.columnPositions(m_width - borderWidths());
}

void RenderTable::setCellWidths()
{
    for (const TableGrid::Entry& entry : m_grid.entries())
        entry.cell->setWidth(std::max(m_columnPos[entry.endCol()] - m_columnPos[entry.col] - spacing(), 0));
}

void RenderTable::layout()
{
    calcWidth();
    // The cells inherit the padding, and a percentage of it is of the width inside this table's own padding, which
    // follows the containing block while this width may not.
    const bool keepsContent
        = layouted() && m_width == m_laidOutWidth && paddingLeft() + paddingRight() == m_laidOutPadding;
    if (!keepsContent)
        layoutContent();
    calcHeight();
    if (keepsContent)
        return;
    layoutSpecialObjects();
    setLayouted();
}

void RenderTable::layoutContent()
{
    m_laidOutWidth = m_width;
    m_laidOutPadding = paddingLeft() + paddingRight();
    m_height = 0;
    // What relative positioning moves out of a cell or a caption goes on to the blocks around the table, to be
    // scrolled to.
    setRelativeReach({});
    m_captionHeightAbove = layoutCaptions(false);

    calcColWidth();
    setCellWidths();
    layoutRows();
    m_cellsRightEdge = 0;
    m_cellsLowest = 0;
    for (const TableGrid::Entry& entry : m_grid.entries()) {
        placeCell(entry);
        // A cell has no margins. Only a positioned box can take what it holds below its rows.
        const RenderTableCell& cell = *entry.cell;
        m_cellsRightEdge = std::max(m_cellsRightEdge, saturate(cell.xPos() + cell.rightmostPosition()));
        if (cell.containsPositioned())
            m_cellsLowest = std::max(m_cellsLowest, saturate(cell.yPos() + cell.lowestPosition()));
        noteRelativeReach(&cell);
    }
    setHeight(m_height + m_rows.back().top + borderBottom());

    m_captionHeightBelow = layoutCaptions(true);
}

int RenderTable::lowestPosition() const
{
    return std::max(RenderFlow::lowestPosition(), m_cellsLowest);
}

// Stacks the captions of one side at the end of what is laid out so far. Returns the height that they take.
int RenderTable::layoutCaptions(bool below)
{
    const int top = m_height;
    for (RenderObject* child = firstChild(); child; child = child->nextSibling()) {
        if (!child->isTableCaption() || (child->style()->captionSide() == ECaptionSide::Bottom) != below)
            continue;
        child->layout();
        child->setPos(child->marginLeft(), m_height);
        noteRelativeReach(child);
        setHeight(m_height + child->height() + child->marginTop() + child->marginBottom());
    }
    return saturate(m_height - top);
}

void RenderTable::layoutRows()
{
    m_rows = { Row { borderTop() + spacing() } };
    m_rows.reserve(m_grid.rowCount() + 1);
    auto next = m_grid.entries().begin();
    for (int endRow = 1; endRow <= m_grid.rowCount(); ++endRow) {
        const auto first = next;
        for (; next != m_grid.entries().end() && next->endRow() == endRow; ++next)
            next->cell->layout();
        calcRowHeight({ first, next });
    }
    m_rows.back().top = std::max(m_rows.back().top, specifiedHeight());
}

// Finds the baseline of the last row so far and appends the next. A cell stretches only the row in which it ends.
void RenderTable::calcRowHeight(std::span<const TableGrid::Entry> endingCells)
{
    int nextTop = m_rows.back().top;
    int baseline = 0;
    int lowestLessBaseline = 0;
    for (const TableGrid::Entry& entry : endingCells) {
        const RenderTableCell& cell = *entry.cell;
        const int bottom = m_rows[entry.row].top + std::max(cell.height(), positiveFixed(cell.style()->height()));
        nextTop = std::max(nextTop, bottom + spacing());
        if (alignsByBaseline(cell)) {
            const int cellBaseline = cell.baselinePosition();
            baseline = std::max(baseline, cellBaseline);
            lowestLessBaseline = std::max(lowestLessBaseline, bottom - cellBaseline);
        }
    }
    if (baseline != 0)
        nextTop = std::max(nextTop, baseline + lowestLessBaseline + spacing());
    m_rows.back().baseline = baseline;
    m_rows.push_back({ saturate(nextTop) });
}

// A percentage refers to a fixed height of the containing block, or to the view for a table directly in the body.
int RenderTable::specifiedHeight()
{
    const Length height = style()->height();
    if (!height.isPercent())
        return height.minWidth(0);

    const RenderObject* block = containingBlock();
    if (block->style()->height().isFixed())
        return height.minWidth(block->style()->height().value());
    const RenderObject* grandparent = block->parent() ? block->parent()->parent() : nullptr;
    if (!grandparent || !grandparent->isRoot())
        return 0;
    setDependsOnViewHeight();
    return height.minWidth(viewRect().height());
}

void RenderTable::placeCell(const TableGrid::Entry& entry) const
{
    RenderTableCell& cell = *entry.cell;
    const int slack = saturate(m_rows[entry.endRow()].top - m_rows[entry.row].top - spacing() - cell.height());
    cell.setCellTopExtra(topExtraOf(cell, slack, getBaseline(entry.endRow() - 1)));
    cell.setCellBottomExtra(slack - cell.borderTopExtra());
    if (cell.containsPositioned())
        cell.layoutPositionedInSpace();

    const int start = m_columnPos[entry.col];
    const int x = style()->direction() == EDirection::Ltr ? start : m_columnPos.back() - start - cell.width();
    cell.setPos(borderLeft() + x, m_height + m_rows[entry.row].top);
}

} // namespace mirel

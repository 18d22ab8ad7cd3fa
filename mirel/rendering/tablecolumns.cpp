/*
 * Turns what cells and column elements ask for into preferred table widths, and then into column
 * widths for one given table width. addColInfo() merges the requests for each run of columns, and
 * calcColMinMax() makes minimums, maximums and totals by type of them, which usedWidth() and
 * columnPositions() read without changing. Single columns are settled before spanning runs, so
 * that a run hands out only what its columns still lack. Claim and dealOut() do most of the
 * sharing, in whole pixels, and report what found no room.
 */
#include "mirel/rendering/tablecolumns.h"

#include <algorithm>

namespace mirel {

namespace {

using Columns = std::span<TableColumn>;
using enum LengthType;

// In the order in which columns take the excess of a spanning cell.
constexpr LengthType columnTypes[] = { Undefined, Variable, Relative, Percent, Fixed };

// A width that takes part in a distribution: it grows by its share in each round, until its room is used up.
struct Claim {
    // A share below one pixel is raised to 1, so that each round moves something while there is
    // room. A maximum below the current width gives a room of 0, not a negative one.
    Claim(int& claimant, int64_t wantedShare, int64_t roomLeft = maxCoordinate)
        : width(&claimant)
        , share(std::max(saturate(wantedShare), 1))
        , room(std::max(saturate(roomLeft), 0))
    {
    }

    // This is the total after that many rounds, not the take of one: share 3 and room 7 give 3, 6,
    // 7 and then 7 for good.
    int after(int64_t rounds) const { return int(std::min<int64_t>(rounds * share, room)); }

    int* width;
    int share;
    int room;
};

// Shares may be a single pixel and amounts huge, so the rounds are counted, not played.
int64_t countFullRounds(const std::vector<Claim>& claims, int amount)
{
    const auto affords = [&](int64_t rounds) {
        int64_t total = 0;
        for (const Claim& claim : claims)
            total += claim.after(rounds);
        return total <= amount;
    };
    // Doubles the step until the total exceeds the amount, then halves it and keeps each step that
    // still fits. The bound on the step ends the first loop when all room is used up, as the total
    // then stops growing. Shares 3 and 5 with ample room and an amount of 20 give 2 rounds: 16
    // fits, 24 does not.
    int64_t step = 1;
    while (step <= amount && affords(step))
        step *= 2;
    int64_t rounds = 0;
    for (step /= 2; step > 0; step /= 2)
        rounds += affords(rounds + step) ? step : 0;
    return rounds;
}

// Goes round the claims until the amount or their room is gone. Returns what is left.
int dealOut(const std::vector<Claim>& claims, int amount)
{
    const int64_t rounds = countFullRounds(claims, amount);
    // The full rounds are paid for by all claims first, so that the partial round sees what is
    // really left. Of 20 for shares 3 and 5, 4 remain: the first claim takes 3 and the second 1,
    // so they grow by 9 and 11.
    for (const Claim& claim : claims)
        amount -= claim.after(rounds);
    for (const Claim& claim : claims) {
        const int lastShare = std::min(claim.after(rounds + 1) - claim.after(rounds), amount);
        amount -= lastShare;
        *claim.width = saturate(*claim.width + claim.after(rounds) + lastShare);
    }
    return amount;
}

int64_t sumOf(Columns columns, int TableColumn::*field)
{
    int64_t sum = 0;
    for (const TableColumn& column : columns)
        sum += column.*field;
    return sum;
}

bool isProportional(LengthType type)
{
    return type == Percent || type == Relative;
}

// A column that nobody has given a width is an automatic one.
LengthType groupOf(const TableColumn& column)
{
    return std::max(column.type, Variable);
}

// A Relative cell over nothing but Fixed columns is refused, while one Variable column among them
// is enough.
bool acceptsExcessOf(Columns columns, LengthType type)
{
    return std::ranges::any_of(columns, [type](const TableColumn& column) { return column.type <= type; });
}

// The columns of the lowest type share the excess; the one that leaves less than a pixel for each takes the rest too.
void distributeMaxWidth(Columns columns, int excess)
{
    const LengthType lowest = std::ranges::min(columns, {}, &TableColumn::type).type;
    std::vector<TableColumn*> takers;
    for (TableColumn& column : columns) {
        if (column.type == lowest)
            takers.push_back(&column);
    }

    const int span = int(columns.size());
    const int share = excess / span;
    for (size_t turn = 0; excess > 0; ++turn) {
        // The share is reckoned over all columns of the run, not just the takers. With 3 columns,
        // 2 takers and an excess of 100 it is 33: each taker gets 33, then the first gets the last
        // 34. An excess below the column count makes the share 0 and goes whole to the first
        // taker, which also ends the loop.
        const int taken = excess - share < span ? excess : share;
        int& max = takers[turn % takers.size()]->max;
        max = saturate(max + taken);
        excess -= taken;
    }
}

// What each column's part of an excess is reckoned by.
class MinimumShares {
public:
    MinimumShares(Columns columns, int excess, LengthType toType)
        : m_excess(excess)
        , m_span(int64_t(columns.size()))
    {
        for (const TableColumn& column : columns)
            m_valueSum += isProportional(toType) && isProportional(column.type) ? column.value : 0;
    }

    int64_t of(const TableColumn& column) const
    {
        // Percentages of 20 and 30 split an excess of 100 into 40 and 60. A value sum of 0 leads
        // to equal parts instead of a division by zero.
        return m_valueSum ? m_excess * column.value / m_valueSum : m_excess / m_span;
    }

private:
    int64_t m_excess;
    int64_t m_span;
    int64_t m_valueSum = 0;
};

// Raises minimums no further than the maximums. The columns that get their turn take on the spanning cell's type.
int distributeMinWidthWithinMax(Columns columns, int excess, LengthType type, LengthType toType)
{
    // Built before the loop below rewrites column types, because the sum of values depends on
    // them.
    const MinimumShares shares(columns, excess, toType);
    std::vector<Claim> claims;
    int64_t firstRound = 0;
    for (TableColumn& column : columns) {
        if (column.type != toType && column.max <= column.min)
            continue;
        // Only columns that the first round reaches change type. An excess of 2 over three
        // Variable columns with room makes each share 1, so the first two change and the third,
        // met when firstRound is 2, does not.
        if (firstRound < excess)
            column.type = type;
        firstRound += claims.emplace_back(column.min, shares.of(column), column.max - column.min).after(1);
    }
    return dealOut(claims, excess);
}

// A column that only spanning cells cover takes it all; else those of the lowest type share it.
void distributeMinWidthBeyondMax(Columns columns, int excess, LengthType type)
{
    if (const auto unclaimed = std::ranges::find(columns, false, &TableColumn::hasOwnInfo);
        unclaimed != columns.end()) {
        unclaimed->min = saturate(unclaimed->min + excess);
        unclaimed->type = type;
        return;
    }

    const LengthType lowest = std::ranges::min(columns, {}, &TableColumn::type).type;
    const MinimumShares shares(columns, excess, lowest);
    // These claims get no room of their own, so the maximums do not hold them back;
    // spreadSpanMin() raises the maximums afterwards.
    std::vector<Claim> claims;
    for (TableColumn& column : columns) {
        if (column.type == lowest)
            claims.emplace_back(column.min, shares.of(column));
    }
    dealOut(claims, excess);
}

void spreadSpanMin(Columns columns, int excess, LengthType type)
{
    // A Variable cell gets its minimum even over Fixed columns alone; spreadSpanMax() makes no
    // such exception for its maximum.
    if (excess <= 0 || (type != Variable && !acceptsExcessOf(columns, type)))
        return;
    for (const LengthType toType : columnTypes) {
        if (toType <= type && excess > 0)
            excess = distributeMinWidthWithinMax(columns, excess, type, toType);
    }
    if (excess > 0)
        distributeMinWidthBeyondMax(columns, excess, type);
    // Growth beyond the maximums may leave a minimum of 80 over a maximum of 60, which becomes 80
    // here.
    for (TableColumn& column : columns)
        column.max = std::max(column.max, column.min);
}

void spreadSpanMax(Columns columns, int excess, LengthType type)
{
    if (excess > 0 && acceptsExcessOf(columns, type))
        distributeMaxWidth(columns, excess);
}

// Widens the columns of one group evenly, up to their maximums.
int distributeWidth(const std::vector<TableColumn>& columns, std::vector<int>& widths, LengthType group, int surplus)
{
    // A count of 0 is never divided by, as then no column matches below. A surplus of 100 for
    // rooms of 20 and 200 gives a share of 50; the first column stops at 20 and the second ends up
    // with 80.
    const int64_t count = std::ranges::count(columns, group, groupOf);
    std::vector<Claim> claims;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (groupOf(columns[i]) == group)
            claims.emplace_back(widths[i], surplus / count, columns[i].max - widths[i]);
    }
    return dealOut(claims, surplus);
}

// Widens the columns of one group beyond their maximums, in proportion to them.
int distributeRest(const std::vector<TableColumn>& columns, std::vector<int>& widths, LengthType group, int surplus)
{
    // Maximums of 100 and 200 split a surplus of 90 into 30 and 60. If they add up to 0, no claim
    // is made and the surplus passes whole to the next group.
    int64_t maxSum = 0;
    for (const TableColumn& column : columns)
        maxSum += groupOf(column) == group ? column.max : 0;
    std::vector<Claim> claims;
    for (size_t i = 0; i < columns.size() && maxSum > 0; ++i) {
        if (groupOf(columns[i]) == group)
            claims.emplace_back(widths[i], int64_t { surplus } * columns[i].max / maxSum);
    }
    return dealOut(claims, surplus);
}

// A percentage beats any other type; among those, the later in LengthType wins.
Length strongerWidth(Length a, Length b)
{
    // The result is the same whichever width comes first: 10% beats a fixed 300, and 20% beats
    // 10%.
    if (a.type() == b.type())
        return a.value() >= b.value() ? a : b;
    return a.isPercent() || (!b.isPercent() && a.type() > b.type()) ? a : b;
}

// Whether the maximum can be known before the table's width is.
bool hasIntrinsicMax(const ColumnInfo& info)
{
    return info.width.isFixed() || info.width.isVariable();
}

} // namespace

TableColumns::TableColumns(Length tableWidth, int spacing, bool quirks)
    : m_tableWidth(tableWidth.value() < 0 ? Length() : tableWidth)
    , m_spacing(spacing)
    , m_quirks(quirks)
{
}

Length TableColumns::normalized(Length width) const
{
    // In quirks mode a fixed or percentage width of 0 counts as not given, while a Relative 0 is
    // kept.
    const bool quirkyZero = m_quirks && width.value() == 0 && (width.isFixed() || width.isPercent());
    return quirkyZero || width.value() < 0 || width.isUndefined() || width.isStatic() ? Length() : width;
}

void TableColumns::addColInfo(int start, int span, int min, int max, Length width)
{
    // Spans make room too, since m_columns takes its size from this vector and every run must lie
    // within it. A column that only spans reach stays without a value, which leaves its hasOwnInfo
    // false.
    if (m_singleInfos.size() < size_t(start) + size_t(span))
        m_singleInfos.resize(size_t(start) + size_t(span));
    if (span == 1 && !m_singleInfos[start])
        m_singleInfos[start].emplace();

    ColumnInfo& info = span == 1 ? *m_singleInfos[start] : m_spanningInfos[{ span, start }];
    info.min = std::max(info.min, min);
    info.max = std::max(info.max, max);
    info.width = strongerWidth(info.width, normalized(width));
}

void TableColumns::calcColMinMax()
{
    // The order matters: the totals are summed from the finished columns, and the preferred widths
    // from the totals.
    const int64_t widestLine = measureInfos();
    sumUpColumns();
    calcPreferredWidths(widestLine);
}

// Gives the columns their minimums, and their maximums as far as those can be known. Returns the largest sum of the
// maximums that the infos of one span ask for.
int64_t TableColumns::measureInfos()
{
    std::map<int, int64_t> lineWidths;
    m_columns.assign(m_singleInfos.size(), {});
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (const std::optional<ColumnInfo>& info = m_singleInfos[i]) {
            // A fixed width replaces the content's maximum but cannot undercut the minimum: with a
            // minimum of 40, a width of 120 gives 120 and a width of 30 gives 40.
            const int max = std::max(info->min, info->width.isFixed() ? info->width.value() : info->max);
            m_columns[i] = { info->min, max, info->width.type(), info->width.value(), true };
            lineWidths[1] += m_spacing + info->max;
        }
    }

    for (const auto& [run, info] : m_spanningInfos) {
        const auto [span, start] = run;
        const Columns columns = Columns(m_columns).subspan(start, span);
        // The gaps inside the run count as covered. Minimums of 30 and 40 with a spacing of 2
        // cover 72, so a cell that needs 100 spreads 28.
        const int64_t covered = sumOf(columns, &TableColumn::min) + int64_t { span - 1 } * m_spacing;
        spreadSpanMin(columns, saturate(info.min - covered), info.width.type());
        // The totals that percentages and relative widths are divided by are not summed yet. Fixed
        // and Variable infos use neither them nor the table width, so 0 can be passed.
        if (!m_tableWidth.isPercent() && hasIntrinsicMax(info))
            calcFinalColMax(columns, info, 0);
        lineWidths[span] += m_spacing + info.max;
    }

    int64_t widest = m_spacing;
    for (const auto& line : lineWidths)
        widest = std::max(widest, line.second);
    return widest;
}

TableColumns::Totals TableColumns::totalsOf(LengthType type) const
{
    Totals totals;
    for (const TableColumn& column : m_columns) {
        if (groupOf(column) != type)
            continue;
        ++totals.count;
        totals.min += m_spacing + column.min;
        totals.max += m_spacing + column.max;
        totals.value += column.value;
    }
    return totals;
}

void TableColumns::sumUpColumns()
{
    // Summed first because the condition below needs it. The other totals must wait for the change
    // of type, so that the stretched columns count as Relative and no longer as Fixed.
    m_percent = totalsOf(Percent);
    // Old pages expect fixed columns beside a percentage to stretch with an automatic table.
    if (m_quirks && m_percent.count > 0 && m_tableWidth.type() < Percent) {
        for (TableColumn& column : m_columns) {
            if (column.type == Fixed)
                column.type = Relative;
        }
    }
    m_variable = totalsOf(Variable);
    m_relative = totalsOf(Relative);
    m_fixed = totalsOf(Fixed);
}

void TableColumns::calcPreferredWidths(int64_t widestLine)
{
    // Each total holds one spacing per column; the extra one is the gap at the table's other edge.
    m_minWidth = saturate(m_spacing + m_variable.min + m_relative.min + m_percent.min + m_fixed.min);
    int64_t max = m_spacing + m_variable.max + m_relative.max + m_percent.max + m_fixed.max;

    if (m_tableWidth.isFixed()) {
        m_minWidth = std::max(m_minWidth, m_tableWidth.value());
        max = m_minWidth;
    } else if (m_tableWidth.isPercent()) {
        max = std::max(max, widestLine);
    } else if (m_tableWidth.isVariable() && m_percent.count > 0) {
        // The width at which the other columns fit into what the percentages leave.
        const int64_t fitting = contentWidth() * 100 / (100 - std::min<int64_t>(m_percent.value, 99));
        // If the other columns need 150 and the percentages add up to 40, fitting is 250, of which
        // 60% is 150. The cap of 99 keeps the divisor above 0. Without other columns fitting is 0,
        // and the columns' own maximums decide.
        max = std::max(fitting > 0 ? fitting : max, widestLine);
    }
    m_maxWidth = std::max(saturate(max), m_minWidth);
}

int TableColumns::usedWidth(int available) const
{
    // For an automatic table with 800 available, a maximum of 500 without percentages gives 500,
    // and percentage columns alone that add up to 50 give 400. The minimum wins in the end, even
    // over the available width.
    int64_t width = available;
    if (m_tableWidth.type() >= Percent)
        width = m_tableWidth.minWidth(available);
    else if (m_percent.count == 0)
        width = std::min(available, m_maxWidth);
    else if (m_fixed.count > 0)
        width = std::min(width, contentWidth() + m_percent.min);
    else if (m_variable.count == 0 && m_relative.count == 0)
        width = width * std::min<int64_t>(m_percent.value, 100) / 100;
    return std::max(saturate(width), m_minWidth);
}

void TableColumns::calcFinalColMax(Columns columns, const ColumnInfo& info, int tableWidth) const
{
    // Percentages that add up to more than 100 are scaled down: 60% out of 150 in a table of 600
    // gives 240. Relative values of 1 and 2 there give 200 and 400.
    const int64_t value = info.width.value();
    int64_t max = info.max;
    if (info.width.isFixed())
        max = std::max<int64_t>(info.min, value);
    else if (info.width.isPercent())
        max = tableWidth * value / std::max<int64_t>(m_percent.value, 100);
    else if (info.width.isRelative() && m_relative.value != 0)
        max = tableWidth * value / m_relative.value;
    max = std::max(max, sumOf(columns, &TableColumn::min));

    if (columns.size() == 1) {
        columns[0].max = saturate(max);
        columns[0].type = info.width.type();
        return;
    }
    // Only what the columns' maximums and the inner gaps do not yet cover is spread.
    const int64_t covered = sumOf(columns, &TableColumn::max) + int64_t(columns.size() - 1) * m_spacing;
    spreadSpanMax(columns, saturate(max - covered), info.width.type());
}

std::vector<int> TableColumns::columnWidths(int width) const
{
    // Works on a copy, so that widths can be asked for repeatedly with different table widths.
    // Single columns come before the runs, whose excess is measured against their maximums.
    std::vector<TableColumn> columns = m_columns;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (m_singleInfos[i] && !hasIntrinsicMax(*m_singleInfos[i]))
            calcFinalColMax(Columns(columns).subspan(i, 1), *m_singleInfos[i], width);
    }
    for (const auto& [run, info] : m_spanningInfos) {
        if (!hasIntrinsicMax(info))
            calcFinalColMax(Columns(columns).subspan(run.second, run.first), info, width);
    }

    std::vector<int> widths;
    for (const TableColumn& column : columns)
        widths.push_back(column.min);
    const int64_t used = sumOf(columns, &TableColumn::min) + int64_t(columns.size() + 1) * m_spacing;
    // A table narrower than its minimums has no surplus, and its columns keep their minimums.
    int surplus = std::max(saturate(width - used), 0);
    // Fixed columns fill up to their maximums first, but Variable ones are first to grow beyond.
    // With no spacing, a width of 500, a Fixed column of 50 to 100 and a Variable one of 50 to
    // 150, the surplus of 400 gives 50 to the first, 100 to the second and then the remaining 250
    // to the second: 100 and 400.
    for (const LengthType group : { Fixed, Percent, Relative, Variable })
        surplus = distributeWidth(columns, widths, group, surplus);
    for (const LengthType group : { Variable, Relative, Percent, Fixed })
        surplus = distributeRest(columns, widths, group, surplus);
    // Something is left if all maximums are 0, for instance; the last column takes it.
    if (!widths.empty())
        widths.back() += surplus;
    return widths;
}

std::vector<int> TableColumns::columnPositions(int width) const
{
    // Spacing 2 and widths 50 and 30 give 2, 54 and 86, one entry more than there are columns.
    std::vector<int> positions { m_spacing };
    for (const int columnWidth : columnWidths(width))
        positions.push_back(saturate(positions.back() + columnWidth + m_spacing));
    return positions;
}

} // namespace mirel

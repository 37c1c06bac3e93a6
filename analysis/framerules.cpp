// analysis/framerules.cpp
#include "analysis/framerules.h"

#include "toolkit/numtext.h"

#include <charconv>
#include <cmath>
#include <utility>

// Both comparisons are strict, so each end of the range switches off one button: with numbers
// 0..3, item 3 gives Next off and Previous on. A range of one item gives both off.
SelectorButtons selectorbuttons(bool labelenabled, std::uint32_t number, std::uint32_t first, std::uint32_t last)
{
    return {labelenabled && number < last, labelenabled && number > first};
}

LevelFallback levelfallback(int level, const FamilyState& family, bool checknormalisation, bool checkweighting)
{
    // The category test stands first, so levels 4 and 5 without categories report that and not a
    // missing normalisation or weighting. Levels 1 and 2 match no test and come back unchanged
    // with an empty message.
    if (level >= 3 && level <= 5 && family.categories == 0) return {2, "No categories defined or selected"};
    if (level == 4 && checknormalisation && family.withoutnormalisation) return {2, "Family without normalisation"};
    if (level == 5 && checkweighting && family.withoutweighting) return {2, "Family without weighting"};
    return {level, {}};
}

int nextbyinitial(const std::vector<std::string>& names, int current, char key)
{
    for (int k = current + 1; k < static_cast<int>(names.size()); ++k) {
        const std::string& name = names[static_cast<std::size_t>(k)];
        if ((name.empty() ? ' ' : name.front()) == key) return k;
    }
    return current;
}

float contributionpercent(float x, float total)
{
    if (total == 0) return 0;
    // The long double constant keeps the product and the quotient out of single precision, so the
    // result is rounded to a float once. A negative total turns the sign: x = 1 of T = -8 gives
    // -12.5.
    return static_cast<float>(100.0L * x / total);
}

std::string percenttext(float p)
{
    // nearbyint in the default rounding mode: a half goes to the even neighbour.
    const double rounded = std::nearbyint(static_cast<double>(p)) + 0.0;   // + 0.0: no "-0"
    char text[400];
    const auto end = std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, 0);
    return std::string(text, end.ptr);
}

ContributionRows::ContributionRows(std::vector<std::string> headings, int labelcolumns, int limit)
    : m_headings(std::move(headings)), m_labels(labelcolumns), m_limit(limit)
{
}

bool ContributionRows::keeps(float x, float total) const
{
    // The unrounded percentage is compared: with a limit of 5, 5.3 passes and is later shown as
    // "5".
    return x != 0 && total != 0 && std::fabs(contributionpercent(x, total)) > static_cast<float>(m_limit);
}

bool ContributionRows::offer(float x, float total)
{
    // The whole grows before the limit is applied, so suppressed contributions count in it. Call
    // this once per contribution: addrow repeats the limit test but leaves these two sums alone.
    if (x != 0 && total != 0) {
        m_wholesum = m_wholesum + x;
        m_wholepercent = m_wholepercent + contributionpercent(x, total);
    }
    return keeps(x, total);
}

bool ContributionRows::addrow(const std::vector<std::string>& labels, float x, float total)
{
    if (!keeps(x, total)) return false;
    const float p = contributionpercent(x, total);
    std::vector<std::string> row(labels);
    // Missing labels become blank cells and surplus ones are cut, so the value lands in column
    // m_labels and the percentage in the next one, where finish sorts and writes its totals.
    row.resize(static_cast<std::size_t>(m_labels));
    row.push_back(numtostr(x));
    row.push_back(percenttext(p));
    m_rows.push_back(std::move(row));
    m_values.push_back(x);
    m_sum = m_sum + x;
    // Unrounded percentages are added: two rows of 10.4 read "10" each and close with "21".
    m_percentsum = m_percentsum + p;
    if (p < 0) m_drawable = false;
    return true;
}

void ContributionRows::addcell(int row, const std::vector<std::string>& labels, std::uint32_t a, float x, float total)
{
    float p = contributionpercent(x, total);
    if (std::fabs(p) < static_cast<float>(m_limit)) p = 0;
    // Alternative 1 goes to the first value column: with two label columns, `a` = 3 lands in
    // column 4.
    addextracell(row, m_labels + static_cast<int>(a) - 1, p);
    if (labels.empty()) return;
    // This reference is taken after addextracell, which may add rows and so move the vector's
    // storage.
    auto& cells = m_rows[static_cast<std::size_t>(row - 1)];
    for (std::size_t c = 0; c < labels.size() && c < static_cast<std::size_t>(m_labels); ++c)
        if (cells[c].empty()) cells[c] = labels[c];
}

void ContributionRows::addextracell(int row, int column, float p)
{
    while (static_cast<int>(m_rows.size()) < row) m_rows.emplace_back(m_headings.size());
    auto& cells = m_rows[static_cast<std::size_t>(row - 1)];
    if (static_cast<int>(cells.size()) <= column) cells.resize(static_cast<std::size_t>(column) + 1);
    cells[static_cast<std::size_t>(column)] = percenttext(p);
}

GridData ContributionRows::finish(bool allalternatives) const
{
    const int cols = static_cast<int>(m_headings.size());
    const int datarows = static_cast<int>(m_rows.size());
    GridData grid(cols, 1 + datarows + (allalternatives || datarows == 0 ? 0 : 1));
    grid.namecols = m_labels;
    for (int c = 0; c < cols; ++c) grid.Cells[c][0] = m_headings[static_cast<std::size_t>(c)];
    for (int r = 0; r < datarows; ++r) {
        const auto& cells = m_rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < cols && c < static_cast<int>(cells.size()); ++c)
            grid.Cells[c][r + 1] = cells[static_cast<std::size_t>(c)];
    }
    if (datarows == 0) return grid;
    if (allalternatives) {
        removezerorows(grid, m_labels, cols - 1);
        return grid;
    }
    // The closing row is cut off during the sort, which would otherwise move it among the data; it
    // is put back below.
    grid.setRowCount(1 + datarows);
    // Sorted by value, a sum of 0 or less makes the order ascending, which puts the largest
    // negative values first.
    if (m_bypercent)
        sortgrid(grid, m_labels + 1, sortflag::numeric | sortflag::descending);
    else
        sortgrid(grid, m_labels, sortflag::numeric | (m_sum > 0 ? sortflag::descending : 0));
    grid.setRowCount(2 + datarows);
    for (int c = 0; c < m_labels; ++c) grid.Cells[c][datarows + 1] = "All";
    grid.Cells[m_labels][datarows + 1] = numtostr(m_whole ? m_wholesum : m_sum);
    grid.Cells[m_labels + 1][datarows + 1] = percenttext(m_whole ? m_wholepercent : m_percentsum);
    return grid;
}

void removezerorows(GridData& grid, int first, int last)
{
    std::vector<int> kept;
    for (int r = 1; r < grid.RowCount(); ++r) {
        // The cell texts decide, so a percentage of 0.4, written as "0", does not hold its row.
        bool zero = true;
        for (int c = first; c <= last && zero; ++c) zero = grid.Cells[c][r] == "0" || grid.Cells[c][r].empty();
        if (!zero) kept.push_back(r);
    }
    if (static_cast<int>(kept.size()) == grid.RowCount() - 1) return;
    GridData out(grid.ColCount(), 1 + static_cast<int>(kept.size()));
    for (int c = 0; c < grid.ColCount(); ++c) {
        out.Cells[c][0] = grid.Cells[c][0];
        for (std::size_t k = 0; k < kept.size(); ++k) out.Cells[c][static_cast<int>(k) + 1] = grid.Cells[c][kept[k]];
    }
    out.FixedRows = grid.FixedRows;
    out.FixedCols = grid.FixedCols;
    out.ColWidths = grid.ColWidths;
    out.DefaultColWidth = grid.DefaultColWidth;
    grid = std::move(out);
}

std::vector<std::string> printheading(int level, std::uint32_t alternative, const std::string& alternativename,
                                      const std::string& itemtext)
{
    std::vector<std::string> lines{"Alternative = " + (alternative == 0 ? std::string("All alternatives") : alternativename)};
    static const char* const items[] = {"Process = ", "Environmental flow = ", "Category = ", "Category = "};
    // The bounds protect the index into the four texts; level 5 and any other number yield the
    // alternative line alone.
    if (level >= 1 && level <= 4) lines.push_back(items[level - 1] + itemtext);
    return lines;
}

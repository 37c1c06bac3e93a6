/*
 * Checks the grid routines on plain GridData objects, with no widget or window, and with them the
 * small helpers for status panels, GUIDs, column kinds and column widths. The sorting tests share
 * one path: column() builds a grid whose column 0 numbers the rows, sortgrid() reorders it in
 * place, and keys() reads a column back, so the numbers tell where a row came from. Most other
 * tests walk a table of cases and compare results exactly. The cursor and the flags are fields of
 * the grid itself, so within a test the order of calls matters: a search starts where the last one
 * left Row.
 */
#include "toolkit/griddata.h"

#include "numerics/errors.h"
#include "toolkit/globals.h"
#include "toolkit/scoped.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {
// A grid with a header row and column 0 holding the original row numbers, so a test can
// see where every row went.
GridData column(const std::vector<std::string>& cells)
{
    // One row more than there are cells, for the header: three cells give a grid of 2 columns by 4
    // rows, with cell i in row i + 1.
    GridData grid(2, static_cast<int>(cells.size()) + 1);
    grid.Cells[1][0] = "key";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        grid.Cells[0][static_cast<int>(i) + 1] = std::to_string(i + 1);
        grid.Cells[1][static_cast<int>(i) + 1] = cells[i];
    }
    return grid;
}

// Reads from FixedRows down, so the header stays out of the result. Column 1 gives the sorted
// keys; column 0 gives the original row numbers, which show the order among equal keys too.
std::vector<std::string> keys(const GridData& grid, int col = 1)
{
    std::vector<std::string> result;
    for (int r = grid.FixedRows; r < grid.RowCount(); ++r) result.push_back(grid.Cells[col][r]);
    return result;
}

// The sort as the original describes it: all passes of a bubble sort over adjacent rows.
void bubblesort(std::vector<std::pair<double, int>>& rows, bool descending)
{
    // The comparisons are strict, so equal keys are never swapped and keep their order; the sort
    // under test is held to that as well. An empty list or a single row makes no pass.
    for (std::size_t pass = 1; pass < rows.size(); ++pass)
        for (std::size_t r = 0; r + 1 < rows.size(); ++r)
            if (descending ? rows[r].first < rows[r + 1].first : rows[r].first > rows[r + 1].first)
                std::swap(rows[r], rows[r + 1]);
}
}  // namespace

TEST(GridData, CellsAreAddressedColumnFirstAndKeptOnResize)
{
    // The constructor takes columns before rows, as Cells does. After the resize the valid columns
    // are 0 to 4 and the valid rows 0 to 3, so column 5 is the first one past the end. Both ways
    // of addressing a cell check their range.
    GridData grid(3, 2);
    grid.Cells[2][1] = "c2r1";
    EXPECT_EQ(grid.Cells(2, 1), "c2r1");
    grid.setRowCount(4);
    grid.setColCount(5);
    EXPECT_EQ(grid.Cells[2][1], "c2r1");
    EXPECT_EQ(grid.Cells[4][3], "");
    EXPECT_THROW(grid.Cells[5][0], ERangeError);
    EXPECT_THROW(grid.Cells(0, -1), ERangeError);
}

TEST(formatgrid, GridsWithoutDataAreDisabledAndGrey)
{
    struct Case {
        int cols, rows, flags;
        bool enabled;
        int fixedrows, fixedcols;
    };
    // A header row or column is fixed only where another row or column remains beside it and its
    // flag does not forbid it. In the last case the single row is data, because no header row is
    // asked for, so the grid is enabled; the same 3 x 1 grid with flags 0 is not.
    const Case cases[] = {
        {1, 1, 0, false, 0, 0},
        {3, 1, 0, false, 0, 1},  // a header row only
        {1, 3, 0, false, 1, 0},  // a header column only
        {3, 3, 0, true, 1, 1},
        {3, 3, gridflag::nofixedrow | gridflag::nofixedcol, true, 0, 0},
        {3, 1, gridflag::nofixedrow, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.cols << " x " << c.rows << " flags " << c.flags);
        GridData grid(c.cols, c.rows);
        formatgrid(grid, c.flags);
        EXPECT_EQ(grid.Enabled, c.enabled);
        EXPECT_EQ(grid.Color, c.enabled ? GridColor::window : GridColor::buttonface);
        EXPECT_EQ(grid.FixedRows, c.fixedrows);
        EXPECT_EQ(grid.FixedCols, c.fixedcols);
    }
}

TEST(formatgrid, FitWidthsTakesTheWidestTextPlusFour)
{
    GridData grid(3, 3);
    grid.Cells[1][0] = "a";
    grid.Cells[1][2] = "abcd";
    grid.Cells[2][1] = "\xC3\xA9t\xC3\xA9";  // three characters in five bytes
    // With no measuring function a character counts 7, so "abcd" gives 4 * 7 + 4 = 32 and an empty
    // column just the 4. Characters are counted, not bytes: five bytes would make column 2 39 wide
    // instead of 25.
    formatgrid(grid, gridflag::fitwidths);
    EXPECT_EQ(grid.colwidth(0), 4);
    EXPECT_EQ(grid.colwidth(1), 4 * 7 + 4);
    EXPECT_EQ(grid.colwidth(2), 3 * 7 + 4);
    // A measuring function given by the caller replaces the 7 per character, while the margin of 4
    // is still added: 10 * 4 + 4 = 44.
    formatgrid(grid, gridflag::fitwidths, [](const std::string& text) { return 10 * static_cast<int>(text.size()); });
    EXPECT_EQ(grid.colwidth(1), 44);
}

TEST(sortgrid, OrdersOfTheFlags)
{
    struct Case {
        std::vector<std::string> cells;
        int flags;
        std::vector<std::string> sorted;
    };
    // With numeric, ignorecase drops the sign: -5 counts as 5 and comes after 3. "-inf" and "nan"
    // count 0 like other text, so in descending order they tie behind 1000 and 20 and stay as they
    // stood; a real minus infinity would have gone behind "nan".
    const Case cases[] = {
        {{"10", "9", "abc"}, sortflag::numeric, {"abc", "9", "10"}},  // no number counts 0
        {{"-5", "3"}, sortflag::numeric | sortflag::ignorecase, {"3", "-5"}},
        {{"-5", "3"}, sortflag::numeric, {"-5", "3"}},
        {{"1e3", " 20 ", "-inf", "nan"}, sortflag::numeric | sortflag::descending, {"1e3", " 20 ", "-inf", "nan"}},
        {{"apple", "Zebra"}, 0, {"Zebra", "apple"}},  // character codes: upper case first
        {{"Zebra", "apple"}, sortflag::ignorecase, {"apple", "Zebra"}},
        {{"a", "c", "b"}, sortflag::descending, {"c", "b", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sorted.front());
        GridData grid = column(c.cells);
        sortgrid(grid, 1, c.flags);
        EXPECT_EQ(keys(grid), c.sorted);
        EXPECT_EQ(grid.Cells[1][0], "key");  // the header stays
    }
}

TEST(sortgrid, MovesWholeRowsAndKeepsEqualKeysInOrder)
{
    // Rows 2 and 4 hold "a", so they come first, in that order. The second sort starts from this
    // result and must not simply reverse it: that would give 3, 1, 4, 2 instead of 1, 3, 2, 4.
    GridData grid = column({"b", "a", "b", "a"});
    sortgrid(grid, 1, 0);
    EXPECT_EQ(keys(grid, 0), (std::vector<std::string>{"2", "4", "1", "3"}));
    sortgrid(grid, 1, sortflag::descending);
    EXPECT_EQ(keys(grid, 0), (std::vector<std::string>{"1", "3", "2", "4"}));
}

TEST(sortgrid, GivesTheOrderOfTheFullBubbleSort)
{
    // The fixed seed repeats the same numbers on a given library. 200 rows share at most 41
    // values, so ties are certain, and the result has to match the bubble sort in the order of
    // equal keys too.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(-20, 20);
    for (int flags : {sortflag::numeric, sortflag::numeric | sortflag::descending,
                      sortflag::numeric | sortflag::ignorecase}) {
        SCOPED_TRACE(flags);
        std::vector<std::string> cells;
        std::vector<std::pair<double, int>> reference;
        for (int i = 0; i < 200; ++i) {
            const int v = value(random);
            cells.push_back(std::to_string(v));
            // The reference holds the key as the flags make the sort see it, here without its
            // sign, and the row number that column() writes beside the same cell.
            reference.emplace_back((flags & sortflag::ignorecase) ? std::abs(v) : v, i + 1);
        }
        bubblesort(reference, flags & sortflag::descending);
        GridData grid = column(cells);
        sortgrid(grid, 1, flags);
        std::vector<std::string> expected;
        for (const auto& row : reference) expected.push_back(std::to_string(row.second));
        // Compares row numbers rather than keys, since equal keys would hide a wrong order among
        // themselves.
        EXPECT_EQ(keys(grid, 0), expected);
    }
}

TEST(sortgrid, SortsColumnsByARowAndChecksTheIndex)
{
    // With the columns flag the index names a row, and columns move whole: row 1 reads c, a, b, so
    // the headings 1, 2, 3 end as 2, 3, 1. Column 0 is not among those compared.
    GridData grid(4, 2);
    grid.Cells[1][1] = "c";
    grid.Cells[2][1] = "a";
    grid.Cells[3][1] = "b";
    grid.Cells[1][0] = "1";
    grid.Cells[2][0] = "2";
    grid.Cells[3][0] = "3";
    sortgrid(grid, 1, sortflag::columns);
    EXPECT_EQ(grid.Cells[1][0] + grid.Cells[2][0] + grid.Cells[3][0], "231");
    // 3 columns by 4 rows: index 5 is no column, and with the columns flag index 4 is the first
    // row past the end.
    GridData three(3, 4);
    try {
        sortgrid(three, 5, 0);
        FAIL() << "index 5 accepted";
    } catch (const ERangeError& e) {
        EXPECT_STREQ(e.what(), "Range check error");
    }
    EXPECT_THROW(sortgrid(three, 4, sortflag::columns), ERangeError);
}

TEST(sortgrid, NumbersFollowTheDecimalSeparator)
{
    const ScopedValue comma(DecimalSeparator, ',');
    // Were "1.2" still read with a point, it would stand between "0,5" and "1,5"; coming first
    // shows that the separator decides.
    GridData grid = column({"1,5", "1.2", "0,5"});
    sortgrid(grid, 1, sortflag::numeric);
    EXPECT_EQ(keys(grid), (std::vector<std::string>{"1.2", "0,5", "1,5"}));  // "1.2" reads as 0
}

TEST(findingrid, SearchesFromTheCursorWithoutWrapping)
{
    // The search begins beyond the current row: with Row on 3, which matches "ab", a further
    // search down finds nothing. Case is ignored unless asked for, and part of a cell is enough,
    // as in "xaby". With wholegrid the search starts from the top whatever Row is, and so returns
    // to row 1.
    GridData grid = column({"xaby", "none", "AB"});
    grid.Row = 2;
    grid.Col = 1;
    EXPECT_TRUE(findingrid(grid, "ab", 0));
    EXPECT_EQ(grid.Row, 3);
    EXPECT_FALSE(findingrid(grid, "ab", 0));  // no wrap to row 1
    EXPECT_FALSE(findingrid(grid, "aB", findflag::casesensitive | findflag::wholegrid | findflag::upwards));
    EXPECT_TRUE(findingrid(grid, "ab", findflag::wholegrid));
    EXPECT_EQ(grid.Row, 1);
    grid.Row = 3;
    EXPECT_TRUE(findingrid(grid, "AB", findflag::upwards));
    EXPECT_EQ(grid.Row, 1);
}

TEST(findingrid, ReadsTheCurrentColumnOrTheWholeRow)
{
    GridData grid = column({"x", "y"});
    // column() has already put "key" over column 1, the one searched, so the failed search below
    // shows that the header row is left out even with wholegrid.
    grid.Cells[0][0] = "key";  // the header is never searched
    grid.Row = 0;
    grid.Col = 1;
    EXPECT_FALSE(findingrid(grid, "2", 0));  // "2" stands in column 0 only
    EXPECT_FALSE(findingrid(grid, "key", findflag::wholegrid));
    grid.RowSelect = true;
    EXPECT_TRUE(findingrid(grid, "2", 0));
    EXPECT_EQ(grid.Row, 2);
}

TEST(statuspanelat, CountsPanelWidthsFromTheLeft)
{
    // Panel 0 ends before 50, where panel 1 begins, and a place beyond the last width still
    // belongs to the last panel. The second number must lie strictly between 0 and the third: 0
    // and 20 both give -1.
    const std::vector<int> widths{50, 100};
    EXPECT_EQ(statuspanelat(10, 5, 20, true, widths), 0);
    EXPECT_EQ(statuspanelat(50, 5, 20, true, widths), 1);
    EXPECT_EQ(statuspanelat(900, 5, 20, true, widths), 1);
    EXPECT_EQ(statuspanelat(10, 0, 20, true, widths), -1);
    EXPECT_EQ(statuspanelat(10, 20, 20, true, widths), -1);
    EXPECT_EQ(statuspanelat(10, 5, 20, false, widths), -1);
}

TEST(guidtostr, TextFormsAndTheNullGuid)
{
    EXPECT_EQ(guidtostr(nullguid()), "");
    EXPECT_TRUE(isnullguid(strtoguid("")));
    const std::string text = "0123ABCD-4567-89EF-0A1B-2C3D4E5F6071";
    const Guid guid = strtoguid(text);
    // The first and last bytes follow the text from left to right, 01 first and 71 last. Small
    // letters are read too, but written back as capitals.
    EXPECT_EQ(guid.bytes[0], 0x01);
    EXPECT_EQ(guid.bytes[15], 0x71);
    EXPECT_EQ(guidtostr(guid), text);
    EXPECT_EQ(strtoguid("0123abcd-4567-89ef-0a1b-2c3d4e5f6071"), guid);
    // In turn: braces, one digit too few, a wrong separator, and a letter that is no hexadecimal
    // digit.
    for (const char* bad : {"{0123ABCD-4567-89EF-0A1B-2C3D4E5F6071}", "0123ABCD-4567-89EF-0A1B-2C3D4E5F607",
                            "0123ABCD+4567-89EF-0A1B-2C3D4E5F6071", "0123ABCG-4567-89EF-0A1B-2C3D4E5F6071"}) {
        SCOPED_TRACE(bad);
        try {
            strtoguid(bad);
            FAIL();
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.what(), "'" + std::string(bad) + "' is not a valid GUID value");
        }
    }
}

TEST(newguid, GivesDistinctWellFormedGuids)
{
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string text = guidtostr(newguid());
        // 32 digits and 4 hyphens. The next line matters for its parsing: strtoguid throws on text
        // that is not well formed.
        ASSERT_EQ(text.size(), 36u);
        EXPECT_EQ(strtoguid(text), strtoguid(text));
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(columnkind, TellsNumbersUnitsAndLabelsFromText)
{
    struct Case {
        std::vector<std::string> cells;   // heading first
        ColumnKind kind;
    };
    // One cell that does not fit makes the whole column text, as "Total" does beside "12". Empty
    // cells and "undefined" are allowed among numbers, and "-" among labels, but neither empty
    // cells nor dashes alone settle a kind. Stars need a blank before them and number three at
    // most.
    const Case cases[] = {
        {{"Value", "0.000451", "-1.23E-5", "123456.7", "", "undefined"}, ColumnKind::number},
        {{"Value", "+", "-", "0"}, ColumnKind::number},   // signs under 0 digits
        // p-values with their significance stars: still a column of numbers
        {{"P-value", "0.0305 *", "0.16", "1E-4 ***", "-"}, ColumnKind::number},
        {{"Value", "0.16 ****"}, ColumnKind::text},
        {{"Value", "0.16 "}, ColumnKind::text},
        {{"Value", "a ***"}, ColumnKind::text},
        {{"Unit", "kg CO2 eq", "mol H+ eq"}, ColumnKind::unit},
        {{"Label", "[P20000]", "[P1234b]", "[A-2]", "-"}, ColumnKind::label},
        {{"Label", "-", "-"}, ColumnKind::text},   // no item at all
        {{"Name", "Total", "12"}, ColumnKind::text},
        {{"Value", "1.2.3"}, ColumnKind::text},
        {{"Value", "1E"}, ColumnKind::text},
        {{"Label", "[p1]"}, ColumnKind::text},
        {{"Empty", "", ""}, ColumnKind::text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells[1]);
        // Row 0 is the heading, so the reading starts at row 1; the count passed includes the
        // heading.
        EXPECT_EQ(columnkind(static_cast<int>(c.cells.size()), 1,
                             [&c](int row) { return c.cells[static_cast<std::size_t>(row)]; }),
                  c.kind);
    }
}

TEST(sharecolumnwidths, TextColumnsGiveUpWidthOnlyWhereThatBringsEveryColumnIntoView)
{
    struct Case {
        const char* name;
        std::vector<ColumnSpan> columns;
        int available;
        int spare;
        std::vector<int> widths;
    };
    // Each pair is the width a column wants and the least it accepts; equal numbers make a column
    // that never gives way. In the first case 300 - 40 - 64 leaves 196 for column 1. Where even
    // the least widths do not fit, as 100 + 70 in 150, the wanted widths come back unchanged
    // instead of squeezed ones.
    const Case cases[] = {
        {"room left goes to the name column", {{40, 40}, {100, 50}, {64, 64}}, 300, 1, {40, 196, 64}},
        {"room left stays where there is no name column", {{40, 40}, {100, 50}}, 300, -1, {40, 100}},
        // 2 x 210 + 210 + 70 = 700: the three texts level down to 210, the number keeps its 70
        {"the widest texts give way to the number", {{300, 60}, {300, 60}, {250, 80}, {70, 70}}, 700, 0,
         {210, 210, 210, 70}},
        // one pixel more than the common width fills goes to the name column
        {"the pixel the level leaves", {{300, 60}, {300, 60}, {250, 80}, {70, 70}}, 701, 0, {211, 210, 210, 70}},
        // 50 + 180 + 70 = 300: a text narrower than the level keeps its own width
        {"a narrow text keeps its width", {{50, 40}, {400, 60}, {70, 70}}, 300, 1, {50, 180, 70}},
        // 20 + 60 + 70 = 150: down to their least widths, no further
        {"down to the least widths", {{300, 20}, {300, 60}, {70, 70}}, 150, 0, {20, 60, 70}},
        {"a view too narrow even so scrolls", {{300, 100}, {70, 70}}, 150, 0, {300, 70}},
        {"no columns", {}, 100, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sharecolumnwidths(c.columns, c.available, c.spare), c.widths);
    }
}

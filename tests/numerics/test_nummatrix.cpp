/*
 * Checks the matrix classes in three storage forms, dense (1), index map (2) and coordinate list
 * (3), for equal elements and refusals and, in the sparse forms, exact list positions and
 * capacities. Matrices are built by inform or grownin, filled, changed, and read back as a Grid of
 * the used area. Hand-worked tests stand beside random or scripted sequences, which run on several
 * forms at once or next to ListModel, a slow literal model of the value lists. Indices count from
 * 1, and a form must be chosen before anything is used.
 */
#include "numerics/nummatrix.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {
using Grid = std::vector<std::vector<long double>>;

constexpr std::uint8_t allforms[] = {1, 2, 3};
const long double nanvalue = std::numeric_limits<long double>::quiet_NaN();
const long double infinity = std::numeric_limits<long double>::infinity();

// The form is set straight after construction because setstorageform refuses a matrix that already
// has a used size. The declared size is fixed, so writes beyond it throw ERangeError.
Tnummatrix inform(std::uint8_t form, std::uint32_t r, std::uint32_t c)
{
    Tnummatrix m(r, c);
    m.setstorageform(form);
    return m;
}

// Starts with 5 declared columns and raises the declared size when a write goes beyond it.
Tnummatrix grownin(std::uint8_t form)
{
    Tnummatrix m = Tnummatrix::createempty();
    m.setstorageform(form);
    return m;
}

// The used area as read through getelement.
Grid grid(const Tnummatrix& m)
{
    // Sized by the used area and not the declared one, since getelement throws beyond the used
    // size. Comparing two grids therefore compares used sizes as well as elements once there is a
    // row.
    Grid g(m.usedrows, std::vector<long double>(m.usedcolumns));
    for (std::uint32_t i = 1; i <= m.usedrows; ++i)
        for (std::uint32_t j = 1; j <= m.usedcolumns; ++j) g[i - 1][j - 1] = m.getelement(i, j);
    return g;
}

// Writes row by row and includes the zeros: a zero leaves no entry in the sparse forms but still
// extends the used size. In an empty matrix the entries get their list positions in row order.
void fill(Tnummatrix& m, const Grid& g)
{
    for (std::uint32_t i = 1; i <= g.size(); ++i)
        for (std::uint32_t j = 1; j <= g[i - 1].size(); ++j) m.setelement(i, j, g[i - 1][j - 1]);
}

using Entry = std::tuple<std::uint32_t, std::uint32_t, long double>;
}  // namespace

TEST(Tnummatrix, RemovingAnEntryMovesTheLastIntoItsPlaceOrClosesRanks)
{
    struct Case { std::uint8_t form; std::uint32_t pos12, pos21; };
    // Index map: the entry of (2,1), last of three, fills the hole at position 1.
    // Coordinate list: the entries behind the removed one move down one place.
    for (const Case c : {Case{2, 2, 1}, Case{3, 1, 2}}) {
        SCOPED_TRACE(int(c.form));
        Tnummatrix m = inform(c.form, 5, 5);
        m.setelement(1, 1, 1);
        m.setelement(1, 2, 2);
        m.setelement(2, 1, 3);
        // Writing the default value is how an entry is removed. The places 1, 2, 3 of (1,1),
        // (1,2), (2,1) then become none, 2, 1 in form 2 and none, 1, 2 in form 3, while the used
        // size stays 2 by 2.
        m.setelement(1, 1, 0);
        EXPECT_EQ(m.entrycount, 2u);
        EXPECT_EQ(m.entryposition(1, 2), c.pos12);
        EXPECT_EQ(m.entryposition(2, 1), c.pos21);
        EXPECT_EQ(m.entryposition(1, 1), 0u);
        EXPECT_EQ(grid(m), (Grid{{0, 2}, {3, 0}}));
    }
}

// A zero stores nothing but must count towards the used size: one write at (3,4) gives 3 rows and
// 4 columns of zeros with an entry count of 0.
TEST(Tnummatrix, WritingTheDefaultExtendsTheUsedSizeInEveryForm)
{
    for (std::uint8_t form : allforms) {
        SCOPED_TRACE(int(form));
        Tnummatrix m = inform(form, 5, 5);
        m.setelement(3, 4, 0);
        EXPECT_EQ(m.usedrows, 3u);
        EXPECT_EQ(m.usedcolumns, 4u);
        EXPECT_EQ(m.countnonzero(), 0u);
        EXPECT_EQ(m.entrycount, 0u);
        EXPECT_EQ(grid(m), Grid(3, std::vector<long double>(4, 0)));
    }
}

// Capacity is raised only when a new entry finds the list full, so the tenth write leaves it at 10
// and the eleventh makes it 10 + 5 = 15. The removal leaves 10 entries in 15 places, exactly five
// spare, and the capacity drops to the entry count.
TEST(Tnummatrix, ListCapacityGrowsByFiveWhenFullAndShrinksOnceFiveAreSpare)
{
    for (std::uint8_t form : {2, 3}) {
        SCOPED_TRACE(int(form));
        Tnummatrix m = inform(form, 20, 20);
        EXPECT_EQ(m.listcapacity, 10u);
        for (std::uint32_t k = 1; k <= 10; ++k) m.setelement(k, k, k);
        EXPECT_EQ(m.listcapacity, 10u);
        m.setelement(11, 11, 11);
        EXPECT_EQ(m.listcapacity, 15u);
        m.setelement(4, 4, 0);
        EXPECT_EQ(m.listcapacity, 10u);
        EXPECT_EQ(m.entrycount, 10u);
        m.clear();   // the list capacity stays
        EXPECT_EQ(m.listcapacity, 10u);
        EXPECT_EQ(m.entrycount, 0u);
    }
}

TEST(Tnummatrix, StorageFormIsChosenOnlyWhileNothingIsUsed)
{
    Tnummatrix m(4, 4);
    // Rows without columns already count as used, so this size with no element in it is enough to
    // block a change of form until clear is called.
    m.setsize(3, 0);
    EXPECT_EQ(m.usedrows, 3u);
    EXPECT_EQ(m.usedcolumns, 0u);
    try {
        m.setstorageform(2);
        ADD_FAILURE() << "form changed on a used matrix";
    } catch (const EMethodNotAvailable& e) {
        EXPECT_STREQ(e.what(), "Method not available");
    }
    EXPECT_EQ(m.storageform, 1);
    m.clear();
    m.setstorageform(2);
    EXPECT_EQ(m.storageform, 2);
    EXPECT_EQ(m.listcapacity, 10u);
    EXPECT_THROW(m.setstorageform(4), EInvalidArgument);
}

TEST(Tnummatrix, ReadsStopAtTheUsedSizeWritesAtTheDeclaredSize)
{
    for (std::uint8_t form : allforms) {
        SCOPED_TRACE(int(form));
        Tnummatrix m = inform(form, 5, 5);
        m.setelement(1, 1, 4);
        // Cell (2,2) lies inside the declared 5 by 5 but outside the used 1 by 1, so reading it
        // throws. The write to the same cell below succeeds and brings (1,2) and (2,1) into the
        // used area as zeros.
        EXPECT_THROW(m.getelement(2, 2), ERangeError);
        EXPECT_THROW(m.getelement(0, 1), ERangeError);
        EXPECT_THROW(m.setelement(6, 1, 1), ERangeError);
        EXPECT_THROW(m.setelement(1, 0, 1), ERangeError);
        m.setelement(2, 2, 5);
        EXPECT_EQ(grid(m), (Grid{{4, 0}, {0, 5}}));
        EXPECT_EQ(m.maxrows(), 5u);
    }
}

TEST(Tnummatrix, StaleValuesOutsideTheUsedAreaNeverReappear)
{
    // Dense stores keep old values beyond a shrunk used area; growing again must reset them.
    for (std::uint8_t form : allforms) {
        SCOPED_TRACE(int(form));
        Tnummatrix m = inform(form, 4, 4);
        // The two deletions leave 2 by 2 in use, and the write at (3,3) takes the used size back
        // to 3 by 3. The cells that held 3, 6, 7 and 8 must then read 0 and not their old values.
        fill(m, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
        m.deleterow(3);
        m.deletecolumn(3);
        m.setelement(3, 3, 1);
        EXPECT_EQ(grid(m), (Grid{{1, 2, 0}, {4, 5, 0}, {0, 0, 1}}));
        m.clear();
        m.setelement(2, 2, 1);
        EXPECT_EQ(grid(m), (Grid{{0, 0}, {0, 1}}));
    }
}

TEST(Tnummatrix, AutoGrowRaisesTheDeclaredSizeExactly)
{
    for (std::uint8_t form : allforms) {
        SCOPED_TRACE(int(form));
        Tnummatrix m = grownin(form);
        m.setelement(7, 2, 1);
        EXPECT_EQ(m.rows, 7u);
        EXPECT_EQ(m.columns, 5u);
        EXPECT_EQ(m.usedrows, 7u);
        EXPECT_EQ(m.usedcolumns, 2u);
        EXPECT_EQ(m.maxcolumns(), 2147483647u);
        // Column by column beyond the declared size: every earlier value survives.
        for (std::uint32_t j = 6; j <= 40; ++j) m.setelement(j % 7 + 1, j, j);
        EXPECT_EQ(m.columns, 40u);
        EXPECT_EQ(m.getelement(7, 2), 1);
        for (std::uint32_t j = 6; j <= 40; ++j) ASSERT_EQ(m.getelement(j % 7 + 1, j), j);
        // Columns 6 to 40 gave 35 entries and the one at (7,2) makes 36. The rows j % 7 + 1 run
        // from 1 to 7, so only the columns had to grow.
        EXPECT_EQ(m.countnonzero(), 36u);
    }
}

TEST(Tnummatrix, InsertIntoAFullFixedMatrixFailsUntilARowIsDeleted)
{
    for (std::uint8_t form : allforms) {
        SCOPED_TRACE(int(form));
        Tnummatrix m = inform(form, 3, 3);
        fill(m, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
        // Row 1 and column 4, which is used + 1, are valid places for an insert; these two throw
        // for lack of a spare declared line. Deleting row 2 frees one, and the highest valid place
        // is then used + 1 = 3, so 4 is refused for its position.
        EXPECT_THROW(m.insertrow(1), ERangeError);
        EXPECT_THROW(m.insertcolumn(4), ERangeError);
        m.deleterow(2);
        EXPECT_THROW(m.insertrow(4), ERangeError);   // beyond used + 1
        m.insertrow(1);
        EXPECT_EQ(grid(m), (Grid{{0, 0, 0}, {1, 2, 3}, {7, 8, 9}}));
        m.deletecolumn(1);
        m.insertcolumn(3);   // used + 1 appends
        EXPECT_EQ(grid(m), (Grid{{0, 0, 0}, {2, 3, 0}, {8, 9, 0}}));
    }
}

// With the last used row or column gone the other count falls to 0 as well, so the form may be
// chosen again. Deleting a row from an empty matrix does nothing, even for row 5, but an index
// beyond the used lines of a filled one throws.
TEST(Tnummatrix, DeletingTheOnlyRowOrColumnEmptiesTheMatrix)
{
    for (std::uint8_t form : allforms) {
        SCOPED_TRACE(int(form));
        Tnummatrix rowwise = inform(form, 3, 3);
        fill(rowwise, {{1, 2, 3}});
        rowwise.deleterow(1);
        EXPECT_EQ(rowwise.usedrows, 0u);
        EXPECT_EQ(rowwise.usedcolumns, 0u);
        EXPECT_EQ(rowwise.countnonzero(), 0u);
        EXPECT_NO_THROW(rowwise.deleterow(5));   // nothing to delete
        EXPECT_NO_THROW(rowwise.setstorageform(form == 1 ? 2 : 1));

        Tnummatrix columnwise = inform(form, 3, 3);
        fill(columnwise, {{1}, {2}});
        EXPECT_THROW(columnwise.deletecolumn(2), ERangeError);
        columnwise.deletecolumn(1);
        EXPECT_EQ(columnwise.usedrows, 0u);
        EXPECT_EQ(columnwise.usedcolumns, 0u);
    }
}

TEST(Tnummatrix, MoveAndSwapRowsAndColumns)
{
    const Grid abc = {{1, 0}, {0, 2}, {3, 3}};   // rows A, B, C
    // Each case starts from the rows A, B, C. A move shifts the lines between, so moverow 1 3
    // gives B, C, A, where swaprows 1 3 gives C, B, A. With only two columns a move and a swap
    // come to the same.
    struct Case { const char* what; void (*op)(Tnummatrix&); Grid expected; };
    const Case cases[] = {
        {"moverow 1 3", [](Tnummatrix& m) { m.moverow(1, 3); }, {{0, 2}, {3, 3}, {1, 0}}},
        {"moverow 3 1", [](Tnummatrix& m) { m.moverow(3, 1); }, {{3, 3}, {1, 0}, {0, 2}}},
        {"swaprows 1 3", [](Tnummatrix& m) { m.swaprows(1, 3); }, {{3, 3}, {0, 2}, {1, 0}}},
        {"moverow 2 2", [](Tnummatrix& m) { m.moverow(2, 2); }, abc},
        {"movecolumn 1 2", [](Tnummatrix& m) { m.movecolumn(1, 2); }, {{0, 1}, {2, 0}, {3, 3}}},
        {"swapcolumns 2 1", [](Tnummatrix& m) { m.swapcolumns(2, 1); }, {{0, 1}, {2, 0}, {3, 3}}},
    };
    for (std::uint8_t form : allforms) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " in form " + std::to_string(form));
            Tnummatrix m = inform(form, 3, 2);
            fill(m, abc);
            c.op(m);
            EXPECT_EQ(grid(m), c.expected);
            EXPECT_EQ(m.countnonzero(), 4u);
        }
        Tnummatrix m = inform(form, 3, 2);
        fill(m, abc);
        EXPECT_THROW(m.moverow(1, 4), ERangeError);
        EXPECT_THROW(m.swaprows(0, 1), ERangeError);
        EXPECT_THROW(m.movecolumn(3, 1), ERangeError);
        EXPECT_THROW(m.swapcolumns(1, 3), ERangeError);
        EXPECT_EQ(grid(m), abc);
    }
}

// Cells (1,1) and (1,2) end at 0 and lose their entries. Cell (2,1) becomes NaN by setelement and
// counts as non-zero, while (2,2) keeps its 4, because adding NaN or multiplying by it leaves an
// element as it is. That makes two entries.
TEST(Tnummatrix, CancellingWritesRemoveSparseEntries)
{
    for (std::uint8_t form : allforms) {
        SCOPED_TRACE(int(form));
        Tnummatrix m = inform(form, 2, 2);
        fill(m, {{infinity, 2}, {3, 4}});
        m.multiplyelement(1, 1, 0);   // no multiplication: infinity times 0 would be NaN
        m.addtoelement(1, 2, -2);     // the sum is exactly 0
        m.setelement(2, 1, nanvalue);   // a NaN is a value: every form keeps it
        m.multiplyelement(2, 2, 1);
        m.addtoelement(2, 2, nanvalue);
        m.multiplyelement(2, 2, nanvalue);
        EXPECT_EQ(m.getelement(1, 1), 0);
        EXPECT_EQ(m.getelement(1, 2), 0);
        EXPECT_EQ(m.getelement(2, 2), 4);
        EXPECT_TRUE(m.iszero(1, 2));
        EXPECT_TRUE(m.isnonzero(2, 2));
        EXPECT_TRUE(std::isnan(m.getelement(2, 1)));
        EXPECT_TRUE(m.isnonzero(2, 1));
        if (form != 1) {
            EXPECT_EQ(m.entrycount, 2u);
        }
        EXPECT_EQ(m.countnonzero(), 2u);
        m.setelement(2, 1, 0);
        m.addtoelement(1, 1, 0.5L);   // an absent sparse cell takes the amount
        m.multiplyelement(2, 2, 2);
        EXPECT_EQ(m.getelement(1, 1), 0.5L);
        EXPECT_EQ(m.getelement(2, 2), 8);
        EXPECT_THROW(m.addtoelement(3, 1, 1), ERangeError);
        EXPECT_THROW(m.multiplyelement(1, 3, 1), ERangeError);
    }
}

// An unused matrix, whose area is 0, has density 1. The 7 at (2,2) fills 1 of 4 used cells; the
// zero at (3,3) widens the area to 9 cells without adding an element, giving 1/9.
TEST(Tnummatrix, DensityIsNonZeroElementsOverTheUsedArea)
{
    for (std::uint8_t form : allforms) {
        SCOPED_TRACE(int(form));
        Tnummatrix m = inform(form, 3, 3);
        EXPECT_EQ(m.density(), 1.0f);
        m.setelement(2, 2, 7);
        EXPECT_EQ(m.density(), 0.25f);
        m.setelement(3, 3, 0);
        EXPECT_EQ(m.density(), 1.0f / 9.0f);
    }
}

TEST(Tnummatrix, SetcolumnAndGetcolumn)
{
    Tnumvector four(4);
    for (std::uint32_t i = 1; i <= 4; ++i) four.setelement(i, i);
    for (std::uint8_t form : allforms) {
        SCOPED_TRACE(int(form));
        // A matrix with no used rows takes the vector's length in every form (the sparse forms
        // once wrote nothing here).
        Tnummatrix m = inform(form, 5, 5);
        m.setcolumn(3, four);
        EXPECT_EQ(m.usedrows, 4u);
        EXPECT_EQ(m.usedcolumns, 3u);
        EXPECT_EQ(grid(m), (Grid{{0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 4}}));

        Tnumvector three(3);
        three.setsize(3);
        try {
            // Four rows are in use by now, so the length must match exactly: 3 is refused though
            // it would fit within the 5 declared rows.
            m.setcolumn(1, three);
            ADD_FAILURE() << "length 3 written into 4 used rows";
        } catch (const EInvalidArgument& e) {
            EXPECT_STREQ(e.what(), "Arrays of incompatible dimension");
        }
        EXPECT_THROW(m.setcolumn(6, four), ERangeError);
        EXPECT_THROW(m.setcolumn(0, four), ERangeError);

        Tnumvector out = Tnumvector::createempty();
        m.getcolumn(3, out);
        EXPECT_EQ(out.length, 4u);
        EXPECT_EQ(out.getelement(4), 4);
        // A column between the used and the declared ones reads as defaults, even where the
        // dense store still holds the values of a deleted column.
        m.deletecolumn(3);
        m.getcolumn(3, out);
        EXPECT_EQ(out.length, 4u);
        for (std::uint32_t i = 1; i <= 4; ++i) EXPECT_EQ(out.getelement(i), 0);
        EXPECT_THROW(m.getcolumn(6, out), ERangeError);
    }
}

TEST(Tnummatrix, SetcolumnOnAnEmptyMatrixFollowsTheDenseRule)
{
    Tnumvector two(2);
    two.setelement(2, 5);
    for (std::uint8_t form : allforms) {
        SCOPED_TRACE(int(form));
        Tnummatrix first = inform(form, 3, 3);
        first.setcolumn(1, two);
        EXPECT_EQ(grid(first), (Grid{{0}, {5}}));

        Tnummatrix longer = inform(form, 1, 3);
        EXPECT_THROW(longer.setcolumn(1, two), ERangeError);   // longer than the declared rows
        EXPECT_EQ(longer.usedrows, 0u);

        Tnummatrix grows = grownin(form);
        Tnumvector seven(7);
        seven.setelement(7, 1);
        grows.setcolumn(6, seven);
        EXPECT_EQ(grows.rows, 7u);
        EXPECT_EQ(grows.columns, 6u);
        EXPECT_EQ(grows.getelement(7, 6), 1);
    }
}

// A fixed matrix of 10 rows refuses a vector of capacity 5 even though the vector could grow, and
// leaves its length at 0. With an auto-grow matrix the vector's own setsize decides: the fixed
// vector throws ERangeError and the growing one ends with length 10.
TEST(Tnummatrix, GetcolumnChecksTheVectorAgainstAFixedMatrix)
{
    Tnummatrix m(10, 2);
    m.setsize(10, 2);
    Tnumvector small = Tnumvector::createempty();   // capacity 5, auto-grow
    EXPECT_THROW(m.getcolumn(1, small), EInvalidArgument);
    EXPECT_EQ(small.length, 0u);

    Tnummatrix grows = Tnummatrix::createempty();
    grows.setsize(10, 2);
    Tnumvector fixed(5);
    EXPECT_THROW(grows.getcolumn(1, fixed), ERangeError);   // the vector's own setsize refuses
    grows.getcolumn(1, small);
    EXPECT_EQ(small.length, 10u);
}

// The source lists its entries in the order written, (3,1), (1,6), (2,2); the copy gives the same
// cells the places 3, 1 and 2. The copy keeps the declared size but no longer grows, so row 6 is
// refused.
TEST(Tnummatrix, CreatecopyIsFixedWithTheSameFormTypeAndElements)
{
    Tnummatrix source = grownin(2);
    source.setnumtype(2);
    source.setelement(3, 1, 0.1L);
    source.setelement(1, 6, 2);
    source.setelement(2, 2, 3);
    Tnummatrix copy = Tnummatrix::createcopy(source);
    EXPECT_FALSE(copy.autogrow);
    EXPECT_EQ(copy.rows, source.rows);
    EXPECT_EQ(copy.columns, source.columns);
    EXPECT_EQ(copy.storageform, 2);
    EXPECT_EQ(copy.elementtype, 2);
    EXPECT_EQ(grid(copy), grid(source));
    // Entries are numbered in row-major order in the copy.
    EXPECT_EQ(copy.entryposition(1, 6), 1u);
    EXPECT_EQ(copy.entryposition(2, 2), 2u);
    EXPECT_EQ(copy.entryposition(3, 1), 3u);
    EXPECT_THROW(copy.setelement(6, 1, 1), ERangeError);
}

// A change of number type converts stored values and drops no entries. 1e-50 fits type 2 but
// becomes 0 in type 1, so a stored zero stays behind: the count is still 2, and isnonzero is still
// true because in these forms it goes by the entry.
TEST(Tnummatrix, NarrowingKeepsEntriesThatRoundToZero)
{
    for (std::uint8_t form : {2, 3}) {
        SCOPED_TRACE(int(form));
        Tnummatrix m = inform(form, 2, 2);
        m.setnumtype(2);
        m.setelement(1, 1, 1e-50L);
        m.setelement(2, 2, 0.5L);
        m.setnumtype(1);
        EXPECT_EQ(m.getelement(1, 1), 0);
        EXPECT_EQ(m.entrycount, 2u);
        EXPECT_EQ(m.countstoredzeros(), 1u);
        EXPECT_TRUE(m.isnonzero(1, 1));
    }
    Tnummatrix dense(2, 2);
    dense.setelement(1, 1, 0);
    EXPECT_EQ(dense.countstoredzeros(), 0u);
}

TEST(Tnummatrix, VisitorsSeeTheSameEntriesInEveryForm)
{
    const Grid g = {{0, 1, 0}, {2, 0, 3}, {0, 0, 0}};
    const std::vector<Entry> all = {{1, 2, 1}, {2, 1, 2}, {2, 3, 3}};
    for (std::uint8_t form : allforms) {
        SCOPED_TRACE(int(form));
        Tnummatrix m = inform(form, 3, 3);
        fill(m, g);
        std::vector<Entry> seen;
        auto collect = [&seen](std::uint32_t i, std::uint32_t j, long double x) { seen.emplace_back(i, j, x); };
        m.forEachEntry(collect);
        EXPECT_EQ(seen, all);
        seen.clear();
        m.forEachInRow(2, collect);
        EXPECT_EQ(seen, (std::vector<Entry>{{2, 1, 2}, {2, 3, 3}}));
        seen.clear();
        m.forEachInColumn(1, collect);
        EXPECT_EQ(seen, (std::vector<Entry>{{2, 1, 2}}));
        EXPECT_THROW(m.forEachInRow(4, collect), ERangeError);
        EXPECT_THROW(m.forEachInColumn(0, collect), ERangeError);
    }
}

TEST(Tnummatrix, SetsizeAndSetcapacity)
{
    for (std::uint8_t form : allforms) {
        SCOPED_TRACE(int(form));
        Tnummatrix m = inform(form, 4, 4);
        fill(m, {{1, 2}, {3, 4}});
        m.setsize(3, 3);
        // setsize discards the elements as well as setting the size: the four values written
        // before are gone and nine zeros remain.
        EXPECT_EQ(grid(m), Grid(3, std::vector<long double>(3, 0)));
        EXPECT_THROW(m.setsize(5, 1), ERangeError);
        EXPECT_THROW(m.setcapacity(2, 4), ERangeError);
        fill(m, {{1, 2, 3}, {4, 5, 6}});
        // Capacity may go down to the used 3 by 3 but not below it. Unlike setsize it keeps the
        // elements: the 6 at (2,3) survives this shrink and the growth to 6 by 8.
        m.setcapacity(3, 3);
        EXPECT_EQ(m.rows, 3u);
        m.setcapacity(6, 8);
        m.setelement(6, 8, 1);
        EXPECT_EQ(m.getelement(2, 3), 6);
        EXPECT_EQ(m.getelement(6, 8), 1);
        EXPECT_EQ(m.getelement(5, 1), 0);
    }
}

TEST(Tnummatrix, AutoGrowInsertRaisesTheDeclaredSizeInEveryForm)
{
    for (std::uint8_t form : allforms) {
        SCOPED_TRACE(int(form));
        Tnummatrix m = grownin(form);
        // All 5 declared rows are in use here, so the insert has to raise the declared rows
        // itself. The 9 moves from (5,2) to (6,2), and the later write at the corner (6,5) must
        // find room.
        m.setsize(5, 2);
        m.setelement(5, 2, 9);
        m.insertrow(1);
        EXPECT_EQ(m.rows, 6u);   // the coordinate list once left rows below usedrows here
        EXPECT_EQ(m.usedrows, 6u);
        m.insertcolumn(3);
        EXPECT_EQ(m.columns, 5u);   // 2 used columns of 5 declared: no growth
        EXPECT_EQ(m.getelement(6, 2), 9);
        EXPECT_NO_THROW(m.setelement(m.rows, m.columns, 1));

        // A size with no columns beyond the declared rows: the declared size follows, so the
        // first inserted column has room for every row.
        Tnummatrix tall = grownin(form);
        tall.setsize(8, 0);
        EXPECT_EQ(tall.rows, 8u);
        tall.insertcolumn(1);
        EXPECT_EQ(grid(tall), Grid(8, std::vector<long double>(1, 0)));
    }
}

namespace {
// One random operation, drawn from the used size of the matrix it will run on. Indices may
// fall outside the used area; then every form must refuse alike.
struct Step {
    std::uint32_t kind, i, j, k, l;
    long double value;
};

Step draw(std::mt19937& random, std::uint32_t r, std::uint32_t c, std::uint32_t limit)
{
    auto pick = [&random](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n) + 1; };
    Step s{};
    // Kinds 1 to 10 are line changes and arithmetic on a cell; 11 to 20 fall to the default case
    // of apply, so about half the steps are plain writes.
    s.kind = pick(20);
    // Up to r + 2, so a write may hit a used line, add the next one or skip one. The limit caps
    // the index only: an insert into an auto-grow matrix can still add a line past it.
    s.i = std::min(pick(r + 2), limit);
    s.j = std::min(pick(c + 2), limit);
    s.k = pick(r + 1);
    s.l = pick(c + 1);
    // Gives whole numbers from -4 to 4, which singles hold exactly. Zero comes up in about a third
    // of the draws, 1/4 + 3/4 * 1/9, so removals are frequent.
    s.value = pick(4) == 1 ? 0 : static_cast<long double>(pick(9)) - 5;
    return s;
}

// Takes Tnummatrix and ListModel alike, since both have these method names. A refused step is
// swallowed and should change nothing; if only one side refuses, the caller's comparison of the
// two shows the difference. Errors of another class pass through and fail the test.
template <class M> void apply(M& m, const Step& s)
{
    try {
        switch (s.kind) {
        case 1: m.insertrow(s.i); break;
        case 2: m.insertcolumn(s.j); break;
        case 3: m.deleterow(s.i); break;
        case 4: m.deletecolumn(s.j); break;
        case 5: m.moverow(s.i, s.k); break;
        case 6: m.movecolumn(s.j, s.l); break;
        case 7: m.swaprows(s.i, s.k); break;
        case 8: m.swapcolumns(s.j, s.l); break;
        case 9: m.addtoelement(s.i, s.j, s.value); break;
        case 10: m.multiplyelement(s.i, s.j, s.value); break;
        default: m.setelement(s.i, s.j, s.value); break;
        }
    } catch (const ERangeError&) {
    }
}

// A literal model of the two value lists: a full index map with "find the cell that holds the
// last position" for the index-map form, and a linear list with closing ranks for the
// coordinate-list form, each cell written one by one. Small and slow on purpose: it is what
// the compressed index must behave like.
class ListModel {
public:
    ListModel(std::uint8_t form, std::uint32_t size)
        : m_form(form), m_size(size), m_map(size, std::vector<std::uint32_t>(size, 0))
    {
    }

    std::uint32_t usedrows = 0, usedcolumns = 0, entrycount = 0, listcapacity = 10;

    // Gives the 1-based place in the value list, or 0 for no entry. Form 2 reads it from the map;
    // form 3 searches, because there the place is the list order itself and changes when an
    // earlier entry is removed.
    std::uint32_t position(std::uint32_t i, std::uint32_t j) const
    {
        if (m_form == 2) return m_map[i - 1][j - 1];
        for (std::uint32_t p = 1; p <= entrycount; ++p)
            if (m_rowlist[p - 1] == i && m_columnlist[p - 1] == j) return p;
        return 0;
    }
    long double get(std::uint32_t i, std::uint32_t j) const
    {
        const std::uint32_t p = position(i, j);
        return p == 0 ? 0 : m_values[p - 1];
    }

    void setelement(std::uint32_t i, std::uint32_t j, long double x)
    {
        if (i == 0 || j == 0 || i > m_size || j > m_size) throw ERangeError();
        store(i, j, x);
        usedrows = std::max(usedrows, i);
        usedcolumns = std::max(usedcolumns, j);
    }
    void addtoelement(std::uint32_t i, std::uint32_t j, long double x)
    {
        checkused(i, j);
        if (x != 0) store(i, j, get(i, j) + x);
    }
    void multiplyelement(std::uint32_t i, std::uint32_t j, long double x)
    {
        checkused(i, j);
        // Zero is stored without multiplying, so no product such as infinity times 0 is formed. A
        // cell without an entry is left alone by other factors.
        if (x == 0) store(i, j, 0);
        else if (x != 1 && position(i, j) != 0) store(i, j, get(i, j) * x);
    }

    void insertrow(std::uint32_t i) { insertline(0, i); }
    void insertcolumn(std::uint32_t j) { insertline(1, j); }
    void deleterow(std::uint32_t i) { deleteline(0, i); }
    void deletecolumn(std::uint32_t j) { deleteline(1, j); }
    void moverow(std::uint32_t from, std::uint32_t to) { moveline(0, from, to); }
    void movecolumn(std::uint32_t from, std::uint32_t to) { moveline(1, from, to); }
    void swaprows(std::uint32_t a, std::uint32_t b) { swaplines(0, a, b); }
    void swapcolumns(std::uint32_t a, std::uint32_t b) { swaplines(1, a, b); }

private:
    std::uint32_t& used(int axis) { return axis == 0 ? usedrows : usedcolumns; }
    // Axis 0 means rows and axis 1 columns, so each line operation is written once for both.
    // cell(1, 3, 2) is position 2 in column 3, that is row 2, column 3, and at(1, 3, 2) gives the
    // pair (2, 3).
    std::uint32_t& cell(int axis, std::uint32_t line, std::uint32_t pos)
    {
        return axis == 0 ? m_map[line - 1][pos - 1] : m_map[pos - 1][line - 1];
    }
    std::pair<std::uint32_t, std::uint32_t> at(int axis, std::uint32_t line, std::uint32_t pos)
    {
        return axis == 0 ? std::pair{line, pos} : std::pair{pos, line};
    }
    void checkused(std::uint32_t i, std::uint32_t j)
    {
        if (i == 0 || j == 0 || i > usedrows || j > usedcolumns) throw ERangeError();
    }

    // Entries are added and removed only here, so the list order and the capacity follow from the
    // sequence of calls. Overwriting keeps an entry's place, a new value goes to the end, and 0
    // removes the entry if there is one.
    void store(std::uint32_t i, std::uint32_t j, long double x)
    {
        // Rounded before the test for zero, so a value too small for a single counts as 0 and
        // leaves no entry.
        x = static_cast<float>(x);
        std::uint32_t p = position(i, j);
        if (x < 0 || x > 0) {
            if (p == 0) {
                if (entrycount >= listcapacity) listcapacity = entrycount + 5;
                m_values.push_back(x);
                m_rowlist.push_back(i);
                m_columnlist.push_back(j);
                p = ++entrycount;
                if (m_form == 2) m_map[i - 1][j - 1] = p;
            }
            m_values[p - 1] = x;
            return;
        }
        if (p == 0) return;
        if (m_form == 2) {
            // Finds the cell that points at the last place and points it at the hole, p; the last
            // value then moves to p. If the removed entry is itself the last, loop and copy change
            // nothing, and clearing its map cell is all that is left to do.
            for (auto& row : m_map)
                for (std::uint32_t& c : row)
                    if (c == entrycount) c = p;
            m_values[p - 1] = m_values[entrycount - 1];
            m_map[i - 1][j - 1] = 0;
        } else {
            m_rowlist.erase(m_rowlist.begin() + (p - 1));
            m_columnlist.erase(m_columnlist.begin() + (p - 1));
            m_values.erase(m_values.begin() + (p - 1));
        }
        if (m_form == 2) {
            m_values.pop_back();
        }
        --entrycount;
        // Works with the reduced count: 15 places with 11 entries become 10 on the first removal.
        // The starting capacity follows the same rule, so 10 places with 3 entries go to 2 after
        // one removal.
        if (listcapacity >= entrycount + 5) listcapacity = entrycount;
    }

    void insertline(int axis, std::uint32_t k)
    {
        if (k == 0 || k > used(axis) + 1 || used(axis) == m_size) throw ERangeError();
        if (m_form == 2) {
            for (std::uint32_t s = 1; s <= m_size; ++s) {
                // Runs from the end so that each line is read before it is overwritten: inserting
                // at 2 among 3 lines copies 3 to 4 and 2 to 3, then clears 2. The list places
                // travel with their cells and the value list is untouched.
                for (std::uint32_t t = used(axis) + 1; t > k; --t) cell(axis, t, s) = cell(axis, t - 1, s);
                cell(axis, k, s) = 0;
            }
        } else {
            auto& list = axis == 0 ? m_rowlist : m_columnlist;
            for (std::uint32_t& v : list)
                if (v >= k) ++v;
        }
        ++used(axis);
    }

    void deleteline(int axis, std::uint32_t k)
    {
        // Comes before the range check, so on an empty model any index is accepted and nothing
        // happens, as with Tnummatrix.
        if (used(axis) == 0) return;
        if (k == 0 || k > used(axis)) throw ERangeError();
        // Removes the line's entries one at a time in rising order. The order decides which entry
        // falls into which hole in form 2 and when the capacity shrinks, so it is part of what the
        // tests compare.
        for (std::uint32_t s = 1; s <= used(1 - axis); ++s) {
            const auto [i, j] = at(axis, k, s);
            store(i, j, 0);
        }
        if (m_form == 2) {
            // Lines after k come down by one. The last line of the map has none after it and takes
            // 0, which keeps the index inside the map.
            for (std::uint32_t s = 1; s <= m_size; ++s)
                for (std::uint32_t t = k; t <= used(axis); ++t) cell(axis, t, s) = t < m_size ? cell(axis, t + 1, s) : 0;
        } else {
            auto& list = axis == 0 ? m_rowlist : m_columnlist;
            for (std::uint32_t& v : list)
                if (v > k) --v;
        }
        // When the last line goes, the other count falls to 0 with it: deleting the only row of a
        // 1 by 3 model leaves 0 by 0.
        if (--used(axis) == 0) used(1 - axis) = 0;
    }

    void moveline(int axis, std::uint32_t from, std::uint32_t to)
    {
        if (from == 0 || to == 0 || from > used(axis) || to > used(axis)) throw ERangeError();
        for (std::uint32_t s = 1; s <= used(1 - axis); ++s) {
            if (m_form == 2) {
                // Saved first, since the shift overwrites the line that moves. Moving 1 to 3
                // copies 2 to 1 and 3 to 2, then puts the saved line at 3. Form 2 moves only
                // places in the map; the values keep their order in the list.
                const std::uint32_t moving = cell(axis, from, s);
                if (to < from)
                    for (std::uint32_t t = from; t > to; --t) cell(axis, t, s) = cell(axis, t - 1, s);
                else
                    for (std::uint32_t t = from; t < to; ++t) cell(axis, t, s) = cell(axis, t + 1, s);
                cell(axis, to, s) = moving;
                continue;
            }
            const auto [fi, fj] = at(axis, from, s);
            const long double moving = get(fi, fj);
            if (to < from) {
                for (std::uint32_t t = from; t > to; --t) {
                    const auto [si, sj] = at(axis, t - 1, s);
                    const auto [di, dj] = at(axis, t, s);
                    // Form 3 moves values through store instead of places. A value that reaches an
                    // empty cell is appended to the list and a 0 removes the entry there, so the
                    // resulting list order depends on the exact order of these steps.
                    store(di, dj, get(si, sj));
                }
            } else {
                for (std::uint32_t t = from; t < to; ++t) {
                    const auto [si, sj] = at(axis, t + 1, s);
                    const auto [di, dj] = at(axis, t, s);
                    store(di, dj, get(si, sj));
                }
            }
            const auto [ti, tj] = at(axis, to, s);
            store(ti, tj, moving);
        }
    }

    void swaplines(int axis, std::uint32_t a, std::uint32_t b)
    {
        if (a == 0 || b == 0 || a > used(axis) || b > used(axis)) throw ERangeError();
        if (a == b) return;
        for (std::uint32_t s = 1; s <= used(1 - axis); ++s) {
            if (m_form == 2) {
                std::swap(cell(axis, a, s), cell(axis, b, s));
                continue;
            }
            const auto [ai, aj] = at(axis, a, s);
            const auto [bi, bj] = at(axis, b, s);
            // Both values are read before either is stored. If a holds 5 and b nothing, the first
            // store removes a's entry and the second appends one for b at the end, so swapping
            // back need not restore the old list order.
            const long double va = get(ai, aj), vb = get(bi, bj);
            store(ai, aj, vb);
            store(bi, bj, va);
        }
    }

    std::uint8_t m_form;
    std::uint32_t m_size;
    // Holds the 1-based list place of each entry, by row and column, and 0 where there is none;
    // form 3 makes no use of it.
    std::vector<std::vector<std::uint32_t>> m_map;
    std::vector<long double> m_values;
    std::vector<std::uint32_t> m_rowlist, m_columnlist;   // form 2 keeps them only to append
};
}  // namespace

// The same sequence of writes, inserts, deletes, moves and swaps on all three forms must
// leave every element equal; dense storage stands as the reference.
TEST(Tnummatrix, AllFormsAgreeAfterTheSameMixedSequence)
{
    std::mt19937 random(20261214);
    Tnummatrix forms[3] = {grownin(1), grownin(2), grownin(3)};
    for (int step = 0; step < 4000; ++step) {
        // Drawn once from the dense matrix and given to all three: their used sizes agreed after
        // the step before, so the indices mean the same in each.
        const Step s = draw(random, forms[0].usedrows, forms[0].usedcolumns, 15);
        for (Tnummatrix& m : forms) apply(m, s);
        ASSERT_LE(forms[0].usedrows, forms[0].rows) << step;
        ASSERT_LE(forms[0].usedcolumns, forms[0].columns) << step;
        for (const Tnummatrix* m : {&forms[1], &forms[2]}) {
            ASSERT_EQ(grid(*m), grid(forms[0])) << "step " << step << " form " << int(m->storageform);
            ASSERT_EQ(m->countnonzero(), forms[0].countnonzero()) << step;
            ASSERT_LE(m->usedrows, m->rows) << step;
            ASSERT_LE(m->usedcolumns, m->columns) << step;
        }
    }
}

// The compressed index must give every entry the list position, and the list the capacity,
// that the literal value lists give after the same sequence.
TEST(Tnummatrix, SparseListsKeepTheirPositionsAndCapacityThroughAMixedSequence)
{
    constexpr std::uint32_t size = 16;
    for (std::uint8_t form : {2, 3}) {
        SCOPED_TRACE(int(form));
        std::mt19937 random(form * 7919u);
        Tnummatrix m = inform(form, size, size);
        ListModel model(form, size);
        for (int step = 0; step < 3000; ++step) {
            const Step s = draw(random, m.usedrows, m.usedcolumns, size);
            apply(m, s);
            apply(model, s);
            ASSERT_EQ(m.usedrows, model.usedrows) << step;
            ASSERT_EQ(m.usedcolumns, model.usedcolumns) << step;
            ASSERT_EQ(m.entrycount, model.entrycount) << step;
            ASSERT_EQ(m.listcapacity, model.listcapacity) << step;
            for (std::uint32_t i = 1; i <= m.usedrows; ++i)
                for (std::uint32_t j = 1; j <= m.usedcolumns; ++j) {
                    ASSERT_EQ(m.getelement(i, j), model.get(i, j)) << step << " at " << i << "," << j;
                    ASSERT_EQ(m.entryposition(i, j), model.position(i, j)) << step << " at " << i << "," << j;
                }
        }
        // Many removals from a full list: the coordinate list squeezes out its holes in bulk.
        Tnummatrix full = inform(form, size, size);
        ListModel fullmodel(form, size);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> cells;
        for (std::uint32_t i = 1; i <= size; ++i)
            for (std::uint32_t j = 1; j <= size; ++j) {
                full.setelement(i, j, i * 100 + j);
                fullmodel.setelement(i, j, i * 100 + j);
                cells.emplace_back(i, j);
            }
        std::shuffle(cells.begin(), cells.end(), random);
        // Of 256 entries 236 are removed and 20 stay. Filling took the capacity to 260; the first
        // removal leaves 255 entries with five places spare, so it drops to 255 at once, and again
        // after each further five removals.
        cells.resize(cells.size() - 20);
        for (const auto& [ri, rj] : cells) {
            full.setelement(ri, rj, 0);
            fullmodel.setelement(ri, rj, 0);
            ASSERT_EQ(full.listcapacity, fullmodel.listcapacity);
            for (std::uint32_t i = 1; i <= size; ++i)
                for (std::uint32_t j = 1; j <= size; ++j)
                    ASSERT_EQ(full.entryposition(i, j), fullmodel.position(i, j)) << i << "," << j;
        }
        EXPECT_EQ(full.entrycount, 20u);
    }
}

// Deleting a set of rows or columns at once must leave exactly what deleting them one by one
// from the last leaves: values, used size, and in the sparse forms every entry's list position
// and the list capacity, also when the coordinate list squeezes out its holes on the way.
TEST(Tnummatrix, DeletingLinesAtOnceEqualsDeletingThemFromTheLast)
{
    constexpr std::uint32_t size = 40;
    for (std::uint8_t form : allforms)
        for (const bool rows : {true, false}) {
            SCOPED_TRACE(std::to_string(form) + (rows ? " rows" : " columns"));
            std::mt19937 random(form * 31u + (rows ? 1u : 2u));
            Tnummatrix batch = inform(form, size, size);
            Tnummatrix single = inform(form, size, size);
            for (std::uint32_t i = 1; i <= size; ++i)
                for (std::uint32_t j = 1; j <= size; ++j)
                    if (random() % 3 == 0) {
                        batch.setelement(i, j, i * 100 + j);
                        single.setelement(i, j, i * 100 + j);
                    }
            std::vector<std::uint32_t> lines;
            for (std::uint32_t k = 1; k <= size; ++k)
                if (k == 1 || k == size || random() % 2 == 0) lines.push_back(k);
            rows ? batch.deleterows(lines) : batch.deletecolumns(lines);
            // Goes from the last to the first because each deletion renumbers the lines behind it;
            // in rising order the later numbers would no longer fit.
            for (auto k = lines.rbegin(); k != lines.rend(); ++k) rows ? single.deleterow(*k) : single.deletecolumn(*k);
            ASSERT_EQ(batch.usedrows, single.usedrows);
            ASSERT_EQ(batch.usedcolumns, single.usedcolumns);
            EXPECT_EQ(grid(batch), grid(single));
            EXPECT_EQ(batch.entrycount, single.entrycount);
            EXPECT_EQ(batch.listcapacity, single.listcapacity);
            for (std::uint32_t i = 1; i <= batch.usedrows; ++i)
                for (std::uint32_t j = 1; j <= batch.usedcolumns; ++j)
                    ASSERT_EQ(batch.entryposition(i, j), single.entryposition(i, j)) << i << "," << j;
            // Visitors see the renumbered lines.
            std::vector<Entry> seen, expected;
            batch.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double v) { seen.emplace_back(i, j, v); });
            single.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double v) { expected.emplace_back(i, j, v); });
            EXPECT_EQ(seen, expected);
        }
}

TEST(Tnummatrix, DeletingLinesAtOnceChecksEveryLineFirst)
{
    for (std::uint8_t form : allforms) {
        SCOPED_TRACE(int(form));
        Tnummatrix m = inform(form, 3, 3);
        fill(m, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
        for (const std::vector<std::uint32_t>& bad : std::vector<std::vector<std::uint32_t>>{{0}, {1, 4}, {2, 1}, {2, 2}}) {
            EXPECT_THROW(m.deleterows(bad), ERangeError);
            EXPECT_EQ(grid(m), (Grid{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
        }
        m.deletecolumns({1, 3});
        EXPECT_EQ(grid(m), (Grid{{2}, {5}, {8}}));
        m.deleterows({1, 2, 3});   // every row: the matrix is empty
        EXPECT_EQ(m.usedrows, 0u);
        EXPECT_EQ(m.usedcolumns, 0u);
        EXPECT_NO_THROW(m.deleterows({5}));   // nothing to delete
    }
}

// Memory of the sparse forms follows the entries: a 20,000 x 20,000 matrix (1.6 GB dense)
// with 250,000 entries must stay far below that, and choosing the form allocates nothing dense.
TEST(Tnummatrix, SparseFormsUseMemoryInProportionToTheirEntries)
{
    constexpr std::uint32_t n = 20000;
    for (std::uint8_t form : {2, 3}) {
        SCOPED_TRACE(int(form));
        const auto before = mallinfo2().uordblks;
        Tnummatrix m(n, n);
        // Has to come before setsize, which puts all rows and columns in use and would so block
        // the choice of a form.
        m.setstorageform(form);
        m.setsize(n, n);
        EXPECT_LT(mallinfo2().uordblks - before, 1u << 20);
        // The cells drawn may repeat, and a repeat only overwrites, so the loop below counts
        // entries and not draws.
        std::mt19937 random(7);
        while (m.entrycount < 250000) m.storeelement(random() % n + 1, random() % n + 1, 1.5L);
        EXPECT_LT(mallinfo2().uordblks - before, 50u << 20);
        EXPECT_EQ(m.countnonzero(), 250000u);
    }
}

// 2147483647 + 1 must wrap to -2147483648, spelled -2147483647 - 1 because the literal 2147483648
// does not fit an int. Cell (2,2) is declared but outside the used 1 by 1, so adding there throws.
TEST(Tintmatrix, AddWrapsAndTheFormIsAlwaysDense)
{
    Tintmatrix m(2, 2);
    m.setelement(1, 1, 2147483647);
    m.addtoelement(1, 1, 1);
    EXPECT_EQ(m.getelement(1, 1), -2147483647 - 1);
    EXPECT_THROW(m.addtoelement(2, 2, 1), ERangeError);
    EXPECT_EQ(m.storageform, 1);
    EXPECT_FALSE(m.autogrow);
}

// The 0 at (1,1) makes no entry. Moving row 2 to 1 pushes the old row 1 down, so the 7 is then at
// (1,2) and (2,2) reads 0.
TEST(Tcountmatrix, SparseFormsStoreOnlyNonZeroCounts)
{
    Tcountmatrix m(3, 3);
    m.setstorageform(3);
    m.setelement(2, 2, 7);
    m.setelement(1, 1, 0);
    EXPECT_EQ(m.entrycount, 1u);
    m.moverow(2, 1);
    EXPECT_EQ(m.getelement(1, 2), 7u);
    EXPECT_EQ(m.getelement(2, 2), 0u);
}

// The empty text plays the part that 0 has for numbers: writing it removes the entry, and the cell
// still reads as empty because it stays inside the used 2 by 7. The write in column 7 raised the
// declared columns to 7.
TEST(Tstrmatrix, TheEmptyTextRemovesAnEntry)
{
    Tstrmatrix m = Tstrmatrix::createempty();
    m.setstorageform(2);
    m.setelement(2, 7, "comment");
    m.setelement(1, 1, "x");
    EXPECT_EQ(m.entrycount, 2u);
    EXPECT_EQ(m.columns, 7u);
    m.setelement(1, 1, "");
    EXPECT_EQ(m.entrycount, 1u);
    EXPECT_EQ(m.getelement(1, 1), "");
    EXPECT_EQ(m.getelement(2, 7), "comment");
}

TEST(Tbooleanmatrix, StoresFalseLikeAnyOtherValue)
{
    Tbooleanmatrix m(2, 2);
    m.setelement(2, 2, true);
    m.setelement(1, 2, false);
    EXPECT_FALSE(m.getelement(2, 1));
    EXPECT_TRUE(m.getelement(2, 2));
    EXPECT_THROW(m.setelement(3, 1, true), ERangeError);
    m.deleterow(1);
    EXPECT_TRUE(m.getelement(1, 2));
}

// A matrix given whole as compressed columns is the matrix that writing its entries one by one
// in column order gives: the same elements, visits, list positions and capacity, and the same
// matrix after any later sequence of writes, inserts, deletes, moves and swaps.
TEST(Tnummatrix, AssignedColumnsEqualTheEntriesWrittenInColumnOrder)
{
    constexpr std::uint32_t size = 12;
    for (std::uint8_t form : allforms) {
        SCOPED_TRACE(int(form));
        std::mt19937 random(form * 104729u);
        // The entries of column j are those from start[j - 1] up to but not including start[j], in
        // row and values alike. Row numbers count from 1 and rise within a column.
        std::vector<std::uint32_t> start{0}, row;
        std::vector<float> values;
        Tnummatrix written = inform(form, size, size);
        // One declared row stays unused so that the later sequence has room to insert one, and the
        // used size is 11 by 12 even if the last lines hold nothing.
        written.setsize(size - 1, size);
        for (std::uint32_t j = 1; j <= size; ++j) {
            for (std::uint32_t i = 1; i <= size - 1; ++i) {
                if (random() % 3 != 0) continue;
                // Every fifth entry is 0, which is not stored.
                const float v = random() % 5 == 0 ? 0.0F : static_cast<float>(random() % 1000) / 8 - 60;
                row.push_back(i);
                values.push_back(v);
                written.setelement(i, j, v);
            }
            start.push_back(static_cast<std::uint32_t>(row.size()));
        }
        Tnummatrix assigned = inform(form, size, size);
        assigned.assigncolumns(size - 1, size, start, row, values);
        auto entries = [](const Tnummatrix& m) {
            std::vector<Entry> e;
            m.forEachEntry([&e](std::uint32_t i, std::uint32_t j, long double v) { e.emplace_back(i, j, v); });
            return e;
        };
        // Read by cell and by column first: the sparse forms answer these from the columns.
        EXPECT_EQ(grid(assigned), grid(written));
        for (std::uint32_t i = 1; i <= size - 1; ++i)
            for (std::uint32_t j = 1; j <= size; ++j)
                ASSERT_EQ(assigned.entryposition(i, j), written.entryposition(i, j)) << i << "," << j;
        EXPECT_EQ(assigned.countnonzero(), written.countnonzero());
        EXPECT_EQ(assigned.listcapacity, written.listcapacity);
        EXPECT_EQ(entries(assigned), entries(written));
        for (int step = 0; step < 400; ++step) {
            const Step s = draw(random, written.usedrows, written.usedcolumns, size);
            apply(written, s);
            apply(assigned, s);
            ASSERT_EQ(grid(assigned), grid(written)) << step;
            ASSERT_EQ(assigned.entrycount, written.entrycount) << step;
            for (std::uint32_t i = 1; i <= written.usedrows; ++i)
                for (std::uint32_t j = 1; j <= written.usedcolumns; ++j)
                    ASSERT_EQ(assigned.entryposition(i, j), written.entryposition(i, j)) << step;
        }
    }
    Tnummatrix m = inform(2, 3, 3);
    // The first three have arrays that do not fit together or do not fit the stated 3 rows. The
    // fourth is consistent in itself but needs 4 rows where 3 are declared, hence the other error
    // class. None of them may leave a used size behind.
    EXPECT_THROW(m.assigncolumns(3, 2, {0, 1, 2}, {2, 1}, {1}), EInvalidArgument);      // a value short
    EXPECT_THROW(m.assigncolumns(3, 2, {0, 2, 2}, {2, 1}, {1, 2}), EInvalidArgument);   // rows descend
    EXPECT_THROW(m.assigncolumns(3, 2, {0, 1, 2}, {4, 1}, {1, 2}), EInvalidArgument);   // beyond the rows
    EXPECT_THROW(m.assigncolumns(4, 2, {0, 1, 2}, {4, 1}, {1, 2}), ERangeError);        // beyond the declared size
    EXPECT_EQ(m.usedrows, 0U);
}

namespace {
// One operation of a fill sequence: a write, a read that may change how the entries are kept
// ('c' every column, 'r' every row, 'a' every cell, position and forEachEntry), or a change of
// lines ('I' insert row i, 'J' insert column j, 'D' delete row i, 'K' delete column j, 'X'
// delete rows i and j at once, 'S' swap columns i and j).
struct FillOp {
    char kind;
    // For the kinds that change one line, 'J' and 'K' included, the line number is carried in i. j
    // is read only for writes and for 'X' and 'S', which name two lines.
    std::uint32_t i = 0, j = 0;
    long double value = 0;
};
using FillOps = std::vector<FillOp>;

// The cells of a pattern on n x n (about two in three), with values that floats hold exactly.
std::vector<FillOp> patternwrites(std::uint32_t n, bool byrow)
{
    std::vector<FillOp> ops;
    for (std::uint32_t a = 1; a <= n; ++a)
        for (std::uint32_t b = 1; b <= n; ++b) {
            const std::uint32_t i = byrow ? a : b, j = byrow ? b : a;
            // Leaves out the cells where i - j is a multiple of 3, the diagonal among them: (1,1)
            // gives 12 and is skipped, (1,2) gives 17 and is written as 18 / 4 = 4.5. On 9 by 9
            // that makes 54 writes, six to a row.
            if ((i * 7 + j * 5) % 3 != 0) ops.push_back({'w', i, j, static_cast<long double>(i * 16 + j) / 4});
        }
    return ops;
}

FillOps joined(std::initializer_list<FillOps> parts)
{
    FillOps all;
    for (const FillOps& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::vector<Entry> visited(const Tnummatrix& m, int how)
{
    std::vector<Entry> e;
    auto put = [&e](std::uint32_t i, std::uint32_t j, long double v) { e.emplace_back(i, j, v); };
    if (how == 0) m.forEachEntry(put);
    for (std::uint32_t k = 1; how == 1 && k <= m.usedrows; ++k) m.forEachInRow(k, put);
    for (std::uint32_t k = 1; how == 2 && k <= m.usedcolumns; ++k) m.forEachInColumn(k, put);
    return e;
}

// What the model holds, visited row by row (how 0 or 1) or column by column (how 2).
std::vector<Entry> visited(const ListModel& model, int how)
{
    std::vector<Entry> e;
    const std::uint32_t outer = how == 2 ? model.usedcolumns : model.usedrows;
    const std::uint32_t inner = how == 2 ? model.usedrows : model.usedcolumns;
    for (std::uint32_t a = 1; a <= outer; ++a)
        for (std::uint32_t b = 1; b <= inner; ++b) {
            const std::uint32_t i = how == 2 ? b : a, j = how == 2 ? a : b;
            if (model.position(i, j) != 0) e.emplace_back(i, j, model.get(i, j));
        }
    return e;
}

// An ASSERT in a helper leaves only the helper, so callers have to test HasFatalFailure and return
// themselves. The used sizes come first because the cell reads below rely on them.
void expectagree(const Tnummatrix& m, const ListModel& model)
{
    ASSERT_EQ(m.usedrows, model.usedrows);
    ASSERT_EQ(m.usedcolumns, model.usedcolumns);
    ASSERT_EQ(m.entrycount, model.entrycount);
    ASSERT_EQ(m.countnonzero(), model.entrycount);
    ASSERT_EQ(m.listcapacity, model.listcapacity);
    for (std::uint32_t i = 1; i <= m.usedrows; ++i)
        for (std::uint32_t j = 1; j <= m.usedcolumns; ++j) {
            ASSERT_EQ(m.getelement(i, j), model.get(i, j)) << i << "," << j;
            ASSERT_EQ(m.entryposition(i, j), model.position(i, j)) << i << "," << j;
            ASSERT_EQ(m.isnonzero(i, j), model.position(i, j) != 0) << i << "," << j;
        }
    ASSERT_EQ(visited(m, 0), visited(model, 0));
}
}  // namespace

// Entries written in the order of rows or columns are kept as compressed lines until a read
// or a change needs more; whatever the order of writes and reads, every read must give what
// the literal value lists give after the same writes one by one.
TEST(Tnummatrix, FillingInAnyOrderReadsAsTheValueListsWrittenOneByOne)
{
    constexpr std::uint32_t n = 9;
    // Reads cell by cell between the visits by column and by row, so that each change in how the
    // entries are kept is compared with the model at once.
    const FillOps check{{'a'}, {'c'}, {'a'}, {'r'}, {'a'}};
    FillOps shuffled = patternwrites(n, true);
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(25));
    FillOps firsthalf = patternwrites(n, true), secondhalf;
    // Taken before firsthalf is cut. Four rows make 24 writes, so 25 ends after the first cell of
    // row 5 and the second half resumes in the middle of a row.
    secondhalf.assign(firsthalf.begin() + 25, firsthalf.end());
    firsthalf.resize(25);
    const struct Case {
        const char* name;
        FillOps ops;
    } cases[] = {
        {"row order", joined({patternwrites(n, true), check})},
        {"column order", joined({patternwrites(n, false), check})},
        {"random order", joined({shuffled, check})},
        // A first column read as rows, then the second column.
        {"one column, then the order of columns",
         {{'w', 1, 1, 5}, {'w', 3, 1, 6}, {'w', 4, 1, 7}, {'a'}, {'w', 2, 2, 8}, {'w', 1, 3, 9}, {'a'}, {'c'}, {'r'}, {'a'}}},
        {"one column, then a cell above its last", {{'w', 1, 1, 5}, {'w', 3, 1, 6}, {'w', 2, 1, 7}, {'a'}, {'c'}, {'r'}, {'a'}}},
        {"a diagonal, then the order of columns", joined({{{'w', 1, 1, 1}, {'w', 2, 2, 2}, {'w', 3, 2, 3}}, patternwrites(4, false), check})},
        {"one row, then a column", {{'w', 2, 1, 5}, {'w', 2, 3, 6}, {'w', 1, 3, 7}, {'w', 3, 3, 8}, {'a'}, {'c'}, {'r'}, {'a'}}},
        // Overwrites of earlier cells change values in place; the default written to a cell
        // without an entry changes nothing; both leave later cells appending.
        {"overwrites and default writes while filling",
         joined({firsthalf, {{'w', 1, 2, -3}, {'w', 1, 3, 0}, {'w', 2, 2, 0}, {'a'}}, secondhalf,
                 {{'w', 3, 3, 0.5}, {'w', 9, 9, 0}}, check})},
        // Removals after a visit by column: the slots of the rows' order must survive.
        {"removals after the columns are read",
         joined({patternwrites(n, true), {{'c'}, {'w', 1, 1, 0}, {'w', 2, 3, 0}, {'w', 9, 8, 0}, {'a'}}, check})},
        {"removals while filling", joined({firsthalf, {{'w', 1, 1, 0}, {'w', 2, 3, 0}, {'w', 2, 2, 4}}, secondhalf, check})},
        {"writes out of order after the columns are read",
         joined({patternwrites(n, true), {{'c'}, {'w', 3, 3, 1.5}, {'w', 9, 9, 2}, {'w', 1, 3, 1}, {'a'}}, check})},
        {"every entry removed, then filled again",
         joined({patternwrites(3, true), {{'D', 3}, {'D', 2}, {'D', 1}, {'a'}}, patternwrites(4, false), check})},
        {"lines inserted and deleted",
         joined({patternwrites(n, true), {{'I', 2}, {'J', 4}, {'a'}, {'D', 5}, {'K', 1}, {'X', 2, 6}, {'S', 1, 3}}, check})},
        {"lines changed after the columns are read",
         joined({patternwrites(n, true), {{'c'}, {'X', 1, 8}, {'K', 2}, {'a'}, {'w', 8, 9, 3}}, check})},
        {"rows read first", joined({patternwrites(n, true), {{'r'}, {'w', 9, 9, 2}}, check})},
    };
    for (const std::uint8_t form : {2, 3})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", form " + std::to_string(form));
            Tnummatrix m = inform(form, n + 2, n + 2);
            ListModel model(form, n + 2);
            for (std::size_t step = 0; step < c.ops.size(); ++step) {
                SCOPED_TRACE(step);
                const FillOp& op = c.ops[step];
                try {
                    switch (op.kind) {
                    case 'w':
                        m.setelement(op.i, op.j, op.value);
                        model.setelement(op.i, op.j, op.value);
                        break;
                    case 'c': ASSERT_EQ(visited(m, 2), visited(model, 2)); break;
                    case 'r': ASSERT_EQ(visited(m, 1), visited(model, 1)); break;
                    case 'a': expectagree(m, model); break;
                    case 'I': m.insertrow(op.i), model.insertrow(op.i); break;
                    case 'J': m.insertcolumn(op.i), model.insertcolumn(op.i); break;
                    case 'D': m.deleterow(op.i), model.deleterow(op.i); break;
                    case 'K': m.deletecolumn(op.i), model.deletecolumn(op.i); break;
                    // The model deletes the rows one by one and takes j, the larger number, first,
                    // so that row i still has its number when its turn comes.
                    case 'X': m.deleterows({op.i, op.j}), model.deleterow(op.j), model.deleterow(op.i); break;
                    case 'S': m.swapcolumns(op.i, op.j), model.swapcolumns(op.i, op.j); break;
                    }
                } catch (const std::exception& e) {
                    FAIL() << "threw " << e.what();   // with the step above
                }
                if (HasFatalFailure()) return;
            }
        }
}

// Given as compressed columns, a matrix takes further cells in the order of columns as it
// would have had they been written one by one; other writes and auto-grow keep the rules.
TEST(Tnummatrix, AssignedColumnsTakeFurtherCellsAsWritesOneByOne)
{
    for (const std::uint8_t form : {2, 3}) {
        SCOPED_TRACE(int(form));
        // Column 1 rows 1, 3; column 2 row 2; column 3 empty (trailing).
        Tnummatrix m = Tnummatrix::createempty();
        m.setstorageform(form);
        // The offsets give two entries to column 1, one to column 2 and none to column 3: (1,1) =
        // 1, (3,1) = 2 and (2,2) = 3.
        m.assigncolumns(3, 3, {0, 2, 3, 3}, {1, 3, 2}, {1, 2, 3});
        ListModel model(form, 12);
        for (const auto& [i, j, v] : std::vector<Entry>{{1, 1, 1}, {3, 1, 2}, {2, 2, 3}}) model.setelement(i, j, v);
        model.setelement(3, 3, 0);   // the used size
        // The first four continue in column order, (8,3) and (2,9) beyond the declared size. (1,1)
        // is overwritten in place, the 0 at (2,9) removes an entry yet leaves 9 columns in use,
        // and (12,1) goes back to column 1 out of order.
        for (const auto& [i, j, v] : std::vector<Entry>{{3, 2, 4}, {1, 3, 5}, {8, 3, 6}, {2, 9, 7}, {1, 1, 8}, {2, 9, 0}, {12, 1, 9}}) {
            m.setelement(i, j, v);
            model.setelement(i, j, v);
            expectagree(m, model);
            if (HasFatalFailure()) return;
        }
        EXPECT_EQ(m.rows, 12u);   // auto-grow: exactly what was written
        EXPECT_EQ(m.columns, 9u);
        EXPECT_EQ(visited(m, 2), visited(model, 2));
        EXPECT_EQ(visited(m, 1), visited(model, 1));
    }
}

// The store of texts moves its values through the same paths as numbers.
TEST(Tstrmatrix, TextsFilledByRowsKeepTheirPositionsWhenReadByColumn)
{
    Tstrmatrix m(3, 3);
    m.setstorageform(2);
    // Written row by row, b, c, d and e take places 1 to 4. The visit by column meets them as c,
    // e, b, d but must not renumber them: (2,3) is still at 3 afterwards, and e moves from 4 to 1
    // only when b is removed.
    m.setelement(1, 2, "b");
    m.setelement(2, 1, "c");
    m.setelement(2, 3, "d");
    m.setelement(3, 1, "e");
    std::vector<std::string> bycolumn;
    for (std::uint32_t j = 1; j <= 3; ++j)
        m.forEachInColumn(j, [&bycolumn](std::uint32_t, std::uint32_t, const std::string& s) { bycolumn.push_back(s); });
    EXPECT_EQ(bycolumn, (std::vector<std::string>{"c", "e", "b", "d"}));
    EXPECT_EQ(m.entryposition(2, 3), 3u);
    m.setelement(1, 2, "");   // the last entry, (3,1), takes position 1
    EXPECT_EQ(m.entryposition(3, 1), 1u);
    EXPECT_EQ(m.getelement(3, 1), "e");
    EXPECT_EQ(m.getelement(2, 3), "d");
}

// A visitor may read the matrix it visits along the other axis: the lines it walks must stay.
TEST(Tnummatrix, VisitorsMayReadTheirMatrixAcrossTheLinesTheyWalk)
{
    for (const std::uint8_t form : {2, 3}) {
        SCOPED_TRACE(int(form));
        Tnummatrix m = inform(form, 4, 4);
        const Grid g{{1, 0, 2, 0}, {0, 3, 0, 4}, {5, 6, 0, 0}, {0, 0, 7, 8}};
        fill(m, g);   // by rows
        // Column sums 6, 9, 9, 12; row sums 3, 7, 11, 15.
        auto nested = [&m](bool byrow, bool outerbycolumn) {
            // byrow chooses what each visited entry sums, its row or its column; outerbycolumn
            // chooses how the entries themselves are walked. The inner visit runs while the outer
            // one is still under way on the same matrix.
            std::vector<long double> sums;
            auto inner = [&](std::uint32_t i, std::uint32_t j, long double) {
                long double sum = 0;
                auto add = [&sum](std::uint32_t, std::uint32_t, long double v) { sum += v; };
                byrow ? m.forEachInRow(i, add) : m.forEachInColumn(j, add);
                sums.push_back(sum);
            };
            // Walked by rows, the entries lie in columns 1, 3, 2, 4, 1, 2, 3, 4, so the column
            // sums begin 6, 9, 9, 12. Walked by columns, they lie in rows 1, 3, 2, 3, 1, 4, 2, 4,
            // so the row sums begin 3, 11, 7, 11.
            if (outerbycolumn)
                for (std::uint32_t j = 1; j <= 4; ++j) m.forEachInColumn(j, inner);
            else
                m.forEachEntry(inner);
            return sums;
        };
        // Rows as kept, each entry reading its column.
        EXPECT_EQ(nested(false, false), (std::vector<long double>{6, 9, 9, 12, 6, 9, 9, 12}));
        EXPECT_EQ(m.entryposition(4, 3), 7u);
        // Columns (after the first visit by column), each entry reading its row; then every
        // entry row by row, each reading its row.
        EXPECT_EQ(nested(true, true), (std::vector<long double>{3, 11, 7, 11, 3, 15, 7, 15}));
        EXPECT_EQ(nested(true, false), (std::vector<long double>{3, 3, 7, 7, 11, 11, 15, 15}));
        EXPECT_EQ(m.entryposition(4, 3), 7u);
        EXPECT_EQ(grid(m), g);
    }
}

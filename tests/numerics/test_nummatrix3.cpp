/*
 * Checks that a three-dimensional array gives the same answers whichever of its storage forms
 * holds it. Most tests choose a form on an empty array, store values, apply slice operations or
 * resizes, and compare the outcome with plain nested vectors changed in step. The array counts
 * from 1 and the model from 0, so indices shift by one between them. Two extents matter
 * throughout: the declared one bounds what may be written, the used one grows with writes and
 * bounds reads and slice operations.
 */
#include "numerics/nummatrix3.h"

#include "numerics/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Box = std::vector<std::vector<std::vector<float>>>;   // [row][column][layer], 0-based

// Forms 2 and 3 are the sparse ones, an index map and a coordinate list; tests about entry lists
// run without form 1.
const std::uint8_t all_forms[] = {1, 2, 3};

// Fills array and model alike with n x n x n values. One spare row, column and layer are declared
// so that a test can insert one of each, and the form is set first because it is fixed once
// elements are stored.
Tnummatrix3 filled(std::uint8_t form, std::uint32_t n, Box& model)
{
    Tnummatrix3 a(n + 1, n + 1, n + 1);
    a.setstorageform(form);
    model.assign(n, std::vector<std::vector<float>>(n, std::vector<float>(n)));
    for (std::uint32_t i = 1; i <= n; ++i)
        for (std::uint32_t j = 1; j <= n; ++j)
            for (std::uint32_t k = 1; k <= n; ++k) {
                // Every third diagonal is 0, so defaults lie among the values: (1,1,1) gives 0 and
                // (1,1,2) gives 112. The decimal digits name the original position, which makes a
                // misplaced slice visible.
                const float x = (i + j + k) % 3 == 0 ? 0.0f : 100.0f * i + 10.0f * j + k;
                a.setelement(i, j, k, x);
                model[i - 1][j - 1][k - 1] = x;
            }
    return a;
}

void expect_same(const Tnummatrix3& a, const Box& model)
{
    // These extents must match before the loops run, since the loops index the model by the used
    // extents of the array. A failed ASSERT returns from this helper only, not from the calling
    // test.
    ASSERT_EQ(a.usedrows, model.size());
    ASSERT_EQ(a.usedcolumns, model.empty() ? 0 : model[0].size());
    ASSERT_EQ(a.usedlayers, model.empty() || model[0].empty() ? 0 : model[0][0].size());
    std::uint32_t nonzero = 0;
    for (std::uint32_t i = 1; i <= a.usedrows; ++i)
        for (std::uint32_t j = 1; j <= a.usedcolumns; ++j)
            for (std::uint32_t k = 1; k <= a.usedlayers; ++k) {
                const float x = model[i - 1][j - 1][k - 1];
                EXPECT_EQ(a.getelement(i, j, k), x) << i << "," << j << "," << k;
                nonzero += x != 0;
            }
    // Catches what reading cell by cell cannot, such as a count that still includes removed
    // values.
    EXPECT_EQ(a.countnonzero(), nonzero);
}

// Both positions count from 1, and the target is the position after the removal: moving 1 to 3
// turns A, B, C into B, C, A. The element is copied first because erase destroys it.
template <class T>
void move_within(std::vector<T>& v, std::uint32_t from, std::uint32_t to)
{
    T t = v[from - 1];
    v.erase(v.begin() + (from - 1));
    v.insert(v.begin() + (to - 1), t);
}

}  // namespace

// Each form must show the same array after the slice operations; the model applies them to
// nested vectors with the standard insert, erase and move.
TEST(Tnummatrix3, SliceOperationsAgreeInEveryStorageForm)
{
    for (std::uint8_t form : all_forms) {
        SCOPED_TRACE("form " + std::to_string(form));
        Box model;
        Tnummatrix3 a = filled(form, 4, model);
        a.moverow(1, 3);
        move_within(model, 1, 3);
        a.movecolumn(4, 2);
        for (auto& row : model) move_within(row, 4, 2);
        a.movelayer(2, 4);
        for (auto& row : model)
            for (auto& col : row) move_within(col, 2, 4);
        a.insertrow(2);
        model.insert(model.begin() + 1, std::vector<std::vector<float>>(4, std::vector<float>(4)));
        a.insertcolumn(5);   // appends
        for (auto& row : model) row.push_back(std::vector<float>(4));
        a.insertlayer(1);
        for (auto& row : model)
            for (auto& col : row) col.insert(col.begin(), 0.0f);
        // The original rows stand as 2, 3, 1, 4 after the move and 2, new, 3, 1, 4 after the
        // insertion, so this deletes original row 1.
        a.deleterow(4);
        model.erase(model.begin() + 3);
        a.deletecolumn(1);
        for (auto& row : model) row.erase(row.begin());
        expect_same(a, model);
        a.setelement(2, 2, 2, 7.5);   // writes still land after the renumbering
        model[1][1][1] = 7.5f;
        // This cell holds original (2,4,1), which is 241, so a value becomes a default here. The
        // write before it went to the inserted row and turned a default into a value; the second
        // comparison covers both directions.
        a.setelement(1, 1, 2, 0);
        model[0][0][1] = 0;
        expect_same(a, model);
    }
}

TEST(Tnummatrix3, LayersMoveAsWholeSlices)
{
    for (std::uint8_t form : all_forms) {
        Tnummatrix3 a(2, 2, 3);
        a.setstorageform(form);
        for (std::uint32_t k = 1; k <= 3; ++k) a.setelement(2, 2, k, k);   // slices A, B, C
        // The slices A, B, C become C, A, B, so the cells read 3, 1, 2.
        a.movelayer(3, 1);
        EXPECT_EQ(a.getelement(2, 2, 1), 3);
        EXPECT_EQ(a.getelement(2, 2, 2), 1);
        EXPECT_EQ(a.getelement(2, 2, 3), 2);
    }
}

TEST(Tnummatrix3, GrowingTheUsedBoxShowsOnlyDefaultsWhateverWasStoredBefore)
{
    for (std::uint8_t form : all_forms) {
        SCOPED_TRACE("form " + std::to_string(form));
        Box model;
        Tnummatrix3 a = filled(form, 3, model);
        a.clear();
        // The used box is now 1 x 2 x 2. Cells such as (1,1,2), which held 112 before the clear,
        // are inside it again and must read 0.
        a.setelement(1, 2, 2, 5);
        a.setelement(2, 2, 2, 6);   // extends along the rows only
        Box expected(2, std::vector<std::vector<float>>(2, std::vector<float>(2)));
        expected[0][1][1] = 5;
        expected[1][1][1] = 6;
        expect_same(a, expected);
        a.deleterow(1);
        a.deleterow(1);   // the last row: every used extent goes
        EXPECT_EQ(a.usedcolumns + a.usedlayers, 0u);
        a.setelement(1, 1, 1, 1);
        // The box was 1 x 1 x 1, so removing its last column empties the rows and layers too, as
        // removing the last row did above.
        a.deletecolumn(1);
        EXPECT_EQ(a.usedrows + a.usedcolumns + a.usedlayers, 0u);
    }
}

TEST(Tnummatrix3, CoordinateListHoldsOnlyItsEntries)
{
    Tnummatrix3 a(4, 3, 26);
    a.setstorageform(3);
    a.setelement(2, 3, 1, 0.5);
    EXPECT_EQ(a.usedrows, 2u);
    EXPECT_EQ(a.usedcolumns, 3u);
    EXPECT_EQ(a.usedlayers, 1u);
    EXPECT_EQ(a.entrycount, 1u);
    EXPECT_EQ(a.getelement(1, 1, 1), 0);
    // Layer 2 is declared but not yet used, and reads stop at the used extent; a cell inside the
    // used box without an entry reads as the default.
    EXPECT_THROW(a.getelement(1, 1, 2), ERangeError);
    a.setelement(4, 1, 3, 0);   // the default makes no entry
    EXPECT_EQ(a.entrycount, 1u);
    EXPECT_EQ(a.usedrows, 4u);
    EXPECT_EQ(a.usedlayers, 3u);
}

// The allocation factors of a 20,000-process project: flows x processes x 26 outputs would be
// 41.6 GB dense; the array is switched to a sparse form before anything is stored in it.
TEST(Tnummatrix3, SparseArrayOfAProjectSizeNeverAllocatesItsBox)
{
    Tnummatrix3 a(20000, 20000, 26);
    a.setstorageform(3);
    a.setelement(20000, 19999, 26, 0.25);
    a.setelement(1, 1, 1, 0.75);
    // Row 20000 is in use, so the insertion needs a declared row more.
    a.setcapacity(20001, 20000, 26);
    a.insertrow(1);
    EXPECT_EQ(a.getelement(2, 1, 1), 0.75f);
    // The insertion took the entry of row 20000 to row 20001; moving it to the front leaves the
    // other entry in row 3.
    a.moverow(20001, 1);
    EXPECT_EQ(a.getelement(1, 19999, 26), 0.25f);
    EXPECT_EQ(a.countnonzero(), 2u);
}

TEST(Tnummatrix3, ListCapacityGrowsByFiveAndShrinksWhenFiveAreSpare)
{
    for (std::uint8_t form : {2, 3}) {
        Tnummatrix3 a(20, 1, 1);
        a.setstorageform(form);
        EXPECT_EQ(a.listcapacity, 10u);
        for (std::uint32_t i = 1; i <= 11; ++i) a.setelement(i, 1, 1, i);
        EXPECT_EQ(a.listcapacity, 15u);
        // Writing 0 removes an entry: 10 of 15 places remain taken, five are spare, and the
        // capacity falls back to 10.
        a.setelement(1, 1, 1, 0);
        EXPECT_EQ(a.listcapacity, 10u);
        EXPECT_EQ(a.entrycount, 10u);
    }
}

// Removing an entry moves the last one into the hole in an index map; a coordinate list
// closes ranks and keeps the creation order.
TEST(Tnummatrix3, RemovalOrderOfTheSparseForms)
{
    for (std::uint8_t form : {2, 3}) {
        Tnummatrix3 a(3, 1, 1);
        a.setstorageform(form);
        for (std::uint32_t i = 1; i <= 3; ++i) a.setelement(i, 1, 1, i);
        a.setelement(1, 1, 1, 0);
        std::vector<std::uint32_t> order;
        a.forEachEntry([&](std::uint32_t i, std::uint32_t, std::uint32_t, long double) { order.push_back(i); });
        EXPECT_EQ(order, (form == 2 ? std::vector<std::uint32_t>{3, 2} : std::vector<std::uint32_t>{2, 3}));
    }
}

TEST(Tnummatrix3, FailuresLeaveTheArrayAsItWas)
{
    for (std::uint8_t form : all_forms) {
        SCOPED_TRACE("form " + std::to_string(form));
        Tnummatrix3 a(2, 2, 2);
        a.setstorageform(form);
        a.setelement(1, 1, 1, 1);
        a.setelement(2, 1, 1, 2);
        // The used box is 2 x 1 x 1 inside a declared 2 x 2 x 2. The calls pass index 0, go beyond
        // a declared or used extent, or, in the last one, ask for fewer declared rows than are
        // used.
        const std::function<void()> range_errors[] = {
            [&] { a.setelement(0, 1, 1, 1); },   [&] { a.setelement(3, 1, 1, 1); },
            [&] { a.setelement(1, 1, 3, 1); },   [&] { a.getelement(1, 2, 1); },
            [&] { a.insertrow(1); },             // used rows equal the declared rows
            [&] { a.insertcolumn(3); },          [&] { a.insertlayer(0); },
            [&] { a.deleterow(3); },             [&] { a.moverow(1, 3); },
            [&] { a.movelayer(0, 1); },          [&] { a.setsize(3, 1, 1); },
            [&] { a.setcapacity(1, 2, 2); },
        };
        for (const auto& call : range_errors) EXPECT_THROW(call(), ERangeError);
        EXPECT_THROW(a.setstorageform(form == 1 ? 2 : 1), EMethodNotAvailable);
        Box expected{{{1.0f}}, {{2.0f}}};
        // Compared only after all the failures, so a partial effect of one of them would show
        // here.
        expect_same(a, expected);
        a.setcapacity(3, 2, 2);
        // The same insertion was refused above for want of a declared row; with three declared it
        // succeeds.
        a.insertrow(1);
        expected.insert(expected.begin(), std::vector<std::vector<float>>{{0.0f}});
        expect_same(a, expected);
    }
}

TEST(Tnummatrix3, SetsizeGivesDefaultsAndAnEmptyShapeKeepsTheFormFixed)
{
    for (std::uint8_t form : all_forms) {
        Tnummatrix3 a(3, 3, 3);
        a.setstorageform(form);
        a.setelement(1, 1, 1, 9);
        a.setsize(2, 3, 1);
        expect_same(a, Box(2, std::vector<std::vector<float>>(3, std::vector<float>(1))));
        // No cell is left in a 2 x 0 x 0 shape, yet the form can't be changed until clear is
        // called.
        a.setsize(2, 0, 0);
        EXPECT_THROW(a.setstorageform(form == 3 ? 1 : 3), EMethodNotAvailable);
        a.clear();
        a.setstorageform(form == 3 ? 1 : 3);
    }
}

#include "numerics/solvers.h"

#include "numerics/errors.h"
#include "tests/numerics/numfixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace {



// 4 x 4 with row 2 and column 3 empty; the rest is [[2, 0, 1], [1, 3, 0], [0, 1, 4]] with
// the solution (1, 1, 1) for the right-hand side (3, 4, 5).
const Rows withemptyrowandcolumn = {{2, 0, 0, 1}, {0, 0, 0, 0}, {1, 3, 0, 0}, {0, 1, 0, 4}};

enum Outcome { solved, flagged };

}  // namespace

// Among the algorithm bits the highest wins; each matrix tells one algorithm from another: a
// regular matrix without positive elements (only the power series refuses it) and a singular
// value at rounding level (only the SVD refuses it). A zero row fails every algorithm.
TEST(solvewithoptions, HighestAlgorithmBitWins)
{
    const Rows zerorow = {{1, 0}, {0, 0}};
    const Rows negative = {{-1, 0}, {0, -1}};
    const Rows tiny = {{1, 1}, {1, 1.0000001}};
    struct Case {
        std::uint16_t options;
        const Rows* a;
        Outcome outcome;
    };
    const Case cases[] = {
        {0x000, &zerorow, flagged},          {0x000, &negative, solved},
        {0x000, &tiny, solved},              {0x004, &zerorow, flagged},
        {0x008, &zerorow, flagged},          {0x014, &zerorow, flagged},
        {0x010, &tiny, solved},              {0x030, &tiny, flagged},
        {0x020, &negative, solved},          {0x060, &negative, flagged},
        {0x050, &negative, flagged},   // Gauss-Jordan and power series: the series
        {0x07c, &zerorow, flagged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("options " + std::to_string(c.options));
        const Tnummatrix a = makematrix(*c.a);
        const Tnumvector b = makevector({1, 1});
        Tnumvector x(2);
        Tsolvestatistics stats;
        solvewithoptions(a, b, c.options | solveoption::nocondition, stats, x);
        EXPECT_EQ(stats.failureflag, c.outcome == flagged ? 1 : 0);
    }
}

TEST(solvewithoptions, ArgumentErrors)
{
    const Tnummatrix a = makematrix({{1, 0}, {0, 1}});
    Tsolvestatistics stats;
    Tnumvector x(2);
    struct Case {
        std::function<void()> call;
        const char* text;
    };
    const Case cases[] = {
        {[&] { solvewithoptions(a, makevector({1, 1}), 0x600, stats, x); }, "Elements of set are incompatible"},
        {[&] { solvewithoptions(makematrix({{1, 0, 0}, {0, 1, 0}}), makevector({1, 1}), 0, stats, x); },
         "Non-square matrix"},
        {[&] { solvewithoptions(a, makevector({1, 1, 1}), 0, stats, x); }, "Arrays of incompatible dimension"},
        // A zero row but no zero column leaves a matrix that is not square.
        {[&] { solvewithoptions(makematrix({{1, 2}, {0, 0}}), makevector({1, 0}), 0x002, stats, x); },
         "Non-square matrix"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.text;
        } catch (const EInvalidArgument& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
    Tnumvector small(1);
    EXPECT_THROW(solvewithoptions(a, makevector({1, 1}), 0, stats, small), ERangeError);
}

TEST(solvewithoptions, RemovesEmptyRowsAndColumnsAndPutsZerosBack)
{
    for (std::uint8_t form : {1, 2}) {
        SCOPED_TRACE("form " + std::to_string(form));
        const Tnummatrix a = makematrix(withemptyrowandcolumn, form);
        Tnumvector x(4);
        Tsolvestatistics stats;
        solvewithoptions(a, makevector({3, 0, 4, 5}), 0x002 | 0x080, stats, x);
        EXPECT_EQ(stats.failureflag, 0);
        EXPECT_EQ(stats.rows, 3u);
        EXPECT_EQ(stats.columns, 3u);
        const std::vector<double> got = valuesof(x);
        ASSERT_EQ(got.size(), 4u);
        EXPECT_NEAR(got[0], 1, 1e-6);
        EXPECT_NEAR(got[1], 1, 1e-6);
        EXPECT_EQ(got[2], 0);
        EXPECT_NEAR(got[3], 1, 1e-6);

        Tnummatrix xm(4, 2);
        solvematrixwithoptions(a, makematrix({{3, 2}, {0, 0}, {4, 1}, {5, 0}}), 0x002 | 0x080, stats, xm);
        EXPECT_EQ(stats.failureflag, 0);
        expectnear(rowsof(xm), {{1, 1}, {1, 0}, {0, 0}, {1, 0}}, 1e-6);
    }
}

// The removed row says 0 = 1: dropping that entry would report a solution of another system.
TEST(solvewithoptions, RightHandSideOnARemovedRowFails)
{
    const Tnummatrix a = makematrix(withemptyrowandcolumn);
    Tnumvector x = makevector({9, 9, 9, 9});
    Tsolvestatistics stats;
    solvewithoptions(a, makevector({3, 1, 4, 5}), 0x002, stats, x);
    EXPECT_EQ(stats.failureflag, 1);
    EXPECT_EQ(valuesof(x), (std::vector<double>{9, 9, 9, 9}));
    Tnummatrix xm(4, 1);
    solvematrixwithoptions(a, makematrix({{3}, {1}, {4}, {5}}), 0x002, stats, xm);
    EXPECT_EQ(stats.failureflag, 1);
}

TEST(solvewithoptions, ScalingAndConditionNumber)
{
    // Column 1 of equal elements has deviation 0 and gets the factor 1.
    const Tnummatrix a = makematrix({{1, 2000}, {1, 3000}});
    Tnumvector x(2);
    Tsolvestatistics stats;
    solvewithoptions(a, makevector({2001, 3001}), 0x001, stats, x);   // solution (1, 1)
    EXPECT_EQ(stats.failureflag, 0);
    EXPECT_NEAR(static_cast<double>(x.getelement(1)), 1.0, 1e-4);
    EXPECT_NEAR(static_cast<double>(x.getelement(2)), 1.0, 1e-6);
    EXPECT_GT(stats.conditionnumber, 0.0f);

    solvewithoptions(makematrix({{1, 0}, {0, 3}}), makevector({1, 3}), 0, stats, x);
    EXPECT_NEAR(stats.conditionnumber, 3.0f, 1e-5);
    solvewithoptions(makematrix({{1, 0}, {0, 3}}), makevector({1, 3}), 0x080, stats, x);
    EXPECT_EQ(stats.conditionnumber, 0.0f);
}

TEST(solvematrixwithoptions, SparseAndDenseStorageAgree)
{
    const std::uint32_t n = 40;
    const Tnummatrix dense = wellconditioned(n, 3, 1);
    const Tnummatrix sparse = wellconditioned(n, 3, 2);
    Tnummatrix b(n, 3);
    b.setsize(n, 3);
    for (std::uint32_t i = 1; i <= n; ++i) b.setelement(i, 1 + i % 3, 1.0 + i);
    for (std::uint16_t options : {0x080, 0x081, 0x280, 0x480}) {
        SCOPED_TRACE("options " + std::to_string(options));
        Tnummatrix xd(n, 3), xs(n, 3);
        Tsolvestatistics sd, ss;
        solvematrixwithoptions(dense, b, options, sd, xd);
        solvematrixwithoptions(sparse, b, options, ss, xs);
        ASSERT_EQ(sd.failureflag, 0);
        ASSERT_EQ(ss.failureflag, 0);
        expectnear(rowsof(xs), rowsof(xd), 1e-6);
    }
}

TEST(solvematrixwithoptions, SparseSingularOrCancelledFails)
{
    Tsolvestatistics stats;
    Tnummatrix x(2, 1);
    solvematrixwithoptions(makematrix({{1, 2}, {1, 2}}, 2), makematrix({{1}, {1}}), 0x080, stats, x);
    EXPECT_EQ(stats.failureflag, 1);

    const ScopedCancel cancel([] { return true; });
    solvematrixwithoptions(makematrix({{1, 0}, {0, 2}}, 2), makematrix({{1}, {1}}), 0x080, stats, x);
    EXPECT_EQ(stats.failureflag, 1);
    EXPECT_EQ(x.usedrows, 0u);
}

TEST(Tinvertmatrix, InvertsWithEveryAlgorithmAndScaling)
{
    const Rows a = {{1, -0.5}, {-0.5, 1}};
    const Rows inverse = {{4.0 / 3, 2.0 / 3}, {2.0 / 3, 4.0 / 3}};
    for (std::uint8_t form : {1, 2})
        for (std::uint8_t algorithm = 0; algorithm <= 5; ++algorithm)
            for (std::uint8_t scaling = 0; scaling <= 2; ++scaling) {
                SCOPED_TRACE("form " + std::to_string(form) + " algorithm " + std::to_string(algorithm) + " scaling " +
                             std::to_string(scaling));
                Tinvertmatrix inv;
                inv.setalgorithm(algorithm);
                inv.setscaling(scaling);
                ASSERT_TRUE(inv.execute(makematrix(a, form)));
                Tnummatrix x(2, 2);
                inv.getresult(x);
                expectnear(rowsof(x), inverse, 1e-5);
                Tsolvestatistics stats;
                inv.getstatistics(stats);
                EXPECT_EQ(stats.failureflag, 0);
                EXPECT_GT(stats.conditionnumber, 0.0f);
            }
}

TEST(Tinvertmatrix, ConditionNumberIsSkippedWhenNotWanted)
{
    Tinvertmatrix inv;
    inv.set_condition_wanted(false);
    ASSERT_TRUE(inv.execute(makematrix({{1, 0}, {0, 3}})));
    Tsolvestatistics stats;
    inv.getstatistics(stats);
    EXPECT_EQ(stats.conditionnumber, 0.0f);
}

TEST(Tinvertmatrix, RemoveEmptyPutsZeroRowsAndColumnsBack)
{
    Tinvertmatrix inv;
    inv.setremoveempty(true);
    // Row 2 and column 3 empty; the rest [[2, 0, 1], [1, 3, 0], [0, 1, 4]] has determinant 25.
    ASSERT_TRUE(inv.execute(makematrix(withemptyrowandcolumn)));
    Tnummatrix x(4, 4);
    inv.getresult(x);
    const Rows inner = {{12.0 / 25, 1.0 / 25, -3.0 / 25}, {-4.0 / 25, 8.0 / 25, 1.0 / 25}, {1.0 / 25, -2.0 / 25, 6.0 / 25}};
    // Rows of the inverse follow A's columns (1, 2, 4), its columns A's rows (1, 3, 4).
    expectnear(rowsof(x),
               {{inner[0][0], 0, inner[0][1], inner[0][2]},
                {inner[1][0], 0, inner[1][1], inner[1][2]},
                {0, 0, 0, 0},
                {inner[2][0], 0, inner[2][1], inner[2][2]}},
               1e-6);
    Tsolvestatistics stats;
    inv.getstatistics(stats);
    EXPECT_EQ(stats.rows, 3u);
    EXPECT_EQ(stats.columns, 3u);
}

TEST(Tinvertmatrix, SingularNonZeroPartFailsAndKeepsNoResult)
{
    Tinvertmatrix inv;
    inv.setremoveempty(true);
    EXPECT_FALSE(inv.execute(makematrix({{1, 0, 2}, {0, 0, 0}, {1, 0, 2}})));
    Tsolvestatistics stats;
    inv.getstatistics(stats);
    EXPECT_EQ(stats.failureflag, 1);
    Tnummatrix x(3, 3);
    try {
        inv.getresult(x);
        ADD_FAILURE();
    } catch (const ENotExecuted& e) {
        EXPECT_STREQ(e.what(), "Prior method not executed");
    }
    inv.setalgorithm(3);   // a failed execute leaves the setters open
}

TEST(Tinvertmatrix, CancelIsAFailure)
{
    const ScopedCancel cancel([] { return true; });
    for (std::uint8_t form : {1, 2}) {
        Tinvertmatrix inv;
        EXPECT_FALSE(inv.execute(makematrix({{1, 0}, {0, 2}}, form)));
        Tsolvestatistics stats;
        inv.getstatistics(stats);
        EXPECT_EQ(stats.failureflag, 1);
        EXPECT_EQ(inv.result.usedrows, 0u);
    }
}

TEST(solverobjects, SettersFollowTheStateMachine)
{
    auto text = [](const std::function<void()>& call) -> std::string {
        try {
            call();
        } catch (const KavlaError& e) {
            return e.what();
        }
        return "";
    };
    Tinvertmatrix inv;
    Tsolveequations solve;
    const Tnummatrix a = makematrix({{2, 0}, {0, 4}});
    const Tnummatrix b = makematrix({{2}, {4}});
    Tnummatrix x(2, 2);
    struct Case {
        std::function<void()> call;
        const char* text;
    };
    const Case before[] = {
        {[&] { inv.setalgorithm(6); }, "Invalid argument"},
        {[&] { inv.setscaling(3); }, "Invalid argument"},
        {[&] { inv.setprecision(4); }, "Invalid argument"},
        {[&] { solve.setalgorithm(7); }, "Invalid argument"},
        {[&] { solve.setalgorithm(6); }, ""},
        {[&] { solve.setalgorithm(1); }, ""},
        {[&] { inv.setprecision(0); }, ""},
        {[&] { inv.getresult(x); }, "Prior method not executed"},
        {[&] { solve.getresult(x); }, "Prior method not executed"},
    };
    for (const Case& c : before) EXPECT_EQ(text(c.call), c.text);
    ASSERT_TRUE(inv.execute(a));
    ASSERT_TRUE(solve.execute(a, b));
    const Case after[] = {
        {[&] { inv.setalgorithm(2); }, "Clear method not executed"},
        {[&] { inv.setremoveempty(true); }, "Clear method not executed"},
        {[&] { inv.set_condition_wanted(false); }, "Clear method not executed"},
        {[&] { solve.setscaling(1); }, "Clear method not executed"},
        {[&] { solve.setprecision(2); }, "Clear method not executed"},
        {[&] { inv.setalgorithm(6); }, "Invalid argument"},   // the range is tested first
        {[&] { inv.getresult(x); }, ""},
        {[&] { solve.getresult(x); }, ""},
    };
    for (const Case& c : after) EXPECT_EQ(text(c.call), c.text);
    expectnear(rowsof(x), {{1}, {1}}, 1e-7);
}

TEST(Tsolveequations, SolvesWithEveryAlgorithmAndScaling)
{
    const Rows a = {{1, 0, 0}, {-0.5, 1, 0}, {0, -0.25, 1}};
    const Rows b = {{1, 0}, {0, 0}, {0, 1}};
    const Rows x = {{1, 0}, {0.5, 0}, {0.125, 1}};
    for (std::uint8_t form : {1, 2})
        for (std::uint8_t algorithm = 0; algorithm <= 6; ++algorithm)
            for (std::uint8_t scaling = 0; scaling <= 2; ++scaling) {
                SCOPED_TRACE("form " + std::to_string(form) + " algorithm " + std::to_string(algorithm) + " scaling " +
                             std::to_string(scaling));
                Tsolveequations solve;
                solve.setalgorithm(algorithm);
                solve.setscaling(scaling);
                ASSERT_TRUE(solve.execute(makematrix(a, form), makematrix(b, form)));
                Tnummatrix result(3, 2);
                solve.getresult(result);
                expectnear(rowsof(result), x, 1e-6);
                Tsolvestatistics stats;
                solve.getstatistics(stats);
                EXPECT_EQ(stats.conditionnumber, 0.0f);
            }
}

TEST(Tsolveequations, RemoveEmptySolvesTheRestOrFailsOnADroppedRightHandSide)
{
    Tsolveequations solve;
    solve.setremoveempty(true);
    ASSERT_TRUE(solve.execute(makematrix(withemptyrowandcolumn), makematrix({{3}, {0}, {4}, {5}})));
    Tnummatrix x(4, 1);
    solve.getresult(x);
    expectnear(rowsof(x), {{1}, {1}, {0}, {1}}, 1e-6);

    Tsolveequations strict;
    strict.setremoveempty(true);
    EXPECT_FALSE(strict.execute(makematrix(withemptyrowandcolumn), makematrix({{3}, {2}, {4}, {5}})));
    Tsolvestatistics stats;
    strict.getstatistics(stats);
    EXPECT_EQ(stats.failureflag, 1);
}

// Three flows, two processes, the third flow in no process: without its empty row A is the
// chain [[1, 0], [-0.5, 1]], whose inverse is [[1, 0], [0.5, 1]]. The equation solver leaves
// the row out as the inverter does, where it once refused A as not square; without the removal
// A stays not square.
TEST(Tsolveequations, LeavesOutTheEmptyRowsOfANonSquareMatrixAsTheInverterDoes)
{
    const Rows a = {{1, 0}, {-0.5, 1}, {0, 0}};
    for (std::uint8_t form : {1, 2}) {
        SCOPED_TRACE("form " + std::to_string(form));
        Tinvertmatrix inverter;
        inverter.setremoveempty(true);
        ASSERT_TRUE(inverter.execute(makematrix(a, form)));
        Tnummatrix inverse(2, 3);
        inverter.getresult(inverse);
        expectnear(rowsof(inverse), {{1, 0, 0}, {0.5, 1, 0}}, 1e-7);

        Tsolveequations solve;
        solve.setremoveempty(true);
        ASSERT_TRUE(solve.execute(makematrix(a, form), makematrix({{1, 0}, {0, 1}, {0, 0}}, form)));
        Tnummatrix x(2, 2);
        solve.getresult(x);
        expectnear(rowsof(x), {{1, 0}, {0.5, 1}}, 1e-7);

        Tsolveequations strict;
        EXPECT_THROW(strict.execute(makematrix(a, form), makematrix({{1}, {0}, {0}}, form)), EInvalidArgument);
    }
}

// A recycling loop near singular (condition 1.4e7), its entries as stored in single. Solved in
// double on those values (numpy) it gives x = (3058346.716, 2140842.665). Column divisors that are
// powers of two leave the scaled matrix and the unscaled solution exact: with and without
// scaling the answer agrees to the solver's own rounding. Divisors rounded to single moved it
// by several per cent.
TEST(solvewithoptions, ColumnScalingChangesNothingButTheRounding)
{
    const Rows loop = {{1, static_cast<float>(-1.428571)}, {static_cast<float>(-0.7), 1}};
    for (std::uint8_t form : {1, 2})
        for (const std::uint16_t scale : {std::uint16_t{0}, solveoption::scale}) {
            SCOPED_TRACE("form " + std::to_string(form) + " scale " + std::to_string(scale));
            Tnumvector x(2);
            x.setnumtype(2);
            Tsolvestatistics stats;
            solvewithoptions(makematrix(loop, form), makevector({1, 0}), scale | solveoption::double_ | solveoption::nocondition,
                             stats, x);
            ASSERT_EQ(stats.failureflag, 0);
            EXPECT_NEAR(static_cast<double>(x.readelement(1)), 3058346.716, 1e-6 * 3058346.716);
            EXPECT_NEAR(static_cast<double>(x.readelement(2)), 2140842.665, 1e-6 * 2140842.665);
        }
}

// The factor is the power of two that brings the measure into [e/4, e/2); it is raised where the
// smallest entry would leave the normal range of single, and 1 where nothing keeps both ends.
TEST(exactcolumnfactor, IsAPowerOfTwoThatKeepsEveryEntryExact)
{
    EXPECT_EQ(exactcolumnfactor(3, 1, 3), 0.25L);
    EXPECT_EQ(exactcolumnfactor(0.5, 0.5, 0.5), 2.0L);
    EXPECT_EQ(exactcolumnfactor(0.4, 0.1, 0.4), 2.0L);
    EXPECT_EQ(exactcolumnfactor(1.2L, 1.2L, 1.2L), 1.0L);
    EXPECT_EQ(exactcolumnfactor(0, 0, 0), 1.0L);
    EXPECT_EQ(exactcolumnfactor(1e10L, 1e-30L, 1e10L), std::ldexp(1.0L, -26));
    EXPECT_EQ(exactcolumnfactor(3e38L, 1e-38L, 3e38L), 1.0L);
}

// The columns data hold most, each entry moved by one step of its single up or down: none gets
// another factor by either measure. A single 1 (norm and largest magnitude 1) flipped between 1
// and 2 with its last bit where the factor brought the measure into (0.5, 1], and two equal
// entries (norm 2^1/2) would flip where it is the nearest power of two in the logarithm.
TEST(ColumnFactor, NoEntryMovedWithinItsRoundingChangesTheFactor)
{
    const std::vector<std::vector<float>> columns{{1},         {-1},      {1, -1},   {1, 1, -1, 1}, {0.5F, -0.5F},
                                                  {2},         {3, -4},   {0.1F},    {1000, -1},    {1, -0.5F},
                                                  {0.25F, 1}, {8, -8, 8}, {1e-3F, -1e-3F}};
    for (const std::vector<float>& entries : columns) {
        for (const ColumnFactor::Measure measure : {ColumnFactor::norm, ColumnFactor::largest}) {
            ColumnFactor stored;
            for (const float v : entries) stored.add(v);
            const long double factor = stored.factor_by(measure);
            for (const float direction : {HUGE_VALF, -HUGE_VALF})
                for (std::size_t k = 0; k < entries.size(); ++k) {
                    SCOPED_TRACE(std::to_string(entries[0]) + " entry " + std::to_string(k) + " measure " +
                                 std::to_string(measure) + (direction > 0 ? " up" : " down"));
                    ColumnFactor moved;
                    for (std::size_t i = 0; i < entries.size(); ++i)
                        moved.add(i == k ? std::nextafter(entries[i], entries[i] > 0 ? direction : -direction)
                                         : entries[i]);
                    EXPECT_EQ(moved.factor_by(measure), factor);
                }
        }
    }
}

// From a column's entries: (3, 0, -4) has norm 5 and largest magnitude 4 (both factor 1/4); a
// measure of 3 given gives 1/4. The zero is passed over, or it would be the smallest entry and
// the column (1e10, 0, 1e-30) would keep 2^-33, which takes 1e-30 below the range of single.
TEST(ColumnFactor, TakesTheMeasureAndTheEndsFromTheEntriesInOnePass)
{
    const auto of = [](std::vector<long double> entries) {
        ColumnFactor column;
        for (const long double v : entries) column.add(v);
        return column;
    };
    const ColumnFactor column = of({3, 0, -4});
    EXPECT_EQ(column.factor_by(ColumnFactor::norm), 0.25L);
    EXPECT_EQ(column.factor_by(ColumnFactor::largest), 0.25L);
    EXPECT_EQ(column.factor_for(3.0L), 0.25L);
    EXPECT_EQ(of({1e10L, 0, 1e-30L}).factor_by(ColumnFactor::largest), std::ldexp(1.0L, -26));
    EXPECT_EQ(of({}).factor_by(ColumnFactor::norm), 1.0L);
}

// Hostile systems: each ends with the failure flag and no result, never with an exception or
// a non-finite number passed off as a solution.
TEST(solverobjects, HostileSystemsFailWithTheFlagAndNoResult)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // x(1) = 1e60: finite in the working precision, infinite in the single result.
    const Rows tiny = {{1e-30, 0}, {0, 1}};
    const Rows huge = {{1e30}, {1}};
    const Rows divergent = {{1, 2}, {2, 1}};   // no arrangement with one positive per column
    const Rows ones = {{1}, {1}};
    const Rows technologynan = {{1, nan}, {-0.5, 1}};
    const Rows technologyinf = {{1, 0}, {-inf, 1}};
    struct Case {
        const char* what;
        std::uint8_t algorithm;   // of Tsolveequations
        std::uint8_t precision;
        const Rows* a;
        const Rows* b;
    };
    const Case cases[] = {
        {"LU, double", 1, 2, &tiny, &huge},
        {"LU, extended", 1, 3, &tiny, &huge},
        {"Gauss-Jordan, double", 4, 2, &tiny, &huge},
        {"Gauss-Jordan, extended", 4, 3, &tiny, &huge},
        {"power series, no arrangement", 6, 1, &divergent, &ones},
        {"power series, NaN in A", 6, 1, &technologynan, &ones},
        {"power series, infinity in A", 6, 1, &technologyinf, &ones},
        {"LU, NaN in A", 1, 1, &technologynan, &ones},
        {"Crout, zero row", 2, 1, &withemptyrowandcolumn, nullptr},
    };
    for (const Case& c : cases)
        for (const bool removeempty : {false, true})
            for (std::uint8_t form : {1, 2}) {
                SCOPED_TRACE(std::string(c.what) + (removeempty ? ", without empty lines" : "") + ", form " +
                             std::to_string(form));
                const Tnummatrix a = makematrix(*c.a, form);
                const Tnummatrix b = c.b ? makematrix(*c.b) : makematrix(Rows(a.usedrows, std::vector<double>{1}));
                Tsolveequations solver;
                solver.setalgorithm(c.algorithm);
                solver.setprecision(c.precision);
                solver.setremoveempty(removeempty && c.b != nullptr);   // removal would solve the zero row away
                bool ok = true;
                EXPECT_NO_THROW(ok = solver.execute(a, b));
                EXPECT_FALSE(ok);
                Tsolvestatistics stats;
                solver.getstatistics(stats);
                EXPECT_EQ(stats.failureflag, 1);
                EXPECT_EQ(solver.result.usedrows, 0u);

                // The drivers: the same algorithm and precision by their bits.
                static const std::uint16_t bits[] = {0, 0, solveoption::crout, solveoption::refined, solveoption::gaussjordan,
                                                     solveoption::svd, solveoption::powerseries};
                static const std::uint16_t precisions[] = {0, solveoption::single, solveoption::double_,
                                                           solveoption::extended};
                Tnummatrix x(a.usedrows, b.usedcolumns);
                stats = {};
                const std::uint16_t removal = removeempty && c.b ? solveoption::removeempty : 0;
                EXPECT_NO_THROW(solvematrixwithoptions(
                    a, b, bits[c.algorithm] | precisions[c.precision] | removal | solveoption::nocondition, stats, x));
                EXPECT_EQ(stats.failureflag, 1);
            }

    // The inversions of the same systems.
    for (const auto& [what, algorithm, rows] : {std::tuple{"power series, no arrangement", 5, &divergent},
                                                std::tuple{"power series, NaN", 5, &technologynan},
                                                std::tuple{"Gauss-Jordan, infinity", 3, &technologyinf},
                                                std::tuple{"LU, NaN", 1, &technologynan}}) {
        SCOPED_TRACE(what);
        Tinvertmatrix inverter;
        inverter.setalgorithm(static_cast<std::uint8_t>(algorithm));
        bool ok = true;
        EXPECT_NO_THROW(ok = inverter.execute(makematrix(*rows)));
        EXPECT_FALSE(ok);
        EXPECT_EQ(inverter.statistics.failureflag, 1);
    }
}

// Gauss-Jordan polls once per pivot step, as the other inversions poll once per column.
TEST(Tinvertmatrix, GaussJordanPollsTheCancelHook)
{
    const std::uint32_t n = 40;
    int polls = 0;
    const ScopedCancel cancel([&polls] {
        ++polls;
        return false;
    });
    Tinvertmatrix inverter;
    inverter.setalgorithm(3);
    ASSERT_TRUE(inverter.execute(wellconditioned(n, 7)));
    EXPECT_EQ(polls, static_cast<int>(n));
}

// The estimate behind the precision-limit message: a lower bound of the 1-norm condition that
// the estimator reaches on a Hilbert matrix (29,070,279 worked out outside the program) and on a
// diagonal whose inverse it reads exactly; a singular matrix gives 0, as no factorisation.
TEST(estimatedcondition, ReachesTheConditionOfKnownMatrices)
{
    Rows hilbert(6, std::vector<double>(6));
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) hilbert[i][j] = 1.0 / (i + j + 1);
    const float h = estimatedcondition(makematrix(hilbert));
    EXPECT_LE(h, 29070279.0f * 1.0001f);
    EXPECT_GE(h, 29070279.0f / 3);
    EXPECT_FLOAT_EQ(estimatedcondition(makematrix({{1, 0}, {0, 1e-3}})), 1000.0f);
    EXPECT_EQ(estimatedcondition(makematrix({{1, 1}, {1, 1}})), 0.0f);
}

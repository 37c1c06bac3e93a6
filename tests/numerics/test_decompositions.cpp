/*
 * Checks the dense linear algebra routines (inversion, determinants, solving) against matrices
 * whose answers are known by hand or can be checked by multiplying back. Tables pair a name with a
 * callable of one common signature, so a single loop drives the different algorithms through the
 * same matrices, precisions and storage forms. Results are judged on three things: the values, the
 * failure flag, and what the target holds after a failed or cancelled call. Flags and targets are
 * therefore preset to values that a correct call must change, or must leave alone. Singular input
 * is expected as a flag from the solvers, while wrong dimensions are expected as exceptions.
 */
#include "numerics/decompositions.h"

#include "numerics/detail/golubreinsch.h"
#include "numerics/detail/plainmatrix.h"
#include "numerics/errors.h"
#include "tests/numerics/numfixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

// A 2 x 2 target holding one 9, to see whether a failed call wrote anything.
Tnummatrix sentinel()
{
    // The capacity stays 2 x 2 while the size in use is 1 x 1, so a 2 x 2 result would fit. A call
    // that writes one then shows up as a change of size as well as of value.
    Tnummatrix x(2, 2);
    x.setsize(1, 1);
    x.setelement(1, 1, 9);
    return x;
}

using Invert = std::function<void(const Tnummatrix&, Tnummatrix&, std::uint8_t&, std::uint8_t)>;

// One row of the table below. The name goes into the failure trace and is also the key by which
// tests look up or except an algorithm, so renaming an entry changes what those tests do.
struct Inversion {
    const char* name;
    Invert invert;
};

const Inversion inversions[] = {
    {"lu", invertlu},
    {"crout", invertcrout},
    {"gaussjordan", invertgaussjordan},
    {"svd", invertsvd},
    {"powerseries",
     [](const Tnummatrix& a, Tnummatrix& x, std::uint8_t& failure, std::uint8_t precision) {
         // The series takes tolerance and limit by reference and writes back what it reached, so
         // each call needs fresh variables. A limit of 0 sets no count and leaves the tolerance to
         // end the series.
         float tolerance = 1e-9f;
         std::uint32_t limit = 0;
         invertpowerseries(a, x, failure, tolerance, limit, precision);
     }},
};

using Solve = std::function<void(const Tnummatrix&, Tnumvector&, const Tnumvector&, std::uint8_t, Tsolvestatistics&)>;

// The counterpart of Inversion for a single right-hand side; the result goes to the second
// argument and the flag to the statistics.
struct Solver {
    const char* name;
    Solve solve;
};

// The order matters: the test of singular matrices builds its expected flags in this same order
// and matches them by index, so a new solver needs a new column there.
const Solver solvers[] = {
    {"lu", solvelu},
    {"crout", solvecrout},
    {"refined", solverefined},
    {"gaussjordan", solvegaussjordan},
    {"svd", solvesvd},
};

using SolveMatrix =
    std::function<void(const Tnummatrix&, Tnummatrix&, const Tnummatrix&, std::uint8_t, Tsolvestatistics&)>;

// Pairs rather than a struct, so that the loops can unpack name and solver by structured binding.
const std::pair<const char*, SolveMatrix> matrixsolvers[] = {
    {"lu", solvematrixlu},
    {"crout", solvematrixcrout},
    {"refined", solvematrixrefined},
    {"gaussjordan", solvematrixgaussjordan},
    {"svd", solvematrixsvd},
    {"powerseries",
     [](const Tnummatrix& a, Tnummatrix& x, const Tnummatrix& b, std::uint8_t precision, Tsolvestatistics& s) {
         // Set anew in each call for the same reason as in the inversion table: the solver
         // overwrites both.
         float tolerance = 1e-9f;
         std::uint32_t limit = 0;
         solvematrixpowerseries(a, x, b, tolerance, limit, precision, s);
     }},
};


// Technology matrices whose inverses are known by hand; the last has its positive elements
// off the diagonal, so the power series must rearrange its columns.
struct Known {
    const char* name;
    Rows a;
    // For "loop" the determinant is 1 - 0.25 = 0.75, and the inverse is {{1, 0.5}, {0.5, 1}} /
    // 0.75, which gives 4/3 and 2/3. For "swapped" it is -0.5 * 0 - 2 * 1 = -2.
    Rows inverse;
    double determinant;
};

// Later tests take entries 1 and 2 by index for the power series, so add new matrices at the end.
const Known known[] = {
    {"chain", {{1, 0, 0}, {-0.5, 1, 0}, {0, -0.25, 1}}, {{1, 0, 0}, {0.5, 1, 0}, {0.125, 0.25, 1}}, 1.0},
    {"loop", {{1, -0.5}, {-0.5, 1}}, {{4.0 / 3, 2.0 / 3}, {2.0 / 3, 4.0 / 3}}, 0.75},
    {"swapped", {{-0.5, 2}, {1, 0}}, {{0, 1}, {0.5, 0.25}}, -2.0},
};

}  // namespace

TEST(inversions, EveryAlgorithmInvertsHandKnownMatricesInEveryPrecisionAndForm)
{
    for (const Inversion& inv : inversions)
        for (const Known& k : known)
            for (std::uint8_t precision : {1, 2, 3})
                for (std::uint8_t form : {1, 2}) {
                    SCOPED_TRACE(std::string(inv.name) + " " + k.name + " precision " + std::to_string(precision) +
                                 " form " + std::to_string(form));
                    const Tnummatrix a = makematrix(k.a, form);
                    // Larger than the 2 x 2 cases need: the comparison of rowsof(x) then also
                    // proves that the call set the size of its result.
                    Tnummatrix x(3, 3);
                    // Neither 0 nor 1, so a routine that forgets to set the flag is noticed.
                    std::uint8_t failure = 9;
                    inv.invert(a, x, failure, precision);
                    EXPECT_EQ(failure, 0);
                    expectnear(rowsof(x), k.inverse, 1e-6);
                    EXPECT_EQ(rowsof(a), k.a);   // the caller's matrix is not touched
                }
}

TEST(determinant, HandKnownValuesAndSwapSign)
{
    for (const Known& k : known) EXPECT_NEAR(determinant(makematrix(k.a)), k.determinant, 1e-6) << k.name;
    // A single row swap turns this matrix into the identity, hence exactly -1.
    EXPECT_EQ(determinant(makematrix({{0, 1}, {1, 0}})), -1.0f);
    EXPECT_EQ(determinant(makematrix({{1, 2}, {1, 2}})), 0.0f);
    // A zero row gives the value 0 here, whereas ludecompose raises for the same matrix.
    EXPECT_EQ(determinant(makematrix({{1, 2}, {0, 0}})), 0.0f);
    EXPECT_THROW(determinant(makematrix({{1, 2, 3}, {4, 5, 6}})), EInvalidArgument);
}

// Determinants beyond the range of a single, and of a long double, keep their mantissa and power
// of ten (exact values by hand: 0.5^500, 3^400, x^300 7^100 with x the single nearest 1E-11);
// row swaps give the sign.
TEST(decimal_determinant, MantissaAndPowerOfTenOfAnySizeWithTheSignOfTheSwaps)
{
    // Builds a lower triangular matrix, so the determinant is the product of the diagonal whatever
    // stands below it. The entries of -0.25 only give the factorisation something to eliminate.
    const auto diagonal = [](std::uint32_t n, const std::function<double(std::uint32_t)>& value) {
        Tnummatrix a(n, n);
        a.setstorageform(2);
        a.setsize(n, n);
        for (std::uint32_t j = 1; j <= n; ++j) {
            a.setelement(j, j, value(j));
            if (j > 1) a.setelement(j, j - 1, -0.25);   // inputs leave the determinant as it is
        }
        return a;
    };
    struct Case {
        const char* what;
        Tnummatrix a;
        // The sign is carried by the mantissa, and the value is mantissa * 10^exponent.
        double mantissa;
        std::int64_t exponent;
    };
    // The swap gives 0 * 0 - 2 * 3 = -6. The cycle of three needs two swaps, whose signs cancel,
    // so 2 * 3 * 4 = 24 is expected as 2.4 with exponent 1. A singular matrix is expected as 0
    // with exponent 0.
    const Case cases[] = {
        {"swap", makematrix({{0, 2}, {3, 0}}), -6, 0},
        {"cycle of three", makematrix({{0, 0, 2}, {3, 0, 0}, {0, 4, 0}}), 2.4, 1},
        {"500 x 0.5", diagonal(500, [](std::uint32_t) { return 0.5; }), 3.0549363634996047, -151},
        {"400 x 3", diagonal(400, [](std::uint32_t) { return 3.0; }), 7.0550791086553326, 190},
        {"300 x 1E-11 and 100 x 7", diagonal(400, [](std::uint32_t j) { return j <= 300 ? 1e-11 : 7.0; }),
         3.2344726323279863, -3216},
        {"singular", makematrix({{1, 2}, {2, 4}}), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DecimalDeterminant d = decimal_determinant(c.a);
        // The tolerance is relative, so for the singular case it is 0 and the mantissa must be
        // exactly 0.
        EXPECT_NEAR(d.mantissa, c.mantissa, 1e-9 * std::fabs(c.mantissa));
        EXPECT_EQ(d.exponent, c.exponent);
    }
    EXPECT_THROW(decimal_determinant(makematrix({{1, 2, 3}, {4, 5, 6}})), EInvalidArgument);
}

TEST(ludecompose, SwapsRowsOfThePermutationMatrixAndRaisesOnAZeroRow)
{
    Tnummatrix a = makematrix({{0, 1}, {1, 0}});
    Tintvector perm(2);
    long double sign = 0;
    // The factors replace the matrix and perm records the swaps, so lubacksubstitute below depends
    // on both coming from this same call. The one swap gives the sign -1 and names row 2 as the
    // pivot row of step 1.
    EXPECT_FALSE(ludecompose(a, perm, sign));
    EXPECT_EQ(sign, -1.0L);
    EXPECT_EQ(perm.getelement(1), 2);
    Tnumvector b = makevector({3, 5});
    // Solves in place: the system reads x2 = 3 and x1 = 5, so b turns from (3, 5) into (5, 3).
    lubacksubstitute(a, perm, b);
    EXPECT_EQ(b.getelement(1), 5.0L);
    EXPECT_EQ(b.getelement(2), 3.0L);

    Tnummatrix zero = makematrix({{1, 2}, {0, 0}});
    // Written out instead of using EXPECT_THROW because the message is checked too; ADD_FAILURE
    // covers the path on which nothing is thrown.
    try {
        ludecompose(zero, perm, sign);
        ADD_FAILURE() << "no exception for a zero row";
    } catch (const EInvalidArgument& e) {
        EXPECT_STREQ(e.what(), "Singular matrix");
    }
    Tnummatrix wide = makematrix({{1, 2, 3}});
    EXPECT_THROW(ludecompose(wide, perm, sign), EInvalidArgument);
}

// The expected failure flag of each solver. A zero row is no error either: Crout's
// factorisation raises for it, its solvers report it.
TEST(solvers, SingularAndNearSingularMatricesSetTheFlag)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        Rows a;
        // The flag each solver must report: 1 for failed, 0 for solved.
        int lu, crout, refined, gaussjordan, svd;
    };
    // In single precision 4.00000001 becomes 4, which makes row 2 twice row 1, and the dependent
    // case has row 3 = row 1 + row 2. The value 1.0000001 becomes 1 + 2^-23, so elimination still
    // finds a tiny pivot and answers, while the SVD judges the smallest singular value against
    // rounding and refuses.
    const Case cases[] = {
        {"equal rows", {{1, 2}, {1, 2}}, 1, 1, 1, 1, 1},   // Crout used to answer with a 1e-20 pivot
        {"rows equal once rounded to single", {{1, 2}, {2, 4.00000001}}, 1, 1, 1, 1, 1},
        {"zero row", {{1, 0}, {0, 0}}, 1, 1, 1, 1, 1},
        {"zero column", {{1, 0}, {3, 0}}, 1, 1, 1, 1, 1},
        {"dependent rows", {{2, 1, 0}, {0, 1, 1}, {2, 2, 1}}, 1, 1, 1, 1, 1},
        {"singular value at rounding level", {{1, 1}, {1, 1.0000001}}, 0, 0, 0, 0, 1},
        {"NaN element", {{1, nan}, {0, 1}}, 1, 1, 1, 1, 1},
        {"infinite element", {{1, inf}, {0, 1}}, 1, 1, 1, 1, 1},
        {"nearly singular but regular", {{1, 1}, {1, 1.001}}, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Must list the flags in the order of the solvers table, since s indexes both.
        const int expected[] = {c.lu, c.crout, c.refined, c.gaussjordan, c.svd};
        for (std::size_t s = 0; s < std::size(solvers); ++s) {
            SCOPED_TRACE(std::string(c.what) + ", " + solvers[s].name);
            const Tnummatrix a = makematrix(c.a);
            Tnumvector b(static_cast<std::uint32_t>(c.a.size()));
            // The constructor only provides the room; setsize puts the elements into use, and the
            // loop below runs over that length.
            b.setsize(b.capacity);
            for (std::uint32_t i = 1; i <= b.length; ++i) b.setelement(i, 1.0);
            // Three elements for systems of mostly two unknowns: a written solution would change
            // the length. In the 3 x 3 case the length would stay the same, and there the value 7
            // gives the write away.
            Tnumvector x = makevector({7, 7, 7});
            Tsolvestatistics stats;
            solvers[s].solve(a, x, b, 1, stats);
            EXPECT_EQ(stats.failureflag, expected[s]);
            if (expected[s] == 1) {
                EXPECT_EQ(x.length, 3u);   // the solution is not written
                EXPECT_EQ(x.getelement(1), 7.0L);
            } else {
                for (std::uint32_t i = 1; i <= x.length; ++i) EXPECT_TRUE(std::isfinite(x.getelement(i)));
            }
        }
    }
}

// det = 1e-6000 underflows even in extended precision, yet every pivot is a healthy 1e-20.
TEST(solvelu, RegularSystemWithSmallPivotsIsNotCalledSingular)
{
    const std::uint32_t n = 300;
    Tnummatrix a(n, n);
    a.setsize(n, n);
    Tnumvector b(n);
    b.setsize(n);
    for (std::uint32_t i = 1; i <= n; ++i) {
        a.setelement(i, i, 1e-20);
        if (i > 1) a.setelement(i, i - 1, -0.5e-20);
        b.setelement(i, 1e-20);
    }
    Tnummatrix factors(n, n);
    Tintvector perm(n);
    // Starts at the wrong answer, so the check below only passes if the call clears it.
    bool singular = true;
    // The determinant comes out as 0 although the matrix is regular. Singularity must therefore be
    // read from the separate flag, never from a comparison of the determinant with 0.
    EXPECT_EQ(ludecomposedet(a, factors, perm, &singular), 0.0L);
    EXPECT_FALSE(singular);
    Tnumvector x(n);
    Tsolvestatistics stats;
    solvelu(a, x, b, 1, stats);
    EXPECT_EQ(stats.failureflag, 0);
    EXPECT_NEAR(static_cast<double>(x.getelement(n)), 2.0, 1e-5);   // x(i) = 1 + x(i-1)/2 tends to 2
    Tnummatrix inverse(n, n);
    std::uint8_t failure = 1;
    invertlu(a, inverse, failure, 1);
    EXPECT_EQ(failure, 0);
}

TEST(solvers, RandomWellConditionedSystemsHaveSmallResiduals)
{
    const std::uint32_t n = 30;
    for (std::uint8_t form : {1, 2})
        for (std::uint8_t precision : {1, 2, 3})
            for (const auto& [name, solve] : matrixsolvers) {
                if (std::string(name) == "powerseries") continue;   // needs a technology matrix
                SCOPED_TRACE(std::string(name) + " form " + std::to_string(form) + " precision " +
                             std::to_string(precision));
                const Tnummatrix a = wellconditioned(n, 7 + form, form);
                Tnummatrix b(n, 2);
                b.setsize(n, 2);
                // Two unlike columns, one growing with i and one of zeros and ones, so that mixing
                // up the columns of the right-hand side would show.
                for (std::uint32_t i = 1; i <= n; ++i) {
                    b.setelement(i, 1, static_cast<double>(i));
                    b.setelement(i, 2, i % 3 == 0 ? 1.0 : 0.0);
                }
                Tnummatrix x(n, 2);
                Tsolvestatistics stats;
                solve(a, x, b, precision, stats);
                // ASSERT rather than EXPECT, because after a failure x holds no solution to
                // multiply back.
                ASSERT_EQ(stats.failureflag, 0);
                for (std::uint32_t c = 1; c <= 2; ++c)
                    for (std::uint32_t i = 1; i <= n; ++i) {
                        long double ax = 0;
                        // No solution is known for these matrices, so A * x is formed anew and
                        // compared with b. With n = 30 the permitted difference is 0.003 per
                        // element.
                        for (std::uint32_t k = 1; k <= n; ++k) ax += a.getelement(i, k) * x.getelement(k, c);
                        EXPECT_NEAR(static_cast<double>(ax), static_cast<double>(b.getelement(i, c)), 1e-4 * n);
                    }
            }
}

TEST(solvers, CancelIsAFailureAndWritesNothing)
{
    int polls = 0;
    // Asks for cancellation at the very first poll and counts the polls. It stays in force until
    // the end of the test, so both loops below run under it.
    const ScopedCancel cancel([&polls] { return ++polls > 0; });
    const Tnummatrix a = makematrix(known[1].a);
    const Tnummatrix b = makematrix({{1, 0}, {0, 1}});
    for (const auto& [name, solve] : matrixsolvers) {
        if (std::string(name) == "svd") continue;   // no loop to poll
        SCOPED_TRACE(name);
        Tnummatrix x = sentinel();
        Tsolvestatistics stats;
        // The counter is shared by all the algorithms and must restart for each one, or the check
        // for exactly one poll would fail from the second on.
        polls = 0;
        solve(a, x, b, 1, stats);
        EXPECT_EQ(polls, 1);   // the first poll ends the work
        EXPECT_EQ(stats.failureflag, 1);
        EXPECT_EQ(rowsof(x), (Rows{{9}}));
    }
    // The SVD is not left out here as it was above: each inversion in the table is expected to
    // poll once and stop.
    for (const Inversion& inv : inversions) {
        SCOPED_TRACE(inv.name);
        Tnummatrix x = sentinel();
        std::uint8_t failure = 0;
        polls = 0;
        inv.invert(a, x, failure, 1);
        EXPECT_EQ(polls, 1);
        EXPECT_EQ(failure, 1);
        // Gauss-Jordan leaves its target empty on failure, never the work matrix.
        EXPECT_EQ(rowsof(x), std::string(inv.name) == "gaussjordan" ? Rows{} : Rows{{9}});
    }
}

// Entries exact in single, but the system needs more than single to be solved: det = 2^-23,
// condition 3.4e7, so double answers to about 1e-8. Gauss-Jordan worked on a copy of A in A's
// own single precision (its reciprocal pivots rounded to single) and the SVD solvers decomposed
// in single, whatever precision was asked: the one answered 0.5 where 0 is right, the other
// failed.
TEST(solvers, GaussJordanAndTheSvdWorkInThePrecisionAsked)
{
    // 2^-23 is the distance from 1 to the next single, so 1 + tiny and 2 + 2 * tiny are stored
    // without rounding and any error in the answer comes from the solver.
    const double tiny = std::ldexp(1.0, -23);
    const Tnummatrix a = makematrix({{1, 1}, {1, 1 + tiny}});
    // The second right-hand side is 2 * (1 + tiny), so the solution is exactly (0, 2).
    const Tnumvector b = makevector({2, 2 + 2 * tiny});
    const Tnummatrix bm = makematrix({{2}, {2 + 2 * tiny}});
    // The determinant is tiny, so the inverse is {{1 + tiny, -1}, {-1, 1}} / tiny, with 1 / tiny =
    // 8388608.
    const Rows inverse = {{1 / tiny + 1, -1 / tiny}, {-1 / tiny, 1 / tiny}};
    for (const std::uint8_t precision : {2, 3}) {
        // Both names must be present in all three tables, because the results of the searches
        // below are dereferenced without a check for the end.
        for (const std::string name : {"gaussjordan", "svd"}) {
            SCOPED_TRACE(name + " in precision " + std::to_string(precision));
            const auto is = [&name](const auto& entry) { return name == entry.first; };
            const auto solver =
                std::find_if(std::begin(solvers), std::end(solvers), [&](const Solver& s) { return name == s.name; });
            Tnumvector x(2);
            Tsolvestatistics stats;
            solver->solve(a, x, b, precision, stats);
            ASSERT_EQ(stats.failureflag, 0);
            expectnear({valuesof(x)}, {{0, 2}}, 1e-8);
            Tnummatrix xm(2, 1);
            std::find_if(std::begin(matrixsolvers), std::end(matrixsolvers), is)->second(a, xm, bm, precision, stats);
            ASSERT_EQ(stats.failureflag, 0);
            expectnear(rowsof(xm), {{0}, {2}}, 1e-8);
            Tnummatrix ai(2, 2);
            std::uint8_t failure = 1;
            const auto inversion =
                std::find_if(std::begin(inversions), std::end(inversions), [&](const Inversion& i) { return name == i.name; });
            inversion->invert(a, ai, failure, precision);
            ASSERT_EQ(failure, 0);
            // The absolute bound is 1e-8 * 8388608, about 0.084, which is a relative error of
            // about 1e-8.
            expectnear(rowsof(ai), inverse, 1e-8 / tiny);   // entries of 8.4e6
        }
    }
}

// Two supply chains that share no flow, their rows and columns interleaved: the inverse is zero
// between them. A decomposition of the whole spread the rounding of one chain over the other's
// zeros, and the runs of a demand on one chain held runs of the other of 1e-17, which the check
// of the solve took for demands not met.
TEST(invertsvd, BlocksThatShareNoRowOrColumnKeepTheirZerosBetweenThem)
{
    // Rows and columns 1, 3 and 5 form one chain, 2 and 4 the other.
    const Rows a = {{1, 0, -0.3, 0, -0.2}, {0, 2, 0, -0.7, 0}, {-0.5, 0, 1, 0, -0.1},
                    {0, -0.4, 0, 1, 0},    {-0.2, 0, -0.6, 0, 3}};
    for (const std::uint8_t precision : {1, 2, 3}) {
        SCOPED_TRACE(precision);
        Tnummatrix x(5, 5);
        std::uint8_t failure = 1;
        invertsvd(makematrix(a), x, failure, precision);
        ASSERT_EQ(failure, 0);
        Tnummatrix lu(5, 5);
        // The LU inverse in precision 3 serves as the reference inside the chains, since this
        // matrix has no inverse worked out by hand.
        invertlu(makematrix(a), lu, failure, 3);
        // Marks the members of the first chain. It counts from 0 while the matrices count from 1,
        // hence the i - 1 and k - 1 below.
        const std::vector<bool> first = {true, false, true, false, true};
        for (std::uint32_t i = 1; i <= 5; ++i)
            for (std::uint32_t k = 1; k <= 5; ++k) {
                if (first[i - 1] != first[k - 1]) {
                    // Compared exactly, without a tolerance: a residue of 1e-17 is the very thing
                    // that must not appear.
                    EXPECT_EQ(x.getelement(i, k), 0.0L) << i << ", " << k;
                } else {
                    EXPECT_NEAR(static_cast<double>(x.getelement(i, k)), static_cast<double>(lu.getelement(i, k)),
                                1e-6);
                }
            }
    }
}

TEST(invertgaussjordan, FailureLeavesTheTargetEmpty)
{
    // Full before the call, so that the sizes of 0 below can only come from the call itself.
    Tnummatrix x = makematrix({{9, 9}, {9, 9}});
    std::uint8_t failure = 0;
    invertgaussjordan(makematrix({{1, 2}, {1, 2}}), x, failure, 1);
    EXPECT_EQ(failure, 1);
    EXPECT_EQ(x.usedrows, 0u);
    EXPECT_EQ(x.usedcolumns, 0u);
}

TEST(gaussjordan, TransformsTheRightHandSideAndFlagsASingularMatrix)
{
    Tnummatrix a = makematrix({{2, 1}, {1, 1}});
    Tnummatrix b = makematrix({{3, 1}, {2, 0}});
    Tsolvestatistics stats;
    // Preset to failure, so success has to clear the flag actively.
    stats.failureflag = 1;
    gaussjordan(a, b, stats);
    EXPECT_EQ(stats.failureflag, 0);
    // The solution replaces b. Column 1 gives (1, 1), as 2 + 1 = 3 and 1 + 1 = 2; column 2 gives
    // (1, -1), as 2 - 1 = 1 and 1 - 1 = 0.
    expectnear(rowsof(b), {{1, 1}, {1, -1}}, 1e-6);

    Tnummatrix s = makematrix({{1, 2}, {1, 2}});
    Tnummatrix r = makematrix({{1}, {1}});
    gaussjordan(s, r, stats);
    EXPECT_EQ(stats.failureflag, 1);
}

TEST(solvers, SizeErrorsRaiseBeforeAnythingIsWritten)
{
    const Tnummatrix a = makematrix({{1, 0}, {0, 1}});
    Tsolvestatistics stats;
    Tnumvector x(2);
    try {
        solvelu(makematrix({{1, 2, 3}, {4, 5, 6}}), x, makevector({1, 2}), 1, stats);
        ADD_FAILURE();
    } catch (const EInvalidArgument& e) {
        EXPECT_STREQ(e.what(), "Non-square matrix");
    }
    try {
        solvecrout(a, x, makevector({1, 2, 3}), 1, stats);
        ADD_FAILURE();
    } catch (const EInvalidArgument& e) {
        EXPECT_STREQ(e.what(), "Arrays of incompatible dimension");
    }
    // The room of the target counts, not only the shapes of the inputs: one element cannot take
    // two unknowns, and below one column cannot take two. This raises ERangeError, whereas inputs
    // that do not fit together raise EInvalidArgument.
    Tnumvector small(1);
    EXPECT_THROW(solvesvd(a, small, makevector({1, 2}), 1, stats), ERangeError);
    Tnummatrix narrow(2, 1);
    EXPECT_THROW(solvematrixlu(a, narrow, makematrix({{1, 0}, {0, 1}}), 1, stats), ERangeError);
}

TEST(powerseries, StopsByLimitOrToleranceAndWritesBack)
{
    const Tnummatrix a = makematrix(known[1].a);   // ratio of terms 1/2
    const Tnumvector b = makevector({1, 0});
    Tnumvector x(2);
    Tsolvestatistics stats;

    // With tolerance 0 the limit alone ends the series. The tolerance then returns the size of the
    // last term, around 2^-100 or 8e-31 here, hence the bounds below. The first unknown sums 1 +
    // 1/4 + 1/16 + ... = 4/3.
    float tolerance = 0;
    std::uint32_t limit = 100;
    solvepowerseries(a, x, b, tolerance, limit, 2, stats);
    EXPECT_EQ(stats.failureflag, 0);
    EXPECT_EQ(limit, 100u);
    EXPECT_GT(tolerance, 0.0f);
    EXPECT_LT(tolerance, 1e-20f);
    EXPECT_NEAR(static_cast<double>(x.getelement(1)), 4.0 / 3, 1e-6);
    EXPECT_NEAR(static_cast<double>(x.getelement(2)), 2.0 / 3, 1e-6);

    // Now the tolerance ends the series and limit returns the number of terms used. Since 2^-10 is
    // just below 1e-3, about ten are needed; the bounds of 5 and 20 leave room for how terms are
    // counted and measured.
    tolerance = 1e-3f;
    limit = 0;
    solvepowerseries(a, x, b, tolerance, limit, 1, stats);
    EXPECT_EQ(stats.failureflag, 0);
    EXPECT_LT(tolerance, 1e-3f);
    EXPECT_GT(limit, 5u);
    EXPECT_LT(limit, 20u);

    tolerance = 1e-30f;   // cannot be reached in single: the limit ends it
    limit = 7;
    solvepowerseries(a, x, b, tolerance, limit, 1, stats);
    EXPECT_EQ(limit, 7u);

    Tnummatrix inverse(2, 2);
    std::uint8_t failure = 1;
    // The terms shrink to nothing long before 1000 of them, yet with tolerance 0 the full count is
    // expected back.
    tolerance = 0;
    limit = 1000;
    invertpowerseries(a, inverse, failure, tolerance, limit, 1);
    EXPECT_EQ(failure, 0);
    EXPECT_EQ(limit, 1000u);
    expectnear(rowsof(inverse), known[1].inverse, 1e-6);
}

// Every loop of the series has a bound, and a series that does not converge is no solution.
TEST(powerseries, DivergentOrNonFiniteSeriesFail)
{
    struct Case {
        const char* what;
        Rows a;
        float tolerance;
        std::uint32_t limit;
    };
    // The terms grow by the size of the off-diagonal element. 2^100 is about 1.3e30 and still fits
    // a single, so the first case must fail for not converging; 3^200 is about 2.7e95 and does not
    // fit, so the last one reaches infinity.
    const Case cases[] = {
        {"terms double each step, fixed count", {{1, -2}, {-2, 1}}, 0, 100},
        {"terms double each step, by tolerance", {{1, -2}, {-2, 1}}, 1e-6f, 0},
        {"terms stay the same size", {{1, -1}, {-1, 1}}, 1e-6f, 0},
        {"overflow", {{1, -3}, {-3, 1}}, 0, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tnumvector x = makevector({9, 9});
        Tsolvestatistics stats;
        // Copies, because the case is const and the solver writes to both.
        float tolerance = c.tolerance;
        std::uint32_t limit = c.limit;
        solvepowerseries(makematrix(c.a), x, makevector({1, 0}), tolerance, limit, 1, stats);
        EXPECT_EQ(stats.failureflag, 1);
        EXPECT_EQ(x.getelement(1), 9.0L);
        // Even with a limit of 0 the count written back may not exceed the fixed cap, which is
        // what ends the cases driven by tolerance.
        EXPECT_LE(limit, powerserieslimit);
    }
}

TEST(powerseries, MatrixRightHandSideIsSolvedColumnByColumn)
{
    const Tnummatrix a = makematrix(known[2].a);
    Tnummatrix x(2, 2);
    Tsolvestatistics stats;
    float tolerance = 0;
    std::uint32_t limit = 100;
    // The identity as right-hand side makes the solution the inverse, which is known by hand for
    // this matrix.
    solvematrixpowerseries(a, x, makematrix({{1, 0}, {0, 1}}), tolerance, limit, 1, stats);
    EXPECT_EQ(stats.failureflag, 0);
    expectnear(rowsof(x), known[2].inverse, 1e-6);
}

// Not a technology matrix: no series, which is a failed solve, not an error.
TEST(powerseries, MatrixWithoutOnePositiveElementPerColumnFails)
{
    // The positive elements must pair each column with a row of its own; each of these matrices
    // breaks that in a different way.
    const Rows bad[] = {
        {{1, 0}, {-1, -1}},   // column 2 has no positive element
        {{1, 1}, {1, -1}},    // column 1 has two
        {{1, 1}, {-1, -1}},   // both columns have theirs in row 1
    };
    for (const Rows& rows : bad) {
        const Tnummatrix a = makematrix(rows);
        Tnumvector x = makevector({9, 9});
        Tsolvestatistics stats;
        float tolerance = 0;
        std::uint32_t limit = 10;
        solvepowerseries(a, x, makevector({1, 0}), tolerance, limit, 1, stats);
        EXPECT_EQ(stats.failureflag, 1);
        EXPECT_EQ(x.getelement(1), 9.0L);
        Tnummatrix inverse = sentinel();
        std::uint8_t failure = 0;
        invertpowerseries(a, inverse, failure, tolerance, limit, 1);
        EXPECT_EQ(failure, 1);
        EXPECT_EQ(rowsof(inverse), (Rows{{9}}));
    }
}

TEST(safeproduct, KeepsTinyProductsOutOfTheSums)
{
    EXPECT_EQ(safeproduct(0, 5), 0.0L);
    // The exact product 5e-76 could be represented, so the 0 comes from the guard and not from
    // underflow.
    EXPECT_EQ(safeproduct(1e-75L, 0.5L), 0.0L);
    EXPECT_EQ(safeproduct(1e-75L, 2.0L), 2e-75L);   // the guard only looks at factors up to 1
    EXPECT_EQ(safeproduct(3, 4), 12.0L);
}

// The singular values alone, without U and V, are the values of the whole decomposition to the
// last bit (the diagonalisation reads neither), on a full matrix and on one of rank 3 (twice as
// many rows as columns, and wider than tall).
TEST(GolubReinsch, TheValuesAloneAreThoseOfTheWholeDecomposition)
{
    using numerics::detail::Plain;
    using numerics::detail::PlainVector;
    struct Case {
        std::uint32_t m, n, rank;
    };
    for (const Case c : {Case{24, 12, 12}, Case{24, 12, 3}, Case{9, 15, 3}}) {
        SCOPED_TRACE(std::to_string(c.m) + " x " + std::to_string(c.n) + ", rank " + std::to_string(c.rank));
        // Restarted for each case, so the matrices do not depend on which cases ran before.
        std::uint32_t state = 7;
        const auto next = [&state] {
            // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The upper 24
            // bits divided by 2^24 lie in [0, 1), so the result lies in [-0.5, 0.5).
            state = state * 1664525u + 1013904223u;
            return static_cast<long double>(state >> 8) / 16777216.0L - 0.5L;
        };
        // A product of an m x rank and a rank x n matrix cannot have a higher rank than the inner
        // dimension, which is how the cases of rank 3 are made.
        Plain left(c.m, c.rank), right(c.rank, c.n);
        for (std::uint32_t i = 1; i <= c.m; ++i)
            for (std::uint32_t k = 1; k <= c.rank; ++k) left.set(i, k, next());
        for (std::uint32_t k = 1; k <= c.rank; ++k)
            for (std::uint32_t j = 1; j <= c.n; ++j) right.set(k, j, next());
        // Two equal matrices, one for each call, so neither run can see what the other did to its
        // input.
        Plain whole(c.m, c.n), alone(c.m, c.n);
        for (std::uint32_t i = 1; i <= c.m; ++i)
            for (std::uint32_t j = 1; j <= c.n; ++j) {
                long double sum = 0;
                for (std::uint32_t k = 1; k <= c.rank; ++k) sum += left(i, k) * right(k, j);
                whole.set(i, j, sum);
                alone.set(i, j, sum);
            }
        Plain v(c.n, c.n), unused(c.n, c.n);
        PlainVector w(c.n), e(c.n), walone(c.n), ealone(c.n);
        const auto go = [](bool) { return true; };
        ASSERT_TRUE(numerics::detail::golub_reinsch<long double>(whole, v, w, e, go));
        // The final false asks for the singular values alone.
        ASSERT_TRUE(numerics::detail::golub_reinsch<long double>(alone, unused, walone, ealone, go, false));
        std::uint32_t zeros = 0;
        for (std::uint32_t k = 1; k <= c.n; ++k) {
            // Exact equality is intended: both runs must go through the same arithmetic, so any
            // difference in rounding is a failure.
            EXPECT_EQ(walone(k), w(k)) << k;
            zeros += w(k) < 1e-15L ? 1 : 0;
        }
        // The values beyond the rank must vanish up to rounding: 0 of them for the full matrix, 12
        // - 3 = 9 for the tall one and 15 - 3 = 12 for the wide one.
        EXPECT_EQ(zeros, c.n - c.rank);
    }
}

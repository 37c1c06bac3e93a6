// The generalised inverse in extended precision: its cut-off, its blocks and reach, the answer
// in the metric of the columns as given, the normal equations, and stopping.
#include "numerics/pseudoinverse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using numerics::PseudoInverse;
using numerics::PseudoInverseAsked;
using numerics::detail::CscBuilder;
using numerics::detail::CscMatrix;

namespace {

// Rows of single-precision entries, as the technology matrix stores them.
CscMatrix columnsof(const std::vector<std::vector<double>>& rows)
{
    CscBuilder builder(static_cast<std::int64_t>(rows.size()), static_cast<std::int64_t>(rows.front().size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows[i].size(); ++j)
            if (rows[i][j] != 0) builder.add(static_cast<std::int64_t>(i), static_cast<std::int64_t>(j), static_cast<float>(rows[i][j]));
    return builder.build();
}

std::vector<long double> columnof(const PseudoInverse& p, std::uint32_t k)
{
    std::vector<long double> x;
    p.column(k, x);
    return x;
}

}  // namespace

// The stored singles are the data: 1 + 2^-22 beside 1 is regular (condition 1.7e7) and its
// inverse is 1/2^-22 [[1 + 2^-22, -1], [-1, 1]]; in single precision it read as the all-ones
// matrix. A demand of one unit of each product runs the first process once and the second not.
TEST(PseudoInverse, ARegularMatrixOfSinglesHasItsInverseInEveryPrecision)
{
    const double e = std::ldexp(1.0, -22);
    for (const std::uint8_t precision : {2, 3}) {
        for (const bool normal : {false, true}) {
            SCOPED_TRACE(std::to_string(precision) + (normal ? " normal equations" : " decomposition"));
            PseudoInverse p;
            ASSERT_TRUE(p.decompose(columnsof({{1, 1}, {1, 1 + e}}), {precision, normal, false}));
            EXPECT_EQ(p.rank(), 2U);
            const std::vector<long double> x1 = columnof(p, 0), x2 = columnof(p, 1);
            EXPECT_NEAR(static_cast<double>(x1[0]), (1 + e) / e, 1e-9 / e);
            EXPECT_NEAR(static_cast<double>(x1[1]), -1 / e, 1e-9 / e);
            EXPECT_NEAR(static_cast<double>(x2[0]), -1 / e, 1e-9 / e);
            EXPECT_NEAR(static_cast<double>(x2[1]), 1 / e, 1e-9 / e);
            std::vector<long double> s;
            p.solve(std::vector<long double>{1, 1}, s);
            EXPECT_NEAR(static_cast<double>(s[0]), 1, 1e-9);
            EXPECT_NEAR(static_cast<double>(s[1]), 0, 1e-9);
            if (!normal) {
                EXPECT_NEAR(static_cast<double>(p.condition()), 4 / e, 1e-3 * 4 / e);
            }
        }
    }
}

// A chain whose products each take 2^18 of the next: regular, but its smallest singular value
// (2.2e-17 of the largest, rescaled) is below the cut-off of double and above that of extended.
// The double cut-off leaves the last product's demand unmet; keeping every value the arithmetic
// resolves meets it (c^3, c^2, c, 1), and so does quadruple. The cut value makes the system
// ill-conditioned, not one of many: no column has a share of the null space.
TEST(PseudoInverse, TheCutOffFollowsThePrecisionAndTheFinestKeepsWhatExtendedResolves)
{
    const double c = 262144;
    const CscMatrix a = columnsof({{1, -c, 0, 0}, {0, 1, -c, 0}, {0, 0, 1, -c}, {0, 0, 0, 1}});
    const std::vector<long double> last{0, 0, 0, 1};
    const std::vector<double> exact{c * c * c, c * c, c, 1};
    PseudoInverse p;
    ASSERT_TRUE(p.decompose(a, {2, false, true}));
    EXPECT_EQ(p.rank(), 3U);
    for (const double share : p.nullshare()) EXPECT_EQ(share, 0);
    std::vector<long double> s;
    p.solve(last, s);
    EXPECT_LT(std::fabs(static_cast<double>(s[3])), 0.5);   // far from 1: the demand is not met
    p.solve(last, s, true);
    for (std::size_t j = 0; j < 4; ++j) EXPECT_NEAR(static_cast<double>(s[j]), exact[j], 1e-9 * exact[j]) << j;
    ASSERT_TRUE(p.decompose(a, {3, false, true}));
    EXPECT_EQ(p.rank(), 4U);
    p.solve(last, s);
    for (std::size_t j = 0; j < 4; ++j) EXPECT_NEAR(static_cast<double>(s[j]), exact[j], 1e-9 * exact[j]) << j;
}

// Runs that the answer cannot have are exactly 0, not the rounding of a decomposition: those
// of a block that shares no row and no column with the demand, and in a square block of full
// rank those of the processes the demanded row does not reach (the producer of row 3 takes rows
// 4 and 5; processes 1 and 2 make what nothing of that takes). A decomposition of the whole
// gave 1.9e-19 and 2.0e-19 for them (in double -8.3e-16 and -3.3e-16).
TEST(PseudoInverse, RunsOutsideTheBlockAndTheReachOfTheDemandAreExactlyZero)
{
    PseudoInverse p;
    ASSERT_TRUE(p.decompose(columnsof({{1, 0, 0, 0, 0, 0},
                                       {-0.3, 1, 0, 0, 0, 0},
                                       {-0.7, -0.2, 1, 0, 0, 0},
                                       {0, -0.9, -0.4, 1, 0, 0},
                                       {0, 0, -0.6, -0.5, 1, 0},
                                       {0, 0, 0, 0, 0, 2}}),
                            {2, false, false}));
    const std::vector<long double> x = columnof(p, 2);
    EXPECT_EQ(x[0], 0);
    EXPECT_EQ(x[1], 0);
    EXPECT_EQ(x[5], 0);
    EXPECT_NEAR(static_cast<double>(x[2]), 1, 1e-15);
    EXPECT_NEAR(static_cast<double>(x[3]), 0.4f, 1e-15);
    EXPECT_NEAR(static_cast<double>(x[4]), 0.6f + 0.5f * 0.4f, 1e-7);
    EXPECT_EQ(columnof(p, 5)[0], 0);
    EXPECT_NEAR(static_cast<double>(columnof(p, 5)[5]), 0.5, 1e-18);
}

// Two processes make one product, the second four times as much per run: every mix meets a
// demand of one unit. The least-norm answer of the columns as given runs them (1, 4) / 17; with
// the columns equilibrated for the decomposition it is the same answer, and the null space (4,
// -1) / sqrt(17) gives each process its share. An empty column runs 0 and counts for no rank.
TEST(PseudoInverse, TheLeastNormAnswerIsThatOfTheColumnsAsGivenAndTheNullSpaceIsShared)
{
    for (const bool equilibrate : {false, true}) {
        SCOPED_TRACE(equilibrate);
        PseudoInverse p;
        ASSERT_TRUE(p.decompose(columnsof({{1, 4, 0}}), {2, false, equilibrate}));
        EXPECT_EQ(p.rank(), 1U);
        const std::vector<long double> x = columnof(p, 0);
        EXPECT_NEAR(static_cast<double>(x[0]), 1.0 / 17, 1e-15);
        EXPECT_NEAR(static_cast<double>(x[1]), 4.0 / 17, 1e-15);
        EXPECT_EQ(x[2], 0);
        EXPECT_NEAR(p.nullshare()[0], 16.0 / 17, 1e-15);
        EXPECT_NEAR(p.nullshare()[1], 1.0 / 17, 1e-15);
        EXPECT_EQ(p.nullshare()[2], 0);
        EXPECT_TRUE(std::isinf(p.condition()));
    }
}

// P1 makes G1 and nothing else; P2 and P3 take some of it for G2, and P4 makes as much G2 and G3
// as P2 and P3 together (the system has one answer too many, whose null space leaves P1 alone).
// One unit of G1 is P1 once and nothing else, exactly: the other runs of the decomposition are
// rounding far below what its arithmetic resolves, and stored they would show as an inventory of
// 1E-18 kg of everything P2 to P4 emit.
TEST(PseudoInverse, RunsBelowWhatTheArithmeticResolvesAreZero)
{
    for (const bool equilibrate : {false, true}) {
        SCOPED_TRACE(equilibrate);
        PseudoInverse p;
        ASSERT_TRUE(p.decompose(columnsof({{1, -0.25, -0.125, -0.375, 0, -0.125},
                                           {0, 1, 1, 2, -0.375, 0},
                                           {0, 0, 0.5, 0.5, 0, 3},
                                           {0, 0, 0, 0, 1, -0.75},
                                           {0, 0.25, 0, 0.25, 0, 0}}),
                                {2, false, equilibrate}));
        EXPECT_EQ(p.rank(), 5U);
        const std::vector<long double> x = columnof(p, 0);
        EXPECT_NEAR(static_cast<double>(x[0]), 1, 1e-15);
        for (std::size_t j = 1; j < x.size(); ++j) EXPECT_EQ(x[j], 0) << j;
    }
}

// The normal equations of a matrix with fewer independent columns than columns are singular:
// no generalised inverse by that route, where the decomposition has one.
TEST(PseudoInverse, TheNormalEquationsOfDependentColumnsFail)
{
    PseudoInverse p;
    EXPECT_FALSE(p.decompose(columnsof({{1, 2}, {2, 4}, {0, 0}}), {2, true, false}));
    EXPECT_FALSE(p.stopped());
    EXPECT_TRUE(p.decompose(columnsof({{1, 2}, {2, 4}, {0, 0}}), {2, false, false}));
    EXPECT_EQ(p.rank(), 1U);
}

// The decomposition asks whether to go on about once per column of each of its sweeps (the
// steps of the progress bar), and stops when told: not a result, and said to be stopped.
TEST(PseudoInverse, AskedToGoOnPerStepAndStopsWhenTold)
{
    const CscMatrix a = columnsof({{4, 1, 0}, {1, 3, 1}, {0, 1, 2}, {1, 0, 1}});
    for (const bool normal : {false, true}) {
        SCOPED_TRACE(normal);
        const PseudoInverseAsked asked{2, normal, false};
        std::uint64_t asks = 0;
        PseudoInverse p;
        ASSERT_TRUE(p.decompose(a, asked, [&asks] {
            ++asks;
            return true;
        }));
        EXPECT_EQ(asks, PseudoInverse::decomposesteps(a, asked));
        asks = 0;
        EXPECT_FALSE(p.decompose(a, asked, [&asks] { return ++asks < 3; }));
        EXPECT_TRUE(p.stopped());
        EXPECT_EQ(asks, 3U);
    }
}

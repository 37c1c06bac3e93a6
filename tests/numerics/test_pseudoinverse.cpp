// The generalised inverse in extended precision: its cut-off, its blocks and reach, the answer
// in the metric of the columns as given, the normal equations, and stopping.
#include "numerics/pseudoinverse.h"

#include "numerics/cancel.h"
#include "numerics/errors.h"

#include "tests/numerics/numfixtures.h"
#include "tests/toolkit/scopedhook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <vector>

using numerics::PseudoInverse;
using numerics::PseudoInverseAsked;
using numerics::detail::CscBuilder;
using numerics::detail::CscMatrix;

namespace {

std::vector<long double> columnof(const PseudoInverse& p, std::uint32_t k)
{
    std::vector<long double> x;
    p.column(k, x);
    return x;
}

// Every run of `got` within `share` of the largest run of `want`.
void expectnear(const std::vector<long double>& got, const std::vector<long double>& want, double share)
{
    ASSERT_EQ(got.size(), want.size());
    long double largest = 0;
    for (const long double v : want) largest = std::max(largest, std::fabs(v));
    for (std::size_t j = 0; j < want.size(); ++j)
        EXPECT_NEAR(static_cast<double>(got[j]), static_cast<double>(want[j]), share * static_cast<double>(largest)) << "column " << j;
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

namespace {

// A system of `n` products in the shape of a process database: each process makes one unit of
// its product and takes a little of up to three others (loops among the first few), with
// `twins` second producers of a product, and `unmade` products that no process makes (the
// process of each is left out), so that its rows and null space are those of a real one.
CscMatrix databaseof(std::uint32_t n, std::uint32_t twins, std::uint32_t unmade)
{
    std::uint64_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    std::vector<std::vector<std::pair<std::uint32_t, double>>> columns;
    for (std::uint32_t j = 0; j < n; ++j) {
        std::vector<std::pair<std::uint32_t, double>> c{{j, 1.0}};
        for (int k = 0; k < 3; ++k) {
            const auto i = static_cast<std::uint32_t>(next() * (k == 0 ? std::min(n, 8U) : n));
            if (i != j) c.push_back({i, -0.3 * next()});
        }
        columns.push_back(c);
    }
    for (std::uint32_t t = 0; t < twins; ++t) {
        std::vector<std::pair<std::uint32_t, double>> c{{n / 2 + 3 * t, 1.0 + next()}};
        c.push_back({static_cast<std::uint32_t>(next() * n), -0.2 * next()});
        if (c[1].first == c[0].first) c.pop_back();
        columns.push_back(c);
    }
    CscBuilder builder(n, static_cast<std::int64_t>(columns.size() - unmade));
    std::int64_t at = 0;
    for (std::size_t j = 0; j < columns.size(); ++j) {
        if (j >= 1 && j <= unmade) continue;   // products 1..unmade have no producer
        for (const auto& [i, v] : columns[j]) builder.add(i, at, static_cast<float>(v));
        ++at;
    }
    return builder.build();
}

}  // namespace

// The sparse route (a sparse QR of A^T made a complete orthogonal decomposition) answers as the
// dense singular value decomposition wherever both run: the rank, the share of the null space of
// each column, every column of the generalised inverse and the least-squares answer of a demand
// that leaves rows unmet, with and without balanced columns and by the normal equations.
TEST(PseudoInverse, TheSparseRouteAnswersAsTheDenseDecomposition)
{
    const double e = std::ldexp(1.0, -22);
    struct Case {
        const char* what;
        CscMatrix a;
    };
    const Case cases[] = {
        {"regular singles", columnsof({{1, 1}, {1, 1 + e}})},
        {"two producers and an empty column", columnsof({{1, 4, 0}})},
        {"a process in t beside one in g", columnsof({{1000, 0.001, -1}, {0, 0, 2}, {-1, 0, 0.5}})},
        {"dependent rows and columns", columnsof({{1, 2}, {2, 4}, {0, 0}})},
        {"one answer too many", columnsof({{1, -0.25, -0.125, -0.375, 0, -0.125},
                                           {0, 1, 1, 2, -0.375, 0},
                                           {0, 0, 0.5, 0.5, 0, 3},
                                           {0, 0, 0, 0, 1, -0.75},
                                           {0, 0.25, 0, 0.25, 0, 0}})},
        {"a second producer", databaseof(60, 1, 0)},
        {"second producers and unmade products", databaseof(80, 3, 2)},
        {"unmade products", databaseof(50, 0, 3)},
    };
    for (const Case& c : cases) {
        for (const bool equilibrate : {false, true}) {
            for (const bool normal : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + (equilibrate ? ", balanced" : "") + (normal ? ", normal equations" : ""));
                PseudoInverseAsked dense{2, normal, equilibrate};
                dense.route = PseudoInverseAsked::Route::dense;
                PseudoInverseAsked sparse = dense;
                sparse.route = PseudoInverseAsked::Route::sparse;
                PseudoInverse p, q;
                const bool densedone = p.decompose(c.a, dense);
                ASSERT_EQ(q.decompose(c.a, sparse), densedone);
                if (!densedone) continue;
                EXPECT_EQ(q.rank(), p.rank());
                for (std::uint32_t j = 0; j < p.columns(); ++j)
                    EXPECT_NEAR(q.nullshare()[j], p.nullshare()[j], 1e-9) << "column " << j;
                long double largest = 0;
                std::vector<std::vector<long double>> xp, xq;
                for (std::uint32_t k = 0; k < p.rows(); ++k) {
                    xp.push_back(columnof(p, k));
                    xq.push_back(columnof(q, k));
                    for (const long double v : xp.back()) largest = std::max(largest, std::fabs(v));
                }
                for (std::uint32_t k = 0; k < p.rows(); ++k)
                    for (std::uint32_t j = 0; j < p.columns(); ++j)
                        EXPECT_NEAR(static_cast<double>(xq[k][j]), static_cast<double>(xp[k][j]), 1e-9 * static_cast<double>(largest))
                            << "row " << k << " column " << j;
                std::vector<long double> f(p.rows()), yp, yq;
                for (std::uint32_t i = 0; i < p.rows(); ++i) f[i] = 1 + i % 3;
                p.solve(f, yp);
                q.solve(f, yq);
                for (std::uint32_t j = 0; j < p.columns(); ++j)
                    EXPECT_NEAR(static_cast<double>(yq[j]), static_cast<double>(yp[j]), 1e-9 * (1 + static_cast<double>(largest)));
                if (!normal) {   // the normal equations take the ratio of their pivots for it
                    EXPECT_NEAR(static_cast<double>(std::log10(q.keptcondition())),
                                static_cast<double>(std::log10(p.keptcondition())), 0.3);
                }
            }
        }
    }
}

// Where the whole generalised inverse is not stored, what a result weighs the runs by is taken to
// the rows by M^T: on every route it agrees with the columns of M, element k with column k
// weighed by y, over blocks, null spaces, rows left unmet and balanced columns.
TEST(PseudoInverse, TheTransposedProductAgreesWithTheColumnsOnEveryRoute)
{
    struct Case {
        const char* what;
        CscMatrix a;
    };
    const Case cases[] = {
        {"two producers and an empty column", columnsof({{1, 4, 0}})},
        {"a process in t beside one in g", columnsof({{1000, 0.001, -1}, {0, 0, 2}, {-1, 0, 0.5}})},
        {"dependent rows and columns", columnsof({{1, 2}, {2, 4}, {0, 0}})},
        {"two blocks, one regular", columnsof({{1, -0.5, 0, 0}, {-0.25, 1, 0, 0}, {0, 0, 1, 3}})},
        {"second producers and unmade products", databaseof(80, 3, 2)},
    };
    using Route = PseudoInverseAsked::Route;
    for (const Case& c : cases) {
        for (const Route route : {Route::dense, Route::sparse}) {
            for (const bool equilibrate : {false, true}) {
                for (const bool normal : {false, true}) {
                    SCOPED_TRACE(std::string(c.what) + (route == Route::sparse ? ", sparse" : ", dense") +
                                 (equilibrate ? ", balanced" : "") + (normal ? ", normal equations" : ""));
                    PseudoInverseAsked asked{2, normal, equilibrate};
                    asked.route = route;
                    PseudoInverse p;
                    if (!p.decompose(c.a, asked)) {
                        EXPECT_TRUE(normal);   // A^T A singular: no inverse by that route
                        continue;
                    }
                    std::vector<long double> y(p.columns()), b;
                    for (std::uint32_t j = 0; j < p.columns(); ++j) y[j] = (j % 2 == 0 ? 1.0L : -0.5L) * (1 + j % 5);
                    p.solvetransposed(y, b);
                    ASSERT_EQ(b.size(), p.rows());
                    for (std::uint32_t k = 0; k < p.rows(); ++k) {
                        const std::vector<long double> x = columnof(p, k);
                        long double expected = 0, size = 0;
                        for (std::uint32_t j = 0; j < p.columns(); ++j) {
                            expected += x[j] * y[j];
                            size += std::fabs(x[j] * y[j]);
                        }
                        EXPECT_NEAR(static_cast<double>(b[k]), static_cast<double>(expected), 1e-10 * (1 + static_cast<double>(size)))
                            << "row " << k;
                    }
                }
            }
        }
    }
}

namespace {

// A block of `n` processes stored as singles, coupled at random: each makes one unit of its
// product and takes 2 to 4 others with random amounts; `extra` more columns follow.
struct RandomBlock {
    std::uint32_t rows = 0;
    std::vector<std::vector<std::pair<std::uint32_t, float>>> columns;
    std::uint64_t seed;

    explicit RandomBlock(std::uint32_t n, std::uint64_t start) : rows(n), seed(start)
    {
        for (std::uint32_t j = 0; j < n; ++j) {
            std::vector<std::pair<std::uint32_t, float>> c{{j, static_cast<float>(0.5 + next())}};
            const int inputs = 2 + static_cast<int>(next() * 3);
            for (int k = 0; k < inputs; ++k) {
                const auto i = static_cast<std::uint32_t>(next() * n);
                if (i != j) c.push_back({i, static_cast<float>(-0.4 * next())});
            }
            columns.push_back(c);
        }
    }
    double next()
    {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    }
    // Processes a and b make one unit each and take one unit of the other's product, nothing else.
    void loop(std::uint32_t a, std::uint32_t b)
    {
        columns[a] = {{a, 1.0F}, {b, -1.0F}};
        columns[b] = {{b, 1.0F}, {a, -1.0F}};
    }
    // A second producer of what j makes, in exactly twice its amounts.
    void proportional(std::uint32_t j)
    {
        auto c = columns[j];
        for (auto& [i, v] : c) v *= 2;
        columns.push_back(c);
    }
    // Column k becomes the exact sum of columns i and j, whose amounts are made sixty-fourths
    // (so that the sum of the singles is exact).
    void sum(std::uint32_t k, std::uint32_t i, std::uint32_t j)
    {
        for (const std::uint32_t c : {i, j})
            for (auto& [r, v] : columns[c]) v = std::round(v * 64) / 64;
        std::vector<float> dense(rows, 0.0F);
        for (const std::uint32_t c : {i, j})
            for (const auto& [r, v] : columns[c]) dense[r] += v;
        columns[k].clear();
        for (std::uint32_t r = 0; r < rows; ++r)
            if (dense[r] != 0) columns[k].push_back({r, dense[r]});
    }
    // Column j in other units: every amount times f.
    void scale(std::uint32_t j, float f)
    {
        for (auto& [i, v] : columns[j]) v *= f;
    }
    // Its matrix with rows and columns taken in the orders given (empty: as they are).
    CscMatrix matrix(const std::vector<std::uint32_t>& roworder = {}, const std::vector<std::uint32_t>& columnorder = {}) const
    {
        std::vector<std::uint32_t> rowat(rows);
        for (std::uint32_t i = 0; i < rows; ++i) rowat[roworder.empty() ? i : roworder[i]] = i;
        CscBuilder builder(rows, static_cast<std::int64_t>(columns.size()));
        for (std::size_t j = 0; j < columns.size(); ++j)
            for (const auto& [i, v] : columns[columnorder.empty() ? j : columnorder[j]]) builder.add(rowat[i], static_cast<std::int64_t>(j), v);
        return builder.build();
    }
};

std::vector<std::uint32_t> shuffled(std::uint32_t n, std::uint64_t seed)
{
    std::vector<std::uint32_t> order(n);
    for (std::uint32_t i = 0; i < n; ++i) order[i] = i;
    for (std::uint32_t i = n; i > 1; --i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        std::swap(order[i - 1], order[(seed >> 33) % i]);
    }
    return order;
}

}  // namespace

// The sparse route decides the rank as the dense decomposition does on the shapes that make a
// database singular, among hundreds of processes coupled at random and stored as singles: a loop
// that takes all it makes, a producer in the same proportions as another, a process that is the
// exact sum of two others. A factorisation that kept what the others make (its pivot at the
// rounding, 1E-17) gave runs of 1E10 to 1E16 and "one of many" on half the processes.
TEST(PseudoInverse, TheSparseRouteFindsTheDependenciesOfLargeRandomBlocks)
{
    struct Case {
        const char* what;
        std::uint32_t rank;   // of 450 products
        std::function<void(RandomBlock&)> shape;
    };
    const Case cases[] = {
        {"a loop and a proportional producer", 449, [](RandomBlock& b) { b.loop(7, 300); b.proportional(120); }},
        {"a column the sum of two others", 449, [](RandomBlock& b) { b.sum(200, 3, 411); }},
        {"two loops, two proportional producers", 448,
         [](RandomBlock& b) { b.loop(10, 20); b.loop(430, 99); b.proportional(5); b.proportional(222); }},
        // Rows the padding adds beside rows that no answer meets: what the work leaves of the
        // padding is no direction of its own.
        {"a loop, a sum and two proportional producers", 448,
         [](RandomBlock& b) { b.loop(40, 41); b.sum(300, 8, 9); b.proportional(77); b.proportional(78); }},
    };
    for (const Case& c : cases) {
        // Balanced, as under rescaling None; the columns as given once.
        for (const bool equilibrate : {true, false}) {
            if (!equilibrate && &c != &cases[0]) continue;
            SCOPED_TRACE(std::string(c.what) + (equilibrate ? ", balanced" : ""));
            RandomBlock block(450, 99 + c.rank);
            c.shape(block);
            const CscMatrix a = block.matrix();
            PseudoInverseAsked dense{2, false, equilibrate};
            dense.route = PseudoInverseAsked::Route::dense;
            PseudoInverseAsked sparse = dense;
            sparse.route = PseudoInverseAsked::Route::sparse;
            sparse.densefallback = 0;   // the sparse route alone
            PseudoInverse p, q;
            ASSERT_TRUE(p.decompose(a, dense));
            ASSERT_TRUE(q.decompose(a, sparse));
            EXPECT_EQ(p.rank(), c.rank);
            EXPECT_EQ(q.rank(), p.rank());
            for (std::uint32_t j = 0; j < p.columns(); ++j)
                EXPECT_NEAR(q.nullshare()[j], p.nullshare()[j], 1e-9) << "column " << j;
            EXPECT_LT(q.keptcondition(), 1e6L);
            std::vector<long double> f(p.rows(), 0.0L), yp, yq;
            for (std::uint32_t i = 0; i < p.rows(); i += 37) f[i] = 1;
            p.solve(f, yp);
            q.solve(f, yq);
            expectnear(yq, yp, 1e-9);
        }
    }
}

// A well-conditioned least-squares system of 600 flows and 500 processes has one answer, which
// the sparse route gives whatever the order of the flows and the processes: the residual is
// orthogonal to every column (A^T r = 0). Taking the first 500 rows of the order as the basis
// gave CO2 -41.69 for -1.685, or the right answer once the lists were reversed.
TEST(PseudoInverse, TheSparseRouteAnswersALeastSquaresSystemInAnyOrder)
{
    RandomBlock tall(600, 4242);
    tall.columns.resize(500);
    PseudoInverseAsked asked{2, false, false};
    asked.route = PseudoInverseAsked::Route::sparse;
    asked.densefallback = 0;
    std::vector<long double> f(600);
    for (std::uint32_t i = 0; i < 600; ++i) f[i] = std::sin(1.0L + i);
    std::vector<long double> first;
    for (const std::uint64_t seed : {0, 1, 2, 3}) {
        SCOPED_TRACE(seed);
        const std::vector<std::uint32_t> roworder = seed == 0 ? std::vector<std::uint32_t>{} : shuffled(600, seed);
        const std::vector<std::uint32_t> columnorder = seed == 0 ? std::vector<std::uint32_t>{} : shuffled(500, seed * 7);
        const CscMatrix a = tall.matrix(roworder, columnorder);
        PseudoInverse p;
        ASSERT_TRUE(p.decompose(a, asked));
        EXPECT_EQ(p.rank(), 500U);
        std::vector<long double> g(600), x;
        for (std::uint32_t i = 0; i < 600; ++i) g[i] = f[roworder.empty() ? i : roworder[i]];
        p.solve(g, x);
        // A^T (g - A x) = 0 relative to |A^T| |g|.
        std::vector<long double> r(g);
        for (std::int32_t j = 0; j < a.columns; ++j)
            for (auto k = a.colstart[j]; k < a.colstart[j + 1]; ++k) r[a.rowindex[k]] -= a.values[k] * x[j];
        for (std::int32_t j = 0; j < a.columns; ++j) {
            long double dot = 0, size = 0;
            for (auto k = a.colstart[j]; k < a.colstart[j + 1]; ++k) {
                dot += a.values[k] * r[a.rowindex[k]];
                size += std::fabs(a.values[k] * g[a.rowindex[k]]);
            }
            EXPECT_LT(std::fabs(static_cast<double>(dot)), 1e-9 * (1 + static_cast<double>(size))) << "column " << j;
        }
        std::vector<long double> inorder(500);
        for (std::uint32_t j = 0; j < 500; ++j) inorder[columnorder.empty() ? j : columnorder[j]] = x[j];
        if (first.empty()) first = inorder;
        for (std::uint32_t j = 0; j < 500; ++j) EXPECT_NEAR(static_cast<double>(inorder[j]), static_cast<double>(first[j]), 1e-10);
    }
}

// The dense decomposition in double, refined against the block, which serves blocks of several
// hundred to a few thousand processes, answers what defines the least-norm least-squares answer,
// checked in extended precision against the dependencies the block is built with (a loop that
// takes all it makes, a producer in the same proportions as another, a process the exact sum of
// two others): the residual orthogonal to every column, the answer orthogonal to every null vector
// in the metric of the columns as given (balanced or not), the rank and the null shares those
// vectors give; and the same answer in a shuffled order of rows and columns. Blocks of 600 are
// far beyond what the decomposition in extended precision takes in a quarter of a second. With the columns in
// units 2^-20 to 2^20 apart and balanced, the null space in the columns' own metric was off
// where an entry rounded at 1E-22 of its null vector took the units of another column (two
// processes alike answered 25.7 and -25.7 where the least-norm answer has 0).
TEST(PseudoInverse, TheRefinedDecompositionGivesTheLeastNormLeastSquaresAnswerInAnyOrder)
{
    struct Case {
        const char* what;
        bool equilibrate, units;
    };
    const Case cases[] = {{"as built", false, false}, {"balanced", true, false}, {"units far apart, balanced", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RandomBlock block(600, 2024);
        block.loop(10, 20);
        block.proportional(77);
        block.proportional(300);
        block.sum(400, 8, 9);
        const auto n = static_cast<std::uint32_t>(block.columns.size());
        // The null vectors of the construction, in the units of the columns as given.
        std::vector<std::vector<std::pair<std::uint32_t, long double>>> nulls{
            {{10, 1}, {20, 1}}, {{600, 1}, {77, -2}}, {{601, 1}, {300, -2}}, {{400, 1}, {8, -1}, {9, -1}}};
        std::vector<long double> units(n, 1.0L);
        if (c.units)
            for (std::uint32_t j = 0; j < n; ++j) {
                units[j] = std::ldexp(1.0L, static_cast<int>(block.next() * 41) - 20);
                block.scale(j, static_cast<float>(units[j]));
            }
        for (auto& z : nulls)
            for (auto& [j, v] : z) v /= units[j];
        const CscMatrix a = block.matrix();
        const PseudoInverseAsked asked{2, false, c.equilibrate};
        PseudoInverse p;
        ASSERT_TRUE(p.decompose(a, asked));
        EXPECT_EQ(p.rank(), n - nulls.size());
        // The null vectors share no column: the null shares are their squares, each normed.
        for (const auto& z : nulls) {
            long double norm = 0;
            for (const auto& [j, v] : z) norm += v * v;
            for (const auto& [j, v] : z) EXPECT_NEAR(p.nullshare()[j], static_cast<double>(v * v / norm), 1e-9) << "column " << j;
        }
        EXPECT_EQ(p.nullshare()[5], 0);
        // A unit demand, a demand on every tenth row, and one met exactly (A x for runs of four).
        std::vector<std::vector<long double>> demands(3, std::vector<long double>(600, 0.0L));
        demands[0][123] = 1;
        for (std::uint32_t i = 0; i < 600; i += 10) demands[1][i] = 1 + i % 7;
        for (const std::uint32_t j : {3U, 150U, 455U, 601U})
            for (const auto& [i, v] : block.columns[j]) demands[2][i] += v;
        std::vector<std::vector<long double>> answers;
        for (const std::vector<long double>& f : demands) {
            std::vector<long double> x;
            p.solve(f, x);
            ASSERT_EQ(x.size(), n);
            std::vector<long double> r(f);
            for (std::uint32_t j = 0; j < n; ++j)
                for (auto k = a.colstart[j]; k < a.colstart[j + 1]; ++k) r[a.rowindex[k]] -= a.values[k] * x[j];
            long double fnorm = 0, xnorm = 0;
            for (const long double v : f) fnorm += v * v;
            for (const long double v : x) xnorm += v * v;
            // Each column's product with the residual, in the column's own norm.
            for (std::uint32_t j = 0; j < n; ++j) {
                long double dot = 0, norm = 0;
                for (auto k = a.colstart[j]; k < a.colstart[j + 1]; ++k) {
                    dot += a.values[k] * r[a.rowindex[k]];
                    norm += static_cast<long double>(a.values[k]) * a.values[k];
                }
                EXPECT_LT(std::fabs(static_cast<double>(dot)), 1e-12 * std::sqrt(static_cast<double>(norm * fnorm))) << "column " << j;
            }
            for (const auto& z : nulls) {
                long double dot = 0, norm = 0;
                for (const auto& [j, v] : z) {
                    dot += v * x[j];
                    norm += v * v;
                }
                EXPECT_LT(std::fabs(static_cast<double>(dot)), 1e-12 * std::sqrt(static_cast<double>(norm * xnorm)));
            }
            answers.push_back(std::move(x));
        }
        const std::vector<std::uint32_t> roworder = shuffled(600, 5), columnorder = shuffled(n, 6);
        PseudoInverse q;
        ASSERT_TRUE(q.decompose(block.matrix(roworder, columnorder), asked));
        for (std::size_t d = 0; d < demands.size(); ++d) {
            std::vector<long double> g(600), x;
            for (std::uint32_t i = 0; i < 600; ++i) g[i] = demands[d][roworder[i]];
            q.solve(g, x);
            long double largest = 0;
            for (const long double v : answers[d]) largest = std::max(largest, std::fabs(v));
            for (std::uint32_t j = 0; j < n; ++j)
                EXPECT_NEAR(static_cast<double>(x[j]), static_cast<double>(answers[d][columnorder[j]]), 1e-10 * static_cast<double>(largest));
        }
    }
}

// The sparse route is taken alone (no dense decomposition after it) on random singular blocks of
// 900 processes with two loops and a sum; about one in eight of such blocks it had answered off by
// more than the largest run, the block "decided". Each now either answers as the
// dense decomposition does or is refused in words, never answered wrong; where a refused block may
// go to the dense decomposition the user is asked first.
TEST(PseudoInverse, ASparseBlockAnswersAsTheDenseDecompositionOrIsRefusedInWords)
{
    int answered = 0, refused = 0;
    // Seed 43 is one both sparse factorisations fail.
    for (const std::uint64_t seed : {1, 2, 3, 4, 43}) {
        SCOPED_TRACE(seed);
        RandomBlock block(900, 7000 + seed);
        block.loop(3, 4);
        block.loop(50 + static_cast<std::uint32_t>(seed), 60 + 2 * static_cast<std::uint32_t>(seed));
        block.sum(700, 11, 12);
        const CscMatrix a = block.matrix();
        PseudoInverseAsked sparse{2, false, false};
        sparse.route = PseudoInverseAsked::Route::sparse;
        sparse.densefallback = 0;
        PseudoInverse p, q;
        try {
            ASSERT_TRUE(p.decompose(a, sparse));
        } catch (const EInvalidOp& e) {
            ++refused;
            EXPECT_NE(std::string(e.what()).find("could not be solved by its sparse factorisations"), std::string::npos) << e.what();
            // Asked, the user may let the dense decomposition take the block (then it answers
            // as it does), or stop.
            std::vector<std::uint32_t> asked;
            sparse.confirm = [&asked](std::uint32_t processes, double bytes, double seconds) {
                asked.push_back(processes);
                EXPECT_GT(bytes, 0);
                EXPECT_GT(seconds, 0);
                return false;
            };
            EXPECT_FALSE(p.decompose(a, sparse));
            EXPECT_TRUE(p.stopped());
            EXPECT_EQ(asked, std::vector<std::uint32_t>{900});
            sparse.confirm = [](std::uint32_t, double, double) { return true; };
            ASSERT_TRUE(p.decompose(a, sparse));
        }
        ++answered;
        ASSERT_TRUE(q.decompose(a, {2, false, false}));
        EXPECT_EQ(p.rank(), q.rank());
        std::vector<long double> f(900, 0.0L), x, y;
        for (std::uint32_t i = 0; i < 900; i += 13) f[i] = 1;
        p.solve(f, x);
        q.solve(f, y);
        expectnear(x, y, 1e-8);
    }
    EXPECT_GT(answered, 0);
    EXPECT_EQ(refused, 1);
}

// The quote is of the route the decomposition takes: the answers it is told choose that route
// (a million refined answers of a block of 600 take longer than its sparse factors and their
// answers), whatever number of answers the quote is asked to price. A quote of the dense route
// before a sparse decomposition asked the user about minutes of work that took seconds.
TEST(PseudoInverse, TheQuoteIsOfTheRouteTheDecompositionTakes)
{
    RandomBlock block(600, 5);
    block.loop(3, 4);
    const CscMatrix a = block.matrix();
    for (const std::uint64_t answers : {std::uint64_t{0}, std::uint64_t{1000000}}) {
        SCOPED_TRACE(answers);
        PseudoInverseAsked asked{2, false, false};
        asked.answers = answers;
        const numerics::PseudoInverseFigures quoted = PseudoInverse::estimate(a, asked, 10);
        PseudoInverse p;
        ASSERT_TRUE(p.decompose(a, asked));
        // The dense decomposition is refined in extended precision, the sparse route in double.
        EXPECT_EQ(quoted.dense, p.resolution() == LDBL_EPSILON);
        EXPECT_EQ(quoted.dense, answers == 0);
        EXPECT_EQ(p.rank(), 599U);
    }
}

// A factorisation run apart (a child process) comes back as the same answer, saying on its way
// how far it has come, part by part, and leaving the rest to the way back; what the runner
// raises for an ending passes on as it was raised, and bytes that are not factors are said so.
TEST(PseudoInverse, AFactorisationRunApartAnswersAsHereOrSaysWhatEndedIt)
{
    RandomBlock block(450, 31);
    block.loop(3, 4);
    const CscMatrix a = block.matrix();
    PseudoInverseAsked here{2, false, true};
    here.route = PseudoInverseAsked::Route::sparse;
    PseudoInverse p;
    ASSERT_TRUE(p.decompose(a, here));
    std::vector<long double> f(450, 0.0L), yp, yq;
    f[100] = 1;
    p.solve(f, yp);

    PseudoInverseAsked apart = here;
    apart.apartabove = -1;
    std::vector<double> said;
    apart.apart = [&said](const numerics::detail::ApartWork& work, double) {
        return std::optional<std::string>(work([&said](double at) { said.push_back(at); }));
    };
    PseudoInverse q;
    ASSERT_TRUE(q.decompose(a, apart));
    ASSERT_GE(said.size(), 4u);
    EXPECT_EQ(said.front(), 0.0);
    EXPECT_TRUE(std::is_sorted(said.begin(), said.end()));
    EXPECT_GT(said.back(), 0.5);
    EXPECT_LT(said.back(), 1.0);
    EXPECT_EQ(q.rank(), p.rank());
    q.solve(f, yq);
    for (std::uint32_t j = 0; j < 450; ++j) EXPECT_EQ(yq[j], yp[j]) << "column " << j;

    const auto sends = [](std::optional<std::string> bytes) {
        return [bytes](const numerics::detail::ApartWork&, double) { return bytes; };
    };
    apart.apart = [](const numerics::detail::ApartWork&, double) -> std::optional<std::string> { throw std::bad_alloc(); };
    EXPECT_THROW(PseudoInverse().decompose(a, apart), std::bad_alloc);
    struct Case {
        numerics::detail::RunApart apart;
        const char* said;
    };
    const Case cases[] = {
        {[](const numerics::detail::ApartWork&, double) -> std::optional<std::string> {
             throw EInvalidOp("the sparse factorisation died of signal SIGSEGV (Segmentation fault)");
         },
         "the sparse factorisation died of signal SIGSEGV (Segmentation fault)"},
        {sends(std::nullopt), "the sparse factorisation ended without an answer"},
        {sends(std::string("\0\7", 2)), "the sparse factorisation sent back damaged factors"},
        {sends(std::string()), "the sparse factorisation sent back damaged factors"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        apart.apart = c.apart;
        try {
            PseudoInverse().decompose(a, apart);
            ADD_FAILURE() << "no failure said";
        } catch (const EInvalidOp& e) {
            EXPECT_STREQ(e.what(), c.said);
        }
    }
}

// The columns of the inverse of a block in double, asked many at once, are worked out side by side
// (a child process each, here one after another), each group of chunks as it would be here: the
// whole inverse is the same to the last bit, in every group count, and where no process could be
// started they are worked out here. A stop while they work answers nothing finite, and a group
// that comes back short is said in words.
TEST(PseudoInverse, ColumnsWorkedOutSideBySideAreThoseWorkedOutHere)
{
    RandomBlock block(600, 77);
    block.loop(10, 20);
    block.proportional(300);
    const CscMatrix a = block.matrix();
    PseudoInverseAsked here{2, false, true};
    here.route = PseudoInverseAsked::Route::refined;
    PseudoInverse p;
    ASSERT_TRUE(p.decompose(a, here));
    std::vector<std::vector<long double>> want;
    for (std::uint32_t k = 0; k < 600; ++k) want.push_back(columnof(p, k));

    std::vector<std::size_t> groups;
    PseudoInverseAsked together = here;
    together.run_together = [&groups](const std::vector<numerics::detail::ApartWork>& works, double) {
        groups.push_back(works.size());
        std::vector<std::string> out;
        for (const auto& work : works) out.push_back(work([](double) {}));
        return std::optional<std::vector<std::string>>(std::move(out));
    };
    for (const std::uint32_t processors : {2U, 3U, 8U}) {
        SCOPED_TRACE(processors);
        together.processors = processors;
        groups.clear();
        PseudoInverse q;
        ASSERT_TRUE(q.decompose(a, together));
        for (std::uint32_t k = 0; k < 600; ++k) ASSERT_EQ(columnof(q, k), want[k]) << "column " << k;
        ASSERT_FALSE(groups.empty());
        EXPECT_EQ(groups.front(), processors);
    }

    together.processors = 4;
    together.run_together = [](const std::vector<numerics::detail::ApartWork>&, double) {
        return std::optional<std::vector<std::string>>(std::vector<std::string>());
    };
    PseudoInverse unstarted;
    ASSERT_TRUE(unstarted.decompose(a, together));
    for (std::uint32_t k = 0; k < 600; ++k) ASSERT_EQ(columnof(unstarted, k), want[k]) << "column " << k;
    together.run_together = [](const std::vector<numerics::detail::ApartWork>&, double) {
        return std::optional<std::vector<std::string>>();
    };
    PseudoInverse stopped;
    ASSERT_TRUE(stopped.decompose(a, together));
    const std::vector<long double> x = columnof(stopped, 0);
    EXPECT_TRUE(std::none_of(x.begin(), x.end(), [](long double v) { return std::isfinite(v); }));
    together.run_together = [](const std::vector<numerics::detail::ApartWork>& works, double) {
        return std::optional<std::vector<std::string>>(std::vector<std::string>(works.size(), std::string(8, '\0')));
    };
    PseudoInverse damaged;
    ASSERT_TRUE(damaged.decompose(a, together));
    try {
        columnof(damaged, 0);
        ADD_FAILURE() << "no failure said";
    } catch (const EInvalidOp& e) {
        EXPECT_STREQ(e.what(), "the answers of the dense decomposition came back damaged");
    }
}

// A solve through the factors of a large block asks every 1,024 rows whether the user stopped the
// task (one pass over the factors of a database of 50,000 processes takes seconds): told to stop,
// it ends that pass and every one after it at once, asking no more, and answers nothing finite;
// a column cut short is not kept for the next one asked, and the factors answer as before.
TEST(PseudoInverse, ASolveThroughLargeFactorsStopsWithinAPassWhenAsked)
{
    const std::uint32_t n = 2500;
    RandomBlock block(n, 17);
    block.loop(5, 6);
    const CscMatrix a = block.matrix();
    PseudoInverseAsked asked{2, false, true};
    asked.route = PseudoInverseAsked::Route::sparse;
    PseudoInverse p;
    ASSERT_TRUE(p.decompose(a, asked));
    ASSERT_EQ(p.rank(), n - 1);
    std::vector<long double> f(n, 0.0L), reference, x;
    f[1500] = 1;
    f[7] = 0.5L;
    p.solve(f, reference);
    const std::vector<long double> second = columnof(p, 1501);
    const auto finite = [](const std::vector<long double>& v) {
        return std::all_of(v.begin(), v.end(), [](long double e) { return std::isfinite(e); });
    };
    ASSERT_TRUE(finite(reference));

    const SteppingKeepAliveClock clock;   // each question reaches the query
    int asks = 0, stopat = std::numeric_limits<int>::max();
    const ScopedHook<numerics::CancelPoll> query(numerics::setstopquery, [&] { return ++asks >= stopat; });
    p.solve(f, x);
    const int whole = asks;
    EXPECT_EQ(x, reference);
    EXPECT_GE(whole, 6);   // three a pass at the least
    for (stopat = 1; stopat <= whole; ++stopat) {
        SCOPED_TRACE(stopat);
        asks = 0;
        p.solve(f, x);
        EXPECT_EQ(asks, stopat);
        EXPECT_FALSE(finite(x));
    }
    columnof(p, 1500);   // another column in the kept answers
    stopat = 1;
    asks = 0;
    EXPECT_FALSE(finite(columnof(p, 1501)));
    stopat = std::numeric_limits<int>::max();
    EXPECT_EQ(columnof(p, 1501), second);
    p.solve(f, x);
    EXPECT_EQ(x, reference);
}

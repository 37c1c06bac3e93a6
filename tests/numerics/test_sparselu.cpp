/*
 * Checks the sparse LU solver on small systems whose answers can be worked out by hand, plus one
 * large one. Matrices go through a builder into compressed column form; an SparseLu object then
 * factorises them, and its solves use the factors it holds. Factorising must therefore succeed
 * before a solve, and a failed attempt leaves nothing to solve with.
 */
#include "numerics/detail/sparselu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using numerics::detail::CscBuilder;
using numerics::detail::CscMatrix;
using numerics::detail::SparseLu;

namespace {

// Hands over zeros too and relies on the builder to drop them, so the pattern holds the nonzero
// entries alone. The first row sets the width, so the other rows must be at least as long.
CscMatrix from_rows(const std::vector<std::vector<double>>& rows)
{
    const auto m = static_cast<std::int64_t>(rows.size());
    const auto n = static_cast<std::int64_t>(rows.empty() ? 0 : rows[0].size());
    CscBuilder builder(m, n);
    for (std::int64_t i = 0; i < m; ++i)
        for (std::int64_t j = 0; j < n; ++j) builder.add(i, j, rows[i][j]);
    return builder.build();
}

}  // namespace

TEST(CscBuilder, SumsDuplicatesAndDropsZeros)
{
    CscBuilder builder(2, 2);
    builder.add(1, 0, 2.0);
    builder.add(0, 0, 1.0);
    builder.add(1, 0, 3.0);
    builder.add(0, 1, 0.0);
    builder.add(1, 1, 4.0);
    builder.add(1, 1, -4.0);
    const CscMatrix a = builder.build();
    // Column 1 is empty because 4 - 4 cancels after summing, hence the repeated 2; column 0 holds
    // 1 and 2 + 3 = 5, sorted by row although row 1 was added first.
    EXPECT_EQ(a.colstart, (std::vector<CscMatrix::index>{0, 2, 2}));
    EXPECT_EQ(a.rowindex, (std::vector<CscMatrix::index>{0, 1}));
    EXPECT_EQ(a.values, (std::vector<double>{1.0, 5.0}));
    EXPECT_THROW(builder.add(2, 0, 1.0), std::out_of_range);
}

// The technology matrix [[1, 0], [-0.5, 1]] has the inverse [[1, 0], [0.5, 1]].
TEST(SparseLu, SolvesAndSolvesTransposedWithTheSameFactors)
{
    SparseLu lu;
    ASSERT_TRUE(lu.factorise(from_rows({{1, 0}, {-0.5, 1}})));
    std::vector<double> x(2);
    ASSERT_TRUE(lu.solve(std::vector<double>{1, 0}, x));
    EXPECT_DOUBLE_EQ(x[0], 1.0);
    EXPECT_DOUBLE_EQ(x[1], 0.5);
    ASSERT_TRUE(lu.solve(std::vector<double>{1, 0}, x, true));   // A^T x = e1
    EXPECT_DOUBLE_EQ(x[0], 1.0);
    EXPECT_DOUBLE_EQ(x[1], 0.0);
    // The transpose is [[1, -0.5], [0, 1]]: x[1] = 1, then x[0] = 0.5 * 1.
    ASSERT_TRUE(lu.solve(std::vector<double>{0, 1}, x, true));
    EXPECT_DOUBLE_EQ(x[0], 0.5);
    EXPECT_DOUBLE_EQ(x[1], 1.0);
}

TEST(SparseLu, SingularOrBrokenMatricesFailFromThePivots)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { const char* what; std::vector<std::vector<double>> rows; };
    const Case cases[] = {
        {"equal rows", {{1, 2}, {1, 2}}},
        {"zero row", {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}},
        {"zero column", {{1, 0}, {3, 0}}},
        {"dependent third row", {{2, 1, 0}, {0, 1, 1}, {2, 2, 1}}},
        {"infinite element", {{1, inf}, {0, 1}}},
        {"not square", {{1, 0, 0}, {0, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SparseLu lu;
        EXPECT_FALSE(lu.factorise(from_rows(c.rows)));
        EXPECT_FALSE(lu.factorised());
    }
}

// A 20,000-row diagonal of 1e-3 has the determinant 1e-60000, far below the smallest
// double; the system is perfectly regular and must be solved, not called singular.
TEST(SparseLu, RegularSystemWithSmallPivotsIsNotSingular)
{
    const std::int64_t n = 20000;
    CscBuilder builder(n, n);
    for (std::int64_t i = 0; i < n; ++i) {
        builder.add(i, i, 1e-3);
        // Each row gives x[i] = 0.5 * x[i - 1], so from x[0] = 1 the tenth step is 0.5^10.
        if (i > 0) builder.add(i, i - 1, -0.5e-3);
    }
    SparseLu lu;
    ASSERT_TRUE(lu.factorise(builder.build()));
    std::vector<double> b(n, 0.0), x(n);
    b[0] = 1e-3;
    ASSERT_TRUE(lu.solve(b, x));
    EXPECT_NEAR(x[0], 1.0, 1e-12);
    EXPECT_NEAR(x[10], std::pow(0.5, 10), 1e-12);
}

TEST(SparseLu, RefactorisesNewValuesAndNoticesANewPattern)
{
    SparseLu lu;
    ASSERT_TRUE(lu.factorise(from_rows({{2, 0}, {-1, 1}})));
    std::vector<double> x(2);
    ASSERT_TRUE(lu.refactorise(from_rows({{4, 0}, {-2, 1}})));
    ASSERT_TRUE(lu.solve(std::vector<double>{4, 0}, x));
    // The earlier factors would give 4 / 2 = 2 here, so 1 shows that the new values are in use.
    EXPECT_DOUBLE_EQ(x[0], 1.0);
    EXPECT_DOUBLE_EQ(x[1], 2.0);
    // Another pattern: analysed afresh rather than solved with a stale ordering.
    ASSERT_TRUE(lu.refactorise(from_rows({{0, 1}, {1, 0}})));
    ASSERT_TRUE(lu.solve(std::vector<double>{3, 5}, x));
    EXPECT_DOUBLE_EQ(x[0], 5.0);
    EXPECT_DOUBLE_EQ(x[1], 3.0);
    // New values that make it singular leave no factors behind.
    EXPECT_FALSE(lu.refactorise(from_rows({{0, 1}, {0, 0}})));
    // Solving without factors throws instead of returning false.
    EXPECT_THROW(lu.solve(std::vector<double>{1, 1}, x), std::logic_error);
}

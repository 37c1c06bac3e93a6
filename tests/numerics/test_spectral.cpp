/*
 * Checks the singular value decomposition and what is built on it: condition numbers,
 * pseudo-inverses, eigenvalues and matrix norms. Small matrices are written as rows, turned into a
 * Tnummatrix by makematrix, and the results compared with values known by hand or with properties
 * such as U W V^T giving the input back. Several routines overwrite their argument, so a test that
 * needs the input afterwards keeps the rows or builds the matrix anew. Element access counts from
 * 1, while the row tables count from 0. A condition number of 3.4e38 marks a singular matrix.
 */
#include "numerics/spectral.h"

#include "numerics/errors.h"
#include "tests/numerics/numfixtures.h"
#include "tests/toolkit/scopedhook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

TEST(svd, ReconstructsTheMatrixWithOrthogonalFactors)
{
    const Rows shapes[] = {
        {{4, 1, -2}, {1, 3, 0}, {-2, 0, 5}, {1, 1, 1}},   // more rows than columns
        {{0, 2, 0}, {0, 0, 3}, {1, 0, 0}},                 // a permutation with scales
        {{1, 2}, {2, 4}},                                  // rank one
    };
    for (const Rows& rows : shapes) {
        for (std::uint8_t form : {1, 2}) {
            // The decomposition replaces u by the left factor, so each form starts from a fresh
            // matrix and the original is read from rows.
            Tnummatrix u = makematrix(rows, form);
            const std::uint32_t m = u.usedrows, n = u.usedcolumns;
            Tnummatrix v(n, n);
            v.setnumtype(2);
            Tnumvector w(n);
            // Starts as a failure, so success has to be reported by the routine and not left over
            // from the initial value.
            std::uint8_t failure = 1;
            svd(u, v, w, failure);
            ASSERT_EQ(failure, 0);
            for (std::uint32_t i = 1; i <= m; ++i)
                for (std::uint32_t j = 1; j <= n; ++j) {
                    long double sum = 0;
                    // The element of v is taken as (j, k), which means svd returns V itself and
                    // not its transpose.
                    for (std::uint32_t k = 1; k <= n; ++k) sum += u.getelement(i, k) * w.getelement(k) * v.getelement(j, k);
                    EXPECT_NEAR(static_cast<double>(sum), rows[i - 1][j - 1], 1e-5);
                }
            // The values must not be negative, but no order is asked of svd here; sorting is the
            // task of singularvalues and sortedsvd.
            for (std::uint32_t k = 1; k <= n; ++k) EXPECT_GE(w.getelement(k), 0.0L);
            for (std::uint32_t p = 1; p <= n; ++p)
                for (std::uint32_t q = 1; q <= n; ++q) {
                    long double dot = 0;
                    for (std::uint32_t i = 1; i <= n; ++i) dot += v.getelement(i, p) * v.getelement(i, q);
                    // The columns of V must be orthonormal even for the rank-one matrix, where one
                    // singular value is zero and the product above puts no demand on its column.
                    EXPECT_NEAR(static_cast<double>(dot), p == q ? 1.0 : 0.0, 1e-6);
                }
        }
    }
}

TEST(singularvalues, SortedDecreasingAndConditionNumbers)
{
    Tnumvector w(3);
    ASSERT_TRUE(singularvalues(makematrix({{1, 0, 0}, {0, 3, 0}, {0, 0, 2}}), w));
    EXPECT_EQ(valuesof(w), (std::vector<double>{3, 2, 1}));
    EXPECT_NEAR(conditionnumber(makematrix({{1, 0, 0}, {0, 3, 0}, {0, 0, 2}})), 3.0f, 1e-6);
    EXPECT_NEAR(largestsingularvalue(makematrix({{1, 0, 0}, {0, 3, 0}, {0, 0, 2}})), 3.0f, 1e-6);
    // The rows are multiples of each other, so the smallest singular value is 0 and the quotient
    // has no finite value. The zero matrix below would be 0 / 0 and gets the same answer.
    EXPECT_EQ(conditionnumber(makematrix({{1, 2}, {2, 4}})), 3.4e38f);
    EXPECT_EQ(conditionnumber(makematrix({{0, 0}, {0, 0}})), 3.4e38f);
    // Fewer rows than columns: padded, the matrix itself unchanged.
    const Tnummatrix wide = makematrix({{3, 0, 0}, {0, 4, 0}});
    Tnumvector ww(3);
    ASSERT_TRUE(singularvalues(wide, ww));
    // There is one value per column, so w needs room for three; the third is the 0 that the
    // padding row brings in.
    EXPECT_EQ(valuesof(ww), (std::vector<double>{4, 3, 0}));
    EXPECT_EQ(wide.usedrows, 2u);
    // The condition number refuses the wide matrix that singularvalues accepts.
    EXPECT_THROW(conditionnumber(wide), EInvalidArgument);
}

TEST(pseudoinversesvd, ZeroSingularValueIsSkippedAndConditionInfinite)
{
    Tnummatrix x(3, 3);
    float condition = 0;
    pseudoinversesvd(makematrix({{1, 0, 0}, {0, 2, 0}}), x, condition, 1);
    EXPECT_EQ(condition, 3.4e38f);
    // The 2 by 3 input is padded to a square, so the result is 3 by 3 with a zero last column and
    // x needs that much room. The zero singular value contributes nothing, where its reciprocal
    // would have filled the last row with infinities or NaN.
    expectnear(rowsof(x), {{1, 0, 0}, {0, 0.5, 0}, {0, 0, 0}}, 1e-6);
}

// The stored singles are the data: 1 + 2^-23 beside 1 is a regular matrix (condition 3.36e7),
// whose pseudo-inverse is its inverse, also when single precision is asked (the decomposition
// runs in extended precision and cuts at the rounding of double); it read as the all-ones
// matrix, 0.25 everywhere, when the work was done in single. A matrix of rank one keeps one
// value: the second is the rounding of a zero.
TEST(pseudoinversesvd, SingularValuesAreCutAtTheRoundingOfDoubleNotOfTheStoredSingles)
{
    Tnummatrix x(2, 2);
    float condition = 0;
    pseudoinversesvd(makematrix({{1, 1}, {1, 1.0000001}}), x, condition, 1);
    // The determinant is 2^-23 and the squared elements sum to about 4, so the condition is close
    // to 4 * 2^23 = 33554432. The tolerance of 4 is one step of a float at that size.
    EXPECT_NEAR(condition, 33554434.0f, 4);
    // The inverse is the matrix with its diagonal swapped and its off-diagonal negated, times 2^23
    // = 8388608. The tolerance grows with the elements, to about 8.4.
    expectnear(rowsof(x), {{8388609, -8388608}, {-8388608, 8388608}}, 1e-6 * 8388608);
    pseudoinversesvd(makematrix({{1, 2}, {3, 6}}), x, condition, 1);
    EXPECT_EQ(condition, 3.4e38f);
    // For rank one the pseudo-inverse is A^T over the sum of squares, and 1 + 4 + 9 + 36 = 50.
    expectnear(rowsof(x), {{0.02, 0.06}, {0.04, 0.12}}, 1e-7);   // A^T / 50
}

TEST(pseudoinverse, OptionsRoutesAndScaling)
{
    const Tnummatrix a = makematrix({{2, 0}, {0, 1000}, {0, 0}});
    const Rows expected = {{0.5, 0, 0}, {0, 0.001, 0}};
    // Bit 0x02 takes the route through A^T A, and bit 0x01 scales first. Whatever the route, the
    // pseudo-inverse has to come out the same.
    for (std::uint8_t options : {0x00, 0x01, 0x02, 0x03, 0x10, 0x21}) {
        SCOPED_TRACE("options " + std::to_string(options));
        Tnummatrix x(2, 3);
        Tsolvestatistics result;
        pseudoinverse(a, options, x, result);
        EXPECT_EQ(result.failureflag, 0);
        // The A^T A route reports a fixed 0.1 on success instead of a measured condition.
        // Otherwise it is 1000 / 2 = 500, or 1 with scaling, which brings both columns to the same
        // length.
        if (options & 0x02)
            EXPECT_EQ(result.conditionnumber, 0.1f);
        else
            EXPECT_NEAR(result.conditionnumber, options & 0x01 ? 1.0f : 500.0f, 1e-3);
        expectnear(rowsof(x), expected, 1e-6);
    }
    Tnummatrix x(2, 3);
    Tsolvestatistics result;
    pseudoinverse(makematrix({{1, 2}, {2, 4}, {0, 0}}), 0x02, x, result);   // A^T A singular
    // A^T A is {5, 10}, {10, 20} with determinant 0. This route reports a failure through the flag
    // and a condition of 0; it does not throw.
    EXPECT_EQ(result.failureflag, 1);
    EXPECT_EQ(result.conditionnumber, 0.0f);
    try {
        // 0x10 was accepted alone in the loop above; together with 0x08 it is a contradiction. The
        // try block is there because the message is checked too, not just the type.
        pseudoinverse(a, 0x18, x, result);
        ADD_FAILURE();
    } catch (const EInvalidArgument& e) {
        EXPECT_STREQ(e.what(), "Elements of set are incompatible");
    }
}

// The pseudo-inverse has no point to stop at: its loops keep the window of the task painted,
// on both routes, at least once per column of the result.
TEST(pseudoinverse, LoopsThatCannotStopKeepTheWindowAlive)
{
    const Tnummatrix a = makematrix({{4, 1, 0}, {1, 3, 1}, {0, 1, 2}, {1, 0, 1}});
    for (const std::uint8_t options : {0x00, 0x02}) {
        SCOPED_TRACE("options " + std::to_string(options));
        const SteppingKeepAliveClock clock;
        int runs = 0;
        // The hook holds a reference to runs, so runs is declared first and is destroyed after the
        // hook is gone.
        const ScopedHook<numerics::KeepAlive> hook(numerics::setkeepalive, [&runs] { ++runs; });
        Tnummatrix x(3, 4);
        Tsolvestatistics result;
        pseudoinverse(a, options, x, result);
        ASSERT_EQ(result.failureflag, 0);
        EXPECT_GE(runs, 3);
        EXPECT_EQ(runs, clock.readings);   // every call of the loops let the window repaint
    }
}

TEST(eigenvalues, RotationSymmetricAndNonSquare)
{
    Tnummatrix rotation = makematrix({{0, -1}, {1, 0}});
    eigenvalues(rotation);
    // The matrix is overwritten with one row per eigenvalue, real part first, then imaginary. A
    // quarter turn has the eigenvalues i and -i.
    expectnear(rowsof(rotation), {{0, 1}, {0, -1}}, 1e-6);

    Tnummatrix symmetric = makematrix({{2, 1, 0, 0}, {1, 2, 0, 0}, {0, 0, 5, 0}, {0, 0, 0, -4}});
    eigenvalues(symmetric);
    std::vector<double> re;
    for (const auto& row : rowsof(symmetric)) {
        re.push_back(row[0]);
        EXPECT_EQ(row[1], 0.0);
    }
    // Sorting makes the check independent of the order in which the eigenvalues are found. The
    // block {2, 1}, {1, 2} gives 1 and 3; 5 and -4 stand alone on the diagonal.
    std::sort(re.begin(), re.end());
    ASSERT_EQ(re.size(), 4u);
    EXPECT_NEAR(re[0], -4, 1e-5);
    EXPECT_NEAR(re[1], 1, 1e-5);
    EXPECT_NEAR(re[2], 3, 1e-5);
    EXPECT_NEAR(re[3], 5, 1e-5);

    Tnummatrix one = makematrix({{7}});
    eigenvalues(one);
    // Even a 1 by 1 matrix gets its second column, so the result is wider than the input.
    expectnear(rowsof(one), {{7, 0}}, 0);

    Tnummatrix wide = makematrix({{1, 2}});
    EXPECT_THROW(eigenvalues(wide), EInvalidArgument);
}

TEST(hessenberg, NegativePivotZerosBelowSubdiagonalAndKeepsEigenvalues)
{
    // In the first column -4 is the largest element below the diagonal by magnitude, though not by
    // value, so a pivot search has to compare absolute values.
    const Rows rows = {{1, 2, 3}, {-4, 5, 6}, {2, 8, 9}};
    Tnummatrix h = makematrix(rows);
    hessenberg(h);
    EXPECT_EQ(h.getelement(3, 1), 0.0L);
    // Similar matrices: the trace and the determinant stay.
    EXPECT_NEAR(static_cast<double>(h.getelement(1, 1) + h.getelement(2, 2) + h.getelement(3, 3)), 15.0, 1e-5);
    // The determinant is -3 + 96 - 126 = -33 before and after the reduction.
    EXPECT_NEAR(determinant(h), determinant(makematrix(rows)), 1e-3);
}

TEST(norms, HandKnownValuesAndEmptyInput)
{
    const Tnummatrix a = makematrix({{1, -2}, {3, 4}});
    // The largest row sum of magnitudes is 3 + 4 = 7; the largest column sum below is 2 + 4 = 6.
    EXPECT_EQ(matrixnorminf(a), 7.0f);
    EXPECT_EQ(matrixnorm1(a), 6.0f);
    EXPECT_NEAR(frobeniusnorm(a), std::sqrt(30.0f), 1e-6);
    // A^T A = [[10, 10], [10, 20]], largest eigenvalue 15 + sqrt(125).
    EXPECT_NEAR(matrixnorm2(a), std::sqrt(15 + std::sqrt(125.0)), 1e-5);
    Tnorms norms;
    matrixnorms(makematrix({{1, -2}, {3, 4}}, 2), norms);
    EXPECT_EQ(norms.norm1, 6.0f);
    EXPECT_EQ(norms.norminf, 7.0f);
    EXPECT_NEAR(norms.norm2, std::sqrt(15 + std::sqrt(125.0)), 1e-5);   // A^T A of the sparse form
    EXPECT_EQ(vectornorm1(makevector({1, -2, 0, 3})), 6.0f);

    // Here the fields of norms receive condition numbers, the norm of A times the norm of its
    // inverse. For the Frobenius field that is sqrt(5) * sqrt(1.25) = 2.5.
    normconditionnumbers(makematrix({{2, 0}, {0, 1}}), norms);
    EXPECT_NEAR(norms.norm1, 2.0f, 1e-6);
    EXPECT_NEAR(norms.norm2, 2.0f, 1e-6);
    EXPECT_NEAR(norms.frobenius, 2.5f, 1e-6);
    EXPECT_NEAR(norms.norminf, 2.0f, 1e-6);

    const Tnummatrix empty(2, 2);
    for (auto norm : {matrixnorm1, matrixnorm2, frobeniusnorm, matrixnorminf}) EXPECT_THROW(norm(empty), EInvalidArgument);
    EXPECT_THROW(vectornorm1(Tnumvector(3)), EInvalidArgument);
    // A singular matrix has no inverse to take a norm of, so this raises, while conditionnumber
    // answers 3.4e38.
    EXPECT_THROW(normconditionnumbers(makematrix({{1, 2}, {2, 4}}), norms), EInvalidArgument);
}

TEST(sortedsvd, SortsValuesWithTheirVectorsInEveryMode)
{
    struct Case {
        std::uint8_t mode;
        std::vector<double> w;
        std::vector<double> vdiagonal;   // V is a permutation: its non-zero element per column
    };
    // The singular values of diag(-1, 3, 2) are 3, 2, 1 with sum 6. Mode 1 returns them as they
    // are, mode 2 as shares of the sum with each vector scaled by the root of its value, and mode
    // 3 as running shares 3/6, 5/6, 6/6.
    const Case cases[] = {
        {1, {3, 2, 1}, {1, 1, 1}},
        {2, {0.5, 2.0 / 6, 1.0 / 6}, {std::sqrt(3.0), std::sqrt(2.0), 1}},
        {3, {0.5, 5.0 / 6, 1}, {3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        Tnummatrix a = makematrix({{-1, 0, 0}, {0, 3, 0}, {0, 0, 2}});
        Tnumvector w(3);
        Tnummatrix v(3, 3);
        ASSERT_TRUE(sortedsvd(a, w, v, c.mode));
        const std::vector<double> got = valuesof(w);
        for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(got[k], c.w[k], 1e-6);
        const std::uint32_t source[] = {2, 3, 1};   // the row of the old unit vector in column k
        for (std::uint32_t k = 1; k <= 3; ++k) {
            // In mode 3 the bottom row of V is read for every column, and it holds the singular
            // values 3, 2, 1.
            const double value = static_cast<double>(v.getelement(c.mode == 3 ? 3 : source[k - 1], k));
            EXPECT_NEAR(value, c.vdiagonal[k - 1], 1e-5);   // positive: columns without a positive element are negated
        }
    }
    Tnummatrix wide = makematrix({{1, 2}});
    Tnumvector w(2);
    Tnummatrix v(2, 2);
    EXPECT_THROW(sortedsvd(wide, w, v, 1), EInvalidArgument);
}

TEST(smallroutines, SignHypotenuseMinimum)
{
    // The sign comes from the first argument and the magnitude from the second, the reverse of
    // std::copysign. A zero first argument counts as positive.
    EXPECT_EQ(transfersign(-1, 5), -5.0L);
    EXPECT_EQ(transfersign(0, -5), 5.0L);
    EXPECT_EQ(transfersignsingle(-0.5f, -2.0f), -2.0f);
    EXPECT_EQ(hypotenuse(3, 4), 5.0L);
    EXPECT_EQ(hypotenuse(0, 0), 0.0L);
    // Squaring 3e4000 directly would pass the limit of an extended-precision long double, near
    // 1e4932, so the larger side has to be factored out first.
    EXPECT_NEAR(static_cast<double>(hypotenuse(3e4000L, 4e4000L) / 1e4000L), 5.0, 1e-12);   // no overflow
    // 4000000000 does not fit in a signed 32-bit integer; compared as signed it would turn
    // negative and win.
    EXPECT_EQ(minimumcardinal(4000000000u, 7u), 7u);
}

/*
 * Checks the matrix and vector routines against results worked out by hand, in storage forms 1, 2
 * and 3 where the form may matter. Operands come from makematrix and makevector; the result object
 * brings its own room and form, the routine writes into it, and expect_matrix or expect_vector
 * compares size and elements exactly. Later tests turn to refusals, where the raised text counts
 * and, for size errors, the result must keep its old value. The last ones arrange a matrix by its
 * positive elements and check the matrix Q that goes with it.
 */
#include "numerics/algebra.h"

#include "numerics/errors.h"
#include "numerics/nummatrix.h"
#include "numerics/numvector.h"
#include "tests/numerics/fixtures.h"
#include "tests/numerics/numfixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>


namespace {

const std::uint8_t all_forms[] = {1, 2, 3};

// The sizes are asserted first because a failed ASSERT leaves this helper, which keeps the loops
// from reading past the end of `expected`; the calling test still goes on. Elements count from 1
// and `expected` from 0, hence the i - 1 and j - 1. The comparison has no tolerance, so fractions
// are written as singles, such as 0.2f, to match what is stored.
void expect_matrix(const Tnummatrix& m, const Rows& expected)
{
    ASSERT_EQ(m.usedrows, expected.size());
    ASSERT_EQ(m.usedcolumns, expected.empty() ? 0 : expected[0].size());
    for (std::uint32_t i = 1; i <= m.usedrows; ++i)
        for (std::uint32_t j = 1; j <= m.usedcolumns; ++j)
            EXPECT_EQ(m.getelement(i, j), expected[i - 1][j - 1]) << "(" << i << ", " << j << ")";
}

void expect_vector(const Tnumvector& v, const std::vector<double>& expected)
{
    ASSERT_EQ(v.length, expected.size());
    for (std::uint32_t i = 1; i <= v.length; ++i) EXPECT_EQ(v.getelement(i), expected[i - 1]) << i;
}

// Counts the positions that forEachEntry visits, whatever their value. An explicit 0 left in a
// sparse matrix would therefore show up here, though getelement reads 0 either way.
std::uint32_t stored(const Tnummatrix& m)
{
    std::uint32_t n = 0;
    m.forEachEntry([&](std::uint32_t, std::uint32_t, long double) { ++n; });
    return n;
}

}  // namespace

// Row 1 of A and column 2 of B share no non-zero position: the product there is an exact 0
// and a sparse C keeps no entry for it.
TEST(multiplymatrices, HandComputedProductInEveryForm)
{
    for (std::uint8_t form : all_forms) {
        SCOPED_TRACE("form " + std::to_string(form));
        const Tnummatrix a = makematrix({{1, 2, 0}, {0, 0, 3}}, form);
        const Tnummatrix b = makematrix({{1, 0}, {0, 0}, {4, 5}}, form);
        Tnummatrix c(2, 2);
        c.setstorageform(form);
        multiplymatrices(a, b, c);
        // Row 2 of A holds only a 3 in column 3, so it picks up row 3 of B: 3 x 4 = 12 and 3 x 5 =
        // 15. With the 1 at (1, 1) that makes three entries.
        expect_matrix(c, {{1, 0}, {12, 15}});
        EXPECT_EQ(stored(c), 3u);
        EXPECT_EQ(c.countnonzero(), 3u);
    }
}

// 1e8 + 1 - 1e8 is 0 when each step rounds to single precision, 1 when the sum is extended.
TEST(multiplymatrices, ProductsAccumulateInExtendedPrecision)
{
    const Tnummatrix a = makematrix({{1e8f, 1, -1e8f}});
    const Tnummatrix b = makematrix({{1}, {1}, {1}});
    Tnummatrix c(1, 1);
    multiplymatrices(a, b, c);
    EXPECT_EQ(c.getelement(1, 1), 1);
    Tnumvector y(1);
    // The vector of ones equals the single column of b, so the matrix-vector routine has to keep
    // the same small 1 in its running sum.
    multiplymatrixvector(a, makevector({1, 1, 1}), y);
    EXPECT_EQ(y.getelement(1), 1);
}

TEST(multiplymatrixvector, HandComputedProductInEveryForm)
{
    for (std::uint8_t form : all_forms) {
        const Tnummatrix a = makematrix({{2, 0, -1}, {0, 0, 0}, {0.5f, 4, 0}}, form);
        Tnumvector y(3);
        multiplymatrixvector(a, makevector({3, 7, 1}), y);
        // Row 1 gives 2 x 3 - 1 x 1 = 5, and row 3 gives 0.5 x 3 + 4 x 7 = 29.5. The row of zeros
        // must still yield an element 0, so that y is 3 long.
        expect_vector(y, {5, 0, 29.5f});
    }
}

// A system of 200,000 processes with one entry per row: a product that looked at every
// position would not finish.
TEST(multiplymatrices, SparseOperandsCostOnlyTheirEntries)
{
    const std::uint32_t n = 200000;
    Tnummatrix a(n, n);
    a.setstorageform(2);
    a.setsize(n, n);
    for (std::uint32_t i = 1; i <= n; ++i) a.setelement(i, n + 1 - i, i);   // anti-diagonal
    Tnummatrix c(n, n);
    c.setstorageform(3);
    multiplymatrices(a, a, c);
    // Row i of a leads to row n + 1 - i, whose one entry lies in column i. The product is thus
    // diagonal, with i x (n + 1 - i) at (i, i), and has n entries.
    EXPECT_EQ(c.countnonzero(), n);
    EXPECT_EQ(c.getelement(1, 1), static_cast<float>(n));   // a(1, n) a(n, 1) = 1 x n
    EXPECT_EQ(c.getelement(n, n), static_cast<float>(n));
    Tnumvector y(n);
    Tnumvector x(n);
    // The length must equal the number of columns of a, although just element 1 gets a value. That
    // element meets a(n, 1) = n, which gives y(n) = 2n.
    x.setsize(n);
    x.setelement(1, 2);
    multiplymatrixvector(a, x, y);
    EXPECT_EQ(y.getelement(n), 2 * static_cast<float>(n));
}

TEST(algebra, AResultMayBeAnOperand)
{
    Tnummatrix a = makematrix({{1, 2}, {3, 4}});
    const Tnummatrix b = makematrix({{0, 1}, {1, 0}});
    // Multiplying by b swaps the columns of a. Writing into a while still reading it would go
    // wrong in row 1: once a(1, 1) has become 2, the next element would come out as 2 instead of
    // 1.
    multiplymatrices(a, b, a);
    expect_matrix(a, {{2, 1}, {4, 3}});
    transposematrix(a, a);
    expect_matrix(a, {{2, 4}, {1, 3}});
    subtractfrommatrix(a, a);
    expect_matrix(a, {{0, 0}, {0, 0}});
    Tnumvector v = makevector({1, 2});
    addvectors(v, v, v);
    expect_vector(v, {2, 4});
    // The same hazard for a vector: {2, 4} must become {4, 2}, whereas overwriting element 1
    // before it is read for element 2 would give {4, 4}.
    multiplymatrixvector(b, v, v);
    expect_vector(v, {4, 2});
}

TEST(transposematrix, WritesOnlyTheNonZeroElements)
{
    for (std::uint8_t form : all_forms) {
        const Tnummatrix s = makematrix({{0, 2, 0}, {3, 0, 0}}, form);
        Tnummatrix t(3, 2);
        t.setstorageform(form);
        transposematrix(s, t);
        expect_matrix(t, {{0, 3}, {2, 0}, {0, 0}});
        EXPECT_EQ(stored(t), 2u);
    }
}

TEST(algebra, BuildersAndCopies)
{
    Tnummatrix t(3, 3);
    identitymatrix(2, 3, t);
    expect_matrix(t, {{1, 0, 0}, {0, 1, 0}});
    // The used size follows the arguments, not the room of 3 x 3: t shrinks from 2 x 3 to 1 x 2,
    // and the rest of the identity must no longer count.
    onesmatrix(1, 2, t);
    expect_matrix(t, {{1, 1}});
    Tnumvector v = Tnumvector::createempty();
    onesvector(3, v);
    expect_vector(v, {1, 1, 1});
    Tintvector index(4);
    indexvector(4, index);
    for (std::int32_t i = 1; i <= 4; ++i) EXPECT_EQ(index.getelement(i), i);

    for (std::uint8_t form : all_forms) {
        const Tnummatrix s = makematrix({{0, 1.5f}, {-2, 0}}, form);
        Tnummatrix copy(4, 4);
        // The target is given another form than the source (1 to 3, 2 to 3, 3 to 1), so the copy
        // has to convert the entries rather than take over the storage as it is.
        copy.setstorageform(form == 3 ? 1 : 3);
        copy.setsize(3, 3);   // old contents must not survive
        copynummatrix(s, copy);
        expect_matrix(copy, {{0, 1.5f}, {-2, 0}});
    }
    Tnumvector c(2);
    copynumvector(makevector({4, 5}), c);
    expect_vector(c, {4, 5});
}

TEST(algebra, SumsWriteOnlyWhereAnOperandIsNonZero)
{
    Tnumvector t(3);
    addvectors(makevector({1, 0, -2}), makevector({-1, 0, 2}), t);
    expect_vector(t, {0, 0, 0});
    // t is used again, so its elements must be written afresh: 1 - 3 = -2, then 0 - 0 and 2 - 2,
    // both 0.
    subtractvectors(makevector({1, 0, 2}), makevector({3, 0, 2}), t);
    expect_vector(t, {-2, 0, 0});
    Tnumvector a = makevector({1, 2, 3});
    addtovector(a, makevector({0, 1, 1}));
    subtractfromvector(a, makevector({1, 0, 0}));
    expect_vector(a, {0, 3, 4});

    for (std::uint8_t form : {2, 3}) {
        Tnummatrix m = makematrix({{1, 0}, {2, 3}}, form);
        // The operand is in form 1 while m is in form 2 or 3, so this sum mixes forms; the
        // subtraction below uses the same form on both sides. At (1, 1) the sum 1 - 1 cancels,
        // which leaves 4, 2 and 3 as entries.
        addtomatrix(m, makematrix({{-1, 4}, {0, 0}}));
        expect_matrix(m, {{0, 4}, {2, 3}});
        EXPECT_EQ(m.countnonzero(), 3u);   // the sum of 0 left no entry
        subtractfrommatrix(m, makematrix({{0, 4}, {0, 1}}, form));
        expect_matrix(m, {{0, 0}, {2, 2}});
    }
}

TEST(algebra, SizeErrorsComeBeforeCapacityErrorsAndLeaveTheResultUntouched)
{
    const Tnummatrix a23 = makematrix({{1, 2, 3}, {4, 5, 6}});
    const Tnummatrix a22 = makematrix({{1, 2}, {3, 4}});
    // Both results have room for one element and start at 9. All the cases share them, and the 9
    // is checked after each call, so a partial write before an error shows up in the case that
    // made it.
    Tnummatrix tiny = makematrix({{9}});
    Tnumvector short_vector = makevector({9});
    struct Case { const char* what; std::function<void()> call; const char* text; };
    // The first case breaks two rules at once: 3 columns meet 2 rows, and a 2 x 2 result would not
    // fit in tiny either. The text about dimensions must win. The second case has matching
    // operands, so the lack of room is all that remains to report.
    const Case cases[] = {
        {"product of 2x3 and 2x2", [&] { multiplymatrices(a23, a22, tiny); }, "Arrays of incompatible dimension"},
        {"product too big for the result", [&] { multiplymatrices(a22, a22, tiny); }, "Range check error"},
        {"matrix times a short vector", [&] { multiplymatrixvector(a23, makevector({1, 2}), short_vector); },
         "Arrays of incompatible dimension"},
        {"matrix-vector result too small", [&] { multiplymatrixvector(a22, makevector({1, 2}), short_vector); },
         "Range check error"},
        {"vectors of unequal length", [&] { addvectors(makevector({1}), makevector({1, 2}), short_vector); },
         "Arrays of incompatible dimension"},
        {"vector sum too long", [&] { addvectors(makevector({1, 2}), makevector({1, 2}), short_vector); },
         "Range check error"},
        {"matrix sum of unequal sizes", [&] { addtomatrix(tiny, a22); }, "Arrays of incompatible dimension"},
        {"transpose too big", [&] { transposematrix(a23, tiny); }, "Range check error"},
        {"copy too big", [&] { copynummatrix(a22, tiny); }, "Range check error"},
        {"zero rows", [&] { identitymatrix(0, 1, tiny); }, "Invalid argument"},
        {"zero length", [&] { onesvector(0, short_vector); }, "Invalid argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            ADD_FAILURE() << "nothing raised";
        } catch (const KavlaError& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
        expect_matrix(tiny, {{9}});
        expect_vector(short_vector, {9});
    }
}

// Columns 1..4 hold their positive elements in rows 2, 3, 4, 1. The arrangement brings old
// columns 4, 1, 2, 3 to positions 1..4 and scales each by 1 / its positive element.
TEST(invertmonomialmatrix, ArrangesPositiveElementsOntoTheDiagonal)
{
    for (std::uint8_t form : all_forms) {
        SCOPED_TRACE("form " + std::to_string(form));
        Tnummatrix a = makematrix({{-1, 0, 0, 5}, {2, 0, -3, 0}, {0, 4, 0, 0}, {0, 0, 0.5f, 0}}, form);
        // The routine rearranges a in place, so the old matrix is kept for the check of the
        // product below.
        const Tnummatrix old = Tnummatrix::createcopy(a);
        Tnummatrix q(4, 4);
        q.setstorageform(form);
        invertmonomialmatrix(a, q);
        // Old column 4 is divided by 5 and comes first; old column 1, {-1, 2, 0, 0}, is divided by
        // 2 and becomes column 2, which puts -0.5 above the diagonal. Column j of Q holds the
        // scale factor in the row of the old column it came from, so 0.2 stands at (4, 1) and 0.5
        // at (1, 2).
        expect_matrix(a, {{1, -0.5f, 0, 0}, {0, 1, 0, -6}, {0, 0, 1, 0}, {0, 0, 0, 1}});
        expect_matrix(q, {{0, 0.5f, 0, 0}, {0, 0, 0.25f, 0}, {0, 0, 0, 2}, {0.2f, 0, 0, 0}});
        Tnummatrix product(4, 4);
        multiplymatrices(old, q, product);   // new A = old A Q
        // Here a tolerance of a few units in the last place is allowed, since products such as 5 x
        // 0.2f need not round to the very value that the routine stored.
        for (std::uint32_t i = 1; i <= 4; ++i)
            for (std::uint32_t j = 1; j <= 4; ++j) EXPECT_FLOAT_EQ(product.getelement(i, j), a.getelement(i, j));
    }
}

TEST(invertmonomialmatrix, RefusesMatricesItCannotArrange)
{
    struct Case { const char* what; Rows a; std::uint32_t qsize; const char* text; };
    // In the two cases of a shared row, each column taken alone has exactly one positive element,
    // so a check column by column would let them pass. In the last one, columns 1 and 2 both have
    // theirs in row 3 and no column has one in row 1.
    const Case cases[] = {
        {"non-square", {{1, 0, 0}, {0, 1, 0}}, 3, "Non-square matrix"},
        {"Q too small", {{1, 0}, {0, 1}}, 1, "Range check error"},
        {"a column of zeros and negatives", {{1, 0}, {0, -1}}, 2, "Invalid floating point operation"},
        {"a column with two positives", {{1, 1}, {1, 0}}, 2, "Invalid floating point operation"},
        // Both columns want row 2: swapping them would never end.
        {"two columns sharing a row", {{0, 0, 1}, {1, 1, 0}, {0, 0, 0}}, 3, "Invalid floating point operation"},
        {"two columns sharing a row further down", {{-1, 0, 0}, {0, 0, 1}, {1, 1, 0}}, 3,
         "Invalid floating point operation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tnummatrix a = makematrix(c.a);
        Tnummatrix q(c.qsize, c.qsize);
        try {
            invertmonomialmatrix(a, q);
            ADD_FAILURE() << "nothing raised";
        } catch (const KavlaError& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
    // These matrices have room for 2 x 2 but were given no size and no elements. This refusal is
    // checked by the type of the exception, not by its text.
    Tnummatrix empty(2, 2);
    Tnummatrix q(2, 2);
    EXPECT_THROW(invertmonomialmatrix(empty, q), EInvalidArgument);
}

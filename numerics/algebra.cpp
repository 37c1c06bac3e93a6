/*
 * Copies, builds, transposes, adds and multiplies vectors and matrices whose elements are numbered
 * from 1. The routines that build a new result check the sizes first, secure whatever the result
 * might overwrite, then call prepare to empty and size it, and only then write elements. That
 * order lets a result be one of its operands and leaves it untouched when a size check fails. The
 * in-place additions change their first operand directly, and the monomial inversion rearranges
 * its two matrices by the same column swaps and scalings.
 */
#include "numerics/algebra.h"

#include "numerics/detail/densealgorithms.h"
#include "numerics/errors.h"
#include "numerics/nummatrix.h"
#include "numerics/numvector.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

namespace {

[[noreturn]] void incompatible() { throw EInvalidArgument(errortext::incompatible_dimension); }

void require_positive_size(std::uint32_t r, std::uint32_t c = 1)
{
    if (r == 0 || c == 0) throw EInvalidArgument();
}

// Checks that t can take r x c, then empties it and gives it that size with every element 0.
void prepare(Tnummatrix& t, std::uint32_t r, std::uint32_t c)
{
    // The capacity test stands before clear, so that a result too small keeps its old contents
    // when the error is raised.
    if (t.maxrows() < r || t.maxcolumns() < c) throw ERangeError();
    t.clear();
    t.setsize(r, c);
}

template <class Vector>
void prepare(Vector& t, std::uint32_t n)
{
    if (t.maxlength() < n) throw ERangeError();
    t.clear();
    t.setsize(n);
}

// An operand that is also the result is read from a copy, since the result is cleared first.
class Operand {
public:
    // An Operand must be built before prepare runs on the result; built later, it would copy a
    // matrix already emptied.
    Operand(const Tnummatrix& m, const Tnummatrix& result)
    {
        if (&m == &result) m_copy.emplace(Tnummatrix::createcopy(m));
        m_ref = m_copy ? &*m_copy : &m;
    }
    const Tnummatrix& operator*() const { return *m_ref; }
    const Tnummatrix* operator->() const { return m_ref; }

private:
    std::optional<Tnummatrix> m_copy;
    // May point into this object's own m_copy, so an Operand stays where it was built and lives as
    // long as the reads through it.
    const Tnummatrix* m_ref;
};

// The element-wise sum or difference of two vectors, computed before t is touched.
void combinevectors(const Tnumvector& a, const Tnumvector& b, Tnumvector& t, long double sign)
{
    if (a.length != b.length) incompatible();
    const std::uint32_t n = a.length;
    if (t.maxlength() < n) throw ERangeError();
    // The results wait here until both operands have been read, since prepare empties t, which may
    // be a or b. For a = (1, 0, 2), b = (3, 0, -2) and sign -1 the list holds (1, -2) and (3, 4);
    // position 2 is skipped and keeps the 0 from prepare.
    std::vector<std::pair<std::uint32_t, long double>> written;
    for (std::uint32_t i = 1; i <= n; ++i)
        if (a.isnonzero(i) || b.isnonzero(i)) written.emplace_back(i, a.readelement(i) + sign * b.readelement(i));
    prepare(t, n);
    for (const auto& [i, x] : written) t.storeelement(i, x);
}

// Needs no copy when a and b are one object: each step reads b(i) before it changes a(i) and
// touches no other element.
void addtovectorsigned(Tnumvector& a, const Tnumvector& b, long double sign)
{
    if (a.length != b.length) incompatible();
    for (std::uint32_t i = 1; i <= b.length; ++i)
        if (b.isnonzero(i)) a.addtoelement(i, sign * b.readelement(i));
}

void addtomatrixsigned(Tnummatrix& a, const Tnummatrix& b, long double sign)
{
    if (a.usedrows != b.usedrows || a.usedcolumns != b.usedcolumns) incompatible();
    // With b being a, the walk runs over the copy, so that the additions do not change the entries
    // being walked.
    const Operand source(b, a);
    source->forEachEntry([&](std::uint32_t i, std::uint32_t j, long double x) { a.addtoelement(i, j, sign * x); });
}

void scalecolumn(Tnummatrix& m, std::uint32_t j, float s)
{
    // The row numbers are gathered first, so that no element changes while the walk over the
    // column is running.
    std::vector<std::uint32_t> stored;
    m.forEachInColumn(j, [&](std::uint32_t i, std::uint32_t, long double) { stored.push_back(i); });
    for (std::uint32_t i : stored) m.multiplyelement(i, j, s);
}

}  // namespace

void copynummatrix(const Tnummatrix& s, Tnummatrix& t)
{
    if (&s == &t) return;
    t.setsize(s.usedrows, s.usedcolumns);
    if (s.storageform == 1) {
        // Every used element, so that a NaN or an infinity travels as it is.
        for (std::uint32_t i = 1; i <= s.usedrows; ++i)
            for (std::uint32_t j = 1; j <= s.usedcolumns; ++j) t.setelement(i, j, s.readelement(i, j));
    } else {
        s.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double x) { t.setelement(i, j, x); });
    }
}

void copynumvector(const Tnumvector& s, Tnumvector& t)
{
    if (&s == &t) return;
    t.setsize(s.length);
    for (std::uint32_t i = 1; i <= s.length; ++i) t.setelement(i, s.readelement(i));
}

void onesmatrix(std::uint32_t r, std::uint32_t c, Tnummatrix& t)
{
    require_positive_size(r, c);
    prepare(t, r, c);
    for (std::uint32_t i = 1; i <= r; ++i)
        for (std::uint32_t j = 1; j <= c; ++j) t.storeelement(i, j, 1);
}

void identitymatrix(std::uint32_t r, std::uint32_t c, Tnummatrix& t)
{
    require_positive_size(r, c);
    prepare(t, r, c);
    // A matrix of 2 x 3 gets its ones at (1, 1) and (2, 2); column 3 stays 0.
    for (std::uint32_t i = 1; i <= std::min(r, c); ++i) t.storeelement(i, i, 1);
}

void onesvector(std::uint32_t n, Tnumvector& t)
{
    require_positive_size(n);
    prepare(t, n);
    for (std::uint32_t i = 1; i <= n; ++i) t.storeelement(i, 1);
}

void indexvector(std::uint32_t n, Tintvector& t)
{
    require_positive_size(n);
    prepare(t, n);
    for (std::uint32_t i = 1; i <= n; ++i) t.storeelement(i, static_cast<std::int32_t>(i));
}

void transposematrix(const Tnummatrix& s, Tnummatrix& t)
{
    const Operand source(s, t);
    prepare(t, source->usedcolumns, source->usedrows);
    source->forEachEntry([&](std::uint32_t i, std::uint32_t j, long double x) { t.storeelement(j, i, x); });
}

void addvectors(const Tnumvector& a, const Tnumvector& b, Tnumvector& t) { combinevectors(a, b, t, 1); }
void subtractvectors(const Tnumvector& a, const Tnumvector& b, Tnumvector& t) { combinevectors(a, b, t, -1); }
void addtovector(Tnumvector& a, const Tnumvector& b) { addtovectorsigned(a, b, 1); }
void subtractfromvector(Tnumvector& a, const Tnumvector& b) { addtovectorsigned(a, b, -1); }
void addtomatrix(Tnummatrix& a, const Tnummatrix& b) { addtomatrixsigned(a, b, 1); }
void subtractfrommatrix(Tnummatrix& a, const Tnummatrix& b) { addtomatrixsigned(a, b, -1); }

void multiplymatrices(const Tnummatrix& a, const Tnummatrix& b, Tnummatrix& c)
{
    if (a.usedcolumns != b.usedrows) incompatible();
    const std::uint32_t m = a.usedrows, n = b.usedcolumns;
    // Tested before the operands are copied, so that a result too small costs no copy.
    if (c.maxrows() < m || c.maxcolumns() < n) throw ERangeError();
    const Operand left(a, c), right(b, c);
    prepare(c, m, n);
    // One row of C at a time: every entry A(i, l) meets the entries of row l of B. Each
    // accumulator receives its terms for l ascending, the order of the plain triple loop.
    std::vector<long double> sum(static_cast<std::size_t>(n) + 1, 0.0L);
    // Marks the columns already listed for this row. The sum itself cannot tell, since it may pass
    // through 0 and would then be listed twice.
    std::vector<char> touched(static_cast<std::size_t>(n) + 1, 0);
    std::vector<std::uint32_t> columns;
    for (std::uint32_t i = 1; i <= m; ++i) {
        left->forEachInRow(i, [&](std::uint32_t, std::uint32_t l, long double x) {
            right->forEachInRow(l, [&](std::uint32_t, std::uint32_t j, long double y) {
                if (!touched[j]) {
                    touched[j] = 1;
                    columns.push_back(j);
                }
                sum[j] += x * y;
            });
        });
        // Columns are listed in the order they are met: if row 1 of B has an entry in column 3 and
        // row 2 one in column 1, the list reads 3, 1. Sorting stores the row from left to right.
        std::sort(columns.begin(), columns.end());
        for (std::uint32_t j : columns) {
            if (sum[j] != 0) c.storeelement(i, j, sum[j]);   // a sum of 0 leaves no sparse entry
            // Resetting only the listed columns readies the accumulators for the next row without
            // a pass over all n.
            sum[j] = 0;
            touched[j] = 0;
        }
        columns.clear();
    }
}

void multiplymatrixvector(const Tnummatrix& a, const Tnumvector& x, Tnumvector& y)
{
    if (a.usedcolumns != x.length) incompatible();
    const std::uint32_t m = a.usedrows;
    if (y.maxlength() < m) throw ERangeError();
    // Every sum is complete before prepare empties y, because y may be x.
    std::vector<long double> sum(m + 1, 0.0L);
    for (std::uint32_t i = 1; i <= m; ++i)
        a.forEachInRow(i, [&](std::uint32_t, std::uint32_t j, long double v) { sum[i] += v * x.readelement(j); });
    prepare(y, m);
    for (std::uint32_t i = 1; i <= m; ++i) y.storeelement(i, sum[i]);
}

void invertmonomialmatrix(Tnummatrix& a, Tnummatrix& q)
{
    const std::uint32_t n = a.usedrows;
    if (n != a.usedcolumns) throw EInvalidArgument(errortext::non_square);
    require_positive_size(n);
    identitymatrix(n, n, q);
    const numerics::detail::MonomialArrangement arrangement = numerics::detail::arrangemonomial(a);
    // original[i]: the column of the old A that stands at position i. Each swap brings the
    // column at i to the position of its positive element's row, where it then stays, so at
    // most n - 1 swaps are made.
    std::vector<std::uint32_t> original(n + 1);
    // Slot 0 is unused; from 1 on, each position starts with its own column.
    std::iota(original.begin(), original.end(), 0u);
    for (std::uint32_t i = 1; i <= n; ++i) {
        // Example with positions 2, 3, 1 for columns 1, 2, 3: at i = 1, swapping 1 and 2 makes
        // original 2, 1, 3; swapping 1 and 3 makes it 3, 1, 2. Column 3 belongs at 1, so the loop
        // ends, and positions 2 and 3 are already right.
        for (std::uint32_t c = arrangement.position[original[i]]; c != i; c = arrangement.position[original[i]]) {
            a.swapcolumns(i, c);
            q.swapcolumns(i, c);
            std::swap(original[i], original[c]);
        }
    }
    for (std::uint32_t j = 1; j <= n; ++j) {
        // The scale is indexed by the old column number, hence original[j]. A and Q get the same
        // rounded factor, so that Q records exactly what was applied to A.
        const auto s = static_cast<float>(arrangement.scale[original[j]]);
        scalecolumn(a, j, s);
        scalecolumn(q, j, s);
    }
}

/*
 * Computes singular values, generalised inverses, eigenvalues, norms and condition numbers of
 * matrices. The public routines check shapes, load their arguments into Dense work matrices,
 * compute there and store the results back. Eigenvalues pass through three steps in a fixed order:
 * balancing, reduction to Hessenberg form, then shifted QR, which relies on that form. The 2-norm
 * reuses this path on A^T A, while the singular value routines share svdfactor and the generalised
 * inverses share one helper around PseudoInverse. Failure is reported by exception, by a false
 * result or flag, or by a condition number of 0, depending on the routine.
 */
#include "numerics/spectral.h"

#include "numerics/algebra.h"
#include "numerics/cancel.h"
#include "numerics/detail/densealgorithms.h"
#include "numerics/detail/densework.h"
#include "numerics/errors.h"
#include "numerics/pseudoinverse.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

using numerics::detail::Dense;
using numerics::detail::DenseVector;
using numerics::detail::frobeniusof;
using numerics::detail::load;
using numerics::detail::norm1of;
using numerics::detail::norminfof;
using numerics::detail::nonzero;
using numerics::detail::single;
using numerics::detail::store;
using numerics::detail::visitdense;
using numerics::detail::visitmatrix;

namespace {

void checksquare(std::uint32_t rows, std::uint32_t columns)
{
    if (rows != columns) throw EInvalidArgument(errortext::non_square);
}

void checknotempty(std::uint32_t rows, std::uint32_t columns)
{
    if (rows == 0 || columns == 0) throw EInvalidArgument(errortext::invalid_argument);
}

float tosingle(long double x) { return static_cast<float>(x); }

// --- eigenvalues on work matrices

// Balancing by powers of two: for each i, the sums c and r of the column and the row off the
// diagonal, in Real, make a factor f; row i is divided by f and column i multiplied by it
// (`scale`) while that lowers c + r enough. `entry` and `scale` take indices from 1.
template <class Real, class Entry, class Scale>
void balanceby(std::uint32_t n, const Entry& entry, const Scale& scale)
{
    // Each pass at least halves some scale factor's distance to its fixed point; the bound only
    // guards against input that never settles.
    for (int pass = 0; pass < 1000; ++pass) {
        bool changed = false;
        for (std::uint32_t i = 1; i <= n; ++i) {
            Real c = 0, r = 0;
            for (std::uint32_t j = 1; j <= n; ++j) {
                if (j == i) continue;
                if (nonzero(entry(j, i))) c = static_cast<Real>(c + std::fabs(entry(j, i)));
                if (nonzero(entry(i, j))) r = static_cast<Real>(r + std::fabs(entry(i, j)));
            }
            // Without off-diagonal weight on one side there is nothing to balance, and with c = 0
            // the first loop below would never end.
            if (c == 0 || r == 0 || !std::isfinite(c) || !std::isfinite(r)) continue;
            const Real c0 = c;
            Real f = 1;
            // Multiplying column i by f and dividing row i by f turns the sums into c0 * f and r /
            // f; c is carried as c0 * f^2, hence the factor 4. For c = 1 and r = 16, f becomes 4
            // and c 16, so the new sum is (16 + 16) / 4 = 8 instead of 17.
            while (c < r / 2) {
                f *= 2;
                c *= 4;
            }
            while (c > r * 2) {
                f /= 2;
                c /= 4;
            }
            // Demands a gain of more than 5 percent, so that scalings of little use do not keep
            // the passes going. With f = 1 the test fails and nothing is scaled.
            if ((c + r) / f < Real(0.95) * (c0 + r)) {
                changed = true;
                scale(i, 1 / f, f);
            }
        }
        if (!changed) return;
    }
}

void balance(Dense& a)
{
    const std::uint32_t n = a.rows();
    // Scaling row i by 1 / f and column i by f is a similarity transform, so the eigenvalues stay
    // the same. The diagonal element receives both factors and keeps its value; powers of two add
    // no rounding error short of overflow or underflow.
    balanceby<float>(n, [&a](std::uint32_t i, std::uint32_t j) { return a(i, j); },
                     [&a, n](std::uint32_t i, float g, float f) {
                         for (std::uint32_t j = 1; j <= n; ++j) a.set(i, j, a(i, j) * g);
                         for (std::uint32_t j = 1; j <= n; ++j) a.set(j, i, a(j, i) * f);
                     });
}

// Elimination with row pivoting, where each row operation is matched by the inverse column
// operation so that the eigenvalues survive. For rows (1 2 3), (4 5 6), (8 9 10) the pivot 8 is
// swapped up, the multiplier is 0.5, and the result is (1 4 2), (8 14.5 9), (0 1.25 0.5), whose
// trace is still 16.
void reducehessenberg(Dense& a)
{
    const std::uint32_t n = a.rows();
    for (std::uint32_t m = 2; m + 1 <= n; ++m) {
        long double x = 0;
        std::uint32_t i = m;
        for (std::uint32_t j = m; j <= n; ++j) {
            if (std::fabs(a(j, m - 1)) > std::fabs(x)) {
                x = a(j, m - 1);
                i = j;
            }
        }
        if (i != m) {
            for (std::uint32_t j = m - 1; j <= n; ++j) {
                const long double t = a(i, j);
                a.set(i, j, a(m, j));
                a.set(m, j, t);
            }
            // The matching column swap completes the similarity; swapping rows alone would change
            // the eigenvalues.
            a.swapcolumns(i, m);
        }
        // The column is already zero below the diagonal, so nothing is left to eliminate and x
        // could not serve as a divisor.
        if (x == 0) continue;
        for (i = m + 1; i <= n; ++i) {
            long double y = a(i, m - 1);
            if (y == 0) continue;
            y = single(y / x);
            // The multiplier is parked in the place it has just eliminated; the loops at the end
            // of the routine clear those places.
            a.set(i, m - 1, y);
            for (std::uint32_t j = m; j <= n; ++j) a.set(i, j, a(i, j) - y * a(m, j));
            for (std::uint32_t j = 1; j <= n; ++j) a.set(j, m, a(j, m) + y * a(j, i));
        }
    }
    // Removes the parked multipliers below the subdiagonal, so that the caller receives a true
    // Hessenberg matrix.
    for (std::uint32_t i = 3; i <= n; ++i)
        for (std::uint32_t j = 1; j + 1 < i; ++j) a.set(i, j, 0);
}

template <class Real>
struct EigenvalueOf {
    Real re, im;
};
using Eigenvalue = EigenvalueOf<float>;

// Shifted QR on an upper Hessenberg matrix, every intermediate quantity in Real (single for
// the library's routines); eigenvalues in the order found (the lower of a deflated pair first).
// An exceptional shift every ten iterations; `limit` iterations for one eigenvalue raise.
template <class Real, class Work>
std::vector<EigenvalueOf<Real>> hqr(Work& a, int limit = 30)
{
    using std::fabs;
    using std::sqrt;
    const int n = static_cast<int>(a.rows());
    auto at = [&](int i, int j) { return static_cast<Real>(a(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j))); };
    auto put = [&](int i, int j, Real v) { a.set(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j), v); };
    // Magnitude of the first argument with the sign of the second, the opposite argument order to
    // transfersign.
    auto sign = [](Real a_, Real b_) { return b_ >= 0 ? fabs(a_) : -fabs(a_); };
    std::vector<EigenvalueOf<Real>> found;
    // Sum of the magnitudes in the Hessenberg part. It stands in as the scale of the deflation
    // test when two neighbouring diagonal elements are both 0.
    Real anorm = n > 0 ? fabs(at(1, 1)) : 0;
    for (int i = 2; i <= n; ++i)
        for (int j = i - 1; j <= n; ++j) anorm += fabs(at(i, j));
    int nn = n;
    // Total of the exceptional shifts taken off the diagonal so far; it must be added back to each
    // eigenvalue as it is recorded.
    Real t = 0;
    while (nn >= 1) {
        int its = 0;
        int l = 0;
        // Repeats for the same nn until something deflates. Once nn has dropped, l is no longer
        // below nn - 1, so the loop ends and the next eigenvalue starts with a fresh iteration
        // count.
        do {
            for (l = nn; l >= 2; --l) {
                Real s = fabs(at(l - 1, l - 1)) + fabs(at(l, l));
                if (s == 0) s = anorm;
                // A subdiagonal element counts as zero when adding it to its diagonal neighbours
                // does not change their sum in Real. The cast drops any excess precision, which
                // would make the test stricter. If no element qualifies, l ends at 1 and the block
                // starts at the first row.
                if (static_cast<Real>(fabs(at(l, l - 1)) + s) == s) {
                    put(l, l - 1, 0);
                    break;
                }
            }
            if (l < 1) l = 1;
            Real x = at(nn, nn);
            if (l == nn) {
                found.push_back({x + t, 0});
                --nn;
            } else {
                Real y = at(nn - 1, nn - 1);
                Real w = at(nn, nn - 1) * at(nn - 1, nn);
                if (l == nn - 1) {
                    // The trailing 2 x 2 block gives its two eigenvalues from a quadratic with
                    // half difference p and discriminant q; a negative q means a complex pair,
                    // stored with the positive imaginary part first.
                    const Real p = Real(0.5) * (y - x);
                    const Real q = p * p + w;
                    Real z = sqrt(fabs(q));
                    x += t;
                    if (q >= 0) {
                        // Adding z with the sign of p avoids cancellation, and the other root
                        // follows from the product of the roots. For rows (1 1), (1 2), p = -0.5
                        // and z = -1.618, so lower is 2.618 and upper 0.382: the names refer to
                        // places in the matrix, not to size.
                        z = p + sign(z, p);
                        const Real upper = x + z;
                        const Real lower = z != 0 ? x - w / z : upper;
                        found.push_back({lower, 0});
                        found.push_back({upper, 0});
                    } else {
                        found.push_back({x + p, z});
                        found.push_back({x + p, -z});
                    }
                    nn -= 2;
                } else {
                    if (its == limit) throw EInvalidOp(errortext::too_many_iterations);
                    // With the default limit this happens after 10 and 20 sweeps without
                    // deflation. The shift x leaves the diagonal and is remembered in t, and x, y
                    // and w are replaced by values made from the last two subdiagonal elements to
                    // break a cycle. Row nn - 2 exists here, because l < nn - 1.
                    if (its > 0 && its % 10 == 0) {   // exceptional shift
                        t += x;
                        for (int i = 1; i <= nn; ++i) put(i, i, at(i, i) - x);
                        const Real s = fabs(at(nn, nn - 1)) + fabs(at(nn - 1, nn - 2));
                        y = x = Real(0.75) * s;
                        w = -Real(0.4375) * s * s;
                    }
                    ++its;
                    int m = nn - 2;
                    Real p = 0, q = 0, r = 0, z = 0;
                    // Looks upwards for a row m where the sweep may start because two successive
                    // subdiagonal elements are small enough. p, q and r are the first column of
                    // the double-shift product, formed from x, y and w so that a complex pair of
                    // shifts needs no complex arithmetic; dividing by s keeps them in range.
                    for (; m >= l; --m) {
                        z = at(m, m);
                        r = x - z;
                        Real s = y - z;
                        p = (r * s - w) / at(m + 1, m) + at(m, m + 1);
                        q = at(m + 1, m + 1) - z - r - s;
                        r = at(m + 2, m + 1);
                        s = fabs(p) + fabs(q) + fabs(r);
                        p /= s;
                        q /= s;
                        r /= s;
                        // Must come before the test below: at the top of the block the element to
                        // the left is already negligible, and for l = 1 it does not exist.
                        if (m == l) break;
                        const Real u = fabs(at(m, m - 1)) * (fabs(q) + fabs(r));
                        const Real v = fabs(p) * (fabs(at(m - 1, m - 1)) + fabs(z) + fabs(at(m + 1, m + 1)));
                        if (static_cast<Real>(u + v) == v) break;
                    }
                    // Earlier sweeps leave old values below the subdiagonal, where the reflections
                    // do not write zeros. They must go before the sweep reads these places again.
                    for (int i = m + 2; i <= nn; ++i) {
                        put(i, i - 2, 0);
                        if (i != m + 2) put(i, i - 3, 0);
                    }
                    // Chases the bulge down the block with reflections on rows k to k + 2. The
                    // last step, k = nn - 1, has two rows left, so the third component r is 0 and
                    // row k + 2 is not touched.
                    for (int k = m; k <= nn - 1; ++k) {
                        if (k != m) {
                            p = at(k, k - 1);
                            q = at(k + 1, k - 1);
                            r = 0;
                            if (k != nn - 1) r = at(k + 2, k - 1);
                            x = fabs(p) + fabs(q) + fabs(r);
                            if (x != 0) {
                                p /= x;
                                q /= x;
                                r /= x;
                            }
                        }
                        const Real s = sign(sqrt(p * p + q * q + r * r), p);
                        if (s == 0) continue;
                        if (k == m) {
                            // A sweep that starts inside the block changes the sign of the element
                            // to its left; when l == m there is no coupling to the left to adjust.
                            if (l != m) put(k, k - 1, -at(k, k - 1));
                        } else {
                            put(k, k - 1, -s * x);
                        }
                        p += s;
                        x = p / s;
                        y = q / s;
                        z = r / s;
                        q /= p;
                        r /= p;
                        // The row update, followed by the matching column update. Both stay within
                        // rows and columns l to nn, which is enough for eigenvalues but does not
                        // leave a complete Schur form in a.
                        for (int j = k; j <= nn; ++j) {
                            p = at(k, j) + q * at(k + 1, j);
                            if (k != nn - 1) {
                                p += r * at(k + 2, j);
                                put(k + 2, j, at(k + 2, j) - p * z);
                            }
                            put(k + 1, j, at(k + 1, j) - p * y);
                            put(k, j, at(k, j) - p * x);
                        }
                        // Below row k + 3 the three columns hold only zeros, so the column update
                        // can stop there.
                        const int mmin = nn < k + 3 ? nn : k + 3;
                        for (int i = l; i <= mmin; ++i) {
                            p = x * at(i, k) + y * at(i, k + 1);
                            if (k != nn - 1) {
                                p += z * at(i, k + 2);
                                put(i, k + 2, at(i, k + 2) - p * r);
                            }
                            put(i, k + 1, at(i, k + 1) - p * q);
                            put(i, k, at(i, k) - p);
                        }
                    }
                }
            }
        } while (l < nn - 1);
    }
    return found;
}

// Takes its own copy, as all three steps overwrite the matrix. Whatever hqr throws reaches the
// caller as the same EInvalidOp.
std::vector<Eigenvalue> eigen(Dense a)
{
    balance(a);
    reducehessenberg(a);
    try {
        return hqr<float>(a);
    } catch (...) {
        throw EInvalidOp(errortext::too_many_iterations);
    }
}

// --- decompositions on work matrices

Dense padded(const Tnummatrix& a, std::uint8_t type)
{
    Dense p = load(a, type);
    // Only a wide matrix is enlarged: 2 x 5 becomes 5 x 5, while 5 x 2 keeps its shape.
    if (p.rows() < p.columns()) p.resize(p.columns(), p.columns());
    return p;
}

// Decreasing singular values, or false when the decomposition failed.
bool sortedvalues(Dense p, std::uint8_t wtype, DenseVector& w)
{
    Dense v(0, 0, p.type());
    w = DenseVector(0, wtype);
    if (!numerics::detail::svdfactor(p, v, w)) return false;
    // The values are sorted as long double and written back; no vectors come out of this routine,
    // so there is no order of columns to keep in step.
    std::vector<long double> values(w.size());
    for (std::uint32_t k = 1; k <= w.size(); ++k) values[k - 1] = w(k);
    std::sort(values.begin(), values.end(), std::greater<>());
    for (std::uint32_t k = 1; k <= w.size(); ++k) w.set(k, values[k - 1]);
    return true;
}

// X of the work matrix a (m x n) by the generalised inverse of the numerics: in extended
// precision, its cut-off of singular values that of double, or of extended for precision 3, and
// rounded once as it is stored. X is n x `width` (columns past m are 0). False when it failed.
bool generalisedinverse(const Dense& a, bool normal, std::uint8_t precision, std::uint32_t width, Dense& x,
                        float& condition)
{
    const std::uint32_t m = a.rows(), n = a.columns();
    numerics::detail::CscBuilder builder(m, n);
    for (std::uint32_t j = 1; j <= n; ++j)
        for (std::uint32_t i = 1; i <= m; ++i)
            if (nonzero(a(i, j))) builder.add(i - 1, j - 1, static_cast<double>(a(i, j)));
    numerics::PseudoInverse inverse;
    numerics::PseudoInverseAsked asked;
    // Precisions 1 and 2 are treated alike.
    asked.precision = precision >= 3 ? 3 : 2;
    asked.normalequations = normal;
    // No point to stop at: the loops keep the task's window painted.
    if (!inverse.decompose(builder.build(), asked, [] {
            numerics::keepalive();
            return true;
        }))
        return false;
    Dense result(n, width, x.type());
    std::vector<long double> column;
    for (std::uint32_t q = 1; q <= m; ++q) {
        inverse.column(q - 1, column);
        for (std::uint32_t j = 1; j <= n; ++j) result.set(j, q, column[j - 1]);
    }
    // Rounding to the element type of x can overflow, so the stored values are checked and not
    // those of the inverse. On failure x and condition keep their old contents, and the callers
    // set condition to 0.
    if (!result.allfinite()) return false;
    const long double ratio = inverse.condition();
    // The normal equations give a fixed 0.1 instead of a measured ratio. It must differ from 0,
    // because pseudoinverse reads 0 as failure.
    condition = normal ? 0.1f : std::isfinite(ratio) && ratio < infinitecondition ? tosingle(ratio) : infinitecondition;
    x = std::move(result);
    return true;
}

}  // namespace

// Magnitude of b with the sign of a; a zero a counts as positive.
long double transfersign(long double a, long double b) { return a >= 0 ? std::fabs(b) : -std::fabs(b); }

float transfersignsingle(float a, float b) { return a >= 0 ? std::fabs(b) : -std::fabs(b); }

long double hypotenuse(long double a, long double b)
{
    const long double p = std::max(std::fabs(a), std::fabs(b));
    if (p == 0) return 0;
    // Dividing by the larger magnitude first keeps the squares from overflowing or underflowing: 3
    // and 4 give q = 0.75 and 4 * 1.25 = 5.
    const long double q = std::min(std::fabs(a), std::fabs(b)) / p;
    return p * std::sqrt(1 + q * q);
}

std::uint32_t minimumcardinal(std::uint32_t a, std::uint32_t b) { return std::min(a, b); }

// Replaces a by the left factor and fills v and w. The sizes are checked before any work, but the
// results are stored even when failure is 1, so a caller must look at failure before using them.
void svd(Tnummatrix& a, Tnummatrix& v, Tnumvector& w, std::uint8_t& failure)
{
    const std::uint32_t n = a.usedcolumns;
    numerics::detail::checkfits(v, n, n);
    numerics::detail::checkfits(w, n);
    Dense u = load(a), vv(n, n, v.elementtype);
    DenseVector ww(n, w.elementtype);
    failure = numerics::detail::svdfactor(u, vv, ww) ? 0 : 1;
    store(u, a);
    store(vv, v);
    store(ww, w);
}

bool singularvalues(const Tnummatrix& a, Tnumvector& w)
{
    numerics::detail::checkfits(w, a.usedcolumns);
    DenseVector values(0, w.elementtype);
    const bool ok = sortedvalues(padded(a, a.elementtype), w.elementtype, values);
    // Stored whether or not the decomposition succeeded; the return value tells which.
    store(values, w);
    return ok;
}

void padtosquare(const Tnummatrix& a, Tnummatrix& p)
{
    Dense d = padded(a, p.elementtype);
    store(d, p);
}

float conditionnumber(const Tnummatrix& a)
{
    checksquare(a.usedrows, a.usedcolumns);
    DenseVector w;
    // A failed decomposition says nothing about the matrix: report it as infinitely
    // ill-conditioned rather than as a quotient of half-transformed values.
    if (!sortedvalues(load(a), 1, w) || w.size() == 0) return infinitecondition;
    // The smallest value of a singular matrix comes out as rounding noise, not as 0.
    const long double tiny = numerics::detail::negligiblesingular(w, w.size(), a.elementtype);
    const long double ratio = w(w.size()) > tiny ? w(1) / w(w.size()) : infinitecondition;
    // A ratio beyond the single-precision range becomes infinite in the cast, and the next line
    // turns it into infinitecondition, so callers never see an infinity or NaN from here.
    const float condition = tosingle(ratio);
    return std::isfinite(condition) ? condition : infinitecondition;
}

float largestsingularvalue(const Tnummatrix& a)
{
    checksquare(a.usedrows, a.usedcolumns);
    checknotempty(a.usedrows, a.usedcolumns);
    DenseVector w;
    sortedvalues(load(a), 1, w);
    long double largest = 0;
    for (std::uint32_t k = 1; k <= w.size(); ++k) largest = std::max(largest, w(k));
    return tosingle(largest);
}

void pseudoinversesvd(const Tnummatrix& a, Tnummatrix& x, float& condition, std::uint8_t precision)
{
    // x is as wide as the longer side of a: for a 3 x 5 matrix it is 5 x 5, with columns 4 and 5
    // zero.
    numerics::detail::checkfits(x, a.usedcolumns, std::max(a.usedrows, a.usedcolumns));
    Dense result(0, 0, x.elementtype);
    if (numerics::detail::allfinite(a) &&
        generalisedinverse(load(a), false, precision, std::max(a.usedrows, a.usedcolumns), result, condition))
        store(result, x);
    else
        condition = 0;
}

void pseudoinversenormal(const Tnummatrix& a, Tnummatrix& x, float& condition, std::uint8_t precision)
{
    numerics::detail::checkfits(x, a.usedcolumns, a.usedrows);
    Dense result(0, 0, x.elementtype);
    if (numerics::detail::allfinite(a) && generalisedinverse(load(a), true, precision, a.usedrows, result, condition))
        store(result, x);
    else
        condition = 0;
}

void pseudoinverse(const Tnummatrix& a, std::uint8_t options, Tnummatrix& x, Tsolvestatistics& result)
{
    // At most one of the bits 0x08, 0x10 and 0x20 may choose precision 1, 2 or 3; none means 1.
    // Bit 0x01 asks for column scaling and 0x02 for the normal equations, so 0x12 means normal
    // equations at precision 2.
    const int precisionbits = ((options & 0x08) != 0) + ((options & 0x10) != 0) + ((options & 0x20) != 0);
    if (precisionbits > 1) throw EInvalidArgument(errortext::incompatible_elements);
    const std::uint8_t precision = (options & 0x20) ? 3 : (options & 0x10) ? 2 : 1;
    const bool normal = (options & 0x02) != 0;
    const std::uint32_t m = a.usedrows, n = a.usedcolumns;
    if (normal)
        numerics::detail::checkfits(x, n, m);
    else
        numerics::detail::checkfits(x, n, std::max(m, n));
    // Failure is the preset answer, so the early returns below need not set it.
    result.conditionnumber = 0;
    result.failureflag = 1;
    if (!numerics::detail::allfinite(a)) return;   // no system to invert
    Dense work = load(a);
    std::vector<long double> d(n + 1, 1);
    // Divides each column by its standard deviation without centring it: a column (2, 6) has mean
    // 4, ss = 8 and d = 2 and becomes (1, 3). A constant column keeps d = 1, which avoids a
    // division by zero. Each step is rounded to single precision.
    if (options & 0x01) {
        for (std::uint32_t i = 1; i <= n; ++i) {
            long double sum = 0;
            for (std::uint32_t k = 1; k <= m; ++k) sum = single(sum + work(k, i));
            const long double mean = single(sum / m);
            long double ss = 0;
            for (std::uint32_t k = 1; k <= m; ++k) ss = single(ss + (work(k, i) - mean) * (work(k, i) - mean));
            d[i] = ss > 0 ? single(std::sqrt(ss / m)) : 1;
            for (std::uint32_t k = 1; k <= m; ++k) work.set(k, i, work(k, i) / d[i]);
        }
    }
    float condition = 0;
    Dense inverse(0, 0, x.elementtype);
    const bool ok = generalisedinverse(work, normal, precision, normal ? m : std::max(m, n), inverse, condition);
    if (!ok) condition = 0;
    // With scaling on, this is the condition number of the scaled matrix, not that of a.
    result.conditionnumber = condition;
    result.failureflag = condition == 0 ? 1 : 0;
    if (!ok) return;
    // Undoes the scaling: dividing column i of the matrix by d[i] is answered by dividing row i of
    // the inverse by the same d[i]. Columns past m are zero and need no change.
    if (options & 0x01)
        for (std::uint32_t i = 1; i <= inverse.rows(); ++i)
            for (std::uint32_t j = 1; j <= m; ++j) inverse.set(i, j, inverse(i, j) / d[i]);
    if (!inverse.allfinite()) {   // the unscaling can overflow the element type
        result.conditionnumber = 0;
        result.failureflag = 1;
        return;
    }
    store(inverse, x);
}

bool sortedsvd(Tnummatrix& a, Tnumvector& w, Tnummatrix& v, std::uint8_t mode)
{
    checksquare(a.usedrows, a.usedcolumns);
    const std::uint32_t n = a.usedrows;
    numerics::detail::checkfits(v, n, n);
    numerics::detail::checkfits(w, n);
    Dense u = load(a), vv(n, n, v.elementtype);
    DenseVector ww(n, w.elementtype);
    // Returning here leaves a, w and v as the caller passed them.
    if (!numerics::detail::svdfactor(u, vv, ww)) return false;
    long double total = 0;
    for (std::uint32_t k = 1; k <= n; ++k) total += ww(k);
    // Ascending, ties in their first order, then reversed: as sorting with an index and turning it round.
    std::vector<std::uint32_t> index(n);
    std::iota(index.begin(), index.end(), 1u);
    std::stable_sort(index.begin(), index.end(), [&](std::uint32_t l, std::uint32_t r) { return ww(l) < ww(r); });
    // Singular values (2, 5, 2) give the ascending index 1, 3, 2 and after reversal 2, 3, 1, so
    // equal values end up in reverse order of their first places.
    std::reverse(index.begin(), index.end());
    Dense sortedv(n, n, v.elementtype);
    DenseVector sortedw(n, w.elementtype);
    for (std::uint32_t k = 1; k <= n; ++k) {
        sortedw.set(k, ww(index[k - 1]));
        for (std::uint32_t b = 1; b <= n; ++b) sortedv.set(b, k, vv(b, index[k - 1]));
    }
    // Fixes the arbitrary sign of each vector: a column without a positive entry, such as (-0.6,
    // -0.8), is negated, while one with a single positive entry stays as it is.
    for (std::uint32_t k = 1; k <= n; ++k) {
        bool positive = false;
        for (std::uint32_t b = 1; b <= n; ++b) positive = positive || sortedv(b, k) > 0;
        if (!positive)
            for (std::uint32_t b = 1; b <= n; ++b) sortedv.set(b, k, -sortedv(b, k));
    }
    // Scales each vector by the root of its singular value and turns the values into shares of
    // their total, so (3, 1) becomes (0.75, 0.25). The root must be taken before the value is
    // overwritten.
    if (mode == 2) {
        for (std::uint32_t k = 1; k <= n; ++k) {
            const long double root = std::sqrt(sortedw(k));
            for (std::uint32_t b = 1; b <= n; ++b) sortedv.set(b, k, sortedv(b, k) * root);
            sortedw.set(k, sortedw(k) / total);
        }
    } else if (mode == 3) {
        long double cumulative = 0;
        for (std::uint32_t k = 1; k <= n; ++k) {
            long double running = 0;
            for (std::uint32_t b = 1; b <= n; ++b) {
                running = single(running + sortedv(b, k) * sortedv(b, k) * sortedw(k));
                sortedv.set(b, k, running);
            }
            cumulative += sortedw(k);
            sortedw.set(k, cumulative / total);
        }
    }
    // The left factor keeps the order and signs svdfactor gave it, so its columns must not be
    // paired by position with the sorted columns of v.
    store(u, a);
    store(sortedw, w);
    store(sortedv, v);
    return true;
}

void balancematrix(Tnummatrix& a)
{
    checksquare(a.usedrows, a.usedcolumns);
    Dense d = load(a);
    balance(d);
    store(d, a);
}

// Reduces without balancing first, unlike eigenvalues.
void hessenberg(Tnummatrix& a)
{
    checksquare(a.usedrows, a.usedcolumns);
    Dense d = load(a);
    reducehessenberg(d);
    store(d, a);
}

// Expects h in Hessenberg form already: entries below the subdiagonal are ignored, not reduced. On
// return h holds what the iteration left behind; if hqr raises, nothing has been stored.
void hqreigenvalues(Tnummatrix& h, Tnumvector& realparts, Tnumvector& imaginaryparts)
{
    checksquare(h.usedrows, h.usedcolumns);
    const std::uint32_t n = h.usedrows;
    numerics::detail::checkfits(realparts, n);
    numerics::detail::checkfits(imaginaryparts, n);
    Dense d = load(h);
    const std::vector<Eigenvalue> found = hqr<float>(d);
    store(d, h);
    DenseVector re(n, realparts.elementtype), im(n, imaginaryparts.elementtype);
    // hqr records one entry for each row it removes from the block, so found holds exactly n of
    // them.
    for (std::uint32_t k = 1; k <= n; ++k) {
        re.set(k, found[k - 1].re);
        im.set(k, found[k - 1].im);
    }
    store(re, realparts);
    store(im, imaginaryparts);
}

void eigenvalues(Tnummatrix& a)
{
    checksquare(a.usedrows, a.usedcolumns);
    const std::uint32_t n = a.usedrows;
    const std::vector<Eigenvalue> found = eigen(load(a));
    Dense result(n, 2, a.elementtype);
    for (std::uint32_t k = 1; k <= n; ++k) {
        result.set(k, 1, found[k - 1].re);
        result.set(k, 2, found[k - 1].im);
    }
    // The result is n x 2, another shape than the input, so the old contents go first. A matrix
    // that does not grow by itself is given room for two columns, which matters for n = 1, where
    // the result is wider than the input.
    a.clear();
    if (!a.autogrow) a.setcapacity(std::max(a.rows, n), std::max(a.columns, 2u));
    store(result, a);
}

float vectornorm1(const Tnumvector& v)
{
    if (v.length == 0) throw EInvalidArgument(errortext::invalid_argument);
    float sum = 0;
    for (std::uint32_t i = 1; i <= v.length; ++i)
        if (v.isnonzero(i)) sum = tosingle(sum + std::fabs(v.readelement(i)));
    return sum;
}

float matrixnorm1(const Tnummatrix& a)
{
    checknotempty(a.usedrows, a.usedcolumns);
    // The 1-norm takes column sums and so needs the number of columns; matrixnorminf takes row
    // sums and passes the number of rows.
    return norm1of(a.usedcolumns, visitmatrix(a));
}

float matrixnorminf(const Tnummatrix& a)
{
    checknotempty(a.usedrows, a.usedcolumns);
    return norminfof(a.usedrows, visitmatrix(a));
}

float frobeniusnorm(const Tnummatrix& a)
{
    checknotempty(a.usedrows, a.usedcolumns);
    return frobeniusof(visitmatrix(a));
}

namespace {

// The square root of the largest eigenvalue of A^T A, formed in single precision.
float norm2of(const Tnummatrix& a)
{
    Tnummatrix transposed(a.usedcolumns, a.usedrows), b(a.usedcolumns, a.usedcolumns);
    transposed.setstorageform(a.storageform);
    transposed.setnumtype(a.elementtype);   // A's own values, unrounded
    transposematrix(a, transposed);
    multiplymatrices(transposed, a, b);
    const std::vector<Eigenvalue> found = eigen(load(b));
    float largest = found.front().re;
    for (const Eigenvalue& e : found) largest = std::max(largest, e.re);   // the first of equals: same value
    return tosingle(std::sqrt(static_cast<long double>(largest)));
}

}  // namespace

float matrixnorm2(const Tnummatrix& a)
{
    checknotempty(a.usedrows, a.usedcolumns);
    return norm2of(a);
}

// The members are filled one after another, so norm1 is already set if the eigenvalue iteration
// behind norm2 raises.
void matrixnorms(const Tnummatrix& a, Tnorms& norms)
{
    norms.norm1 = matrixnorm1(a);
    norms.norm2 = matrixnorm2(a);
    norms.frobenius = frobeniusnorm(a);
    norms.norminf = matrixnorminf(a);
}

// Each condition number is the norm of A times the same norm of its inverse. For a diagonal matrix
// with 2 and 0.5 the inverse has 0.5 and 2, so the 1-, 2- and infinity norms give 2 * 2 = 4 and
// the Frobenius norm gives 4.25.
void normconditionnumbers(const Tnummatrix& a, Tnorms& norms)
{
    checksquare(a.usedrows, a.usedcolumns);
    checknotempty(a.usedrows, a.usedcolumns);
    const Dense d = load(a);
    Dense inverse(a.usedrows, a.usedrows, 1);
    // A singular matrix leaves no inverse to take norms of.
    if (!numerics::detail::invertbylu(d, inverse, 1)) throw EInvalidArgument(errortext::invalid_argument);
    const std::uint32_t n = a.usedrows;
    // Multiplied as long double and rounded to single precision once, at the end.
    norms.norm1 = tosingle(static_cast<long double>(norm1of(n, visitdense(d))) * norm1of(n, visitdense(inverse)));
    // norm2of works on a Tnummatrix, so the inverse has to be copied out of its work matrix first.
    Tnummatrix storedinverse(n, n);
    store(inverse, storedinverse);
    norms.norm2 = tosingle(static_cast<long double>(norm2of(a)) * norm2of(storedinverse));
    norms.frobenius = tosingle(static_cast<long double>(frobeniusof(visitdense(d))) * frobeniusof(visitdense(inverse)));
    norms.norminf = tosingle(static_cast<long double>(norminfof(n, visitdense(d))) * norminfof(n, visitdense(inverse)));
}

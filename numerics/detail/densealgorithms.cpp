#include "numerics/detail/densealgorithms.h"

#include "numerics/detail/golubreinsch.h"

#include "numerics/cancel.h"
#include "numerics/errors.h"
#include "numerics/nummatrix.h"
#include "numerics/spectral.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace numerics::detail {

namespace {

const char* const no_arrangement = "Invalid floating point operation";

}  // namespace

CroutOutcome croutfactor(Dense& a, std::vector<std::uint32_t>& permutation, long double& sign)
{
    const std::uint32_t n = a.rows();
    if (n != a.columns()) throw EInvalidArgument(errortext::non_square);
    sign = 1;
    std::vector<long double> scale(n + 1);
    for (std::uint32_t i = 1; i <= n; ++i) {
        long double big = 0;
        for (std::uint32_t j = 1; j <= n; ++j) big = std::max(big, std::fabs(a(i, j)));
        if (!(big > 0)) return CroutOutcome::zerorow;
        scale[i] = single(1 / big);
    }
    permutation.assign(n + 1, 0);
    bool replaced = false;
    for (std::uint32_t j = 1; j <= n; ++j) {
        for (std::uint32_t i = 1; i < j; ++i) {
            long double sum = a(i, j);
            for (std::uint32_t k = 1; k < i; ++k) sum = single(sum - a(i, k) * a(k, j));
            a.set(i, j, sum);
        }
        long double big = 0;
        std::uint32_t imax = j;
        for (std::uint32_t i = j; i <= n; ++i) {
            long double sum = a(i, j);
            for (std::uint32_t k = 1; k < j; ++k) sum = single(sum - a(i, k) * a(k, j));
            a.set(i, j, sum);
            const long double candidate = single(scale[i] * std::fabs(sum));
            if (candidate >= big) {   // the later row wins a tie
                big = candidate;
                imax = i;
            }
        }
        if (imax != j) {
            a.swaprows(imax, j);
            sign = -sign;
            scale[imax] = scale[j];
        }
        permutation[j] = imax;
        if (a(j, j) == 0) {
            a.set(j, j, 1e-20L);
            replaced = true;
        }
        if (j < n) {
            const long double factor = single(1 / a(j, j));
            for (std::uint32_t i = j + 1; i <= n; ++i) a.set(i, j, a(i, j) * factor);
        }
    }
    return replaced ? CroutOutcome::zeropivot : CroutOutcome::regular;
}

void croutsubstitute(const Dense& factors, const std::vector<std::uint32_t>& permutation, DenseVector& b)
{
    const std::uint32_t n = factors.rows();
    std::uint32_t first = 0;   // the first non-zero element of b starts the sums
    for (std::uint32_t i = 1; i <= n; ++i) {
        const std::uint32_t ip = permutation[i];
        long double sum = b(ip);
        b.set(ip, b(i));
        if (first != 0) {
            for (std::uint32_t j = first; j < i; ++j) sum = single(sum - factors(i, j) * b(j));
        } else if (nonzero(sum)) {
            first = i;
        }
        b.set(i, sum);
    }
    for (std::uint32_t i = n; i >= 1; --i) {
        long double sum = b(i);
        for (std::uint32_t j = i + 1; j <= n; ++j) sum = single(sum - factors(i, j) * b(j));
        b.set(i, sum / factors(i, i));
    }
}

LuResult lufactor(const Dense& a, Dense& f, std::vector<std::uint32_t>& perm)
{
    const std::uint32_t n = a.rows();
    if (n != a.columns()) throw EInvalidArgument(errortext::non_square);
    perm.resize(n + 1);
    for (std::uint32_t i = 0; i <= n; ++i) perm[i] = i;
    DenseVector scale(n, f.type());
    LuResult result;
    for (std::uint32_t i = 1; i <= n; ++i) {
        long double big = 0;
        for (std::uint32_t j = 1; j <= n; ++j) {
            f.set(i, j, a(i, j));
            big = std::max(big, std::fabs(a(i, j)));
        }
        if (!(big > 0)) {   // copying stops at a zero row
            result.singular = true;
            return result;
        }
        scale.set(i, 1 / big);
    }
    long double sign = 1;
    for (std::uint32_t j = 1; j < n; ++j) {
        numerics::keepalive();
        long double best = 0;
        std::uint32_t winner = j;
        for (std::uint32_t p = j; p <= n; ++p) {
            const long double candidate = std::fabs(f(perm[p], j)) * scale(perm[p]);
            if (candidate > best) {   // the first wins a tie
                best = candidate;
                winner = p;
            }
        }
        if (!(best > 0)) {
            result.singular = true;
            return result;
        }
        if (winner != j) {
            std::swap(perm[j], perm[winner]);
            sign = -sign;
        }
        const long double pivot = f(perm[j], j);
        for (std::uint32_t p = j + 1; p <= n; ++p) {
            const long double m = f(perm[p], j) / pivot;
            f.set(perm[p], j, m);
            if (m != 0)
                for (std::uint32_t k = j + 1; k <= n; ++k) f.set(perm[p], k, f(perm[p], k) + -m * f(perm[j], k));
        }
    }
    if (n == 0 || !nonzero(f(perm[n], n))) {
        result.singular = true;
        return result;
    }
    long double logsum = 0;
    for (std::uint32_t j = 1; j <= n; ++j) {
        const long double pivot = f(perm[j], j);
        if (pivot < 0) sign = -sign;
        logsum += std::log(std::fabs(pivot));
    }
    result.determinant = sign * std::exp(logsum);
    return result;
}

long double safeproduct(long double a, long double b) noexcept
{
    if (a == 0 || b == 0) return 0;
    if (std::fabs(b) <= 1 && std::fabs(a) <= 1e-74L / std::fabs(b)) return 0;
    return a * b;
}

void lusubstitute(const Dense& f, const DenseVector& b, const std::vector<std::uint32_t>& perm, DenseVector& x)
{
    const std::uint32_t n = f.rows();
    x = DenseVector(n, x.type());
    auto rowdot = [&](std::uint32_t row, std::uint32_t last, std::uint32_t first) {
        long double sum = 0;
        for (std::uint32_t k = first; k <= last; ++k) sum += safeproduct(x(k), f(row, k));
        return single(sum);
    };
    if (n == 0) return;
    x.set(1, b(perm[1]));
    for (std::uint32_t i = 2; i <= n; ++i) x.set(i, b(perm[i]) - rowdot(perm[i], i - 1, 1));
    x.set(n, x(n) / f(perm[n], n));
    for (std::uint32_t i = n - 1; i >= 1; --i) x.set(i, (x(i) - rowdot(perm[i], n, i + 1)) / f(perm[i], i));
}

bool gaussjordanelimination(Dense& a, Dense& b)
{
    const std::uint32_t n = a.rows();
    if (n != a.columns()) throw EInvalidArgument(errortext::non_square);
    std::vector<std::uint32_t> used(n + 1, 0);
    // What a pivot must reach: the rounding of its column's largest element. Below it the
    // column has cancelled to rounding against the pivots before, and the precision cannot tell
    // the matrix from a singular one; the answer would be noise of any size, with no sign of it.
    // Each column by itself, so that columns of very different size (a matrix not rescaled)
    // are judged alike.
    std::vector<long double> negligible(n + 1, 0);
    for (std::uint32_t j = 1; j <= n; ++j)
        for (std::uint32_t i = 1; i <= n; ++i) negligible[j] = std::max(negligible[j], std::fabs(a(i, j)));
    for (long double& x : negligible) x *= epsilonof(a.type());
    for (std::uint32_t step = 1; step <= n; ++step) {
        long double big = 0;
        std::uint32_t prow = 0, pcol = 0;
        for (std::uint32_t j = 1; j <= n; ++j) {
            if (used[j] == 1) continue;
            for (std::uint32_t k = 1; k <= n; ++k) {
                if (used[k] == 0) {
                    if (std::fabs(a(j, k)) >= big) {   // the last in row-major order wins a tie
                        big = std::fabs(a(j, k));
                        prow = j;
                        pcol = k;
                    }
                } else if (used[k] > 1) {
                    return false;
                }
            }
        }
        if (pcol == 0) return false;   // nothing comparable left: NaN elements
        ++used[pcol];
        if (prow != pcol) {
            a.swaprows(prow, pcol);
            b.swaprows(prow, pcol);
        }
        if (!nonzero(a(pcol, pcol)) || std::fabs(a(pcol, pcol)) < negligible[pcol]) return false;
        // In the work's own precision: a single work matrix takes the reciprocal rounded to single,
        // as the published elimination does; a double one must not lose half its digits here.
        const long double p = a.round(1 / a(pcol, pcol));
        for (std::uint32_t k = 1; k <= n; ++k) a.set(pcol, k, a(pcol, k) * p);
        for (std::uint32_t k = 1; k <= b.columns(); ++k) b.set(pcol, k, b(pcol, k) * p);
        for (std::uint32_t l = 1; l <= n; ++l) {
            if (l == pcol) continue;
            // Plain comparisons: a NaN is not 0 here and must spread into the result.
            const long double d = a(l, pcol);
            if (d == 0) continue;
            for (std::uint32_t k = 1; k <= n; ++k)
                if (a(pcol, k) != 0) a.set(l, k, a(l, k) - d * a(pcol, k));
            for (std::uint32_t k = 1; k <= b.columns(); ++k)
                if (b(pcol, k) != 0) b.set(l, k, b(l, k) - d * b(pcol, k));
        }
        if (numerics::pollcancel()) return false;
    }
    return true;
}

bool svdfactor(Dense& a, Dense& v, DenseVector& w)
{
    const std::uint32_t n = a.columns();
    v = Dense(n, n, v.type());
    w = DenseVector(n, w.type());
    DenseVector e(n, a.type());   // the superdiagonal of the bidiagonal form
    // No loop here can stop: each only lets the task's window repaint.
    return golub_reinsch<long double>(a, v, w, e, [](bool) {
        numerics::keepalive();
        return true;
    });
}

long double negligiblesingular(const DenseVector& w, std::uint32_t size, std::uint8_t type)
{
    long double largest = 0;
    for (std::uint32_t k = 1; k <= w.size(); ++k) largest = std::max(largest, std::fabs(w(k)));
    return static_cast<long double>(std::max<std::uint32_t>(size, 1)) * epsilonof(type) * largest;
}

bool invertbylu(const Dense& a, Dense& x, std::uint8_t precision)
{
    const std::uint32_t n = a.rows();
    Dense f(n, n, precision);
    std::vector<std::uint32_t> perm;
    if (lufactor(a, f, perm).singular) return false;
    Dense inverse(n, n, x.type());
    DenseVector unit(n, precision), column(n, precision);
    for (std::uint32_t i = 1; i <= n; ++i) {
        // The pseudo-inverse by the normal equations inverts here, in a step that cannot stop.
        numerics::keepalive();
        unit = DenseVector(n, precision);
        unit.set(i, 1);
        lusubstitute(f, unit, perm, column);
        for (std::uint32_t r = 1; r <= n; ++r) inverse.set(r, i, column(r));
        if (numerics::pollcancel()) return false;
    }
    if (!inverse.allfinite()) return false;
    x = std::move(inverse);
    return true;
}

std::optional<MonomialArrangement> findmonomial(const Tnummatrix& a)
{
    const std::uint32_t n = a.usedrows;
    if (n != a.usedcolumns) throw EInvalidArgument(errortext::non_square);
    if (n == 0) throw EInvalidArgument(errortext::invalid_argument);
    MonomialArrangement arrangement{std::vector<std::uint32_t>(n + 1, 0), std::vector<long double>(n + 1, 0)};
    bool twice = false;   // a column with two positive elements
    forentries(a, [&](std::uint32_t i, std::uint32_t j, long double v) {
        if (!(v > 0)) return;
        twice = twice || arrangement.position[j] != 0;
        arrangement.position[j] = i;
        arrangement.scale[j] = single(1 / v);
    });
    if (twice) return std::nullopt;
    // Every column needs a row of its own for its positive element, or no arrangement puts
    // them all on the diagonal.
    std::vector<bool> taken(n + 1, false);
    for (std::uint32_t j = 1; j <= n; ++j) {
        const std::uint32_t row = arrangement.position[j];
        if (row == 0 || taken[row]) return std::nullopt;
        taken[row] = true;
    }
    return arrangement;
}

MonomialArrangement arrangemonomial(const Tnummatrix& a)
{
    std::optional<MonomialArrangement> arrangement = findmonomial(a);
    if (!arrangement) throw EInvalidArgument(no_arrangement);
    return std::move(*arrangement);
}

}  // namespace numerics::detail

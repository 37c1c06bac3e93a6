// numerics/detail/denserefined.cpp
#include "numerics/detail/denserefined.h"

#include "numerics/cancel.h"
#include "numerics/detail/blas.h"
#include "numerics/detail/vectorbytes.h"
#include "numerics/errors.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string>

namespace numerics::detail {

namespace {

// Per element, what the decomposition takes beside the block (U and V^T, LAPACK's work space of
// divide and conquer) and what the refinement holds besides (bases, their copies): bytes per
// entry of an m x m, n x n and m x n matrix, measured with OpenBLAS.
constexpr double heldperentry = 8 * 5.0;
// The operations of the decomposition of a p x q block, p >= q, U and V^T in full: some
// 4 p q^2 + 22 q^3, and 4 (p - q) p q for the rest of the orthogonal factor of the larger side;
// each takes the time of this share of a kernel operation of the BLAS (measured with OpenBLAS on
// square and rectangular blocks of 500 to 3,000 columns: within 1.4 times).
constexpr double kernelsperoperation = 0.65;
// Refinement steps an answer takes at the most, and those it takes as a rule.
constexpr int mostrefinements = 12;
constexpr double usualrefinements = 4;
// A refinement step that changes an answer by no more than this share of it has settled (or
// one that no longer shrinks the change: the rounding of the residuals in extended precision is
// reached), so that its residual is that of a decomposition in extended precision, on which the
// judgement of the rows it leaves unmet stands. The columns of the inverse, asked several at a
// time and stored in single, settle at the coarser share, some steps fewer.
constexpr long double settled = 0x1p-62L;
constexpr long double settledcolumns = 1e-10L;
// An answer whose last refinement still changed it by more than this share did not settle.
constexpr long double unsettled = 1e-8L;

int asint(std::size_t n) { return static_cast<int>(n); }

void gemm(char ta, char tb, std::size_t m, std::size_t n, std::size_t k, double alpha, const double* a, std::size_t lda,
          const double* b, std::size_t ldb, double beta, double* c, std::size_t ldc)
{
    if (m == 0 || n == 0) return;
    if (k == 0) {
        for (std::size_t j = 0; j < n; ++j)
            for (std::size_t i = 0; i < m; ++i) c[j * ldc + i] = beta == 0 ? 0.0 : beta * c[j * ldc + i];
        return;
    }
    const int im = asint(m), in = asint(n), ik = asint(k), ia = asint(std::max<std::size_t>(lda, 1)),
              ib = asint(std::max<std::size_t>(ldb, 1)), ic = asint(std::max<std::size_t>(ldc, 1));
    dgemm_(&ta, &tb, &im, &in, &ik, &alpha, a, &ia, b, &ib, &beta, c, &ic);
}

// An orthonormal basis of the `count` columns of q (rows each), in their place: Householder QR
// in double (the columns are nearly orthonormal already; what the QR leaves is its rounding).
void orthonormal(std::vector<double>& q, std::size_t rows, std::size_t count)
{
    if (count == 0 || rows == 0) return;
    int m = asint(rows), n = asint(count), info = 0, lwork = -1;
    std::vector<double> tau(count);
    double query = 0;
    dgeqrf_(&m, &n, q.data(), &m, tau.data(), &query, &lwork, &info);
    int orgquery = -1;
    double orgsize = 0;
    dorgqr_(&m, &n, &n, q.data(), &m, tau.data(), &orgsize, &orgquery, &info);
    lwork = std::max({1, static_cast<int>(query), static_cast<int>(orgsize)});
    std::vector<double> work(static_cast<std::size_t>(lwork));
    dgeqrf_(&m, &n, q.data(), &m, tau.data(), work.data(), &lwork, &info);
    if (info != 0) throw EInvalidOp("the orthogonal factorisation of a basis failed");
    dorgqr_(&m, &n, &n, q.data(), &m, tau.data(), work.data(), &lwork, &info);
    if (info != 0) throw EInvalidOp("the orthogonal factorisation of a basis failed");
}

// The same by Gram-Schmidt twice over (Kahan: twice is enough), for a basis in the metric of A's
// own columns, whose entries D0 scales by many orders of magnitude: the rounding of each entry
// stays in proportion to the entries it is worked from, where the reflections of a QR would
// spread the rounding of the largest over every entry (a null vector of columns in mg, rounded
// at 1E-16 of one in t, is then no null vector at all). A column that the others span is
// dropped. Returns the count kept.
std::size_t orthonormalbyprojection(std::vector<double>& q, std::size_t rows, std::size_t count)
{
    std::size_t kept = 0;
    std::vector<double> dots(count);
    for (std::size_t c = 0; c < count; ++c) {
        double* column = q.data() + c * rows;
        long double before = 0;
        for (std::size_t i = 0; i < rows; ++i) before += static_cast<long double>(column[i]) * column[i];
        for (int pass = 0; pass < 2; ++pass) {
            gemm('T', 'N', kept, 1, rows, 1.0, q.data(), rows, column, rows, 0.0, dots.data(), std::max<std::size_t>(kept, 1));
            gemm('N', 'N', rows, 1, kept, -1.0, q.data(), rows, dots.data(), std::max<std::size_t>(kept, 1), 1.0, column, rows);
        }
        long double norm = 0;
        for (std::size_t i = 0; i < rows; ++i) norm += static_cast<long double>(column[i]) * column[i];
        if (!(norm > 1e-24L * before) || !(norm > 0)) continue;
        const double size = static_cast<double>(std::sqrt(norm));
        double* target = q.data() + kept * rows;
        for (std::size_t i = 0; i < rows; ++i) target[i] = column[i] / size;
        ++kept;
    }
    q.resize(kept * rows);
    return kept;
}

// out (rows of B x c, by columns) := B x, or B^T x, for x by columns; in extended precision: the
// residuals of the refinement cancel most of their terms.
template <class T>
void product(const CscMatrix& b, bool transposed, const T* x, std::size_t c, long double* out)
{
    const auto m = static_cast<std::size_t>(b.rows), n = static_cast<std::size_t>(b.columns);
    const std::size_t in = transposed ? m : n, outsize = transposed ? n : m;
    std::fill(out, out + outsize * c, 0.0L);
    for (std::size_t k = 0; k < c; ++k) {
        const T* xk = x + k * in;
        long double* ok = out + k * outsize;
        for (std::size_t j = 0; j < n; ++j) {
            if (!transposed) {
                const long double xj = xk[j];
                if (xj == 0) continue;
                for (auto p = b.colstart[j]; p < b.colstart[j + 1]; ++p)
                    ok[static_cast<std::size_t>(b.rowindex[static_cast<std::size_t>(p)])] +=
                        static_cast<long double>(b.values[static_cast<std::size_t>(p)]) * xj;
            } else {
                long double sum = 0;
                for (auto p = b.colstart[j]; p < b.colstart[j + 1]; ++p)
                    sum += static_cast<long double>(b.values[static_cast<std::size_t>(p)]) *
                           static_cast<long double>(xk[static_cast<std::size_t>(b.rowindex[static_cast<std::size_t>(p)])]);
                ok[j] = sum;
            }
        }
    }
}

std::vector<double> rounded(const long double* x, std::size_t count)
{
    std::vector<double> out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<double>(x[i]);
    return out;
}

// The decomposition goes back from a child process as s, U and V^T (vectorbytes.h).
struct Decomposition {
    std::vector<double> s, u, vt;
};

// B = U S V^T, U and V^T whole (the null space and what the rows cannot meet are in them).
Decomposition decompose(const CscMatrix& b)
{
    const auto m = static_cast<std::size_t>(b.rows), n = static_cast<std::size_t>(b.columns);
    Decomposition d;
    std::vector<double> a(m * n, 0.0);
    for (std::size_t j = 0; j < n; ++j)
        for (auto p = b.colstart[j]; p < b.colstart[j + 1]; ++p)
            a[j * m + static_cast<std::size_t>(b.rowindex[static_cast<std::size_t>(p)])] = b.values[static_cast<std::size_t>(p)];
    const std::size_t q = std::min(m, n);
    d.s.assign(q, 0.0);
    d.u.assign(m * m, 0.0);
    d.vt.assign(n * n, 0.0);
    int im = asint(m), in = asint(n), info = 0, lwork = -1;
    std::vector<int> iwork(8 * std::max<std::size_t>(q, 1));
    double query = 0;
    const char job = 'A';
    dgesdd_(&job, &im, &in, a.data(), &im, d.s.data(), d.u.data(), &im, d.vt.data(), &in, &query, &lwork, iwork.data(), &info);
    lwork = std::max(1, static_cast<int>(query));
    std::vector<double> work(static_cast<std::size_t>(lwork));
    dgesdd_(&job, &im, &in, a.data(), &im, d.s.data(), d.u.data(), &im, d.vt.data(), &in, work.data(), &lwork, iwork.data(),
            &info);
    if (info > 0) throw EInvalidOp("the singular values of a block of " + std::to_string(n) + " processes did not converge");
    if (info < 0) throw EInvalidOp("the singular value decomposition was given an invalid argument");
    return d;
}

std::string encode(const Decomposition& d)
{
    std::string out;
    out.reserve(3 * 8 + 8 * (d.s.size() + d.u.size() + d.vt.size()));
    putvector(out, d.s);
    putvector(out, d.u);
    putvector(out, d.vt);
    return out;
}

}  // namespace

// One side of the block's bases: an orthonormal basis (by columns) of the null space, or of its
// complement where that has fewer dimensions.
struct Side {
    std::vector<double> q;
    std::size_t rows = 0, count = 0;
    bool null = true;

    // x (rows x c, by columns) := x without its part in the null space.
    void project(long double* x, std::size_t c) const
    {
        if (count == 0) {
            if (!null) std::fill(x, x + rows * c, 0.0L);
            return;
        }
        const std::vector<double> xd = rounded(x, rows * c);
        std::vector<double> t(count * c), w(rows * c);
        gemm('T', 'N', count, c, rows, 1.0, q.data(), rows, xd.data(), rows, 0.0, t.data(), count);
        gemm('N', 'N', rows, c, count, 1.0, q.data(), rows, t.data(), count, 0.0, w.data(), rows);
        for (std::size_t i = 0; i < rows * c; ++i) x[i] = null ? x[i] - static_cast<long double>(w[i]) : static_cast<long double>(w[i]);
    }
};

struct DenseRefined::Parts {
    std::size_t m = 0, n = 0, r = 0;
    CscMatrix b;   // the block with its columns balanced (singles times powers of two: exact)
    std::vector<long double> balance;
    bool balanced = false;
    std::vector<double> s, u, vt;   // B = U S V^T; U m x m, V^T n x n, by columns
    Side right, own;                // null space of B; of B in the metric of A's own columns
    // What the rows cannot meet (the null space of B^T), for the transposed products only: made
    // when the first is asked (the judgement's solves on moved data ask none).
    mutable std::optional<Side> left;

    // The answers of the least-squares problems B y = f (or B^T y = f) for the c right-hand sides
    // in `rhs` (by columns), refined; false for an answer that did not settle (then not finite).
    void refine(bool transposed, const long double* rhs, std::size_t c, long double* y, long double settle = settled) const;
    // Kept directions of the decomposition, by columns: products with U1 (m x r) and V1 (n x r).
    void times(bool leftside, bool transposedbasis, const double* x, std::size_t c, double* out) const
    {
        // leftside: U1 (or U1^T); else V1 (or V1^T), V1 being the first r rows of V^T transposed.
        if (leftside) {
            if (transposedbasis) gemm('T', 'N', r, c, m, 1.0, u.data(), m, x, m, 0.0, out, r);
            else gemm('N', 'N', m, c, r, 1.0, u.data(), m, x, r, 0.0, out, m);
        } else {
            if (transposedbasis) gemm('N', 'N', r, c, n, 1.0, vt.data(), n, x, n, 0.0, out, r);
            else gemm('T', 'N', n, c, r, 1.0, vt.data(), n, x, r, 0.0, out, n);
        }
    }
    // The null space of B (right: n, else of B^T: m) refined against B in extended precision,
    // or its complement where that is smaller, orthonormal.
    Side nullside(bool rightside) const;
};

void DenseRefined::Parts::refine(bool transposed, const long double* rhs, std::size_t c, long double* y, long double settle) const
{
    // The problem B y = f is solved through U1 S V1^T; B^T y = f through V1 S U1^T: the roles of
    // the two sides swap.
    const std::size_t rows = transposed ? n : m, cols = transposed ? m : n;
    const bool uside = !transposed;   // the side of the residuals
    std::vector<double> rd = rounded(rhs, rows * c), t1(r * c), t2(r * c), dz(r * c), w(r * c), dy(cols * c), ugw(rows * c);
    times(uside, true, rd.data(), c, t1.data());
    for (std::size_t k = 0; k < c; ++k)
        for (std::size_t i = 0; i < r; ++i) dz[k * r + i] = t1[k * r + i] / s[i];
    times(!uside, false, dz.data(), c, dy.data());
    // The answers still refined, packed at the front of ya, res and f (`at` names each one's
    // place in y): the columns of the inverse asked together settle some steps apart, and the
    // steps of those still moving are not paid for those settled.
    std::vector<long double> ya(dy.begin(), dy.end()), f(rhs, rhs + rows * c);
    std::vector<std::size_t> at(c);
    for (std::size_t k = 0; k < c; ++k) at[k] = k;
    // The residual as its own unknown (Bjorck): the iteration then converges for any residual
    // at the rate eps kappa, not eps kappa^2 as through the normal equations.
    std::vector<long double> res(rows * c), by(rows * c), btr(cols * c);
    product(b, transposed, ya.data(), c, by.data());
    for (std::size_t i = 0; i < rows * c; ++i) res[i] = f[i] - by[i];
    std::vector<long double> last(c, HUGE_VALL), change(c, HUGE_VALL);
    const auto leave = [&](std::size_t k, std::size_t place) {
        std::copy(ya.begin() + static_cast<std::ptrdiff_t>(k * cols), ya.begin() + static_cast<std::ptrdiff_t>((k + 1) * cols),
                  y + place * cols);
    };
    std::size_t live = c;
    std::vector<double> g, h;
    for (int step = 0; step < mostrefinements && live > 0; ++step) {
        product(b, transposed, ya.data(), live, by.data());
        product(b, !transposed, res.data(), live, btr.data());
        g.resize(rows * live);
        h.resize(cols * live);
        for (std::size_t i = 0; i < rows * live; ++i) g[i] = static_cast<double>(f[i] - res[i] - by[i]);
        for (std::size_t i = 0; i < cols * live; ++i) h[i] = static_cast<double>(-btr[i]);
        times(uside, true, g.data(), live, t1.data());
        times(!uside, true, h.data(), live, t2.data());
        for (std::size_t k = 0; k < live; ++k)
            for (std::size_t i = 0; i < r; ++i) {
                const double a = t1[k * r + i], z = t2[k * r + i], si = s[i];
                dz[k * r + i] = a / si - z / (si * si);
                w[k * r + i] = a - z / si;
            }
        times(!uside, false, dz.data(), live, dy.data());
        times(uside, false, w.data(), live, ugw.data());
        std::size_t kept = 0;
        for (std::size_t k = 0; k < live; ++k) {
            long double size = 0, moved = 0;
            for (std::size_t i = 0; i < cols; ++i) {
                ya[k * cols + i] += dy[k * cols + i];
                size += ya[k * cols + i] * ya[k * cols + i];
                moved += static_cast<long double>(dy[k * cols + i]) * dy[k * cols + i];
            }
            for (std::size_t i = 0; i < rows; ++i) res[k * rows + i] += static_cast<long double>(g[k * rows + i]) - ugw[k * rows + i];
            const std::size_t place = at[k];
            const long double share = size > 0 ? std::sqrt(moved / size) : 0.0L;
            // The steps shrink the change by a factor each (eps kappa): where the last two say
            // the next would change the answer by less than `settle`, that step is not taken.
            const long double next = last[place] < HUGE_VALL && share <= last[place] / 4 ? share * share / last[place] : HUGE_VALL;
            change[place] = std::min(share, next);
            // Settled, or no longer shrinking: the rounding of the residuals is reached.
            const bool done = share <= settle || next <= settle || (step >= 2 && share > last[place] / 2);
            last[place] = share;
            if (done) {
                leave(k, place);
                continue;
            }
            if (kept != k) {
                std::copy_n(ya.begin() + static_cast<std::ptrdiff_t>(k * cols), cols, ya.begin() + static_cast<std::ptrdiff_t>(kept * cols));
                std::copy_n(res.begin() + static_cast<std::ptrdiff_t>(k * rows), rows, res.begin() + static_cast<std::ptrdiff_t>(kept * rows));
                std::copy_n(f.begin() + static_cast<std::ptrdiff_t>(k * rows), rows, f.begin() + static_cast<std::ptrdiff_t>(kept * rows));
                at[kept] = place;
            }
            ++kept;
        }
        live = kept;
    }
    for (std::size_t k = 0; k < live; ++k) leave(k, at[k]);
    for (std::size_t k = 0; k < c; ++k)
        if (!(change[k] <= unsettled))
            std::fill(y + k * cols, y + (k + 1) * cols, std::numeric_limits<long double>::quiet_NaN());
}

Side DenseRefined::Parts::nullside(bool rightside) const
{
    Side side;
    side.rows = rightside ? n : m;
    const std::size_t nullity = side.rows - r;
    side.null = nullity <= r;
    side.count = side.null ? nullity : r;
    if (side.count == 0) return side;
    side.q.assign(side.rows * side.count, 0.0);
    std::vector<long double> e(std::max(m, n) * side.count);
    std::vector<double> ed, t(r * side.count);
    if (side.null) {
        // The singular vectors of the values cut, each step taking out what B still maps them to
        // (B Q in extended precision, solved back through the kept values).
        for (std::size_t k = 0; k < side.count; ++k)
            for (std::size_t i = 0; i < side.rows; ++i)
                side.q[k * side.rows + i] = rightside ? vt[i * n + (r + k)] : u[(r + k) * m + i];
        const std::size_t other = rightside ? m : n;
        for (int step = 0; step < 2; ++step) {
            product(b, !rightside, side.q.data(), side.count, e.data());
            ed = rounded(e.data(), other * side.count);
            times(rightside, true, ed.data(), side.count, t.data());
            for (std::size_t k = 0; k < side.count; ++k)
                for (std::size_t i = 0; i < r; ++i) t[k * r + i] /= s[i];
            std::vector<double> correction(side.rows * side.count);
            times(!rightside, false, t.data(), side.count, correction.data());
            for (std::size_t i = 0; i < side.q.size(); ++i) side.q[i] -= correction[i];
        }
    } else {
        // The kept directions mapped through B: B^T U1 S^-1 (or B V1 S^-1) lies in the row space
        // (or the range) to the rounding of its extended products, wherever U1 is off.
        std::vector<double> basis(side.count * (rightside ? m : n));
        for (std::size_t k = 0; k < r; ++k)
            for (std::size_t i = 0; i < (rightside ? m : n); ++i)
                basis[k * (rightside ? m : n) + i] = (rightside ? u[k * m + i] : vt[i * n + k]) / s[k];
        product(b, rightside, basis.data(), r, e.data());
        for (std::size_t i = 0; i < side.rows * r; ++i) side.q[i] = static_cast<double>(e[i]);
    }
    orthonormal(side.q, side.rows, side.count);
    return side;
}

DenseRefined::DenseRefined() = default;
DenseRefined::~DenseRefined() = default;

SparseFigures DenseRefined::estimate(std::size_t m, std::size_t n, std::uint64_t answers)
{
    const double p = static_cast<double>(std::max(m, n)), q = static_cast<double>(std::min(m, n));
    const double md = static_cast<double>(m), nd = static_cast<double>(n);
    const double kernel = secondsperkernelflop();
    SparseFigures figures;
    figures.bytes = heldperentry * (md * md + nd * nd + md * nd);
    const double decomposition = kernelsperoperation * (4 * p * q * q + 22 * q * q * q + 4 * (p - q) * p * q) * kernel;
    // The bases over the smaller side of each null space (its size not known before: taken as
    // the difference of the sides and a few dependencies), and in A's own metric.
    const double side = std::min(q, p - q + 16);
    const double bases = 12 * p * q * side * kernel + 8 * nd * side * side * kernel;
    // An answer: some four refinement steps of four products with the kept directions each.
    const double answer = usualrefinements * 2.5 * (md + nd) * q * kernel;
    figures.answerseconds = static_cast<double>(answers) * answer;
    figures.seconds = decomposition + bases + figures.answerseconds;
    return figures;
}

bool DenseRefined::factorise(const CscMatrix& a, const std::vector<long double>& balance, const std::function<bool()>& going,
                             const RunApart& apart, double apartabove)
{
    m_p = std::make_unique<Parts>();
    Parts& p = *m_p;
    m_rank = 0;
    m_stopped = false;
    p.m = static_cast<std::size_t>(a.rows);
    p.n = static_cast<std::size_t>(a.columns);
    m_nullshare.assign(p.n, 0.0);
    for (const double v : a.values)
        if (!std::isfinite(v)) return false;
    p.balanced = takebalance(p.balance, p.n, balance);
    p.b = a;
    for (std::size_t j = 0; j < p.n; ++j)
        for (auto k = a.colstart[j]; k < a.colstart[j + 1]; ++k)
            p.b.values[static_cast<std::size_t>(k)] = static_cast<double>(a.values[static_cast<std::size_t>(k)] * p.balance[j]);
    const auto stop = [&going] { return going && !going(); };
    if (stop()) return false;
    if (p.m == 0 || p.n == 0) return true;
    const SparseFigures need = estimate(p.m, p.n, 0);
    Decomposition d;
    if (apart && need.seconds > apartabove) {
        // Long enough for a Cancel to matter: in a child process, which the Cancel ends at once.
        const CscMatrix& block = p.b;
        const std::optional<std::string> bytes =
            apart([&block](const std::function<void(double)>&) { return encode(decompose(block)); },
                  64 + 8.0 * static_cast<double>(p.m * p.m + p.n * p.n + std::min(p.m, p.n)));
        if (stop()) return false;
        if (!bytes) throw EInvalidOp("the dense decomposition ended without an answer");
        std::size_t at = 0;
        const auto halt = [&stop] { return numerics::stopasked() && stop(); };
        if (!takevector(*bytes, at, d.s, halt) || !takevector(*bytes, at, d.u, halt) || !takevector(*bytes, at, d.vt, halt)) {
            if (stop()) return false;
            throw EInvalidOp("the dense decomposition sent back damaged factors");
        }
        if (d.s.size() != std::min(p.m, p.n) || d.u.size() != p.m * p.m || d.vt.size() != p.n * p.n)
            throw EInvalidOp("the dense decomposition sent back damaged factors");
    } else {
        d = decompose(p.b);
    }
    if (stop()) return false;
    for (const double x : d.s)
        if (!std::isfinite(x)) return false;
    p.s = std::move(d.s);
    p.u = std::move(d.u);
    p.vt = std::move(d.vt);
    return true;
}

bool DenseRefined::settle(long double cutoff, const std::function<bool()>& going)
{
    Parts& p = *m_p;
    const auto stop = [&going] { return going && !going(); };
    p.r = 0;
    while (p.r < p.s.size() && p.s[p.r] > cutoff) ++p.r;
    m_rank = static_cast<std::uint32_t>(p.r);
    m_nullshare.assign(p.n, 0.0);
    if (p.m == 0 || p.n == 0) return true;
    p.right = p.nullside(true);
    p.left.reset();
    if (stop()) return false;
    // In the metric of A's own columns: the null space is D0 N, its complement D0^-1 times the
    // row space. Each entry must hold in proportion to itself, not to the basis as a whole: D0,
    // which may span 1E18, makes an entry rounded at 1E-22 of its vector as large as the others
    // (two processes the same but for a unit 1E9 apart from the rest turned the others' runs
    // into theirs). So the entries of N below what it resolves, which the dependencies that make
    // null spaces leave exactly 0, are 0 before D0 takes them; and the complement is A^T U1 S^-1
    // itself, in extended precision. Then orthonormal by projections.
    const Side* shares = &p.right;
    if (p.balanced) {
        p.own.rows = p.n;
        p.own.null = p.right.null;
        const std::size_t count = p.right.count;
        std::vector<double> z(p.n * count);
        if (p.right.null && count > 0) {
            // What N resolves: the rounding of its QR, and its part in the row space, which
            // another step of its refinement would take out (B N solved back through the values
            // kept; the values cut leave B N in what the rows cannot meet).
            std::vector<long double> e(p.m * count);
            product(p.b, false, p.right.q.data(), count, e.data());
            const std::vector<double> ed = rounded(e.data(), e.size());
            std::vector<double> t(p.r * count);
            p.times(true, true, ed.data(), count, t.data());
            for (std::size_t k = 0; k < count; ++k) {
                long double inrows = 0;
                for (std::size_t i = 0; i < p.r; ++i) inrows += (t[k * p.r + i] / p.s[i]) * (t[k * p.r + i] / p.s[i]);
                const long double resolved = 8 * std::max<long double>(DBL_EPSILON, std::sqrt(inrows));
                for (std::size_t j = 0; j < p.n; ++j) {
                    const double v = p.right.q[k * p.n + j];
                    z[k * p.n + j] = std::fabs(v) <= resolved ? 0.0 : static_cast<double>(v * p.balance[j]);
                }
            }
        } else if (count > 0) {
            std::vector<long double> e(p.n * count);
            std::vector<double> basis(p.m * count);
            for (std::size_t k = 0; k < count; ++k)
                for (std::size_t i = 0; i < p.m; ++i) basis[k * p.m + i] = p.u[k * p.m + i] / p.s[k];
            product(p.b, true, basis.data(), count, e.data());
            for (std::size_t k = 0; k < count; ++k)
                for (std::size_t j = 0; j < p.n; ++j) z[k * p.n + j] = static_cast<double>(e[k * p.n + j] / p.balance[j]);
        }
        p.own.count = orthonormalbyprojection(z, p.n, count);
        p.own.q = std::move(z);
        shares = &p.own;
    }
    if (stop()) return false;
    for (std::size_t j = 0; j < p.n; ++j) {
        long double sum = 0;
        for (std::size_t k = 0; k < shares->count; ++k) sum += static_cast<long double>(shares->q[k * p.n + j]) * shares->q[k * p.n + j];
        m_nullshare[j] = static_cast<double>(shares->null ? sum : std::max(0.0L, 1 - sum));
        // Rounding of an orthonormal basis, not a share of the null space.
        if (m_nullshare[j] < 64 * DBL_EPSILON) m_nullshare[j] = 0;
    }
    return true;
}

long double DenseRefined::settledshare(bool columns) noexcept { return columns ? settledcolumns : settled; }

long double DenseRefined::largest() const noexcept { return m_p && !m_p->s.empty() ? m_p->s[0] : 0.0L; }
long double DenseRefined::smallestkept() const noexcept { return m_p && m_p->r > 0 ? m_p->s[m_p->r - 1] : 0.0L; }
long double DenseRefined::largestcut() const noexcept { return m_p && m_p->r < m_p->s.size() ? m_p->s[m_p->r] : 0.0L; }

void DenseRefined::set_together(RunTogether run, std::uint32_t processors)
{
    m_together = std::move(run);
    // The answers asked together are held until they are taken: no more than eight chunks.
    m_processors = m_together ? std::clamp<std::uint32_t>(processors, 1, 8) : 1;
}

void DenseRefined::solvechunk(const long double* f, long double* y, std::size_t c, long double settle) const
{
    const Parts& p = *m_p;
    p.refine(false, f, c, y, settle);
    p.right.project(y, c);
    for (std::size_t k = 0; k < c; ++k)
        for (std::size_t j = 0; j < p.n; ++j) y[k * p.n + j] *= p.balance[j];
    // Least norm in the metric of A's own columns.
    if (p.balanced) p.own.project(y, c);
}

void DenseRefined::stop(std::vector<long double>& y) const
{
    m_stopped = true;
    std::fill(y.begin(), y.end(), std::numeric_limits<long double>::quiet_NaN());
}

bool DenseRefined::solvetogether(std::span<const long double> f, std::vector<long double>& y, std::uint32_t count,
                                 std::uint32_t groups, long double settle) const
{
    const Parts& p = *m_p;
    // Whole chunks to each group, as they would come here one after another.
    const std::uint32_t chunks = (count + chunk - 1) / chunk;
    std::vector<std::uint32_t> first(groups + 1);
    for (std::uint32_t g = 0; g <= groups; ++g)
        first[g] = std::min(count, static_cast<std::uint32_t>(std::uint64_t{chunks} * g / groups) * chunk);
    std::vector<ApartWork> works;
    for (std::uint32_t g = 0; g < groups; ++g)
        works.push_back([this, &f, from = first[g], to = first[g + 1], settle](const std::function<void(double)>&) {
            const std::size_t m = m_p->m, n = m_p->n;
            std::vector<long double> out(std::size_t(to - from) * n, 0.0L);
            for (std::uint32_t at = from; at < to; at += chunk)
                solvechunk(f.data() + std::size_t(at) * m, out.data() + std::size_t(at - from) * n, std::min(chunk, to - at), settle);
            std::string bytes;
            putvector(bytes, out);
            return bytes;
        });
    const std::optional<std::vector<std::string>> got =
        m_together(works, 16.0 + sizeof(long double) * static_cast<double>(chunks) * chunk * static_cast<double>(p.n));
    if (!got) {
        stop(y);
        return true;
    }
    if (got->empty()) return false;
    const auto never = [] { return false; };
    std::vector<long double> part;
    for (std::uint32_t g = 0; g < groups; ++g) {
        std::size_t at = 0;
        if (got->size() != groups || !takevector((*got)[g], at, part, never) ||
            part.size() != std::size_t(first[g + 1] - first[g]) * p.n)
            throw EInvalidOp("the answers of the dense decomposition came back damaged");
        std::copy(part.begin(), part.end(), y.begin() + static_cast<std::ptrdiff_t>(std::size_t(first[g]) * p.n));
    }
    return true;
}

void DenseRefined::solve(std::span<const long double> f, std::vector<long double>& y, std::uint32_t count) const
{
    const Parts& p = *m_p;
    y.assign(p.n * count, 0.0L);
    m_stopped = false;
    if (m_rank == 0) return;
    const long double settle = count > 1 ? settledcolumns : settled;
    const std::uint32_t groups = std::min((count + chunk - 1) / chunk, m_processors);
    // Side by side only where a group's answers take long beside starting a process for it.
    if (groups > 1 && estimate(p.m, p.n, count).answerseconds > 0.01 * groups && solvetogether(f, y, count, groups, settle))
        return;
    for (std::uint32_t at = 0; at < count; at += chunk) {
        if (numerics::stopasked()) {
            stop(y);
            return;
        }
        solvechunk(f.data() + std::size_t(at) * p.m, y.data() + std::size_t(at) * p.n, std::min(chunk, count - at), settle);
    }
}

void DenseRefined::solvetransposed(std::span<const long double> y, std::vector<long double>& f) const
{
    // solve() is P D0 G, G the least-norm inverse of B and P the projection of A's own metric, so
    // its transpose is G^T D0 P, G^T the least-norm inverse of B^T.
    const Parts& p = *m_p;
    f.assign(p.m, 0.0L);
    m_stopped = false;
    if (m_rank == 0) return;
    std::vector<long double> t(p.n, 0.0L);
    for (std::size_t j = 0; j < p.n && j < y.size(); ++j) t[j] = y[j];
    if (p.balanced) p.own.project(t.data(), 1);
    for (std::size_t j = 0; j < p.n; ++j) t[j] *= p.balance[j];
    p.refine(true, t.data(), 1, f.data());
    if (!p.left) p.left = p.nullside(false);
    p.left->project(f.data(), 1);
}

}  // namespace numerics::detail

// numerics/detail/sparsedeflated.cpp
#include "numerics/detail/sparsedeflated.h"

#include "numerics/cancel.h"

#include "numerics/detail/blas.h"
#include "numerics/detail/vectorbytes.h"
#include "numerics/detail/golubreinsch.h"
#include "numerics/detail/plainmatrix.h"
#include "numerics/errors.h"

#include <suitesparse/umfpack.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>
#include <type_traits>

namespace numerics::detail {

namespace {

using index = CscMatrix::index;

// A pivot at or below this share of the largest is replaced: far above the rounding that an
// exact dependence leaves (some 1E-16), so that none is missed; what is replaced and yet
// independent is kept by the test of T, at the cost of a few more solves.
constexpr double replacedpivot = 1e-10;
// At most this many pivots are replaced beside those of the padding: the dense work on T grows
// with the cube of their count.
constexpr std::size_t mostreplaced = 400;
// Measured on randomly coupled blocks of 10,000 to 50,000 columns and random singular blocks of
// 450 to 2,000: UMFPACK's analysis bounds the factorisation from above, by some 6 times the
// operations it takes (up to 20 on the small blocks, whose time lies elsewhere) and some 3 times
// the entries (up to 5). Each operation costs the time of the dense kernels of the BLAS (see
// secondsperkernelflop) and some 5.5E-11 s outside them (assembly, pivot search). Every entry of
// the factors costs its share of the work on them afterwards (the dependent part, the smallest
// value kept, the bases, the demands judged), as much again for their way back where the
// factorisation runs in a child process, and a pass of each answer through L and U. The program
// holds the factors twice at its peak (as they come back and as decoded, or as UMFPACK holds
// them and as copied out), which is also about what a child holds at its own.
constexpr double shareofestimatedflops = 0.16;
constexpr double secondsoutsidekernels = 5.5e-11;
constexpr double shareofestimatedentries = 0.35;
constexpr double heldperfactorentry = 24;
constexpr double secondsperfactorentry = 1.1e-7;
constexpr double secondsperfactorentryback = 1.1e-7;
constexpr double secondsperanswerentry = 6e-9;

// The seconds of the numeric factorisation the analysis describes.
double factorseconds(double estimatedflops)
{
    return shareofestimatedflops * estimatedflops * (secondsperkernelflop() + secondsoutsidekernels);
}

// The block with its columns balanced, padded with zero rows or columns to a square.
CscMatrix paddedsquare(const CscMatrix& a, const std::vector<long double>& balance)
{
    CscMatrix b;
    const index s = std::max(a.rows, a.columns);
    b.rows = s;
    b.columns = s;
    b.colstart.assign(static_cast<std::size_t>(s) + 1, 0);
    b.rowindex = a.rowindex;
    b.values.resize(a.values.size());
    for (index j = 0; j < a.columns; ++j) {
        const long double d = static_cast<std::size_t>(j) < balance.size() ? balance[static_cast<std::size_t>(j)] : 1.0L;
        for (index p = a.colstart[static_cast<std::size_t>(j)]; p < a.colstart[static_cast<std::size_t>(j) + 1]; ++p)
            b.values[static_cast<std::size_t>(p)] = static_cast<double>(a.values[static_cast<std::size_t>(p)] * d);
        b.colstart[static_cast<std::size_t>(j) + 1] = a.colstart[static_cast<std::size_t>(j) + 1];
    }
    for (index j = a.columns; j < s; ++j) b.colstart[static_cast<std::size_t>(j) + 1] = b.colstart[static_cast<std::size_t>(j)];
    return b;
}

// What UMFPACK's status means to the user.
[[noreturn]] void fail(int status)
{
    switch (status) {
    case UMFPACK_ERROR_out_of_memory: throw std::bad_alloc();
    case UMFPACK_ERROR_invalid_matrix:
        throw EInvalidOp("the sparse factorisation refused the matrix as invalid (its entries are out of order or out of range)");
    case UMFPACK_ERROR_n_nonpositive: throw EInvalidOp("the sparse factorisation was given a matrix without rows or columns");
    case UMFPACK_ERROR_ordering_failed: throw EInvalidOp("the ordering of the sparse factorisation failed");
    case UMFPACK_ERROR_internal_error: throw EInvalidOp("the sparse factorisation failed inside its library (an internal error)");
    default: throw EInvalidOp("the sparse factorisation failed (UMFPACK status " + std::to_string(status) + ")");
    }
}

// The pattern with the 64-bit indices of UMFPACK's long interface: the 32-bit one keeps its work
// space and fronts in int units and refuses a block of some 50,000 randomly coupled columns as
// out of memory before it allocates anything.
struct WidePattern {
    std::vector<std::int64_t> colstart, rowindex;
    explicit WidePattern(const CscMatrix& a) : colstart(a.colstart.begin(), a.colstart.end()), rowindex(a.rowindex.begin(), a.rowindex.end())
    {
    }
};

struct Symbolic {
    void* p = nullptr;
    double info[UMFPACK_INFO]{};
    Symbolic(const CscMatrix& a, const WidePattern& pattern)
    {
        double control[UMFPACK_CONTROL];
        umfpack_dl_defaults(control);
        const auto status = umfpack_dl_symbolic(a.rows, a.columns, pattern.colstart.data(), pattern.rowindex.data(),
                                                a.values.data(), &p, control, info);
        if (status != UMFPACK_OK) fail(static_cast<int>(status));
    }
    ~Symbolic()
    {
        if (p != nullptr) umfpack_dl_free_symbolic(&p);
    }
    Symbolic(const Symbolic&) = delete;
    Symbolic& operator=(const Symbolic&) = delete;
    double flops() const { return info[UMFPACK_FLOPS_ESTIMATE]; }
    double entries() const { return info[UMFPACK_LNZ_ESTIMATE] + info[UMFPACK_UNZ_ESTIMATE]; }
    double peakbytes() const { return info[UMFPACK_PEAK_MEMORY_ESTIMATE] * info[UMFPACK_SIZE_OF_UNIT]; }
};

// The entries of L and U as the factorisation will make them (the analysis bounds them from above).
double expectedentries(const Symbolic& symbolic, index size)
{
    return shareofestimatedentries * symbolic.entries() + static_cast<double>(size);
}

// P R A Q = L U: row k of the factors is row p[k] of A times rs[p[k]], column k is column q[k].
struct LuFactors {
    std::int32_t s = 0;
    std::vector<std::int32_t> p, q;
    std::vector<double> rs;
    std::vector<std::int32_t> lp, lj;   // L by rows, without its unit diagonal
    std::vector<double> lx;
    std::vector<std::int32_t> up, ui;   // U by columns, without its diagonal
    std::vector<double> ux;
    std::vector<double> ud;   // the pivots
};

// The factors are held with 32-bit indices (half the bytes of UMFPACK's, and the solves read
// them many times): 2^31 entries of L or U would be some 25 GB, beyond any machine this runs on.
template <class T>
std::vector<std::int32_t> narrowed(std::vector<T>& wide)
{
    std::vector<std::int32_t> out(wide.begin(), wide.end());
    std::vector<T>().swap(wide);
    return out;
}

// How far a factorisation run apart has come at the end of each of its parts, by their
// estimates: the numeric factorisation (of which UMFPACK says nothing while it runs), the factors
// copied out of it, their encoding a piece at a time; their way back to the program fills the
// rest. Of the way back, 20,000 processes coupled at random took 2.4 s to copy the factors out,
// 0.3 s to encode them and 0.4 s to send them.
struct ApartProgress {
    std::function<void(double)> said;
    double factored = 0, copied = 0, encoded = 0;
    void operator()(double at) const
    {
        if (said) said(at);
    }
};

LuFactors lufactor(const CscMatrix& a, const WidePattern& pattern, void* symbolic, const ApartProgress& progress = {})
{
    progress(0);
    double control[UMFPACK_CONTROL];
    umfpack_dl_defaults(control);
    double info[UMFPACK_INFO];
    void* numeric = nullptr;
    struct Free {
        void*& n;
        ~Free()
        {
            if (n != nullptr) umfpack_dl_free_numeric(&n);
        }
    } freenumeric{numeric};
    // A singular matrix is a warning, and its factors are what the deflation works on.
    auto status = umfpack_dl_numeric(pattern.colstart.data(), pattern.rowindex.data(), a.values.data(), symbolic, &numeric,
                                     control, info);
    if (status < 0) fail(static_cast<int>(status));
    progress(progress.factored);
    std::int64_t lnz = 0, unz = 0, rows = 0, columns = 0, udiag = 0;
    status = umfpack_dl_get_lunz(&lnz, &unz, &rows, &columns, &udiag, numeric);
    if (status < 0) fail(static_cast<int>(status));
    if (lnz > INT32_MAX || unz > INT32_MAX) throw EInvalidOp("the factors of the sparse factorisation have more than 2^31 entries");
    LuFactors f;
    f.s = a.rows;
    const auto s = static_cast<std::size_t>(a.rows);
    std::vector<std::int64_t> p(s), q(s), lp(s + 1), lj(static_cast<std::size_t>(lnz)), up(s + 1), ui(static_cast<std::size_t>(unz));
    f.rs.resize(s);
    f.lx.resize(static_cast<std::size_t>(lnz));
    f.ux.resize(static_cast<std::size_t>(unz));
    f.ud.resize(s);
    std::int64_t recip = 0;
    status = umfpack_dl_get_numeric(lp.data(), lj.data(), f.lx.data(), up.data(), ui.data(), f.ux.data(), p.data(), q.data(),
                                    f.ud.data(), &recip, f.rs.data(), numeric);
    if (status < 0) fail(static_cast<int>(status));
    umfpack_dl_free_numeric(&numeric);
    f.p = narrowed(p);
    f.q = narrowed(q);
    f.lp = narrowed(lp);
    f.lj = narrowed(lj);
    f.up = narrowed(up);
    f.ui = narrowed(ui);
    if (recip == 0)
        for (double& r : f.rs) r = 1 / r;
    // The diagonals apart: L's is 1, U's is in ud (and missing from U where it is 0).
    std::size_t at = 0;
    for (std::size_t i = 0; i < s; ++i) {
        const auto from = static_cast<std::size_t>(f.lp[i]), to = static_cast<std::size_t>(f.lp[i + 1]);
        f.lp[i] = static_cast<std::int32_t>(at);
        for (std::size_t k = from; k < to; ++k)
            if (static_cast<std::size_t>(f.lj[k]) != i) {
                f.lj[at] = f.lj[k];
                f.lx[at++] = f.lx[k];
            }
    }
    f.lp[s] = static_cast<std::int32_t>(at);
    f.lj.resize(at);
    f.lx.resize(at);
    at = 0;
    for (std::size_t j = 0; j < s; ++j) {
        const auto from = static_cast<std::size_t>(f.up[j]), to = static_cast<std::size_t>(f.up[j + 1]);
        f.up[j] = static_cast<std::int32_t>(at);
        for (std::size_t k = from; k < to; ++k)
            if (static_cast<std::size_t>(f.ui[k]) != j) {
                f.ui[at] = f.ui[k];
                f.ux[at++] = f.ux[k];
            }
    }
    f.up[s] = static_cast<std::int32_t>(at);
    f.ui.resize(at);
    f.ux.resize(at);
    progress(progress.copied);
    return f;
}


// The factors as bytes, for the way back from a child process.
std::string encode(LuFactors&& f, const ApartProgress& progress = {})
{
    const std::size_t size = sizeof f.s + 10 * 8 + 4 * (f.p.size() + f.q.size() + f.lp.size() + f.lj.size() + f.up.size() + f.ui.size()) +
                             8 * (f.rs.size() + f.lx.size() + f.ux.size() + f.ud.size());
    std::string out;
    out.reserve(size);
    out.append(reinterpret_cast<const char*>(&f.s), sizeof f.s);
    const auto put = [&out, &progress, size](auto& v) {
        putvector(out, v);
        std::remove_reference_t<decltype(v)>().swap(v);   // the factors are held once, in the factors or in the bytes
        progress(progress.copied + (progress.encoded - progress.copied) * static_cast<double>(out.size()) / static_cast<double>(size));
    };
    put(f.p);
    put(f.q);
    put(f.rs);
    put(f.lp);
    put(f.lj);
    put(f.lx);
    put(f.up);
    put(f.ui);
    put(f.ux);
    put(f.ud);
    return out;
}

// Nothing where `stop` said stop.
std::optional<LuFactors> decode(const std::string& in, const std::function<bool()>& stop)
{
    LuFactors f;
    std::size_t at = 0;
    bool ok = in.size() >= at + sizeof f.s;
    if (ok) {
        std::memcpy(&f.s, in.data() + at, sizeof f.s);
        at += sizeof f.s;
    }
    ok = ok && takevector(in, at, f.p, stop) && takevector(in, at, f.q, stop) && takevector(in, at, f.rs, stop) && takevector(in, at, f.lp, stop) &&
         takevector(in, at, f.lj, stop) && takevector(in, at, f.lx, stop) && takevector(in, at, f.up, stop) && takevector(in, at, f.ui, stop) &&
         takevector(in, at, f.ux, stop) && takevector(in, at, f.ud, stop);
    if (!ok && stop()) return std::nullopt;
    const auto s = static_cast<std::size_t>(f.s);
    ok = ok && f.p.size() == s && f.q.size() == s && f.rs.size() == s && f.ud.size() == s && f.lp.size() == s + 1 &&
         f.up.size() == s + 1 && static_cast<std::size_t>(f.lp[s]) == f.lj.size() && static_cast<std::size_t>(f.up[s]) == f.ui.size();
    if (!ok) throw EInvalidOp("the sparse factorisation sent back damaged factors");
    return f;
}

// The `keep` orthonormal vectors (rows each) that span most of the `count` vectors of `x`,
// in their place: the vectors are made orthonormal twice over (Kahan: twice is enough), Q R,
// and the leading left singular vectors of R taken to Q. What the vectors cut to these rows
// span beyond `keep` dimensions is the rounding of the work, which a plain orthonormalisation
// would keep as a direction of its own.
// Returns the smallest singular value of R over the largest: how independent the vectors are.
long double dominantbasis(std::vector<long double>& x, std::size_t rows, std::uint32_t count, std::uint32_t keep)
{
    keep = std::min(keep, count);
    Plain r(std::max(count, 1U), std::max(count, 1U));
    for (std::uint32_t c = 0; c < count; ++c) {
        long double* column = x.data() + std::size_t(c) * rows;
        for (int pass = 0; pass < 2; ++pass)
            for (std::uint32_t e = 0; e < c; ++e) {
                const long double* basis = x.data() + std::size_t(e) * rows;
                long double dot = 0;
                for (std::size_t i = 0; i < rows; ++i) dot += basis[i] * column[i];
                for (std::size_t i = 0; i < rows; ++i) column[i] -= dot * basis[i];
                r.set(e + 1, c + 1, r(e + 1, c + 1) + dot);
            }
        long double norm = 0;
        for (std::size_t i = 0; i < rows; ++i) norm += column[i] * column[i];
        norm = std::sqrt(norm);
        r.set(c + 1, c + 1, norm);
        for (std::size_t i = 0; i < rows; ++i) column[i] = norm > 0 ? column[i] / norm : 0.0L;
    }
    std::vector<long double> out(rows * keep, 0.0L);
    long double independence = 1;
    if (count > 0) {
        Plain v(count, count);
        PlainVector w(count), e(count);
        golub_reinsch<long double>(r, v, w, e, [](bool) { return true; });
        long double top = 0, bottom = HUGE_VALL;
        for (std::uint32_t k = 1; k <= count; ++k) {
            top = std::max(top, w(k));
            bottom = std::min(bottom, w(k));
        }
        independence = top > 0 ? bottom / top : 0;
        std::vector<std::uint32_t> order(count);
        std::iota(order.begin(), order.end(), 0U);
        std::sort(order.begin(), order.end(), [&w](std::uint32_t a, std::uint32_t b) { return w(a + 1) > w(b + 1); });
        for (std::uint32_t k = 0; k < keep; ++k)
            for (std::uint32_t c = 0; c < count; ++c) {
                const long double weight = r(c + 1, order[k] + 1);
                if (weight == 0) continue;
                const long double* q = x.data() + std::size_t(c) * rows;
                for (std::size_t i = 0; i < rows; ++i) out[k * rows + i] += q[i] * weight;
            }
    }
    x = std::move(out);
    return independence;
}

// An orthonormal basis of the `count` vectors of `x` (rows each), in their place, by Gram-Schmidt
// twice over in double, each pass's products taken before its updates in four independent sums:
// what the check of the directions cut needs (their values against a cut-off far above the
// rounding of double), some twenty times faster than dominantbasis() in extended precision,
// which took 0.5 s a solve for the 209 directions of the published release.
void orthonormalbasis(std::vector<long double>& x, std::size_t rows, std::uint32_t count)
{
    std::vector<double> q(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(rows * count));
    std::vector<double> dots(count);
    const auto dot = [rows](const double* a, const double* b) {
        double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        std::size_t i = 0;
        for (; i + 4 <= rows; i += 4) {
            s0 += a[i] * b[i];
            s1 += a[i + 1] * b[i + 1];
            s2 += a[i + 2] * b[i + 2];
            s3 += a[i + 3] * b[i + 3];
        }
        for (; i < rows; ++i) s0 += a[i] * b[i];
        return (s0 + s1) + (s2 + s3);
    };
    for (std::uint32_t c = 0; c < count; ++c) {
        double* column = q.data() + std::size_t(c) * rows;
        for (int pass = 0; pass < 2; ++pass) {
            for (std::uint32_t e = 0; e < c; ++e) dots[e] = dot(q.data() + std::size_t(e) * rows, column);
            for (std::uint32_t e = 0; e < c; ++e) {
                const double* basis = q.data() + std::size_t(e) * rows;
                const double by = dots[e];
                for (std::size_t i = 0; i < rows; ++i) column[i] -= by * basis[i];
            }
        }
        const double norm = std::sqrt(dot(column, column));
        for (std::size_t i = 0; i < rows; ++i) column[i] = norm > 0 ? column[i] / norm : 0.0;
    }
    x.assign(q.begin(), q.end());
}

// v := v - E E^T v for E (rows x count) orthonormal.
void projectout(const std::vector<long double>& e, std::uint32_t count, long double* v, std::size_t rows)
{
    for (std::uint32_t c = 0; c < count; ++c) {
        const long double* basis = e.data() + std::size_t(c) * rows;
        long double dot = 0;
        for (std::size_t i = 0; i < rows; ++i) dot += basis[i] * v[i];
        for (std::size_t i = 0; i < rows; ++i) v[i] -= dot * basis[i];
    }
}

}  // namespace

struct SparseDeflated::Factors {
    LuFactors lu;
    CscMatrix ab;   // the block with its columns balanced
    std::size_t m = 0, n = 0, s = 0;
    std::vector<long double> balance;
    bool balanced = false;
    // The pivots replaced (positions in the pivot order), and by how much each grew.
    std::vector<std::size_t> replaced;
    std::vector<double> grown;
    // T = I - (U^-1)_KK diag(grown) = Ut diag(tw) Vt^T (d x d, by columns); a value kept or cut.
    // T is decomposed as D_B T D_Y^-1, D_B and D_Y the norms of the columns of B and of Y =
    // (A + B C^T)^-1 B: its singular values then measure |A x| / |x| along each direction, which
    // T's own do not where the rows of A are in units far apart (a value of 1E-14 of T stood for
    // a direction that A takes to 0.85).
    std::vector<long double> bscale, yscale;
    std::vector<long double> tu, tv, tw;
    std::vector<char> tkept;
    // Orthonormal bases: what the rows cannot meet (m each), the null space in the balanced
    // metric (n each) and, where balanced, in the metric of A's own columns.
    std::vector<long double> unmet, nullbalanced, null;
    std::uint32_t unmetcount = 0, nullbalancedcount = 0, nullcount = 0;

    std::size_t d() const { return replaced.size(); }

    // One pass over the factors of a database of 50,000 processes takes a second or more, and a
    // solve makes several: every 1,024 rows a pass asks whether the user stopped the task, and
    // asked, it ends (and every pass after it at once) with a vector that is not finite, which
    // the caller, polling afterwards as always, drops. Cleared where a solve or factorisation
    // begins.
    mutable bool stopped = false;
    template <class T>
    bool stopnow(std::size_t row, std::vector<T>& w) const
    {
        if (!stopped && ((row & 1023) != 0 || !numerics::stopasked())) return false;
        stopped = true;
        std::fill(w.begin(), w.end(), std::numeric_limits<T>::quiet_NaN());
        return true;
    }

    // w := L^-1 w, L^-T w, U^-1 w, U^-T w, all in the pivot order.
    void lsolve(std::vector<double>& w) const
    {
        for (std::size_t i = 0; i < s; ++i) {
            if (stopnow(i, w)) return;
            double sum = w[i];
            for (auto k = static_cast<std::size_t>(lu.lp[i]); k < static_cast<std::size_t>(lu.lp[i + 1]); ++k)
                sum -= lu.lx[k] * w[static_cast<std::size_t>(lu.lj[k])];
            w[i] = sum;
        }
    }
    void ltsolve(std::vector<double>& w) const
    {
        for (std::size_t i = s; i-- > 0;) {
            if (stopnow(i, w)) return;
            const double wi = w[i];
            if (wi == 0) continue;
            for (auto k = static_cast<std::size_t>(lu.lp[i]); k < static_cast<std::size_t>(lu.lp[i + 1]); ++k)
                w[static_cast<std::size_t>(lu.lj[k])] -= lu.lx[k] * wi;
        }
    }
    void usolve(std::vector<double>& w) const
    {
        for (std::size_t j = s; j-- > 0;) {
            if (stopnow(j, w)) return;
            const double x = w[j] / lu.ud[j];
            w[j] = x;
            if (x == 0) continue;
            for (auto k = static_cast<std::size_t>(lu.up[j]); k < static_cast<std::size_t>(lu.up[j + 1]); ++k)
                w[static_cast<std::size_t>(lu.ui[k])] -= lu.ux[k] * x;
        }
    }
    void utsolve(std::vector<double>& w) const
    {
        for (std::size_t j = 0; j < s; ++j) {
            if (stopnow(j, w)) return;
            double sum = w[j];
            for (auto k = static_cast<std::size_t>(lu.up[j]); k < static_cast<std::size_t>(lu.up[j + 1]); ++k)
                sum -= lu.ux[k] * w[static_cast<std::size_t>(lu.ui[k])];
            w[j] = sum / lu.ud[j];
        }
    }
    // The regular matrix A + B C^T times x (by columns, s of them), by rows; and its transpose.
    // B C^T: the pivots replaced, B = R^-1 P^T L E_K diag(grown), C = Q E_K.
    std::vector<long double> regularproduct(const std::vector<double>& x) const
    {
        std::vector<long double> out(s, 0.0L);
        for (std::size_t j = 0; j < n; ++j)
            for (auto p = ab.colstart[j]; p < ab.colstart[j + 1]; ++p)
                out[static_cast<std::size_t>(ab.rowindex[p])] += ab.values[static_cast<std::size_t>(p)] * static_cast<long double>(x[j]);
        std::vector<long double> w(s, 0.0L);
        for (std::size_t i = 0; i < d(); ++i) w[replaced[i]] = grown[i] * static_cast<long double>(x[static_cast<std::size_t>(lu.q[replaced[i]])]);
        for (std::size_t k = 0; k < s; ++k) {
            if (stopnow(k, out)) return out;
            long double sum = w[k];
            for (auto e = static_cast<std::size_t>(lu.lp[k]); e < static_cast<std::size_t>(lu.lp[k + 1]); ++e)
                sum += lu.lx[e] * w[static_cast<std::size_t>(lu.lj[e])];
            const auto row = static_cast<std::size_t>(lu.p[k]);
            out[row] += sum / lu.rs[row];
        }
        return out;
    }
    std::vector<long double> regularproducttransposed(const std::vector<double>& y) const
    {
        std::vector<long double> out(s, 0.0L);
        for (std::size_t j = 0; j < n; ++j) {
            long double sum = 0;
            for (auto p = ab.colstart[j]; p < ab.colstart[j + 1]; ++p)
                sum += ab.values[static_cast<std::size_t>(p)] * static_cast<long double>(y[static_cast<std::size_t>(ab.rowindex[p])]);
            out[j] = sum;
        }
        std::vector<long double> w(s), lw(s);
        for (std::size_t k = 0; k < s; ++k) {
            const auto row = static_cast<std::size_t>(lu.p[k]);
            w[k] = y[row] / lu.rs[row];
        }
        lw = w;
        for (std::size_t k = 0; k < s; ++k) {
            if (stopnow(k, out)) return out;
            for (auto e = static_cast<std::size_t>(lu.lp[k]); e < static_cast<std::size_t>(lu.lp[k + 1]); ++e)
                lw[static_cast<std::size_t>(lu.lj[e])] += lu.lx[e] * w[k];
        }
        for (std::size_t i = 0; i < d(); ++i) out[static_cast<std::size_t>(lu.q[replaced[i]])] += grown[i] * lw[replaced[i]];
        return out;
    }
    // The regular matrix A + B C^T: x (by columns of A) := its inverse times g (by rows), refined
    // once against the residual in extended precision: the replaced pivots leave it less well
    // conditioned than A, and the bases and answers are worked from it.
    void regularsolve(const long double* g, std::vector<double>& x, bool refine = true) const
    {
        std::vector<double> w(s);
        const auto once = [this, &w](const auto& rhs, std::vector<double>& out) {
            for (std::size_t k = 0; k < s; ++k) {
                const auto row = static_cast<std::size_t>(lu.p[k]);
                w[k] = static_cast<double>(lu.rs[row] * rhs(row));
            }
            lsolve(w);
            usolve(w);
            out.assign(s, 0.0);
            for (std::size_t k = 0; k < s; ++k) out[static_cast<std::size_t>(lu.q[k])] = w[k];
        };
        once([this, g](std::size_t row) { return row < m ? g[row] : 0.0L; }, x);
        if (!refine) return;
        std::vector<long double> r = regularproduct(x);
        for (std::size_t i = 0; i < s; ++i) r[i] = (i < m ? g[i] : 0.0L) - r[i];
        std::vector<double> dx;
        once([&r](std::size_t row) { return r[row]; }, dx);
        for (std::size_t j = 0; j < s; ++j) x[j] += dx[j];
    }
    // g (by rows, s of them) := the inverse of the transpose of A + B C^T times x (by columns),
    // refined as regularsolve().
    void regularsolvetransposed(const std::vector<double>& x, std::vector<double>& g, bool refine = true) const
    {
        std::vector<double> w(s);
        const auto once = [this, &w](const auto& rhs, std::vector<double>& out) {
            for (std::size_t k = 0; k < s; ++k) w[k] = static_cast<double>(rhs(static_cast<std::size_t>(lu.q[k])));
            utsolve(w);
            ltsolve(w);
            out.assign(s, 0.0);
            for (std::size_t k = 0; k < s; ++k) out[static_cast<std::size_t>(lu.p[k])] = lu.rs[static_cast<std::size_t>(lu.p[k])] * w[k];
        };
        once([&x](std::size_t j) { return static_cast<long double>(x[j]); }, g);
        if (!refine) return;
        std::vector<long double> r = regularproducttransposed(g);
        for (std::size_t j = 0; j < s; ++j) r[j] = x[j] - r[j];
        std::vector<double> dg;
        once([&r](std::size_t j) { return r[j]; }, dg);
        for (std::size_t i = 0; i < s; ++i) g[i] += dg[i];
    }
    // Y z, Y = (A + B C^T)^-1 B (by columns of A, s of them).
    void alongreplaced(const long double* z, std::vector<double>& x) const
    {
        std::vector<double> w(s, 0.0);
        for (std::size_t i = 0; i < d(); ++i) w[replaced[i]] = static_cast<double>(grown[i] * z[i]);
        usolve(w);
        x.assign(s, 0.0);
        for (std::size_t k = 0; k < s; ++k) x[static_cast<std::size_t>(lu.q[k])] = w[k];
    }

    // The least-norm least-squares answer of the balanced block (n) to f (m), as the factors give
    // it: G f.
    // `refine`: the regular solves refined each (for the bases); an answer refines as a whole.
    void base(const long double* f, long double* x, bool refine = true) const
    {
        std::vector<long double> g(f, f + m);
        projectout(unmet, unmetcount, g.data(), m);
        std::vector<double> a;
        regularsolve(g.data(), a, refine);
        const std::size_t dd = d();
        std::vector<long double> z(dd, 0.0L);
        bool any = false;
        for (std::size_t j = 0; j < dd; ++j) {
            if (tkept[j] == 0) continue;
            long double c = 0;
            for (std::size_t i = 0; i < dd; ++i) c += tu[j * dd + i] * bscale[i] * a[static_cast<std::size_t>(lu.q[replaced[i]])];
            c /= tw[j];
            for (std::size_t i = 0; i < dd; ++i) z[i] += tv[j * dd + i] / yscale[i] * c;
            any = any || c != 0;
        }
        for (std::size_t j = 0; j < n; ++j) x[j] = a[j];
        if (any) {
            std::vector<double> y;
            alongreplaced(z.data(), y);
            for (std::size_t j = 0; j < n; ++j) x[j] += y[j];
        }
        projectout(nullbalanced, nullbalancedcount, x, n);
    }
    // The transpose of base(): f (m) := G^T v (n).
    void basetransposed(const long double* v, long double* f, bool refine = true) const
    {
        std::vector<long double> t(v, v + n);
        projectout(nullbalanced, nullbalancedcount, t.data(), n);
        std::vector<double> x(s, 0.0);
        for (std::size_t j = 0; j < n; ++j) x[j] = static_cast<double>(t[j]);
        const std::size_t dd = d();
        // z = Y^T x, then h = T^+T z, added to x at the columns replaced.
        std::vector<double> w(s);
        for (std::size_t k = 0; k < s; ++k) w[k] = x[static_cast<std::size_t>(lu.q[k])];
        utsolve(w);
        std::vector<long double> z(dd);
        for (std::size_t i = 0; i < dd; ++i) z[i] = grown[i] * w[replaced[i]];
        for (std::size_t j = 0; j < dd; ++j) {
            if (tkept[j] == 0) continue;
            long double c = 0;
            for (std::size_t i = 0; i < dd; ++i) c += tv[j * dd + i] / yscale[i] * z[i];
            c /= tw[j];
            if (c == 0) continue;
            for (std::size_t i = 0; i < dd; ++i)
                x[static_cast<std::size_t>(lu.q[replaced[i]])] += static_cast<double>(tu[j * dd + i] * bscale[i] * c);
        }
        std::vector<double> g;
        regularsolvetransposed(x, g, refine);
        for (std::size_t i = 0; i < m; ++i) f[i] = g[i];
        projectout(unmet, unmetcount, f, m);
    }

    // ax (m) := A x (n), the block balanced.
    void product(const long double* x, long double* ax) const
    {
        std::fill(ax, ax + m, 0.0L);
        for (std::size_t j = 0; j < n; ++j)
            for (auto p = ab.colstart[j]; p < ab.colstart[j + 1]; ++p)
                ax[static_cast<std::size_t>(ab.rowindex[p])] += ab.values[static_cast<std::size_t>(p)] * x[j];
    }
    // One step of refinement against the block itself, x = G f + G (f - A G f), which wins back
    // what the conditioning of the regular matrix lost (G A G = G: the answer is a fixed point);
    // and its transpose, G^T v + G^T (v - A^T G^T v).
    void core(const long double* f, long double* x, bool refine = true) const
    {
        base(f, x, false);
        if (!refine) return;
        std::vector<long double> r(f, f + m), y(n);
        for (std::size_t j = 0; j < n; ++j)
            for (auto p = ab.colstart[j]; p < ab.colstart[j + 1]; ++p)
                r[static_cast<std::size_t>(ab.rowindex[p])] -= ab.values[static_cast<std::size_t>(p)] * x[j];
        base(r.data(), y.data(), false);
        for (std::size_t j = 0; j < n; ++j) x[j] += y[j];
    }
    void coretransposed(const long double* v, long double* f, bool refine = true) const
    {
        basetransposed(v, f, false);
        if (!refine) return;
        std::vector<long double> r(v, v + n), y(m);
        for (std::size_t j = 0; j < n; ++j) {
            long double sum = 0;
            for (auto p = ab.colstart[j]; p < ab.colstart[j + 1]; ++p)
                sum += ab.values[static_cast<std::size_t>(p)] * f[static_cast<std::size_t>(ab.rowindex[p])];
            r[j] -= sum;
        }
        basetransposed(r.data(), y.data(), false);
        for (std::size_t i = 0; i < m; ++i) f[i] += y[i];
    }
};

SparseDeflated::SparseDeflated() = default;
SparseDeflated::~SparseDeflated() = default;

std::optional<long double> powergrowth(std::size_t m, const std::function<bool(std::vector<long double>&)>& step,
                                       int settlefrom, long double settle)
{
    std::vector<long double> g(m);
    std::uint64_t seed = 0x2545F4914F6CDD1DULL;
    for (std::size_t i = 0; i < m; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        g[i] = (seed >> 63) != 0 ? 1.0L : -1.0L;
    }
    long double growth = 0;
    for (int k = 0; k < 16; ++k) {
        long double before = 0;
        for (const long double v : g) before += v * v;
        before = std::sqrt(before);
        if (!(before > 0) || !std::isfinite(before)) break;
        for (long double& v : g) v /= before;
        if (!step(g)) return std::nullopt;
        long double after = 0;
        for (const long double v : g) after += v * v;
        const long double next = std::sqrt(after);
        const bool settled = k >= settlefrom && std::fabs(next - growth) <= settle * next;
        growth = next;
        if (settled) break;
    }
    return growth;
}

bool takebalance(std::vector<long double>& factors, std::size_t n, const std::vector<long double>& balance)
{
    factors.assign(n, 1.0L);
    for (std::size_t j = 0; j < n && j < balance.size(); ++j) factors[j] = balance[j];
    return std::any_of(factors.begin(), factors.end(), [](long double d) { return d != 1; });
}

long double largestsingularvalue(const CscMatrix& a, const std::vector<long double>& balance)
{
    const auto n = static_cast<std::size_t>(a.columns);
    const auto m = static_cast<std::size_t>(a.rows);
    const auto d = [&balance](std::size_t j) { return balance.empty() ? 1.0L : balance[j]; };
    std::vector<long double> x(n), ax(m);
    // A start with a share of every column, signs mixed so that no cancelling pattern is favoured.
    std::uint64_t seed = 0x9E3779B97F4A7C15ULL;
    for (std::size_t j = 0; j < n; ++j) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        x[j] = 0.5L + static_cast<long double>(seed >> 40) / static_cast<long double>(1ULL << 24);
    }
    long double sigma = 0;
    for (int step = 0; step < 40; ++step) {
        long double xnorm = 0;
        for (const long double v : x) xnorm += v * v;
        xnorm = std::sqrt(xnorm);
        if (!(xnorm > 0)) return sigma;
        std::fill(ax.begin(), ax.end(), 0.0L);
        for (std::size_t j = 0; j < n; ++j) {
            const long double xj = x[j] / xnorm * d(j);
            for (auto p = a.colstart[j]; p < a.colstart[j + 1]; ++p)
                ax[static_cast<std::size_t>(a.rowindex[p])] += a.values[static_cast<std::size_t>(p)] * xj;
        }
        long double axnorm = 0;
        for (const long double v : ax) axnorm += v * v;
        const long double next = std::sqrt(axnorm);
        for (std::size_t j = 0; j < n; ++j) {
            long double s = 0;
            for (auto p = a.colstart[j]; p < a.colstart[j + 1]; ++p)
                s += a.values[static_cast<std::size_t>(p)] * ax[static_cast<std::size_t>(a.rowindex[p])];
            x[j] = s * d(j);
        }
        const bool settled = step > 4 && std::fabs(next - sigma) <= 1e-4L * next;
        sigma = next;
        if (settled) break;
    }
    return sigma;
}

SparseFigures SparseDeflated::estimate(const CscMatrix& a, std::uint64_t answers, double apartabove)
{
    const CscMatrix square = paddedsquare(a, {});
    const Symbolic symbolic(square, WidePattern(square));
    const double s = square.rows;
    // The dense work grows with the pivots replaced, of which the padding is known and a few
    // more are allowed for.
    const double entries = expectedentries(symbolic, square.rows);
    const double replaced = std::abs(static_cast<double>(a.rows) - a.columns) + 8;
    SparseFigures figures;
    figures.bytes = heldperfactorentry * entries + 24.0 * a.entries() + 3 * 16 * replaced * s + 3 * 16 * replaced * replaced;
    const double factoring = factorseconds(symbolic.flops());
    const double perentry = secondsperfactorentry + (factoring > apartabove ? secondsperfactorentryback : 0) +
                            secondsperanswerentry * static_cast<double>(answers);
    figures.seconds = factoring + perentry * entries + replaced * replaced * replaced * 2e-8 + 3e-9 * replaced * replaced * s;
    figures.answerseconds = secondsperanswerentry * static_cast<double>(answers) * entries;
    return figures;
}

bool SparseDeflated::factorise(const CscMatrix& a, const std::vector<long double>& balance, long double cutoff,
                               const std::function<bool()>& going, const RunApart& apart, double apartabove)
{
    m_f = std::make_unique<Factors>();
    Factors& f = *m_f;
    m_rank = 0;
    m_decided = false;
    f.m = static_cast<std::size_t>(a.rows);
    f.n = static_cast<std::size_t>(a.columns);
    f.s = std::max(f.m, f.n);
    m_nullshare.assign(f.n, 0.0);
    f.balanced = takebalance(f.balance, f.n, balance);
    for (const double v : a.values)
        if (!std::isfinite(v)) return false;
    m_largest = largestsingularvalue(a, f.balance);
    f.ab = a;
    for (std::size_t j = 0; j < f.n; ++j)
        for (auto p = a.colstart[j]; p < a.colstart[j + 1]; ++p)
            f.ab.values[static_cast<std::size_t>(p)] = static_cast<double>(a.values[static_cast<std::size_t>(p)] * f.balance[j]);
    const auto stop = [&going] { return going && !going(); };
    if (stop()) return false;
    // A pass over the factors that the user stopped left values that are not finite: nothing
    // after it is worked out of them.
    const auto halted = [&f, &stop] {
        if (!f.stopped) return false;
        stop();
        return true;
    };

    {
        const CscMatrix square = paddedsquare(a, f.balance);
        const WidePattern pattern(square);
        const Symbolic symbolic(square, pattern);
        const double factoring = factorseconds(symbolic.flops());
        if (apart && factoring > apartabove) {
            // Long enough for a Cancel to matter: in a child process, which the Cancel ends.
            const double back = secondsperfactorentryback * expectedentries(symbolic, square.rows);
            const double factored = factoring / (factoring + back);
            const std::optional<std::string> bytes = apart(
                [&square, &pattern, &symbolic, factored](const std::function<void(double)>& said) {
                    const ApartProgress progress{said, factored, factored + 0.7 * (1 - factored), factored + 0.8 * (1 - factored)};
                    return encode(lufactor(square, pattern, symbolic.p, progress), progress);
                },
                1024 + 12 * symbolic.entries() + 40 * static_cast<double>(square.rows));
            if (stop()) return false;
            if (!bytes) throw EInvalidOp("the sparse factorisation ended without an answer");
            // Asked between the pieces, polled (a step counted) only where the user stopped.
            std::optional<LuFactors> taken = decode(*bytes, [&stop] { return numerics::stopasked() && stop(); });
            if (!taken) return false;
            f.lu = std::move(*taken);
        } else {
            f.lu = lufactor(square, pattern, symbolic.p);
        }
    }
    if (stop()) return false;
    for (const double u : f.lu.ud)
        if (!std::isfinite(u)) return false;

    // The pivots replaced: those of the padding (0) and the small ones, the smallest first.
    const std::size_t s = f.s;
    double largestpivot = 0;
    for (const double u : f.lu.ud) largestpivot = std::max(largestpivot, std::fabs(u));
    if (!(largestpivot > 0)) largestpivot = 1;
    std::vector<std::size_t> small;
    for (std::size_t k = 0; k < s; ++k)
        if (!(std::fabs(f.lu.ud[k]) > replacedpivot * largestpivot)) small.push_back(k);
    const std::size_t padding = s - std::min(f.m, f.n);
    if (small.size() > padding + mostreplaced) {
        std::nth_element(small.begin(), small.begin() + static_cast<std::ptrdiff_t>(padding + mostreplaced), small.end(),
                         [&f](std::size_t x, std::size_t y) { return std::fabs(f.lu.ud[x]) < std::fabs(f.lu.ud[y]); });
        small.resize(padding + mostreplaced);
    }
    std::sort(small.begin(), small.end());
    f.replaced = small;
    for (const std::size_t k : f.replaced) {
        f.grown.push_back(largestpivot - f.lu.ud[k]);
        f.lu.ud[k] = largestpivot;
    }

    // T = I - (U^-1)_KK diag(grown), and its singular value decomposition.
    const std::size_t d = f.d();
    f.tkept.assign(d, 1);
    std::size_t cut = 0;
    if (d > 0) {
        const auto dd = static_cast<std::uint32_t>(d);
        Plain t(dd, dd), v(dd, dd);
        std::vector<double> w(s);
        // |B e_i| = grown_i |R^-1 P^T L e_k|, from the columns of L (held by rows).
        std::vector<long double> lcolumn(s, 0.0L);
        for (std::size_t k = 0; k < s; ++k) {
            // A pass over L, as long as a solve's: asked after a Cancel as a solve is.
            if ((k & 1023) == 0 && numerics::stopasked() && stop()) return false;
            const long double unscale = 1 / static_cast<long double>(f.lu.rs[static_cast<std::size_t>(f.lu.p[k])]);
            lcolumn[k] += unscale * unscale;
            for (auto e = static_cast<std::size_t>(f.lu.lp[k]); e < static_cast<std::size_t>(f.lu.lp[k + 1]); ++e)
                lcolumn[static_cast<std::size_t>(f.lu.lj[e])] += f.lu.lx[e] * f.lu.lx[e] * unscale * unscale;
        }
        f.bscale.resize(d);
        f.yscale.resize(d);
        for (std::size_t i = 0; i < d; ++i) f.bscale[i] = f.grown[i] * std::sqrt(lcolumn[f.replaced[i]]);
        for (std::size_t i = 0; i < d; ++i) {
            if (stop()) return false;
            std::fill(w.begin(), w.end(), 0.0);
            w[f.replaced[i]] = 1;
            f.usolve(w);
            long double norm = 0;
            for (const double x : w) norm += static_cast<long double>(x) * x;
            f.yscale[i] = f.grown[i] * std::sqrt(norm);
            for (std::size_t j = 0; j < d; ++j)
                t.set(static_cast<std::uint32_t>(j + 1), static_cast<std::uint32_t>(i + 1),
                      f.bscale[j] * ((i == j ? 1.0L : 0.0L) - static_cast<long double>(w[f.replaced[j]]) * f.grown[i]) / f.yscale[i]);
        }
        if (halted()) return false;
        PlainVector tw(dd), e(dd);
        if (!golub_reinsch<long double>(t, v, tw, e, [&stop](bool) { return !stop(); })) {
            if (stop()) return false;
            throw EInvalidOp("the singular values of the dependent part of the matrix did not converge");
        }
        f.tu = std::move(t.values());
        f.tv = std::move(v.values());
        f.tw = std::move(tw.values());

        // Each direction T nearly leaves alone is cut where A itself does: |A x| / |x| at or below
        // the cut-off. Its null vector x = Y z and its row y = (A + B C^T)^-T C u go to the bases.
        std::vector<long double> nulls, rowsunmet, whole;
        std::vector<double> x, g;
        for (std::size_t j = 0; j < d; ++j) {
            if (stop()) return false;
            std::vector<long double> z(d);
            for (std::size_t i = 0; i < d; ++i) z[i] = f.tv[j * d + i] / f.yscale[i];
            f.alongreplaced(z.data(), x);
            long double xnorm = 0;
            for (const double xi : x) xnorm += static_cast<long double>(xi) * xi;
            xnorm = std::sqrt(xnorm);
            long double axnorm = 0;
            {
                std::vector<long double> sum(f.m, 0.0L);
                for (std::size_t c = 0; c < f.n; ++c) {
                    if (x[c] == 0) continue;
                    for (auto p = a.colstart[c]; p < a.colstart[c + 1]; ++p)
                        sum[static_cast<std::size_t>(a.rowindex[p])] += a.values[static_cast<std::size_t>(p)] * f.balance[c] * x[c];
                }
                for (const long double v2 : sum) axnorm += v2 * v2;
                axnorm = std::sqrt(axnorm);
            }
            if (!(xnorm > 0) || axnorm > cutoff * xnorm) continue;
            f.tkept[j] = 0;
            ++cut;
            nulls.insert(nulls.end(), x.begin(), x.begin() + static_cast<std::ptrdiff_t>(f.n));
            for (const double xi : x) whole.push_back(xi / xnorm);
            std::vector<double> c(s, 0.0);
            for (std::size_t i = 0; i < d; ++i)
                c[static_cast<std::size_t>(f.lu.q[f.replaced[i]])] = static_cast<double>(f.tu[j * d + i] * f.bscale[i]);
            f.regularsolvetransposed(c, g);
            rowsunmet.insert(rowsunmet.end(), g.begin(), g.begin() + static_cast<std::ptrdiff_t>(f.m));
        }
        if (halted()) return false;
        // The directions cut must be as many as the null space has dimensions: where some lie
        // along the others (the regular matrix too ill-conditioned to tell them apart), the
        // count says nothing of the rank, and the block is not decided here.
        if (cut > 0) {
            // Each direction passing alone is not enough: a singular value of 1E-11 can hide
            // as a share of 1E-5 in a null vector. The singular values of A on the space the
            // directions span (Rayleigh-Ritz) bound A's own from above: as many of them must be
            // at the cut-off as directions were cut.
            const auto count = static_cast<std::uint32_t>(cut);
            orthonormalbasis(whole, s, count);
            const auto rows = static_cast<std::uint32_t>(std::max<std::size_t>(f.m, cut));
            Plain onspace(rows, count), v(count, count);
            for (std::uint32_t c = 0; c < count; ++c) {
                std::vector<long double> ax(f.m);
                f.product(whole.data() + std::size_t(c) * s, ax.data());
                for (std::size_t i = 0; i < f.m; ++i) onspace.set(static_cast<std::uint32_t>(i + 1), c + 1, ax[i]);
            }
            PlainVector w(count), e(count);
            std::uint32_t atcutoff = 0;
            if (golub_reinsch<long double>(onspace, v, w, e, [&stop](bool) { return !stop(); }, false))
                for (std::uint32_t k = 1; k <= count; ++k) atcutoff += w(k) <= cutoff ? 1 : 0;
            if (stop()) return false;
            if (atcutoff < count) {
                m_rank = static_cast<std::uint32_t>(s - cut);
                return true;
            }
        }
        // The null space has n - rank dimensions, what the rows cannot meet m - rank.
        const auto rank = static_cast<std::uint32_t>(s - cut);
        f.nullbalanced = std::move(nulls);
        f.nullbalancedcount = static_cast<std::uint32_t>(f.n) - rank;
        dominantbasis(f.nullbalanced, f.n, static_cast<std::uint32_t>(cut), f.nullbalancedcount);
        f.unmet = std::move(rowsunmet);
        f.unmetcount = static_cast<std::uint32_t>(f.m) - rank;
        dominantbasis(f.unmet, f.m, static_cast<std::uint32_t>(cut), f.unmetcount);
    }
    m_rank = static_cast<std::uint32_t>(s - cut);
    // The smallest singular value kept, as 1 / the largest of the generalised inverse G of the
    // balanced block, by power steps on G^T G.
    m_smallestkept = 0;
    if (m_rank > 0) {
        std::vector<long double> x(f.n);
        // A few per cent is all the test against twice the cut-off needs.
        const std::optional<long double> growth = powergrowth(
            f.m,
            [&](std::vector<long double>& g) {
                if (stop()) return false;
                f.core(g.data(), x.data(), false);
                f.coretransposed(x.data(), g.data(), false);
                return true;
            },
            3, 1e-2L);
        if (!growth || halted()) return false;
        m_smallestkept = *growth > 0 && std::isfinite(*growth) ? 1 / std::sqrt(*growth) : 0;
    }
    // The estimate reads the largest of G from below, so the smallest value kept from above:
    // one within twice the cut-off is not told from it.
    m_decided = m_rank == 0 || m_smallestkept > 2 * cutoff;

    // The bases refined once against A itself: what a row of the basis keeps of A's range
    // (or a null vector of its row space) is the error of the regular solves, which the
    // same solves take out again to their own rounding of it.
    for (int pass = 0; pass < 1 && m_decided && cut > 0; ++pass) {
        if (stop()) return false;
        std::vector<long double> x(f.n), ax(f.m);
        for (std::uint32_t c = 0; c < f.unmetcount; ++c) {
            if (stop()) return false;
            long double* w = f.unmet.data() + std::size_t(c) * f.m;
            f.base(w, x.data());
            f.product(x.data(), ax.data());
            for (std::size_t i = 0; i < f.m; ++i) w[i] -= ax[i];
        }
        for (std::uint32_t c = 0; c < f.nullbalancedcount; ++c) {
            if (stop()) return false;
            long double* v = f.nullbalanced.data() + std::size_t(c) * f.n;
            f.product(v, ax.data());
            f.base(ax.data(), x.data());
            for (std::size_t j = 0; j < f.n; ++j) v[j] -= x[j];
        }
        if (halted()) return false;
        dominantbasis(f.unmet, f.m, f.unmetcount, f.unmetcount);
        dominantbasis(f.nullbalanced, f.n, f.nullbalancedcount, f.nullbalancedcount);
    }
    if (f.balanced) {
        // The same space in the metric of A's own columns: D0 times the balanced basis.
        f.null = f.nullbalanced;
        for (std::size_t k = 0; k < f.null.size(); ++k) f.null[k] *= f.balance[k % f.n];
        f.nullcount = f.nullbalancedcount;
        dominantbasis(f.null, f.n, f.nullcount, f.nullcount);
    }
    const std::vector<long double>& null = f.balanced ? f.null : f.nullbalanced;
    const std::uint32_t nullcount = f.balanced ? f.nullcount : f.nullbalancedcount;
    for (std::size_t k = 0; k < std::size_t(nullcount) * f.n; ++k) m_nullshare[k % f.n] += static_cast<double>(null[k] * null[k]);

    return true;
}

void SparseDeflated::solve(std::span<const long double> f, std::vector<long double>& y, std::uint32_t count) const
{
    const Factors& k = *m_f;
    const std::size_t m = k.m, n = k.n;
    y.assign(n * count, 0.0L);
    k.stopped = false;
    if (m_rank == 0) return;
    for (std::uint32_t c = 0; c < count && !k.stopped; ++c) {
        long double* answer = y.data() + c * n;
        k.core(f.data() + c * m, answer);
        if (!k.balanced) continue;
        // Least norm in the metric of A's own columns: take out what lies in its null space.
        for (std::size_t j = 0; j < n; ++j) answer[j] *= k.balance[j];
        projectout(k.null, k.nullcount, answer, n);
    }
}

void SparseDeflated::solvetransposed(std::span<const long double> y, std::vector<long double>& f) const
{
    // solve() is P_N D0 G, G the least-norm inverse of the balanced block, so its transpose is
    // G^T D0 P_N (P_N the symmetric projection that takes out the null space).
    const Factors& k = *m_f;
    const std::size_t m = k.m, n = k.n;
    f.assign(m, 0.0L);
    k.stopped = false;
    if (m_rank == 0) return;
    std::vector<long double> t(n, 0.0L);
    for (std::size_t j = 0; j < n && j < y.size(); ++j) t[j] = y[j];
    if (k.balanced) {
        projectout(k.null, k.nullcount, t.data(), n);
        for (std::size_t j = 0; j < n; ++j) t[j] *= k.balance[j];
    }
    k.coretransposed(t.data(), f.data());
}

bool SparseDeflated::stopped() const noexcept { return m_f && m_f->stopped; }

std::size_t SparseDeflated::factorentries() const noexcept
{
    if (!m_f) return 0;
    return m_f->lu.lx.size() + m_f->lu.ux.size() + m_f->lu.ud.size();
}

}  // namespace numerics::detail

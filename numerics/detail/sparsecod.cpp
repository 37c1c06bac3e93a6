// numerics/detail/sparsecod.cpp
#include "numerics/detail/sparsecod.h"

#include "numerics/errors.h"

#include <suitesparse/SuiteSparseQR.hpp>

#include <algorithm>
#include <cmath>
#include <new>

namespace numerics::detail {

namespace {

using Long = SuiteSparse_long;

// Makes the columns of `x` (rows x count, by columns) orthonormal, twice over (Kahan: twice is
// enough); a column that nothing is left of is dropped. Returns the columns kept.
std::uint32_t orthonormalise(std::vector<long double>& x, std::size_t rows, std::uint32_t count)
{
    std::uint32_t kept = 0;
    for (std::uint32_t c = 0; c < count; ++c) {
        long double* column = x.data() + c * rows;
        long double before = 0;
        for (std::size_t i = 0; i < rows; ++i) before += column[i] * column[i];
        for (int pass = 0; pass < 2; ++pass)
            for (std::uint32_t e = 0; e < kept; ++e) {
                const long double* basis = x.data() + e * rows;
                long double dot = 0;
                for (std::size_t i = 0; i < rows; ++i) dot += basis[i] * column[i];
                for (std::size_t i = 0; i < rows; ++i) column[i] -= dot * basis[i];
            }
        long double norm = 0;
        for (std::size_t i = 0; i < rows; ++i) norm += column[i] * column[i];
        // What is left of a column that the others already span is rounding.
        if (!(norm > 1e-24L * before) || !(norm > 0)) continue;
        norm = std::sqrt(norm);
        long double* target = x.data() + kept * rows;
        for (std::size_t i = 0; i < rows; ++i) target[i] = column[i] / norm;
        ++kept;
    }
    x.resize(kept * rows);
    return kept;
}

}  // namespace

struct SparseCod::Factors {
    cholmod_common cc{};
    cholmod_sparse* r = nullptr;   // rank x m, [R11 R12]
    Long* e = nullptr;             // m: the rows of A in the order of R's columns; null: as they are
    cholmod_sparse* h = nullptr;   // the Householder vectors of Q
    Long* hpinv = nullptr;
    cholmod_dense* htau = nullptr;
    std::size_t m = 0, n = 0;
    std::vector<Long> diagonal;   // per column j < rank: the position of R(j, j)
    std::vector<long double> balance;
    bool balanced = false;
    // An orthonormal basis (m x p, rows in E's order) of what the rows cannot meet.
    std::vector<long double> unmet;
    std::uint32_t unmetcount = 0;
    // Where balanced: an orthonormal basis (n x k) of the null space in the metric of A's columns.
    std::vector<long double> null;
    std::uint32_t nullcount = 0;

    Factors()
    {
        cholmod_l_start(&cc);
        cc.print = 0;
    }
    ~Factors()
    {
        cholmod_l_free_sparse(&r, &cc);
        cholmod_l_free_sparse(&h, &cc);
        cholmod_l_free_dense(&htau, &cc);
        if (e != nullptr) cholmod_l_free(m, sizeof(Long), e, &cc);
        if (hpinv != nullptr) cholmod_l_free(n, sizeof(Long), hpinv, &cc);
        cholmod_l_finish(&cc);
    }
    // What CHOLMOD's status means to the user; a warning leaves a result.
    void check() const
    {
        switch (cc.status) {
        case CHOLMOD_OK: return;
        case CHOLMOD_OUT_OF_MEMORY: throw std::bad_alloc();
        case CHOLMOD_TOO_LARGE: throw EInvalidOp("the sparse QR factorisation found the matrix too large for its indices");
        case CHOLMOD_INVALID: throw EInvalidOp("the sparse QR factorisation refused its input as invalid");
        case CHOLMOD_NOT_INSTALLED: throw EInvalidOp("the sparse QR factorisation lacks a method it needs (not installed)");
        default:
            if (cc.status > 0) return;
            throw EInvalidOp("the sparse QR factorisation failed (status " + std::to_string(cc.status) + ")");
        }
    }
    // A result missing where the status told no failure.
    void need(const void* result) const
    {
        check();
        if (result == nullptr) throw EInvalidOp("the sparse QR factorisation gave no result");
    }
    std::size_t rank() const { return r != nullptr ? r->nrow : 0; }
    Long row(Long p) const { return static_cast<const Long*>(r->i)[p]; }
    double value(Long p) const { return static_cast<const double*>(r->x)[p]; }
    Long start(std::size_t j) const { return static_cast<const Long*>(r->p)[j]; }

    // z := R11^-T g (the first rank entries of g).
    void forward(std::vector<long double>& g) const
    {
        for (std::size_t j = 0; j < rank(); ++j) {
            long double s = g[j];
            for (Long p = start(j); p < start(j + 1); ++p)
                if (static_cast<std::size_t>(row(p)) < j) s -= value(p) * g[static_cast<std::size_t>(row(p))];
            g[j] = s / value(diagonal[j]);
        }
    }
    // x := R11^-1 x (the first rank entries).
    void backward(std::vector<long double>& x) const
    {
        for (std::size_t j = rank(); j-- > 0;) {
            x[j] /= value(diagonal[j]);
            if (x[j] == 0) continue;
            for (Long p = start(j); p < start(j + 1); ++p)
                if (static_cast<std::size_t>(row(p)) < j) x[static_cast<std::size_t>(row(p))] -= value(p) * x[j];
        }
    }
    // Y := Q X (or Q^T X) for X n x count, by columns.
    std::vector<double> applyq(std::vector<double>& x, std::size_t count, bool transposed = false)
    {
        cholmod_dense* in = cholmod_l_allocate_dense(n, count, n, CHOLMOD_REAL, &cc);
        need(in);
        std::copy(x.begin(), x.end(), static_cast<double*>(in->x));
        cholmod_dense* out = SuiteSparseQR_qmult<double>(transposed ? SPQR_QTX : SPQR_QX, h, htau, hpinv, in, &cc);
        cholmod_l_free_dense(&in, &cc);
        need(out);
        std::vector<double> y(static_cast<const double*>(out->x), static_cast<const double*>(out->x) + n * count);
        cholmod_l_free_dense(&out, &cc);
        return y;
    }
};

SparseCod::SparseCod() = default;
SparseCod::~SparseCod() = default;

bool SparseCod::factorise(const CscMatrix& a, const std::vector<long double>& balance, double cutoff,
                          const std::function<bool()>& going)
{
    m_f = std::make_unique<Factors>();
    Factors& f = *m_f;
    m_rows = static_cast<std::uint32_t>(a.rows);
    m_columns = static_cast<std::uint32_t>(a.columns);
    f.m = m_rows;
    f.n = m_columns;
    f.balanced = takebalance(f.balance, f.n, balance);
    for (const double v : a.values)
        if (!std::isfinite(v)) return false;
    m_largest = largestsingularvalue(a, balance);
    if (going && !going()) return false;

    // M = (A D0)^T, n x m: column i holds row i of A.
    cholmod_sparse* mt = cholmod_l_allocate_sparse(f.n, f.m, a.entries(), 1, 1, 0, CHOLMOD_REAL, &f.cc);
    f.need(mt);
    {
        auto* p = static_cast<Long*>(mt->p);
        auto* i = static_cast<Long*>(mt->i);
        auto* x = static_cast<double*>(mt->x);
        std::vector<Long> count(f.m + 1, 0);
        for (std::size_t k = 0; k < a.entries(); ++k) ++count[static_cast<std::size_t>(a.rowindex[k]) + 1];
        for (std::size_t r = 0; r < f.m; ++r) count[r + 1] += count[r];
        std::copy(count.begin(), count.end(), p);
        for (CscMatrix::index j = 0; j < a.columns; ++j)
            for (auto q = a.colstart[j]; q < a.colstart[j + 1]; ++q) {
                const Long at = count[static_cast<std::size_t>(a.rowindex[q])]++;
                i[at] = j;
                x[at] = static_cast<double>(a.values[static_cast<std::size_t>(q)] * f.balance[static_cast<std::size_t>(j)]);
            }
    }
    const Long rank = SuiteSparseQR<double>(SPQR_ORDERING_DEFAULT, cutoff, 0, mt, &f.r, &f.e, &f.h, &f.hpinv, &f.htau, &f.cc);
    cholmod_l_free_sparse(&mt, &f.cc);
    f.check();
    if (rank < 0 || f.r == nullptr || f.h == nullptr || f.htau == nullptr) throw EInvalidOp("the sparse QR factorisation gave no factors");
    m_rank = static_cast<std::uint32_t>(f.rank());
    if (going && !going()) return false;

    // R is upper trapezoidal with the dead rows of M last: R11 has its diagonal.
    f.diagonal.assign(m_rank, -1);
    for (std::size_t j = 0; j < m_rank; ++j)
        for (Long p = f.start(j); p < f.start(j + 1); ++p) {
            if (static_cast<std::size_t>(f.row(p)) > j) return false;
            if (static_cast<std::size_t>(f.row(p)) == j && f.value(p) != 0) f.diagonal[j] = p;
        }
    if (std::any_of(f.diagonal.begin(), f.diagonal.end(), [](Long p) { return p < 0; })) return false;

    // What the rows cannot meet: Z = [-R11^-1 R12; I], one column per dead row of M.
    f.unmetcount = m_rank < m_rows ? m_rows - m_rank : 0;
    if (f.unmetcount > 0) {
        f.unmet.assign(f.m * f.unmetcount, 0.0L);
        std::vector<long double> x(f.m);
        for (std::uint32_t t = 0; t < f.unmetcount; ++t) {
            if (going && !going()) return false;
            std::fill(x.begin(), x.end(), 0.0L);
            const std::size_t column = m_rank + t;
            for (Long p = f.start(column); p < f.start(column + 1); ++p) x[static_cast<std::size_t>(f.row(p))] = f.value(p);
            f.backward(x);
            long double* z = f.unmet.data() + t * f.m;
            for (std::size_t i = 0; i < m_rank; ++i) z[i] = -x[i];
            z[column] = 1;
        }
        f.unmetcount = orthonormalise(f.unmet, f.m, f.unmetcount);
    }

    // The null space: Q's columns after the rank, in chunks, so that a large one need not stand
    // whole where only its share of each column is asked.
    m_nullshare.assign(f.n, 0.0);
    const std::uint32_t nullity = m_columns - m_rank;
    if (f.balanced) f.null.reserve(f.n * nullity);
    constexpr std::uint32_t chunk = 64;
    for (std::uint32_t first = 0; first < nullity; first += chunk) {
        if (going && !going()) return false;
        const std::uint32_t count = std::min(chunk, nullity - first);
        std::vector<double> x(f.n * count, 0.0);
        for (std::uint32_t t = 0; t < count; ++t) x[t * f.n + m_rank + first + t] = 1;
        const std::vector<double> q = f.applyq(x, count);
        if (f.balanced)
            for (std::size_t k = 0; k < q.size(); ++k) f.null.push_back(q[k] * f.balance[k % f.n]);
        else
            for (std::size_t k = 0; k < q.size(); ++k) m_nullshare[k % f.n] += q[k] * q[k];
    }
    if (f.balanced && nullity > 0) {
        f.nullcount = orthonormalise(f.null, f.n, nullity);
        for (std::size_t k = 0; k < f.null.size(); ++k)
            m_nullshare[k % f.n] += static_cast<double>(f.null[k] * f.null[k]);
    }

    // The smallest singular value kept, that of [R11 R12], as 1 / the largest of K = (R^T)^+, by
    // power steps on K^T K: K g = R11^-T (P g) and K^T v = P [R11^-1 v; 0], P the projection
    // onto what the rows can meet.
    m_smallestkept = 0;
    if (m_rank > 0) {
        const auto project = [&f](std::vector<long double>& g) {
            for (std::uint32_t t = 0; t < f.unmetcount; ++t) {
                const long double* z = f.unmet.data() + t * f.m;
                long double dot = 0;
                for (std::size_t i = 0; i < f.m; ++i) dot += z[i] * g[i];
                for (std::size_t i = 0; i < f.m; ++i) g[i] -= dot * z[i];
            }
        };
        const std::optional<long double> growth = powergrowth(
            f.m,
            [&](std::vector<long double>& g) {
                project(g);
                f.forward(g);
                std::fill(g.begin() + m_rank, g.end(), 0.0L);
                f.backward(g);
                project(g);
                return true;
            },
            4, 1e-3L);
        m_smallestkept = growth && *growth > 0 && std::isfinite(*growth) ? 1 / std::sqrt(*growth) : 0;
    }
    return true;
}

void SparseCod::solve(std::span<const long double> f, std::vector<long double>& y, std::uint32_t count) const
{
    Factors& k = *m_f;
    const std::size_t m = k.m, n = k.n, rank = k.rank();
    y.assign(n * count, 0.0L);
    if (rank == 0) return;
    std::vector<double> x(n * count, 0.0);
    std::vector<long double> g(m);
    for (std::uint32_t c = 0; c < count; ++c) {
        const long double* demand = f.data() + c * m;
        for (std::size_t i = 0; i < m; ++i) g[i] = demand[k.e != nullptr ? static_cast<std::size_t>(k.e[i]) : i];
        // To the nearest demand the rows can meet: what lies along the rows they cannot goes.
        for (std::uint32_t t = 0; t < k.unmetcount; ++t) {
            const long double* z = k.unmet.data() + t * m;
            long double dot = 0;
            for (std::size_t i = 0; i < m; ++i) dot += z[i] * g[i];
            for (std::size_t i = 0; i < m; ++i) g[i] -= dot * z[i];
        }
        k.forward(g);
        for (std::size_t i = 0; i < rank; ++i) x[c * n + i] = static_cast<double>(g[i]);
    }
    const std::vector<double> w = k.applyq(x, count);
    for (std::uint32_t c = 0; c < count; ++c) {
        long double* answer = y.data() + c * n;
        for (std::size_t j = 0; j < n; ++j) answer[j] = w[c * n + j] * k.balance[j];
        // Least norm in the metric of A's own columns: take out what lies in its null space.
        for (std::uint32_t t = 0; t < k.nullcount; ++t) {
            const long double* e = k.null.data() + t * n;
            long double dot = 0;
            for (std::size_t j = 0; j < n; ++j) dot += e[j] * answer[j];
            for (std::size_t j = 0; j < n; ++j) answer[j] -= dot * e[j];
        }
    }
}

void SparseCod::solvetransposed(std::span<const long double> y, std::vector<long double>& f) const
{
    // solve() is M = P_N D Q [I; 0] R11^-T [I 0] P_Z E^T (P the projections that take out the null
    // space and what the rows cannot meet, both symmetric), so M^T = E P_Z [I; 0] R11^-1 [I 0] Q^T D P_N.
    Factors& k = *m_f;
    const std::size_t m = k.m, n = k.n, rank = k.rank();
    f.assign(m, 0.0L);
    if (rank == 0) return;
    std::vector<long double> t(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(std::min(n, y.size())));
    t.resize(n, 0.0L);
    for (std::uint32_t c = 0; c < k.nullcount; ++c) {
        const long double* e = k.null.data() + c * n;
        long double dot = 0;
        for (std::size_t j = 0; j < n; ++j) dot += e[j] * t[j];
        for (std::size_t j = 0; j < n; ++j) t[j] -= dot * e[j];
    }
    std::vector<double> x(n);
    for (std::size_t j = 0; j < n; ++j) x[j] = static_cast<double>(t[j] * k.balance[j]);
    const std::vector<double> q = k.applyq(x, 1, true);
    std::vector<long double> g(m, 0.0L);
    for (std::size_t i = 0; i < rank; ++i) g[i] = q[i];
    k.backward(g);
    for (std::uint32_t c = 0; c < k.unmetcount; ++c) {
        const long double* z = k.unmet.data() + c * m;
        long double dot = 0;
        for (std::size_t i = 0; i < m; ++i) dot += z[i] * g[i];
        for (std::size_t i = 0; i < m; ++i) g[i] -= dot * z[i];
    }
    for (std::size_t i = 0; i < m; ++i) f[k.e != nullptr ? static_cast<std::size_t>(k.e[i]) : i] = g[i];
}

std::size_t SparseCod::factorentries() const noexcept
{
    if (!m_f || m_f->r == nullptr || m_f->h == nullptr) return 0;
    return cholmod_l_nnz(m_f->r, &m_f->cc) + cholmod_l_nnz(m_f->h, &m_f->cc);
}

}  // namespace numerics::detail

// numerics/eigenradius.cpp
#include "numerics/eigenradius.h"

#include "numerics/errors.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <numeric>

#include <arpack/arpackdef.h>

// ARPACK's C binding (arpack-ng's ISO C interface), for real nonsymmetric problems. Its own
// header declares the complex routines with C99 `_Complex` types, which C++ does not have.
extern "C" {
void dnaupd_c(a_int* ido, const char* bmat, a_int n, const char* which, a_int nev, double tol, double* resid,
              a_int ncv, double* v, a_int ldv, a_int* iparam, a_int* ipntr, double* workd, double* workl,
              a_int lworkl, a_int* info);
void dneupd_c(a_int rvec, const char* howmny, const a_int* select, double* dr, double* di, double* z, a_int ldz,
              double sigmar, double sigmai, double* workev, const char* bmat, a_int n, const char* which, a_int nev,
              double tol, double* resid, a_int ncv, double* v, a_int ldv, a_int* iparam, a_int* ipntr,
              double* workd, double* workl, a_int lworkl, a_int* info);
}

namespace {

bool report(const EigenSteps& steps, std::uint32_t k) { return !steps || steps(k); }

// --- balancing

// The entries of one row or column of a SparseSquare off the diagonal, by index into its
// arrays.
struct Lines {
    std::vector<std::uint32_t> start;
    std::vector<std::size_t> entry;

    Lines(const SparseSquare& a, const std::vector<std::uint32_t>& line)
        : start(std::size_t{a.n} + 1, 0)
    {
        for (std::size_t e = 0; e < a.value.size(); ++e)
            if (a.row[e] != a.column[e] && a.value[e] != 0) ++start[line[e] + 1];
        for (std::uint32_t i = 0; i < a.n; ++i) start[i + 1] += start[i];
        entry.resize(start[a.n]);
        std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
        for (std::size_t e = 0; e < a.value.size(); ++e)
            if (a.row[e] != a.column[e] && a.value[e] != 0) entry[next[line[e]]++] = e;
    }
};

// Whether every process of `a` reaches every other along its entries off the diagonal (an entry
// (i, j) leads from j to i): only then has the sum of the absolute entries off the diagonal a
// smallest value over all scalings.
bool stronglyconnected(const SparseSquare& a, const Lines& rows, const Lines& columns)
{
    const std::uint32_t n = a.n;
    // From process 0 along the entries, then against them.
    for (const bool forward : {true, false}) {
        const Lines& lines = forward ? columns : rows;
        std::vector<bool> seen(n, false);
        std::vector<std::uint32_t> stack{0};
        seen[0] = true;
        std::uint32_t reached = 1;
        while (!stack.empty()) {
            const std::uint32_t v = stack.back();
            stack.pop_back();
            for (std::uint32_t k = lines.start[v]; k < lines.start[v + 1]; ++k) {
                const std::size_t e = lines.entry[k];
                const std::uint32_t w = forward ? a.row[e] : a.column[e];
                if (seen[w]) continue;
                seen[w] = true;
                ++reached;
                stack.push_back(w);
            }
        }
        if (reached != n) return false;
    }
    return true;
}

// The scaling that makes the off-diagonal sums of each row and column of a strongly connected
// matrix equal: it minimises F(y) = sum of |a(i, j)| e^(y(j) - y(i)) over the entries off the
// diagonal, a convex function whose gradient at k is the column sum less the row sum of k and
// whose Hessian is the Laplacian of the scaled entries. Balancing by powers of two stops where
// no single row and column can gain 5 %, which leaves each sum within a factor of about 2 of
// its partner; along a path of processes those factors can compound, the couplings around a
// ring beyond 1E46, and its eigenvalues are lost. Newton steps, each solved by conjugate
// gradients, remove such a drift as a whole, until the norm settles. The log scales y, mean 0;
// empty for a matrix whose entries off the diagonal are all 0 or not all finite.
class NormBalance {
public:
    NormBalance(const SparseSquare& a, const Lines& columns) : m_n(a.n)
    {
        for (std::uint32_t j = 0; j < a.n; ++j)
            for (std::uint32_t k = columns.start[j]; k < columns.start[j + 1]; ++k) {
                const std::size_t e = columns.entry[k];
                m_i.push_back(a.row[e]);
                m_j.push_back(j);
                m_w.push_back(std::fabs(a.value[e]));
            }
    }

    std::vector<double> solve()
    {
        std::vector<double> y(m_n, 0.0), trial(m_n), p(m_n), b(m_w.size());
        double f = scaled(y, b);
        if (!std::isfinite(f) || f == 0) return {};
        std::vector<double> gradient(m_n), diagonal(m_n);
        for (int step = 0; step < newtonsteps && m_products < productlimit; ++step) {
            sums(b, gradient, diagonal);
            const double decrement = direction(b, gradient, diagonal, p);
            // F less its least value is about half the decrement: settled when nothing a
            // scaling could still gain shows in F's last digits.
            if (!(decrement > settled * f)) break;
            double t = 1;
            bool accepted = false;
            for (int halving = 0; halving < 60 && !accepted; ++halving, t /= 2) {
                for (std::uint32_t k = 0; k < m_n; ++k) trial[k] = y[k] + t * p[k];
                const double g = scaled(trial, b);
                if (std::isfinite(g) && g <= f - 1e-4 * t * decrement) {
                    accepted = true;
                    y.swap(trial);
                    f = g;
                }
            }
            if (!accepted) break;
        }
        const double mean = std::accumulate(y.begin(), y.end(), 0.0) / m_n;
        for (double& x : y) x -= mean;
        return y;
    }

private:
    static constexpr int newtonsteps = 100;
    static constexpr double settled = 1e-13;
    // The products with the Laplacian in all, each about two with the matrix: some of what an
    // Arnoldi iteration may take. A loop of a process database settles in a few hundred; a ring
    // of 6,000 whose couplings compound is balanced to well within a power of two in 16,000
    // (its last digits take 22,000).
    static constexpr std::uint64_t productlimit = 20000;

    // b := the scaled entries for y; their sum.
    double scaled(const std::vector<double>& y, std::vector<double>& b) const
    {
        double f = 0;
        for (std::size_t e = 0; e < m_w.size(); ++e) {
            b[e] = m_w[e] * std::exp(y[m_j[e]] - y[m_i[e]]);
            f += b[e];
        }
        return f;
    }

    // The gradient (column sums less row sums) and the diagonal of the Hessian (their totals).
    void sums(const std::vector<double>& b, std::vector<double>& gradient, std::vector<double>& diagonal) const
    {
        std::fill(gradient.begin(), gradient.end(), 0.0);
        std::fill(diagonal.begin(), diagonal.end(), 0.0);
        for (std::size_t e = 0; e < b.size(); ++e) {
            gradient[m_j[e]] += b[e];
            gradient[m_i[e]] -= b[e];
            diagonal[m_j[e]] += b[e];
            diagonal[m_i[e]] += b[e];
        }
    }

    // q := the Laplacian of the scaled entries times d.
    void laplacian(const std::vector<double>& b, const std::vector<double>& d, std::vector<double>& q) const
    {
        std::fill(q.begin(), q.end(), 0.0);
        for (std::size_t e = 0; e < b.size(); ++e) {
            const double flow = b[e] * (d[m_j[e]] - d[m_i[e]]);
            q[m_j[e]] += flow;
            q[m_i[e]] -= flow;
        }
    }

    // p := the Newton step, H p = -gradient, by conjugate gradients preconditioned with the
    // diagonal, to a residual of a thousandth of the gradient (the Newton steps make up the
    // rest); at most n of them, which a ring needs. H is singular along the constant vector,
    // which the gradient has no part of. Returns the decrement -gradient . p (at least 0).
    double direction(const std::vector<double>& b, const std::vector<double>& gradient, const std::vector<double>& diagonal,
                     std::vector<double>& p)
    {
        std::vector<double> r(m_n), z(m_n), d(m_n), q(m_n);
        std::fill(p.begin(), p.end(), 0.0);
        double start = 0, rz = 0;
        for (std::uint32_t k = 0; k < m_n; ++k) {
            r[k] = -gradient[k];
            z[k] = diagonal[k] > 0 ? r[k] / diagonal[k] : 0.0;   // 0 only where entries underflowed
            d[k] = z[k];
            start += r[k] * r[k];
            rz += r[k] * z[k];
        }
        const double target = 1e-6 * start;
        for (std::uint32_t iteration = 0; iteration < m_n && rz > 0 && m_products < productlimit; ++iteration) {
            laplacian(b, d, q);
            ++m_products;
            double dq = 0;
            for (std::uint32_t k = 0; k < m_n; ++k) dq += d[k] * q[k];
            if (!(dq > 0)) break;
            const double alpha = rz / dq;
            double rr = 0, next = 0;
            for (std::uint32_t k = 0; k < m_n; ++k) {
                p[k] += alpha * d[k];
                r[k] -= alpha * q[k];
                z[k] = diagonal[k] > 0 ? r[k] / diagonal[k] : 0.0;
                rr += r[k] * r[k];
                next += r[k] * z[k];
            }
            if (rr <= target) break;
            const double beta = next / rz;
            rz = next;
            for (std::uint32_t k = 0; k < m_n; ++k) d[k] = z[k] + beta * d[k];
        }
        double decrement = 0;
        for (std::uint32_t k = 0; k < m_n; ++k) decrement -= gradient[k] * p[k];
        return std::max(decrement, 0.0);
    }

    std::uint32_t m_n;
    std::uint64_t m_products = 0;
    std::vector<std::uint32_t> m_i, m_j;
    std::vector<double> m_w;
};

// --- dense work in double, column by column, 0-based: a(i, j) at v[j n + i]

struct Square {
    std::uint32_t n;
    double* v;
    double& operator()(std::uint32_t i, std::uint32_t j) const { return v[std::size_t(j) * n + i]; }
};

// Hessenberg form by elimination with pivoting; the row operations of one step are done column
// by column, so that every inner loop runs down a column. False when `steps` said stop; n steps
// in all, spread by the work of each column (the early ones cost the most).
bool reducetohessenberg(Square a, const EigenSteps& steps)
{
    const std::uint32_t n = a.n;
    std::vector<double> y(n, 0.0);
    // Step m changes (n - m) columns in full and (n - m) rows of them: the work done up to step
    // m, as a part of the whole, is n (n m - m^2 / 2) + (n^3 - (n - m)^3) / 3 over 5 n^3 / 6.
    const double size = n;
    std::uint32_t counted = 0;
    const auto reached = [&](double m) {
        const double done = size * (size * m - m * m / 2) + (size * size * size - (size - m) * (size - m) * (size - m)) / 3;
        const auto due = static_cast<std::uint32_t>(std::min(size, size * done / (5 * size * size * size / 6)));
        const bool going = report(steps, due - counted);
        counted = due;
        return going;
    };
    for (std::uint32_t m = 1; m + 1 < n; ++m) {
        if (!reached(m - 1)) return false;
        double x = 0;
        std::uint32_t pivot = m;
        for (std::uint32_t j = m; j < n; ++j)
            if (std::fabs(a(j, m - 1)) > std::fabs(x)) {
                x = a(j, m - 1);
                pivot = j;
            }
        if (pivot != m) {
            for (std::uint32_t j = m - 1; j < n; ++j) std::swap(a(pivot, j), a(m, j));
            for (std::uint32_t j = 0; j < n; ++j) std::swap(a(j, pivot), a(j, m));
        }
        if (x == 0) continue;
        bool any = false;
        for (std::uint32_t i = m + 1; i < n; ++i) {
            y[i] = a(i, m - 1) / x;
            a(i, m - 1) = 0;
            any = any || y[i] != 0;
        }
        if (!any) continue;
        // L^-1 A L with L = I + sum of y(i) e_i e_m^T: the row operations commute among
        // themselves, and so do the column operations, which add later columns to column m
        // once their row operations are done; so each column is taken once, in the cache.
        double* target = &a(0, m);
        const double amm = target[m];
        if (amm != 0)
            for (std::uint32_t i = m + 1; i < n; ++i) target[i] -= y[i] * amm;
        for (std::uint32_t j = m + 1; j < n; ++j) {
            double* column = &a(0, j);
            const double amj = column[m];
            if (amj != 0)
                for (std::uint32_t i = m + 1; i < n; ++i) column[i] -= y[i] * amj;
            const double yj = y[j];
            if (yj != 0)
                for (std::uint32_t r = 0; r < n; ++r) target[r] += yj * column[r];
        }
    }
    for (std::uint32_t j = 0; j < n; ++j)
        for (std::uint32_t i = j + 2; i < n; ++i) a(i, j) = 0;
    return report(steps, n - counted);
}

// Iterations of the shifted QR for one eigenvalue: the loops of a process database cluster
// their eigenvalues around 1, and one of 1,733 processes took 35.
constexpr int qrlimit = 100;

struct Stopped {};

// The eigenvalues of the upper Hessenberg matrix `a` by the Francis double-shift QR, working
// only on the part not yet deflated, with an exceptional shift every ten iterations; in the
// order found. `a` is destroyed. 2 n steps in all, spread by the work: finding the eigenvalues
// of an active part of order w costs about w^3. Stopped when `steps` said stop, EInvalidOp when
// one takes more than qrlimit iterations.
std::vector<std::complex<double>> francisqr(Square h, const EigenSteps& steps)
{
    const int n = static_cast<int>(h.n);
    // 1-based within this routine, as the algorithm is always written.
    const auto a = [&h](int i, int j) -> double& { return h(static_cast<std::uint32_t>(i - 1), static_cast<std::uint32_t>(j - 1)); };
    const auto sign = [](double x, double y) { return y >= 0 ? std::fabs(x) : -std::fabs(x); };
    std::vector<std::complex<double>> found;
    found.reserve(h.n);
    double anorm = 0;
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= std::min(j + 1, n); ++i) anorm += std::fabs(a(i, j));
    int nn = n;
    double t = 0;
    std::uint32_t counted = 0;
    const auto deflated = [&] {
        const double left = static_cast<double>(nn) / n;
        const auto due = static_cast<std::uint32_t>(std::min(2.0 * n, 2.0 * n * (1 - left * left * left)));
        const bool going = report(steps, nn == 0 ? 2 * h.n - counted : due - counted);
        counted = nn == 0 ? 2 * h.n : due;
        return going;
    };
    while (nn >= 1) {
        int its = 0;
        int l = 1;
        do {
            for (l = nn; l >= 2; --l) {
                double s = std::fabs(a(l - 1, l - 1)) + std::fabs(a(l, l));
                if (s == 0) s = anorm;
                if (std::fabs(a(l, l - 1)) + s == s) {
                    a(l, l - 1) = 0;
                    break;
                }
            }
            double x = a(nn, nn);
            if (l == nn) {
                found.emplace_back(x + t, 0.0);
                --nn;
                if (!deflated()) throw Stopped{};
                continue;
            }
            double y = a(nn - 1, nn - 1);
            double w = a(nn, nn - 1) * a(nn - 1, nn);
            if (l == nn - 1) {
                const double p = 0.5 * (y - x);
                const double q = p * p + w;
                double z = std::sqrt(std::fabs(q));
                x += t;
                if (q >= 0) {
                    z = p + sign(z, p);
                    const double upper = x + z;
                    found.emplace_back(z != 0 ? x - w / z : upper, 0.0);
                    found.emplace_back(upper, 0.0);
                } else {
                    found.emplace_back(x + p, z);
                    found.emplace_back(x + p, -z);
                }
                nn -= 2;
                if (!deflated()) throw Stopped{};
                continue;
            }
            if (its == qrlimit) throw EInvalidOp(errortext::too_many_iterations);
            if (!report(steps, 0)) throw Stopped{};
            if (its > 0 && its % 10 == 0) {   // exceptional shift
                t += x;
                for (int i = 1; i <= nn; ++i) a(i, i) -= x;
                const double s = std::fabs(a(nn, nn - 1)) + std::fabs(a(nn - 1, nn - 2));
                y = x = 0.75 * s;
                w = -0.4375 * s * s;
            }
            ++its;
            int m = nn - 2;
            double p = 0, q = 0, r = 0, z = 0;
            for (; m >= l; --m) {
                z = a(m, m);
                r = x - z;
                double s = y - z;
                p = (r * s - w) / a(m + 1, m) + a(m, m + 1);
                q = a(m + 1, m + 1) - z - r - s;
                r = a(m + 2, m + 1);
                s = std::fabs(p) + std::fabs(q) + std::fabs(r);
                p /= s;
                q /= s;
                r /= s;
                if (m == l) break;
                const double u = std::fabs(a(m, m - 1)) * (std::fabs(q) + std::fabs(r));
                const double v = std::fabs(p) * (std::fabs(a(m - 1, m - 1)) + std::fabs(z) + std::fabs(a(m + 1, m + 1)));
                if (u + v == v) break;
            }
            for (int i = m + 2; i <= nn; ++i) {
                a(i, i - 2) = 0;
                if (i != m + 2) a(i, i - 3) = 0;
            }
            for (int k = m; k <= nn - 1; ++k) {
                if (k != m) {
                    p = a(k, k - 1);
                    q = a(k + 1, k - 1);
                    r = k != nn - 1 ? a(k + 2, k - 1) : 0.0;
                    x = std::fabs(p) + std::fabs(q) + std::fabs(r);
                    if (x != 0) {
                        p /= x;
                        q /= x;
                        r /= x;
                    }
                }
                const double s = sign(std::sqrt(p * p + q * q + r * r), p);
                if (s == 0) continue;
                if (k == m) {
                    if (l != m) a(k, k - 1) = -a(k, k - 1);
                } else {
                    a(k, k - 1) = -s * x;
                }
                p += s;
                x = p / s;
                y = q / s;
                z = r / s;
                q /= p;
                r /= p;
                for (int j = k; j <= nn; ++j) {
                    double pj = a(k, j) + q * a(k + 1, j);
                    if (k != nn - 1) {
                        pj += r * a(k + 2, j);
                        a(k + 2, j) -= pj * z;
                    }
                    a(k + 1, j) -= pj * y;
                    a(k, j) -= pj * x;
                }
                const int last = std::min(nn, k + 3);
                for (int i = l; i <= last; ++i) {
                    double pi = x * a(i, k) + y * a(i, k + 1);
                    if (k != nn - 1) {
                        pi += z * a(i, k + 2);
                        a(i, k + 2) -= pi * r;
                    }
                    a(i, k + 1) -= pi * q;
                    a(i, k) -= pi;
                }
            }
        } while (l < nn - 1);
    }
    return found;
}

// Whether H - m I, H upper Hessenberg, is singular up to rounding: its smallest singular value
// at most `tolerance`. LU with partial pivoting (a Hessenberg matrix only ever swaps neighbouring
// rows) and a few steps of inverse iteration: for any y, sigma_min <= |M y| / |y|, so a small
// quotient proves near-singularity and a regular matrix can never pass for a singular one.
bool nearlysingular(Square h, std::complex<double> m, double tolerance)
{
    using C = std::complex<double>;
    const std::uint32_t n = h.n;
    // U column by column, packed: column j holds rows 0 .. j from offset j (j + 1) / 2.
    std::vector<C> u(std::size_t{n} * (n + 1) / 2);
    std::vector<C> multiplier(n, 0.0);
    std::vector<bool> swapped(n, false);
    std::vector<C> c(std::size_t{n} + 1);
    for (std::uint32_t j = 0; j < n; ++j) {
        const std::uint32_t rows = std::min(j + 2, n);
        for (std::uint32_t i = 0; i < rows; ++i) c[i] = h(i, j);
        c[j] -= m;
        // The eliminations of the earlier columns, in turn; each touches two neighbouring rows.
        for (std::uint32_t k = 0; k < j; ++k) {
            if (swapped[k]) std::swap(c[k], c[k + 1]);
            c[k + 1] -= multiplier[k] * c[k];
        }
        if (j + 1 < n) {
            if (std::abs(c[j + 1]) > std::abs(c[j])) {
                std::swap(c[j], c[j + 1]);
                swapped[j] = true;
            }
            if (c[j] == C(0.0)) return true;   // the column has no pivot at all
            multiplier[j] = c[j + 1] / c[j];
        } else if (c[j] == C(0.0)) {
            return true;
        }
        std::copy(c.begin(), c.begin() + j + 1, u.begin() + static_cast<std::ptrdiff_t>(std::size_t{j} * (j + 1) / 2));
    }
    // A start with no structure of its own.
    std::vector<C> v(n), y(n);
    for (std::uint32_t i = 0; i < n; ++i) v[i] = C(1.0 + static_cast<double>((i * 7919u) % 1009u) / 1009.0, 0.0);
    double vnorm = 0;
    for (const C& x : v) vnorm += std::norm(x);
    vnorm = std::sqrt(vnorm);
    for (int step = 0; step < 3; ++step) {
        y = v;
        for (std::uint32_t k = 0; k + 1 < n; ++k) {
            if (swapped[k]) std::swap(y[k], y[k + 1]);
            y[k + 1] -= multiplier[k] * y[k];
        }
        for (std::uint32_t j = n; j-- > 0;) {
            const C* column = u.data() + std::size_t{j} * (j + 1) / 2;
            y[j] /= column[j];
            const C yj = y[j];
            for (std::uint32_t i = 0; i < j; ++i) y[i] -= column[i] * yj;
        }
        double ynorm = 0;
        for (const C& x : y) ynorm += std::norm(x);
        ynorm = std::sqrt(ynorm);
        if (!std::isfinite(ynorm)) return true;   // beyond the range of a double: singular
        if (vnorm <= tolerance * ynorm) return true;
        for (std::uint32_t i = 0; i < n; ++i) v[i] = y[i] / ynorm;
        vnorm = 1;
    }
    return false;
}

// How far a computed eigenvalue may stray, relative to the norm, for each unit of n eps in the
// backward error of the QR method: generous, since only values that lie on a round set of
// about that radius, and near nothing else, are taken for one scattered eigenvalue. The same
// allowance bounds the smallest singular value of A - mean I that counts as rounding.
constexpr double scatterallowance = 64;
// Larger Jordan blocks than this are not looked for: their scatter is a sizeable part of the
// norm.
constexpr std::size_t largestcluster = 32;

// --- ARPACK

// Eight values are kept from one restart to the next, which lets the largest converge far sooner
// than it would alone; but only the largest is waited for: eight values in a crowd of thousands
// on a circle may never converge, while one standing outside it converges at once.
constexpr int arnoldivalues = 8;
constexpr int arnoldibasis = 40;
constexpr int arnoldirestarts = 300;
constexpr double arnolditolerance = 1e-10;

// The products ARPACK may ask for in all: the first basis, then a new part of it per restart.
std::uint64_t arnoldiproducts() { return arnoldibasis + std::uint64_t{arnoldirestarts} * (arnoldibasis - arnoldivalues); }

// The Ritz values of the last restart where ARPACK keeps them (the arrays its pointers 6 to 8
// name in its work space): real parts, imaginary parts and error estimates. They stay in place
// while the next basis is built, and are 0 before the first restart (the work space starts so).
struct RitzValues {
    const double* re;
    const double* im;
    const double* estimate;
    int count;

    // The modulus of the largest value when its estimate passes ARPACK's own test of
    // convergence (at most the tolerance times the modulus, or eps^(2/3) for a tiny one); none
    // before the first restart.
    std::optional<double> settledlargest() const
    {
        int top = -1;
        double largest = 0;
        for (int k = 0; k < count; ++k)
            if (const double m = std::hypot(re[k], im[k]); m > largest) {
                largest = m;
                top = k;
            }
        if (top < 0 || !std::isfinite(largest)) return std::nullopt;
        const double floor = std::pow(std::numeric_limits<double>::epsilon(), 2.0 / 3.0);
        if (estimate[top] > arnolditolerance * std::max(floor, largest)) return std::nullopt;
        return largest;
    }
};

}  // namespace

void balancesquare(SparseSquare& a)
{
    const std::uint32_t n = a.n;
    if (n < 2) return;
    const Lines rows(a, a.row), columns(a, a.column);
    constexpr double radix = 2;
    // Each pass at least halves some factor's distance to its fixed point; the bound only
    // guards against input that never settles.
    for (int pass = 0; pass < 1000; ++pass) {
        bool changed = false;
        for (std::uint32_t i = 0; i < n; ++i) {
            double c = 0, r = 0;
            for (std::uint32_t k = columns.start[i]; k < columns.start[i + 1]; ++k) c += std::fabs(a.value[columns.entry[k]]);
            for (std::uint32_t k = rows.start[i]; k < rows.start[i + 1]; ++k) r += std::fabs(a.value[rows.entry[k]]);
            if (c == 0 || r == 0 || !std::isfinite(c) || !std::isfinite(r)) continue;
            const double sum = c + r;
            double f = 1;
            while (c < r / radix) {
                f *= radix;
                c *= radix * radix;
            }
            while (c >= r * radix) {
                f /= radix;
                c /= radix * radix;
            }
            if ((c + r) / f < 0.95 * sum) {
                changed = true;
                for (std::uint32_t k = rows.start[i]; k < rows.start[i + 1]; ++k) a.value[rows.entry[k]] /= f;
                for (std::uint32_t k = columns.start[i]; k < columns.start[i + 1]; ++k) a.value[columns.entry[k]] *= f;
            }
        }
        if (!changed) break;
    }
    // The scaling at which the norms settle, in powers of two; taken where the one above drifted
    // from it by more than a factor of 4 between any two processes (else nothing changes, so
    // that every matrix balanced well already keeps its eigenvalues to the last digit).
    if (!stronglyconnected(a, rows, columns)) return;
    const std::vector<double> y = NormBalance(a, columns).solve();
    if (y.empty()) return;
    std::vector<int> power(n);
    for (std::uint32_t k = 0; k < n; ++k) power[k] = static_cast<int>(std::lround(y[k] / std::numbers::ln2));
    const auto [low, high] = std::minmax_element(power.begin(), power.end());
    if (*high - *low <= 2) return;
    for (std::size_t e = 0; e < a.value.size(); ++e)
        a.value[e] = std::ldexp(a.value[e], power[a.column[e]] - power[a.row[e]]);
}

std::uint32_t densesteps(std::uint32_t n) { return 3 * n; }

double confirmed_cluster_radius(const std::vector<std::complex<double>>& values, double scale, std::uint32_t order,
                                const std::function<bool(std::complex<double>)>& singular)
{
    const std::size_t k = values.size();
    if (k == 0) return 0;
    std::vector<std::size_t> bymodulus(k);
    std::iota(bymodulus.begin(), bymodulus.end(), std::size_t{0});
    std::stable_sort(bymodulus.begin(), bymodulus.end(), [&](std::size_t l, std::size_t r) { return std::abs(values[l]) > std::abs(values[r]); });
    const double eps = std::numeric_limits<double>::epsilon();
    const double rounding = scatterallowance * static_cast<double>(std::max<std::uint32_t>(order, 1)) * eps;
    std::vector<bool> taken(k, false);
    double best = 0;
    for (const std::size_t top : bymodulus) {
        if (taken[top]) continue;
        // A set's mean lies no further out than its outermost member.
        if (std::abs(values[top]) <= best) break;
        std::vector<std::size_t> near;
        for (std::size_t i = 0; i < k; ++i)
            if (!taken[i]) near.push_back(i);
        const std::size_t count = std::min(near.size(), largestcluster + 1);
        std::partial_sort(near.begin(), near.begin() + static_cast<std::ptrdiff_t>(count), near.end(),
                          [&](std::size_t l, std::size_t r) { return std::abs(values[l] - values[top]) < std::abs(values[r] - values[top]); });
        // The round sets around the top value that may be one eigenvalue scattered, largest last.
        std::vector<std::pair<std::size_t, std::complex<double>>> candidates;
        for (std::size_t m = 2; m <= std::min(count, largestcluster); ++m) {
            std::complex<double> mean = 0;
            for (std::size_t t = 0; t < m; ++t) mean += values[near[t]];
            mean /= static_cast<double>(m);
            double nearest = std::numeric_limits<double>::infinity(), furthest = 0;
            for (std::size_t t = 0; t < m; ++t) {
                const double d = std::abs(values[near[t]] - mean);
                nearest = std::min(nearest, d);
                furthest = std::max(furthest, d);
            }
            const double bound = scale * std::pow(rounding, 1.0 / static_cast<double>(m));
            const bool round = furthest == 0 || nearest >= furthest / 1.5;
            const bool apart = m == count || std::abs(values[near[m]] - mean) > 2 * furthest;
            if (round && apart && furthest <= bound) candidates.emplace_back(m, mean);
        }
        std::size_t chosen = 1;
        std::complex<double> chosenmean = values[top];
        for (auto c = candidates.rbegin(); c != candidates.rend(); ++c) {
            if (singular(c->second)) {
                chosen = c->first;
                chosenmean = c->second;
                break;
            }
        }
        for (std::size_t t = 0; t < chosen; ++t) taken[near[t]] = true;
        best = std::max(best, std::abs(chosenmean));
    }
    return best;
}

std::optional<double> spectral_radius_dense(SparseSquare a, const EigenSteps& steps)
{
    const std::uint32_t n = a.n;
    if (n == 0) return 0.0;
    balancesquare(a);
    std::vector<double> work(std::size_t{n} * n, 0.0);
    const Square h{n, work.data()};
    for (std::size_t e = 0; e < a.value.size(); ++e) h(a.row[e], a.column[e]) += a.value[e];
    a = SparseSquare{};
    if (!reducetohessenberg(h, steps)) return std::nullopt;
    double squares = 0;
    for (const double x : work) squares += x * x;
    const double scale = std::sqrt(squares);
    // The QR destroys H; the confirmation of a scattered eigenvalue needs it.
    std::vector<double> kept = work;
    std::vector<std::complex<double>> values;
    try {
        values = francisqr(h, steps);
    } catch (const Stopped&) {
        return std::nullopt;
    }
    work = std::vector<double>{};
    const double tolerance = scatterallowance * n * std::numeric_limits<double>::epsilon() * scale;
    const Square hessenberg{n, kept.data()};
    return confirmed_cluster_radius(values, scale, n, [&](std::complex<double> m) { return nearlysingular(hessenberg, m, tolerance); });
}

std::uint32_t arnoldisteps(std::uint32_t n) { return n; }

ArnoldiRadius spectral_radius_arnoldi(SparseSquare a, const EigenSteps& steps)
{
    ArnoldiRadius result;
    const std::uint32_t n = a.n;
    if (n < static_cast<std::uint32_t>(arnoldibasis) + 1) return result;   // a dense matter
    balancesquare(a);
    // Compressed by column: the products run down the stored entries once.
    std::vector<std::uint32_t> start(std::size_t{n} + 1, 0), rowof;
    std::vector<double> valueof;
    for (std::size_t e = 0; e < a.value.size(); ++e) ++start[a.column[e] + 1];
    for (std::uint32_t j = 0; j < n; ++j) start[j + 1] += start[j];
    rowof.resize(start[n]);
    valueof.resize(start[n]);
    {
        std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
        for (std::size_t e = 0; e < a.value.size(); ++e) {
            const std::uint32_t k = next[a.column[e]]++;
            rowof[k] = a.row[e];
            valueof[k] = a.value[e];
        }
    }
    a = SparseSquare{};

    const auto size = static_cast<a_int>(n);
    const a_int nev = arnoldivalues;
    const a_int ncv = arnoldibasis;
    const a_int lworkl = 3 * ncv * ncv + 6 * ncv;
    std::vector<double> resid(n), v(std::size_t{n} * ncv), workd(3 * std::size_t{n}), workl(static_cast<std::size_t>(lworkl));
    // A start of our own, so that every run takes the same course: signs and sizes spread
    // without structure (splitmix64), never aligned with a loop's own pattern.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (double& x : resid) {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        x = static_cast<double>(z >> 11) * 0x1.0p-53 * 2 - 1;
    }
    a_int iparam[11] = {};
    a_int ipntr[14] = {};
    iparam[0] = 1;   // exact shifts
    iparam[2] = arnoldirestarts;
    iparam[6] = 1;   // A x = lambda x
    a_int ido = 0;
    a_int info = 1;   // resid holds the start
    const std::uint64_t budget = arnoldiproducts();
    std::uint64_t products = 0;
    std::uint32_t counted = 0;
    const std::uint32_t total = arnoldisteps(n);
    for (;;) {
        dnaupd_c(&ido, "I", size, "LM", nev, arnolditolerance, resid.data(), ncv, v.data(), size, iparam, ipntr,
                 workd.data(), workl.data(), lworkl, &info);
        if (ido != -1 && ido != 1) break;
        const RitzValues ritz{workl.data() + ipntr[5] - 1, workl.data() + ipntr[6] - 1, workl.data() + ipntr[7] - 1, ncv};
        if (const std::optional<double> largest = ritz.settledlargest()) {
            if (!report(steps, total - counted)) return ArnoldiRadius{std::nullopt, true};
            result.radius = *largest;
            result.settled = true;
            return result;
        }
        const double* x = workd.data() + ipntr[0] - 1;
        double* y = workd.data() + ipntr[1] - 1;
        std::fill(y, y + n, 0.0);
        for (std::uint32_t j = 0; j < n; ++j) {
            const double xj = x[j];
            if (xj == 0) continue;
            for (std::uint32_t k = start[j]; k < start[j + 1]; ++k) y[rowof[k]] += valueof[k] * xj;
        }
        ++products;
        const auto due = static_cast<std::uint32_t>(std::min<std::uint64_t>(products * total / budget, total));
        if (!report(steps, due - counted)) {
            result.settled = true;   // stopped: nothing to fall back on
            return result;
        }
        counted = due;
    }
    if (!report(steps, total - counted)) {
        result.settled = true;
        return result;
    }
    if (info != 0 || iparam[4] < nev) return result;   // not settled within the restarts, or failed

    std::vector<double> dr(nev + 1), di(nev + 1), workev(3 * static_cast<std::size_t>(ncv));
    std::vector<a_int> select(static_cast<std::size_t>(ncv), 0);
    double z = 0;
    dneupd_c(0, "A", select.data(), dr.data(), di.data(), &z, 1, 0.0, 0.0, workev.data(), "I", size, "LM", nev,
             arnolditolerance, resid.data(), ncv, v.data(), size, iparam, ipntr, workd.data(), workl.data(), lworkl, &info);
    if (info != 0) return result;
    double largest = 0;
    for (a_int k = 0; k < iparam[4] && k < nev + 1; ++k) largest = std::max(largest, std::hypot(dr[k], di[k]));
    if (!std::isfinite(largest)) return result;
    result.radius = largest;
    result.settled = true;
    return result;
}

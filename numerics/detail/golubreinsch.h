// numerics/detail/golubreinsch.h: the Golub-Reinsch singular value decomposition in its
// published form, on any work matrix: the single-, double- and extended-precision work objects
// of the dense algorithms (which round every store to their element type) and the plain
// matrices in double or extended precision that the generalised inverse decomposes. 1-based.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace numerics::detail {

// What the decomposition needs of a work matrix or vector: 1-based `(i, j)` / `(i)` reads,
// `set` stores (rounded as the object rounds), `rows()`, `columns()`, `size()`, and `round(x)`,
// the rounding of a store, for the tests that compare in the object's own precision.
//
// a (m x n) becomes U; v gets n x n, w and e length n (made by the caller, zero). `step(first)`
// is called once at each column or row of the three reductions and at each iteration of the
// diagonalisation, `first` telling the first iteration of a singular value; false from it stops
// the decomposition. Returns false when a singular value did not converge in 30 iterations or
// a step said stop (a, v and w are then partly transformed). Without `vectors` only w is
// worked out (the same values, a and v left as the reduction leaves them), at a fraction of the
// work: the rotations of the diagonalisation and the accumulations of U and V are most of it.
template <class Real, class Matrix, class Vector, class Step>
bool golub_reinsch(Matrix& a, Matrix& v, Vector& w, Vector& e, Step&& step, bool vectors = true)
{
    using std::fabs;
    using std::sqrt;
    const std::uint32_t m = a.rows();
    const std::uint32_t n = a.columns();
    const auto nonzero = [](Real x) { return x < 0 || x > 0; };
    const auto sign = [](Real x, Real y) { return x >= 0 ? Real(fabs(y)) : Real(-fabs(y)); };
    const auto hypot = [](Real x, Real y) {
        const Real p = std::max(Real(fabs(x)), Real(fabs(y)));
        if (p == 0) return Real(0);
        const Real q = std::min(Real(fabs(x)), Real(fabs(y))) / p;
        return Real(p * sqrt(1 + q * q));
    };
    // Sums of products with a zero factor are skipped: sparse input pays off.
    const auto dotcolumns = [&](std::uint32_t i, std::uint32_t j, std::uint32_t from) {
        Real s = 0;
        for (std::uint32_t k = from; k <= m; ++k)
            if (nonzero(a(k, i)) && nonzero(a(k, j))) s += a(k, i) * a(k, j);
        return s;
    };
    // Rotation of two columns of a work matrix; a pair of zeros stays zero without arithmetic.
    const auto rotate = [&nonzero](Matrix& d, std::uint32_t rows, std::uint32_t p, std::uint32_t q, Real c, Real s) {
        for (std::uint32_t j = 1; j <= rows; ++j) {
            const Real y = d(j, p), z = d(j, q);
            if (!nonzero(y) && !nonzero(z)) {
                d.set(j, p, 0);
                d.set(j, q, 0);
                continue;
            }
            d.set(j, p, y * c + z * s);
            d.set(j, q, z * c - y * s);
        }
    };

    Real g = 0, scale = 0, anorm = 0;
    std::uint32_t l = 1;
    for (std::uint32_t i = 1; i <= n; ++i) {
        if (!step(true)) return false;
        l = i + 1;
        e.set(i, scale * g);
        g = 0;
        scale = 0;
        Real s = 0;
        if (i <= m) {
            for (std::uint32_t k = i; k <= m; ++k) scale += fabs(a(k, i));
            if (scale != 0) {
                for (std::uint32_t k = i; k <= m; ++k) {
                    a.set(k, i, a(k, i) / scale);
                    if (nonzero(a(k, i))) s += a(k, i) * a(k, i);
                }
                const Real f = a(i, i);
                g = -sign(f, sqrt(s));
                const Real h = f * g - s;
                a.set(i, i, f - g);
                for (std::uint32_t j = l; j <= n; ++j) {
                    const Real ff = dotcolumns(i, j, i) / h;
                    if (ff != 0)
                        for (std::uint32_t k = i; k <= m; ++k)
                            if (nonzero(a(k, i))) a.set(k, j, a(k, j) + ff * a(k, i));
                }
                for (std::uint32_t k = i; k <= m; ++k) a.set(k, i, a(k, i) * scale);
            }
        }
        w.set(i, scale * g);
        g = 0;
        scale = 0;
        s = 0;
        if (i <= m && i != n) {
            for (std::uint32_t k = l; k <= n; ++k) scale += fabs(a(i, k));
            if (scale != 0) {
                for (std::uint32_t k = l; k <= n; ++k) {
                    a.set(i, k, a(i, k) / scale);
                    if (nonzero(a(i, k))) s += a(i, k) * a(i, k);
                }
                const Real f = a(i, l);
                g = -sign(f, sqrt(s));
                const Real h = f * g - s;
                a.set(i, l, f - g);
                for (std::uint32_t k = l; k <= n; ++k) e.set(k, a(i, k) / h);
                for (std::uint32_t j = l; j <= m; ++j) {
                    Real ss = 0;
                    for (std::uint32_t k = l; k <= n; ++k)
                        if (nonzero(a(j, k)) && nonzero(a(i, k))) ss += a(j, k) * a(i, k);
                    if (ss != 0)
                        for (std::uint32_t k = l; k <= n; ++k)
                            if (nonzero(e(k))) a.set(j, k, a(j, k) + ss * e(k));
                }
                for (std::uint32_t k = l; k <= n; ++k) a.set(i, k, a(i, k) * scale);
            }
        }
        anorm = std::max(anorm, Real(fabs(w(i)) + fabs(e(i))));
    }
    anorm = a.round(anorm);

    // Right-hand transformations into V.
    for (std::uint32_t i = n; vectors && i >= 1; --i) {
        if (!step(true)) return false;
        if (i < n) {
            if (g != 0) {
                for (std::uint32_t j = l; j <= n; ++j) v.set(j, i, (a(i, j) / a(i, l)) / g);   // two divisions avoid underflow
                for (std::uint32_t j = l; j <= n; ++j) {
                    Real s = 0;
                    for (std::uint32_t k = l; k <= n; ++k)
                        if (nonzero(a(i, k)) && nonzero(v(k, j))) s += a(i, k) * v(k, j);
                    if (s != 0)
                        for (std::uint32_t k = l; k <= n; ++k)
                            if (nonzero(v(k, i))) v.set(k, j, v(k, j) + s * v(k, i));
                }
            }
            for (std::uint32_t j = l; j <= n; ++j) {
                v.set(i, j, 0);
                v.set(j, i, 0);
            }
        }
        v.set(i, i, 1);
        g = e(i);
        l = i;
    }

    // Left-hand transformations into A, over min(m, n) columns.
    for (std::uint32_t i = std::min(m, n); vectors && i >= 1; --i) {
        if (!step(true)) return false;
        l = i + 1;
        g = w(i);
        for (std::uint32_t j = l; j <= n; ++j) a.set(i, j, 0);
        if (g != 0) {
            g = 1 / g;
            for (std::uint32_t j = l; j <= n; ++j) {
                const Real f = (dotcolumns(i, j, l) / a(i, i)) * g;
                if (f != 0)
                    for (std::uint32_t k = i; k <= m; ++k)
                        if (nonzero(a(k, i))) a.set(k, j, a(k, j) + f * a(k, i));
            }
            for (std::uint32_t j = i; j <= m; ++j) a.set(j, i, a(j, i) * g);
        } else {
            for (std::uint32_t j = i; j <= m; ++j) a.set(j, i, 0);
        }
        a.set(i, i, a(i, i) + 1);
    }

    // Diagonalisation of the bidiagonal form. The splitting and cancellation tests compare in
    // the matrix's own precision, where the published tests were meant to run.
    const auto negligible = [&](Real x) { return a.round(fabs(x) + anorm) == anorm; };
    for (std::uint32_t k = n; k >= 1; --k) {
        for (int its = 1;; ++its) {
            if (!step(its == 1)) return false;
            bool cancel = true;
            std::uint32_t nm = 0;
            for (l = k; l >= 1; --l) {
                nm = l - 1;
                if (l == 1 || negligible(e(l))) {   // e(1) is 0 by construction
                    cancel = false;
                    break;
                }
                if (negligible(w(nm))) break;
            }
            if (cancel) {
                Real c = 0, s = 1;
                for (std::uint32_t i = l; i <= k; ++i) {
                    const Real f = s * e(i);
                    e.set(i, c * e(i));
                    if (negligible(f)) break;
                    g = w(i);
                    Real h = hypot(f, g);
                    w.set(i, h);
                    h = 1 / h;
                    c = g * h;
                    s = -f * h;
                    if (vectors) rotate(a, m, nm, i, c, s);
                }
            }
            const Real z = w(k);
            if (l == k) {
                if (z < 0) {
                    w.set(k, -z);
                    for (std::uint32_t j = 1; vectors && j <= n; ++j) v.set(j, k, -v(j, k));
                }
                break;
            }
            if (its == 30) return false;
            Real x = w(l);
            nm = k - 1;
            Real y = w(nm);
            g = e(nm);
            Real h = e(k);
            Real f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2 * h * y);
            g = hypot(f, 1);
            f = ((x - z) * (x + z) + h * ((y / (f + sign(f, g))) - h)) / x;
            Real c = 1, s = 1;
            for (std::uint32_t j = l; j <= nm; ++j) {
                const std::uint32_t i = j + 1;
                g = e(i);
                y = w(i);
                h = s * g;
                g = c * g;
                Real zz = hypot(f, h);
                e.set(j, zz);
                c = f / zz;
                s = h / zz;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                if (vectors) rotate(v, n, j, i, c, s);
                zz = hypot(f, h);
                w.set(j, zz);
                if (zz != 0) {
                    zz = 1 / zz;
                    c = f * zz;
                    s = h * zz;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                if (vectors) rotate(a, m, j, i, c, s);
            }
            e.set(l, 0);
            e.set(k, f);
            w.set(k, x);
        }
    }
    return true;
}

}  // namespace numerics::detail

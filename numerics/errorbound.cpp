// numerics/errorbound.cpp
#include "numerics/errorbound.h"

#include <algorithm>
#include <cmath>

namespace numerics {

AbsoluteProductEstimate estimate_absolute_product(const MatrixProducts& m, std::span<const double> g, int iterations)
{
    // The 1-norm of C = diag(g) M^T is the largest element of |M| g: column i of C sums g(k)
    // |M(i, k)|. Hager's ascent over the unit vectors, with Higham's stopping rules (LAPACK's
    // xLACN2): y = C x, s = sign(y), z = C^T s = M (g o s); move to the unit vector where z is
    // largest while that promises more.
    AbsoluteProductEstimate best;
    const std::size_t n = m.rows, k = m.columns;
    if (n == 0 || k == 0 || g.size() != k) {
        best.ok = n == 0 || k == 0;
        best.moves.assign(n, 0.0);
        return best;
    }
    std::vector<double> x(n, 1.0 / static_cast<double>(n)), y(k), gs(k), z(n), sign(k, 0.0);
    const auto productC = [&](std::span<const double> in, double& norm) {   // y := C in, norm := |y|_1
        if (!m.applytransposed(in, y)) return false;
        norm = 0;
        for (std::size_t i = 0; i < k; ++i) {
            y[i] *= g[i];
            norm += std::fabs(y[i]);
        }
        return std::isfinite(norm);
    };
    const auto record = [&best, &z](double estimate, std::size_t at) {
        if (best.ok && estimate <= best.largest) return;
        best.ok = true;
        best.largest = estimate;
        best.at = at;
        best.moves.resize(z.size());
        std::transform(z.begin(), z.end(), best.moves.begin(), [](double v) { return std::fabs(v); });
    };
    std::size_t unit = n;   // x = e_unit; n while x is the starting vector
    bool signed_once = false;
    for (int round = 0; round <= iterations; ++round) {
        double estimate = 0;
        if (!productC(x, estimate)) return {};
        bool same = signed_once;
        for (std::size_t i = 0; i < k; ++i) {
            const double s = y[i] >= 0 ? 1.0 : -1.0;
            same = same && s == sign[i];
            sign[i] = s;
        }
        if (same) {   // z of these signs stands: its element `unit` is this estimate
            record(estimate, unit);
            break;
        }
        signed_once = true;
        for (std::size_t i = 0; i < k; ++i) gs[i] = g[i] * sign[i];
        if (!m.apply(gs, z)) return {};
        std::size_t next = 0;
        for (std::size_t i = 1; i < n; ++i)
            if (std::fabs(z[i]) > std::fabs(z[next])) next = i;
        if (!std::isfinite(z[next])) return {};
        record(estimate, unit < n ? unit : next);
        const double along = unit < n ? z[unit] : [&] {
            double dot = 0;
            for (std::size_t i = 0; i < n; ++i) dot += z[i] * x[i];
            return dot;
        }();
        if (round > 0 && std::fabs(z[next]) <= along) break;
        if (round == iterations) break;
        std::fill(x.begin(), x.end(), 0.0);
        x[next] = 1;
        unit = next;
    }
    // Higham's alternative: a vector of alternating signs and growing size catches the matrices
    // on which the ascent stops early.
    if (n > 1) {
        for (std::size_t i = 0; i < n; ++i)
            x[i] = (i % 2 == 0 ? 1.0 : -1.0) * (1.0 + static_cast<double>(i) / static_cast<double>(n - 1));
        double norm = 0;
        if (!productC(x, norm)) return {};
        const double alternative = 2 * norm / (3 * static_cast<double>(n));
        if (alternative > best.largest) best.largest = alternative;
    }
    return best;
}

}  // namespace numerics

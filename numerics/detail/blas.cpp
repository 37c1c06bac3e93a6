// numerics/detail/blas.cpp
#include "numerics/detail/blas.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace numerics::detail {

// Measured as the best of three updates of the shape a front of a sparse factorisation takes
// (512 x 512 by 64 pivots), which is also the shape of the products of the dense decomposition.
double secondsperkernelflop()
{
    static const double measured = [] {
        constexpr int m = 512, k = 64;
        const std::vector<double> a(std::size_t{m} * k, 0.5), b(std::size_t{k} * m, 0.25);
        std::vector<double> c(std::size_t{m} * m, 0.0);
        const double minus = -1, one = 1;
        double best = HUGE_VAL;
        for (int round = 0; round < 3; ++round) {
            const auto start = std::chrono::steady_clock::now();
            dgemm_("N", "N", &m, &m, &k, &minus, a.data(), &m, b.data(), &k, &one, c.data(), &m);
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return best / (2.0 * m * m * k);
    }();
    return measured;
}

}  // namespace numerics::detail

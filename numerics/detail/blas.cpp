// numerics/detail/blas.cpp
#include "numerics/detail/blas.h"

#include <chrono>
#include <vector>

namespace numerics::detail {

namespace {

// Updates of the shape a front of a sparse factorisation takes (512 x 512 by 64 pivots), which
// is also the shape of the products of the dense decomposition, 1 ms each with OpenBLAS and 8 ms
// with the reference BLAS, repeated for some 60 ms: a few milliseconds tell more of a passing
// moment of the machine than of its speed.
double measurekernelflop()
{
    constexpr int m = 512, k = 64;
    const std::vector<double> a(std::size_t{m} * k, 0.5), b(std::size_t{k} * m, 0.25);
    std::vector<double> c(std::size_t{m} * m, 0.0);
    const double minus = -1, one = 1;
    const auto update = [&] { dgemm_("N", "N", &m, &m, &k, &minus, a.data(), &m, b.data(), &k, &one, c.data(), &m); };
    update();   // pages and caches
    const auto start = std::chrono::steady_clock::now();
    int calls = 0;
    double seconds = 0;
    do {
        update();
        ++calls;
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } while (seconds < 0.06);
    return seconds / (calls * 2.0 * m * m * k);
}

double& measured()
{
    static double figure = measurekernelflop();
    return figure;
}

}  // namespace

double secondsperkernelflop() { return measured(); }

void remeasurekernelflop() { measured() = measurekernelflop(); }

}  // namespace numerics::detail

// bench/bench_spectralradius.cpp: the spectral radius of the stability page. Whole systems
// (tech2k: largest loop 898 processes; tech20k: 1,733, among 18,268 strongly connected parts),
// every eigenvalue of a dense block in double precision, ARPACK's Arnoldi iteration on random
// loops of thousands of processes and on a loop whose largest eigenvalue stands beside a
// crowded circle, and the balancing of a ring whose couplings compound. numpy, loop by loop,
// gives 1.2210713816 for tech2k and 1.2073025801 for tech20k (1.2210713824 and 1.2073025807
// with the entries in single precision, as the matrix holds them).
#include "analysis/structuralmath.h"
#include "bench/matrixmarket.h"
#include "numerics/eigenradius.h"
#include "tests/numerics/randomloop.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// Nine significant digits, to compare with a reference computation.
std::string digits9(double x)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, x, std::chars_format::general, 9).ptr;
    return std::string(text, end);
}

// Argument 80000: a system made by gen_system.py 80000 (largest loop 2,145 processes, beyond
// the dense route; numpy: 1.22470756), named tech80k.mtx in the folder KAVLA_BENCH_DATA names
// beside the other two; skipped without it.
void BM_SpectralRadiusOfSystem(benchmark::State& state)
{
    const std::string path = bench_system(state.range(0));
    if (!std::filesystem::exists(path)) {
        state.SkipWithError((path + " missing: made by gen_system.py").c_str());
        for (auto _ : state) {
        }
        return;
    }
    const Tnummatrix a = read_matrix_market(path);
    std::optional<float> radius;
    for (auto _ : state) {
        radius = spectral_radius(a);
        benchmark::DoNotOptimize(radius);
    }
    state.counters["processes"] = a.usedcolumns;
    state.counters["entries"] = static_cast<double>(a.countnonzero());
    state.counters["spectralradius"] = radius ? *radius : -1;
    state.SetLabel(radius ? "radius " + digits9(*radius) : "no radius");
}
BENCHMARK(BM_SpectralRadiusOfSystem)->Arg(2000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Every eigenvalue of the leading n x n block of tech2k.
void BM_DenseRadius(benchmark::State& state)
{
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const Tnummatrix tech = read_matrix_market(bench_system(2000));
    SparseSquare a;
    a.n = n;
    tech.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double v) {
        if (i <= n && j <= n) a.add(i - 1, j - 1, static_cast<double>(v));
    });
    double radius = 0;
    for (auto _ : state) {
        radius = spectral_radius_dense(a).value_or(-1);
        benchmark::DoNotOptimize(radius);
    }
    state.counters["processes"] = n;
    state.counters["spectralradius"] = radius;
}
BENCHMARK(BM_DenseRadius)->Arg(400)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A random loop of n processes (tests/numerics/randomloop.h: each takes from the next around a
// ring and from two others): eigenvalues filling a disk, the largest near others of almost the
// same modulus. Argument 2: through the dense route, for comparison.
void BM_RandomLoop(benchmark::State& state)
{
    const auto n = static_cast<std::uint32_t>(state.range(0));
    SparseSquare a;
    a.n = n;
    randomloop(n, n, [&a](std::uint32_t i, std::uint32_t j, double x) { a.add(i, j, x); });
    double radius = 0;
    for (auto _ : state) {
        if (state.range(1) == 2) {
            radius = spectral_radius_dense(a).value_or(-1);
        } else {
            const ArnoldiRadius r = spectral_radius_arnoldi(a);
            radius = r.radius.value_or(-1);
        }
        benchmark::DoNotOptimize(radius);
    }
    state.counters["processes"] = n;
    state.counters["spectralradius"] = radius;
    state.SetLabel("radius " + digits9(radius));
}
BENCHMARK(BM_RandomLoop)
    ->Args({2500, 1})
    ->Args({5000, 1})
    ->Args({20000, 1})
    ->Args({1000, 2})
    ->Args({2000, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A loop of n processes whose largest eigenvalue stands alone beside a crowd on a circle: each
// takes 1.5 of the next one's product, the first makes 1.52 of its own (radius 1.52, the rest
// within 0.1 % of 1.5 at 6,000). The iteration settles on the largest at once.
void BM_LoopBesideACrowdedCircle(benchmark::State& state)
{
    const auto n = static_cast<std::uint32_t>(state.range(0));
    SparseSquare a;
    a.n = n;
    for (std::uint32_t j = 0; j < n; ++j) a.add((j + 1) % n, j, -1.5);
    a.add(0, 0, 1.52);
    double radius = 0;
    for (auto _ : state) {
        radius = spectral_radius_arnoldi(a).radius.value_or(-1);
        benchmark::DoNotOptimize(radius);
    }
    state.counters["processes"] = n;
    state.SetLabel(radius < 0 ? "no radius" : "radius " + digits9(radius));
}
BENCHMARK(BM_LoopBesideACrowdedCircle)->Arg(6000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Balancing a ring of n processes whose couplings compound (each takes 0.89 times 1.1 of the next
// one's product up to the middle, 0.89 / 1.1 beyond it): the most the balancing until the norm
// settles does, a drift along the whole ring.
void BM_BalanceCompoundingRing(benchmark::State& state)
{
    const auto n = static_cast<std::uint32_t>(state.range(0));
    SparseSquare ring;
    ring.n = n;
    for (std::uint32_t j = 0; j < n; ++j) {
        const std::uint32_t i = (j + 1) % n;
        ring.add(j, j, 1);
        ring.add(i, j, -0.89 * (std::min(i, n - i) > std::min(j, n - j) ? 1.1 : 1 / 1.1));
    }
    for (auto _ : state) {
        SparseSquare a = ring;
        balancesquare(a);
        benchmark::DoNotOptimize(a.value.data());
    }
    state.counters["processes"] = n;
}
BENCHMARK(BM_BalanceCompoundingRing)->Arg(2000)->Arg(6000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

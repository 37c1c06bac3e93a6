// bench/bench_spectralradius.cpp: the spectral radius of the stability page. Whole systems
// (tech2k: largest loop 898 processes; tech20k: 1,733, among 18,268 strongly connected parts),
// every eigenvalue of a dense block in double precision, and ARPACK's Arnoldi iteration on
// random loops of thousands of processes. numpy, loop by loop, gives 1.2210713816 for tech2k and
// 1.2073025801 for tech20k (1.2210713824 and 1.2073025807 with the entries in single precision,
// as the matrix holds them).
#include "analysis/structuralmath.h"
#include "bench/matrixmarket.h"
#include "numerics/eigenradius.h"
#include "tests/numerics/randomloop.h"

#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK_MAIN();

// bench/bench_solve.cpp: solving the benchmark technology matrices. The sparse LU kernel
// alone (factorise and solve one demand, re-solve with kept factors, refactorise new values)
// and the drivers on an index-map matrix as the calculation calls them.
#include "bench/matrixmarket.h"
#include "numerics/detail/sparselu.h"
#include "numerics/nummatrix.h"
#include "numerics/numvector.h"
#include "numerics/solvers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using numerics::detail::CscBuilder;
using numerics::detail::CscMatrix;
using numerics::detail::SparseLu;

namespace {

// The system as the calculation holds it: index-map storage, single precision; read once.
const Tnummatrix& bench_nummatrix(std::int64_t processes)
{
    static std::map<std::int64_t, Tnummatrix> cache;
    auto it = cache.find(processes);
    if (it == cache.end()) it = cache.emplace(processes, read_matrix_market(bench_system(processes))).first;
    return it->second;
}

// The same system in compressed columns, for the kernel on its own.
const CscMatrix& csc_system(std::int64_t processes)
{
    static std::map<std::int64_t, CscMatrix> cache;
    auto it = cache.find(processes);
    if (it == cache.end()) {
        const Tnummatrix& m = bench_nummatrix(processes);
        CscBuilder builder(m.usedrows, m.usedcolumns);
        builder.reserve(m.countnonzero());
        m.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double v) {
            builder.add(i - 1, j - 1, static_cast<double>(v));
        });
        it = cache.emplace(processes, builder.build()).first;
    }
    return it->second;
}

// The standard demand: one unit of the product of process n/2 + 1.
std::vector<double> standard_demand(std::int64_t n)
{
    std::vector<double> b(static_cast<std::size_t>(n), 0.0);
    b[static_cast<std::size_t>(n / 2)] = 1.0;
    return b;
}

// max|Ax - b| / (|A|inf |x|inf + |b|inf), with x rounded to float when single is asked.
double relative_residual(const CscMatrix& a, std::vector<double> x, const std::vector<double>& b, bool single)
{
    if (single)
        for (double& v : x) v = static_cast<float>(v);
    std::vector<double> ax(x.size());
    a.multiply(x, ax);
    std::vector<double> rowsum(x.size(), 0.0);
    for (std::int64_t j = 0; j < a.columns; ++j)
        for (std::int64_t p = a.colstart[j]; p < a.colstart[j + 1]; ++p) rowsum[a.rowindex[p]] += std::fabs(a.values[p]);
    double res = 0.0, anorm = 0.0, xnorm = 0.0, bnorm = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        res = std::max(res, std::fabs(ax[i] - b[i]));
        anorm = std::max(anorm, rowsum[i]);
        xnorm = std::max(xnorm, std::fabs(x[i]));
        bnorm = std::max(bnorm, std::fabs(b[i]));
    }
    return res / (anorm * xnorm + bnorm);
}

void report(benchmark::State& state, const SparseLu& lu, const std::vector<double>& x, const std::vector<double>& b)
{
    const CscMatrix& a = lu.matrix();
    state.counters["processes"] = static_cast<double>(a.rows);
    state.counters["entries"] = static_cast<double>(a.entries());
    state.counters["fill"] = static_cast<double>(lu.factorentries()) / static_cast<double>(a.entries());
    state.counters["resid_double"] = relative_residual(a, x, b, false);
    state.counters["resid_single"] = relative_residual(a, x, b, true);
}

void BM_FactoriseAndSolveOneDemand(benchmark::State& state)
{
    const CscMatrix& a = csc_system(state.range(0));
    const std::vector<double> b = standard_demand(a.rows);
    std::vector<double> x(b.size());
    SparseLu lu;
    for (auto _ : state) {
        if (!lu.factorise(a) || !lu.solve(b, x)) state.SkipWithError("singular benchmark system");
        benchmark::DoNotOptimize(x.data());
    }
    report(state, lu, x, b);
}

void BM_SolveFurtherDemand(benchmark::State& state)
{
    const CscMatrix& a = csc_system(state.range(0));
    SparseLu lu;
    if (!lu.factorise(a)) state.SkipWithError("singular benchmark system");
    std::vector<double> b(static_cast<std::size_t>(a.rows), 0.0), x(b.size());
    std::int64_t k = 0;
    for (auto _ : state) {
        // A different unit demand each time, so no cache of the last solution can help.
        std::fill(b.begin(), b.end(), 0.0);
        b[static_cast<std::size_t>(k++ % a.rows)] = 1.0;
        benchmark::DoNotOptimize(lu.solve(b, x));
    }
    report(state, lu, x, b);
}

void BM_RefactoriseNewValues(benchmark::State& state)
{
    const CscMatrix& a = csc_system(state.range(0));
    SparseLu lu;
    if (!lu.factorise(a)) state.SkipWithError("singular benchmark system");
    CscMatrix perturbed = a;
    for (std::size_t p = 0; p < perturbed.values.size(); ++p)
        if (perturbed.values[p] < 0) perturbed.values[p] *= 1.0 + 1e-3 * static_cast<double>(p % 7);
    for (auto _ : state) benchmark::DoNotOptimize(lu.refactorise(perturbed));
    const std::vector<double> b = standard_demand(a.rows);
    std::vector<double> x(b.size());
    lu.solve(b, x);
    report(state, lu, x, b);
}

// Relative residual of a solution held in a Tnumvector, against the stored (single) A.
double driver_residual(std::int64_t processes, const Tnumvector& x, const std::vector<double>& b)
{
    std::vector<double> xs(b.size());
    for (std::uint32_t i = 1; i <= x.length; ++i) xs[i - 1] = static_cast<double>(x.readelement(i));
    CscMatrix stored = csc_system(processes);
    for (double& v : stored.values) v = static_cast<float>(v);
    return relative_residual(stored, xs, b, false);
}

// One demand through solvewithoptions: copy to compressed columns, factorise, solve.
void BM_SolveWithOptionsOneDemand(benchmark::State& state)
{
    const Tnummatrix& a = bench_nummatrix(state.range(0));
    const std::uint16_t precision = state.range(1) == 2 ? solveoption::double_ : solveoption::single;
    const std::vector<double> demand = standard_demand(a.usedrows);
    Tnumvector b(a.usedrows), x(a.usedrows);
    b.setsize(a.usedrows);
    b.setelement(a.usedrows / 2 + 1, 1.0);
    if (state.range(1) == 2) x.setnumtype(2);
    Tsolvestatistics stats;
    for (auto _ : state) {
        solvewithoptions(a, b, solveoption::nocondition | precision, stats, x);
        if (stats.failureflag) state.SkipWithError("singular benchmark system");
    }
    state.counters["processes"] = a.usedrows;
    state.counters["entries"] = a.countnonzero();
    state.counters["precision"] = static_cast<double>(state.range(1));
    state.counters["residual"] = driver_residual(state.range(0), x, demand);
}

// Ten unit demands through Tsolveequations: one factorisation, ten solves, no n x n work matrix.
void BM_SolveEquationsTenDemands(benchmark::State& state)
{
    const Tnummatrix& a = bench_nummatrix(state.range(0));
    const std::uint32_t n = a.usedrows, demands = 10;
    Tnummatrix b(n, demands);
    b.setstorageform(2);
    b.setsize(n, demands);
    for (std::uint32_t c = 1; c <= demands; ++c) b.storeelement(n / 2 + c, c, 1.0);
    for (auto _ : state) {
        Tsolveequations solve;
        if (!solve.execute(a, b)) state.SkipWithError("singular benchmark system");
        benchmark::DoNotOptimize(solve.result.usedrows);
    }
    state.counters["processes"] = n;
    state.counters["entries"] = a.countnonzero();
    state.counters["demands"] = demands;
}

}  // namespace

BENCHMARK(BM_SolveWithOptionsOneDemand)->Args({2000, 1})->Args({20000, 1})->Args({20000, 2})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolveEquationsTenDemands)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FactoriseAndSolveOneDemand)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolveFurtherDemand)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefactoriseNewValues)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// bench/bench_singularsystem.cpp: a large singular system, the benchmark database with a second
// producer of one product (rows n, columns n + 1), solved as a result window asks for it under
// "Try both" (the normal inverse refused, the pseudo-inverse by the sparse route, the demands
// judged) and under "Pseudo-inverse" alone, partial completeness: 3,000 processes (the leading
// products of tech20k and what they exchange among themselves) and the whole of tech20k.
// Prints the time and the peak memory of the process (VmHWM, reset before each run); the system
// is dimensioned and built before the timing.
#include "bench/matrixmarket.h"
#include "bench/measure.h"
#include "calc/projectinput.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/projectdata.h"
#include "toolkit/scoped.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include <sys/resource.h>

namespace {

const Tnummatrix& tech20k()
{
    static const Tnummatrix a = read_matrix_market(bench_system(20000));
    return a;
}

// The first n products of tech20k with their producers, and a second producer of product
// n / 2 + 1 that makes 2 units and takes what its first producer takes, times 0.7; each process
// emits 1 kg of one flow. One unit of product n / 2 + 1 is demanded.
struct SingularProject {
    Tprojectdata project;
    const ScopedValue<ResultInputProvider> resultinput{resultinputprovider(), fillresultinput};
    OwnedGlobal<Ttrans> transobject{trans};
    OwnedGlobal<Tresults> resultsobject{results};
    Tnummatrix tm = Tnummatrix::createempty();
    Tnummatrix im = Tnummatrix::createempty();
    Tnummatrix fm = Tnummatrix::createempty();

    SingularProject(std::uint32_t n, std::int32_t method)
    {
        const Tnummatrix& a = tech20k();
        // Sparse, as a project holds its process data: a dense store of 20,000 squared would
        // time the scans of the builds, not the solve.
        tm.setstorageform(2);
        im.setstorageform(2);
        fm.setstorageform(3);
        SystemInput& in = trans->input;
        in.tmatrix = &tm;
        in.imatrix = &im;
        in.fmatrix = &fm;
        in.economicflows = n;
        in.environmentalflows = 1;
        in.processes = n + 1;
        in.alternatives = 1;
        const std::uint32_t twin = n / 2 + 1;
        a.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double v) {
            if (i > n || j > n) return;
            tm.setelement(i, j, v);
            if (j == twin) tm.setelement(i, n + 1, i == twin ? 2.0L : 0.7L * v);
        });
        for (std::uint32_t j = 1; j <= n + 1; ++j) im.setelement(1, j, 1);
        fm.setelement(twin, 1, 1);
        project.solutionmethod = method;
        project.completeness = false;
        project.rescaling = 1;
        // The system built once, outside the timing: this times the solve.
        trans->dimension();
        trans->buildtechnologymatrix();
    }
};

void BM_SingularSystem(benchmark::State& state)
{
    const auto n = static_cast<std::uint32_t>(state.range(0));
    SingularProject p(n, static_cast<std::int32_t>(state.range(1)));
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        results->clear();
        std::ofstream("/proc/self/clear_refs") << "5";
        state.ResumeTiming();
        results->solve(1);
        if (results->solved != 2) state.SkipWithError("not solved");
        peak = std::max(peak, statusmegabytes("VmHWM"));
    }
    state.counters["processes"] = trans->columns;
    state.counters["products"] = trans->rows;
    state.counters["rank"] = results->findings().rank;
    state.counters["peak_MB"] = peak;
    state.counters["inventory"] = static_cast<double>(results->inventory.getelement(1));
}
BENCHMARK(BM_SingularSystem)
    ->ArgNames({"n", "method"})
    ->Args({3000, 3})
    ->Args({3000, 2})
    ->Args({20000, 3})
    ->Args({20000, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The solve proper (Tresults::solvesystem: the normal inverse refused, the pseudo-inverse, the
// demands judged), without the checks and builds of the data around it. Run one size at a time
// (--benchmark_filter) for the peak memory of that size.
void BM_SingularSolveOnly(benchmark::State& state)
{
    const auto n = static_cast<std::uint32_t>(state.range(0));
    SingularProject p(n, static_cast<std::int32_t>(state.range(1)));
    p.project.completeness = state.range(2) != 0;
    for (auto _ : state) {
        results->clear();
        results->solvesystem(true);
        if (results->solved != 2) state.SkipWithError("not solved");
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["processes"] = trans->columns;
    state.counters["rank"] = results->findings().rank;
    state.counters["maxrss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_SingularSolveOnly)
    ->ArgNames({"n", "method", "full"})
    ->Args({3000, 3, 0})
    ->Args({3000, 3, 1})
    ->Args({20000, 3, 0})
    ->Args({20000, 2, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

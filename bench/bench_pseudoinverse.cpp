// bench/bench_pseudoinverse.cpp: the pseudo-inverse of a published database, the US LCI release
// of tests/data/calc (537 flows, 627 processes, rectangular): the whole solve of "Try both" as a
// result window asks for it (the normal inverse refused, the pseudo-inverse of the rescaled
// columns, the check of the demands), and the library's pseudo-inverse alone.
#include "bench/matrixmarket.h"
#include "calc/projectinput.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/projectdata.h"
#include "numerics/spectral.h"
#include "toolkit/scoped.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const Tnummatrix& release()
{
    static const Tnummatrix a = read_matrix_market(std::string(KAVLA_TEST_DATA_DIR) + "/calc/uslci-technology.mtx");
    return a;
}

// The release as a project: one good per row, one process per column, one alternative demanding
// one unit of what the middle process makes; options as a new project has them, but "Try both".
struct ReleaseProject {
    Tprojectdata project;
    const ScopedValue<ResultInputProvider> resultinput{resultinputprovider(), fillresultinput};
    OwnedGlobal<Ttrans> transobject{trans};
    OwnedGlobal<Tresults> resultsobject{results};
    Tnummatrix tm = Tnummatrix::createempty();
    Tnummatrix fm = Tnummatrix::createempty();

    ReleaseProject()
    {
        const Tnummatrix& a = release();
        SystemInput& in = trans->input;
        in.tmatrix = &tm;
        in.fmatrix = &fm;
        in.economicflows = a.usedrows;
        in.processes = a.usedcolumns;
        in.alternatives = 1;
        a.forEachEntry([this](std::uint32_t i, std::uint32_t j, long double v) { tm.setelement(i, j, v); });
        const std::uint32_t middle = a.usedcolumns / 2 + 1;
        for (std::uint32_t r = 1; r <= a.usedrows; ++r)
            if (a.getelement(r, middle) > 0) {
                fm.setelement(r, 1, 1);
                break;
            }
        project.solutionmethod = 3;
        project.completeness = false;
    }
};

void BM_TryBothOnTheRelease(benchmark::State& state)
{
    ReleaseProject p;
    for (auto _ : state) {
        results->clear();
        results->solve(1);
        if (results->solved != 2) state.SkipWithError("not solved");
    }
    state.counters["flows"] = trans->rows;
    state.counters["processes"] = trans->columns;
    state.counters["entries"] = static_cast<double>(release().countnonzero());
}
BENCHMARK(BM_TryBothOnTheRelease)->Unit(benchmark::kMillisecond)->Iterations(3);

// The library's generalised inverse of the release as built, in the default precision.
void BM_LibraryPseudoInverseOfTheRelease(benchmark::State& state)
{
    const Tnummatrix& a = release();
    for (auto _ : state) {
        Tnummatrix x(a.usedcolumns, a.usedcolumns);
        Tsolvestatistics statistics;
        pseudoinverse(a, 0x08, x, statistics);
        benchmark::DoNotOptimize(x.usedrows);
    }
    state.counters["rows"] = a.usedrows;
    state.counters["columns"] = a.usedcolumns;
}
BENCHMARK(BM_LibraryPseudoInverseOfTheRelease)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

// bench/bench_pseudoinverse.cpp: the pseudo-inverse of a published database, the US LCI release
// of tests/data/calc (537 flows, 627 processes, rectangular): the whole solve of "Try both" as a
// result window asks for it (the normal inverse refused, the pseudo-inverse of the rescaled
// columns, the check of the demands), and the library's pseudo-inverse alone. Besides, random
// singular blocks of 450 to 2,000 processes stored as singles (each made from 2 to 4 others,
// with a loop that takes all it makes and a producer in the same proportions as another), which
// go to the sparse route, with the figures the estimate quotes for them beside the time and the
// peak memory they took.
#include "bench/matrixmarket.h"
#include "bench/measure.h"
#include "calc/projectinput.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/projectdata.h"
#include "numerics/pseudoinverse.h"
#include "numerics/spectral.h"
#include "toolkit/scoped.h"

#include <benchmark/benchmark.h>

#include <fstream>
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


void BM_SparseRouteOfRandomSingularBlocks(benchmark::State& state)
{
    using numerics::detail::CscBuilder;
    const auto n = static_cast<std::uint32_t>(state.range(0));
    std::uint64_t seed = 777 + n;
    const auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    std::vector<std::vector<std::pair<std::uint32_t, float>>> columns(n);
    for (std::uint32_t j = 0; j < n; ++j) {
        columns[j] = {{j, static_cast<float>(0.5 + next())}};
        const int inputs = 2 + static_cast<int>(next() * 3);
        for (int k = 0; k < inputs; ++k) {
            const auto i = static_cast<std::uint32_t>(next() * n);
            if (i != j) columns[j].push_back({i, static_cast<float>(-0.4 * next())});
        }
    }
    columns[n / 7] = {{n / 7, 1.0F}, {n / 2, -1.0F}};
    columns[n / 2] = {{n / 2, 1.0F}, {n / 7, -1.0F}};
    columns.push_back(columns[n / 3]);
    for (auto& [i, v] : columns.back()) v *= 2;
    CscBuilder builder(n, static_cast<std::int64_t>(columns.size()));
    for (std::size_t j = 0; j < columns.size(); ++j)
        for (const auto& [i, v] : columns[j]) builder.add(i, static_cast<std::int64_t>(j), v);
    const numerics::detail::CscMatrix a = builder.build();
    numerics::PseudoInverseAsked asked;
    asked.equilibrate = true;
    const numerics::PseudoInverseFigures quoted = numerics::PseudoInverse::estimate(a, asked, 0);
    std::uint32_t rank = 0;
    double added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream("/proc/self/clear_refs") << "5";
        const double before = statusmegabytes("VmRSS");
        state.ResumeTiming();
        numerics::PseudoInverse p;
        if (!p.decompose(a, asked)) state.SkipWithError("not decomposed");
        rank = p.rank();
        added = std::max(added, statusmegabytes("VmHWM") - before);
    }
    state.counters["processes"] = static_cast<double>(columns.size());
    state.counters["rank"] = rank;
    // What the estimate quotes beside what the work took (the peak it added to the process).
    state.counters["quoted_ms"] = quoted.seconds * 1000;
    state.counters["quoted_MB"] = quoted.bytes / 1048576;
    state.counters["added_MB"] = added;
}
BENCHMARK(BM_SparseRouteOfRandomSingularBlocks)->Arg(450)->Arg(600)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// bench/bench_calc.cpp: the calculation of a whole project, stage by stage, on the project of
// bench/benchproject.h. Each run dimensions,
// builds, solves (partial completeness for 20,000 processes, full for 2,000) and computes the
// five levels; the counters give the seconds of each stage, the memory after building the
// project and the peak of the process while calculating.
#include "bench/benchproject.h"
#include "calc/results.h"
#include "calc/trans.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace {

std::unique_ptr<Tprojectdata> buildproject(std::int64_t n)
{
    std::unique_ptr<Tprojectdata> project = buildbenchproject(n, false);
    project->completeness = n <= 2000;
    return project;
}

// Lets the peak below count from here: the project's own build is not the calculation's.
void resetpeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peakmegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void BM_CalculationStages(benchmark::State& state)
{
    const std::int64_t n = state.range(0);
    const std::unique_ptr<Tprojectdata> project = buildproject(n);
    using clock = std::chrono::steady_clock;
    const double projectmegabytes = peakmegabytes();
    resetpeak();
    double dimension = 0, technology = 0, solve = 0, stages = 0, levels = 0;
    for (auto _ : state) {
        trans->reset();
        auto t0 = clock::now();
        trans->dimension();
        auto t1 = clock::now();
        trans->buildtechnologymatrix();
        auto t2 = clock::now();
        results->solve(0);   // the system: rescaling and the inverse (or its demanded columns)
        auto t3 = clock::now();
        results->solve(1);   // B, Q, T, W are built by solve(0); this is the five levels
        auto t4 = clock::now();
        benchmark::DoNotOptimize(results->weightedindex);
        dimension += std::chrono::duration<double>(t1 - t0).count();
        technology += std::chrono::duration<double>(t2 - t1).count();
        stages += std::chrono::duration<double>(t3 - t2).count();
        levels += std::chrono::duration<double>(t4 - t3).count();
        solve += results->inversiontime;
        if (results->solved == 0) state.SkipWithError("not solved");
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["processes"] = static_cast<double>(trans->columns);
    state.counters["entries"] = static_cast<double>(trans->technologymatrix.countnonzero());
    state.counters["full"] = project->completeness ? 1 : 0;
    state.counters["dimension_s"] = dimension / runs;
    state.counters["buildA_s"] = technology / runs;
    state.counters["solve_s"] = solve / runs;
    state.counters["solve_and_B_Q_T_W_s"] = stages / runs;
    state.counters["levels_s"] = levels / runs;
    state.counters["project_MB"] = projectmegabytes;
    state.counters["calculation_peak_MB"] = peakmegabytes();
}
BENCHMARK(BM_CalculationStages)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

// bench/bench_calc.cpp: the calculation of a whole project, stage by stage, on the project of
// bench/benchproject.h, against the plain program of bench/plainreference.h. Each run
// dimensions, builds, solves (partial completeness; full for 2,000 processes) and computes the
// five levels. BM_CalculationAgainstPlain interleaves one plain run and one run of the project
// and gives the medians and their ratio; the other two give the stages and the peak memory of
// each alone (run each in a process of its own, with --benchmark_filter, for the peaks).
// Larger systems: python3 gen_system.py N /tmp/sysN, then link sysN_A.mtx and sysN_B.mtx as
// techNk.mtx and intervNk.mtx into a folder that KAVLA_BENCH_DATA names (with the others).
#include "bench/benchproject.h"
#include "bench/measure.h"
#include "bench/plainreference.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/projectreader.h"
#include "model/projectwriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<Tprojectdata> buildproject(std::int64_t n)
{
    std::unique_ptr<Tprojectdata> project = buildbenchproject(n, false);
    project->completeness = n <= 2000;
    return project;
}

// Lets the peak below count from here.
void resetpeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// The whole calculation as a window asks for it after a change of the project.
void calculate()
{
    trans->reset();
    results->solve(1);
    benchmark::DoNotOptimize(results->weightedindex);
}

void BM_CalculationAgainstPlain(benchmark::State& state)
{
    const std::int64_t n = state.range(0);
    const plain::System system = plain::readsystem(n);
    const std::unique_ptr<Tprojectdata> project = buildproject(n);
    std::vector<double> plaintimes, projecttimes;
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        benchmark::DoNotOptimize(plain::calculation(system));
        plaintimes.push_back(seconds(t0));
        t0 = Clock::now();
        calculate();
        projecttimes.push_back(seconds(t0));
        if (results->solved == 0) state.SkipWithError("not solved");
    }
    state.counters["processes"] = static_cast<double>(trans->columns);
    state.counters["plain_s"] = median(plaintimes);
    state.counters["project_s"] = median(projecttimes);
    state.counters["ratio"] = median(projecttimes) / median(plaintimes);
}
BENCHMARK(BM_CalculationAgainstPlain)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_CalculationAgainstPlain)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Bytes the allocator hands out now. Blocks above its mapping threshold (large lists, at first)
// are mapped apart from the heap: they count too, or the figure depends on what ran before.
double heapmegabytes()
{
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// The project as a user has it: saved and opened again (its data then as the reader keeps it).
std::unique_ptr<Tprojectdata> reopened(std::unique_ptr<Tprojectdata> project)
{
    const std::string file = "/tmp/kavla-bench-stages.lca";
    writeproject(file, false, nullptr, "2.5");
    const bool completeness = project->completeness;
    project.reset();
    project = std::make_unique<Tprojectdata>();
    readproject(file, false);
    std::remove(file.c_str());
    project->completeness = completeness;
    return project;
}

// Second argument 1: the project saved and opened again first.
void BM_CalculationStages(benchmark::State& state)
{
    const std::int64_t n = state.range(0);
    double before = heapmegabytes();
    std::unique_ptr<Tprojectdata> project = buildproject(n);
    if (state.range(1) != 0) {
        project = reopened(std::move(project));
        before = 0;
    }
    const double listmegabytes = heapmegabytes() - before;
    malloc_trim(0);
    const double projectmegabytes = statusmegabytes("VmRSS");
    resetpeak();
    double dimension = 0, technology = 0, solve = 0, stages = 0, levels = 0;
    for (auto _ : state) {
        trans->reset();
        Clock::time_point t = Clock::now();
        trans->dimension();
        dimension += seconds(t);
        t = Clock::now();
        trans->buildtechnologymatrix();
        technology += seconds(t);
        t = Clock::now();
        results->solve(0);   // the system: rescaling and the inverse (or its demanded columns)
        stages += seconds(t);
        t = Clock::now();
        results->solve(1);   // B, Q, T, W are built by solve(0); this is the five levels
        levels += seconds(t);
        benchmark::DoNotOptimize(results->weightedindex);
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
    state.counters["lists_MB"] = listmegabytes;   // the project in the model's lists
    state.counters["project_MB"] = projectmegabytes;
    state.counters["calculation_peak_MB"] = statusmegabytes("VmHWM");
}
BENCHMARK(BM_CalculationStages)
    ->Args({2000, 0})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Args({200000, 0})
    ->Args({200000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The project of bench/benchproject.h in the model's lists: the heap it holds, with (second
// argument 1) or without a lognormal spread on every entry (the distribution and uncertainty
// companions then hold as many entries as the values), as built through the lists and as
// opened from its project file (third argument 1), then after one calculation.
void BM_ProjectInMemory(benchmark::State& state)
{
    double built = 0, opened = 0, calculated = 0;
    for (auto _ : state) {
        double before = heapmegabytes();
        std::unique_ptr<Tprojectdata> project = buildbenchproject(state.range(0), state.range(1) != 0);
        built = heapmegabytes() - before;
        if (state.range(2) != 0) {
            const std::string file = "/tmp/kavla-bench-inmemory.lca";
            writeproject(file, false, nullptr, "2.5");
            project.reset();
            before = heapmegabytes();
            project = std::make_unique<Tprojectdata>();
            readproject(file, false);
            opened = heapmegabytes() - before;
            std::remove(file.c_str());
        }
        results->solve(1);
        calculated = heapmegabytes() - before;
        state.counters["entries"] = static_cast<double>(processdata->tmatrix.countnonzero() + processdata->imatrix.countnonzero());
        state.counters["spread_entries"] = static_cast<double>(processdata->tmatrixdistr.entrycount + processdata->imatrixunc.countnonzero());
    }
    state.counters["built_MB"] = built;
    state.counters["opened_MB"] = opened;
    state.counters["with_calculation_MB"] = calculated;
}
BENCHMARK(BM_ProjectInMemory)->Args({20000, 0, 1})->Args({20000, 1, 1})->Unit(benchmark::kMillisecond)->Iterations(1);

// The plain program alone, for its peak memory beside the project's.
void BM_PlainCalculation(benchmark::State& state)
{
    const plain::System system = plain::readsystem(state.range(0));
    const double inputmegabytes = statusmegabytes("VmRSS");
    resetpeak();
    for (auto _ : state) benchmark::DoNotOptimize(plain::calculation(system));
    state.counters["input_MB"] = inputmegabytes;
    state.counters["calculation_peak_MB"] = statusmegabytes("VmHWM");
}
BENCHMARK(BM_PlainCalculation)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole inverse at 2,000 processes (full completeness) against the LU solving every column,
// both of A with standardised columns (the project's default; argument 1) or of A as it is (0).
void BM_FullCompletenessAgainstPlain(benchmark::State& state)
{
    const std::int64_t n = state.range(0);
    const bool rescale = state.range(1) != 0;
    const plain::System system = plain::readsystem(n);
    const std::unique_ptr<Tprojectdata> project = buildproject(n);
    project->completeness = true;
    project->rescaling = rescale ? 1 : 0;
    std::vector<double> plaintimes, projecttimes;
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        benchmark::DoNotOptimize(plain::fullinverse(system, rescale));
        plaintimes.push_back(seconds(t0));
        t0 = Clock::now();
        calculate();
        projecttimes.push_back(seconds(t0));
        if (results->solved == 0 || !results->fullinverse) state.SkipWithError("not inverted");
    }
    state.counters["processes"] = static_cast<double>(trans->columns);
    state.counters["plain_s"] = median(plaintimes);
    state.counters["project_s"] = median(projecttimes);
    state.counters["ratio"] = median(projecttimes) / median(plaintimes);
}
BENCHMARK(BM_FullCompletenessAgainstPlain)->Args({2000, 1})->Args({2000, 0})->Unit(benchmark::kMillisecond)->Iterations(7);

// Seconds that `work` takes in a fresh child process, where every page it allocates is new.
template <class Work> double inchild(Work work)
{
    int channel[2];
    if (pipe(channel) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        const Clock::time_point t = Clock::now();
        work();
        const double elapsed = seconds(t);
        const ssize_t written = write(channel[1], &elapsed, sizeof elapsed);
        _exit(written == sizeof elapsed ? 0 : 1);
    }
    double elapsed = -1;
    if (child > 0) {
        if (read(channel[0], &elapsed, sizeof elapsed) != sizeof elapsed) elapsed = -1;
        waitpid(child, nullptr, 0);
    }
    close(channel[0]);
    close(channel[1]);
    return elapsed;
}

// The first factorisation in a fresh process: the project's solve of the built system (scaling,
// compressed columns, factorisation, the demanded column) against the plain one from triplets.
void BM_FirstFactorisationAgainstPlain(benchmark::State& state)
{
    const std::int64_t n = state.range(0);
    const plain::System system = plain::readsystem(n);
    const std::unique_ptr<Tprojectdata> project = buildproject(n);
    trans->reset();
    trans->dimension();
    trans->buildtechnologymatrix();
    std::vector<double> plaintimes, projecttimes;
    for (auto _ : state) {
        plaintimes.push_back(inchild([&] { benchmark::DoNotOptimize(plain::firstfactorisation(system)); }));
        projecttimes.push_back(inchild([] { results->solvesystem(false); }));
    }
    state.counters["processes"] = static_cast<double>(trans->columns);
    state.counters["plain_s"] = median(plaintimes);
    state.counters["project_s"] = median(projecttimes);
    state.counters["ratio"] = median(projecttimes) / median(plaintimes);
}
BENCHMARK(BM_FirstFactorisationAgainstPlain)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

BENCHMARK_MAIN();

// bench/bench_sensitivity.cpp: the key issue, perturbation and discernibility calculations on
// the analysis project (bench/analysisproject.h, tech20k with a 5 % normal spread on A and B,
// ten alternatives, ten categories). The engine's solve comes first, outside the timed loop, as
// the window's refresh does it; the variance stores are built once before, as the first
// Calculate leaves them for the next.
#include "bench/analysisproject.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "numerics/random.h"
#include "uncertainty/discernibility.h"
#include "uncertainty/keyissue.h"
#include "uncertainty/perturbation.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <set>

namespace {

Tprojectdata& project()
{
    static const std::unique_ptr<Tprojectdata> built = [] {
        std::unique_ptr<Tprojectdata> p = buildanalysisproject();
        p->completeness = false;
        results->solve(1);
        trans->buildtechnologyvariance();
        trans->buildinterventionvariance();
        trans->buildcharacterisationvariance();
        trans->buildtotalsvariance();
        trans->buildnormalisationvariance();
        trans->buildweightsvariance();
        return p;
    }();
    return *built;
}

void sizes(benchmark::State& state)
{
    state.counters["processes"] = trans->columns;
    state.counters["envflows"] = trans->input.environmentalflows;
    state.counters["entries_A"] = trans->technologymatrix.countnonzero();
    state.counters["entries_B"] = trans->interventionmatrix.countnonzero();
}

ItemFacts plainfacts(char kind, std::int32_t item)
{
    ItemFacts f;
    f.label = std::string("[") + kind + std::to_string(item) + "]";
    f.displayname = f.label;
    return f;
}

// Arguments: level, grouping (0 neither box, 1 flows, 2 processes, 3 both).
void BM_KeyIssue(benchmark::State& state)
{
    project();
    KeyIssueChoice c;
    c.level = static_cast<int>(state.range(0));
    c.alternative = 1;
    c.item = 1;
    c.flows = (state.range(1) & 1) != 0;
    c.processes = (state.range(1) & 2) != 0;
    KeyIssueTable table;
    for (auto _ : state) {
        table = calculatekeyissues(c, plainfacts);
        if (table.end != KeyIssueEnd::done) state.SkipWithError("not done");
    }
    sizes(state);
    state.counters["rows"] = table.datarows;
}
BENCHMARK(BM_KeyIssue)
    ->Args({1, 3})
    ->Args({2, 3})
    ->Args({3, 1})
    ->Args({5, 0})
    ->Args({5, 3})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// Arguments: level, matrix code, limit in tenths; analytical.
void BM_PerturbationAnalytical(benchmark::State& state)
{
    project();
    PerturbationChoice c;
    c.level = static_cast<int>(state.range(0));
    c.code = static_cast<int>(state.range(1));
    c.alternative = 1;
    c.item = 1;
    c.settings.suppress = static_cast<int>(state.range(2));
    Multipliers m;
    for (auto _ : state)
        if (calculatemultipliers(c, m) != PerturbationEnd::done) state.SkipWithError("not done");
    sizes(state);
    state.counters["listed"] = static_cast<double>(m.listrows());
    // With the limit 0 the zeros are made on demand: the last row of the list costs a search.
    if (m.listrows() > 0) benchmark::DoNotOptimize(m.listrow(m.listrows() - 1));
}
BENCHMARK(BM_PerturbationAnalytical)
    ->Args({2, 1, 5})
    ->Args({2, 1, 0})
    ->Args({2, 2, 5})
    ->Args({5, 1, 5})
    ->Args({5, 3, 5})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// Numerically every entry of a row of A needs the row's column of the inverse: one solve per
// row holding a multiplier other than 0, no factorisation.
void BM_PerturbationNumericalTechnology(benchmark::State& state)
{
    project();
    PerturbationChoice c;
    c.level = 2;
    c.code = 1;
    c.alternative = 1;
    c.item = 1;
    c.settings.analytical = false;
    Multipliers m;
    for (auto _ : state)
        if (calculatemultipliers(c, m) != PerturbationEnd::done) state.SkipWithError("not done");
    sizes(state);
    state.counters["listed"] = static_cast<double>(m.listrows());
    // The rows that needed a solve: those holding a multiplier other than 0.
    c.settings.analytical = true;
    c.settings.suppress = 0;
    calculatemultipliers(c, m);
    std::set<std::uint32_t> rows;
    for (std::uint64_t r = 0; r < m.listrows() && m.listrow(r).m != 0; ++r) rows.insert(m.listrow(r).row);
    state.counters["rows_solved"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_PerturbationNumericalTechnology)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Argument: runs. The runs of all ten alternatives, then the pairwise table.
void BM_Discernibility(benchmark::State& state)
{
    project();
    seedrandom(1);
    DiscernibilityKey key;
    key.level = 2;
    key.item = 1;
    key.rank = true;
    key.runs = static_cast<std::uint32_t>(state.range(0));
    DiscernibilityRuns runs;
    for (auto _ : state) {
        if (runs.draw(key) != PropagationEnd::done) state.SkipWithError("not done");
        GridData g = discernibilityheadings(DiscernibilityTable::D, discernibilityfacts(2, 1, plainfacts), {});
        tabulatediscernibility(g, DiscernibilityTable::D, runs.runs, false, true);
        benchmark::DoNotOptimize(g.Cells[1][2]);
    }
    results->solve(1);
    sizes(state);
    state.counters["alternatives"] = trans->activealternatives;
    state.counters["runs_per_s"] =
        benchmark::Counter(static_cast<double>(key.runs) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Discernibility)->Arg(20)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

// bench/bench_structural.cpp: the pages of the structural analysis on the analysis project of
// 20,000 processes and 2,000 environmental flows: the sparsity plot of A, the intensity matrix
// from one transposed solve per flow, the covariance and principal components of the 2,000
// flows, the stability of A by the sparse route, the functional links of one process, the first
// levels of the dependency tree and the flow chart of one alternative.
#include "analysis/dependencytree.h"
#include "analysis/flowchartpage.h"
#include "analysis/structural.h"
#include "analysis/structuralmath.h"
#include "bench/analysisproject.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "toolkit/flowchart.h"
#include "toolkit/recordingcanvas.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// The project, solved for the system once, shared by every benchmark of the run.
struct Solved {
    std::unique_ptr<Tprojectdata> project = buildanalysisproject();
    Solved()
    {
        trans->dimension();
        results->solve(1);
    }
};

Solved& solved()
{
    static Solved s;
    return s;
}

const ColumnTable& intensity()
{
    static const ColumnTable z = [] {
        solved();
        ColumnTable t;
        buildtransposedintensity(t);
        return t;
    }();
    return z;
}

const SquareTable& covariance()
{
    static const SquareTable c = [] {
        SquareTable t;
        covarianceof(intensity(), t);
        return t;
    }();
    return c;
}

// Argument 1: A is built anew first, as for a system that was never calculated.
void BM_SparsityOfA(benchmark::State& state)
{
    solved();
    std::size_t calls = 0;
    std::uint64_t entries = 0;
    for (auto _ : state) {
        if (state.range(0) == 1) {
            trans->dimension();
            trans->buildtechnologymatrix();
        }
        const SparsitySource a = sparsityof(trans->technologymatrix, sparsityaxes(SparsityMatrix::technology));
        RecordingCanvas canvas(800, 600);
        drawsparsity(canvas, a, true);
        calls = canvas.calls.size();
        entries = a.nonzero;
        benchmark::DoNotOptimize(calls);
    }
    // Dimensioning anew dropped the solution the later benchmarks of the run share.
    if (state.range(0) == 1) results->solve(1);
    state.counters["rows"] = trans->rows;
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["drawcalls"] = static_cast<double>(calls);
}
BENCHMARK(BM_SparsityOfA)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TransposedIntensity(benchmark::State& state)
{
    solved();
    ColumnTable z;
    for (auto _ : state) {
        buildtransposedintensity(z);
        benchmark::DoNotOptimize(z.values.data());
    }
    state.counters["rows"] = z.rows;
    state.counters["flows"] = z.columns;
    state.counters["density"] = z.density();
}
BENCHMARK(BM_TransposedIntensity)->Unit(benchmark::kSecond)->Iterations(1);

void BM_Covariance(benchmark::State& state)
{
    const ColumnTable& z = intensity();
    SquareTable c;
    for (auto _ : state) {
        covarianceof(z, c);
        benchmark::DoNotOptimize(c.values.data());
    }
    state.counters["observations"] = z.rows;
    state.counters["flows"] = z.columns;
}
BENCHMARK(BM_Covariance)->Unit(benchmark::kSecond)->Iterations(1);

void BM_PrincipalComponents(benchmark::State& state)
{
    const SquareTable& c = covariance();
    Components p;
    for (auto _ : state) {
        principalcomponents(c, p);
        benchmark::DoNotOptimize(p.values.data());
    }
    state.counters["flows"] = c.n;
}
BENCHMARK(BM_PrincipalComponents)->Unit(benchmark::kSecond)->Iterations(1);

void BM_StabilitySparse(benchmark::State& state)
{
    solved();
    StabilityValues v;
    for (auto _ : state) {
        v = sparsestability(trans->technologymatrix);
        benchmark::DoNotOptimize(v);
    }
    state.counters["processes"] = trans->columns;
    state.counters["conditionL1"] = v.conditions ? v.conditions->norm1 : -1;
    state.counters["spectralradius"] = v.spectralradius ? *v.spectralradius : -1;
}
BENCHMARK(BM_StabilitySparse)->Unit(benchmark::kSecond)->Iterations(1);

void BM_FunctionalLinks(benchmark::State& state)
{
    solved();
    const std::uint32_t column = 10001;
    const LinkFlows flows = linkflowsof(column);
    LinksTable t;
    for (auto _ : state) {
        t = functionallinks(1, column, flows.rows.front(), 0);
        benchmark::DoNotOptimize(t.grid.RowCount());
    }
    state.counters["partners"] = t.partners;
}
BENCHMARK(BM_FunctionalLinks)->Unit(benchmark::kMillisecond);

void BM_DependencyTreeThreeLevels(benchmark::State& state)
{
    solved();
    trans->setfinaldemand(1);
    std::uint64_t nodes = 0;
    for (auto _ : state) {
        DependencyTree tree("alternative 1", true, 6);
        // The root, its flows and suppliers, and every node below the first supplier.
        for (const auto& group : tree.children(tree.root()))
            for (const auto& row : tree.children(*group))
                for (const auto& column : tree.children(*row))
                    for (const auto& side : tree.children(*column))
                        for (const auto& next : tree.children(*side)) tree.children(*next);
        nodes = tree.nodecount();
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_DependencyTreeThreeLevels)->Unit(benchmark::kMillisecond);

void BM_FlowchartOfAnAlternative(benchmark::State& state)
{
    solved();
    const FlowchartColours colours = FlowchartColours::forlists(processes->count, economicflows->count, 5);
    const ChartSystem system = calculatedsystem(colours);
    RecordingCanvas canvas(800, 600);
    Tflowchart chart(canvas);
    std::vector<std::uint32_t> boxes;
    for (auto _ : state) {
        chart.clear();
        buildflowchart(chart, system, boxes);
        benchmark::DoNotOptimize(chart.boxcount());
    }
    state.counters["boxes"] = chart.boxcount();
    state.counters["connections"] = chart.connectioncount();
}
BENCHMARK(BM_FlowchartOfAnAlternative)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

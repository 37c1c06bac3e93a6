// bench/bench_flowchart.cpp: the greedy layout of a flow chart as the structural analysis
// calls it, after the grid layout, on charts of product systems of growing size.
#include "toolkit/flowchart.h"
#include "toolkit/recordingcanvas.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Each process supplies the next one and, as in a real system, a few others further on.
void buildchart(Tflowchart& chart, std::uint32_t boxes)
{
    for (std::uint32_t i = 1; i <= boxes; ++i) chart.addbox("process " + std::to_string(i), colourblack);
    for (std::uint32_t i = 1; i < boxes; ++i) {
        chart.addconnection(i, i + 1, "flow", colourblack);
        chart.addconnection(i, (i * 7) % boxes + 1, "flow", colourblack);
        if (i % 3 == 0) chart.addconnection(i, (i * 13) % boxes + 1, "flow", colourblack);
    }
}

void BM_OptimizeLayout(benchmark::State& state)
{
    RecordingCanvas canvas(800, 600);
    Tflowchart chart(canvas);
    buildchart(chart, std::uint32_t(state.range(0)));
    for (auto _ : state) {
        chart.gridlayout();   // the same start for every run; linear, a trifle beside the layout
        chart.optimizelayout();
        benchmark::DoNotOptimize(chart.boxlist.data());
    }
    state.counters["boxes"] = double(chart.boxcount());
    state.counters["connections"] = double(chart.connectioncount());
}
BENCHMARK(BM_OptimizeLayout)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_TreeLayout(benchmark::State& state)
{
    RecordingCanvas canvas(800, 600);
    Tflowchart chart(canvas);
    buildchart(chart, std::uint32_t(state.range(0)));
    for (auto _ : state) {
        chart.treelayout(chart.boxcount() / 2);
        benchmark::DoNotOptimize(chart.boxlist.data());
    }
    state.counters["boxes"] = double(chart.boxcount());
    state.counters["connections"] = double(chart.connectioncount());
}
BENCHMARK(BM_TreeLayout)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// bench/bench_griddata.cpp: sorting a result table by a column, as a double click on its
// header does, on tables of 2,000 and 20,000 processes.
#include "toolkit/griddata.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {
GridData resulttable(int rows)
{
    GridData grid(4, rows + 1);
    std::mt19937 random(42);
    std::uniform_real_distribution<double> value(-1e6, 1e6);
    for (int r = 1; r <= rows; ++r) {
        grid.Cells[0][r] = "[P" + std::to_string(r) + "]";
        grid.Cells[1][r] = "process " + std::to_string(random() % 100000);
        grid.Cells[2][r] = std::to_string(value(random));
        grid.Cells[3][r] = "kg";
    }
    return grid;
}
}  // namespace

static void BM_SortGridNumeric(benchmark::State& state)
{
    const GridData table = resulttable(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        GridData grid = table;
        state.ResumeTiming();
        sortgrid(grid, 2, sortflag::numeric | sortflag::descending);
        benchmark::DoNotOptimize(grid.Cells(2, 1).data());
    }
    state.counters["rows"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_SortGridNumeric)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

static void BM_SortGridText(benchmark::State& state)
{
    const GridData table = resulttable(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        GridData grid = table;
        state.ResumeTiming();
        sortgrid(grid, 1, sortflag::ignorecase);
        benchmark::DoNotOptimize(grid.Cells(1, 1).data());
    }
    state.counters["rows"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_SortGridText)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

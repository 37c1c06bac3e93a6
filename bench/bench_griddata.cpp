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


// Times the sort alone: every run starts from the unsorted table.
void sorttable(benchmark::State& state, int column, int flags)
{
    const GridData table = resulttable(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        GridData grid = table;
        state.ResumeTiming();
        sortgrid(grid, column, flags);
        benchmark::DoNotOptimize(grid.Cells(column, 1).data());
    }
    state.counters["rows"] = static_cast<double>(state.range(0));
}
}  // namespace

static void BM_SortGridNumeric(benchmark::State& state)
{
    sorttable(state, 2, sortflag::numeric | sortflag::descending);
}
BENCHMARK(BM_SortGridNumeric)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

static void BM_SortGridText(benchmark::State& state) { sorttable(state, 1, sortflag::ignorecase); }
BENCHMARK(BM_SortGridText)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

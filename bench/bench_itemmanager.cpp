// bench/bench_itemmanager.cpp: the item manager's grids on the tech20k project: the economic-flow
// and process grids with every detail and connection column, the transformed economic-flow view
// with its alternative columns, and the sort of 20,000 rows by name.
#include "bench/benchproject.h"
#include "calc/trans.h"
#include "shell/itemmanagergrid.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

ItemView fullview(ItemKind kind, bool transformed = false)
{
    ItemView view;
    view.kind = kind;
    view.details = true;
    view.connections = true;
    view.transformed = transformed;
    return view;
}

// Names of mixed letter case that sort differently from the list's order.
void namedflows()
{
    for (std::int32_t i = 1; i <= economicflows->count; ++i) {
        const std::uint32_t h = static_cast<std::uint32_t>(i) * 2654435761U;
        economicflows->items[static_cast<std::size_t>(i - 1)].name =
            ((h & 1U) != 0 ? "Steel " : "steel ") + std::to_string(h % 100000U);
    }
}

void BM_ItemGrid(benchmark::State& state, ItemKind kind, bool transformed)
{
    const auto project = buildbenchproject(state.range(0), false);
    // Every alternative demands one product: the transformed view computes each demand.
    for (std::int32_t a = 2; a <= 10; ++a) {
        alternatives->insertitem(a);
        alternativedata->fmatrix.setelement(static_cast<std::uint32_t>(a * 100), static_cast<std::uint32_t>(a), 1);
    }
    ItemGrid grid;
    builditemgrid(fullview(kind, transformed), GridWidths{});   // the calculation's stages once
    for (auto _ : state) {
        grid = builditemgrid(fullview(kind, transformed), GridWidths{});
        benchmark::DoNotOptimize(grid.grid.Cells(0, 1).data());
    }
    state.counters["rows"] = grid.shown;
    state.counters["columns"] = grid.grid.ColCount();
}
BENCHMARK_CAPTURE(BM_ItemGrid, economicflows, ItemKind::economicflows, false)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ItemGrid, processes, ItemKind::processes, false)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ItemGrid, transformedflows, ItemKind::economicflows, true)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_SortItemRows(benchmark::State& state)
{
    const auto project = buildbenchproject(state.range(0), false);
    namedflows();
    ItemView view;
    view.kind = ItemKind::economicflows;
    view.details = true;
    const ItemGrid unsorted = builditemgrid(view, GridWidths{});
    for (auto _ : state) {
        state.PauseTiming();
        GridData grid = unsorted.grid;
        state.ResumeTiming();
        sortgrid(grid, 1, sortflag::ignorecase);
        benchmark::DoNotOptimize(grid.Cells(0, 1).data());
    }
    state.counters["rows"] = unsorted.shown;
}
BENCHMARK(BM_SortItemRows)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// bench/bench_itemmanagerwindow.cpp: the item manager's refresh on the tech20k project with
// every detail and connection column: the grid built, handed to the grid's model and its columns
// measured, offscreen.
#include "bench/benchproject.h"
#include "shell/manageitemsform.h"
#include "toolkit/stringgrid.h"

#include <QApplication>

#include <benchmark/benchmark.h>

static void BM_ItemManagerRefresh(benchmark::State& state)
{
    const auto project = buildbenchproject(state.range(0), false);
    TManageItemsForm form;
    form.ItemDetailsMenuItemClick();
    if (!programsettings->fulldetails) form.ConnectionDetailsMenuItemClick();
    form.KindMenuItemClick(ItemKind::processes);
    form.show();
    QApplication::processEvents();
    for (auto _ : state) {
        form.FormClick();
        QApplication::processEvents();
        benchmark::DoNotOptimize(form.ItemsGrid);
    }
    state.counters["rows"] = form.ItemsGrid->griddata().RowCount() - 1;
    state.counters["columns"] = form.ItemsGrid->griddata().ColCount();
}
BENCHMARK(BM_ItemManagerRefresh)->Arg(20000)->Unit(benchmark::kMillisecond);

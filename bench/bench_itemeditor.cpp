// bench/bench_itemeditor.cpp: the item editor and the Connections window on the benchmark project,
// offscreen: a keystroke in a process's name (the name stored, the editor and the main window
// refreshed), the result view "All processes" opened and moved to one column and one stage, and
// the Connections window opened at depth 6.
#include "bench/benchproject.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "editors/connectionsform.h"
#include "editors/dataform.h"
#include "shell/kavlaform.h"
#include "toolkit/scoped.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>

#include <benchmark/benchmark.h>

// A key pressed and released in the widget, as the user types it.
static void typekey(QWidget* widget, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

static void BM_NameKeystroke(benchmark::State& state)
{
    const auto project = buildbenchproject(state.range(0), false);
    std::unique_ptr<TKAVLAForm> main;
    {
        // A benchmark has no user to answer the first-run question.
        const ScopedValue noquestion(programsettings->clientedition, true);
        main = std::make_unique<TKAVLAForm>();
    }
    main->FormClick();
    TDataForm form(main.get());
    form.kind = 'P';
    form.processindex = processes->count / 2;
    form.FormClick();
    form.screenshot();
    form.NameEdit->setFocus();
    form.NameEdit->end(false);
    const std::string name = processes->items[form.processindex - 1].name;
    bool add = true;
    for (auto _ : state) {
        // One character typed, then taken back: each is one keystroke.
        if (add)
            typekey(form.NameEdit, Qt::Key_X, QStringLiteral("x"));
        else
            typekey(form.NameEdit, Qt::Key_Backspace, QString());
        add = !add;
    }
    if (processes->items[form.processindex - 1].name.rfind(name, 0) != 0) state.SkipWithError("the name was not typed");
    state.counters["processes"] = processes->count;
}
BENCHMARK(BM_NameKeystroke)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

namespace {

std::unique_ptr<Tprojectdata> solvedbenchproject(std::int64_t n)
{
    auto project = buildbenchproject(n, false);
    results->solve(1);
    results->computesupply();
    return project;
}

}  // namespace

static void BM_OpenAllProcessesView(benchmark::State& state)
{
    const auto project = solvedbenchproject(state.range(0));
    for (auto _ : state) {
        TDataForm form;
        form.kind = '2';
        form.alternativeindex = 1;
        form.screenshot();   // shown: the columns listed, the emissions of the whole system built
        benchmark::DoNotOptimize(form.EnvironmentalEmissionsStringGrid);
    }
    state.counters["columns"] = trans->columns;
}
BENCHMARK(BM_OpenAllProcessesView)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

static void BM_ResultViewOneColumnOrStage(benchmark::State& state)
{
    const auto project = solvedbenchproject(state.range(0));
    TDataForm form;
    form.kind = state.range(1) == 0 ? '2' : '3';
    form.alternativeindex = 1;
    form.screenshot();
    for (auto _ : state) {
        // Column n/2 of the process view, or stage "-" that holds every column.
        form.ItemComboBoxChange(state.range(1) == 0 ? static_cast<int>(trans->columns / 2) : 1);
        form.ItemComboBoxChange(0);
    }
    state.counters["columns"] = trans->columns;
}
BENCHMARK(BM_ResultViewOneColumnOrStage)
    ->ArgsProduct({{20000}, {0, 1}})
    ->ArgNames({"n", "stage"})
    ->Unit(benchmark::kMillisecond);

static void BM_OpenConnectionsDepth6(benchmark::State& state)
{
    const auto project = buildbenchproject(state.range(0), false);
    for (auto _ : state) {
        TConnectionsForm form;
        form.process = processes->count / 2;
        {
            const QSignalBlocker quiet(form.OrdersSpinEdit);
            form.OrdersSpinEdit->setValue(6);
        }
        form.screenshot();
        benchmark::DoNotOptimize(form.TreeView);
    }
    state.counters["processes"] = processes->count;
}
BENCHMARK(BM_OpenConnectionsDepth6)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// bench/bench_matrixviewer.cpp: the matrix viewer on the benchmark project: opening the
// technology view in its window (with the memory it takes beyond the project), one screenful of
// cells, Auto width, and Clear of the whole matrix, which visit only the stored entries.
#include "bench/benchproject.h"
#include "editors/matrixviewer.h"
#include "editors/matrixviewerform.h"

#include <QApplication>
#include <QFontMetrics>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

// Resident memory of the process in megabytes.
double residentmegabytes()
{
    // The second field of statm is the resident size, counted in pages, so it is multiplied by the
    // page size; the first field is read only to get past it. If the file cannot be opened both
    // values stay 0 and the result is 0.
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace

static void BM_OpenTechnologyView(benchmark::State& state)
{
    const auto project = buildbenchproject(state.range(0), false);
    // Measured once the project is built, so that the difference taken in the loop leaves the
    // project's own memory out.
    const double before = residentmegabytes();
    double extra = 0;
    for (auto _ : state) {
        TMatrixViewerForm form;
        form.show();
        QApplication::processEvents();
        // Read while the window still exists, since its destructor runs at the end of each pass.
        // The largest difference of the passes is kept, and the start at 0 keeps a negative one
        // out.
        extra = std::max(extra, residentmegabytes() - before);
        benchmark::DoNotOptimize(form.MatrixStringGrid);
    }
    // The cast comes before the product, so the multiplication is done in floating point and
    // cannot overflow an integer.
    state.counters["cells"] = double(economicflows->count) * processes->count;
    state.counters["extraMB"] = extra;
}
BENCHMARK(BM_OpenTechnologyView)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

static void BM_ScreenfulOfCells(benchmark::State& state)
{
    const auto project = buildbenchproject(state.range(0), false);
    const MatrixView view(MatrixViewOptions{});
    // 40 rows of 15 columns around the middle of the matrix, headings included.
    const int top = view.gridrows() / 2;
    const int left = view.gridcols() / 2;
    for (auto _ : state) {
        std::size_t length = 0;
        for (int r = top; r < top + 40; ++r) {
            // The row's heading in column 0 is fetched as well as its 15 cells, which gives the 40
            // * 16 = 640 cells of the counter. The arguments of gridcell are column first, then
            // row.
            length += view.gridcell(0, r).size();
            for (int c = left; c < left + 15; ++c) length += view.gridcell(c, r).size();
        }
        benchmark::DoNotOptimize(length);
    }
    state.counters["cells"] = 40 * 16;
}
BENCHMARK(BM_ScreenfulOfCells)->Arg(20000)->Unit(benchmark::kMicrosecond);

static void BM_AutoWidth(benchmark::State& state)
{
    const auto project = buildbenchproject(state.range(0), false);
    const MatrixView view(MatrixViewOptions{});
    const QFontMetrics font(QApplication::font());
    for (auto _ : state) {
        const std::vector<int> widths =
            autocolumnwidths(view, [&font](const std::string& text) { return font.horizontalAdvance(QString::fromStdString(text)); });
        benchmark::DoNotOptimize(widths.data());
    }
    state.counters["entries"] = double(processdata->tmatrix.countnonzero());
}
BENCHMARK(BM_AutoWidth)->Arg(20000)->Unit(benchmark::kMillisecond);

static void BM_CopyBlock(benchmark::State& state)
{
    const auto project = buildbenchproject(state.range(0), false);
    const MatrixView view(MatrixViewOptions{});
    // 500 full rows: the ten million cells above which Copy asks first.
    const ViewSelection block{1, 500, 1, view.columns()};
    std::size_t length = 0;
    for (auto _ : state) {
        length = copytext(view, block).size();
        benchmark::DoNotOptimize(length);
    }
    state.counters["cells"] = double(block.rows()) * block.columns();
    state.counters["MB"] = double(length) / (1024.0 * 1024.0);
}
BENCHMARK(BM_CopyBlock)->Arg(20000)->Unit(benchmark::kMillisecond);

static void BM_ClearWholeMatrix(benchmark::State& state)
{
    double entries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Clearing empties the matrix, so each pass needs a new project, built with the clock
        // stopped.
        auto project = buildbenchproject(state.range(0), false);
        const MatrixView view(MatrixViewOptions{});
        // Counted before the clear, and kept outside the loop because the project is gone when the
        // counter is set.
        entries = double(processdata->tmatrix.countnonzero());
        state.ResumeTiming();
        benchmark::DoNotOptimize(clearselection(view, {1, view.rows(), 1, view.columns()}));
        state.PauseTiming();
        // Released here rather than at the end of the scope, so that freeing the project is not
        // timed.
        project.reset();
        state.ResumeTiming();
    }
    state.counters["entries"] = entries;
}
// The number of passes is fixed because paused time does not count towards the library's minimum
// time: left to itself it could choose many passes, each with an untimed rebuild of the project.
BENCHMARK(BM_ClearWholeMatrix)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond);

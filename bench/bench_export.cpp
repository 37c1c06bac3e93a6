// bench/bench_export.cpp: the exports of the tech20k project. The process matrix (economic and
// environmental rows by 20,000 processes, about 1 GB of text) streamed into a file, with the
// growth of the peak memory while it is written; its preview opened in a grid window
// offscreen (table, preview, window shown); the whole project as hypertext with frames; every
// process and environmental flow as one EcoSpold 1 document.
#include "bench/benchproject.h"
#include "exchange/ecospoldwriter.h"
#include "exchange/htmlexport.h"
#include "exchange/tabexport.h"
#include "toolkit/dialogs.h"
#include "toolkit/stringgrid.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The process id in the name keeps the files of parallel runs apart.
std::filesystem::path benchfile(const std::string& name)
{
    return std::filesystem::temp_directory_path() / ("kavla-bench-" + std::to_string(::getpid()) + "-" + name);
}

// The peak is a high-water mark of the whole process and never falls, so only differences between
// two calls say something about the work in between.
double peakmegabytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, so 2,097,152 becomes 2048 megabytes.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Shared by the file export and the preview, so both time the same matrix. The preparation and the
// table must get the same choice.
const TabExportChoice processmatrix{TabData::process, TabOption::unallocated, true, 0, 0};

void BM_ExportProcessMatrix(benchmark::State& state)
{
    // Not used by name, but it must live to the end of the function: the exports and counters read
    // the project through globals such as processes.
    const auto project = buildbenchproject(state.range(0), false);
    const std::filesystem::path file = benchfile("matrix.txt");
    preparetabexport(processmatrix);
    // Read after the project is built and the export prepared, so their memory is already in the
    // peak and only growth beyond it is counted.
    const double before = peakmegabytes();
    for (auto _ : state) {
        const TabExportTable table(processmatrix);
        benchmark::DoNotOptimize(writetabexportfile(table, file.string()));
    }
    // The size of one export: each iteration writes to the same path.
    const auto bytes = static_cast<double>(std::filesystem::file_size(file));
    state.counters["rows"] = economicflows->count + 1 + environmentalflows->count;
    state.counters["columns"] = processes->count;
    state.counters["file_MB"] = bytes / 1e6;
    // The flag multiplies the value by the iterations before dividing by the time: 1,000 MB
    // written twice in 40 seconds gives 50 MB per second.
    state.counters["MB_per_s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_growth_MB"] = peakmegabytes() - before;
    std::filesystem::remove(file);
}
BENCHMARK(BM_ExportProcessMatrix)->Arg(20000)->Iterations(2)->Unit(benchmark::kSecond);

void BM_OpenProcessMatrixPreview(benchmark::State& state)
{
    const auto project = buildbenchproject(state.range(0), false);
    for (auto _ : state) {
        // Inside the loop here, unlike in the file export, so the preparation is part of the
        // measured opening.
        preparetabexport(processmatrix);
        const TabExportTable table(processmatrix);
        const TabExportPreview cells(table);
        TStringGridForm form;
        // The grid asks for cell texts through the lambda, which holds cells by reference. Table
        // and cells are declared before the form and so outlive it; changing that order would
        // leave the grid with a dangling reference.
        form.Grid->setsource(cells.cols(), cells.rows(), [&cells](int col, int row) { return cells.cell(col, row); },
                             GridData(0, 0));
        form.resize(800, 500);
        form.show();
        // Showing the window only queues much of its work; handling the events here brings layout
        // and painting into the measured time.
        QApplication::processEvents();
        benchmark::DoNotOptimize(form.Grid->celltext(1, 3));
        state.counters["rows"] = cells.rows();
        state.counters["cols"] = cells.cols();
    }
}
BENCHMARK(BM_OpenProcessMatrixPreview)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ExportHypertext(benchmark::State& state)
{
    const auto project = buildbenchproject(state.range(0), false);
    HypertextOptions options;
    options.filename = benchfile("project.html").string();
    options.withmetainformation = true;
    // Keeps a browser from being started by every iteration.
    options.launchbrowser = false;
    for (auto _ : state) benchmark::DoNotOptimize(ExportHypertextData(options));
    // Derives the names of the main, contents and data files from the one file name given to the
    // export, for measuring and for removal.
    const HypertextFiles files = hypertextfiles(options.filename);
    state.counters["data_MB"] = static_cast<double>(std::filesystem::file_size(files.data)) / 1e6;
    state.counters["processes"] = processes->count;
    state.counters["entries"] =
        static_cast<double>(processdata->tmatrix.countnonzero() + processdata->imatrix.countnonzero());
    for (const std::string& name : {files.main, files.contents, files.data}) std::filesystem::remove(name);
}
BENCHMARK(BM_ExportHypertext)->Arg(20000)->Iterations(2)->Unit(benchmark::kSecond);

void BM_ExportEcospold(benchmark::State& state)
{
    const auto project = buildbenchproject(state.range(0), false);
    const std::filesystem::path file = benchfile("Data.xml");
    // Lists every item as a bracketed letter and number: two processes and one environmental flow
    // give "[P1],[P2],[E1]" once the last comma is dropped.
    std::string selection;
    for (std::int32_t p = 1; p <= processes->count; ++p) selection += "[P" + std::to_string(p) + "],";
    for (std::int32_t g = 1; g <= environmentalflows->count; ++g) selection += "[E" + std::to_string(g) + "],";
    // Needs at least one item, as pop_back on an empty string is undefined; the sizes registered
    // below give thousands.
    selection.pop_back();
    for (auto _ : state) benchmark::DoNotOptimize(ExportEcospoldData(file.string(), selection));
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    state.counters["processes"] = processes->count;
    state.counters["entries"] =
        static_cast<double>(processdata->tmatrix.countnonzero() + processdata->imatrix.countnonzero());
    std::filesystem::remove(file);
}
// Two sizes a factor of ten apart show how the time grows with the project.
BENCHMARK(BM_ExportEcospold)->Arg(2000)->Arg(20000)->Iterations(2)->Unit(benchmark::kSecond);

}  // namespace

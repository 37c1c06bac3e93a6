// bench/bench_importsheet.cpp: a processes sheet of 2,000 columns by 20,000 rows appended to
// the tech20k project with matching on, through the whole import run (file read, sheet
// checked, items appended, rows matched by code, values written, report). The rows are the
// project's own flows, found by their codes through the hashed indexes; each row holds three
// values and empty cells otherwise, as sheets saved from a spreadsheet do.
#include "bench/benchproject.h"
#include "exchange/importrun.h"
#include "model/simplelists.h"
#include "toolkit/progress.h"
#include "toolkit/uiservices.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int sheetcolumns = 2000;

// Names and codes the sheet's rows find again: "g<k>" and "G-<k>", "e<k>" and "E-<k>".
void namebenchflows()
{
    for (std::int32_t k = 1; k <= economicflows->count; ++k) {
        economicflows->items[k - 1].name = "g" + std::to_string(k);
        economicflows->items[k - 1].code = "G-" + std::to_string(k);
    }
    for (std::int32_t k = 1; k <= environmentalflows->count; ++k) {
        environmentalflows->items[k - 1].name = "e" + std::to_string(k);
        environmentalflows->items[k - 1].code = "E-" + std::to_string(k);
    }
}

// Economic rows for the first `economic` flows, then one row for each environmental flow.
std::string writesheet(std::int32_t economic, std::int32_t environmental)
{
    const std::string name = (std::filesystem::temp_directory_path() /
                              ("kavla-bench-sheet-" + std::to_string(::getpid()) + ".txt"))
                                 .string();
    std::ofstream out(name, std::ios::binary);
    std::string line = "\t\t\t";
    for (int j = 1; j <= sheetcolumns; ++j) line += "\tprocess " + std::to_string(j);
    out << line << "\r\n" << std::string(4 + sheetcolumns - 1, '\t') << "\r\n";
    const auto row = [&](const std::string& name, const std::string& code, std::int32_t k) {
        line = name + '\t' + code + "\t-\t-";
        // Three values in columns spread over the sheet, the other cells empty.
        const int a = 1 + k % sheetcolumns, b = 1 + (k * 7) % sheetcolumns, c = 1 + (k * 13) % sheetcolumns;
        for (int j = 1; j <= sheetcolumns; ++j) {
            line += '\t';
            if (j == a || j == b || j == c) line += std::to_string(0.5 + j % 7);
        }
        out << line << "\r\n";
    };
    for (std::int32_t k = 1; k <= economic; ++k) row("g" + std::to_string(k), "G-" + std::to_string(k), k);
    out << "\r\n";
    for (std::int32_t k = 1; k <= environmental; ++k) row("e" + std::to_string(k), "E-" + std::to_string(k), k);
    return name;
}

void BM_AppendProcessesSheetWithMatching(benchmark::State& state)
{
    const std::int32_t rows = static_cast<std::int32_t>(state.range(0));
    std::unique_ptr<Tprojectdata> project;
    std::string sheet;
    for (auto _ : state) {
        state.PauseTiming();
        project.reset();
        project = buildbenchproject(20000, false);
        namebenchflows();
        const std::int32_t environmental = environmentalflows->count;
        if (sheet.empty()) sheet = writesheet(rows - environmental, environmental);
        const std::int32_t before = processes->count;
        state.ResumeTiming();

        ImportPageOptions options;
        options.tab.filename = sheet;
        options.tab.append = true;
        ImportOptions rules;
        ProgressReporter progress;
        ImportRun run(options, rules, progress, {}, ui());
        run.run();

        state.PauseTiming();
        if (processes->count != before + sheetcolumns) state.SkipWithError("the sheet was not read");
        state.counters["processes"] = processes->count;
        state.counters["economicflows"] = economicflows->count;
        state.counters["entries"] = static_cast<double>(processdata->tmatrix.countnonzero() +
                                                        processdata->imatrix.countnonzero());
        state.ResumeTiming();
    }
    std::remove(sheet.c_str());
    state.counters["rows"] = rows;
    state.counters["columns"] = sheetcolumns;
}
BENCHMARK(BM_AppendProcessesSheetWithMatching)->Arg(20000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

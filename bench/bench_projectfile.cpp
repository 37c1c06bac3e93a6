// bench/bench_projectfile.cpp: writing a project of n processes, n economic flows, n
// environmental flows and 15 n non-zero entries (300,000 for n = 20,000): every process makes
// one flow, takes seven others and emits seven substances. The file goes to a temporary folder
// and replaces the one written before, as a save does.
//
// Versions from 2.6 carry one allocation triple per economic flow and process, three lines
// for each of the n x n pairs whether they hold anything or not; version 2.5 shows the cost of
// the rest of the file, which follows the non-zero entries only. Version 5.1 runs at 2,000 and
// 5,000: at 20,000 its file has 1.2 billion lines (3.6 GB) and takes about a minute, sixteen
// times the 5,000 run, as the n x n lines predict.
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/projectwriter.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Project {
    std::unique_ptr<Tprojectdata> project = std::make_unique<Tprojectdata>();
    fs::path folder;

    explicit Project(std::int32_t n)
    {
        project->newproject();
        economicflows->setcapacity(n);
        environmentalflows->setcapacity(n);
        processes->setcapacity(n);
        for (std::int32_t k = 1; k <= n; ++k) {
            economicflows->insertitem(k);
            environmentalflows->insertitem(k);
            processes->insertitem(k);
        }
        Tprocessdata& d = *processdata;
        for (std::int32_t p = 1; p <= n; ++p) {
            d.tmatrix.setelement(p, p, 1);
            for (std::int32_t k = 1; k <= 7; ++k) {
                const auto other = static_cast<std::uint32_t>(1 + (p + k * 2749) % n);
                if (other != static_cast<std::uint32_t>(p)) d.tmatrix.setelement(other, p, -0.125L * k);
                d.imatrix.setelement(static_cast<std::uint32_t>(1 + (p * 7 + k * 1931) % n), p, 0.5L + k);
            }
        }
        std::string pattern = (fs::temp_directory_path() / "kavla-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
    }
    ~Project()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

void BM_WriteProject(benchmark::State& state, const char* version)
{
    Project p(static_cast<std::int32_t>(state.range(0)));
    const std::string file = (p.folder / "bench.lca").string();
    for (auto _ : state)
        if (!writeproject(file, false, nullptr, version)) state.SkipWithError("the save failed");
    state.counters["processes"] = processes->count;
    state.counters["flows"] = economicflows->count + environmentalflows->count;
    state.counters["entries"] = processdata->tmatrix.countnonzero() + processdata->imatrix.countnonzero();
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
}
BENCHMARK_CAPTURE(BM_WriteProject, version_2_5, "2.5")->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WriteProject, version_5_1, "5.1")->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

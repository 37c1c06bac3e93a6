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
#include "bench/measure.h"
#include "bench/recentlist.h"

#include <benchmark/benchmark.h>

#include "model/projectreader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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
    RecentList recent;
    for (auto _ : state) {
        if (!writeproject(file, false, nullptr, version)) state.SkipWithError("the save failed");
        recent.add(file);
    }
    state.counters["processes"] = processes->count;
    state.counters["flows"] = economicflows->count + environmentalflows->count;
    state.counters["entries"] = processdata->tmatrix.countnonzero() + processdata->imatrix.countnonzero();
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
}
BENCHMARK_CAPTURE(BM_WriteProject, version_2_5, "2.5")->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WriteProject, version_5_1, "5.1")->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The plain reference of a save: as many bytes as the file has, from a buffer, through a
// temporary file in the same folder with the same flush, sync and rename. The bytes are the
// file's first mebibyte over and over (holding a file of gigabytes would measure the memory).
void plainsave(const std::string& file, const std::string& block, std::uintmax_t size)
{
    const std::string temporary = file + ".plain";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    for (std::uintmax_t left = size; left > 0;) {
        const std::size_t now = static_cast<std::size_t>(std::min<std::uintmax_t>(left, block.size()));
        std::fwrite(block.data(), 1, now, f);
        left -= now;
    }
    std::fflush(f);
    ::fsync(::fileno(f));
    std::fclose(f);
    std::rename(temporary.c_str(), (file + ".copy").c_str());
}

// A save of the project against the plain save of its bytes, interleaved; then the file is
// opened again (its memory peak beside the project's) and must give the project back.
void BM_SaveAgainstPlain(benchmark::State& state, const char* version)
{
    using Clock = std::chrono::steady_clock;
    Project p(static_cast<std::int32_t>(state.range(0)));
    const std::string file = (p.folder / "bench.lca").string();
    RecentList recent;
    std::vector<double> plaintimes, projecttimes;
    for (auto _ : state) {
        Clock::time_point t = Clock::now();
        if (!writeproject(file, false, nullptr, version)) state.SkipWithError("the save failed");
        recent.add(file);
        projecttimes.push_back(std::chrono::duration<double>(Clock::now() - t).count());
        std::string block(std::size_t{1} << 20, '\0');
        std::ifstream(file, std::ios::binary).read(block.data(), static_cast<std::streamsize>(block.size()));
        const std::uintmax_t size = fs::file_size(file);
        t = Clock::now();
        plainsave(file, block, size);
        plaintimes.push_back(std::chrono::duration<double>(Clock::now() - t).count());
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
    state.counters["plain_s"] = median(plaintimes);
    state.counters["project_s"] = median(projecttimes);
    state.counters["ratio"] = median(projecttimes) / median(plaintimes);

    // Back again: the same lists and entries.
    const auto entries = processdata->tmatrix.countnonzero() + processdata->imatrix.countnonzero();
    const double before = statusmegabytes("VmHWM");
    std::ofstream("/proc/self/clear_refs") << "5";
    const auto start = Clock::now();
    readproject(file, false);
    recent.add(file);
    state.counters["open_s"] = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["open_peak_MB"] = statusmegabytes("VmHWM");
    state.counters["peak_before_MB"] = before;
    const bool equal = processes->count == state.range(0) && economicflows->count == state.range(0) &&
                       processdata->tmatrix.countnonzero() + processdata->imatrix.countnonzero() == entries;
    state.counters["back_equal"] = equal ? 1 : 0;
    if (!equal) state.SkipWithError("the project did not come back equal");
}
BENCHMARK_CAPTURE(BM_SaveAgainstPlain, version_2_5, "2.5")->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK_CAPTURE(BM_SaveAgainstPlain, version_5_1, "5.1")->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

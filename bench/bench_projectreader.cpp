// bench/bench_projectreader.cpp: opening and appending a project of the size of a large process
// database: the technology matrix of tech20k (20,000 economic flows and processes) and the
// interventions of interv20k (2,000 environmental flows) up to 300,000 entries in all.
//
// The file is of version 2.5, the last whose economic flows carry one allocation triple each:
// from 2.6 on every flow holds three lines per process, which at this size is 1.2e9 lines.
#include "bench/matrixmarket.h"
#include "bench/measure.h"
#include "bench/recentlist.h"
#include "model/projectdata.h"
#include "model/projectformat.h"
#include "model/projectreader.h"
#include "model/flows.h"
#include "model/processes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Shared budget for both matrices: the technology entries draw on it first and the interventions
// get what is left.
constexpr std::int64_t entrylimit = 300000;

// The value is held as a float, the precision that the nine digits written by projectfile can
// carry.
struct Entry {
    std::uint32_t row, column;
    float value;
};

// Keeps the first `limit` entries in the order forEachEntry visits them. The visit itself runs to
// the end, as the callback only stops storing. A limit of 0 gives an empty list.
std::vector<Entry> entriesof(const Tnummatrix& m, std::size_t limit)
{
    std::vector<Entry> entries;
    m.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double x) {
        if (entries.size() < limit) entries.push_back({i, j, static_cast<float>(x)});
    });
    return entries;
}

// The file text of version 2.5, line by line in the order the format gives.
std::string projectfile(std::int64_t size)
{
    const Tnummatrix tech = read_matrix_market(bench_system(size));
    const Tnummatrix interv = read_matrix_market(bench_system(size, "interv"));
    const std::vector<Entry> technology = entriesof(tech, static_cast<std::size_t>(entrylimit));
    // With 280,000 technology entries, 20,000 interventions fit; with 300,000 the limit is 0 and
    // none are taken. The min keeps the unsigned subtraction from wrapping round to a huge limit.
    const std::vector<Entry> intervention =
        entriesof(interv, static_cast<std::size_t>(entrylimit) - std::min<std::size_t>(technology.size(), entrylimit));
    // The sizes come from the used area of the whole matrices, not from the entries kept, so a cut
    // at the limit still leaves an item for every row and column that an entry names. The local
    // `processes` hides the global list of that name in this function.
    const auto processes = static_cast<std::int32_t>(tech.usedcolumns);
    const auto flows = static_cast<std::int32_t>(tech.usedrows);
    const auto emissions = static_cast<std::int32_t>(interv.usedrows);

    std::string text;
    const auto line = [&text](const std::string& value) {
        text += value;
        text += "\r\n";
    };
    // Nine significant digits are enough for a float to be read back as the same value.
    const auto number = [](float x) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(x));
        return std::string(buffer);
    };
    const Tprojectversion version = Tprojectversion::v2_5;
    line(projectversionline(version));
    // The layout decides the order of the count lines and the switch only supplies the values.
    // Each value has to agree with the number of items written further down.
    for (const Tprojectcount count : Tprojectlayout(version).countlines()) {
        switch (count) {
        case Tprojectcount::units: line("2"); break;
        case Tprojectcount::processes: line(std::to_string(processes)); break;
        case Tprojectcount::economicflows: line(std::to_string(flows)); break;
        case Tprojectcount::environmentalflows: line(std::to_string(emissions)); break;
        case Tprojectcount::categories: line("1"); break;
        case Tprojectcount::technologyentries: line(std::to_string(technology.size())); break;
        case Tprojectcount::interventionentries: line(std::to_string(intervention.size())); break;
        case Tprojectcount::alternatives:
        case Tprojectcount::compartments:
        case Tprojectcount::families: line("1"); break;
        // Any other kind of count is 0. In step with this, the tallocation, iallocation and
        // characterisation headings below have no entries under them.
        default: line("0"); break;
        }
    }
    for (const char* value : {"benchmark", "bench", "2026-01-01", "-", "kg", "-"}) line(value);
    line("[economic flows]");
    // Eight lines per flow. The literals are wrapped in std::string because a loop over a braced
    // list needs one common element type.
    for (std::int32_t k = 1; k <= flows; ++k)
        for (const std::string& value : {"product " + std::to_string(k), "G-" + std::to_string(k), std::string("2"),
                                         std::string("1"), std::string("0"), std::string("0"), std::string("0"),
                                         std::string("1")})
            line(value);
    line("[environmental flows]");
    for (std::int32_t k = 1; k <= emissions; ++k)
        for (const std::string& value : {"emission " + std::to_string(k), "E-" + std::to_string(k), std::string("2"),
                                         std::string("1")})
            line(value);
    line("[processes]");
    // Seven lines per process. The empty string still writes its line end; without it every later
    // line would move up one place.
    for (std::int32_t k = 1; k <= processes; ++k)
        for (const std::string& value : {"process " + std::to_string(k), "P-" + std::to_string(k), std::string(),
                                         std::string("bench"), std::string("2026-01-01"), std::string("0"),
                                         std::string("1")})
            line(value);
    line("[categories]");
    for (const char* value : {"climate", "GWP", "", "bench", "2026-01-01", "2", "1", "1", "0", "0", "1", "0", "0"})
        line(value);
    for (const char* value : {"family", "", "bench", "2026-01-01"}) line(value);
    // Four lines per entry: row, column, value and a 0. At the full 300,000 entries the two
    // matrices take 1,200,000 lines.
    const auto entries = [&](const std::vector<Entry>& list) {
        for (const Entry& e : list) {
            line(std::to_string(e.row));
            line(std::to_string(e.column));
            line(number(e.value));
            line("0");
        }
    };
    line("[technology matrix]");
    entries(technology);
    line("[intervention matrix]");
    entries(intervention);
    line("[tallocation matrix]");
    line("[iallocation matrix]");
    line("[characterisation matrix]");
    line("[project information]");
    for (const char* value : {"demand", "", "bench", "2026-01-01"}) line(value);
    for (std::int32_t k = 1; k <= flows; ++k) line(k == flows / 2 + 1 ? "1" : "0");
    for (const char* value : {"bench", "1", "1", "1", "0", "3", "100", "1"}) line(value);
    return text;
}

// The file of one size, written once per run of the benchmark program.
const std::string& benchfile(std::int64_t size)
{
    static std::map<std::int64_t, std::string> files;
    // The first request for a size inserts an empty path, which marks the file as still to be
    // written. References into a std::map survive later insertions, so a returned path stays valid
    // when another size is added.
    std::string& path = files[size];
    if (path.empty()) {
        path = (std::filesystem::temp_directory_path() / ("kavla-bench-" + std::to_string(size) + ".lca")).string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a caller gets the path.
        std::ofstream(path, std::ios::binary) << projectfile(size);
    }
    return path;
}

// Reads the global lists, so it shows what the last readproject of the calling benchmark left in
// them.
void counters(benchmark::State& state)
{
    state.counters["processes"] = processes->count;
    state.counters["economic flows"] = economicflows->count;
    state.counters["entries"] = static_cast<double>(processdata->tmatrix.countnonzero() +
                                                    processdata->imatrix.countnonzero());
}

void BM_OpenProject(benchmark::State& state)
{
    // Fetched before the loop, so building the file is not part of the time.
    const std::string& path = benchfile(state.range(0));
    Tprojectdata project;
    RecentList recent;
    for (auto _ : state) {
        readproject(path, false);
        recent.add(path);
    }
    counters(state);
}
BENCHMARK(BM_OpenProject)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The plain reference of an open: the same bytes read by a plain buffered reader.
std::size_t plainread(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<char> buffer(std::size_t{1} << 16);
    std::size_t total = 0, n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) total += n;
    std::fclose(f);
    return total;
}

// For comparison: the same bytes cut into their lines, each line's length summed.
std::size_t plainlines(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<char> buffer(std::size_t{1} << 16);
    std::size_t total = 0, n, carry = 0;
    // Each read goes in behind the unfinished line kept from the previous block. If 10 bytes were
    // carried, it starts at offset 10 and asks for at most 65,526. This relies on lines shorter
    // than the buffer.
    while ((n = std::fread(buffer.data() + carry, 1, buffer.size() - carry, f)) > 0) {
        const char* at = buffer.data();
        const char* end = buffer.data() + carry + n;
        while (const void* stop = std::memchr(at, '\n', static_cast<std::size_t>(end - at))) {
            // The length leaves out the '\n' but includes the '\r': "kg\r\n" counts 3.
            total += static_cast<std::size_t>(static_cast<const char*>(stop) - at);
            at = static_cast<const char*>(stop) + 1;
        }
        carry = static_cast<std::size_t>(end - at);
        // memmove, as the rest of the block may overlap its new place at the front.
        std::memmove(buffer.data(), at, carry);
    }
    std::fclose(f);
    // What is still carried is a last line without a line end.
    return total + carry;
}

// The plain program's way with a text file: a buffered stream read line by line into a string.
std::size_t plaingetlines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    // getline also drops the '\n' and keeps the '\r', so the sum equals that of plainlines for the
    // same file.
    std::size_t total = 0;
    while (std::getline(in, line)) total += line.size();
    return total;
}

// An open against the plain read of its bytes, interleaved; medians and their ratio.
void BM_OpenAgainstPlain(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const std::string& path = benchfile(state.range(0));
    Tprojectdata project;
    RecentList recent;
    std::vector<double> plaintimes, linetimes, getlinetimes, projecttimes;
    // Every iteration times all four ways in turn, so a slow spell of the machine touches them
    // alike. The library's own time is for the four together; the separate figures are in the
    // counters.
    for (auto _ : state) {
        Clock::time_point t = Clock::now();
        benchmark::DoNotOptimize(plainread(path));
        plaintimes.push_back(std::chrono::duration<double>(Clock::now() - t).count());
        t = Clock::now();
        benchmark::DoNotOptimize(plainlines(path));
        linetimes.push_back(std::chrono::duration<double>(Clock::now() - t).count());
        t = Clock::now();
        benchmark::DoNotOptimize(plaingetlines(path));
        getlinetimes.push_back(std::chrono::duration<double>(Clock::now() - t).count());
        t = Clock::now();
        readproject(path, false);
        recent.add(path);
        projecttimes.push_back(std::chrono::duration<double>(Clock::now() - t).count());
    }
    counters(state);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    state.counters["plain_s"] = median(plaintimes);
    state.counters["plain_lines_s"] = median(linetimes);
    state.counters["plain_getline_s"] = median(getlinetimes);
    // A ratio of medians, not a median of ratios: 0.6 s against 0.2 s gives 3.
    state.counters["ratio_to_getline"] = median(projecttimes) / median(getlinetimes);
    state.counters["project_s"] = median(projecttimes);
    state.counters["ratio"] = median(projecttimes) / median(plaintimes);
}
// The fixed iteration count gives each median 15 samples.
BENCHMARK(BM_OpenAgainstPlain)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(15);

// The same project appended to itself: every flow is found again through the hashed look-ups.
void BM_AppendProject(benchmark::State& state)
{
    const std::string& path = benchfile(state.range(0));
    Tprojectdata project;
    RecentList recent;
    for (auto _ : state) {
        // The untimed open puts the project back to a single copy of the file, so that an append
        // never starts from the result of an earlier one.
        state.PauseTiming();
        readproject(path, false);
        state.ResumeTiming();
        readproject(path, true);
        recent.add(path);
    }
    counters(state);
}
BENCHMARK(BM_AppendProject)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

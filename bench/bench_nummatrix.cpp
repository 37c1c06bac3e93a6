// bench/bench_nummatrix.cpp: the sparse storage forms at the size of a large process database
// (tech2k.mtx and tech20k.mtx): filling, reading every entry, visiting, removing entries and
// deleting the fullest row or column. Each run prints rows, entries, the matrix's own memory
// and the peak memory of the process.
#include "bench/matrixmarket.h"
#include "numerics/nummatrix.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {
struct Entry {
    std::uint32_t row, column;
    long double value;
};

// The system of n processes, read once per size and kept for every benchmark.
const Tnummatrix& system_matrix(std::int64_t n)
{
    static std::map<std::int64_t, Tnummatrix> read;
    auto it = read.find(n);
    if (it == read.end()) it = read.emplace(n, read_matrix_market(bench_system(n))).first;
    return it->second;
}

std::vector<Entry> entries_of(const Tnummatrix& m)
{
    std::vector<Entry> out;
    m.forEachEntry([&out](std::uint32_t i, std::uint32_t j, long double x) { out.push_back({i, j, x}); });
    // File order is column by column; a shuffled order is the harder case for the index.
    std::shuffle(out.begin(), out.end(), std::mt19937(1));
    return out;
}

double heap_bytes() { return static_cast<double>(mallinfo2().uordblks); }

double peak_rss_megabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;   // kB
    return 0;
}

Tnummatrix filled(std::uint32_t rows, std::uint32_t columns, std::uint8_t form, const std::vector<Entry>& entries)
{
    Tnummatrix m(rows, columns);
    m.setstorageform(form);
    m.setsize(rows, columns);
    for (const Entry& e : entries) m.storeelement(e.row, e.column, e.value);
    return m;
}

void report(benchmark::State& state, const Tnummatrix& m)
{
    const std::vector<Entry> entries = entries_of(m);
    const double before = heap_bytes();
    {
        const Tnummatrix probe = filled(m.rows, m.columns, m.storageform, entries);
        state.counters["matrix_MB"] = (heap_bytes() - before) / (1024.0 * 1024.0);
    }
    state.counters["rows"] = m.usedrows;
    state.counters["columns"] = m.usedcolumns;
    state.counters["entries"] = m.countnonzero();
    state.counters["peak_MB"] = peak_rss_megabytes();
}

// The row (axis 0) or column with the most entries: the market processes of the system.
std::uint32_t fullest(const Tnummatrix& m, int axis)
{
    std::vector<std::uint32_t> count((axis == 0 ? m.usedrows : m.usedcolumns) + 1, 0);
    m.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double) { ++count[axis == 0 ? i : j]; });
    return static_cast<std::uint32_t>(std::max_element(count.begin(), count.end()) - count.begin());
}

const Tnummatrix& in_form(std::int64_t n, std::uint8_t form)
{
    static std::map<std::pair<std::int64_t, std::uint8_t>, Tnummatrix> made;
    auto it = made.find({n, form});
    if (it == made.end()) {
        const Tnummatrix& a = system_matrix(n);
        it = made.emplace(std::pair{n, form}, filled(a.rows, a.columns, form, entries_of(a))).first;
    }
    return it->second;
}
}  // namespace

static void BM_ReadMatrixMarket(benchmark::State& state)
{
    const std::string path = bench_system(state.range(0));
    for (auto _ : state) {
        Tnummatrix m = read_matrix_market(path);
        benchmark::DoNotOptimize(m.entrycount);
    }
    report(state, system_matrix(state.range(0)));
}
BENCHMARK(BM_ReadMatrixMarket)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Args: processes, storage form.
static void BM_FillInShuffledOrder(benchmark::State& state)
{
    const Tnummatrix& a = system_matrix(state.range(0));
    const auto form = static_cast<std::uint8_t>(state.range(1));
    const std::vector<Entry> entries = entries_of(a);
    for (auto _ : state) {
        Tnummatrix m = filled(a.rows, a.columns, form, entries);
        benchmark::DoNotOptimize(m.entrycount);
    }
    report(state, in_form(state.range(0), form));
}

static void BM_ReadEveryEntry(benchmark::State& state)
{
    const Tnummatrix& m = in_form(state.range(0), static_cast<std::uint8_t>(state.range(1)));
    const std::vector<Entry> entries = entries_of(m);
    for (auto _ : state) {
        long double sum = 0;
        for (const Entry& e : entries) sum += m.getelement(e.row, e.column);
        benchmark::DoNotOptimize(sum);
    }
    report(state, m);
}

static void BM_VisitEveryEntry(benchmark::State& state)
{
    const Tnummatrix& m = in_form(state.range(0), static_cast<std::uint8_t>(state.range(1)));
    for (auto _ : state) {
        long double sum = 0;
        m.forEachEntry([&sum](std::uint32_t, std::uint32_t, long double x) { sum += x; });
        benchmark::DoNotOptimize(sum);
    }
    report(state, m);
}

// Writing the default over every entry, in shuffled order: no removal may scan the matrix.
static void BM_RemoveEveryEntry(benchmark::State& state)
{
    const Tnummatrix& source = in_form(state.range(0), static_cast<std::uint8_t>(state.range(1)));
    const std::vector<Entry> entries = entries_of(source);
    for (auto _ : state) {
        state.PauseTiming();
        Tnummatrix m = Tnummatrix::createcopy(source);
        state.ResumeTiming();
        for (const Entry& e : entries) m.storeelement(e.row, e.column, 0);
        benchmark::DoNotOptimize(m.entrycount);
    }
    report(state, source);
}

// Arg 2: 0 deletes the fullest row, 1 the fullest column.
static void BM_DeleteFullestLine(benchmark::State& state)
{
    const Tnummatrix& source = in_form(state.range(0), static_cast<std::uint8_t>(state.range(1)));
    const int axis = static_cast<int>(state.range(2));
    const std::uint32_t line = fullest(source, axis);
    for (auto _ : state) {
        state.PauseTiming();
        Tnummatrix m = Tnummatrix::createcopy(source);
        state.ResumeTiming();
        axis == 0 ? m.deleterow(line) : m.deletecolumn(line);
        benchmark::DoNotOptimize(m.entrycount);
    }
    state.counters["line"] = line;
    report(state, source);
}

// The dense form, element by element: each write must cost the same however large the
// used area already is.
static void BM_FillDense(benchmark::State& state)
{
    const auto n = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        Tnummatrix m(n, n);
        for (std::uint32_t i = 1; i <= n; ++i)
            for (std::uint32_t j = 1; j <= n; ++j) m.setelement(i, j, i + j);
        benchmark::DoNotOptimize(m.usedrows);
    }
    state.counters["rows"] = n;
    state.counters["columns"] = n;
    state.counters["peak_MB"] = peak_rss_megabytes();
}

BENCHMARK(BM_FillDense)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillInShuffledOrder)->ArgsProduct({{2000, 20000}, {2, 3}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEveryEntry)->ArgsProduct({{2000, 20000}, {2, 3}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisitEveryEntry)->ArgsProduct({{2000, 20000}, {2, 3}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveEveryEntry)->ArgsProduct({{2000, 20000}, {2, 3}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteFullestLine)->ArgsProduct({{2000, 20000}, {2, 3}, {0, 1}})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// bench/bench_singularsystem.cpp: a large singular system, the benchmark database with a second
// producer of one product (rows n, columns n + 1), solved as a result window asks for it under
// "Try both" (the normal inverse refused, the pseudo-inverse by the sparse route, the demands
// judged) and under "Pseudo-inverse" alone, partial completeness: 3,000 processes (the leading
// products of tech20k and what they exchange among themselves) and the whole of tech20k.
// Prints the time and the peak memory of the process (VmHWM, reset before each run); the system
// is dimensioned and built before the timing.
//
// Besides, a singular database of the everyday kind at 20,000 and 50,000 processes (each made
// from 2 to 4 other products with small amounts, coupled at random; three loops that take all
// they make; one product made twice) under "Try both", partial completeness: the figures the
// question quotes beside the time taken (the factorisation runs in a child process, whose peak
// is its own: "child_MB"), and the longest stretch in which the work asked nothing of a Cancel:
// how long a click would wait at most ("unpolled_s").
#include "bench/matrixmarket.h"
#include "bench/measure.h"
#include "calc/projectinput.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "numerics/cancel.h"
#include "model/projectdata.h"
#include "toolkit/scoped.h"
#include "toolkit/scripteduiservices.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>

namespace {

const Tnummatrix& tech20k()
{
    static const Tnummatrix a = read_matrix_market(bench_system(20000));
    return a;
}

// n products and n + 1 processes, each emitting into one environmental flow, one alternative:
// the lists and the sparse stores a system of that shape is built from.
struct SingularSystemBase {
    Tprojectdata project;
    const ScopedValue<ResultInputProvider> resultinput{resultinputprovider(), fillresultinput};
    OwnedGlobal<Ttrans> transobject{trans};
    OwnedGlobal<Tresults> resultsobject{results};
    Tnummatrix tm = Tnummatrix::createempty();
    Tnummatrix im = Tnummatrix::createempty();
    Tnummatrix fm = Tnummatrix::createempty();

    explicit SingularSystemBase(std::uint32_t n)
    {
        // Sparse, as a project holds its process data: a dense store of 20,000 squared would
        // time the scans of the builds, not the solve.
        tm.setstorageform(2);
        im.setstorageform(2);
        fm.setstorageform(3);
        SystemInput& in = trans->input;
        in.tmatrix = &tm;
        in.imatrix = &im;
        in.fmatrix = &fm;
        in.economicflows = n;
        in.environmentalflows = 1;
        in.processes = n + 1;
        in.alternatives = 1;
    }
};

// The first n products of tech20k with their producers, and a second producer of product
// n / 2 + 1 that makes 2 units and takes what its first producer takes, times 0.7; each process
// emits 1 kg of one flow. One unit of product n / 2 + 1 is demanded.
struct SingularProject : SingularSystemBase {
    SingularProject(std::uint32_t n, std::int32_t method) : SingularSystemBase(n)
    {
        const Tnummatrix& a = tech20k();
        const std::uint32_t twin = n / 2 + 1;
        a.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double v) {
            if (i > n || j > n) return;
            tm.setelement(i, j, v);
            if (j == twin) tm.setelement(i, n + 1, i == twin ? 2.0L : 0.7L * v);
        });
        for (std::uint32_t j = 1; j <= n + 1; ++j) im.setelement(1, j, 1);
        fm.setelement(twin, 1, 1);
        project.solutionmethod = method;
        project.completeness = false;
        project.rescaling = 1;
        // The system built once, outside the timing: this times the solve.
        trans->dimension();
        trans->buildtechnologymatrix();
    }
};

void BM_SingularSystem(benchmark::State& state)
{
    const auto n = static_cast<std::uint32_t>(state.range(0));
    SingularProject p(n, static_cast<std::int32_t>(state.range(1)));
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        results->clear();
        std::ofstream("/proc/self/clear_refs") << "5";
        state.ResumeTiming();
        results->solve(1);
        if (results->solved != 2) state.SkipWithError("not solved");
        peak = std::max(peak, statusmegabytes("VmHWM"));
    }
    state.counters["processes"] = trans->columns;
    state.counters["products"] = trans->rows;
    state.counters["rank"] = results->findings().rank;
    state.counters["peak_MB"] = peak;
    state.counters["inventory"] = results->solved == 2 ? static_cast<double>(results->inventory.getelement(1)) : 0.0;
}
BENCHMARK(BM_SingularSystem)
    ->ArgNames({"n", "method"})
    ->Args({3000, 3})
    ->Args({3000, 2})
    ->Args({20000, 3})
    ->Args({20000, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The solve proper (Tresults::solvesystem: the normal inverse refused, the pseudo-inverse, the
// demands judged), without the checks and builds of the data around it. Run one size at a time
// (--benchmark_filter) for the peak memory of that size.
void BM_SingularSolveOnly(benchmark::State& state)
{
    const auto n = static_cast<std::uint32_t>(state.range(0));
    SingularProject p(n, static_cast<std::int32_t>(state.range(1)));
    p.project.completeness = state.range(2) != 0;
    for (auto _ : state) {
        results->clear();
        results->solvesystem(true);
        if (results->solved != 2) state.SkipWithError("not solved");
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["processes"] = trans->columns;
    state.counters["rank"] = results->findings().rank;
    state.counters["maxrss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_SingularSolveOnly)
    ->ArgNames({"n", "method", "full"})
    ->Args({3000, 3, 0})
    ->Args({3000, 3, 1})
    ->Args({20000, 3, 0})
    ->Args({20000, 2, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Each process makes one unit of its product and takes 2 to 4 others, 0.01 to 0.2 of each, at
// random: any product where `coupled` (nearly every process then lies in one loop), else only
// products listed before its own (a supply chain that runs one way, as most do); three loops of
// two processes take all they make; product n / 2 + 1 has a second producer of its own inputs.
// Each process emits 1 kg; one unit of product n / 4 + 1 is demanded.
struct EverydayProject : SingularSystemBase {
    EverydayProject(std::uint32_t n, bool coupled) : SingularSystemBase(n)
    {
        std::uint64_t seed = 12345;
        const auto next = [&seed] {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            return static_cast<double>(seed >> 11) / 9007199254740992.0;
        };
        std::vector<std::vector<std::pair<std::uint32_t, float>>> columns(n + 1);
        const auto inputs = [&](std::uint32_t j, std::uint32_t product) {
            columns[j] = {{product, 1.0F}};
            const int count = 2 + static_cast<int>(next() * 3);
            for (int k = 0; k < count; ++k) {
                const auto i = static_cast<std::uint32_t>(next() * (coupled ? n : product));
                if (i != product && (coupled || i < product)) columns[j].push_back({i, static_cast<float>(-(0.01 + 0.19 * next()))});
            }
        };
        for (std::uint32_t j = 0; j < n; ++j) inputs(j, j);
        for (std::uint32_t l = 0; l < 3; ++l) {
            const std::uint32_t a = n / 8 + 97 * l, b = n / 3 + 89 * l;
            columns[a] = {{a, 1.0F}, {b, -1.0F}};
            columns[b] = {{b, 1.0F}, {a, -1.0F}};
        }
        inputs(n, n / 2);
        for (std::uint32_t j = 0; j <= n; ++j) {
            for (const auto& [i, v] : columns[j]) tm.setelement(i + 1, j + 1, v);
            im.setelement(1, j + 1, 1);
        }
        fm.setelement(n / 4 + 1, 1, 1);
        project.solutionmethod = 3;
        project.completeness = false;
        project.rescaling = 1;
        trans->dimension();
        trans->buildtechnologymatrix();
    }
};

// The figures of the question read back from its text ("about N MB of memory and N s to compute,
// and about N s more to judge").
void quotedfigures(const std::string& text, double& megabytes, double& seconds, double& judging)
{
    const auto number = [](std::string t) {
        t.erase(std::remove(t.begin(), t.end(), ','), t.end());
        return std::stod(t);
    };
    std::smatch found;
    if (std::regex_search(text, found, std::regex("about ([0-9.,Ee+-]+) MB of memory and ([0-9.,Ee+-]+) s"))) {
        megabytes = number(found[1]);
        seconds = number(found[2]);
    }
    if (std::regex_search(text, found, std::regex("about ([0-9.,Ee+-]+) s more to judge"))) judging = number(found[1]);
}

// Records the longest time between two questions of a Cancel, by the polls of the loops or by a
// pass that reads only whether to stop (a wait on the child process among them); never cancels.
class LongestUnpolled {
public:
    LongestUnpolled()
        : m_poll(numerics::setcancelpoll([this] { return seen(); })),
          m_query(numerics::setstopquery([this] { return seen(); }))
    {
    }
    ~LongestUnpolled()
    {
        numerics::setcancelpoll(std::move(m_poll));
        numerics::setstopquery(std::move(m_query));
    }
    LongestUnpolled(const LongestUnpolled&) = delete;
    LongestUnpolled& operator=(const LongestUnpolled&) = delete;

    void start()
    {
        m_last = std::chrono::steady_clock::now();
        m_longest = {};
    }
    // Up to now, the stretch since the last question counted.
    double seconds()
    {
        seen();
        return std::chrono::duration<double>(m_longest).count();
    }

private:
    bool seen()
    {
        const auto now = std::chrono::steady_clock::now();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        return false;
    }
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration m_longest{};
    numerics::CancelPoll m_poll, m_query;
};

void BM_EverydaySingularSystem(benchmark::State& state)
{
    const auto n = static_cast<std::uint32_t>(state.range(0));
    EverydayProject p(n, state.range(1) != 0);
    ScriptedUiServices ui;
    const ScopedUiServices scoped(ui);
    double peak = 0, quotedmb = 0, quoteds = 0, quotedjudging = 0, unpolled = 0;
    LongestUnpolled polls;
    for (auto _ : state) {
        state.PauseTiming();
        results->clear();
        std::ofstream("/proc/self/clear_refs") << "5";
        ui.answerbutton(DialogButton::ok);
        state.ResumeTiming();
        polls.start();
        results->solve(1);
        unpolled = std::max(unpolled, polls.seconds());
        if (results->solved != 2) state.SkipWithError(("not solved: " + results->unsolved).c_str());
        peak = std::max(peak, statusmegabytes("VmHWM"));
    }
    for (const std::string& text : ui.texts(ScriptedUiServices::Shown::question))
        quotedfigures(text, quotedmb, quoteds, quotedjudging);
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    state.counters["processes"] = trans->columns;
    state.counters["rank"] = results->findings().rank;
    state.counters["peak_MB"] = peak;
    state.counters["child_MB"] = static_cast<double>(children.ru_maxrss) / 1024.0;
    state.counters["quoted_MB"] = quotedmb;
    state.counters["quoted_s"] = quoteds;
    state.counters["quoted_judging_s"] = quotedjudging;
    state.counters["unpolled_s"] = unpolled;
    state.counters["inventory"] = results->solved == 2 ? static_cast<double>(results->inventory.getelement(1)) : 0.0;
}
BENCHMARK(BM_EverydaySingularSystem)
    ->ArgNames({"n", "coupled"})
    ->Args({20000, 0})
    ->Args({50000, 0})
    ->Args({10000, 1})
    ->Args({20000, 1})
    ->Args({50000, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

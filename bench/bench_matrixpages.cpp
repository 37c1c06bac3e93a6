// bench/bench_matrixpages.cpp: opening and scrolling the matrix pages of the result windows on
// the benchmark systems. Opening builds the table of the transformed technology (or process)
// matrix and makes the cells of one screen; scrolling makes the cells of a screen elsewhere.
// Nothing else is made: a page of a 20,000-process system costs a screen, not the matrix.
#include "bench/matrixmarket.h"
#include "calc/matrixpages.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/projectdata.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

// A screen of the grid: 40 rows of 15 columns.
constexpr int screenrows = 40;
constexpr int screencols = 15;

// The benchmark system as a project: A from tech*.mtx, B from interv*.mtx, demand on the
// middle row; dimensioned and with A built, as a page finds it after a solve.
struct BenchProject {
    Tprojectdata project;
    OwnedGlobal<Ttrans> transobject{trans};
    OwnedGlobal<Tresults> resultsobject{results};
    Tnummatrix a;
    Tnummatrix b;
    Tnummatrix f = Tnummatrix::createempty();

    explicit BenchProject(std::int64_t processes)
        : a(read_matrix_market(bench_system(processes))), b(read_matrix_market(bench_system(processes, "interv")))
    {
        SystemInput& in = trans->input;
        in.economicflows = a.usedrows;
        in.processes = a.usedcolumns;
        in.environmentalflows = b.usedrows;
        in.alternatives = 1;
        in.tmatrix = &a;
        in.imatrix = &b;
        f.setelement(a.usedrows / 2, 1, 1);
        in.fmatrix = &f;
        trans->dimension();
        trans->buildtechnologymatrix();
        trans->buildinterventionmatrix();
    }

    ResultSource source() const
    {
        return {*trans, *results, [](char kind, std::int32_t item) {
                    ItemFacts facts;
                    facts.label = std::string("[") + kind + std::to_string(item) + "]";
                    facts.name = facts.fullname = facts.displayname = facts.label;
                    return facts;
                },
                ResultTableStyle{}};
    }
};

BenchProject& benchproject(std::int64_t processes)
{
    static std::unique_ptr<BenchProject> kept;
    if (!kept || kept->a.usedcolumns != static_cast<std::uint32_t>(processes)) {
        kept.reset();   // one project object at a time
        kept = std::make_unique<BenchProject>(processes);
    }
    return *kept;
}

std::size_t screen(const MatrixTable& table, int firstrow, int firstcol)
{
    std::size_t characters = 0;
    for (int r = 0; r < screenrows && firstrow + r < table.rows; ++r)
        for (int c = 0; c < screencols && firstcol + c < table.cols; ++c)
            characters += table.cell(firstcol + c, firstrow + r).size();
    return characters;
}

void BM_MatrixPageOpen(benchmark::State& state, MatrixKind kind)
{
    BenchProject& p = benchproject(state.range(0));
    MatrixChoice choice;
    choice.kind = kind;
    choice.variety = variety::transformed;
    for (auto _ : state) {
        const MatrixTable table = build_matrix_table(p.source(), choice);
        benchmark::DoNotOptimize(screen(table, 0, 0));
    }
    state.counters["processes"] = static_cast<double>(trans->columns);
    state.counters["entries"] = static_cast<double>(trans->technologymatrix.countnonzero());
}

void BM_MatrixPageScroll(benchmark::State& state)
{
    BenchProject& p = benchproject(state.range(0));
    MatrixChoice choice;
    choice.variety = variety::transformed;
    const MatrixTable table = build_matrix_table(p.source(), choice);
    int at = 0;
    for (auto _ : state) {
        at = (at + 997) % (table.rows - screenrows);   // a screen somewhere else each time
        benchmark::DoNotOptimize(screen(table, at, at));
    }
    state.counters["processes"] = static_cast<double>(trans->columns);
}

}  // namespace

BENCHMARK_CAPTURE(BM_MatrixPageOpen, technology, MatrixKind::technology)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MatrixPageOpen, process, MatrixKind::process)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatrixPageScroll)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

// bench/bench_algebra.cpp: the sparse products of the calculation (inventory g = B s and the
// products of the power series) on the benchmark systems, in index-map storage.
#include "bench/matrixmarket.h"
#include "numerics/algebra.h"
#include "numerics/nummatrix.h"
#include "numerics/numvector.h"

#include <benchmark/benchmark.h>

namespace {

void count_system(benchmark::State& state, const Tnummatrix& a)
{
    state.counters["rows"] = a.usedrows;
    state.counters["columns"] = a.usedcolumns;
    state.counters["entries"] = a.countnonzero();
}

// y = A x with the technology matrix.
void BM_MultiplyMatrixVector(benchmark::State& state)
{
    const Tnummatrix a = read_matrix_market(bench_system(state.range(0)));
    Tnumvector x(a.usedcolumns);
    onesvector(a.usedcolumns, x);
    Tnumvector y(a.usedrows);
    for (auto _ : state) {
        multiplymatrixvector(a, x, y);
        benchmark::DoNotOptimize(y.readelement(1));
    }
    count_system(state, a);
}
BENCHMARK(BM_MultiplyMatrixVector)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Times C = L R into an index-map C; the cost follows the pairs of entries that meet and the
// entries written, not rows x columns.
void time_product(benchmark::State& state, const Tnummatrix& left, const Tnummatrix& right)
{
    Tnummatrix c(left.usedrows, right.usedcolumns);
    c.setstorageform(2);
    for (auto _ : state) {
        multiplymatrices(left, right, c);
        benchmark::DoNotOptimize(c.entrycount);
    }
    count_system(state, left);
    state.counters["result entries"] = c.countnonzero();
}

// B A: interventions times technology, the shape of the intensity matrix; each entry of B
// meets the entries of one row of A.
void BM_MultiplyMatrices(benchmark::State& state)
{
    time_product(state, read_matrix_market(bench_system(state.range(0), "interv")),
                 read_matrix_market(bench_system(state.range(0))));
}
BENCHMARK(BM_MultiplyMatrices)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// A A: the square of the technology matrix, as the power series forms it.
void BM_SquareTechnologyMatrix(benchmark::State& state)
{
    const Tnummatrix a = read_matrix_market(bench_system(state.range(0)));
    time_product(state, a, a);
}
BENCHMARK(BM_SquareTechnologyMatrix)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

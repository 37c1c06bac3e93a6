// bench/bench_allocfamilies.cpp: the allocation window on the 20,000-process project with a
// co-product on every tenth process (its list from one pass over the entries, the window opened
// offscreen, an equal partitioning kept sparse), the normalisation values of a family of ten
// categories over every environmental flow, and Add uncertainty on all six matrices.
#include "bench/benchproject.h"
#include "editors/adduncertainty.h"
#include "editors/allocation.h"
#include "editors/allocationform.h"
#include "model/allocationdata.h"
#include "shell/printproject.h"

#include <benchmark/benchmark.h>

namespace {

// Every tenth process also delivers the product of the next one: a multifunctional process.
std::unique_ptr<Tprojectdata> coproductproject(std::int64_t n)
{
    auto project = buildbenchproject(n, false);
    for (std::int32_t p = 1; p < processes->count; p += 10)
        processdata->tmatrix.setelement(static_cast<std::uint32_t>(p + 1), static_cast<std::uint32_t>(p), 0.5);
    return project;
}

// A family of ten categories, each over every environmental flow, normalised by a total set.
void tencategoryfamily()
{
    totals->insertitem(1);
    for (std::int32_t g = 1; g <= environmentalflows->count; ++g)
        totaldata->totmatrix.setelement(static_cast<std::uint32_t>(g), 1, 1000);
    families->insertitem(2);
    for (std::int32_t c = 1; c <= 10; ++c) {
        if (c > categories->count) categories->insertitem(c);
        for (std::int32_t g = 1; g <= environmentalflows->count; ++g)
            categorydata->cmatrix.setelement(static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(g), 1.0F / c);
        familydata->categoryselect.setelement(2, static_cast<std::uint32_t>(c), true);
        familydata->weightmatrix.setelement(2, static_cast<std::uint32_t>(c), 1);
    }
    families->item(2).totalset = 1;
}

}  // namespace

static void BM_AllocationProcessList(benchmark::State& state)
{
    const auto project = coproductproject(state.range(0));
    std::size_t n = 0;
    for (auto _ : state) n = multifunctionalprocesses().size();
    state.counters["processes"] = processes->count;
    state.counters["multifunctional"] = static_cast<double>(n);
}
BENCHMARK(BM_AllocationProcessList)->Arg(20000)->Unit(benchmark::kMillisecond);

static void BM_AllocationWindowOpen(benchmark::State& state)
{
    const auto project = coproductproject(state.range(0));
    for (auto _ : state) {
        TAllocationForm form;
        form.process = 1;
        form.screenshot();   // shown offscreen: FormShow and the General page
        benchmark::DoNotOptimize(form.processlist.data());
    }
    state.counters["processes"] = processes->count;
}
BENCHMARK(BM_AllocationWindowOpen)->Arg(20000)->Unit(benchmark::kMillisecond);

static void BM_AllocationEqualPartitioningStaysSparse(benchmark::State& state)
{
    const auto project = coproductproject(state.range(0));
    const std::vector<std::int32_t> list = multifunctionalprocesses();
    for (const std::int32_t p : list) processes->item(p).basis1 = basisequal;
    for (auto _ : state)
        for (const std::int32_t p : list) allocationdata->applybasis(p, 1);
    state.counters["multifunctional"] = static_cast<double>(list.size());
    state.counters["stored_factors"] = allocationdata->tmatrixall1.countnonzero() + allocationdata->imatrixall1.countnonzero();
    state.counters["dense_form"] = allocationdata->tmatrixall1.storageform == 1;
}
BENCHMARK(BM_AllocationEqualPartitioningStaysSparse)->Arg(20000)->Unit(benchmark::kMillisecond);

static void BM_FamilyNormalisationValues(benchmark::State& state)
{
    const auto project = buildbenchproject(state.range(0), false);
    tencategoryfamily();
    for (auto _ : state) familydata->computenormalisationvalues(2);
    state.counters["flows"] = environmentalflows->count;
    state.counters["factors"] = categorydata->cmatrix.countnonzero();
}
BENCHMARK(BM_FamilyNormalisationValues)->Arg(20000)->Unit(benchmark::kMillisecond);

static void BM_AddUncertaintyAllSixMatrices(benchmark::State& state)
{
    const auto project = buildbenchproject(state.range(0), false);
    tencategoryfamily();
    families->item(2).totalset = 0;
    AddUncertaintyChoice choice;
    choice.matrices.fill(true);
    choice.distribution = 3;
    choice.cv = 0.1F;
    std::uint64_t n = 0;
    for (auto _ : state) n = adduncertainty(choice);
    state.counters["entries"] = static_cast<double>(n);
    std::uint64_t codes = 0;
    processdata->tmatrixdistr.forEachEntry([&codes](std::uint32_t, std::uint32_t, std::uint32_t) { ++codes; });
    state.counters["tmatrix_companion_entries"] = static_cast<double>(codes);
    state.counters["tmatrix_entries"] = processdata->tmatrix.countnonzero();
    state.counters["companion_dense"] = processdata->tmatrixdistr.storageform == 1;
}
BENCHMARK(BM_AddUncertaintyAllSixMatrices)->Arg(20000)->Unit(benchmark::kMillisecond);

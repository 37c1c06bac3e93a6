// bench/benchproject.h: the project the calculation benchmarks share, built through the lists
// from the benchmark systems: one process per column of tech*.mtx with one product flow
// (negative entries are inputs of other processes' products), one environmental flow per row
// of interv*.mtx, three impact categories in one family, and one alternative demanding one
// unit of the product of process n/2 + 1. With `spread`, every input and every intervention
// carries a lognormal spread of 10%. Header-only.
#pragma once

#include "bench/matrixmarket.h"
#include "calc/projectinput.h"
#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/projectdata.h"

#include <cstdint>
#include <memory>

inline std::unique_ptr<Tprojectdata> buildbenchproject(std::int64_t n, bool spread)
{
    installcalculation();
    auto project = std::make_unique<Tprojectdata>();
    const Tnummatrix tech = read_matrix_market(bench_system(n));
    const Tnummatrix interv = read_matrix_market(bench_system(n, "interv"));
    economicflows->setcapacity(static_cast<std::int32_t>(tech.usedrows));
    processes->setcapacity(static_cast<std::int32_t>(tech.usedcolumns));
    environmentalflows->setcapacity(static_cast<std::int32_t>(interv.usedrows));
    for (std::uint32_t e = 1; e <= tech.usedrows; ++e) economicflows->insertitem(static_cast<std::int32_t>(e));
    for (std::uint32_t p = 1; p <= tech.usedcolumns; ++p) processes->insertitem(static_cast<std::int32_t>(p));
    for (std::uint32_t g = 1; g <= interv.usedrows; ++g) environmentalflows->insertitem(static_cast<std::int32_t>(g));
    Tprocessdata& data = *processdata;
    tech.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double v) {
        data.tmatrix.setelement(i, j, v);
        if (spread && i != j) {
            data.tmatrixdistr.setelement(i, j, 4);
            data.tmatrixunc.setelement(i, j, 0.1);
        }
    });
    interv.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double v) {
        data.imatrix.setelement(i, j, v);
        if (spread) {
            data.imatrixdistr.setelement(i, j, 4);
            data.imatrixunc.setelement(i, j, 0.1);
        }
    });
    alternatives->insertitem(1);
    alternativedata->fmatrix.setelement(static_cast<std::uint32_t>(n / 2 + 1), 1, 1);
    families->insertitem(1);
    familydata->currentfamily = 1;
    for (std::int32_t c = 1; c <= 3; ++c) {
        categories->insertitem(c);
        for (std::uint32_t g = static_cast<std::uint32_t>(c); g <= interv.usedrows; g += 3)
            categorydata->cmatrix.setelement(c, g, 1);
        familydata->categoryselect.setelement(1, c, true);
        familydata->totalmatrix.setelement(1, c, 100);
        familydata->weightmatrix.setelement(1, c, 1);
    }
    return project;
}

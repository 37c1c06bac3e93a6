// bench/analysisproject.h: the project every analysis benchmark shares, built through the lists
// from the tech20k system: one process per column of tech20k.mtx making its own product, one
// environmental flow per row of interv20k.mtx, ten alternatives demanding one unit of the
// products of processes 10,001 to 10,010, one family of ten categories (flow e has factor 1 in
// category (e mod 10) + 1) with normalisation values and weights 1, five stages taken by the
// processes in turn, and a normal distribution with a standard deviation of 5 % of the value on
// every off-diagonal entry of A and every entry of B. Header-only.
#pragma once

#include "bench/matrixmarket.h"
#include "calc/projectinput.h"
#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/simplelists.h"

#include <cmath>
#include <cstdint>
#include <memory>

inline constexpr std::int32_t analysisalternatives = 10;
inline constexpr std::int32_t analysiscategories = 10;

inline std::unique_ptr<Tprojectdata> buildanalysisproject()
{
    installcalculation();
    auto project = std::make_unique<Tprojectdata>();
    const Tnummatrix tech = read_matrix_market(bench_system(20000));
    const Tnummatrix interv = read_matrix_market(bench_system(20000, "interv"));
    economicflows->setcapacity(static_cast<std::int32_t>(tech.usedrows));
    processes->setcapacity(static_cast<std::int32_t>(tech.usedcolumns));
    environmentalflows->setcapacity(static_cast<std::int32_t>(interv.usedrows));
    for (std::uint32_t e = 1; e <= tech.usedrows; ++e) economicflows->insertitem(static_cast<std::int32_t>(e));
    while (stages->count < 5) stages->insertitem(stages->count + 1);
    for (std::uint32_t p = 1; p <= tech.usedcolumns; ++p) {
        processes->insertitem(static_cast<std::int32_t>(p));
        processes->items[p - 1].stage = static_cast<std::int32_t>(p % 5) + 1;
    }
    for (std::uint32_t g = 1; g <= interv.usedrows; ++g) environmentalflows->insertitem(static_cast<std::int32_t>(g));
    Tprocessdata& data = *processdata;
    tech.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double v) {
        data.tmatrix.setelement(i, j, v);
        if (i != j) {
            data.tmatrixdistr.setelement(i, j, 1);
            data.tmatrixunc.setelement(i, j, 0.05L * std::fabs(v));
        }
    });
    interv.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double v) {
        data.imatrix.setelement(i, j, v);
        data.imatrixdistr.setelement(i, j, 1);
        data.imatrixunc.setelement(i, j, 0.05L * std::fabs(v));
    });
    for (std::int32_t a = 1; a <= analysisalternatives; ++a) {
        alternatives->insertitem(a);
        alternativedata->fmatrix.setelement(static_cast<std::uint32_t>(10000 + a), static_cast<std::uint32_t>(a), 1);
    }
    families->insertitem(1);
    familydata->currentfamily = 1;
    for (std::int32_t c = 1; c <= analysiscategories; ++c) {
        categories->insertitem(c);
        familydata->categoryselect.setelement(1, c, true);
        familydata->totalmatrix.setelement(1, c, 1);
        familydata->weightmatrix.setelement(1, c, 1);
    }
    for (std::uint32_t e = 1; e <= interv.usedrows; ++e)
        categorydata->cmatrix.setelement((e % analysiscategories) + 1, e, 1);
    return project;
}

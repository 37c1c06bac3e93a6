// tests/app/demoproject.h: the example project examples/demo.lca, built through the lists: hot
// water for a shower from an electric or a gas boiler. Natural gas feeds a combined heat and
// power plant (two functional outputs, partitioned 70/30) and the gas boiler; the electric
// boiler takes the plant's electricity. One family of two categories normalises by one total
// set; the plant's carbon dioxide carries a lognormal spread. Header-only; needs a project.
#pragma once

#include "model/allocationdata.h"
#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/simplelists.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace demo {

inline constexpr const char* date = "2026-01-01";
inline constexpr const char* author = "KAVLA demo";

template <class List>
void addnames(List& list, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        list.insertitem(list.count + 1);
        auto& record = list.items[static_cast<std::size_t>(list.count - 1)];
        record.name = name;
        if constexpr (requires { record.date; }) {
            record.date = date;
            record.author = author;
        }
    }
}

inline void economicflow(std::int32_t i, std::int32_t unit, const char* code)
{
    Teconomicflow& g = economicflows->items[static_cast<std::size_t>(i - 1)];
    g.unit = unit;
    g.code = code;
}

inline void environmentalflow(std::int32_t i, std::int32_t unit, const char* code)
{
    Tenvironmentalflow& e = environmentalflows->items[static_cast<std::size_t>(i - 1)];
    e.unit = unit;
    e.code = code;
    e.compartment = 2;
}

// Builds the demo into the (new, empty) project in memory.
inline void builddemoproject()
{
    Tproject& project = projectdata->project;
    project.description = "Hot water for a shower: electric or gas boiler";
    project.author = author;
    project.date = date;
    projectdata->defaultauthor = author;
    projectdata->costunit = "EUR";

    // Units 2..6, compartment 2, stage 2.
    addnames(*units, {"kg", "MJ", "kWh", "kg CO2 eq", "mol H+ eq"});
    addnames(*compartments, {"air"});
    addnames(*stages, {"energy supply"});

    addnames(*economicflows, {"natural gas", "electricity", "district heat", "hot water, electric",
                              "hot water, gas"});
    economicflow(1, 3, "NG");
    economicflow(2, 4, "EL");
    economicflow(3, 3, "DH");
    economicflow(4, 2, "HWE");
    economicflow(5, 2, "HWG");

    addnames(*environmentalflows, {"carbon dioxide", "methane", "nitrogen oxides"});
    environmentalflow(1, 2, "124-38-9");
    environmentalflow(2, 2, "74-82-8");
    environmentalflow(3, 2, "11104-93-1");

    addnames(*processes, {"natural gas extraction", "combined heat and power plant", "electric boiler", "gas boiler"});
    for (std::int32_t p = 1; p <= 2; ++p) processes->items[static_cast<std::size_t>(p - 1)].stage = 2;
    Tprocess& chp = processes->items[1];
    chp.allocationmethod = allocationpartitioning1;
    chp.basis1 = basisflexible;

    Tprocessdata& pd = *processdata;
    const auto technology = [&pd](std::uint32_t g, std::uint32_t p, float v) { pd.tmatrix.setelement(g, p, v); };
    const auto intervention = [&pd](std::uint32_t e, std::uint32_t p, float v) { pd.imatrix.setelement(e, p, v); };
    technology(1, 1, 1);
    intervention(1, 1, 0.004F);
    intervention(2, 1, 0.0003F);
    technology(1, 2, -3.2F);
    technology(2, 2, 1);
    technology(3, 2, 1.5F);
    intervention(1, 2, 0.18F);
    pd.imatrixdistr.setelement(1, 2, 4);   // lognormal
    pd.imatrixunc.setelement(1, 2, 1.1F);
    intervention(3, 2, 0.0002F);
    technology(2, 3, -0.05F);
    technology(4, 3, 1);
    technology(1, 4, -0.19F);
    technology(5, 4, 1);
    intervention(1, 4, 0.0106F);
    intervention(3, 4, 0.00001F);

    // The plant's electricity takes slot a, its heat slot b; the rest is shared 70/30.
    Tallocationdata& ad = *allocationdata;
    writefactor(ad.tmatrixall1, 2, 2, 1, 1);
    writefactor(ad.tmatrixall1, 3, 2, 2, 1);
    for (const auto& [store, row] : {std::pair{&ad.tmatrixall1, 1}, std::pair{&ad.imatrixall1, 1},
                                     std::pair{&ad.imatrixall1, 3}}) {
        writefactor(*store, row, 2, 1, 0.7F);
        writefactor(*store, row, 2, 2, 0.3F);
    }
    ad.descr1.setelement(2, "by exergy");

    addnames(*categories, {"climate change", "acidification"});
    categories->items[0].unit = 5;
    categories->items[1].unit = 6;
    Tcategorydata& cd = *categorydata;
    cd.cmatrix.setelement(1, 1, 1);
    cd.cmatrix.setelement(1, 2, 28);
    cd.cmatrix.setelement(2, 3, 0.74F);

    addnames(*totals, {"World 2000"});
    Ttotaldata& td = *totaldata;
    td.totmatrix.setelement(1, 1, 4.2e13F);
    td.totmatrix.setelement(2, 1, 3.5e11F);
    td.totmatrix.setelement(3, 1, 1.1e11F);

    addnames(*families, {"demo method"});
    families->items[0].totalset = 1;
    Tfamilydata& fd = *familydata;
    for (std::uint32_t c = 1; c <= 2; ++c) {
        fd.categoryselect.setelement(1, c, true);
        fd.weightmatrix.setelement(1, c, 1);
    }
    fd.computenormalisationvalues(1);
    fd.currentfamily = 1;

    addnames(*alternatives, {"shower, electric boiler", "shower, gas boiler"});
    alternativedata->fmatrix.setelement(4, 1, 40);
    alternativedata->fmatrix.setelement(5, 2, 40);
}

}  // namespace demo

// tests/editors/editorproject.h: small projects for the item editor's tests, built through the
// lists in a program installed in a private folder, the user played by a script.
//
// Steel (the editor project): P1 "steel making" takes 2 kWh electricity, 3 MJ natural gas and
// 1 kg coal and 0.2 of the power sector's output, gives 1 kg steel and 0.5 kg scrap, emits 2 kg
// carbon dioxide and takes 1.5 kg iron ore; P2 "power plant" makes electricity from 2.5 MJ gas;
// P3 "gas extraction" makes the gas; P4 "combined heat and power" makes electricity and heat.
// Alternatives: A1 one kg steel, A2 scrap treatment (one input), A3 steel and electricity.
// Categories: C1 "climate change" (emission-oriented), C2 "resource depletion" (resources only).
// Industries: I1 "power sector" (kWh; takes 0.05 of mining's output), I2 "mining" (kg).
// Prices: electricity 0.1 EUR/kWh, coal 0.2 EUR/kg, industries 1.
//
// Chain (the result project): P1 makes 1 kg steel from 2 kWh electricity, emits 2 kg carbon
// dioxide and 1 m3 water, takes 1 kg iron ore; P2 makes 1 kWh electricity, emits 0.5 kg carbon
// dioxide and 0.01 kg methane and takes 0.5 m3 water. One kg steel: s = (1, 2), so the water
// cancels; P1 stands in stage "production", P2 in "energy". Climate change counts carbon dioxide and
// 25 x methane, resource depletion the ore.
#pragma once

#include "calc/results.h"
#include "calc/trans.h"
#include "editors/itemeditor.h"
#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/simplelists.h"
#include "tests/shell/shellfixture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace editortest {

template <class List>
void addnames(List& list, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        list.insertitem(list.count + 1);
        list.items[static_cast<std::size_t>(list.count - 1)].name = name;
    }
}

inline void economic(std::int32_t e, std::int32_t unit, const char* code = "", std::uint8_t kind = 0)
{
    Teconomicflow& g = economicflows->items[static_cast<std::size_t>(e - 1)];
    g.unit = unit;
    g.code = code;
    g.kind = kind;
}

inline void environmental(std::int32_t e, std::int32_t unit, const char* code = "")
{
    Tenvironmentalflow& g = environmentalflows->items[static_cast<std::size_t>(e - 1)];
    g.unit = unit;
    g.code = code;
}

inline ItemEditorPosition position(char kind, std::int32_t index)
{
    ItemEditorPosition p;
    p.kind = kind;
    p.index() = index;
    return p;
}

// The cells of data row r (1..), left to right.
inline std::vector<std::string> row(const GridData& g, int r)
{
    std::vector<std::string> cells;
    for (int c = 0; c < g.ColCount(); ++c) cells.push_back(g.Cells[c][r]);
    return cells;
}
inline std::vector<std::string> labels(const GridData& g)
{
    std::vector<std::string> l;
    for (int r = 1; r < g.RowCount(); ++r) l.push_back(g.Cells[0][r]);
    return l;
}

using Cells = std::vector<std::string>;

}  // namespace editortest

struct EditorProject : InstalledProject {
    EditorProject()
    {
        using namespace editortest;
        programsettings->includelabels = false;
        programsettings->includesizes = true;
        programsettings->includecodes = false;
        projectdata->costunit = "EUR";
        addnames(*units, {"kg", "MJ", "kWh", "kg CO2 eq"});                // 2..5
        addnames(*stages, {"production", "use"});                          // 2, 3
        addnames(*regions, {"NL"});                                        // 2
        addnames(*economicflows, {"steel", "electricity", "natural gas", "scrap", "heat", "coal"});
        economic(1, 2, "ST");
        economic(2, 4, "EL");
        economic(3, 3, "NG");
        economic(4, 2, "SC", 1);   // a waste
        economic(5, 3, "HT");
        economic(6, 2, "CO");
        addnames(*environmentalflows, {"carbon dioxide", "iron ore", "methane"});
        environmental(1, 2, "124-38-9");
        environmental(2, 2);
        environmental(3, 2, "74-82-8");
        addnames(*industries, {"power sector", "mining"});
        industries->items[0].unit = 4;
        industries->items[1].unit = 2;
        economicflows->items[1].price = 0.1F;   // electricity, per kWh
        economicflows->items[5].price = 0.2F;   // coal, per kg
        addnames(*processes, {"steel making", "power plant", "gas extraction", "combined heat and power"});
        processes->items[0].stage = 2;
        Tprocessdata& pd = *processdata;
        pd.tmatrix.setelement(1, 1, 1);
        pd.tmatrix.setelement(2, 1, -2);
        pd.tmatrix.setelement(3, 1, -3);
        pd.tmatrix.setelement(4, 1, 0.5);
        pd.tmatrix.setelement(6, 1, -1);
        pd.tmatrixdistr.setelement(2, 1, 4);
        pd.tmatrixunc.setelement(2, 1, 1.2F);
        pd.tmatrixcom.setelement(2, 1, "(1,2,1,1,1,1) grid mix");
        pd.hmatrix.setelement(1, 1, -0.2F);
        pd.imatrix.setelement(1, 1, 2);
        pd.imatrix.setelement(2, 1, -1.5F);
        pd.tmatrix.setelement(2, 2, 1);
        pd.tmatrix.setelement(3, 2, -2.5F);
        pd.imatrix.setelement(1, 2, 0.8F);
        pd.tmatrix.setelement(3, 3, 1);
        pd.imatrix.setelement(3, 3, 0.02F);
        pd.tmatrix.setelement(2, 4, 1);
        pd.tmatrix.setelement(5, 4, 2);
        pd.tmatrix.setelement(3, 4, -4);
        Tindustrydata& id = *industrydata;
        id.hmatrix.setelement(2, 1, 1000);
        id.hmatrix.setelement(6, 1, -100);
        id.tmatrix.setelement(2, 1, 0.05F);
        id.imatrix.setelement(1, 1, 300);
        addnames(*alternatives, {"1 kg steel", "scrap treatment", "steel and electricity"});
        alternativedata->fmatrix.setelement(1, 1, 1);
        alternativedata->fmatrix.setelement(4, 2, -1);
        alternativedata->fmatrix.setelement(1, 3, 1);
        alternativedata->fmatrix.setelement(2, 3, 1);
        addnames(*categories, {"climate change", "resource depletion"});
        categories->items[0].unit = 5;
        categorydata->cmatrix.setelement(1, 1, 1);
        categorydata->cmatrix.setelement(1, 3, 25);
        categorydata->cmatrix.setelement(2, 2, -1);
        addnames(*totals, {"Europe 2000"});
        totaldata->totmatrix.setelement(1, 1, 5e12F);
        status->modified = false;
    }
};

struct ChainProject : InstalledProject {
    ChainProject()
    {
        using namespace editortest;
        programsettings->includelabels = false;
        programsettings->includesizes = true;
        projectdata->costunit = "EUR";
        addnames(*units, {"kg", "kWh", "m3", "kg CO2 eq"});                 // 2..5
        addnames(*stages, {"production", "energy"});                       // 2, 3
        addnames(*economicflows, {"steel", "electricity"});
        economic(1, 2, "ST");
        economic(2, 3, "EL");
        economicflows->items[0].price = 5;
        economicflows->items[1].price = 0.1F;
        addnames(*environmentalflows, {"carbon dioxide", "iron ore", "methane", "water"});
        for (std::int32_t g = 1; g <= 3; ++g) environmental(g, 2);
        environmental(4, 4);
        addnames(*processes, {"steel making", "power plant"});
        processes->items[0].stage = 2;
        processes->items[1].stage = 3;
        Tprocessdata& pd = *processdata;
        pd.tmatrix.setelement(1, 1, 1);
        pd.tmatrix.setelement(2, 1, -2);
        pd.imatrix.setelement(1, 1, 2);
        pd.imatrix.setelement(2, 1, -1);
        pd.imatrix.setelement(4, 1, 1);
        pd.tmatrix.setelement(2, 2, 1);
        pd.imatrix.setelement(1, 2, 0.5F);
        pd.imatrix.setelement(3, 2, 0.01F);
        pd.imatrix.setelement(4, 2, -0.5F);
        addnames(*alternatives, {"1 kg steel"});
        alternativedata->fmatrix.setelement(1, 1, 1);
        addnames(*categories, {"climate change", "resource depletion"});
        categories->items[0].unit = 5;
        categorydata->cmatrix.setelement(1, 1, 1);
        categorydata->cmatrix.setelement(1, 3, 25);
        categorydata->cmatrix.setelement(2, 2, 1);   // ore taken (< 0) gives a negative result
        addnames(*families, {"method"});
        for (std::uint32_t c = 1; c <= 2; ++c) {
            familydata->categoryselect.setelement(1, c, true);
            familydata->weightmatrix.setelement(1, c, 1);
        }
        familydata->currentfamily = 1;
    }

    // Solves the one alternative and its supply, as the result windows do before a view.
    void solve()
    {
        results->clear();
        results->solve(1);
        ASSERT_NE(results->solved, 0);
        results->computesupply();
    }
};

// tests/analysis/analysisfixture.h: the small system every analysis test stands on, solved by
// hand. P1 makes G1 from 0.5 G2 and emits 2 E1 and 1 E2; P2 makes G2 and emits 4 E1:
// A = [[1, 0], [-0.5, 1]], B = [[2, 4], [1, 0]]. Alternative 1 demands one unit of G1:
// s = (1, 0.5), g = (4, 1). One category C1 = E1 + 25 E2 = 29, normalised by 10 and weighted
// by 1. Alternative 2 (when asked for) demands one unit of G2: s = (0, 1), g = (4, 0).
#pragma once

#include "calc/inventorytables.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/settings.h"
#include "tests/calc/calcfixture.h"
#include "tests/toolkit/scopedhook.h"
#include "toolkit/progress.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class AnalysisProject : public CalcProject {
public:
    // Stage of each process (0: none asked for).
    std::vector<std::uint32_t> stageof{1, 1};

    AnalysisProject()
    {
        lists(2, 2, 2, 1);
        tm.setelement(1, 1, 1);
        tm.setelement(2, 1, -0.5);
        tm.setelement(2, 2, 1);
        im.setelement(1, 1, 2);
        im.setelement(1, 2, 4);
        im.setelement(2, 1, 1);
        fm.setelement(1, 1, 1);
        in.categories = 1;
        cm.setelement(1, 1, 1);
        cm.setelement(1, 2, 25);
        in.currentfamily = 1;
        in.categoryselected = {1};
        in.familytotals = {10};
        in.familyweights = {1};
        in.itemtext = [](char kind, std::int32_t item, ItemText text) {
            const std::string label = std::string("[") + kind + std::to_string(item) + "]";
            const std::string name = std::string(1, static_cast<char>(kind + 32)) + std::to_string(item);
            switch (text) {
            case ItemText::displayname: return label + " " + name;
            case ItemText::unitname: return std::string(kind == 'C' ? "kg CO2-eq" : "kg");
            default: return name;
            }
        };
        in.itemvalue = [this](char kind, std::int32_t item, ItemValue value) -> double {
            if (kind == 'P' && value == ItemValue::stage && item >= 1 && static_cast<std::size_t>(item) <= stageof.size())
                return stageof[static_cast<std::size_t>(item - 1)];
            return 0;
        };
        project.completeness = false;
    }

    // Alternative 2: one unit of G2.
    void secondalternative()
    {
        in.alternatives = 2;
        fm.setelement(2, 2, 1);
    }

    void solve(std::uint32_t a = 1)
    {
        results->clear();
        trans->dimension();
        results->solve(a);
        ASSERT_NE(results->solved, 0);
    }

    // What the tables show of the flows and stages.
    static ItemFacts facts(char kind, std::int32_t item)
    {
        ItemFacts f;
        f.label = std::string("[") + kind + std::to_string(item) + "]";
        f.name = std::string(1, static_cast<char>(kind + 32)) + std::to_string(item);
        f.displayname = f.label + " " + f.name;
        f.unitname = "kg";
        return f;
    }
};

// The cells of a grid row, left to right.
inline std::vector<std::string> gridrow(const GridData& g, int r)
{
    std::vector<std::string> cells;
    for (int c = 0; c < g.ColCount(); ++c) cells.push_back(g.Cells[c][r]);
    return cells;
}

// Every row of a grid, headings first.
inline std::vector<std::vector<std::string>> gridrows(const GridData& g)
{
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < g.RowCount(); ++r) rows.push_back(gridrow(g, r));
    return rows;
}

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

// Counts the progress windows opened while it lives: every solve shows one.
struct ProgressCount {
    int made = 0;
    ScopedHook<ProgressFactory> hook{setprogressfactory, [this] {
                                         ++made;
                                         return std::make_unique<ProgressReporter>();
                                     }};
};

// tests/calc/resultfixture.h: the hand-computed chain system, solved, with the names a result
// table shows beside its numbers.
//
// P1 makes G1 from 0.5 G2 and emits 2 E1 and takes 1 E3 (a resource); P2 makes G2 and emits
// 1 E1 and 3 E2; E4 is never touched. One unit of G1: s = (1, 0.5), g = (2.5, 1.5, -1, 0).
// The method: C1 = E1 + 2 E2 = 5.5, C2 = 0.5 E1 = 1.25; normalised by (10, 4): 0.55, 0.3125;
// weighted by (1, 2): 1.175.
#pragma once

#include "calc/inventorytables.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "tests/calc/calcfixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

class ResultFixture : public CalcFixture {
public:
    // Facts by (kind, item); an item without an entry gets label, name and unit from its number.
    std::map<std::pair<char, std::int32_t>, ItemFacts> names;
    ResultTableStyle style;

    void chain()
    {
        lists(2, 4, 2);
        tm.setelement(1, 1, 1);
        tm.setelement(2, 1, -0.5);
        tm.setelement(2, 2, 1);
        im.setelement(1, 1, 2);
        im.setelement(3, 1, -1);
        im.setelement(1, 2, 1);
        im.setelement(2, 2, 3);
        im.setelement(4, 2, 0);
        fm.setelement(1, 1, 1);
        method();
        in.itemtext = [this](char kind, std::int32_t item, ItemText text) {
            const ItemFacts f = facts(kind, item);
            switch (text) {
            case ItemText::name: return f.name;
            case ItemText::fullname: return f.fullname;
            case ItemText::displayname: return f.displayname;
            case ItemText::unitname: return f.unitname;
            default: return std::string();
            }
        };
    }

    void solve(std::uint32_t a = 1)
    {
        results->clear();
        results->solve(a);
        ASSERT_NE(results->solved, 0);
    }

    ItemFacts facts(char kind, std::int32_t item) const
    {
        const auto it = names.find({kind == 'W' ? 'G' : kind, item});
        if (it != names.end()) return it->second;
        ItemFacts f;
        const std::string number = std::to_string(item);
        f.label = std::string("[") + kind + number + "]";
        f.name = std::string(1, static_cast<char>(kind + 32)) + number;   // "p1", "e3"
        f.fullname = f.name;
        f.displayname = f.label + " " + f.name;
        f.unitname = "kg";
        f.regionname = "-";
        f.compartmentname = "-";
        return f;
    }

    ResultSource source() const
    {
        return {*trans, *results, [this](char kind, std::int32_t item) { return facts(kind, item); }, style};
    }

    // The cells of a grid row, left to right.
    static std::vector<std::string> row(const GridData& g, int r)
    {
        std::vector<std::string> cells;
        for (int c = 0; c < g.ColCount(); ++c) cells.push_back(g.Cells[c][r]);
        return cells;
    }
    // Column 0 of the data rows.
    static std::vector<std::string> labels(const GridData& g)
    {
        std::vector<std::string> l;
        for (int r = 1; r < g.RowCount(); ++r) l.push_back(g.Cells[0][r]);
        return l;
    }
};

using Cells = std::vector<std::string>;

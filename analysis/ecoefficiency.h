// analysis/ecoefficiency.h: the eco-efficiency analysis without a window: for every
// alternative of the project one result (a scaling factor, an environmental flow, a category
// indicator, a normalised indicator or the weighted index) beside the alternative's cost, as
// both numbers or as one of their two ratios, optionally less those of a reference alternative;
// and the chart of that table.
#pragma once

#include "analysis/comparison.h"
#include "toolkit/griddata.h"

#include <cstdint>
#include <string>
#include <vector>

class ProgressReporter;

// The entries of "Ta&bulate".
namespace ecotabulate {
inline constexpr int both = 0;                      // "Economic and environmental"
inline constexpr int economicperenvironmental = 1;  // "Economic/environmental"
inline constexpr int environmentalpereconomic = 2;  // "Environmental/economic"
}  // namespace ecotabulate

// A row: an alternative of the project in list order.
struct EcoEfficiencyRow {
    std::string label;
    std::string name;
    std::uint32_t active = 0;   // its active number, 0 when it is not calculated
    float cost = 0;             // its stored cost
};
// Every alternative of the project (`facts` names them; the dimensioned system numbers them).
std::vector<EcoEfficiencyRow> ecoefficiencyrows(const ItemFactsSource& facts);
// "None (value)", then each alternative's label + " = 0".
std::vector<std::string> ecoefficiencyreferences(const std::vector<EcoEfficiencyRow>& rows);
// The unit of the item's result on a level (item: column, flow or selected category).
std::string ecoefficiencyunit(int level, std::uint32_t item);

// "Label", "Name" and the value columns of the tabulation (u the item's unit, the cost unit),
// a row per alternative with its label and name, value cells empty.
GridData ecoefficiencyheadings(const std::vector<EcoEfficiencyRow>& rows, int tabulate, const std::string& unit,
                               const std::string& costunit);

// Fills the value cells: each alternative solved by its active number, its value of the item
// less that of the reference (`reference`: 0 none, else the row of the reference alternative,
// from 1) beside its cost less the reference's cost; the difference of costs is that of the
// figures the stored singles stand for (0.7 less 0.4 is 0.3), with every digit it has, whatever
// the digits setting. A row that has no value (an inactive
// alternative, a solve that failed, or a reference without one) reads "-" throughout; a ratio
// over a difference of 0 reads "undefined", as a quotient by 0 does in the comparative and every
// other table. Cancel stops the loop and leaves the rows not reached empty. One progress step
// per alternative.
ConstructionResult calculateecoefficiency(GridData& grid, const std::vector<EcoEfficiencyRow>& rows, int reference,
                                          int tabulate, int level, std::uint32_t item, const AlternativeSolver& solve,
                                          ProgressReporter& progress);

// The chart of a filled table, rows reading "-" or "undefined" left out: points (x the value column, y the
// cost column) for "Economic and environmental", else bars of column 2.
struct EcoEfficiencyChart {
    std::vector<float> xs;
    std::vector<float> ys;                // empty for bars
    std::vector<std::string> labels;
    std::string xtitle;                   // the heading of column 2
    std::string ytitle;                   // the heading of column 3 (points)
};
EcoEfficiencyChart ecoefficiencychart(const GridData& grid, int tabulate);
// Draws it titled "Eco-efficiency analysis - " + the item's text; "Invalid argument" for a
// range or window without width.
void drawecoefficiencychart(const EcoEfficiencyChart& chart, int tabulate, const std::string& itemtext);

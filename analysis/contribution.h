// analysis/contribution.h: the contribution decomposition: the value a result level shows for
// one item (a scaling factor, an inventory flow, a category indicator, a normalised result or
// the weighted index) split into the contributions of the ticked groupings (economic flows of
// the demand, processes or stages, environmental flows, categories), for one alternative or
// for every active alternative; and the rules of the contribution window's check boxes,
// headings and chart. Reads the solved system of `trans` and `results` and changes nothing
// but the alternative solved.
//
// Every table comes from one term generator and one grouping accumulator: the elementary term
// of the level is formed for each non-zero combination of (economic flow k, column j,
// environmental flow i, category c) and added into the row of the ticked indices, so a table
// visits only the non-zero entries of B and Q, and the inverse only in the columns of the
// economic flows that are demanded (one solve each with the engine's factors).
#pragma once

#include "analysis/framerules.h"
#include "calc/inventorytables.h"
#include "toolkit/griddata.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The "Tabulate" boxes of a level.
struct Groupings {
    bool economicflows = false;   // "Econ. flows"
    bool processes = false;       // "Processes"
    bool stages = false;          // "Stages": the processes grouped by their stage
    bool envflows = false;        // "Env. flows"
    bool categories = false;      // "Categories"
};

// The groupings named by the letters of the boxes: E "Econ. flows", P "Processes", S
// "Stages" (with Processes), V "Env. flows", C "Categories".
Groupings groupingsof(std::string_view letters);

// What a calculation decomposes. Item numbers: column (level 1), environmental flow (2),
// selected category (3, 4); level 5 has the one weighted index.
struct ContributionChoice {
    int level = 2;
    std::uint32_t alternative = 1;   // active number; 0 all alternatives
    std::uint32_t item = 1;
    Groupings groupings;
    bool withtotals = false;         // level 4, all alternatives: the "Category total" column
    int limit = 1;                   // "Suppress below", percent
};

// The names beside the numbers that the engine does not give: environmental flows ('E') and
// stages ('S') by item number, and the number of stages.
struct ContributionNames {
    ItemFactsSource facts = projectitemfacts;
    std::uint32_t stagecount = 0;
};
// The names from the open project.
ContributionNames projectcontributionnames();

// The enabled state of the check boxes of a level (a disabled box is also unticked).
struct GroupingState {
    bool economicflows = true;
    bool stages = true;
    bool withtotals = true;
};
// "Econ. flows": all alternatives, or an alternative with more than one reference flow;
// "Stages": "Processes" ticked and more than one stage; "With totals" (level 4): only
// environmental flows ticked, all alternatives, and a current family with a total set.
GroupingState groupingstate(int level, const Groupings& ticked, std::uint32_t alternative, std::uint32_t referenceflows,
                            std::uint32_t stagecount, bool familywithtotalset);
// The boxes as the rules leave them: disabled ones unticked, and only those the level offers.
Groupings applygroupingstate(int level, Groupings ticked, const GroupingState& state);

// The number of flows of active alternative a: its non-zero economic-flow and industry entries
// as the alternative holds them (a flow cut off or counted as another one still counts).
std::uint32_t referenceflowcount(std::uint32_t a);

// The label-column headings of the ticked groupings in their fixed order.
std::vector<std::string> labelheadings(int level, const Groupings& ticked);
// The heading row: the label columns, then "Value (unit)" and "Contribution (%)" for one
// alternative, or one column per active alternative (and "Category total").
std::vector<std::string> contributionheadings(const ContributionChoice& choice, const std::string& unit);
// The value decomposed (T) of the alternative solved last.
float decomposedvalue(int level, std::uint32_t item);

struct ContributionTable {
    GridData grid;             // heading row, data rows, and the closing row of one alternative
    int labelcolumns = 0;
    int datarows = 0;          // data rows kept
    // One alternative: the unrounded percentages of the kept rows summed; the closing row "All"
    // is the whole, 100 up to rounding.
    float keptpercent = 0;
    bool drawable = true;      // a pie can show it (no kept percentage negative)
    bool structure = false;    // the table has a process column (one alternative)
    bool complete = true;      // false: the all-alternatives loop was stopped (Cancel, error)
    std::string failure;       // the error that stopped it, for the window to show
};
// One alternative: the alternative must be solved (the window's refresh does it); a value of 0
// to decompose gives the headings only. All alternatives: solves each active alternative in
// turn under a progress window whose Cancel stops the loop after the alternative at hand (the
// columns done stay), so the results hold the last alternative solved afterwards.
ContributionTable decomposecontribution(const ContributionChoice& choice, const ContributionNames& names,
                                        const std::string& unit);

// The chart of a table. One alternative: a pie of the rows' percentages, labelled by the item
// labels that begin their label cells, with a slice "other" for what the kept rows
// (`keptpercent`, ContributionTable::keptpercent) lack of 100. All alternatives: one stacked bar
// per value column, a part per row.
struct ContributionChart {
    bool pie = true;
    std::vector<float> values;                // pie slices
    std::vector<std::vector<float>> parts;    // stacked bars: parts[row][bar]
    std::vector<std::string> labels;          // slices, or the parts (rows) for the legend
};
ContributionChart contributionchart(const GridData& grid, int labelcolumns, bool allalternatives, float keptpercent);

// analysis/comparison.h: the comparative analysis without a window: the results of every
// active alternative on one result level side by side, each expressed against a reference
// (none, one alternative, or per row the smallest or the largest value). Construction (one
// solve per alternative into the stored matrix) and tabulation (the table of the stored
// matrix for a reference, a mode and five switches) stay apart: a change of reference, mode or
// switch only tabulates again.
#pragma once

#include "calc/inventorytables.h"
#include "numerics/nummatrix.h"
#include "toolkit/numtext.h"
#include "toolkit/griddata.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class ProgressReporter;

// The switches of the settings dialog; all off at every opening.
struct ComparisonSettings {
    bool rankedvalues = false;           // "&Ranked values"
    bool perunitcost = false;            // "Per unit &cost"
    bool logarithmofratio = false;       // "&Logarithm of ratio"
    bool differenceasreduction = false;  // "&Difference as reduction"
    bool transposedtable = false;        // "&Transposed table"
    bool operator==(const ComparisonSettings&) const = default;
};

// The entries of the value combo: "Val/Ref", "Val-Ref", "Rel.change"; none selected with the
// reference "None".
namespace comparisonmode {
inline constexpr int none = -1;
inline constexpr int ratio = 0;
inline constexpr int difference = 1;
inline constexpr int relativechange = 2;
}  // namespace comparisonmode

// The entries of the reference combo: 0 "None", 1..n the active alternatives, n + 1
// "Smallest", n + 2 "Largest".
struct ComparisonChoice {
    int reference = 0;
    int mode = comparisonmode::none;
    ComparisonSettings settings;
};

// The stored values: one row per item of the level held, one column per active alternative in
// active order. `comparisonlevel` 0: nothing valid stored.
struct ComparisonStore {
    Tnummatrix comparisonmatrix;
    int comparisonlevel = 0;
    // By active number - 1: the alternative's column holds no values: it could not be solved,
    // or its values per unit cost are undefined, at a cost of 0.
    std::vector<bool> undefined;
};

// The texts of a row of the untransposed table.
struct ComparisonItem {
    std::string label;
    std::string name;
    std::string unit;
};
// The items of a level of the dimensioned system: the columns (1), the environmental flows (2),
// the selected categories (3, 4) or the weighted index (5). `facts` names the flows.
std::vector<ComparisonItem> comparisonitems(int level, const ItemFactsSource& facts);

// The texts of active alternative a in the tables: display name (untransposed heading),
// label and name (transposed rows).
struct ComparisonAlternative {
    std::string displayname;
    std::string label;
    std::string name;
};
std::vector<ComparisonAlternative> comparisonalternatives();

// The reference entry that preselects the project's current alternative (item number; 0 none):
// its position among the active alternatives, 0 ("None") when it is inactive or there is none.
int currentreference(std::int32_t currentitem);

// The unit shown for a row: "-" for ranks and ratios, "%" for a relative change, else the unit
// of the values and their differences: unit/cost unit per unit cost, the unit itself otherwise.
std::string comparisonunit(const std::string& unit, const ComparisonChoice& choice, const std::string& costunit);

// The lines Print writes before the table: "Reference = " and the reference entry's text, then,
// where there is one, "Tabulate = " with the value entry's text (`modetext`, empty for the
// reference "None") and the settings that change the numbers shown under it.
std::vector<std::string> comparisonprintheading(const std::string& referencetext, const std::string& modetext,
                                                const ComparisonChoice& choice);

// The heading cells and the empty value cells (setcomparativeheaders). Untransposed: "Label",
// "Name", one column per alternative, "Unit", a row per item. Transposed: "Label", "Name", a
// column per item headed label, name and unit, a row per alternative.
GridData comparisonheaders(const std::vector<ComparisonItem>& items, const std::vector<ComparisonAlternative>& alternatives,
                           const ComparisonChoice& choice, const std::string& costunit);

// Solves active alternative a; true when its levels stand in `results`. Windows and tests may
// give another (the engine can fail for a single demand in other solution modes).
using AlternativeSolver = std::function<bool(std::uint32_t a)>;
bool solveactivealternative(std::uint32_t a);
// The values of a level of the alternative solved last, one per item (`items` of them).
std::vector<float> levelvalues(int level, std::uint32_t items);

// What a construction ended with.
struct ConstructionResult {
    bool complete = false;   // every alternative was tried; false: cancelled or raised
    std::string failure;     // the message of a solve that raised
};

// Fills the store for `level` with `items` rows when it holds another level: one solve per
// active alternative (`costs` by active number - 1, used per unit cost: a value divided by the
// cost). An alternative that cannot be solved, or per unit cost one that costs 0, gets no values
// and is marked undefined. Cancel, or a solve that raises, ends it with the level 0. Counts one
// progress step per alternative.
ConstructionResult constructcomparison(ComparisonStore& store, int level, std::uint32_t items, const std::vector<float>& costs,
                                       bool perunitcost, const AlternativeSolver& solve, ProgressReporter& progress);

// The value cells of a table made by comparisonheaders from the stored values. With the
// reference "None" and ranked values each row of the store becomes the ranks of its values
// (over the alternatives with values) and the store's level 0, so that the next calculation
// rebuilds the values. An undefined alternative reads "undefined" throughout and is never a
// reference, and every cell whose reference is unknown reads "undefined". A relative change is
// taken against the reference's magnitude, so that a value above a negative reference is an
// increase.
void tabulatecomparison(GridData& grid, ComparisonStore& store, const ComparisonChoice& choice);

// The reference of a row over the values of the alternatives that have them: the first value and
// then each whose absolute value is strictly smaller ("Smallest") or larger ("Largest"); ties
// keep the earlier alternative. No values: none.
std::optional<float> extremereference(const std::vector<std::optional<float>>& values, bool largest);

// The chart of a comparative table: bars of the selected row (untransposed) or column
// (transposed) over the alternatives, or a radar of every row; "undefined" counts 0.
struct ComparisonBars {
    std::vector<float> values;
    std::vector<std::string> labels;   // item labels of the alternatives (bars) or the rows (axes)
    std::string title;
};
ComparisonBars comparisonbars(const GridData& grid, bool transposed, int alternatives);
struct ComparisonRadar {
    std::vector<std::vector<float>> values;   // by data row, then by alternative
    std::vector<std::string> axislabels;      // one per data row
    std::vector<std::string> serieslabels;    // one per alternative
};
ComparisonRadar comparisonradar(const GridData& grid, int alternatives);
// The choice between a bar graph and a radar plot is offered: untransposed, a reference, the
// mode "Val/Ref" and more than two rows.
bool offersradar(const GridData& grid, const ComparisonChoice& choice);

// The value range [min(smallest, 0), max(largest, 0)] of a chart; [0, 0] for no values.
Tinterval zerobasedinterval(const std::vector<float>& values);
// Bars from zero: the value range [min(smallest, 0), max(largest, 0)], so that all values of 0
// leave no range and the chart refuses them ("Invalid argument"). An empty caption gives the
// chart's default.
void zerobasedbars(const std::vector<float>& values, const std::vector<std::string>& labels, const std::string& ytitle,
                   const std::string& title, const std::string& caption);
// The number a table cell shows; 0 for a text such as "undefined".
float cellnumber(const std::string& text);

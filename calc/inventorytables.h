// calc/inventorytables.h: the tables of the inventory results window, built without a widget
// from the solved calculation: scaling factors, inventory table, economic flows (cut-off,
// surplus, discrepancy), rescaling and value added, and the statistics of the discrepancies.
// The builders read `trans` and `results` as the caller left them: the caller solves the
// alternative and computes the flows a page needs (supply, cut-off, truncated) first.
#pragma once

#include "toolkit/griddata.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Ttrans;
class Tresults;

// What a result table shows of an item beside its numbers. Kinds: 'G' economic flow,
// 'E' environmental flow, 'P' process, 'I' industry, 'A' alternative, 'C' category, 'S' stage.
struct ItemFacts {
    std::string label;
    std::string name;
    std::string fullname;      // the name with its region (and compartment)
    std::string displayname;
    std::string unitname;
    std::int32_t region = 1;
    std::string regionname;
    std::int32_t compartment = 1;
    std::string compartmentname;
    std::int32_t stage = 1;
};
using ItemFactsSource = std::function<ItemFacts(char kind, std::int32_t item)>;

// The facts from the project's lists (the global list objects).
ItemFacts projectitemfacts(char kind, std::int32_t item);

// The program settings every result table follows.
struct ResultTableStyle {
    bool separatecolumns = false;   // name and region (and compartment) in columns of their own
    int labelwidth = 40;            // pixels of column 0
    bool autowidth = false;         // columns as wide as their widest text
};

// Everything a builder reads.
struct ResultSource {
    const Ttrans& trans;
    const Tresults& results;
    ItemFactsSource facts;
    ResultTableStyle style;
};

// Which rows of a system-column table (scaling factors, value added) are listed.
struct ColumnFilter {
    std::int32_t stage = 0;    // 0 all, else only columns of that stage
    std::int32_t region = 0;   // 0 all, else only columns of that region
    bool positive = true;
    bool avoided = true;
    bool sleeping = false;
};

// A compartment or region filter of the inventory table: 0 all, k one item, `aggregated`
// the entry that sums flows over the items of that list.
inline constexpr std::int32_t aggregated = -1;

struct InventoryFilter {
    std::int32_t compartment = 0;
    std::int32_t region = 0;
    bool resources = true;
    bool emissions = true;
    bool absent = false;
    // Inventory values divided by the flows' totals in the current family's total set.
    bool normalized = false;
    std::string timeunitword = "year";
};

enum class EconomicFlowsView : std::uint8_t { cutoff, surplus, discrepancy };

struct EconomicFlowsFilter {
    EconomicFlowsView view = EconomicFlowsView::cutoff;
    bool positive = true;
    bool negative = true;
    bool zero = false;
};

// Heading of the full-name column of a system-column (or row) table by the blocks in use:
// "Process/Industry", "Process", "Industry" or empty; rows: "Economic flow/Industry" etc.
std::string columnsheading(const Ttrans& trans);
std::string rowsheading(const Ttrans& trans);

// The last step of every result table: the row count from the listed rows, the widths of
// columns 0 and 1, formatgrid by the style.
void finishtable(GridData& grid, int listedrows, const ResultTableStyle& style);

GridData build_scaling_table(const ResultSource& src, const ColumnFilter& filter);
// Both aggregated entries give one row per flow name and unit; either gives the label "-".
GridData build_inventory_table(const ResultSource& src, const InventoryFilter& filter);
// Cut-off needs results.computecutoffflows, surplus computetruncatedflows, discrepancy
// computesupply.
GridData build_economicflows_table(const ResultSource& src, const EconomicFlowsFilter& filter);
GridData build_rescaling_table(const ResultSource& src);

// Value added per system column (closing row "Total") or per stage.
GridData build_valueadded_table(const ResultSource& src, const ColumnFilter& filter, bool perstage,
                                std::int32_t stagecount, const std::string& costunit);
// The value added of the whole system, "Value added:" beside the table: summed as the table's
// "Total" sums the rows it lists, so that both agree when it lists every column, and 0 where
// the terms cancel within their rounding.
long double valueaddedtotal(const ResultSource& src);

// "Life-cycle costs" of the value-added page: the costs per unit of operation of the process or
// industry that delivers the alternative's one reference flow (what that item pays for its
// inputs less what its other outputs earn) times the runs the alternative's demand asks of it.
// Not its scaling factor: where the item's flow also feeds its own upstream (steel for the power
// plant that powers the steel mill) that counts the runs for the upstream too, whose costs are
// not in this figure; the value added is the whole system's. 0 when no single item delivers the
// alternative or that item has no column in the system; none (undefined) when the item delivers
// none of the flow per run (a process of net output 0, an industry whose own use is 1).
std::optional<float> definedlifecyclecosts(const ResultSource& src, std::int32_t alternativeitem);
// The same, 0 where undefined.
float lifecyclecosts(const ResultSource& src, std::int32_t alternativeitem);
// As the page shows them: the number, or "undefined".
std::string lifecyclecoststext(const ResultSource& src, std::int32_t alternativeitem);

// The discrepancies a - f of the rows the discrepancy table lists, in its row order, with
// their labels: the statistics are computed from these numbers, never from the rounded
// texts in the grid.
struct LabelledValues {
    std::vector<long double> values;
    std::vector<std::string> labels;
};
LabelledValues discrepancy_values(const ResultSource& src, const EconomicFlowsFilter& filter);
// The lines of the "Discrepancies" window.
std::vector<std::string> discrepancy_statistics(const LabelledValues& d);

// Sorting a result grid on a double click of its header: numerically when the header is
// "Value" (`numericcolumns` decides when given), the last row kept last when `keeplast`.
void sortresultgrid(GridData& grid, int column, bool numeric, bool keeplast);

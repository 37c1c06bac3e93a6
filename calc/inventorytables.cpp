// calc/inventorytables.cpp
#include "calc/inventorytables.h"

#include "calc/detail/resulttables.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/categories.h"
#include "model/costs.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/itemlabel.h"
#include "model/processes.h"
#include "model/simplelists.h"
#include "numerics/errors.h"
#include "numerics/numvector.h"
#include "numerics/statistics.h"
#include "toolkit/numtext.h"

#include <cfloat>
#include <cmath>
#include <map>
#include <tuple>

using resulttables::element;
using resulttables::TableRows;

// Builds the label, names, unit, region, stage and compartment of an item by switching on its kind
// letter and reading the matching project list. Fields a kind does not set keep the defaults of
// ItemFacts: 'A' and 'S', for instance, get no region and an empty unit.
ItemFacts projectitemfacts(char kind, std::int32_t item)
{
    ItemFacts f;
    const auto names = [&f](std::string label, std::string name, std::string full, std::string display,
                            std::string unit = {}) {
        f.label = std::move(label);
        f.name = std::move(name);
        f.fullname = std::move(full);
        f.displayname = std::move(display);
        f.unitname = std::move(unit);
    };
    // The region number is stored even when no name can be found. The name is filled in only if
    // the region list exists and holds that number, so an unknown region leaves regionname empty
    // instead of indexing the list with it.
    const auto region = [&f](std::int32_t r) {
        f.region = r;
        if (regions != nullptr && regions->isitem(r)) f.regionname = regions->getname(r);
    };
    switch (kind) {
    case 'G':
    case 'W': {
        const Teconomicflow& e = economicflows->item(item);
        names(economicflows->getlabel(item), e.name, economicflows->getfullname(item),
             economicflows->getdisplayname(item), economicflows->getunitname(item));
        region(e.region);
        break;
    }
    case 'E': {
        const Tenvironmentalflow& e = environmentalflows->item(item);
        names(environmentalflows->getlabel(item), e.name, environmentalflows->getfullname(item),
             environmentalflows->getdisplayname(item), environmentalflows->getunitname(item));
        region(e.region);
        f.compartment = e.compartment;
        if (compartments->isitem(e.compartment)) f.compartmentname = compartments->getname(e.compartment);
        break;
    }
    case 'P': {
        const Tprocess& p = processes->item(item);
        names(processes->getlabel(item), p.name, processes->getfullname(item), processes->getdisplayname(item),
             processes->getunitname(item));
        region(p.region);
        f.stage = p.stage;
        break;
    }
    case 'I': {
        const Tindustry& p = industries->item(item);
        names(industries->getlabel(item), p.name, industries->getfullname(item), industries->getdisplayname(item),
             industries->getunitname(item));
        region(p.region);
        f.stage = p.stage;
        break;
    }
    case 'A':
        names(alternatives->getlabel(item), alternatives->getname(item), alternatives->getname(item),
             alternatives->getdisplayname(item));
        break;
    case 'C': {
        const Tcategory& c = categories->item(item);
        names(categories->getlabel(item), c.name, categories->getfullname(item), categories->getdisplayname(item),
             categories->getunitname(item));
        region(c.region);
        break;
    }
    case 'S':
        names(stages->getlabel(item), stages->getname(item), stages->getname(item), stages->getdisplayname(item));
        break;
    // A kind without a case is refused here, so a kind letter added elsewhere needs its own case
    // before its facts can be asked for.
    default: throw EInvalidArgument("Invalid argument");
    }
    return f;
}

namespace {

// Picks a heading by which of the blocks A11 and A22 the system input has. With both, the combined
// text is used; with neither, the heading is an empty string.
std::string blockheading(const Ttrans& trans, const char* both, const char* first, const char* second)
{
    const bool a11 = trans.input.blockA11;
    const bool a22 = trans.input.blockA22;
    if (a11 && a22) return both;
    if (a11) return first;
    if (a22) return second;
    return {};
}

// The name cells of a system column: full name, or name and region name.
void columnnames(const ResultSource& src, std::uint32_t c, std::vector<std::string>& row)
{
    // The number of cells pushed here, one or two, must match columnheadings, which tests the same
    // style flag. Otherwise the value cells that follow would stand under the wrong headings.
    if (!src.style.separatecolumns) {
        row.push_back(src.trans.getcolumnfullname(c));
        return;
    }
    row.push_back(src.trans.getcolumnname(c));
    const Ttrans::ColumnItem item = src.trans.columnitem(c);
    row.push_back(src.facts(item.kind, item.number).regionname);
}

ItemFacts columnfacts(const ResultSource& src, std::uint32_t c)
{
    const Ttrans::ColumnItem item = src.trans.columnitem(c);
    return src.facts(item.kind, item.number);
}

// Tells whether column c, with scaling factor s, is listed. A stage or region of 0 in the filter
// means no restriction; after that the sign of s must match a ticked box. For s = -0.5 only
// `avoided` lets the column through, and with all three boxes off nothing is listed.
bool passescolumnfilter(const ResultSource& src, const ColumnFilter& filter, std::uint32_t c, long double s)
{
    // The facts are looked up only when a stage or region is chosen, which spares a lookup per
    // column in the unrestricted case.
    if (filter.stage != 0 || filter.region != 0) {
        const ItemFacts f = columnfacts(src, c);
        if (filter.stage != 0 && f.stage != filter.stage) return false;
        if (filter.region != 0 && f.region != filter.region) return false;
    }
    return (filter.positive && s > 0) || (filter.avoided && s < 0) || (filter.sleeping && s == 0);
}

// The headings of the label and name columns of a system column.
std::vector<std::string> columnheadings(const ResultSource& src)
{
    if (src.style.separatecolumns) return {"Label", "Name", "Region"};
    return {"Label", columnsheading(src.trans)};
}

// Zero is an exact comparison without tolerance, so a tiny remainder counts as positive or
// negative. Callers choose the quantity and its sign convention; the inventory table, for one,
// passes the negated amount.
bool passessign(long double v, bool positive, bool negative, bool zero)
{
    return (positive && v > 0) || (negative && v < 0) || (zero && v == 0);
}

// Reads demand f and supply a of system row r and tests the sign of a - f. With demand 10 and
// supply 9.5 the discrepancy is -0.5 and needs `negative`. Both outputs are written even when the
// result is false. The table and the statistics share this test, so they cover the same rows.
bool economicflowrows(const ResultSource& src, const EconomicFlowsFilter& filter, std::uint32_t r, long double& f,
                      long double& a)
{
    f = element(src.trans.finaldemand, r);
    a = element(src.results.supply, r);
    return passessign(a - f, filter.positive, filter.negative, filter.zero);
}

}  // namespace

std::string columnsheading(const Ttrans& trans) { return blockheading(trans, "Process/Industry", "Process", "Industry"); }

std::string rowsheading(const Ttrans& trans)
{
    return blockheading(trans, "Economic flow/Industry", "Economic flow", "Industry");
}

void finishtable(GridData& grid, int listedrows, const ResultTableStyle& style)
{
    // `listedrows` leaves out the heading row, hence the extra one: 3 listed rows make a grid of
    // 4.
    grid.setRowCount(listedrows + 1);
    grid.setcolwidth(0, style.labelwidth);
    if (grid.ColCount() > 1) grid.setcolwidth(1, 200);
    formatgrid(grid, style.autowidth ? gridflag::fitwidths : 0);
}

// Walks the system columns, which are numbered from 1, and adds a row for each that passes the
// filter. Cells are appended in heading order: label, name cells, value, unit. The filter tests
// the unrounded factor, while the cell shows it in single precision, so a value is classed before
// rounding.
GridData build_scaling_table(const ResultSource& src, const ColumnFilter& filter)
{
    TableRows t(columnheadings(src), {"Value", "Unit"});
    for (std::uint32_t c = 1; c <= src.trans.columns; ++c) {
        const long double s = element(src.results.scaling, c);
        if (!passescolumnfilter(src, filter, c, s)) continue;
        std::vector<std::string>& row = t.add(src.trans.getcolumnlabel(c));
        columnnames(src, c, row);
        row.push_back(numtostr(static_cast<float>(s)));
        row.push_back(src.results.getscalingunitname(c));
    }
    return t.finish(src.style);
}

namespace {

struct FlowGroup {
    std::string name;
    std::string compartmentname;
    std::string regionname;
    std::string unitname;
    long double sum = 0;
};

}  // namespace

// Has two modes. Without aggregation each flow that passes the filters becomes a row at once. When
// compartment or region is `aggregated`, amounts are first summed into groups and rows are made
// after the loop, because the sign of a group is known only once its last flow is in.
GridData build_inventory_table(const ResultSource& src, const InventoryFilter& filter)
{
    const bool separate = src.style.separatecolumns;
    TableRows t(separate ? std::vector<std::string>{"Label", "Name", "Compartment", "Region"}
                         : std::vector<std::string>{"Label", "Environmental flow"},
                {"Value", "Unit"});

    const bool bycompartment = filter.compartment == aggregated;
    const bool byregion = filter.region == aggregated;
    const std::uint32_t n = src.trans.input.environmentalflows;
    std::vector<FlowGroup> groups;
    std::map<std::tuple<std::string, std::string, std::string>, std::size_t> groupindex;
    for (std::uint32_t i = 1; i <= n; ++i) {
        const ItemFacts f = src.facts('E', static_cast<std::int32_t>(i));
        // An aggregated dimension does not restrict the flows, but the other one still does: with
        // compartments aggregated and region 2 chosen, only flows of region 2 enter the sums.
        if (!bycompartment && filter.compartment != 0 && f.compartment != filter.compartment) continue;
        if (!byregion && filter.region != 0 && f.region != filter.region) continue;
        const long double g = element(src.results.inventory, i);
        if (bycompartment || byregion) {
            // A group is made at its first flow, in flow order, so the rows keep that order. Its
            // key: the name, the unit and the one of compartment and region not aggregated.
            const std::string other = byregion == bycompartment ? std::string()
                                      : bycompartment            ? f.regionname
                                                                 : f.compartmentname;
            // The current group count is offered as the index of a new group. If the key exists,
            // try_emplace leaves the map alone and `it` gives the earlier index, so the push must
            // happen only when `fresh` is true to keep map and vector in step. Having the unit in
            // the key keeps amounts in different units from being added.
            const auto [it, fresh] = groupindex.try_emplace({f.name, other, f.unitname}, groups.size());
            if (fresh) groups.push_back({f.name, f.compartmentname, f.regionname, f.unitname, 0});
            groups[it->second].sum += g;
            continue;
        }
        // The amount is negated so that a negative one counts as a resource: g = -3 is tested as 3
        // and needs `resources`, while g = 3 needs `emissions`.
        if (!passessign(-g, filter.resources, filter.emissions, filter.absent)) continue;
        if (filter.normalized) {
            const long double total = resulttables::flowtotal(src.trans.input, i);
            // A zero total has no share to show, so the cell gets the undefined text instead of a
            // division by zero. Normalized rows take the time unit word as their unit in place of
            // the flow's own.
            resulttables::flowrow(src, t, 'E', i,
                                  total == 0 ? Tresults::undefinedtext() : numtostr(static_cast<float>(g / total)),
                                  &filter.timeunitword);
        } else {
            const std::string unit = src.results.getinventoryunitname(i);
            resulttables::flowrow(src, t, 'E', i, numtostr(static_cast<float>(g)), &unit);
        }
    }
    for (const FlowGroup& group : groups) {
        // The sign test applies to the sum, not to its parts: a group of 2 and -2 sums to 0 and is
        // listed only with `absent`.
        if (!passessign(-group.sum, filter.resources, filter.emissions, filter.absent)) continue;
        // A group can stand for several flows, so it has a dash where a single flow has its label.
        std::vector<std::string>& row = t.add("-");
        std::string full = group.name;
        // The one dimension that was not aggregated goes into the name, since otherwise groups
        // that differ only in it would look alike. When both are aggregated, the bare name is
        // left.
        if (bycompartment && !byregion) full += " [" + group.regionname + "]";
        if (byregion && !bycompartment) full += " [" + group.compartmentname + "]";
        if (separate)
            row.insert(row.end(), {group.name, bycompartment ? "aggregated" : group.compartmentname,
                                   byregion ? "aggregated" : group.regionname});
        else
            row.push_back(full);
        row.push_back(numtostr(static_cast<float>(group.sum)));
        row.push_back(group.unitname);
    }
    return t.finish(src.style);
}

// The discrepancy view goes over the rows of the system and compares demand with supply; the other
// two views go over the economic flows and list one amount each. The sign boxes apply to the
// discrepancy in the first case and to the amount in the others.
GridData build_economicflows_table(const ResultSource& src, const EconomicFlowsFilter& filter)
{
    const bool separate = src.style.separatecolumns;
    const SystemInput& in = src.trans.input;
    if (filter.view == EconomicFlowsView::discrepancy) {
        TableRows t(separate ? std::vector<std::string>{"Label", "Name", "Region"}
                             : std::vector<std::string>{"Label", rowsheading(src.trans)},
                    {"Demand", "Supply", "Discrepancy", "Contribution (%)", "Unit"});
        // The norm is taken from the results, not from the listed rows, so hiding rows by sign
        // does not change the contributions of those that remain.
        const long double r = src.results.residualnorm();
        const long double r2 = r * r;
        for (std::uint32_t row = 1; row <= src.trans.rows; ++row) {
            long double f = 0;
            long double a = 0;
            if (!economicflowrows(src, filter, row, f, a)) continue;
            const Ttrans::ColumnItem item = src.trans.rowitem(row);
            const ItemFacts rowfacts = src.facts(item.kind, item.number);
            std::vector<std::string>& cells = t.add(src.trans.getrowlabel(row));
            if (separate) {
                cells.push_back(src.trans.getrowname(row));
                cells.push_back(rowfacts.regionname);
            } else {
                cells.push_back(src.trans.getrowfullname(row));
            }
            cells.push_back(extendedtostr(f));
            cells.push_back(extendedtostr(a));
            cells.push_back(extendedtostr(a - f));
            // The contribution is the squared discrepancy as a share of the squared norm: a
            // discrepancy of 3 with a norm of 5 gives 100 * 9 / 25 = 36. Each row is rounded to a
            // whole percent, so a column need not add up to exactly 100. A zero norm gives the
            // undefined text.
            cells.push_back(r2 > 0 ? std::to_string(std::llround(100 * (a - f) * (a - f) / r2))
                                   : Tresults::undefinedtext());
            cells.push_back(rowfacts.unitname);
        }
        return t.finish(src.style);
    }
    TableRows t(separate ? std::vector<std::string>{"Label", "Name", "Region"}
                         : std::vector<std::string>{"Label", "Economic flow"},
                {"Value", "Unit"});
    const bool cutoff = filter.view == EconomicFlowsView::cutoff;
    const Tnumvector& amounts = cutoff ? src.results.cutoffflows : src.results.truncatedflows;
    for (std::uint32_t i = 1; i <= in.economicflows; ++i) {
        // The flag decides whether a flow belongs to the view at all, before its amount is looked
        // at: a flowcutoff of 1 keeps it out of the cut-off view, a truncated of 0 out of the
        // surplus view. A flagged flow with amount 0 can therefore still be listed through `zero`.
        if (cutoff ? resulttables::at(in.flowcutoff, i, 1) == 1 : resulttables::at(in.truncated, i, 0) == 0) continue;
        const long double v = element(amounts, i);
        if (!passessign(v, filter.positive, filter.negative, filter.zero)) continue;
        resulttables::flowrow(src, t, 'G', i, extendedtostr(v));
    }
    return t.finish(src.style);
}

GridData build_rescaling_table(const ResultSource& src)
{
    TableRows t(columnheadings(src), {"Value"});
    for (std::uint32_t c = 1; c <= src.trans.columns; ++c) {
        // Columns with a scaling factor of exactly 0 are left out, whatever their column scale is.
        if (element(src.results.scaling, c) == 0) continue;
        std::vector<std::string>& row = t.add(src.trans.getcolumnlabel(c));
        columnnames(src, c, row);
        row.push_back(extendedtostr(element(src.results.columnscale, c)));
    }
    return t.finish(src.style);
}

namespace {

// A sum of value-added terms, each the value added of a column times its scaling factor. Both
// factors are singles, so a term carries a rounding of some epsilons of its own size; where the
// terms cancel by hand (a product sold at no price: its makers' costs are its suppliers'
// earnings) they leave a rest like -2.98E-8, which is that rounding and no value added. A sum
// within a few epsilons of the size of its terms is therefore 0.
class ValueAddedSum {
public:
    void add(long double term)
    {
        m_sum += term;
        m_size += std::fabs(term);
    }
    // Merges the raw sum and size, not the other's total(), so the rounding test of the combined
    // sum is made against the size of all terms underneath.
    void add(const ValueAddedSum& other)
    {
        m_sum += other.m_sum;
        m_size += other.m_size;
    }
    // For terms near 0.3 and -0.3 the size is 0.6 and the limit 4 * 1.19E-7 * 0.6, about 2.9E-7,
    // so a rest of 2.98E-8 becomes 0. Without terms both sides are 0 and the total is 0.
    long double total() const { return std::fabs(m_sum) <= 4 * FLT_EPSILON * m_size ? 0.0L : m_sum; }

private:
    long double m_sum = 0;
    // Sum of the absolute terms. It does not shrink when terms cancel, which is what makes it a
    // measure for the rounding.
    long double m_size = 0;
};

// The value added is widened before the multiplication, so the product itself is not rounded to
// single precision.
long double valueaddedterm(const ResultSource& src, std::uint32_t c)
{
    return static_cast<long double>(src.trans.getcolumnvalueadded(c)) * element(src.results.scaling, c);
}

}  // namespace

// Lists value added per stage or per column and closes with a Total row that covers just the
// listed rows. The sign boxes differ in meaning: per stage they test the value added of the stage,
// per column the scaling factor. The filter's stage and region count only in the list per column.
GridData build_valueadded_table(const ResultSource& src, const ColumnFilter& filter, bool perstage,
                                std::int32_t stagecount, const std::string& costunit)
{
    const std::string valueheading = "Value (" + costunit + ")";
    ValueAddedSum total;
    if (perstage) {
        TableRows t({"Label", "Stage"}, {valueheading});
        // Stage numbers start at 1, so there is one slot more than stages and slot 0 stays unused.
        // The max keeps a negative count from turning into a huge size.
        std::vector<ValueAddedSum> sums(static_cast<std::size_t>(std::max(stagecount, 0)) + 1);
        for (std::uint32_t c = 1; c <= src.trans.columns; ++c) {
            const std::int32_t k = columnfacts(src, c).stage;
            // Columns without a stage, or with one beyond stagecount, enter no sum and so are also
            // missing from the Total.
            if (k >= 1 && k <= stagecount) sums[static_cast<std::size_t>(k)].add(valueaddedterm(src, c));
        }
        for (std::int32_t k = 1; k <= stagecount; ++k) {
            const ValueAddedSum& stage = sums[static_cast<std::size_t>(k)];
            const long double v = stage.total();
            if (!passessign(v, filter.positive, filter.avoided, filter.sleeping)) continue;
            const ItemFacts f = src.facts('S', k);
            std::vector<std::string>& row = t.add(f.label);
            row.insert(row.end(), {f.name, numtostr(static_cast<float>(v))});
            // The stage's sum object is added, not the value v, which may already have been set to
            // 0 and no longer carries the size of its terms.
            total.add(stage);
        }
        // This relies on the order C++17 guarantees: t.add runs before the arguments are
        // evaluated, so t.last() is the row just added and both iterators belong to the same
        // vector.
        t.add("").insert(t.last().end(), {"Total", numtostr(static_cast<float>(total.total()))});
        return t.finish(src.style);
    }
    TableRows t(columnheadings(src), {valueheading});
    for (std::uint32_t c = 1; c <= src.trans.columns; ++c) {
        const long double s = element(src.results.scaling, c);
        if (!passescolumnfilter(src, filter, c, s)) continue;
        const long double v = valueaddedterm(src, c);
        std::vector<std::string>& row = t.add(src.trans.getcolumnlabel(c));
        columnnames(src, c, row);
        row.push_back(numtostr(static_cast<float>(v)));
        total.add(v);
    }
    std::vector<std::string>& last = t.add("");
    last.push_back("Total");
    // The region column needs an empty cell here, or the total would land under "Region" instead
    // of under the value heading.
    if (src.style.separatecolumns) last.push_back("");
    last.push_back(numtostr(static_cast<float>(total.total())));
    return t.finish(src.style);
}

// Sums over all columns without any filter, so it can differ from the Total row of a filtered
// table.
long double valueaddedtotal(const ResultSource& src)
{
    ValueAddedSum total;
    for (std::uint32_t c = 1; c <= src.trans.columns; ++c) total.add(valueaddedterm(src, c));
    return total.total();
}

namespace {

// The column of the process or industry that delivers `flow` to an alternative: the column of its
// output `flow` when the process is partitioned; 0 when it has none in the system.
std::uint32_t deliveringcolumn(const Ttrans& t, const Titemlabel& item, std::int32_t flow)
{
    // Turns a position in the list of processes and industries into a system column, with 0 for a
    // position outside the list.
    const auto index = [&t](std::int32_t i) {
        return i >= 1 && static_cast<std::uint32_t>(i) <= t.columnindex.length
                   ? static_cast<std::uint32_t>(t.columnindex.getelement(static_cast<std::uint32_t>(i)))
                   : 0U;
    };
    const auto processcount = static_cast<std::int32_t>(t.input.processes);
    // Industries follow the processes in columnindex: with 3 processes, industry 2 is at position
    // 5.
    if (item.kind == 'I' && item.number >= 1) return index(processcount + item.number);
    // The upper bound matters because a process number above the count would otherwise read the
    // entry of an industry.
    if (item.kind != 'P' || item.number < 1 || item.number > processcount) return 0;
    if (!t.ispartitioned(item.number)) return index(item.number);
    for (std::int32_t k = 1; k <= t.countfunctionalflows(item.number); ++k)
        if (t.getfunctionalflow(item.number, k) == flow) return t.output_column(item.number, k);
    return 0;
}

}  // namespace

// Costs per run times the number of runs demanded. It returns 0 when the project data, the
// alternative or a delivering column is missing, and nullopt only when the number of runs is
// undefined, so callers can tell no costs from undefined costs.
std::optional<float> definedlifecyclecosts(const ResultSource& src, std::int32_t alternativeitem)
{
    if (alternativedata == nullptr || alternatives == nullptr || !alternatives->isitem(alternativeitem)) return 0.0F;
    Titemlabel delivering{};
    alternativedata->getdeliveringitem(alternativeitem, delivering);
    Titemlabel reference{};
    parseitemlabel(alternativedata->getsingleflowlabel(alternativeitem), reference);
    // The column serves only as a check that the delivering item is part of the solved system; its
    // number does not enter the costs. The flow is needed to find the right column of a
    // partitioned process.
    const std::uint32_t column = deliveringcolumn(src.trans, delivering, reference.number);
    if (column == 0) return 0.0F;
    const std::optional<long double> runs = demandedrunsfigure(*alternativedata, alternativeitem);
    if (!runs) return std::nullopt;
    // One rounding, of the figure the data stand for: the product of the two singles gave 0.40000004
    // for 0.04 per run and 10 runs, and that is what "Upload costs" stored.
    return static_cast<float>(costsfigure(*alternativedata, alternativeitem) * *runs);
}

// For callers that need a number: undefined costs become 0 here, whereas lifecyclecoststext keeps
// them apart as the undefined text.
float lifecyclecosts(const ResultSource& src, std::int32_t alternativeitem)
{
    return definedlifecyclecosts(src, alternativeitem).value_or(0.0F);
}

std::string lifecyclecoststext(const ResultSource& src, std::int32_t alternativeitem)
{
    const std::optional<float> costs = definedlifecyclecosts(src, alternativeitem);
    return costs ? numtostr(*costs) : Tresults::undefinedtext();
}

// Collects the discrepancies in two parallel lists, where values[i] belongs to labels[i]. Both are
// pushed only after the row passes the filter; discrepancy_statistics needs them in step to name
// the row of an extreme.
LabelledValues discrepancy_values(const ResultSource& src, const EconomicFlowsFilter& filter)
{
    LabelledValues d;
    for (std::uint32_t row = 1; row <= src.trans.rows; ++row) {
        long double f = 0;
        long double a = 0;
        if (!economicflowrows(src, filter, row, f, a)) continue;
        d.values.push_back(a - f);
        d.labels.push_back(src.trans.getrowlabel(row));
    }
    return d;
}

// Copies the values into a numeric vector, counts the signs and returns one text line per figure.
// The vector counts from 1 and the lists in `d` from 0, hence the i - 1. An empty list still gives
// every line, with undefined texts where a figure needs values.
std::vector<std::string> discrepancy_statistics(const LabelledValues& d)
{
    const auto n = static_cast<std::uint32_t>(d.values.size());
    Tnumvector v(n);
    int positive = 0;
    int negative = 0;
    int zero = 0;
    for (std::uint32_t i = 1; i <= n; ++i) {
        const long double x = d.values[i - 1];
        v.setelement(i, x);
        positive += x > 0 ? 1 : 0;
        negative += x < 0 ? 1 : 0;
        zero += x == 0 ? 1 : 0;
    }
    std::vector<std::string> lines;
    lines.push_back("Number = " + std::to_string(n));
    lines.push_back("Numper of positive values = " + std::to_string(positive));
    lines.push_back("Numper of negative values = " + std::to_string(negative));
    lines.push_back("Numper of zero values = " + std::to_string(zero));
    // A statistic that throws yields the undefined text for its own line, and the remaining lines
    // are still produced.
    const auto guarded = [](auto f) -> std::string {
        try {
            return numtostr(f());
        } catch (const std::exception&) {
            return Tresults::undefinedtext();
        }
    };
    lines.push_back("Mean = " + guarded([&v] { return vectormean(v); }));
    lines.push_back("Median = " + guarded([&v] { return vectormedian(v); }));
    lines.push_back("Standard deviation = " + guarded([&v] { return standarddeviation(v); }));
    // The row of an extreme is named only when exactly one row holds it.
    const auto extreme = [&](const char* word, bool smallest) {
        if (n == 0) return std::string(word) + " = " + Tresults::undefinedtext();
        // The extreme is held as a float, so the elements are rounded to float before they are
        // compared with it; an unrounded 0.1 would not equal its own single. Values that become
        // equal by this rounding count as several holders, and then no row is named.
        const float x = smallest ? vectormin(v) : vectormax(v);
        std::string line = std::string(word) + " = " + numtostr(x);
        int holders = 0;
        std::size_t at = 0;
        for (std::uint32_t i = 1; i <= n; ++i)
            if (static_cast<float>(v.getelement(i)) == x) {
                ++holders;
                at = i - 1;
            }
        if (holders == 1) line += " for " + d.labels[at];
        return line;
    };
    lines.push_back(extreme("Smallest", true));
    lines.push_back(extreme("Largest", false));
    // With no values the sum is set to 0 directly. For 3 and 4 it is 25, which gives a minimum
    // residual of 5 and a root mean square error of sqrt(25 / 2), about 3.54.
    const long double squares = n == 0 ? 0.0L : static_cast<long double>(sumofsquares(v));
    lines.push_back("Minimum residual = " + extendedtostr(std::sqrt(squares)));
    lines.push_back("Root mean square error = " +
                    (n == 0 ? Tresults::undefinedtext() : extendedtostr(std::sqrt(squares / n))));
    return lines;
}

// Sorts a result grid on one column, by number or by text. With `keeplast` the closing row stays
// at the bottom, where sorting alone would place a total among the items by its value.
void sortresultgrid(GridData& grid, int column, bool numeric, bool keeplast)
{
    const int rows = grid.RowCount();
    // The row count includes the heading, so below 3 there is at most one row under it and nothing
    // to hold back.
    if (!keeplast || rows < 3) {
        sortgrid(grid, column, numeric ? sortflag::numeric : 0);
        return;
    }
    // The closing total row leaves the grid while the others are sorted.
    std::vector<std::string> last;
    // The cells are copied before the grid shrinks, as the last row is outside it during the sort
    // and is written back once the count is restored. With 5 rows, the 3 between heading and total
    // are sorted.
    for (int c = 0; c < grid.ColCount(); ++c) last.push_back(grid.Cells[c][rows - 1]);
    grid.setRowCount(rows - 1);
    sortgrid(grid, column, numeric ? sortflag::numeric : 0);
    grid.setRowCount(rows);
    for (int c = 0; c < grid.ColCount(); ++c) grid.Cells[c][rows - 1] = last[static_cast<std::size_t>(c)];
}

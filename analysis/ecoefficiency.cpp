// analysis/ecoefficiency.cpp
#include "analysis/ecoefficiency.h"

#include "analysis/contribution.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/itemlabel.h"
#include "numerics/numvector.h"
#include "toolkit/globals.h"
#include "toolkit/numtext.h"
#include "toolkit/plot.h"
#include "toolkit/progress.h"

#include <exception>
#include <optional>

namespace {

// A row without a value: the alternative is not calculated, its solve failed, or the reference
// has none.
const std::string novalue = "-";

// A ratio over a difference of 0 has no value either, but for another reason: it reads as a
// quotient by 0 does in every other table.
std::string ratiotext(long double numerator, long double denominator)
{
    return denominator == 0 ? Tresults::undefinedtext() : extendedtostr(numerator / denominator);
}

// The figure a stored cost stands for: the fewest digits that give its single back, 0.4 and not
// the 0.400000035762786865 of its binary value. Costs are set against each other by these, so
// that 0.7 less 0.4 is 0.3, not the 0.29999998 of the two singles' difference.
long double costfigure(float cost) { return decimalvalue(cost); }

// A difference of cost figures with every digit it has, whatever the digits setting: the 15 of a
// double are as many as two figures of up to nine digits need, short of far apart magnitudes.
std::string costtext(long double difference) { return format_general(difference, 15, DecimalSeparator); }

}  // namespace

std::vector<EcoEfficiencyRow> ecoefficiencyrows(const ItemFactsSource& facts)
{
    std::vector<EcoEfficiencyRow> rows;
    const SystemInput& in = trans->input;
    for (std::uint32_t x = 1; x <= in.alternatives; ++x) {
        const ItemFacts f = facts('A', static_cast<std::int32_t>(x));
        EcoEfficiencyRow row;
        row.label = f.label;
        row.name = f.name;
        row.active = x <= trans->alternativeindex.length ? static_cast<std::uint32_t>(trans->alternativeindex.getelement(x)) : 0;
        row.cost = x <= in.alternativecost.size() ? in.alternativecost[x - 1] : 0.0F;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::string> ecoefficiencyreferences(const std::vector<EcoEfficiencyRow>& rows)
{
    std::vector<std::string> entries{"None (value)"};
    for (const EcoEfficiencyRow& row : rows) entries.push_back(row.label + " = 0");
    return entries;
}

std::string ecoefficiencyunit(int level, std::uint32_t item)
{
    switch (level) {
    case 1: return item >= 1 && item <= trans->columns ? results->getscalingunitname(item) : std::string();
    case 2: return results->getinventoryunitname(item);
    case 3: return item >= 1 && item <= trans->categories ? results->getcharacterisationunitname(item) : std::string();
    case 4: return Tresults::getnormalisationunitname(item);
    default: return Tresults::getweightedindexunit();
    }
}

GridData ecoefficiencyheadings(const std::vector<EcoEfficiencyRow>& rows, int tabulate, const std::string& unit,
                               const std::string& costunit)
{
    GridData grid(tabulate == ecotabulate::both ? 4 : 3, static_cast<int>(rows.size()) + 1);
    grid.Cells[0][0] = "Label";
    grid.Cells[1][0] = "Name";
    grid.namecols = 2;
    switch (tabulate) {
    case ecotabulate::economicperenvironmental: grid.Cells[2][0] = "Costs/value (" + costunit + "/" + unit + ")"; break;
    case ecotabulate::environmentalpereconomic: grid.Cells[2][0] = "Value/costs (" + unit + "/" + costunit + ")"; break;
    default:
        grid.Cells[2][0] = "Value (" + unit + ")";
        grid.Cells[3][0] = "Costs (" + costunit + ")";
        break;
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        grid.Cells[0][static_cast<int>(r) + 1] = rows[r].label;
        grid.Cells[1][static_cast<int>(r) + 1] = rows[r].name;
    }
    grid.RowSelect = true;
    return grid;
}

ConstructionResult calculateecoefficiency(GridData& grid, const std::vector<EcoEfficiencyRow>& rows, int reference,
                                          int tabulate, int level, std::uint32_t item, const AlternativeSolver& solve,
                                          ProgressReporter& progress)
{
    ConstructionResult result;
    progress.showcancel();
    progress.startsteps(static_cast<std::uint32_t>(rows.size()));
    // The value of an alternative's item after solving it by its active number; none when it
    // is not calculated or its solve failed.
    const auto valueof = [&](const EcoEfficiencyRow& row) -> std::optional<float> {
        if (row.active == 0) return std::nullopt;
        progress.setmessage(results->solveprogresstext(row.active));
        if (!solve(row.active)) return std::nullopt;
        return decomposedvalue(level, item);
    };
    try {
        std::optional<float> refvalue = 0.0F;
        float refcost = 0;
        if (reference >= 1 && static_cast<std::size_t>(reference) <= rows.size()) {
            refvalue = valueof(rows[static_cast<std::size_t>(reference - 1)]);
            refcost = rows[static_cast<std::size_t>(reference - 1)].cost;
        }
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const std::optional<float> v = valueof(rows[r]);
            progress.step();
            if (progress.cancelled()) return result;
            const int row = static_cast<int>(r) + 1;
            if (!v || !refvalue) {
                for (int col = 2; col < grid.ColCount(); ++col) grid.Cells[col][row] = novalue;
                continue;
            }
            const long double dv = static_cast<long double>(*v) - *refvalue;
            const long double dk = costfigure(rows[r].cost) - costfigure(refcost);
            switch (tabulate) {
            case ecotabulate::economicperenvironmental: grid.Cells[2][row] = ratiotext(dk, dv); break;
            case ecotabulate::environmentalpereconomic: grid.Cells[2][row] = ratiotext(dv, dk); break;
            default:
                grid.Cells[2][row] = extendedtostr(dv);
                grid.Cells[3][row] = costtext(dk);
                break;
            }
        }
    } catch (const std::exception& e) {
        result.failure = e.what();
        return result;
    }
    result.complete = true;
    return result;
}

EcoEfficiencyChart ecoefficiencychart(const GridData& grid, int tabulate)
{
    EcoEfficiencyChart chart;
    const bool points = tabulate == ecotabulate::both;
    if (grid.ColCount() > 2) chart.xtitle = grid.Cells[2][0];
    if (points && grid.ColCount() > 3) chart.ytitle = grid.Cells[3][0];
    for (int r = 1; r < grid.RowCount() && grid.ColCount() > (points ? 3 : 2); ++r) {
        const std::string& x = grid.Cells[2][r];
        const auto numberless = [](const std::string& cell) {
            return cell.empty() || cell == novalue || cell == Tresults::undefinedtext();
        };
        if (numberless(x) || (points && numberless(grid.Cells[3][r]))) continue;
        chart.xs.push_back(cellnumber(x));
        if (points) chart.ys.push_back(cellnumber(grid.Cells[3][r]));
        chart.labels.push_back(itemlabelprefix(grid.Cells[0][r]));
    }
    return chart;
}

void drawecoefficiencychart(const EcoEfficiencyChart& chart, int tabulate, const std::string& itemtext)
{
    const std::string title = "Eco-efficiency analysis - " + itemtext;
    if (tabulate != ecotabulate::both) {
        zerobasedbars(chart.xs, chart.labels, chart.xtitle, title, {});
        return;
    }
    const auto n = static_cast<std::uint32_t>(chart.xs.size());
    Tnumvector xs(n);
    Tnumvector ys(n);
    Tstrvector labels(n);
    xs.setsize(n);
    ys.setsize(n);
    labels.setsize(n);
    for (std::uint32_t k = 1; k <= n; ++k) {
        xs.setelement(k, chart.xs[k - 1]);
        ys.setelement(k, chart.ys[k - 1]);
        labels.setelement(k, chart.labels[k - 1]);
    }
    boxchart(xs, ys, makerectangle(zerobasedinterval(chart.xs), zerobasedinterval(chart.ys)), chart.xtitle, chart.ytitle,
             labels, title);
}

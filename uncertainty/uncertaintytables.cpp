// uncertainty/uncertaintytables.cpp
#include "uncertainty/uncertaintytables.h"

#include "analysis/framerules.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/itemlabel.h"
#include "numerics/errors.h"
#include "numerics/statistics.h"
#include "toolkit/canvas.h"
#include "toolkit/globals.h"
#include "toolkit/plot.h"
#include "uncertainty/propagation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <utility>

namespace {

// Turns baselines together with stored Monte Carlo runs or first-order variances into a grid of
// texts, and a filled grid into chart data that is then drawn. levelfacts feeds
// uncertaintyheadings, which fixes the shape of the grid; tabulatesampled or tabulatefirstorder
// then fills it, and uncertaintychart reads it back. All of these choose by layoutof, so row and
// column numbers have to agree between them. The flag calculate lets a table be filled, and filled
// lets it be charted. A statistic that cannot be computed becomes an empty optional and is shown
// as "undefined".
const char* const undefined = "undefined";
const char* const chartcaption = "Uncertainty analysis";

// The parametric rows of the tables, in order after the baseline.
enum ParametricRow { meanrow = 2, gmeanrow, sdrow, gsdrow, variancerow, gsd2row, cvrow };
// Follows cvrow (8) directly in the table of alternatives. The table of one item puts lowest,
// highest and the two 95% bounds in between, so its P-value stands in row 13.
constexpr int alternativespvaluerow = 9;
// The non-parametric rows after the baseline.
enum NonparametricRow { medianrow = 2, q1row, q3row, qvrow };

// Turns a KavlaError of the numerics into an empty result, so one statistic that fails leaves the
// others of the same table standing. Exceptions of other types pass through.
template <class F>
auto attempt(F&& f) -> std::optional<decltype(f())>
{
    try {
        return f();
    } catch (const KavlaError&) {
        return std::nullopt;
    }
}

std::string numtext(const std::optional<float>& x) { return x ? numtostr(*x) : undefined; }
// Squares in long double: a standard deviation of 1e20 has the square 1e40, which a float cannot
// hold.
std::string squaretext(const std::optional<float>& x)
{
    return x ? extendedtostr(static_cast<long double>(*x) * *x) : undefined;
}
std::string percentcell(const std::optional<float>& x) { return x ? percentstatistictext(*x) : undefined; }
std::string counttext(const std::optional<std::uint32_t>& n) { return n ? std::to_string(*n) : undefined; }
// The stars of a p-value; a p that rounding carried past 0 or 1 gets none.
std::string starsof(float p) { return attempt([p] { return significancestars(p); }).value_or(""); }
std::string ptext(float p) { return testedtext(p, p); }
std::string ptext(const SampleStatistics& s) { return s.p ? ptext(*s.p) : undefined; }
// Gives one end of mean ± 1.96 standard deviations, chosen by sign. With mean 10 and standard
// deviation 2, sign -1 gives 6.08 and sign 1 gives 13.92. It describes the spread of the runs, not
// the error of their mean.
std::string boundtext(const SampleStatistics& s, float sign)
{
    if (!s.mean || !s.sd) return undefined;
    return extendedtostr(static_cast<long double>(*s.mean) + sign * 1.96L * *s.sd);
}

// The parametric cells in the order every layout shows them: mean, geometric mean, standard
// deviation, geometric standard deviation, variance, GSD^2, CV. A table of items has them
// across a row from column 3, the other tables down a column from row 2 (meanrow).
using ParametricCells = std::array<std::string, 7>;

// Variance and GSD^2 are the squares of the two deviations, so they are undefined exactly when
// those are. The caller decides what counts as a zero mean, for which a relative spread has no
// meaning.
ParametricCells sampledcells(const SampleStatistics& s, bool zeromean)
{
    return {numtext(s.mean), numtext(s.gmean), numtext(s.sd), numtext(s.gsd), squaretext(s.sd), squaretext(s.gsd),
            zeromean ? undefined : percentcell(s.cv)};
}

// Fills columns 3 to 9, after label, name and baseline; P-value and unit in columns 10 and 11 are
// left to the caller.
void putacross(GridData& g, int row, const ParametricCells& cells)
{
    for (std::size_t k = 0; k < cells.size(); ++k) g.Cells[3 + static_cast<int>(k)][row] = cells[k];
}

void putdown(GridData& g, int col, const ParametricCells& cells)
{
    for (std::size_t k = 0; k < cells.size(); ++k) g.Cells[col][meanrow + static_cast<int>(k)] = cells[k];
}

// A number read back from a table; "undefined" and empty cells read 0.
float cellnumber(const std::string& text) { return parse_num(text, '.').value_or(0.0F); }

void setrow(GridData& g, int row, std::initializer_list<std::string> cells)
{
    int col = 0;
    for (const std::string& cell : cells) g.Cells[col++][row] = cell;
}

void setcolumn(GridData& g, int col, std::initializer_list<std::string> cells)
{
    int row = 0;
    for (const std::string& cell : cells) g.Cells[col][row++] = cell;
}

// Gives the leading columns their own widths and the others `rest`. Widths listed beyond the last
// column are dropped, so one list serves a narrower grid too.
void widths(GridData& g, std::initializer_list<int> first, int rest)
{
    int col = 0;
    for (const int w : first)
        if (col < g.ColCount()) g.setcolwidth(col++, w);
    for (; col < g.ColCount(); ++col) g.setcolwidth(col, rest);
}

// These two forms compare alternatives pair by pair, so uncertaintyheadings accepts them only in
// the layout with all alternatives and one item.
bool dependent(int mode)
{
    return mode == samplingresults::parametricdependent || mode == samplingresults::nonparametricdependent;
}

// The runs form as a table made when drawn: the heading row, the baseline row, then run r in
// row r + 1, its number in column 0. `value`(r, col) gives the runs' columns; `fixed`(col)
// the cells of the other columns, which repeat from the baseline row on.
UncertaintyTable runstable(const UncertaintyTable& headings, const RunStore& store,
                           std::function<std::string(std::uint32_t run, int col)> value)
{
    // Copies the flags of the heading table along with its grid, so whatever the caller wants
    // kept, such as graph, must be set before this call.
    UncertaintyTable t = headings;
    const GridData heading = headings.grid;
    t.cols = heading.ColCount();
    t.rows = static_cast<int>(store.runs()) + 2;
    // The cells are produced on request and not stored, which spares a large text grid: 1000 runs
    // give 1002 rows. The function owns its copy of the headings, but the callers' `value` refers
    // to the run store, which must therefore outlive the table.
    t.cell = [heading, value = std::move(value)](int col, int row) -> std::string {
        if (row <= 1) return heading.Cells[col][row];
        if (col == 0) return std::to_string(row - 1);
        return value(static_cast<std::uint32_t>(row - 1), col);
    };
    return t;
}

}  // namespace

// Appends the stars belonging to p to the number x, or shows x alone when there are none. The two
// differ when a statistic is marked with the significance of its test; ptext passes the p-value as
// both.
std::string testedtext(float x, float p)
{
    const std::string stars = starsof(p);
    return stars.empty() ? numtostr(x) : numtostr(x) + " " + stars;
}

std::string percentstatistictext(float p) { return digits >= 1 ? numtostr(p) : format_general(p, 1, DecimalSeparator); }

// Gathers the texts of the level's items, the names of the active alternatives and the baselines.
// What a baseline index means depends on the view: the item for one alternative, the alternative
// for all alternatives with one item. With all of both, the list stays empty.
LevelFacts levelfacts(const UncertaintyView& view, const ItemFactsSource& facts)
{
    LevelFacts f;
    f.level = view.level;
    const std::uint32_t n = levelitemcount(view.level);
    // Keeps the four lists equally long, so index c - 1 belongs to item c in each of them.
    auto add = [&f](std::string label, std::string name, std::string display, std::string unit) {
        f.labels.push_back(std::move(label));
        f.names.push_back(std::move(name));
        f.displaynames.push_back(std::move(display));
        f.units.push_back(std::move(unit));
    };
    for (std::uint32_t c = 1; c <= n; ++c) {
        switch (view.level) {
        case 1:
            add(trans->getcolumnlabel(c), trans->getcolumnfullname(c), trans->getcolumndisplayname(c),
                results->getscalingunitname(c));
            break;
        case 2: {
            const ItemFacts x = facts('E', static_cast<std::int32_t>(c));
            // An item without a full name is listed under its plain name, so the name column has
            // something to show.
            add(x.label, x.fullname.empty() ? x.name : x.fullname, x.displayname, results->getinventoryunitname(c));
            break;
        }
        case 3:
            add(trans->getcategorylabel(c), trans->getcategoryfullname(c), trans->getcategorydisplayname(c),
                results->getcharacterisationunitname(c));
            break;
        case 4:
            add(trans->getcategorylabel(c), trans->getcategoryfullname(c), trans->getcategorydisplayname(c),
                Tresults::getnormalisationunitname(c));
            break;
        default:
            // The index's own unit, as the impact assessment results show it.
            add(Ttrans::getemptytext(c), Ttrans::getweightedindexlabel(c), Ttrans::getweightedindexname(c),
                Tresults::getweightedindexunit());
            break;
        }
    }
    for (std::uint32_t a = 1; a <= trans->activealternatives; ++a) f.alternatives.push_back(trans->getalternativedisplayname(a));
    const std::uint32_t item = view.item();
    if (view.alternative != 0) {
        for (std::uint32_t c = 1; c <= n; ++c) f.baselines.push_back(levelbaseline(view.level, c));
    } else if (item != 0) {
        for (std::uint32_t a = 1; a <= trans->activealternatives; ++a) {
            // Each alternative is solved in turn through the shared results object, so a caller
            // must not count on an earlier solution still being there. An alternative without a
            // solution gets baseline 0, which keeps the later ones at their own index.
            results->solve(a);
            f.baselines.push_back(results->solved != 0 ? levelbaseline(view.level, item) : 0.0F);
        }
    }
    return f;
}

// Builds the grid with its headings, units and baselines and leaves the statistics empty. The
// positions chosen here are the ones the tabulating functions write to and the chart reads from,
// so a row or column added here must be followed there.
UncertaintyTable uncertaintyheadings(const UncertaintyView& view, int mode, const LevelFacts& facts, int labelwidth)
{
    UncertaintyTable t;
    const UncertaintyLayout layout = layoutof(view.alternative, view.item());
    if (layout == UncertaintyLayout::none || (dependent(mode) && layout != UncertaintyLayout::alternatives)) {
        // A grid of one cell with calculate not set here is the answer when there is nothing to
        // tabulate.
        t.grid = GridData(1, 1);
        return t;
    }
    t.calculate = true;
    GridData& g = t.grid;
    const std::uint32_t item = view.item();
    // Items count from 1 and the list from 0. Item 0, meaning all items, and a number past the
    // list give an empty unit.
    const std::string unit = item >= 1 && item <= facts.units.size() ? facts.units[item - 1] : std::string();
    if (layout == UncertaintyLayout::items) {
        const auto n = static_cast<int>(facts.labels.size());
        if (mode == samplingresults::runs) {
            // Only heading and baseline are laid out, with one column per item; runstable supplies
            // the rows of the runs later.
            g = GridData(n + 1, 2);
            setcolumn(g, 0, {"Run", "Baseline"});
            for (int c = 1; c <= n; ++c) {
                const auto k = static_cast<std::size_t>(c - 1);
                setcolumn(g, c, {facts.displaynames[k] + " (" + facts.units[k] + ")", extendedtostr(facts.baselines[k])});
            }
            widths(g, {}, 64);
            return t;
        }
        if (mode == samplingresults::parametric) {
            // Twelve columns: label, name and baseline, the seven parametric cells from column 3,
            // the P-value in column 10 and the unit in column 11.
            g = GridData(12, n + 1);
            setrow(g, 0, {"Label", "Name", "Baseline", "Mean", "Geometric mean", "Standard deviation",
                          "Geometric standard deviation", "Variance", "GSD^2", "CV (%)", "P-value (-)", "Unit"});
        } else {
            g = GridData(8, n + 1);
            setrow(g, 0, {"Label", "Name", "Baseline", "Median", "1st quartile", "3rd quartile", "Quartile variation (%)",
                          "Unit"});
        }
        for (int c = 1; c <= n; ++c) {
            const auto k = static_cast<std::size_t>(c - 1);
            g.Cells[0][c] = facts.labels[k];
            g.Cells[1][c] = facts.names[k];
            g.Cells[2][c] = extendedtostr(facts.baselines[k]);
            // The unit goes by the last column because its number differs: 11 in the parametric
            // form, 7 in the other.
            g.Cells[g.ColCount() - 1][c] = facts.units[k];
        }
        g.namecols = 2;
        widths(g, {labelwidth, 200}, 64);
        return t;
    }
    if (layout == UncertaintyLayout::alternatives) {
        const auto n = static_cast<int>(facts.alternatives.size());
        if (dependent(mode)) {
            g = GridData(n + 1, n + 1);
            g.Cells[0][0] = mode == samplingresults::parametricdependent ? "H1: Ar>Ac)" : "H1: Ar>Ac";
            // The same alternatives head the rows and the columns, which makes the table square
            // and lets a cell and its mirror hold the two directions of one comparison.
            for (int a = 1; a <= n; ++a) g.Cells[a][0] = g.Cells[0][a] = facts.alternatives[static_cast<std::size_t>(a - 1)];
            widths(g, {}, 64);
            return t;
        }
        std::vector<std::string> rows;
        std::vector<std::string> units;
        if (mode == samplingresults::parametric) {
            // Rows and units are parallel lists and must stay equally long, since the loop below
            // reads both with one index. The order has to match ParametricRow: "mean" at index 2
            // is meanrow, "CV" at index 8 is cvrow, and "P-value" at 9 is alternativespvaluerow.
            rows = {"Parameter", "baseline", "mean", "g.mean", "sd", "gsd", "variance", "gsd^2", "CV", "P-value"};
            units = {"unit", unit, unit, unit, unit, "", unit + "^2", "-", "%", "-"};
        } else if (mode == samplingresults::nonparametric) {
            rows = {"Parameter", "baseline", "median", "1st quartile", "3rd quartile", "QV"};
            units = {"unit", unit, unit, unit, unit, "%"};
        } else {
            rows = {"Run", "baseline"};
            units = {"unit", unit};
        }
        // Besides the n alternatives there is a column of row names at 0 and one of units at n +
        // 1. Loops over the alternatives therefore stop before the last column.
        g = GridData(n + 2, static_cast<int>(rows.size()));
        for (int r = 0; r < g.RowCount(); ++r) {
            g.Cells[0][r] = rows[static_cast<std::size_t>(r)];
            g.Cells[n + 1][r] = units[static_cast<std::size_t>(r)];
        }
        for (int a = 1; a <= n; ++a) {
            const auto k = static_cast<std::size_t>(a - 1);
            g.Cells[a][0] = facts.alternatives[k];
            g.Cells[a][1] = k < facts.baselines.size() ? extendedtostr(facts.baselines[k]) : std::string();
        }
        widths(g, {}, 64);
        return t;
    }
    // One alternative, one item.
    const std::string baseline = item <= facts.baselines.size() ? extendedtostr(facts.baselines[item - 1]) : std::string();
    if (mode == samplingresults::runs) {
        g = GridData(3, 2);
        setrow(g, 0, {"Run", "Value", "Unit"});
        setrow(g, 1, {"Baseline", baseline, unit});
        widths(g, {}, 64);
        return t;
    }
    if (mode == samplingresults::parametric) {
        g = GridData(3, 14);
        setcolumn(g, 0, {"Parameter", "Baseline", "mean", "g.mean", "sd", "gsd", "var", "gsd^2", "CV", "lowest", "highest",
                         "95%-lowest", "95%-highest", "P-value"});
        setcolumn(g, 2, {"Unit", unit, unit, unit, unit, unit, unit + "^2", unit + "^2", "%", unit, unit, unit, unit, "-"});
    } else {
        g = GridData(3, 10);
        setcolumn(g, 0, {"Parameter", "Baseline", "median", "1st quartile", "3r quartile", "quartile variation", "lowest",
                         "highest", "mild outliers", "extreme outliers"});
        setcolumn(g, 2, {"Unit", unit, unit, unit, unit, "%", unit, unit, "-", "-"});
    }
    g.Cells[1][0] = "Value";
    g.Cells[1][1] = baseline;
    widths(g, {80, 64}, 64);
    return t;
}

// Computes each figure on its own, so that runs unfit for one statistic still give the rest. The
// P-value is two-sided and tests the mean of the runs against 0.
SampleStatistics parametricstatistics(const Tnumvector& runs)
{
    SampleStatistics s;
    s.mean = attempt([&] { return vectormean(runs); });
    s.sd = attempt([&] { return standarddeviation(runs); });
    const auto positive = attempt([&] { return allpositive(runs); });
    const auto negative = attempt([&] { return allnegative(runs); });
    // Geometric statistics need logarithms, so they are made only for runs of one sign. Runs of
    // mixed sign, or with a 0 among them, leave both undefined.
    if (positive && *positive) {
        s.gmean = attempt([&] { return geometricmean(runs); });
        s.gsd = attempt([&] { return geometricsd(runs); });
    } else if (negative && *negative) {
        // Negative runs are mirrored in a copy, leaving the caller's vector alone. Runs of -2 and
        // -8 become 2 and 8 with geometric mean 4, reported as -4. The geometric deviation is a
        // ratio and keeps its sign.
        Tnumvector flipped = Tnumvector::createcopy(runs);
        for (std::uint32_t i = 1; i <= flipped.length; ++i) flipped.storeelement(i, -flipped.readelement(i));
        const auto g = attempt([&] { return geometricmean(flipped); });
        if (g) s.gmean = -*g;
        s.gsd = attempt([&] { return geometricsd(flipped); });
    }
    s.lowest = attempt([&] { return vectormin(runs); });
    s.highest = attempt([&] { return vectormax(runs); });
    // The geometric mean lies between the arithmetic mean and 0 (the mean of the logarithms is
    // at most the logarithm of the mean); where the two are a rounding apart, as for runs that
    // hardly vary, the exponential's rounding must not put it past the mean.
    if (s.gmean && s.mean && std::fabs(*s.gmean) > std::fabs(*s.mean)) s.gmean = *s.mean;
    // Runs that do not vary have no spread, a geometric mean that is their value (not its
    // logarithm's exponential, a rounding off), and no test against 0 to make.
    const bool constant = runs.length >= 2 && s.lowest && s.highest && *s.lowest == *s.highest;
    if (constant && s.gmean) s.gmean = *s.lowest;
    // The absolute value keeps the percentage positive below zero: mean -4 with standard deviation
    // 1 gives 25. A mean of 0 leaves the figure undefined instead of dividing by it.
    if (s.mean && s.sd && *s.mean != 0) s.cv = std::fabs(*s.sd / *s.mean) * 100.0F;
    if (!constant)
        s.p = attempt([&] {
            Ttestresult r;
            onesamplettest(runs, r, 0);
            return r.twosided;
        });
    if (s.p) s.stars = starsof(*s.p);
    return s;
}

// The counterpart built on ranks: median, quartiles, relative quartile variation in percent,
// extremes and outlier counts. As in parametricstatistics, a figure that fails stays empty without
// stopping the others.
SampleStatistics nonparametricstatistics(const Tnumvector& runs)
{
    SampleStatistics s;
    s.median = attempt([&] { return vectormedian(runs); });
    s.q1 = attempt([&] { return lowerquartile(runs); });
    s.q3 = attempt([&] { return upperquartile(runs); });
    const auto qd = attempt([&] { return quartiledispersion(runs); });
    if (qd) s.qv = std::fabs(*qd) * 100.0F;
    s.lowest = attempt([&] { return vectormin(runs); });
    s.highest = attempt([&] { return vectormax(runs); });
    // The library counts low and high outliers separately; the table shows their sum. The
    // criterion selects the mild ('M') or the extreme ('X') ones.
    auto outliers = [&runs](char criterion) {
        return attempt([&] {
            std::uint32_t low = 0, high = 0;
            countoutliers(runs, criterion, low, high);
            return low + high;
        });
    };
    s.mild = outliers('M');
    s.extreme = outliers('X');
    return s;
}

// Gives the one-sided p-value for "a lies above b". Run i of a is paired with run i of b, so both
// vectors must hold the same runs in the same order. Errors of the tests pass to the caller;
// greaterp is the variant that returns nothing instead.
float greaterpvalue(const Tnumvector& a, const Tnumvector& b, bool parametric)
{
    if (parametric) {
        Ttestresult r;
        pairedttest(a, b, r);
        // The test's one-sided p belongs to the side the data lean to. When b is the higher one it
        // is turned round: 0.03 with a negative statistic becomes 0.97 for "a above b".
        return r.statistic >= 0 ? r.onesided : 1 - r.onesided;
    }
    // The rank sums tell the side: more positive ranks, a lies above b.
    Tsignedrankresult r;
    signedranktest(a, b, r);
    return r.wplus >= r.wminus ? r.onesided : 1 - r.onesided;
}

std::optional<float> greaterp(const Tnumvector& a, const Tnumvector& b, bool parametric)
{
    return attempt([&] { return greaterpvalue(a, b, parametric); });
}

// Fills a table that uncertaintyheadings laid out for the same view and mode. Columns of the store
// stand for items when one alternative is analysed and for alternatives otherwise. Columns marked
// as stopped get no figures. A return before the end leaves filled unset, except for the runs and
// dependent forms, which set it themselves.
void tabulatesampled(UncertaintyTable& table, const UncertaintyView& view, int mode, const LevelFacts& facts,
                     const RunStore& runs)
{
    const UncertaintyLayout layout = layoutof(view.alternative, view.item());
    if (!table.calculate) return;
    GridData& g = table.grid;
    const std::uint32_t item = view.item();
    if (mode == samplingresults::runs) {
        if (layout == UncertaintyLayout::items) {
            // The function reads the store by reference whenever a cell is asked for. Discarding
            // or redrawing the runs while this table is in use would change or break its cells.
            table = runstable(table, runs, [&runs](std::uint32_t r, int col) {
                const auto c = static_cast<std::uint32_t>(col);
                return runs.stopped.has(c) ? std::string() : extendedtostr(runs.value(r, c));
            });
        } else if (layout == UncertaintyLayout::alternatives) {
            // Unit and column number are copied into the function, because the assignment below
            // replaces the table that g refers to.
            const int unitcol = g.ColCount() - 1;
            const std::string unit = g.Cells[unitcol][1];
            table = runstable(table, runs, [&runs, unitcol, unit](std::uint32_t r, int col) {
                if (col == unitcol) return unit;
                const auto a = static_cast<std::uint32_t>(col);
                return runs.stopped.has(a) ? std::string() : extendedtostr(runs.value(r, a));
            });
        } else {
            const std::string unit = g.Cells[2][1];
            // Set before runstable copies the table, which carries the flag over to the new one. A
            // baseline shown as "0" offers no graph.
            table.graph = g.Cells[1][1] != "0";
            table = runstable(table, runs, [&runs, item, unit](std::uint32_t r, int col) {
                return col == 2 ? unit : extendedtostr(runs.value(r, item));
            });
        }
        table.filled = true;
        return;
    }
    if (layout == UncertaintyLayout::items) {
        // One entry per item row, 0 to begin with, so stopped items and undefined percentages
        // still hold their place. uncertaintychart relies on entry c - 1 belonging to row c.
        table.percents.assign(static_cast<std::size_t>(std::max(g.RowCount() - 1, 0)), 0.0F);
        for (std::uint32_t c = 1; c <= runs.columns() && static_cast<int>(c) < g.RowCount(); ++c) {
            if (runs.stopped.has(c)) continue;   // an entry no run can draw reaches it
            const Tnumvector v = runs.columnvector(c);
            const int row = static_cast<int>(c);
            if (mode == samplingresults::parametric) {
                const SampleStatistics s = parametricstatistics(v);
                // Without a mean, or with a mean of 0, both the CV and the P-value read
                // "undefined" and the chart's percentage stays 0.
                const bool zero = !s.mean || *s.mean == 0;
                putacross(g, row, sampledcells(s, zero));
                g.Cells[10][row] = zero ? undefined : ptext(s);
                if (!zero) table.percents[c - 1] = s.cv.value_or(0.0F);
            } else {
                const SampleStatistics s = nonparametricstatistics(v);
                g.Cells[3][row] = numtext(s.median);
                g.Cells[4][row] = numtext(s.q1);
                g.Cells[5][row] = numtext(s.q3);
                g.Cells[6][row] = percentcell(s.qv);
                table.percents[c - 1] = s.qv.value_or(0.0F);
            }
        }
        table.graph = true;
    } else if (layout == UncertaintyLayout::alternatives) {
        const auto n = std::min<int>(static_cast<int>(runs.columns()), static_cast<int>(facts.alternatives.size()));
        if (dependent(mode)) {
            std::vector<Tnumvector> columns;
            // Each column is fetched once up front, as it takes part in several comparisons.
            for (int a = 1; a <= n; ++a) columns.push_back(runs.columnvector(static_cast<std::uint32_t>(a)));
            const bool parametric = mode == samplingresults::parametricdependent;
            for (int r = 1; r <= n; ++r) {
                g.Cells[r][r] = "-";
                // Only the cells below the diagonal are tested and each result fills its mirror
                // too, so 4 alternatives take 6 tests and not 12.
                for (int c = 1; c < r; ++c) {
                    // An alternative no run stands for is compared with none.
                    if (runs.stopped.has(static_cast<std::uint32_t>(r)) || runs.stopped.has(static_cast<std::uint32_t>(c)))
                        continue;
                    // Row r, column c: "A_r > A_c"; its mirror is the complement.
                    const auto p = greaterp(columns[static_cast<std::size_t>(r - 1)], columns[static_cast<std::size_t>(c - 1)], parametric);
                    if (!p) {
                        g.Cells[c][r] = g.Cells[r][c] = undefined;
                        continue;
                    }
                    const float q = 1 - *p;
                    // Cells takes the column first, so this is row r, column c. With p = 0.03 here
                    // the mirrored cell shows 0.97, and each cell gets the stars of its own value.
                    g.Cells[c][r] = ptext(*p);
                    g.Cells[r][c] = ptext(q);
                }
            }
            // Ends here without setting graph: uncertaintychart has no chart for pairwise
            // comparisons.
            table.filled = true;
            return;
        }
        for (int a = 1; a <= n; ++a) {
            if (runs.stopped.has(static_cast<std::uint32_t>(a))) continue;
            const Tnumvector v = runs.columnvector(static_cast<std::uint32_t>(a));
            if (mode == samplingresults::parametric) {
                const SampleStatistics s = parametricstatistics(v);
                putdown(g, a, sampledcells(s, !s.mean || *s.mean == 0));
                g.Cells[a][alternativespvaluerow] = ptext(s);
            } else {
                const SampleStatistics s = nonparametricstatistics(v);
                g.Cells[a][medianrow] = numtext(s.median);
                g.Cells[a][q1row] = numtext(s.q1);
                g.Cells[a][q3row] = numtext(s.q3);
                g.Cells[a][qvrow] = percentcell(s.qv);
            }
        }
        table.graph = true;
    } else {
        // An item the store has no column for leaves the table as headings and baseline, not
        // marked as filled.
        if (item == 0 || item > runs.columns()) return;
        const Tnumvector v = runs.columnvector(item);
        if (mode == samplingresults::parametric) {
            const SampleStatistics s = parametricstatistics(v);
            // A mean other than 0 is the condition both for the graph and for a defined CV, hence
            // the flag's second use in the next line.
            table.graph = s.mean && *s.mean != 0;
            putdown(g, 1, sampledcells(s, !table.graph));
            const std::string after[] = {numtext(s.lowest), numtext(s.highest), boundtext(s, -1), boundtext(s, 1), ptext(s)};
            // Continues below the CV in rows 9 to 13, in the order of the headings: lowest,
            // highest, the two 95% bounds and the P-value.
            for (int k = 0; k < 5; ++k) g.Cells[1][cvrow + 1 + k] = after[k];
        } else {
            const SampleStatistics s = nonparametricstatistics(v);
            // The list starts at row 0, so the heading and baseline already there are passed
            // through again to keep them.
            setcolumn(g, 1, {g.Cells[1][0], g.Cells[1][1], numtext(s.median), numtext(s.q1), numtext(s.q3),
                             percentcell(s.qv), numtext(s.lowest), numtext(s.highest), counttext(s.mild),
                             counttext(s.extreme)});
            table.graph = s.median && *s.median != 0;
        }
    }
    table.filled = true;
}

// Failed runs are not among the store's runs, so the number tried is the sum of both: 3 failed and
// 97 kept read "3 of 100". Crossed runs are among those kept. The result is empty when there is
// nothing to report.
std::vector<std::string> runnotes(const RunStore& runs)
{
    std::vector<std::string> lines;
    const std::uint32_t failed = runs.failedruns();
    if (failed > 0)
        lines.push_back(std::to_string(failed) + " of " + std::to_string(failed + runs.runs()) +
                        " runs left out: their sampled system has no solution");
    // Kept as drawn, but a mean over both signs describes neither. What was checked is the sign of
    // the scaling factors, not the determinant: the words name both causes.
    if (const std::uint32_t crossed = runs.crossedruns(); crossed > 0)
        lines.push_back(std::to_string(crossed) + " of " + std::to_string(failed + runs.runs()) +
                        " runs gave scaling factors of the other sign than the baseline's: so does a sampled technology "
                        "matrix past a singularity (its determinant of the other sign), or an input drawn across 0. "
                        "They are in the statistics as drawn.");
    if (!runs.stopped.note.empty()) lines.push_back(runs.stopped.note);
    return lines;
}

// Fills the parametric layout from baseline and variance alone. The mean cell repeats the baseline
// and the geometric cells read "undefined". What needs runs, such as P-value, extremes and 95%
// bounds, is not written. A result without variances leaves the table unfilled.
void tabulatefirstorder(UncertaintyTable& table, const UncertaintyView& view, const FirstOrderResult& result)
{
    if (!table.calculate || result.variance.empty()) return;
    GridData& g = table.grid;
    // The geometric statistics are no part of first order.
    auto cvof = [&result](std::size_t k) -> std::optional<float> {
        const float b = result.baseline[k];
        const float v = result.variance[k];
        if (b == 0) return std::nullopt;
        // A variance that is not above 0 counts as no spread, which keeps the root from a negative
        // argument. Baseline -50 with variance 25 gives a deviation of 5 and a CV of 10.
        return std::fabs((v > 0 ? std::sqrt(v) : 0.0F) / b) * 100.0F;
    };
    auto cellsof = [&result, &cvof](std::size_t k) {
        const float b = result.baseline[k];
        const float v = result.variance[k];
        const float sd = v > 0 ? std::sqrt(v) : 0.0F;
        return ParametricCells{numtostr(b), undefined, numtostr(sd), undefined, extendedtostr(v), undefined, percentcell(cvof(k))};
    };
    switch (layoutof(view.alternative, view.item())) {
    case UncertaintyLayout::items:
        table.percents.assign(static_cast<std::size_t>(std::max(g.RowCount() - 1, 0)), 0.0F);
        for (std::size_t k = 0; k < result.variance.size() && static_cast<int>(k) + 1 < g.RowCount(); ++k) {
            // The result is indexed from 0, while item numbers, as used for stopped entries and
            // for table rows, count from 1.
            if (result.stopped.has(static_cast<std::uint32_t>(k) + 1)) continue;
            putacross(g, static_cast<int>(k) + 1, cellsof(k));
            table.percents[k] = cvof(k).value_or(0.0F);
        }
        break;
    case UncertaintyLayout::alternatives:
        // The limit leaves out the last column, which holds the units.
        for (std::size_t k = 0; k < result.variance.size() && static_cast<int>(k) + 1 < g.ColCount() - 1; ++k)
            if (!result.stopped.has(static_cast<std::uint32_t>(k) + 1)) putdown(g, static_cast<int>(k) + 1, cellsof(k));
        break;
    case UncertaintyLayout::item:
        if (view.item() > result.variance.size()) return;
        putdown(g, 1, cellsof(view.item() - 1));
        break;
    case UncertaintyLayout::none: return;
    }
    table.graph = true;
    table.filled = true;
}

// --- Charts -----------------------------------------------------------------------------------

Tinterval whiskerrange(const std::vector<float>& values, const std::vector<float>& errors)
{
    // Both ends start at 0, so the axis includes the zero line. One value of 10 with error 2 gives
    // 0 to 12, and -5 with error 1 gives -6 to 0. There must be an error for each value.
    float lower = 0, upper = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        lower = std::min(lower, values[i] - errors[i]);
        upper = std::max(upper, values[i] + errors[i]);
    }
    return makeinterval(lower, upper);
}

namespace {

template <class Vector, class T>
Vector libraryvector(const std::vector<T>& values)
{
    Vector v(static_cast<std::uint32_t>(values.size()));
    // The size has to be set before the loop, which runs to the vector's length. Library vectors
    // count from 1, the source from 0.
    v.setsize(v.capacity);
    for (std::uint32_t i = 1; i <= v.length; ++i) v.setelement(i, values[i - 1]);
    return v;
}

// Sorts the runs into 15 classes of equal width between the lowest and the highest and stores
// class centres and shares. Without runs, or without a spread between them, there is no class
// width, so it throws EInvalidArgument, which uncertaintychart lets pass to its caller.
void histogram(UncertaintyChart& chart, std::span<const float> runs)
{
    if (runs.empty()) throw EInvalidArgument();
    const auto [low, high] = std::minmax_element(runs.begin(), runs.end());
    const float p = *low, q = *high;
    if (!(p < q)) throw EInvalidArgument();
    constexpr int classes = 15;
    const float width = (q - p) / classes;
    std::vector<std::uint32_t> counts(classes, 0);
    for (const float x : runs) {
        // Class i holds (p + (i - 1) w, p + i w]; the lowest run counts in class 1.
        int i = static_cast<int>(std::ceil((x - p) / width));
        // The clamp brings the lowest run, whose quotient is 0, into class 1 and keeps a quotient
        // rounded past 15 in the last class. With runs from 0 to 30 the width is 2, and a run of 5
        // gives 2.5, rounded up to class 3.
        counts[static_cast<std::size_t>(std::clamp(i, 1, classes) - 1)] += 1;
    }
    for (int i = 1; i <= classes; ++i) {
        chart.centres.push_back(p + (static_cast<float>(i) - 0.5F) * width);
        // Shares of all runs, adding up to 1 apart from rounding, and not divided by the class
        // width: 30 of 100 runs give 0.3.
        chart.frequencies.push_back(static_cast<float>(counts[static_cast<std::size_t>(i - 1)]) / static_cast<float>(runs.size()));
    }
}

}  // namespace

Tnumvector chartnumbers(const std::vector<float>& values) { return libraryvector<Tnumvector>(values); }
Tstrvector chartlabels(const std::vector<std::string>& texts) { return libraryvector<Tstrvector>(texts); }

// Prepares the chart data without drawing. Most figures are read back from the table's texts, so
// they carry the displayed rounding, and an "undefined" cell counts as 0. Combinations of layout
// and form that have no chart return it without setting a kind.
UncertaintyChart uncertaintychart(const UncertaintyTable& table, const UncertaintyView& view, int mode,
                                  const std::string& itemtext, const RunStore& runs)
{
    UncertaintyChart chart;
    if (!table.filled) return chart;
    auto number = [&table](int col, int row) { return cellnumber(table.text(col, row)); };
    const std::uint32_t item = view.item();
    switch (layoutof(view.alternative, item)) {
    case UncertaintyLayout::alternatives: {
        if (mode != samplingresults::parametric && mode != samplingresults::nonparametric) return chart;
        const bool parametric = mode == samplingresults::parametric;
        for (int a = 1; a < table.colcount() - 1; ++a) {
            const float m = number(a, 2);   // mean or median
            chart.values.push_back(m);
            // The whisker is 1.96 standard deviations, or half the distance between the quartiles:
            // 8 and 14 give 3.
            chart.errors.push_back(parametric ? 1.96F * number(a, sdrow) : (number(a, q3row) - number(a, q1row)) / 2);
            chart.labels.push_back(itemlabelprefix(table.text(a, 0)));
        }
        chart.kind = UncertaintyChart::Kind::bars;
        chart.title = parametric ? "95% CI" : "median+QV";
        chart.range = whiskerrange(chart.values, chart.errors);
        return chart;
    }
    case UncertaintyLayout::items: {
        if (mode != samplingresults::parametric && mode != samplingresults::nonparametric) return chart;
        // The columns of "CV (%)" and "Quartile variation (%)" in the two item layouts of
        // uncertaintyheadings.
        const int col = mode == samplingresults::parametric ? 9 : 6;
        // The percentages kept while tabulating are unrounded and are preferred. They are used
        // when there is exactly one per item row; otherwise the cell texts are read.
        const bool computed = table.percents.size() + 1 == static_cast<std::size_t>(table.rowcount());
        float upper = 0;
        for (int r = 1; r < table.rowcount(); ++r) {
            chart.values.push_back(computed ? table.percents[static_cast<std::size_t>(r - 1)] : number(col, r));
            chart.labels.push_back(table.text(0, r));
            upper = std::max(upper, chart.values.back());
        }
        chart.kind = UncertaintyChart::Kind::barsnoerrors;
        chart.title = mode == samplingresults::parametric ? "CV (%)" : "QV (%)";
        chart.range = makeinterval(0, upper);
        return chart;
    }
    case UncertaintyLayout::item:
        if (mode == samplingresults::parametric) {
            chart.values = {number(1, meanrow)};
            chart.errors = {1.96F * number(1, sdrow)};
            chart.labels = {itemtext};
            chart.kind = UncertaintyChart::Kind::bars;
            chart.title = "95% CI";
            chart.range = whiskerrange(chart.values, chart.errors);
        } else if (mode == samplingresults::nonparametric && item <= runs.columns()) {
            const std::span<const float> column = runs.column(item);
            chart.values.assign(column.begin(), column.end());
            const float m = number(1, medianrow);
            // The axis runs from 0 to beyond the median on the side away from 0. A median of 10
            // with a first quartile of 8 gives e = 7.84 and the range 0 to 17.84; a median of -10
            // with a quartile of -12 gives -17.84 to 0.
            const float e = 1.96F * 2 * std::fabs(m - number(1, q1row));
            const float t = m > 0 ? m + e : m - e;
            chart.kind = UncertaintyChart::Kind::boxplot;
            chart.title = itemtext;
            chart.range = makeinterval(std::min(0.0F, t), std::max(0.0F, t));
        } else if (mode == samplingresults::runs && item <= runs.columns()) {
            histogram(chart, runs.column(item));
            chart.kind = UncertaintyChart::Kind::histogram;
            chart.title = itemtext;
            // Row 1, column 1 of the runs table holds the baseline, drawn later as a line across
            // the histogram.
            chart.baseline = number(1, 1);
        }
        return chart;
    case UncertaintyLayout::none: break;
    }
    return chart;
}

// Hands bars and box plots to the library's chart functions and draws the histogram itself, as
// that one needs a curve, a baseline mark and a legend in one plot.
void showuncertaintychart(const UncertaintyChart& chart)
{
    switch (chart.kind) {
    case UncertaintyChart::Kind::bars:
        barchart(chartnumbers(chart.values), chartnumbers(chart.errors), chart.range, "", chartlabels(chart.labels), chart.title,
                 chartcaption);
        break;
    case UncertaintyChart::Kind::barsnoerrors:
        barchartnoerrors(chartnumbers(chart.values), chart.range, "", chartlabels(chart.labels), chart.title, chartcaption);
        break;
    case UncertaintyChart::Kind::boxplot:
        boxplot(chartnumbers(chart.values), chart.range, "", Tstrvector(), chart.title, chartcaption);
        break;
    case UncertaintyChart::Kind::histogram: {
        // front() and back() need at least one class, which histogram() guarantees for a chart of
        // this kind.
        const float first = chart.centres.front(), last = chart.centres.back();
        const float lower = std::min(0.0F, first), top = std::max(0.0F, last);
        const float span = top - lower;
        const float ymax = *std::max_element(chart.frequencies.begin(), chart.frequencies.end());
        // The extra fifth on the right makes room for the legend. Centres from 1 to 29 give a span
        // of 29 from 0, a window up to 34.8 and the legend at 31.9.
        const Trectangle window = makerectangle(makeinterval(lower, top + 0.2F * span), makeinterval(0, ymax));
        const Tnumvector xs = chartnumbers(chart.centres), ys = chartnumbers(chart.frequencies);
        // Setting an empty window returns the one in place, which the next line puts back: this is
        // how the current window is read. If there is none, nothing is drawn.
        const ChartWindow shown = setchartwindow({});
        setchartwindow(shown);
        if (!shown) return;
        shown("Histogram", [&](Canvas& canvas) {
            Tplot plot = Tplot::createwithmargins(canvas, window, 0.1F, 0.1F);
            plot.drawaxes({lower, last, 0, ymax}, "", "p", true, true);
            plot.drawtitle(chart.title);
            plot.firstcolour();
            plot.drawcurve(xs, ys);
            plot.nextcolour();
            // The curve has the first colour and the baseline the second. The legend lists them in
            // that order, so the colours are reset to the first before it is drawn.
            plot.drawline(chart.baseline, 0, chart.baseline, ymax);
            plot.firstcolour();
            plot.drawlegend(chartlabels({"PDF", "baseline"}), last + 0.1F * span, ymax);
        });
        break;
    }
    case UncertaintyChart::Kind::none: break;
    }
}

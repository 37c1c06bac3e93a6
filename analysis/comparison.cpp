// analysis/comparison.cpp
#include "analysis/comparison.h"

#include "analysis/contribution.h"
#include "analysis/framerules.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/itemlabel.h"
#include "numerics/numvector.h"
#include "numerics/special.h"
#include "toolkit/globals.h"
#include "toolkit/numtext.h"
#include "toolkit/plot.h"
#include "toolkit/progress.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// The stored value of item i (1-based) for active alternative a, none when it has none.
std::optional<float> stored(const ComparisonStore& store, std::uint32_t i, std::uint32_t a)
{
    // The size of undefined tells how many alternatives the store knows. In a fresh store it is
    // empty, so this test also covers the time before the first construction. The test for 0 must
    // come before a - 1 is used as an index.
    if (a == 0 || a > store.undefined.size() || store.undefined[a - 1]) return std::nullopt;
    const Tnummatrix& m = store.comparisonmatrix;
    if (i > m.usedrows || a > m.usedcolumns) return std::nullopt;
    return static_cast<float>(m.getelement(i, a));
}

// Replaces the solved values of each row by their ranks among them.
void rankrows(ComparisonStore& store, std::uint32_t items, std::uint32_t n)
{
    for (std::uint32_t i = 1; i <= items; ++i) {
        // Keeps the numbers of the solved alternatives so that the ranks find their way back. If 1
        // and 3 are solved and 2 is not, a row of two values is ranked and written to columns 1
        // and 3; column 2 keeps its undefined mark.
        std::vector<std::uint32_t> solved;
        for (std::uint32_t a = 1; a <= n; ++a)
            if (stored(store, i, a)) solved.push_back(a);
        // A row without a solved value has nothing to rank, and a vector of length 0 is avoided.
        if (solved.empty()) continue;
        Tnumvector row(static_cast<std::uint32_t>(solved.size()));
        row.setsize(row.capacity);
        for (std::uint32_t k = 1; k <= row.length; ++k) row.setelement(k, *stored(store, i, solved[k - 1]));
        ranknumvector(row);
        for (std::uint32_t k = 1; k <= row.length; ++k) store.comparisonmatrix.setelement(i, solved[k - 1], row.getelement(k));
    }
}

// Makes the text of one cell from value v and reference r. Both must exist; tabulatecomparison
// deals with missing ones before it calls this.
std::string comparisoncell(float v, float r, const ComparisonChoice& choice)
{
    const std::string undefined = Tresults::undefinedtext();
    const bool reduction = choice.settings.differenceasreduction;
    // Without a reference the caller passes r = 1 and the value is shown as it is. The mode is not
    // read here, as it may be -1 in this case.
    if (choice.reference == 0) return r != 0 ? extendedtostr(v) : undefined;
    switch (choice.mode) {
    // The subtraction is done in long double, so the difference is not first rounded to single
    // precision. For v = 8 and r = 10 it gives -2, or 2 as a reduction.
    case comparisonmode::difference: return extendedtostr(reduction ? static_cast<long double>(r) - v : static_cast<long double>(v) - r);
    case comparisonmode::relativechange: {
        if (r == 0) return undefined;
        // Against the magnitude: a value above a negative reference is an increase.
        const long double change = reduction ? static_cast<long double>(r) - v : static_cast<long double>(v) - r;
        // For v = 8 and r = 10 this is -20 percent, or 20 as a reduction. For v = -5 and r = -10
        // the change is 5 against a magnitude of 10, so plus 50 percent.
        return percenttext(static_cast<float>(100.0L * change / std::fabs(static_cast<long double>(r))));
    }
    // The ratio, and also whatever mode number is not one of the two above.
    default:
        if (r == 0) return undefined;
        if (!choice.settings.logarithmofratio) return extendedtostr(static_cast<long double>(v) / r);
        {
            const float ratio = v / r;   // single precision, as the logarithm takes it
            // A logarithm needs a positive ratio, so a value of zero or of the opposite sign to
            // its reference has none. For v = 20 and r = 2 the ratio is 10 and the result 1.
            return ratio > 0 ? numtostr(logbase10(ratio)) : undefined;
        }
    }
}

}  // namespace

// The order of this list fixes the item numbers: item k here is the row or column k of the table
// and the number levelvalues asks for. A change of order or a skipped item would put values under
// the wrong names.
std::vector<ComparisonItem> comparisonitems(int level, const ItemFactsSource& facts)
{
    std::vector<ComparisonItem> items;
    switch (level) {
    case 1:
        for (std::uint32_t j = 1; j <= trans->columns; ++j)
            items.push_back({trans->getcolumnlabel(j), trans->getcolumnfullname(j), trans->getcolumnunitname(j)});
        break;
    case 2:
        for (std::uint32_t e = 1; e <= trans->input.environmentalflows; ++e) {
            const ItemFacts f = facts('E', static_cast<std::int32_t>(e));
            items.push_back({f.label, f.fullname, f.unitname});
        }
        break;
    // Levels 3 and 4 list the same categories and differ in the unit alone.
    case 3:
    case 4:
        for (std::uint32_t c = 1; c <= trans->categories; ++c)
            items.push_back({trans->getcategorylabel(c), trans->getcategoryfullname(c),
                             level == 3 ? trans->getcategoryunitname(c) : Tresults::getnormalisationunitname(c)});
        break;
    default:
        // The index's own unit, as the impact assessment results show it: a family without
        // normalisation weighs results that are not per year.
        items.push_back({Ttrans::getemptytext(1), Ttrans::getweightedindexlabel(1), Tresults::getweightedindexunit()});
        break;
    }
    return items;
}

// The list runs in the order of the active numbers, so entry a - 1 belongs to matrix column a. The
// display name heads a value column; label and name fill the first two columns of a transposed
// table.
std::vector<ComparisonAlternative> comparisonalternatives()
{
    std::vector<ComparisonAlternative> alternatives;
    for (std::uint32_t a = 1; a <= trans->activealternatives; ++a)
        alternatives.push_back({trans->getalternativedisplayname(a), trans->getalternativelabel(a), trans->getalternativename(a)});
    return alternatives;
}

// Turns an item number of the project's alternatives into its active number, which is at the same
// time its entry in the reference list. A number outside the index gives 0, the entry "None".
int currentreference(std::int32_t currentitem)
{
    const Tintvector& active = trans->alternativeindex;
    if (currentitem < 1 || static_cast<std::uint32_t>(currentitem) > active.length) return 0;
    return active.getelement(static_cast<std::uint32_t>(currentitem));
}

std::string comparisonunit(const std::string& unit, const ComparisonChoice& choice, const std::string& costunit)
{
    // What the stored values are in: a difference of them is in the same.
    const std::string values = choice.settings.perunitcost ? unit + "/" + costunit : unit;
    // Ranks have no unit. The ranking switch is looked at here alone because tabulatecomparison
    // ranks when there is no reference and ignores the switch otherwise.
    if (choice.reference == 0) return choice.settings.rankedvalues ? "-" : values;
    switch (choice.mode) {
    case comparisonmode::difference: return values;
    case comparisonmode::relativechange: return "%";
    default: return "-";
    }
}

// The first line names the reference; a second one follows if a mode or switch affects the
// numbers, for example "Tabulate = Rel.change, Per unit cost, Difference as reduction".
std::vector<std::string> comparisonprintheading(const std::string& referencetext, const std::string& modetext,
                                                const ComparisonChoice& choice)
{
    const ComparisonSettings& set = choice.settings;
    const bool none = choice.reference == 0;
    std::vector<std::string> parts;
    if (!none && !modetext.empty()) parts.push_back(modetext);
    // Only what changes the numbers of this table: the transposition shows in the table itself.
    if (none && set.rankedvalues) parts.emplace_back("Ranked values");
    if (set.perunitcost) parts.emplace_back("Per unit cost");
    // Each switch is named just where comparisoncell uses it: the logarithm with the ratio, the
    // reduction with the difference and the relative change.
    if (!none && choice.mode == comparisonmode::ratio && set.logarithmofratio) parts.emplace_back("Logarithm of ratio");
    if (!none && choice.mode != comparisonmode::ratio && set.differenceasreduction)
        parts.emplace_back("Difference as reduction");
    std::vector<std::string> lines{"Reference = " + referencetext};
    if (parts.empty()) return lines;
    std::string tabulate = "Tabulate = " + parts.front();
    for (std::size_t k = 1; k < parts.size(); ++k) tabulate += ", " + parts[k];
    lines.push_back(std::move(tabulate));
    return lines;
}

// Builds the table with empty value cells, which tabulatecomparison fills later by the same
// offsets. For 5 items and 3 alternatives it has 6 columns and 6 rows, or 7 columns and 4 rows
// when transposed.
GridData comparisonheaders(const std::vector<ComparisonItem>& items, const std::vector<ComparisonAlternative>& alternatives,
                           const ComparisonChoice& choice, const std::string& costunit)
{
    const int c = static_cast<int>(items.size());
    const int n = static_cast<int>(alternatives.size());
    if (choice.settings.transposedtable) {
        GridData grid(c + 2, n + 1);
        grid.Cells[0][0] = "Label";
        grid.Cells[1][0] = "Name";
        grid.namecols = 2;
        for (int i = 0; i < c; ++i) {
            const ComparisonItem& item = items[static_cast<std::size_t>(i)];
            // This layout has no unit column, so the unit goes into the heading. The label must
            // stay in front, since ContributionsButtonClick takes it from this text to find the
            // item.
            grid.Cells[i + 2][0] = item.label + " " + item.name + " (" + comparisonunit(item.unit, choice, costunit) + ")";
        }
        for (int a = 1; a <= n; ++a) {
            grid.Cells[0][a] = alternatives[static_cast<std::size_t>(a - 1)].label;
            grid.Cells[1][a] = alternatives[static_cast<std::size_t>(a - 1)].name;
        }
        // An item is a column here, so the selection is by cell; comparisonbars draws the column
        // of the selected cell.
        grid.RowSelect = false;
        return grid;
    }
    GridData grid(n + 3, c + 1);
    grid.Cells[0][0] = "Label";
    grid.Cells[1][0] = "Name";
    grid.namecols = 2;
    // Values start at column 2, so alternative a is in column a + 1 and the unit follows in n + 2.
    // Sorting and charts count on these places.
    for (int a = 1; a <= n; ++a) grid.Cells[a + 1][0] = alternatives[static_cast<std::size_t>(a - 1)].displayname;
    grid.Cells[n + 2][0] = "Unit";
    for (int i = 1; i <= c; ++i) {
        const ComparisonItem& item = items[static_cast<std::size_t>(i - 1)];
        grid.Cells[0][i] = item.label;
        grid.Cells[1][i] = item.name;
        grid.Cells[n + 2][i] = comparisonunit(item.unit, choice, costunit);
    }
    grid.RowSelect = true;
    return grid;
}

// There are two ways to fail: false means there is no solution for this alternative, and
// constructcomparison marks it undefined and goes on; an exception is passed on and ends the whole
// construction.
bool solveactivealternative(std::uint32_t a)
{
    try {
        results->solve(a);
    } catch (...) {
        results->solved = 0;   // a half-done solve must not pass for a solution
        throw;
    }
    // Levels of another alternative, left from before, are no result of this one.
    return results->solved != 0 && results->solvedalternative == a;
}

// Reads the results of the latest solve, so it must run before the next alternative is solved.
std::vector<float> levelvalues(int level, std::uint32_t items)
{
    std::vector<float> values(items, 0.0F);
    for (std::uint32_t i = 1; i <= items; ++i) values[i - 1] = decomposedvalue(level, i);
    return values;
}

ConstructionResult constructcomparison(ComparisonStore& store, int level, std::uint32_t items, const std::vector<float>& costs,
                                       bool perunitcost, const AlternativeSolver& solve, ProgressReporter& progress)
{
    ConstructionResult result;
    // The level is the sole test, so whoever makes the stored values unfit must set
    // comparisonlevel to 0: the settings dialog does so for a change of cost division,
    // tabulatecomparison after ranking.
    if (store.comparisonlevel == level) {
        result.complete = true;
        return result;
    }
    const std::uint32_t n = trans->activealternatives;
    store.comparisonlevel = 0;   // whatever stops the loop leaves nothing valid
    store.comparisonmatrix = Tnummatrix(items, n);
    store.comparisonmatrix.setsize(items, n);
    store.undefined.assign(n, false);
    progress.showcancel();
    progress.startsteps(n);
    for (std::uint32_t a = 1; a <= n; ++a) {
        progress.setmessage(results->solveprogresstext(a));
        bool solved = false;
        try {
            solved = solve(a);
        } catch (const std::exception& e) {
            // The level is still 0 here, so the columns filled so far are not taken for a result
            // and the next Calculate starts over.
            result.failure = e.what();
            return result;
        }
        progress.step();
        // Looked at after each solve; a cancel returns with complete false and no failure text,
        // even after the last alternative.
        if (progress.cancelled()) return result;
        // A missing cost counts as 0, which makes the alternative undefined if results are wanted
        // per unit cost and has no effect otherwise.
        const float cost = a <= costs.size() ? costs[a - 1] : 0.0F;
        // A result per unit of no cost has no value: neither 0 nor a reference for the others.
        if (!solved || (perunitcost && cost == 0)) {
            store.undefined[a - 1] = true;
            continue;
        }
        const std::vector<float> values = levelvalues(level, items);
        for (std::uint32_t i = 1; i <= items; ++i)
            store.comparisonmatrix.setelement(i, a, perunitcost ? values[i - 1] / cost : values[i - 1]);
    }
    // Set after the loop has gone through all alternatives, undefined ones included; from here on
    // the store counts as valid for this level.
    store.comparisonlevel = level;
    result.complete = true;
    return result;
}

// Compares magnitudes but returns the value with its sign: of -8, 3 and a missing value the
// largest is -8 and the smallest 3. Of equal magnitudes the first is kept. With no values at all
// there is no reference.
std::optional<float> extremereference(const std::vector<std::optional<float>>& values, bool largest)
{
    std::optional<float> ref;
    for (const std::optional<float>& v : values) {
        if (!v) continue;
        if (!ref || (largest ? std::fabs(*v) > std::fabs(*ref) : std::fabs(*v) < std::fabs(*ref))) ref = v;
    }
    return ref;
}

// Fills the value cells of a table made by comparisonheaders for the same items, alternatives and
// layout. It can alter the store: ranking overwrites the values in place.
void tabulatecomparison(GridData& grid, ComparisonStore& store, const ComparisonChoice& choice)
{
    const bool transposed = choice.settings.transposedtable;
    const auto n = static_cast<std::uint32_t>(store.undefined.size());
    const auto items = static_cast<std::uint32_t>(transposed ? grid.ColCount() - 2 : grid.RowCount() - 1);
    if (choice.reference == 0 && choice.settings.rankedvalues) {
        rankrows(store, items, n);
        store.comparisonlevel = 0;   // the values are gone: the next calculation rebuilds them
    }
    const auto reference = static_cast<std::uint32_t>(choice.reference);
    for (std::uint32_t i = 1; i <= items; ++i) {
        std::vector<std::optional<float>> row(n);
        // The row is collected whole first, because the smallest or largest reference needs the
        // values of all alternatives.
        for (std::uint32_t a = 1; a <= n; ++a) row[a - 1] = stored(store, i, a);
        std::optional<float> r;
        if (reference == 0)
            r = 1.0F;
        else if (reference <= n)
            r = row[reference - 1];
        else
            r = extremereference(row, reference == n + 2);
        for (std::uint32_t a = 1; a <= n; ++a) {
            // If the chosen reference alternative is undefined, r is empty and the complete row
            // shows the undefined text, not just that alternative's own cell.
            const std::string text = row[a - 1] && r ? comparisoncell(*row[a - 1], *r, choice) : Tresults::undefinedtext();
            if (transposed)
                grid.Cells[static_cast<int>(i) + 1][static_cast<int>(a)] = text;
            else
                grid.Cells[static_cast<int>(a) + 1][static_cast<int>(i)] = text;
        }
    }
}

// Charts get their numbers back from the cell text, so they show what the table shows. Text that
// does not parse as a number is drawn as 0.
float cellnumber(const std::string& text)
{
    const std::optional<float> v = parse_num(text, DecimalSeparator);
    return v ? *v : 0.0F;
}

ComparisonBars comparisonbars(const GridData& grid, bool transposed, int alternatives)
{
    ComparisonBars bars;
    if (transposed) {
        // The inner max keeps the upper limit from falling below 2, which clamp does not allow. In
        // a table without items col becomes 2, beyond the last column, and the tests below then
        // leave the bars empty.
        const int col = std::clamp(grid.Col, 2, std::max(grid.ColCount() - 1, 2));
        for (int a = 1; a <= alternatives && a < grid.RowCount() && col < grid.ColCount(); ++a) {
            bars.values.push_back(cellnumber(grid.Cells[col][a]));
            bars.labels.push_back(itemlabelprefix(grid.Cells[0][a]));
        }
        if (col < grid.ColCount()) bars.title = grid.Cells[col][0];
        return bars;
    }
    // Brings a selection on the heading row to the first item. With a heading row alone the result
    // is 1, and the next line returns empty bars.
    const int row = std::clamp(grid.Row, 1, std::max(grid.RowCount() - 1, 1));
    if (row >= grid.RowCount()) return bars;
    for (int a = 1; a <= alternatives; ++a) {
        bars.values.push_back(cellnumber(grid.Cells[a + 1][row]));
        bars.labels.push_back(itemlabelprefix(grid.Cells[a + 1][0]));
    }
    bars.title = grid.Cells[0][row] + " " + grid.Cells[1][row] + " (" + grid.Cells[alternatives + 2][row] + ")";
    return bars;
}

// Expects the layout that is not transposed, which offersradar ensures. Each item row becomes an
// axis, in the order the grid has at the moment, and each alternative a series.
ComparisonRadar comparisonradar(const GridData& grid, int alternatives)
{
    ComparisonRadar radar;
    for (int a = 1; a <= alternatives; ++a) radar.serieslabels.push_back(itemlabelprefix(grid.Cells[a + 1][0]));
    for (int r = 1; r < grid.RowCount(); ++r) {
        radar.axislabels.push_back(grid.Cells[0][r]);
        std::vector<float> row;
        for (int a = 1; a <= alternatives; ++a) row.push_back(cellnumber(grid.Cells[a + 1][r]));
        radar.values.push_back(std::move(row));
    }
    return radar;
}

// The row count includes the heading, so more than 2 means at least two items, and thus two axes.
bool offersradar(const GridData& grid, const ComparisonChoice& choice)
{
    return !choice.settings.transposedtable && choice.reference != 0 && choice.mode == comparisonmode::ratio &&
           grid.RowCount() > 2;
}

Tinterval zerobasedinterval(const std::vector<float>& values)
{
    // min_element and max_element return end for an empty range, which must not be read.
    if (values.empty()) return makeinterval(0, 0);
    // Widens the range until it holds zero, so bars start from there: values 3 to 5 give 0 to 5,
    // and -4 to -1 give -4 to 0.
    return makeinterval(std::min(0.0F, *std::min_element(values.begin(), values.end())),
                        std::max(0.0F, *std::max_element(values.begin(), values.end())));
}

void zerobasedbars(const std::vector<float>& values, const std::vector<std::string>& labels, const std::string& ytitle,
                   const std::string& title, const std::string& caption)
{
    // Values and labels are copied into vectors that count from 1, each with its own length; the
    // caller sees to it that there is one label per value.
    Tnumvector v(static_cast<std::uint32_t>(values.size()));
    Tstrvector l(static_cast<std::uint32_t>(labels.size()));
    v.setsize(v.capacity);
    l.setsize(l.capacity);
    for (std::uint32_t k = 1; k <= v.length; ++k) v.setelement(k, values[k - 1]);
    for (std::uint32_t k = 1; k <= l.length; ++k) l.setelement(k, labels[k - 1]);
    barchartnoerrors(v, zerobasedinterval(values), ytitle, l, title, caption);
}

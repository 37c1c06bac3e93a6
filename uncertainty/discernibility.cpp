// uncertainty/discernibility.cpp
#include "uncertainty/discernibility.h"

#include "analysis/framerules.h"
#include "calc/hooks.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/categories.h"
#include "model/costs.h"
#include "model/itemlabel.h"
#include "numerics/errors.h"
#include "numerics/numvector.h"
#include "numerics/special.h"
#include "numerics/statistics.h"
#include "toolkit/numtext.h"
#include "toolkit/progress.h"
#include "uncertainty/uncertaintytables.h"

#include <algorithm>
#include <cmath>
#include <optional>

// Tabulating runs wins over any dependence, and a dependence wins over the parametric choice:
// parametric with correlations gives E, not A. Without a dependence, whatever is not parametric
// gives B.
DiscernibilityTable discernibilitytable(int tabulate, int dependence)
{
    if (tabulate == discernibility::runs) return DiscernibilityTable::C;
    if (dependence == discernibility::dependent) return DiscernibilityTable::D;
    if (dependence == discernibility::correlations) return DiscernibilityTable::E;
    return tabulate == discernibility::parametric ? DiscernibilityTable::A : DiscernibilityTable::B;
}

void DiscernibilityRuns::observe(const DiscernibilityKey& key)
{
    // The first key is only recorded, as there is nothing to compare it with. After that an equal
    // key keeps the stored runs and a different one drops them.
    if (m_seenany && !(key == m_seen)) discard();
    m_seen = key;
    m_seenany = true;
}

namespace {

// Falls back to 1 when no time unit function is set.
std::int32_t sessiontimeunit() { return results->input.timeunit ? results->input.timeunit() : 1; }

// Ranks within a run: 1 for the smallest, ties the mean of their ranks.
void torank(std::vector<float>& values)
{
    // Tnumvector counts from 1 and std::vector from 0, hence the i - 1. The values 5, 2, 5 come
    // back as 2.5, 1, 2.5.
    Tnumvector v(static_cast<std::uint32_t>(values.size()));
    v.setsize(v.capacity);
    for (std::uint32_t i = 1; i <= v.length; ++i) v.storeelement(i, values[i - 1]);
    ranknumvector(v);
    for (std::uint32_t i = 1; i <= v.length; ++i) values[i - 1] = static_cast<float>(v.readelement(i));
}

// The heading unit's values and, for "Rank", the ranks.
void prepare(int level, bool rank, std::vector<float>& values)
{
    // Conversion has to come before ranking: done afterwards it would scale the ranks themselves.
    for (float& x : values) x = inheadingunit(level, x);
    if (rank && !values.empty()) torank(values);
}

}  // namespace

float inheadingunit(int level, float x)
{
    // Level 4 is converted in every case and level 5 only when its family is per year; the other
    // levels return x unchanged.
    if (level == 4) return totimeunit(x, sessiontimeunit());
    if (level != 5) return x;
    // Without family data, or with a current family that is not an item, the index counts as per
    // year. The order of the tests matters: both pointers and the item are checked before
    // index_per_year reads the family.
    const bool peryear = familydata == nullptr || families == nullptr || !families->isitem(familydata->currentfamily) ||
                         index_per_year(families->item(familydata->currentfamily));
    return peryear ? totimeunit(x, sessiontimeunit()) : x;
}

PropagationEnd DiscernibilityRuns::draw(const DiscernibilityKey& key)
{
    // Dropped before drawing, so that a draw that stops early or throws leaves no runs of an
    // earlier key behind.
    discard();
    UncertaintyView view;
    view.level = key.level;
    view.alternative = 0;
    // Only the slot of the chosen level gets the item: level 3 with item 7 gives {1, 1, 7, 1, 1}.
    // The level must lie in 1 to 5, since it is used as an index unchecked.
    view.items = {1, 1, 1, 1, 1};
    view.items[static_cast<std::size_t>(key.level - 1)] = key.item;
    view.runs = key.runs;
    RunStore drawn;
    const PropagationEnd end = drawruns(view, drawn);
    // An unfinished draw is reported to the caller and nothing of it is stored.
    if (end != PropagationEnd::done) return end;
    // Every run compares every alternative: one without runs leaves nothing to compare it with.
    if (!drawn.stopped.columns.empty())
        throw EInvalidArgument("The alternatives cannot be told apart. " + drawn.stopped.note);
    runs.reset(drawn.runs(), drawn.columns());
    std::vector<float> values(drawn.columns());
    for (std::uint32_t r = 1; r <= drawn.runs(); ++r) {
        for (std::uint32_t a = 1; a <= drawn.columns(); ++a) values[a - 1] = drawn.value(r, a);
        // Works on one run at a time, so ranks compare the alternatives within that run and not
        // the runs with each other.
        prepare(key.level, key.rank, values);
        runs.addrun(values);
    }
    // Failed and crossed runs have no values to copy; only their numbers are carried over, one
    // call for each.
    for (std::uint32_t k = 0; k < drawn.failedruns(); ++k) runs.addfailed();
    for (std::uint32_t k = 0; k < drawn.crossedruns(); ++k) runs.addcrossed();
    // Set only after every run is in place. Recording the key as seen lets the next observe with
    // the same key keep these runs.
    m_stored = true;
    m_seen = key;
    m_seenany = true;
    return end;
}

DiscernibilityFacts discernibilityfacts(int level, std::uint32_t item, const ItemFactsSource& facts)
{
    DiscernibilityFacts f;
    for (std::uint32_t a = 1; a <= trans->activealternatives; ++a) f.alternatives.push_back(trans->getalternativedisplayname(a));
    switch (level) {
    // An item outside the matrix gives an empty unit, here and at level 3, instead of a lookup out
    // of range.
    case 1: f.unit = item >= 1 && item <= trans->columns ? trans->getcolumnunitname(item) : std::string(); break;
    case 2: f.unit = facts('E', static_cast<std::int32_t>(item)).unitname; break;
    case 3: f.unit = item >= 1 && item <= trans->categories ? trans->getcategoryunitname(item) : std::string(); break;
    case 4: f.unit = Tresults::getnormalisationunitname(item); break;
    default: f.unit = Tresults::getweightedindexunit(); break;
    }
    return f;
}

std::vector<float> discernibilitybaselines(int level, std::uint32_t item, bool rank)
{
    const std::uint32_t n = trans->activealternatives;
    std::vector<float> values(n, 0.0F);
    // A report of the solves (a demand that drops out) comes after the progress window.
    const HeldReports held;
    // Made after the held reports and therefore destroyed before them, also when a solve throws.
    ProgressTask progress;
    progress->startsteps(n);
    // An item beyond the end of the vector reads as 0.
    auto at = [](const Tnumvector& v, std::uint32_t i) { return i >= 1 && i <= v.length ? static_cast<float>(v.readelement(i)) : 0.0F; };
    for (std::uint32_t a = 1; a <= n; ++a) {
        progress->setmessage(results->solveprogresstext(a));
        progress->step();
        // Each solve works on the shared `results`, so the value is read out before the next
        // alternative is solved. Callers find `results` as the last solve left it.
        results->solve(a);
        // An alternative that was not solved keeps its 0, which also takes part in the ranking.
        if (results->solved == 0) continue;
        switch (level) {
        case 1: values[a - 1] = at(results->scaling, item); break;
        case 2: values[a - 1] = at(results->inventory, item); break;
        case 3: values[a - 1] = at(results->characterised, item); break;
        case 4: values[a - 1] = at(results->normalised, item); break;
        default: values[a - 1] = results->weightedindex; break;
        }
    }
    // Needs the values of all alternatives, so it comes after the loop; it treats them as draw
    // treats a run, which keeps baselines and runs comparable.
    prepare(level, rank, values);
    progress.finish();
    return values;
}

namespace {

void setcolumn(GridData& g, int col, std::initializer_list<const char*> cells)
{
    // Cells are addressed column first, then row.
    int row = 0;
    for (const char* cell : cells) g.Cells[col][row++] = cell;
}

void names(GridData& g, const std::vector<std::string>& alternatives, bool down)
{
    // Names start at index 1, because column 0 and row 0 hold the labels; `down` repeats them
    // along the side for the pairwise tables.
    for (std::size_t a = 0; a < alternatives.size(); ++a) {
        const int k = static_cast<int>(a) + 1;
        g.Cells[k][0] = alternatives[a];
        if (down) g.Cells[0][k] = alternatives[a];
    }
}

}  // namespace

GridData discernibilityheadings(DiscernibilityTable table, const DiscernibilityFacts& facts, const std::vector<float>& baselines)
{
    const int n = static_cast<int>(facts.alternatives.size());
    GridData g(1, 1);
    switch (table) {
    case DiscernibilityTable::A:
        // One column for the parameter names, one for each alternative and a last one for the
        // units: 3 alternatives give 5 columns, with the units in column 4.
        g = GridData(n + 2, 6);
        setcolumn(g, 0, {"Parameter", "Baseline", "Mean", "Sd", "Variation", "P-value"});
        names(g, facts.alternatives, false);
        for (int r = 0; const std::string& unit : {std::string("Unit"), facts.unit, facts.unit, facts.unit,
                                                   std::string("%"), std::string("-")})
            g.Cells[n + 1][r++] = unit;
        break;
    case DiscernibilityTable::B:
        g = GridData(n + 2, 4);
        setcolumn(g, 0, {"Parameter", "Baseline", "Median", "P-value"});
        names(g, facts.alternatives, false);
        setcolumn(g, n + 1, {"Unit", "-", "-", "-"});
        break;
    case DiscernibilityTable::C:
        g = GridData(n + 1, 2);
        setcolumn(g, 0, {"Run", "Baseline"});
        names(g, facts.alternatives, false);
        // Stops at the shorter of the two lists, so that missing baselines leave their cells as
        // they are.
        for (int a = 1; a <= n && static_cast<std::size_t>(a) <= baselines.size(); ++a)
            g.Cells[a][1] = extendedtostr(baselines[static_cast<std::size_t>(a - 1)]);
        break;
    case DiscernibilityTable::D:
    case DiscernibilityTable::E:
        g = GridData(n + 1, n + 1);
        g.Cells[0][0] = table == DiscernibilityTable::D ? "Alternative (Row>column)" : "Alternative";
        names(g, facts.alternatives, true);
        // The diagonal is written here for good: tabulatediscernibility skips the pairs of an
        // alternative with itself.
        for (int a = 1; a <= n; ++a) g.Cells[a][a].assign(1, table == DiscernibilityTable::D ? '-' : '1');
        break;
    }
    return g;
}

namespace {

// A number tested for significance: with the stars its p earns, if any.
std::string tested(float x, float p, bool significance) { return significance ? testedtext(x, p) : numtostr(x); }

// The difference of two columns of runs where it is the same in every run (a certain order, or
// none where it is 0), else nothing: a t test has no spread to go on then.
std::optional<double> constantdifference(const RunStore& runs, std::uint32_t i, std::uint32_t j)
{
    const auto difference = [&runs, i, j](std::uint32_t r) {
        return static_cast<double>(runs.value(r, i)) - static_cast<double>(runs.value(r, j));
    };
    // Without runs there is no first difference to read.
    if (runs.runs() == 0) return std::nullopt;
    const double first = difference(1);
    // The comparison is exact, so one deviating run is enough for a t test. A single run never
    // enters the loop and counts as constant.
    for (std::uint32_t r = 2; r <= runs.runs(); ++r)
        if (difference(r) != first) return std::nullopt;
    return first;
}

// The one-sided p of "row i > column j" of the parametric pairwise table: the paired t test,
// or, where the runs differ by the same amount in every run, the certain order itself (0 when
// row i always lies above, 1 when below); none ("-") where they never differ.
std::optional<float> pairwisep(const RunStore& runs, const std::vector<Tnumvector>& x, std::uint32_t i, std::uint32_t j)
{
    if (const std::optional<double> d = constantdifference(runs, i, j)) {
        if (*d == 0) return std::nullopt;
        return *d > 0 ? 0.0F : 1.0F;
    }
    return greaterpvalue(x[i - 1], x[j - 1], true);
}

}  // namespace

// Expects a grid made by discernibilityheadings for the same table and fills in the results. In
// tables A and B it writes from row 2 down and leaves the baseline row alone; `parametric` matters
// only for D and E.
void tabulatediscernibility(GridData& g, DiscernibilityTable table, const RunStore& runs, bool parametric, bool significance)
{
    // Limited by both sides, so that neither a missing column of runs nor a missing grid column is
    // addressed; column 0 holds labels and does not count.
    const auto n = static_cast<std::uint32_t>(std::min<int>(static_cast<int>(runs.columns()), g.ColCount() - 1));
    std::vector<Tnumvector> x;
    for (std::uint32_t a = 1; a <= n; ++a) x.push_back(runs.columnvector(a));
    const float count = static_cast<float>(runs.runs());
    switch (table) {
    case DiscernibilityTable::A:
        for (std::uint32_t a = 1; a <= n; ++a) {
            Tsummary s;
            summarize(x[a - 1], s);
            const int col = static_cast<int>(a);
            g.Cells[col][2] = numtostr(s.mean);
            g.Cells[col][3] = numtostr(s.sd);
            // The variation is the spread relative to the mean: a mean of 2 and an sd of 0.5 give
            // 25. A mean of 0 would divide by zero and gets the undefined text.
            g.Cells[col][4] = s.mean == 0 ? Tresults::undefinedtext() : percentstatistictext(std::fabs(s.sd / s.mean) * 100.0F);
            // A t test divides by the spread, so a zero sd is handled apart.
            if (s.sd > 0) {
                Ttestresult t;
                ttestfromsummary(s, t, 0);
                // The p-value is both the number shown and the one that decides the stars.
                g.Cells[col][5] = tested(t.twosided, t.twosided, significance);
            } else {
                // An alternative without uncertain inputs: the same value in every run, certainly
                // not 0 unless it is 0, where there is nothing to test.
                g.Cells[col][5] = s.mean != 0 ? tested(0, 0, significance) : "-";
            }
        }
        break;
    case DiscernibilityTable::B:
        for (std::uint32_t a = 1; a <= n; ++a) {
            const Tnumvector& v = x[a - 1];
            // The signed rank test takes two vectors, so the second is given the length of the
            // first.
            Tnumvector zero(v.length);
            zero.setsize(v.length);
            Tsignedrankresult t;
            signedranktest(v, zero, t);
            const int col = static_cast<int>(a);
            g.Cells[col][2] = numtostr(vectormedian(v));
            g.Cells[col][3] = tested(t.twosided, t.twosided, significance);
        }
        break;
    case DiscernibilityTable::D:
        for (std::uint32_t i = 1; i <= n; ++i) {
            for (std::uint32_t j = 1; j <= n; ++j) {
                if (i == j) continue;
                std::optional<float> p;
                if (parametric) {
                    p = pairwisep(runs, x, i, j);
                } else {
                    std::uint32_t above = 0;
                    // Counts the runs where row i lies strictly above column j. Ties count for
                    // neither side: of 100 runs with 60 above, 30 below and 10 equal, this cell
                    // gets 0.6 and its mirror 0.3.
                    for (std::uint32_t r = 1; r <= runs.runs(); ++r) above += runs.value(r, i) > runs.value(r, j) ? 1 : 0;
                    p = static_cast<float>(above) / count;
                }
                // Cell (row i, column j): "row > column".
                g.Cells[static_cast<int>(j)][static_cast<int>(i)] = p ? tested(*p, *p, significance) : "-";
            }
        }
        break;
    case DiscernibilityTable::E:
        for (std::uint32_t i = 1; i <= n; ++i) {
            // Correlation is symmetric, so each pair is computed once and written to both cells.
            for (std::uint32_t j = i + 1; j <= n; ++j) {
                // Stays in the cell when the correlation or its test raises a KavlaError; the
                // other pairs are still computed.
                std::string cell = "-";
                try {
                    const float rho = parametric ? pearsoncorrelation(x[i - 1], x[j - 1]) : spearmancorrelation(x[i - 1], x[j - 1]);
                    Ttestresult t;
                    if (parametric) {
                        pearsontest(runs.runs(), t, rho);
                    } else {
                        spearmantest(runs.runs(), t, rho);
                    }
                    // Here the number shown is the correlation, while the stars come from its
                    // p-value.
                    cell = tested(rho, t.twosided, significance);
                } catch (const KavlaError&) {
                }
                g.Cells[static_cast<int>(j)][static_cast<int>(i)] = g.Cells[static_cast<int>(i)][static_cast<int>(j)] = cell;
            }
        }
        break;
    // The rows of this table are the runs themselves, which discernibilityrunstable hands out cell
    // by cell.
    case DiscernibilityTable::C: break;
    }
}

DiscernibilityRunsTable discernibilityrunstable(const GridData& headings, const RunStore& runs)
{
    DiscernibilityRunsTable t;
    t.cols = headings.ColCount();
    // Two heading rows come before the runs: 100 runs make 102 rows, and row 2 shows run 1.
    t.rows = static_cast<int>(runs.runs()) + 2;
    // Headings and runs are captured by value, so the function does not refer to the arguments
    // after this call returns.
    t.cell = [headings, runs](int col, int row) -> std::string {
        if (row <= 1) return headings.Cells[col][row];
        if (col == 0) return std::to_string(row - 1);
        return extendedtostr(runs.value(static_cast<std::uint32_t>(row - 1), static_cast<std::uint32_t>(col)));
    };
    return t;
}

DiscernibilityChart discernibilitychart(const GridData& table)
{
    DiscernibilityChart chart;
    // Reads table A after it has been filled: row 2 holds the mean, row 3 the sd. The last column
    // holds units and is left out.
    for (int a = 1; a < table.ColCount() - 1; ++a) {
        // The numbers are parsed back from the cell text, so the chart is as precise as the table
        // shows them.
        const float m = strtonum(table.Cells[a][2]);
        const float s = strtonum(table.Cells[a][3]);
        chart.values.push_back(m);
        // 1.96 standard deviations are the half-width of the 95% interval of a normal
        // distribution: an sd of 0.5 gives 0.98.
        chart.errors.push_back(1.96F * s);
        chart.labels.push_back(itemlabelprefix(table.Cells[a][0]));
    }
    chart.range = whiskerrange(chart.values, chart.errors);
    return chart;
}

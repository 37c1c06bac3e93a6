// uncertainty/discernibility.h: the discernibility analysis without a window: can the product
// alternatives be told apart once the uncertainty of the input data is taken into account?
// Monte Carlo runs solve one draw of every uncertain coefficient for all active alternatives
// at once (the runs of the uncertainty analysis for all alternatives), so that within a run the
// alternatives are compared on the same sampled system. Per run the chosen result of every
// alternative is kept, or its rank among the alternatives of that run; the tables give
// per-alternative statistics with a test against 0, pairwise comparisons, correlations or the
// runs themselves. Runs are kept and tabulated again until the level, the item, the method or
// the run count changes.
#pragma once

#include "calc/inventorytables.h"
#include "toolkit/griddata.h"
#include "toolkit/numtext.h"
#include "uncertainty/propagation.h"
#include "uncertainty/runstore.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The entries of "Tabulate" and "Dependence".
namespace discernibility {
inline constexpr int parametric = 0;      // "Parametric statistics"
inline constexpr int nonparametric = 1;   // "Non-parametric statistics"
inline constexpr int runs = 2;            // "Runs"
inline constexpr int independent = 0;     // "Independent"
inline constexpr int dependent = 1;       // "Dependent"
inline constexpr int correlations = 2;    // "Correlations"
}  // namespace discernibility

// The five tables: A parametric and B non-parametric statistics per alternative, C the runs,
// D the pairwise comparisons, E the correlations between alternatives.
enum class DiscernibilityTable : std::uint8_t { A, B, C, D, E };
// "Runs" gives C whatever the dependence; otherwise independent A or B, dependent D,
// correlations E.
DiscernibilityTable discernibilitytable(int tabulate, int dependence);

// What the runs belong to.
struct DiscernibilityKey {
    int level = 2;
    std::uint32_t item = 1;
    bool rank = true;   // the method "Rank", else "Value"
    std::uint32_t runs = 100;
    bool operator==(const DiscernibilityKey&) const = default;
};

// The runs kept for tabulating again: one row per run whose sampled system was solved, one
// column per active alternative. Every refresh shows this object what the window looks at; a
// change of level, item, method or run count since the last refresh discards them, also when
// a later refresh comes back to the old choice.
class DiscernibilityRuns {
public:
    RunStore runs;

    bool stored() const { return m_stored; }
    void discard()
    {
        m_stored = false;
        runs.clear();
    }
    void observe(const DiscernibilityKey& key);
    // Draws the runs of `key` (with the progress window and Cancel of the Monte Carlo runs) and
    // keeps them; the values of levels 4 and 5 in the time unit their headings name, replaced
    // by their ranks within each run for "Rank", with the counts of the runs left out and of
    // those whose scaling factors took the other sign (runnotes of uncertainty/uncertaintytables.h
    // words them). Cancelled or unsolved: nothing kept.
    PropagationEnd draw(const DiscernibilityKey& key);

private:
    bool m_stored = false;
    DiscernibilityKey m_seen;
    bool m_seenany = false;
};

// Values of levels 4 and 5 as the engine computes them (per year) in the time unit of the
// session, or for a weighted index of a family not per year, as they are.
float inheadingunit(int level, float x);

// What the headings name: the alternatives' display names and the unit of the result.
struct DiscernibilityFacts {
    std::vector<std::string> alternatives;
    std::string unit;
};
DiscernibilityFacts discernibilityfacts(int level, std::uint32_t item, const ItemFactsSource& facts);

// The deterministic result of every active alternative, in the heading unit, replaced by the
// ranks for "Rank". Solves each alternative in turn under a progress window, so `results` is
// left solved for the last; an alternative without solution gives 0.
std::vector<float> discernibilitybaselines(int level, std::uint32_t item, bool rank);

// The table's headings (and for C the baseline row from `baselines`) without numbers.
GridData discernibilityheadings(DiscernibilityTable table, const DiscernibilityFacts& facts,
                                const std::vector<float>& baselines);

// The numbers of the stored runs into the headings of table A, B, D or E (C is made by
// discernibilityrunstable). `parametric`: the t test and Pearson, else the share of runs and
// Spearman. With `significance` a p-value (table D: the share) is followed by a blank and its
// stars where it earns any; a cell without stars is the number alone. An alternative whose runs are all equal (no uncertain input reaches it) stops no
// table: its test against 0 in A, and a parametric comparison in D of two alternatives that
// differ by the same amount in every run, read the certain order (p 0, or 1 for "row >
// column" where the row lies below), or "-" where the value or the difference is 0; a
// correlation with it reads "-".
void tabulatediscernibility(GridData& grid, DiscernibilityTable table, const RunStore& runs, bool parametric,
                            bool significance);

// Table C: the headings and baseline row of `headings`, then run r in row r + 1. The cells are
// made when drawn from a copy of the runs.
struct DiscernibilityRunsTable {
    int cols = 0;
    int rows = 0;
    std::function<std::string(int col, int row)> cell;
};
DiscernibilityRunsTable discernibilityrunstable(const GridData& headings, const RunStore& runs);

// The bar chart of a filled table A: per alternative the mean as shown with a whisker of 1.96
// standard deviations as shown; the range reaches every whisker's two ends and 0.
struct DiscernibilityChart {
    std::vector<float> values;
    std::vector<float> errors;
    std::vector<std::string> labels;
    Tinterval range;
};
DiscernibilityChart discernibilitychart(const GridData& table);

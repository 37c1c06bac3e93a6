// uncertainty/uncertaintytables.h: the tables and charts of the uncertainty window, without a
// widget. A level's table first shows its headings, texts and baselines; then the statistics of
// stored Monte Carlo runs, or of first-order results, are filled in, in one of four layouts (see
// uncertaintyrules.h) and five sampling-results forms: parametric or non-parametric statistics
// per item or alternative, pairwise tests of the alternatives, or the runs themselves. The
// charts are read back from the filled table.
#pragma once

#include "calc/inventorytables.h"
#include "numerics/numvector.h"
#include "toolkit/griddata.h"
#include "toolkit/numtext.h"
#include "uncertainty/runstore.h"
#include "uncertainty/uncertaintyrules.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What a level's table shows beside the numbers: per item (index item - 1) its label, name,
// display name and unit; the baselines, per item of the alternative (layouts B and D) or per
// active alternative for the view's item (layout C); the alternatives' display names.
struct LevelFacts {
    int level = 2;
    std::vector<std::string> labels;
    std::vector<std::string> names;
    std::vector<std::string> displaynames;
    std::vector<std::string> units;
    std::vector<float> baselines;
    std::vector<std::string> alternatives;
};

// The facts of the view's level from `trans` and `results`, which must have solved the view's
// alternative (or the system, for all alternatives); layout C solves every active alternative
// for its baseline (and leaves `results` solved for the last). Environmental flows are named by
// `facts`.
LevelFacts levelfacts(const UncertaintyView& view, const ItemFactsSource& facts);

// A level's table. Small tables are `grid`; the runs form is made when drawn (`cell`, with
// `cols` x `rows` cells), since N runs of every item can be far more than a grid should hold.
struct UncertaintyTable {
    GridData grid{0, 0};
    int cols = 0;
    int rows = 0;
    std::function<std::string(int col, int row)> cell;
    bool calculate = false;   // Calculate can fill this table
    bool graph = false;       // a chart can show the filled table
    bool filled = false;      // statistics or runs stand in the table
    // Layout B: the CV or quartile variation of each item row (index row - 1) as computed, 0
    // where it reads "undefined"; the chart plots these, not the rounded texts.
    std::vector<float> percents;

    bool lazy() const { return static_cast<bool>(cell); }
    int colcount() const { return lazy() ? cols : grid.ColCount(); }
    int rowcount() const { return lazy() ? rows : grid.RowCount(); }
    std::string text(int col, int row) const { return lazy() ? cell(col, row) : grid.Cells[col][row]; }
};

// Headings, texts and baselines in the layout of the view and the sampling-results form `mode`
// (first-order results use the parametric form). Layout A, and the dependent forms outside
// layout C, give an empty grid with Calculate disabled. `labelwidth`: pixels of the label column.
UncertaintyTable uncertaintyheadings(const UncertaintyView& view, int mode, const LevelFacts& facts, int labelwidth);

// The statistics (or runs) of stored Monte Carlo runs into a table made by uncertaintyheadings
// for the same view and form; a statistic that cannot be evaluated reads "undefined". `runs`:
// one column per item (one alternative) or per alternative (all alternatives).
void tabulatesampled(UncertaintyTable& table, const UncertaintyView& view, int mode, const LevelFacts& facts,
                     const RunStore& runs);

// What the window says beside tabulated Monte Carlo runs, a line each: the runs left out because
// their sampled system had no solution, the runs kept whose scaling factors took the other sign
// than the baseline's, and the columns no run stands for. Empty when there is nothing to say.
std::vector<std::string> runnotes(const RunStore& runs);

// First-order results into a table in the parametric form: the mean is the baseline, the
// standard deviation the root of the variance, the variance and the coefficient of variation;
// the geometric statistics read "undefined" and the cells first order cannot give stay empty.
void tabulatefirstorder(UncertaintyTable& table, const UncertaintyView& view, const FirstOrderResult& result);

// The statistics of a column of runs, each empty when it cannot be evaluated (too few runs, no
// variation, logarithms of runs of mixed sign). All-negative runs get the negated geometric mean
// and the geometric standard deviation of their absolute values.
struct SampleStatistics {
    std::optional<float> mean, sd, gmean, gsd, cv, p;   // cv in percent (unrounded); p two-sided
    std::string stars;
    std::optional<float> median, q1, q3, qv;            // qv in percent (unrounded)
    std::optional<float> lowest, highest;
    std::optional<std::uint32_t> mild, extreme;
};
SampleStatistics parametricstatistics(const Tnumvector& runs);
SampleStatistics nonparametricstatistics(const Tnumvector& runs);

// The one-sided p of "a > b" for paired runs: the t test (parametric) or the signed-rank test,
// by the sign of the statistic, so that p(b > a) = 1 - p(a > b). Empty when the test cannot be
// evaluated (runs without variation, fewer than two); greaterpvalue raises the library's error.
std::optional<float> greaterp(const Tnumvector& a, const Tnumvector& b, bool parametric);
float greaterpvalue(const Tnumvector& a, const Tnumvector& b, bool parametric);

// A number tested for significance: x by the digits setting, then a blank and the stars of its
// p where p earns any ("0.004 **"). Without stars the cell is the number alone, so that a
// spreadsheet reads it as a number.
std::string testedtext(float x, float p);

// A percentage of the tables (CV, quartile variation, "Variation") as every number of the
// table is shown, by the digits setting, with at least one significant digit: a CV of 0.44 %
// reads 0.44, not 0.
std::string percentstatistictext(float p);

// The library's vectors of a chart's values and labels.
Tnumvector chartnumbers(const std::vector<float>& values);
Tstrvector chartlabels(const std::vector<std::string>& texts);

// Bars of a value with a whisker e each: the range reaches every whisker's two ends and 0.
Tinterval whiskerrange(const std::vector<float>& values, const std::vector<float>& errors);

// The chart of a filled table, captioned "Uncertainty analysis".
struct UncertaintyChart {
    enum class Kind : std::uint8_t { none, bars, barsnoerrors, boxplot, histogram };
    Kind kind = Kind::none;
    std::string title;
    std::vector<float> values;   // bars; the runs of a box plot or a histogram
    std::vector<float> errors;   // whisker half-widths of the bars
    std::vector<std::string> labels;
    Tinterval range;             // of the values (bars, box plot)
    // Histogram: 15 classes between the lowest and the highest run, the frequency of each at
    // its centre, and the baseline.
    std::vector<float> centres;
    std::vector<float> frequencies;
    float baseline = 0;
};

// The chart of the view's filled table in form `mode`; `itemtext` is the text of the item combo
// and `runs` the stored runs (the box plot reads them). EInvalidArgument for runs all equal in a
// histogram; a kind of none for a table no chart shows.
UncertaintyChart uncertaintychart(const UncertaintyTable& table, const UncertaintyView& view, int mode,
                                  const std::string& itemtext, const RunStore& runs);
// Draws the chart in the plot window through the toolkit's chart routines (the histogram in a
// window of its own, "Histogram"); their errors ("Invalid argument" for an empty range) pass.
void showuncertaintychart(const UncertaintyChart& chart);

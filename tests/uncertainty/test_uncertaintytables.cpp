// The tables and charts of the uncertainty window on runs worked out by hand: headings of the
// four layouts and five forms, the statistics of (1, 2, 3, 4), the signed pairwise tests,
// "undefined" where a statistic cannot be evaluated, the runs form, first-order tables and the
// data of the charts.
#include "uncertainty/uncertaintytables.h"

#include "numerics/errors.h"
#include "tests/uncertainty/manyruns.h"
#include "toolkit/globals.h"
#include "toolkit/scoped.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

namespace {

using Cells = std::vector<std::string>;

// One flow [E1] e1 in kg (baseline 2.5 for alternative 1) and two alternatives.
LevelFacts flowfacts()
{
    LevelFacts f;
    f.level = 2;
    f.labels = {"[E1]", "[E2]"};
    f.names = {"e1", "e2"};
    f.displaynames = {"[E1] e1", "[E2] e2"};
    f.units = {"kg", "kg"};
    f.baselines = {2.5F, 1};
    f.alternatives = {"[A1] a1", "[A2] a2"};
    return f;
}

UncertaintyView viewof(std::uint32_t alternative, std::uint32_t flow)
{
    UncertaintyView v;
    v.alternative = alternative;
    v.items = {0, flow, 0, 0, 1};
    return v;
}

// Runs as columns: runs[c][r].
RunStore storeof(const std::vector<std::vector<float>>& columns)
{
    RunStore s;
    const auto n = static_cast<std::uint32_t>(columns.front().size());
    s.reset(n, static_cast<std::uint32_t>(columns.size()));
    for (std::uint32_t r = 0; r < n; ++r) {
        std::vector<float> run;
        for (const auto& c : columns) run.push_back(c[r]);
        s.addrun(run);
    }
    return s;
}

Cells column(const UncertaintyTable& t, int col)
{
    Cells cells;
    for (int r = 0; r < t.rowcount(); ++r) cells.push_back(t.text(col, r));
    return cells;
}

Cells row(const UncertaintyTable& t, int r)
{
    Cells cells;
    for (int c = 0; c < t.colcount(); ++c) cells.push_back(t.text(c, r));
    return cells;
}

UncertaintyTable tabulated(const UncertaintyView& v, int mode, const LevelFacts& f, const RunStore& runs)
{
    UncertaintyTable t = uncertaintyheadings(v, mode, f, 40);
    tabulatesampled(t, v, mode, f, runs);
    return t;
}

class Tables : public ::testing::Test {
    ScopedValue<int> m_digits{digits, 3};
};

}  // namespace

TEST_F(Tables, HeadingsFollowTheLayoutAndTheForm)
{
    const LevelFacts f = flowfacts();
    struct Case {
        const char* what;
        UncertaintyView view;
        int mode;
        bool byrow;   // compare row 0, else column 0
        Cells cells;
    };
    const Case cases[] = {
        {"B parametric", viewof(1, 0), 0, true,
         {"Label", "Name", "Baseline", "Mean", "Geometric mean", "Standard deviation", "Geometric standard deviation",
          "Variance", "GSD^2", "CV (%)", "P-value (-)", "Unit"}},
        {"B non-parametric", viewof(1, 0), 1, true,
         {"Label", "Name", "Baseline", "Median", "1st quartile", "3rd quartile", "Quartile variation (%)", "Unit"}},
        {"B runs", viewof(1, 0), 4, true, {"Run", "[E1] e1 (kg)", "[E2] e2 (kg)"}},
        {"C parametric", viewof(0, 1), 0, false,
         {"Parameter", "baseline", "mean", "g.mean", "sd", "gsd", "variance", "gsd^2", "CV", "P-value"}},
        {"C parametric units", viewof(0, 1), 0, true, {"Parameter", "[A1] a1", "[A2] a2", "unit"}},
        {"C non-parametric", viewof(0, 1), 1, false, {"Parameter", "baseline", "median", "1st quartile", "3rd quartile", "QV"}},
        {"C parametric dependent", viewof(0, 1), 2, false, {"H1: Ar>Ac)", "[A1] a1", "[A2] a2"}},
        {"C non-parametric dependent", viewof(0, 1), 3, true, {"H1: Ar>Ac", "[A1] a1", "[A2] a2"}},
        {"C runs", viewof(0, 1), 4, false, {"Run", "baseline"}},
        {"D parametric", viewof(1, 1), 0, false,
         {"Parameter", "Baseline", "mean", "g.mean", "sd", "gsd", "var", "gsd^2", "CV", "lowest", "highest", "95%-lowest",
          "95%-highest", "P-value"}},
        {"D non-parametric", viewof(1, 1), 1, false,
         {"Parameter", "Baseline", "median", "1st quartile", "3r quartile", "quartile variation", "lowest", "highest",
          "mild outliers", "extreme outliers"}},
        {"D runs", viewof(1, 1), 4, true, {"Run", "Value", "Unit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const UncertaintyTable t = uncertaintyheadings(c.view, c.mode, f, 40);
        EXPECT_TRUE(t.calculate);
        EXPECT_EQ(c.byrow ? row(t, 0) : column(t, 0), c.cells);
    }
    // Units and baselines beside the headings.
    const UncertaintyTable c = uncertaintyheadings(viewof(0, 1), 0, f, 40);
    EXPECT_EQ(column(c, 3), (Cells{"unit", "kg", "kg", "kg", "kg", "", "kg^2", "-", "%", "-"}));
    const UncertaintyTable d = uncertaintyheadings(viewof(1, 1), 0, f, 40);
    EXPECT_EQ(column(d, 2), (Cells{"Unit", "kg", "kg", "kg", "kg", "kg", "kg^2", "kg^2", "%", "kg", "kg", "kg", "kg", "-"}));
    EXPECT_EQ(row(uncertaintyheadings(viewof(1, 1), 4, f, 40), 1), (Cells{"Baseline", "2.5", "kg"}));
    EXPECT_EQ(row(uncertaintyheadings(viewof(1, 0), 0, f, 40), 2), (Cells{"[E2]", "e2", "1", "", "", "", "", "", "", "", "", "kg"}));
}

TEST_F(Tables, NothingToCalculateForAllAlternativesAndAllItemsOrDependentTestsOfOneAlternative)
{
    const LevelFacts f = flowfacts();
    EXPECT_FALSE(uncertaintyheadings(viewof(0, 0), 0, f, 40).calculate);
    EXPECT_FALSE(uncertaintyheadings(viewof(1, 0), 2, f, 40).calculate);
    EXPECT_FALSE(uncertaintyheadings(viewof(1, 1), 3, f, 40).calculate);
    EXPECT_EQ(uncertaintyheadings(viewof(0, 0), 0, f, 40).rowcount(), 1);
}

TEST_F(Tables, StatisticsOfOneTwoThreeFour)
{
    const LevelFacts f = flowfacts();
    const RunStore runs = storeof({{1, 2, 3, 4}, {1, 1, 1, 1}});
    const UncertaintyTable p = tabulated(viewof(1, 1), 0, f, runs);
    EXPECT_EQ(column(p, 1), (Cells{"Value", "2.5", "2.5", "2.21", "1.29", "1.68", "1.67", "2.83", "51.6", "1", "4", "-0.0303",
                                   "5.03", "0.0305 *"}));
    EXPECT_TRUE(p.graph);
    const UncertaintyTable n = tabulated(viewof(1, 1), 1, f, runs);
    EXPECT_EQ(column(n, 1), (Cells{"Value", "2.5", "2.5", "1.5", "3.5", "40", "1", "4", "0", "0"}));

    // One row per flow; the flow whose runs are all equal gets "undefined" where the test and
    // no other statistic fails, and the table goes on.
    const UncertaintyTable b = tabulated(viewof(1, 0), 0, f, runs);
    EXPECT_EQ(row(b, 1), (Cells{"[E1]", "e1", "2.5", "2.5", "2.21", "1.29", "1.68", "1.67", "2.83", "51.6", "0.0305 *", "kg"}));
    EXPECT_EQ(row(b, 2), (Cells{"[E2]", "e2", "1", "1", "1", "0", "1", "0", "1", "0", "undefined", "kg"}));
}

// 0.1 summed a hundred times in single precision is not 10: the mean comes out a little off and
// the deviations from it make a spread of about 1e-9 that runs without variation do not have.
TEST_F(Tables, RunsThatDoNotVaryHaveNoSpread)
{
    const SampleStatistics s = parametricstatistics(storeof({std::vector<float>(100, 0.1F)}).columnvector(1));
    EXPECT_EQ(s.mean, 0.1F);
    EXPECT_EQ(s.sd, 0.0F);
    EXPECT_EQ(s.gmean, 0.1F);
    EXPECT_EQ(s.gsd, 1.0F);
    EXPECT_EQ(s.cv, 0.0F);
    EXPECT_FALSE(s.p);   // no test against 0 of a value without spread
    const UncertaintyTable d = tabulated(viewof(1, 1), 0, flowfacts(), storeof({std::vector<float>(100, 0.1F)}));
    EXPECT_EQ(d.text(1, 4), "0");   // sd
    EXPECT_EQ(d.text(1, 6), "0");   // variance
}

// Columns a, c and g of 100,000 generated runs (tests/uncertainty/manyruns.h) against a
// double-precision reference (numpy and scipy on the same runs). In single precision g's mean
// read 0.03497305 and its geometric mean 0.03498001, above it. The p-value of more than 1,000
// degrees of freedom comes from the normal distribution, 1.6e-4 of itself off the t
// distribution here: it agrees to the three digits shown by default.
TEST_F(Tables, StatisticsOfManyRunsEqualADoublePrecisionComputation)
{
    const RunStore runs = manyruns::values();
    struct Case {
        std::uint32_t column;
        double mean, sd, gmean, gsd, cv, p;   // gmean 0: the runs are not all positive
    };
    const Case cases[] = {
        {1, 0.03501239392891526, 0.002019573027749487, 0.03495401160137258, 1.0595284998164312, 5.768166072419306, 0},
        {3, 0.0024216376836876043, 0.2883176906058259, 0, 0, 11905.897093853591, 0.007907209474053526},
        {4, 0.035000031578391794, 1.0108956989662754e-05, 0.0350000301185347, 1.0002888675671762, 0.028882708197051427, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const SampleStatistics s = parametricstatistics(runs.columnvector(c.column));
        ASSERT_TRUE(s.mean && s.sd && s.cv && s.p);
        EXPECT_NEAR(*s.mean, c.mean, 1e-6 * c.mean);
        EXPECT_NEAR(*s.sd, c.sd, 1e-6 * c.sd);
        EXPECT_NEAR(*s.cv, c.cv, 1e-6 * c.cv);
        EXPECT_NEAR(*s.p, c.p, 5e-4 * c.p);
        if (c.gmean == 0) {
            EXPECT_FALSE(s.gmean);
            continue;
        }
        ASSERT_TRUE(s.gmean && s.gsd);
        EXPECT_NEAR(*s.gmean, c.gmean, 1e-6 * c.gmean);
        EXPECT_NEAR(*s.gsd, c.gsd, 2.5e-7);   // two steps of a single at 1
        EXPECT_LE(*s.gmean, *s.mean);
    }
}

// A CV of 0.44 % and one of 1.56 % (100 -+ x in two runs each, sd = x sqrt(4 / 3)) read with
// the table's digits wherever a CV stands, and the chart plots them as computed: rounded to
// whole percent they read 0 and 2, and a chart of CVs all below 0.5 % had no range at all.
TEST_F(Tables, SmallCoefficientsOfVariationReadWithTheDigitsOfTheTable)
{
    auto around100 = [](float cv) {
        const float x = cv * std::sqrt(3.0F) / 2;
        return std::vector<float>{100 - x, 100 + x, 100 - x, 100 + x};
    };
    const RunStore runs = storeof({around100(0.44F), around100(1.56F)});
    const LevelFacts f = flowfacts();
    EXPECT_EQ(tabulated(viewof(1, 1), 0, f, runs).text(1, 8), "0.44");   // layout D
    EXPECT_EQ(tabulated(viewof(0, 1), 0, f, runs).text(2, 8), "1.56");   // layout C
    const UncertaintyTable b = tabulated(viewof(1, 0), 0, f, runs);
    EXPECT_EQ(b.text(9, 1), "0.44");
    EXPECT_EQ(b.text(9, 2), "1.56");
    const UncertaintyChart chart = uncertaintychart(b, viewof(1, 0), 0, "", runs);
    ASSERT_EQ(chart.values.size(), 2U);
    EXPECT_NEAR(chart.values[0], 0.44, 1e-5);
    EXPECT_NEAR(chart.values[1], 1.56, 1e-5);
    // At least one significant digit, whatever the digits setting.
    const ScopedValue nodigits(digits, 0);
    EXPECT_EQ(percentstatistictext(0.44F), "0.44");
}

TEST_F(Tables, NegativeRunsHaveANegativeGeometricMeanAndMixedOnesNone)
{
    const SampleStatistics negative = parametricstatistics(storeof({{-1, -2, -3, -4}}).columnvector(1));
    ASSERT_TRUE(negative.gmean && negative.gsd);
    EXPECT_NEAR(*negative.gmean, -2.2134, 1e-4);
    EXPECT_NEAR(*negative.gsd, 1.68308, 1e-4);
    const SampleStatistics mixed = parametricstatistics(storeof({{-1, 2, 3, 4}}).columnvector(1));
    EXPECT_FALSE(mixed.gmean);
    EXPECT_FALSE(mixed.gsd);
    const SampleStatistics one = parametricstatistics(storeof({{7}}).columnvector(1));
    EXPECT_FALSE(one.sd);   // a single run has no spread to estimate
    EXPECT_FALSE(one.p);
    EXPECT_FALSE(nonparametricstatistics(storeof({{-1, 1}}).columnvector(1)).qv);   // Q1 + Q3 = 0
}

TEST_F(Tables, DependentTestsReadTheSignedOneSidedPOfRowGreaterThanColumn)
{
    const LevelFacts f = flowfacts();
    const RunStore runs = storeof({{1, 2, 3, 4}, {2, 2, 5, 4}});
    const UncertaintyTable t = tabulated(viewof(0, 1), 2, f, runs);
    EXPECT_EQ(row(t, 1), (Cells{"[A1] a1", "-", "0.892"}));
    EXPECT_EQ(row(t, 2), (Cells{"[A2] a2", "0.108", "-"}));
    EXPECT_FALSE(t.graph);
    // The same runs in the other order give the mirrored table: the data decide, not the index.
    const UncertaintyTable swapped = tabulated(viewof(0, 1), 2, f, storeof({{2, 2, 5, 4}, {1, 2, 3, 4}}));
    EXPECT_EQ(row(swapped, 1), (Cells{"[A1] a1", "-", "0.108"}));

    const UncertaintyTable ranks = tabulated(viewof(0, 1), 3, f, runs);
    const float up = strtonum(ranks.text(1, 2)), down = strtonum(ranks.text(2, 1));
    EXPECT_LT(up, 0.5F);
    EXPECT_NEAR(up + down, 1, 1e-3);

    // Runs of two alternatives that differ by a constant: the paired test has nothing to go on.
    const UncertaintyTable constant = tabulated(viewof(0, 1), 2, f, storeof({{1, 2, 3, 4}, {2, 3, 4, 5}}));
    EXPECT_EQ(row(constant, 2), (Cells{"[A2] a2", "undefined", "-"}));
}

TEST_F(Tables, AllAlternativesParametricGoOnPastAnAlternativeWithoutSpread)
{
    const LevelFacts f = flowfacts();
    const UncertaintyTable t = tabulated(viewof(0, 1), 0, f, storeof({{5, 5, 5, 5}, {1, 2, 3, 4}}));
    EXPECT_EQ(column(t, 1), (Cells{"[A1] a1", "2.5", "5", "5", "0", "1", "0", "1", "0", "undefined"}));
    EXPECT_EQ(t.text(2, 9), "0.0305 *");
    const UncertaintyTable q = tabulated(viewof(0, 1), 1, f, storeof({{-1, -1, 1, 1}, {1, 2, 3, 4}}));
    EXPECT_EQ(q.text(1, 5), "undefined");   // Q1 + Q3 = 0
    EXPECT_EQ(q.text(2, 5), "40");
}

TEST_F(Tables, TheRunsFormHasARowPerRunNumberedWithTheUnitRepeated)
{
    const LevelFacts f = flowfacts();
    const RunStore runs = storeof({{1, 2, 3}, {4, 5, 6}});
    const UncertaintyTable d = tabulated(viewof(1, 2), 4, f, runs);
    ASSERT_EQ(d.rowcount(), 5);
    EXPECT_EQ(row(d, 1), (Cells{"Baseline", "1", "kg"}));
    EXPECT_EQ(row(d, 4), (Cells{"3", "6", "kg"}));
    EXPECT_TRUE(d.graph);
    const UncertaintyTable c = tabulated(viewof(0, 1), 4, f, runs);
    EXPECT_EQ(row(c, 2), (Cells{"1", "1", "4", "kg"}));
    EXPECT_FALSE(c.graph);
    const UncertaintyTable b = tabulated(viewof(1, 0), 4, f, runs);
    EXPECT_EQ(row(b, 3), (Cells{"2", "2", "5"}));
}

TEST_F(Tables, FirstOrderShowsMeanSdVarianceAndCvOfTheBaseline)
{
    LevelFacts f = flowfacts();
    f.baselines = {4, 1};
    const FirstOrderResult r{{4, 1}, {0.24F, 0}, {}};
    UncertaintyTable b = uncertaintyheadings(viewof(1, 0), 0, f, 40);
    tabulatefirstorder(b, viewof(1, 0), r);
    EXPECT_EQ(row(b, 1), (Cells{"[E1]", "e1", "4", "4", "undefined", "0.49", "undefined", "0.24", "undefined", "12.2", "", "kg"}));
    EXPECT_EQ(row(b, 2), (Cells{"[E2]", "e2", "1", "1", "undefined", "0", "undefined", "0", "undefined", "0", "", "kg"}));
    EXPECT_TRUE(b.graph);

    UncertaintyTable d = uncertaintyheadings(viewof(1, 1), 0, f, 40);
    tabulatefirstorder(d, viewof(1, 1), r);
    EXPECT_EQ(column(d, 1), (Cells{"Value", "4", "4", "undefined", "0.49", "undefined", "0.24", "undefined", "12.2", "", "", "",
                                   "", ""}));
    UncertaintyTable zero = uncertaintyheadings(viewof(0, 1), 0, f, 40);
    tabulatefirstorder(zero, viewof(0, 1), FirstOrderResult{{0, 4}, {0, 0.64F}, {}});
    EXPECT_EQ(zero.text(1, 8), "undefined");   // no CV of a zero baseline
    EXPECT_EQ(zero.text(2, 4), "0.8");
}

TEST_F(Tables, TheConfidenceChartReachesBothWhiskerEnds)
{
    const LevelFacts f = flowfacts();
    const RunStore runs = storeof({{1, 2, 3, 4}, {2, 2, 5, 4}});
    const UncertaintyTable t = tabulated(viewof(0, 1), 0, f, runs);
    const UncertaintyChart chart = uncertaintychart(t, viewof(0, 1), 0, "[E1] e1", runs);
    ASSERT_EQ(chart.kind, UncertaintyChart::Kind::bars);
    EXPECT_EQ(chart.title, "95% CI");
    EXPECT_EQ(chart.labels, (Cells{"[A1]", "[A2]"}));
    // Alternative 1: 2.5 -+ 1.96 x 1.29 reaches below 0.
    EXPECT_NEAR(chart.range.lower, 2.5 - 1.96 * 1.29, 1e-5);
    EXPECT_NEAR(chart.range.upper, 3.25 + 1.96 * 1.5, 1e-5);

    // The CV bars are the coefficients as computed (sqrt(5/3) / 2.5 and 1.5 / 3.25), not their
    // texts: the whole percent they once read flattened small CVs to 0.
    const UncertaintyChart cv = uncertaintychart(tabulated(viewof(1, 0), 0, f, runs), viewof(1, 0), 0, "", runs);
    EXPECT_EQ(cv.kind, UncertaintyChart::Kind::barsnoerrors);
    ASSERT_EQ(cv.values.size(), 2U);
    EXPECT_NEAR(cv.values[0], 51.63978, 1e-4);
    EXPECT_NEAR(cv.values[1], 46.15385, 1e-4);
    EXPECT_EQ(cv.range.lower, 0);
    EXPECT_NEAR(cv.range.upper, 51.63978, 1e-4);

    const UncertaintyChart box = uncertaintychart(tabulated(viewof(1, 1), 1, f, runs), viewof(1, 1), 1, "[E1] e1", runs);
    EXPECT_EQ(box.kind, UncertaintyChart::Kind::boxplot);
    EXPECT_EQ(box.values, (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(box.range.lower, 0);
    EXPECT_NEAR(box.range.upper, 2.5 + 1.96 * 2 * 1, 1e-5);
    // The range is the median's reach, not the lowest and highest run.
    const RunStore outlier = storeof({{2, 2, 2, 2, 100}});
    const UncertaintyChart narrow = uncertaintychart(tabulated(viewof(1, 1), 1, f, outlier), viewof(1, 1), 1, "", outlier);
    EXPECT_EQ(narrow.range.lower, 0);
    EXPECT_EQ(narrow.range.upper, 2);
}

TEST_F(Tables, TheHistogramCountsFifteenClassesAndRefusesRunsAllEqual)
{
    const LevelFacts f = flowfacts();
    const RunStore runs = storeof({{1, 2, 3, 4}});
    const UncertaintyChart h = uncertaintychart(tabulated(viewof(1, 1), 4, f, runs), viewof(1, 1), 4, "[E1] e1", runs);
    ASSERT_EQ(h.kind, UncertaintyChart::Kind::histogram);
    ASSERT_EQ(h.centres.size(), 15U);
    EXPECT_FLOAT_EQ(h.centres.front(), 1.1F);
    EXPECT_FLOAT_EQ(h.centres.back(), 3.9F);
    // 1 in class 1 (the lowest run), 2 in class 5, 3 in class 10, 4 in class 15.
    std::vector<float> expected(15, 0);
    expected[0] = expected[4] = expected[9] = expected[14] = 0.25F;
    EXPECT_EQ(h.frequencies, expected);
    EXPECT_EQ(h.baseline, 2.5F);

    const RunStore flat = storeof({{3, 3, 3}});
    EXPECT_THROW(uncertaintychart(tabulated(viewof(1, 1), 4, f, flat), viewof(1, 1), 4, "", flat), EInvalidArgument);
}

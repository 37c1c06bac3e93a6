// The discernibility tables from runs worked out by hand, the chart's range, the values of
// levels 4 and 5 in the time unit of their headings, and runs drawn for all alternatives at
// once with their ranks and the stored-runs rule.
#include "uncertainty/discernibility.h"

#include "calc/results.h"
#include "calc/trans.h"
#include "model/settings.h"
#include "numerics/errors.h"
#include "numerics/random.h"
#include "numerics/statistics.h"
#include "tests/uncertainty/manyruns.h"
#include "tests/uncertainty/uncertaintyfixture.h"
#include "toolkit/scoped.h"
#include "toolkit/scripteduiservices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// x1 = (1, 2, 3, 4), x2 = (2, 2, 5, 4).
RunStore handruns()
{
    RunStore runs;
    runs.reset(4, 2);
    for (const auto& run : {std::vector<float>{1, 2}, {2, 2}, {3, 5}, {4, 4}}) runs.addrun(run);
    return runs;
}

Rows tabulated(DiscernibilityTable table, bool parametric, bool significance = true)
{
    GridData g = discernibilityheadings(table, {{"[A1] a1", "[A2] a2"}, "kg"}, {});
    tabulatediscernibility(g, table, handruns(), parametric, significance);
    return gridrows(g);
}

}  // namespace

// Means 2.5 and 3.25, sd 1.29 and 1.5, variations 51.6 and 46.2 % (shown with the table's
// digits, not rounded to whole percent); t = m / (s / 2) with 3 degrees of freedom gives the
// two-sided p 0.0305 and 0.0227. All differences from 0 are positive: the signed-rank z of
// n = 4 is -5 / sqrt(7.5), p = 0.0679, where the rank sum would read 0.
TEST(tabulatediscernibility, StatisticsPerAlternativeWithTheirTestsAgainstZero)
{
    EXPECT_EQ(tabulated(DiscernibilityTable::A, true),
              (Rows{{"Parameter", "[A1] a1", "[A2] a2", "Unit"},
                    {"Baseline", "", "", "kg"},
                    {"Mean", "2.5", "3.25", "kg"},
                    {"Sd", "1.29", "1.5", "kg"},
                    {"Variation", "51.6", "46.2", "%"},
                    {"P-value", "0.0305 *", "0.0227 *", "-"}}));
    EXPECT_EQ(tabulated(DiscernibilityTable::B, false),
              (Rows{{"Parameter", "[A1] a1", "[A2] a2", "Unit"},
                    {"Baseline", "", "", "-"},
                    {"Median", "2.5", "3", "-"},
                    {"P-value", "0.0679", "0.0679", "-"}}));
}

// Row > column: x2 > x1 in runs 1 and 3 (0.5), x1 > x2 in none. Paired t of x2 - x1 =
// (1, 0, 2, 0): t = 0.75 / (0.957 / 2) = 1.57, one-sided p 0.108, and 1 - p the other way.
// Pearson's r = 4.5 / sqrt(5 x 6.75) = 0.775, p 0.225 from 2 degrees of freedom. Regression: with
// Significance a cell without stars ended in a blank ("0.5 "), which a spreadsheet keeps as text;
// it is the number alone.
TEST(tabulatediscernibility, PairwiseComparisonsAndCorrelations)
{
    EXPECT_EQ(tabulated(DiscernibilityTable::D, false),
              (Rows{{"Alternative (Row>column)", "[A1] a1", "[A2] a2"}, {"[A1] a1", "-", "0 ***"}, {"[A2] a2", "0.5", "-"}}));
    EXPECT_EQ(tabulated(DiscernibilityTable::D, true),
              (Rows{{"Alternative (Row>column)", "[A1] a1", "[A2] a2"}, {"[A1] a1", "-", "0.892"}, {"[A2] a2", "0.108", "-"}}));
    EXPECT_EQ(tabulated(DiscernibilityTable::D, true, false),
              (Rows{{"Alternative (Row>column)", "[A1] a1", "[A2] a2"}, {"[A1] a1", "-", "0.892"}, {"[A2] a2", "0.108", "-"}}));
    EXPECT_EQ(tabulated(DiscernibilityTable::E, true),
              (Rows{{"Alternative", "[A1] a1", "[A2] a2"}, {"[A1] a1", "1", "0.775"}, {"[A2] a2", "0.775", "1"}}));
}

// Alternatives without uncertain inputs stop no table. a1 = a4 = (1, 2, ..., 10); a2 is 0.1 and
// a3 is 0 in every run (ten times 0.1 summed in single precision is 1.0000001: a mean a
// rounding off 0.1 and a spread of noise, which a t test took for a certain difference and
// Pearson for a coefficient). a2 is certainly not 0 (p 0) and certainly above a3; a1 - a2 =
// (0.9, ..., 9.9) gives t = 5.64 with 9 degrees of freedom, one-sided p 0.000159, a1 - a3 = a1
// gives p 0.000139; a1 and a4 never differ.
TEST(tabulatediscernibility, AnAlternativeWithoutVariationReadsItsCertainOrderOrADash)
{
    RunStore runs;
    runs.reset(10, 4);
    for (int k = 1; k <= 10; ++k) {
        const auto x = static_cast<float>(k);
        runs.addrun(std::vector<float>{x, 0.1F, 0, x});
    }
    const DiscernibilityFacts facts{{"a1", "a2", "a3", "a4"}, "kg"};
    auto table = [&](DiscernibilityTable kind) {
        GridData g = discernibilityheadings(kind, facts, {});
        tabulatediscernibility(g, kind, runs, true, true);
        return gridrows(g);
    };
    EXPECT_EQ(table(DiscernibilityTable::A), (Rows{{"Parameter", "a1", "a2", "a3", "a4", "Unit"},
                                                   {"Baseline", "", "", "", "", "kg"},
                                                   {"Mean", "5.5", "0.1", "0", "5.5", "kg"},
                                                   {"Sd", "3.03", "0", "0", "3.03", "kg"},
                                                   {"Variation", "55", "0", "undefined", "55", "%"},
                                                   {"P-value", "0.000278 ***", "0 ***", "-", "0.000278 ***", "-"}}));
    EXPECT_EQ(table(DiscernibilityTable::D), (Rows{{"Alternative (Row>column)", "a1", "a2", "a3", "a4"},
                                                   {"a1", "-", "0.000159 ***", "0.000139 ***", "-"},
                                                   {"a2", "1", "-", "0 ***", "1"},
                                                   {"a3", "1", "1", "-", "1"},
                                                   {"a4", "-", "0.000159 ***", "0.000139 ***", "-"}}));
    EXPECT_EQ(table(DiscernibilityTable::E), (Rows{{"Alternative", "a1", "a2", "a3", "a4"},
                                                   {"a1", "1", "-", "-", "1 ***"},
                                                   {"a2", "-", "1", "-", "-"},
                                                   {"a3", "-", "-", "1", "-"},
                                                   {"a4", "1 ***", "-", "-", "1"}}));
}

// Spearman against an alternative whose runs are all equal reads "-", as Pearson does, at every
// number of runs: with the tie sums rounded to single precision two constant alternatives read
// "1 ***" and a constant against a varying one a small coefficient with stars. a4 = 2 a1 ranks
// alike: 1.
TEST(tabulatediscernibility, SpearmanWithAConstantAlternativeReadsADashAtAnyNumberOfRuns)
{
    for (const std::uint32_t n : {1000U, 20000U, 100000U}) {
        SCOPED_TRACE(n);
        RunStore runs;
        runs.reset(n, 4);
        for (std::uint32_t r = 1; r <= n; ++r) {
            const auto x = static_cast<float>(r % 97);
            runs.addrun(std::vector<float>{x, 0.1F, 0.1F, 2 * x});
        }
        GridData g = discernibilityheadings(DiscernibilityTable::E, {{"a1", "a2", "a3", "a4"}, "-"}, {});
        tabulatediscernibility(g, DiscernibilityTable::E, runs, false, true);
        EXPECT_EQ(gridrows(g), (Rows{{"Alternative", "a1", "a2", "a3", "a4"},
                                     {"a1", "1", "-", "-", "1 ***"},
                                     {"a2", "-", "1", "-", "-"},
                                     {"a3", "-", "-", "1", "-"},
                                     {"a4", "1 ***", "-", "-", "1"}}));
    }
}

// 100,000 runs of "Rank" with heavy ties. The coefficients and stars are Spearman's of a
// double-precision reference (scipy, on the same generated runs): the sum of squared rank
// differences in single precision read -0.0104 *** for a1 with a4 and -0.00603 (no star) for
// a2 with a4.
TEST(tabulatediscernibility, SpearmanOfManyTiedRankRunsAndItsStarsEqualADoublePrecisionComputation)
{
    const RunStore runs = manyruns::tiedranks();
    GridData g = discernibilityheadings(DiscernibilityTable::E, {{"a1", "a2", "a3", "a4"}, "-"}, {});
    tabulatediscernibility(g, DiscernibilityTable::E, runs, false, true);
    EXPECT_EQ(gridrows(g), (Rows{{"Alternative", "a1", "a2", "a3", "a4"},
                                 {"a1", "1", "-0.449 ***", "-0.459 ***", "-0.0101 **"},
                                 {"a2", "-0.449 ***", "1", "-0.456 ***", "-0.00622 *"},
                                 {"a3", "-0.459 ***", "-0.456 ***", "1", "-0.383 ***"},
                                 {"a4", "-0.0101 **", "-0.00622 *", "-0.383 ***", "1"}}));
    // Beyond the digits shown: the coefficients to the precision of a single.
    const double reference[] = {-0.4487544163502176, -0.45917453442955536, -0.010146622823533449,
                                -0.45611481315357333, -0.006223045442407219, -0.3827727159292378};
    int k = 0;
    for (std::uint32_t i = 1; i <= 4; ++i)
        for (std::uint32_t j = i + 1; j <= 4; ++j, ++k)
            EXPECT_NEAR(spearmancorrelation(runs.columnvector(i), runs.columnvector(j)), reference[k],
                        1e-6 * std::fabs(reference[k]))
                << i << ", " << j;
}

// 100,000 runs of "Value": the means, standard deviations, p-values and the paired
// comparisons as a double-precision reference gives them. a and b run close together: the
// paired t test from var a + var b - 2 cov in single precision had a negative spread there and
// failed the table, and g's standard deviation read 2.88E-5 for 1.01E-5. p-values below the
// smallest single read 0.
TEST(tabulatediscernibility, ParametricTablesOfManyRunsEqualADoublePrecisionComputation)
{
    const RunStore runs = manyruns::values();
    const DiscernibilityFacts facts{{"a", "b", "c", "g"}, "kg"};
    GridData a = discernibilityheadings(DiscernibilityTable::A, facts, {});
    tabulatediscernibility(a, DiscernibilityTable::A, runs, true, true);
    EXPECT_EQ(gridrows(a), (Rows{{"Parameter", "a", "b", "c", "g", "Unit"},
                                 {"Baseline", "", "", "", "", "kg"},
                                 {"Mean", "0.035", "0.035", "0.00242", "0.035", "kg"},
                                 {"Sd", "0.00202", "0.00202", "0.288", "1.01E-5", "kg"},
                                 {"Variation", "5.77", "5.77", "1.19E4", "0.0289", "%"},
                                 {"P-value", "0 ***", "0 ***", "0.00791 **", "0 ***", "-"}}));
    GridData d = discernibilityheadings(DiscernibilityTable::D, facts, {});
    tabulatediscernibility(d, DiscernibilityTable::D, runs, true, true);
    EXPECT_EQ(gridrows(d), (Rows{{"Alternative (Row>column)", "a", "b", "c", "g"},
                                 {"a", "-", "0.00514 **", "0 ***", "0.0265 *"},
                                 {"b", "0.995", "-", "0 ***", "0.0268 *"},
                                 {"c", "1", "1", "-", "1"},
                                 {"g", "0.974", "0.973", "0 ***", "-"}}));
}

TEST(discernibilitytable, RunsWhateverTheDependenceElseByDependence)
{
    using namespace discernibility;
    EXPECT_EQ(discernibilitytable(runs, dependent), DiscernibilityTable::C);
    EXPECT_EQ(discernibilitytable(parametric, independent), DiscernibilityTable::A);
    EXPECT_EQ(discernibilitytable(nonparametric, independent), DiscernibilityTable::B);
    EXPECT_EQ(discernibilitytable(parametric, dependent), DiscernibilityTable::D);
    EXPECT_EQ(discernibilitytable(nonparametric, correlations), DiscernibilityTable::E);
}

// The last mean is negative: the range still reaches the first bar's upper whisker.
TEST(discernibilitychart, TheRangeCoversEveryWhiskerAndZero)
{
    GridData g = discernibilityheadings(DiscernibilityTable::A, {{"[A1] a1", "[A2] a2"}, "kg"}, {});
    g.Cells[1][2] = "5";
    g.Cells[2][2] = "-1";
    g.Cells[1][3] = "1";
    g.Cells[2][3] = "1";
    const DiscernibilityChart chart = discernibilitychart(g);
    EXPECT_EQ(chart.labels, (std::vector<std::string>{"[A1]", "[A2]"}));
    EXPECT_FLOAT_EQ(chart.range.lower, -2.96F);
    EXPECT_FLOAT_EQ(chart.range.upper, 6.96F);
}

class DrawnRuns : public ::testing::Test, public UncertainProject {
protected:
    void SetUp() override
    {
        secondalternative();
        solve();
        seedrandom(5);
    }
    ScriptedUiServices user;
    ScopedUiServices scope{user};
};

TEST_F(DrawnRuns, LevelsFourAndFiveInTheTimeUnitOfTheirHeadings)
{
    const ScopedValue day(sessionsettings->timeunit, 2);
    EXPECT_FLOAT_EQ(inheadingunit(4, 2), 730);
    EXPECT_FLOAT_EQ(inheadingunit(5, 2), 730);
    EXPECT_FLOAT_EQ(inheadingunit(3, 2), 2);
    // n = 29 / 10 per year.
    EXPECT_NEAR(discernibilitybaselines(4, 1, false)[0], 2.9 * 365, 1e-3);
}

// Every run compares every alternative: one that an entry no run can draw reaches (A(2, 1), which
// only alternative 1 runs through) leaves nothing to compare it with, and the runs are refused.
TEST_F(DrawnRuns, AnAlternativeWithoutRunsIsSaidAndNothingIsCompared)
{
    technology.set(2, 1, 1, -0.05F);
    solve();
    DiscernibilityRuns runs;
    DiscernibilityKey key;
    key.level = 2;
    key.item = 1;
    key.runs = 20;
    try {
        runs.draw(key);
        ADD_FAILURE() << "no refusal";
    } catch (const EInvalidArgument& e) {
        EXPECT_EQ(std::string(e.what()).rfind("The alternatives cannot be told apart. Nothing for [A1]: Monte Carlo runs "
                                              "cannot draw the technology coefficient of [G2] g2 in [P1] p1",
                                              0),
                  0U)
            << e.what();
    }
    EXPECT_FALSE(runs.stored());
}

// Both alternatives from one draw: g1 of alternative 1 (4 + spread of A and B) against g1 of
// alternative 2 (4 + 0.8 of B(1, 2)); ranks are 1 and 2 in every run.
TEST_F(DrawnRuns, RanksWithinEachRunAndTheRunsKeptUntilTheChoiceChanges)
{
    DiscernibilityRuns runs;
    DiscernibilityKey key;
    key.level = 2;
    key.item = 1;
    key.rank = true;
    key.runs = 20;
    runs.observe(key);
    ASSERT_EQ(runs.draw(key), PropagationEnd::done);
    ASSERT_EQ(runs.runs.runs(), 20U);
    ASSERT_EQ(runs.runs.columns(), 2U);
    for (std::uint32_t r = 1; r <= 20; ++r) EXPECT_EQ(runs.runs.value(r, 1) + runs.runs.value(r, 2), 3.0F);
    // The engine's final demand stays with the alternative the results report as solved.
    EXPECT_EQ(trans->demandalternative, results->solvedalternative);

    runs.observe(key);
    EXPECT_TRUE(runs.stored());
    DiscernibilityKey other = key;
    other.rank = false;
    runs.observe(other);
    EXPECT_FALSE(runs.stored());
    // Coming back does not bring them back.
    runs.observe(key);
    EXPECT_FALSE(runs.stored());
}

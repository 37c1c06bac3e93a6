// The discernibility tables from runs worked out by hand, the chart's range, the values of
// levels 4 and 5 in the time unit of their headings, and runs drawn for all alternatives at
// once with their ranks and the stored-runs rule.
#include "uncertainty/discernibility.h"

#include "calc/results.h"
#include "calc/trans.h"
#include "model/settings.h"
#include "numerics/errors.h"
#include "numerics/random.h"
#include "tests/uncertainty/uncertaintyfixture.h"
#include "toolkit/scoped.h"
#include "toolkit/scripteduiservices.h"

#include <gtest/gtest.h>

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

// Means 2.5 and 3.25, sd 1.29 and 1.5; t = m / (s / 2) with 3 degrees of freedom gives the
// two-sided p 0.0305 and 0.0227. All differences from 0 are positive: the signed-rank z of
// n = 4 is -5 / sqrt(7.5), p = 0.0679, where the rank sum would read 0.
TEST(tabulatediscernibility, StatisticsPerAlternativeWithTheirTestsAgainstZero)
{
    EXPECT_EQ(tabulated(DiscernibilityTable::A, true),
              (Rows{{"Parameter", "[A1] a1", "[A2] a2", "Unit"},
                    {"Baseline", "", "", "kg"},
                    {"Mean", "2.5", "3.25", "kg"},
                    {"Sd", "1.29", "1.5", "kg"},
                    {"Variation", "52", "46", "%"},
                    {"P-value", "0.0305 *", "0.0227 *", "-"}}));
    EXPECT_EQ(tabulated(DiscernibilityTable::B, false),
              (Rows{{"Parameter", "[A1] a1", "[A2] a2", "Unit"},
                    {"Baseline", "", "", "-"},
                    {"Median", "2.5", "3", "-"},
                    {"P-value", "0.0679 ", "0.0679 ", "-"}}));
}

// Row > column: x2 > x1 in runs 1 and 3 (0.5), x1 > x2 in none. Paired t of x2 - x1 =
// (1, 0, 2, 0): t = 0.75 / (0.957 / 2) = 1.57, one-sided p 0.108, and 1 - p the other way.
// Pearson's r = 4.5 / sqrt(5 x 6.75) = 0.775, p 0.225 from 2 degrees of freedom.
TEST(tabulatediscernibility, PairwiseComparisonsAndCorrelations)
{
    EXPECT_EQ(tabulated(DiscernibilityTable::D, false),
              (Rows{{"Alternative (Row>column)", "[A1] a1", "[A2] a2"}, {"[A1] a1", "-", "0 ***"}, {"[A2] a2", "0.5 ", "-"}}));
    EXPECT_EQ(tabulated(DiscernibilityTable::D, true),
              (Rows{{"Alternative (Row>column)", "[A1] a1", "[A2] a2"}, {"[A1] a1", "-", "0.892 "}, {"[A2] a2", "0.108 ", "-"}}));
    EXPECT_EQ(tabulated(DiscernibilityTable::D, true, false),
              (Rows{{"Alternative (Row>column)", "[A1] a1", "[A2] a2"}, {"[A1] a1", "-", "0.892"}, {"[A2] a2", "0.108", "-"}}));
    EXPECT_EQ(tabulated(DiscernibilityTable::E, true),
              (Rows{{"Alternative", "[A1] a1", "[A2] a2"}, {"[A1] a1", "1", "0.775 "}, {"[A2] a2", "0.775 ", "1"}}));
}

TEST(tabulatediscernibility, ATestWithoutVariationRaisesButACorrelationReadsDash)
{
    RunStore same;
    same.reset(3, 2);
    for (int r = 0; r < 3; ++r) same.addrun(std::vector<float>{1, 2});
    GridData a = discernibilityheadings(DiscernibilityTable::A, {{"a1", "a2"}, "kg"}, {});
    EXPECT_THROW(tabulatediscernibility(a, DiscernibilityTable::A, same, true, true), KavlaError);
    GridData e = discernibilityheadings(DiscernibilityTable::E, {{"a1", "a2"}, "kg"}, {});
    tabulatediscernibility(e, DiscernibilityTable::E, same, true, true);
    EXPECT_EQ(e.Cells[2][1], "-");
    EXPECT_EQ(e.Cells[1][2], "-");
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

// The eco-efficiency table without a window, on the hand-solved system with an inactive
// alternative and one whose solve fails: the three tabulations, the reference, the exact
// number forms, Cancel and the chart's points.
#include "analysis/ecoefficiency.h"

#include "numerics/errors.h"
#include "tests/analysis/comparisonfixture.h"
#include "toolkit/globals.h"
#include "toolkit/progress.h"
#include "toolkit/scoped.h"

#include <gtest/gtest.h>

namespace {

class EcoEfficiency : public ::testing::Test, public ComparisonProject {
protected:
    void SetUp() override { solve(1); }

    // The table of environmental flow `flow` (level 2).
    Rows table(int reference, int tabulate, std::uint32_t flow = 2)
    {
        const std::vector<EcoEfficiencyRow> rows = ecoefficiencyrows(facts);
        GridData grid = ecoefficiencyheadings(rows, tabulate, ecoefficiencyunit(2, flow), "EUR");
        ProgressReporter progress;
        EXPECT_TRUE(calculateecoefficiency(grid, rows, reference, tabulate, 2, flow, failsforA4, progress).complete);
        EXPECT_EQ(progress.stepsdone(), 4U);
        return gridrows(grid);
    }
};

}  // namespace

TEST_F(EcoEfficiency, EveryAlternativeHasARowAndOnlyTheCalculatedOnesThatSolveHaveValues)
{
    EXPECT_EQ(ecoefficiencyreferences(ecoefficiencyrows(facts)),
              (std::vector<std::string>{"None (value)", "[A1] = 0", "[A2] = 0", "[A3] = 0", "[A4] = 0"}));
    // Costs keep the digits their single has: 12.5 exactly, and 0.1 as typed, not the 18 digits
    // of the binary value it is stored as.
    EXPECT_EQ(table(0, ecotabulate::both), (Rows{{"Label", "Name", "Value (kg)", "Costs (EUR)"},
                                                {"[A1]", "a1", "1", "12.5"},
                                                {"[A2]", "a2", "-", "-"},
                                                {"[A3]", "a3", "0", "0.1"},
                                                {"[A4]", "a4", "-", "-"}}));
}

TEST_F(EcoEfficiency, TheDigitsSettingShortensTheValuesButNotTheCosts)
{
    for (const int shown : {1, 2, 12}) {
        const ScopedValue<int> few(digits, shown);
        const Rows both = table(0, ecotabulate::both);
        EXPECT_EQ(both[1][3], "12.5") << shown;
        EXPECT_EQ(both[3][3], "0.1") << shown;
    }
    // 1 / (12.5 - 0.1) = 0.0806..., to two digits.
    const ScopedValue<int> two(digits, 2);
    EXPECT_EQ(table(3, ecotabulate::environmentalpereconomic)[1][2], "0.081");
}

// Regression: a difference of costs was that of the two singles, so 0.7 less 0.4 read
// 0.29999998 and 12.5 less 0.1 12.3999999985098839; it is that of the figures they stand for.
TEST_F(EcoEfficiency, ACostDifferenceIsThatOfTheFiguresTheCostsStandFor)
{
    in.alternativecost = {0.7F, 3.0F, 0.4F, 2.0F};
    EXPECT_EQ(table(3, ecotabulate::both)[1][3], "0.3");
    EXPECT_EQ(table(1, ecotabulate::both)[3][3], "-0.3");
    in.alternativecost = {12.5F, 3.0F, 0.1F, 2.0F};
    EXPECT_EQ(table(3, ecotabulate::both)[1][3], "12.4");
    in.alternativecost = {12345678.0F, 3.0F, 1.5e-7F, 2.0F};
    EXPECT_EQ(table(0, ecotabulate::both)[1][3], "12345678");
    EXPECT_EQ(table(0, ecotabulate::both)[3][3], "1.5E-7");
}

TEST_F(EcoEfficiency, TheReferenceIsSolvedByItsActiveNumberAndItsOwnRowShowsZero)
{
    // A3 is the third alternative but the second calculated one.
    const Rows both = table(3, ecotabulate::both);
    EXPECT_EQ(both[1][2], "1");
    EXPECT_EQ(both[3], (Row{"[A3]", "a3", "0", "0"}));
    // A ratio over a difference of 0 is undefined, as a quotient by 0 reads in the comparative
    // tables; "-" stays for the rows that have no value at all (A2 inactive, A4 unsolved).
    EXPECT_EQ(table(3, ecotabulate::economicperenvironmental),
              (Rows{{"Label", "Name", "Costs/value (EUR/kg)"}, {"[A1]", "a1", "12.4"}, {"[A2]", "a2", "-"},
                    {"[A3]", "a3", "undefined"}, {"[A4]", "a4", "-"}}));
    EXPECT_EQ(table(3, ecotabulate::environmentalpereconomic),
              (Rows{{"Label", "Name", "Value/costs (kg/EUR)"}, {"[A1]", "a1", "0.0806"}, {"[A2]", "a2", "-"},
                    {"[A3]", "a3", "undefined"}, {"[A4]", "a4", "-"}}));
    // E1 is 4 for A1 and A3: no change of value, no ratio.
    EXPECT_EQ(table(3, ecotabulate::economicperenvironmental, 1)[1], (Row{"[A1]", "a1", "undefined"}));
    // An inactive reference has no value: nothing can be set against it.
    EXPECT_EQ(table(2, ecotabulate::both)[1], (Row{"[A1]", "a1", "-", "-"}));
}

TEST_F(EcoEfficiency, CancelLeavesTheRowsNotReachedEmpty)
{
    const std::vector<EcoEfficiencyRow> rows = ecoefficiencyrows(facts);
    GridData grid = ecoefficiencyheadings(rows, ecotabulate::both, "kg", "EUR");
    CancellingProgress cancelling;
    EXPECT_FALSE(calculateecoefficiency(grid, rows, 0, ecotabulate::both, 2, 1, solveactivealternative, cancelling).complete);
    EXPECT_EQ(gridrow(grid, 1), (Row{"[A1]", "a1", "", ""}));
    EXPECT_EQ(gridrow(grid, 4), (Row{"[A4]", "a4", "", ""}));
}

TEST_F(EcoEfficiency, TheChartLeavesOutTheRowsWithoutValues)
{
    const Rows shown = table(0, ecotabulate::both);
    GridData grid(4, 5);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c) grid.Cells[c][r] = shown[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
    const EcoEfficiencyChart points = ecoefficiencychart(grid, ecotabulate::both);
    EXPECT_EQ(points.xs, (std::vector<float>{1, 0}));
    EXPECT_EQ(points.ys, (std::vector<float>{12.5F, 0.1F}));
    EXPECT_EQ(points.labels, (std::vector<std::string>{"[A1]", "[A3]"}));
    EXPECT_EQ(points.xtitle, "Value (kg)");
    EXPECT_EQ(points.ytitle, "Costs (EUR)");
    // The bars of a ratio leave out what is undefined as well as what has no value.
    const Rows ratios = table(3, ecotabulate::economicperenvironmental);
    GridData bars(3, 5);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c) bars.Cells[c][r] = ratios[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
    const EcoEfficiencyChart ratiochart = ecoefficiencychart(bars, ecotabulate::economicperenvironmental);
    EXPECT_EQ(ratiochart.xs, (std::vector<float>{12.4F}));
    EXPECT_EQ(ratiochart.labels, (std::vector<std::string>{"[A1]"}));
    // All values 0: the point chart has no window to draw in.
    grid.Cells[2][1] = "0";
    grid.Cells[3][1] = "0";
    grid.Cells[3][3] = "0";
    EXPECT_THROW(drawecoefficiencychart(ecoefficiencychart(grid, ecotabulate::both), ecotabulate::both, "e2"),
                 EInvalidArgument);
}

// The key issue calculation on the hand-solved system: the terms of the inventory's variance
// under either completeness and whatever was solved before, the groupings of a level as data,
// the terms of factors, normalisation values and weights on level 5, Cancel, a system without
// solution, and the pie of a table.
#include "uncertainty/keyissue.h"

#include "numerics/errors.h"

#include "calc/hooks.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/settings.h"
#include "tests/toolkit/scopedhook.h"
#include "tests/uncertainty/uncertaintyfixture.h"
#include "toolkit/progress.h"
#include "toolkit/scripteduiservices.h"
#include "uncertainty/propagation.h"

#include <gtest/gtest.h>

namespace {

class CancellingProgress : public ProgressReporter {
protected:
    void processmessages() override { requestcancel(); }
};

KeyIssueChoice inventory(bool processes = true, bool flows = true)
{
    KeyIssueChoice c;
    c.level = 2;
    c.alternative = 1;
    c.item = 1;
    c.processes = processes;
    c.flows = flows;
    return c;
}

class KeyIssue : public ::testing::Test, public UncertainProject {
protected:
    KeyIssueTable calculate(const KeyIssueChoice& c) { return calculatekeyissues(c, AnalysisProject::facts); }

    ScriptedUiServices user;
    ScopedUiServices scope{user};
};

class SharedEntryKeyIssue : public ::testing::Test, public SharedEntryProject {
protected:
    KeyIssueTable calculate(const KeyIssueChoice& c) { return calculatekeyissues(c, AnalysisProject::facts); }

    ScriptedUiServices user;
    ScopedUiServices scope{user};
};

}  // namespace

// var(g1) = 4^2 0.05^2 + 0.2^2 + 0.5^2 0.8^2 = 0.04 + 0.04 + 0.16 (the hand solution of the
// fixture). A partial inverse has no row of A^-1 for G2: the term of A(2, 1) must still count.
TEST_F(KeyIssue, InventoryTermsAreTheSameUnderEitherCompletenessAndWhateverWasSolvedBefore)
{
    secondalternative();
    const Rows expected{{"Flow", "Process", "Variance (kg^2)", "%"},
                        {"[E1] e1", "[P2] p2", "0.16", "67"},
                        {"[G2] g2", "[P1] p1", "0.04", "17"},
                        {"[E1] e1", "[P1] p1", "0.04", "17"},
                        {"All", "All", "0.24", "100"}};
    struct Case {
        bool full;
        std::uint32_t solvedbefore;   // what another window left solved
        bool firstorder;              // a first-order uncertainty run came first
    };
    for (const Case c : {Case{false, 0, false}, Case{true, 0, false}, Case{false, 2, false}, Case{true, 2, false},
                         Case{false, 0, true}, Case{true, 2, true}}) {
        SCOPED_TRACE(std::to_string(c.full) + " after " + std::to_string(c.solvedbefore) + " " + std::to_string(c.firstorder));
        project.completeness = c.full;
        results->clear();
        trans->dimension();
        if (c.solvedbefore != 0) results->solve(c.solvedbefore);
        if (c.firstorder) {
            UncertaintyView v;
            v.alternative = 1;
            v.items = {0, 0, 0, 0, 1};
            FirstOrderResult ignored;
            ASSERT_EQ(firstorder(v, ignored), PropagationEnd::done);
        }
        const KeyIssueTable table = calculate(inventory());
        EXPECT_EQ(table.end, KeyIssueEnd::done);
        EXPECT_NEAR(table.variance, 0.24, 1e-6);
        EXPECT_EQ(table.datarows, 3);
        EXPECT_EQ(gridrows(table.grid), expected);
    }
}

TEST_F(KeyIssue, TheBoxesOfALevelGroupTheTermsAsTheirRecipeSays)
{
    solve();
    struct Case {
        int level;
        bool processes, flows;
        Rows rows;
    };
    const Case cases[] = {
        // Tab 1, the scaling factor of P1: A(2, 1) is its only uncertain coefficient with
        // d s1 / d A(2, 1) = 0, so nothing; of P2: -s1 = -1, variance 0.0025.
        {1, false, false, {{"Variance (kg^2)", "%"}}},
        {2, false, false,
         {{"Flow", "Variance (kg^2)", "%"},
          {"All environmental flows", "0.2", "83"},
          {"All economic flows", "0.04", "17"},
          {"All", "0.24", "100"}}},
        {2, false, true,
         {{"Flow", "Variance (kg^2)", "%"}, {"[E1] e1", "0.2", "83"}, {"[G2] g2", "0.04", "17"}, {"All", "0.24", "100"}}},
        {2, true, false,
         {{"Flow", "Process", "Variance (kg^2)", "%"},
          {"All environmental flows", "[P2] p2", "0.16", "67"},
          {"All economic flows", "[P1] p1", "0.04", "17"},
          {"All environmental flows", "[P1] p1", "0.04", "17"},
          {"All", "All", "0.24", "100"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.processes) + std::to_string(c.flows));
        KeyIssueChoice choice = inventory(c.processes, c.flows);
        choice.level = c.level;
        const KeyIssueTable table = calculate(choice);
        EXPECT_EQ(gridrows(table.grid), c.rows);
    }

    // Tab 1 for P2 with both boxes cleared: one row of the whole variance, closed alike.
    KeyIssueChoice p2 = inventory(false, false);
    p2.level = 1;
    p2.item = 2;
    EXPECT_EQ(gridrows(calculate(p2).grid), (Rows{{"Variance (kg^2)", "%"}, {"0.0025", "100"}, {"0.0025", "100"}}));
}

// With a factor of 25 +/- 2 on E2, a normalisation value of 10 +/- 1 and a weight of 1 +/- 0.5:
// h = 29, n = 2.9 = I. dI/dW = n = 2.9 (2.9^2 0.25 = 2.1), dI/dN = -W h / N^2 = -0.29 (0.0841),
// dI/dQ(1, 2) = W g2 / N = 0.1 (0.04), and the terms of A and B of level 2 over N^2 = 100.
TEST_F(KeyIssue, WeightedIndexTermsComeFromFactorsNormalisationAndWeights)
{
    handsystems::Spread factors;
    factors.set(1, 2, 1, 2);
    in.cspread = factors.borrowed();
    in.familytotalsdistr = {1};
    in.familytotalsunc = {1};
    in.familyweightsdistr = {1};
    in.familyweightsunc = {0.5};
    solve();
    KeyIssueChoice c = inventory(false, false);
    c.level = 5;
    const KeyIssueTable table = calculate(c);
    EXPECT_NEAR(table.variance, 2.229, 1e-4);
    EXPECT_EQ(gridrows(table.grid), (Rows{{"Flow", "Process/Category", "Variance (year^2)", "%"},
                                          {"Weight", "All categories", "2.1", "94"},
                                          {"Total", "All categories", "0.0841", "4"},
                                          {"All environmental flows", "All categories", "0.04", "2"},
                                          {"All economic flows", "All processes", "0.0004", "0"},
                                          {"All environmental flows", "All processes", "0.002", "0"},
                                          {"All", "All", "2.23", "100"}}));

    // The limit leaves out the shares below it (0.04 is 1.8 %).
    c.limit = 2;
    EXPECT_EQ(calculate(c).datarows, 2);
}

// The entries of the fixture's two-output process are one parameter each: the G3 input's term
// 0.0144 and the E1 emission's 0.0576 (0.072 together), each shared out over the two columns
// it feeds by their parts of D = 0.12, 0.08 and 0.04: two thirds and one third.
TEST_F(SharedEntryKeyIssue, ADataEntryFeedingTwoColumnsIsOneTermSharedOutOverThem)
{
    solve();
    KeyIssueChoice c = inventory(false, true);
    KeyIssueTable table = calculate(c);
    EXPECT_NEAR(table.variance, 0.072, 1e-6);
    EXPECT_EQ(gridrows(table.grid), (Rows{{"Flow", "Variance (kg^2)", "%"},
                                          {"[E1] e1", "0.0576", "80"},
                                          {"[G3] g3", "0.0144", "20"},
                                          {"All", "0.072", "100"}}));
    c = inventory(true, false);
    c.level = 3;   // C1 = E1 here: the same terms
    table = calculate(c);
    EXPECT_NEAR(table.variance, 0.072, 1e-6);
    const std::string p1a = trans->getcolumndisplayname(1), p1b = trans->getcolumndisplayname(2);
    EXPECT_EQ(gridrows(table.grid), (Rows{{"Flow", "Process/Category", "Variance (kg CO2-eq^2)", "%"},
                                          {"All flows", p1a, "0.048", "67"},
                                          {"All flows", p1b, "0.024", "33"},
                                          {"All", "All", "0.072", "100"}}));
}

TEST_F(KeyIssue, CancelLeavesTheHeadingAndASystemWithoutSolutionComputesNothing)
{
    solve();
    {
        const ScopedHook<ProgressFactory> cancelling(setprogressfactory, [] { return std::make_unique<CancellingProgress>(); });
        const KeyIssueTable table = calculate(inventory());
        EXPECT_EQ(table.end, KeyIssueEnd::cancelled);
        EXPECT_EQ(table.grid.RowCount(), 1);
    }
    tm.setelement(2, 2, 0);   // G2 made by nothing: A is singular
    results->clear();
    trans->dimension();
    const KeyIssueTable table = calculate(inventory());
    EXPECT_EQ(table.end, KeyIssueEnd::nosolution);
    EXPECT_EQ(table.grid.RowCount(), 1);
}

// An entry no run can draw has no variance either: judged as the uncertainty analysis judges it,
// result by result, where the first-order terms took the square of its negative spread. A(2, 1)
// moves s2 alone, so g1 = 2 s1 + 4 s2 and not g2 = s1; the CO2 entry B(1, 1) reaches g1 alone.
// The CH4 result g2 (B(2, 1) sd 0.1: variance 0.01) stands beside either.
TEST_F(KeyIssue, AnEntryThatCannotBeDrawnIsRefusedWhereItReachesAndNowhereElse)
{
    intervention.set(2, 1, 1, 0.1F);
    struct Case {
        const char* entry;
        bool technology;
    };
    for (const Case c : {Case{"the technology coefficient of [G2] g2 in [P1] p1: its distribution N(-0.05)", true},
                         Case{"the intervention of [E1] e1 in [P1] p1: its distribution N(-0.2)", false}}) {
        SCOPED_TRACE(c.entry);
        technology.set(2, 1, 1, c.technology ? -0.05F : 0.05F);
        intervention.set(1, 1, 1, c.technology ? 0.2F : -0.2F);
        solve();
        try {
            calculate(inventory());
            ADD_FAILURE() << "no refusal";
        } catch (const EInvalidArgument& e) {
            EXPECT_EQ(std::string(e.what()), "The key issue analysis cannot take " + std::string(c.entry) +
                                                 " has a negative or undefined dispersion. Correct its uncertainty.");
        }
        KeyIssueChoice ch4 = inventory();
        ch4.item = 2;
        const KeyIssueTable table = calculate(ch4);
        EXPECT_EQ(table.end, KeyIssueEnd::done);
        EXPECT_NEAR(table.variance, 0.01, 1e-7);
    }
}

TEST(keyissuechart, ASliceForEachRowAndOtherForWhatTheClosingRowLeaves)
{
    GridData g(3, 3);
    const Rows rows{{"Flow", "Variance (kg^2)", "%"}, {"[E1] e1", "0.6", "60"}, {"All", "0.6", "60"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) g.Cells[c][r] = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
    const KeyIssueChart chart = keyissuechart(g);
    EXPECT_EQ(chart.values, (std::vector<float>{60, 40}));
    EXPECT_EQ(chart.labels, (std::vector<std::string>{"[E1]", "other"}));
}

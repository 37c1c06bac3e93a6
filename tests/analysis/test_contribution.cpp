// The contribution decomposition on the small hand-solved system: every value below is worked
// out by hand from A, B and Q in tests/analysis/analysisfixture.h.
#include "analysis/contribution.h"

#include "tests/analysis/analysisfixture.h"
#include "tests/toolkit/scopedhook.h"
#include "toolkit/progress.h"

#include <gtest/gtest.h>

namespace {

class Contribution : public ::testing::Test, public AnalysisProject {
protected:
    ContributionNames names()
    {
        ContributionNames n;
        n.facts = AnalysisProject::facts;
        n.stagecount = 2;
        return n;
    }

    ContributionTable table(int level, std::uint32_t item, Groupings g, std::uint32_t a = 1, int limit = 1)
    {
        ContributionChoice c;
        c.level = level;
        c.item = item;
        c.groupings = g;
        c.alternative = a;
        c.limit = limit;
        return decomposecontribution(c, names(), "kg");
    }

    static Groupings ticks(const char* letters) { return groupingsof(letters); }
};

// A progress window whose user presses Cancel as soon as it is asked.
class CancellingProgress : public ProgressReporter {
protected:
    void processmessages() override { requestcancel(); }
};

// A progress window whose user presses its Cancel, while it shows, once the first alternative
// is solved.
class CancelAfterFirstProgress : public ProgressReporter {
protected:
    void processmessages() override
    {
        if (state().visible && results->solvedalternative != 0) requestcancel();
    }
};

// A progress window that leaves, when it goes, where its Cancel and steps stood last.
class StepsKept : public ProgressReporter {
public:
    explicit StepsKept(ProgressReporter::State& last) : m_last(last) {}
    ~StepsKept() override { m_last = state(); }

private:
    ProgressReporter::State& m_last;
};

}  // namespace

TEST_F(Contribution, OneAlternativeSplitsEachLevelByTheTickedGroupings)
{
    stageof = {1, 2};
    solve(1);
    const Row value{"Value (kg)", "Contribution (%)"};
    const auto with = [&value](std::initializer_list<const char*> labels) {
        Row r(labels.begin(), labels.end());
        r.insert(r.end(), value.begin(), value.end());
        return r;
    };
    struct Case {
        int level;
        std::uint32_t item;
        const char* ticked;
        Rows rows;
    };
    const Case cases[] = {
        // Tab 1, the scaling factor of P2 by the economic flow demanded.
        {1, 2, "", {with({"Economic flow"}), {"[G1] g1", "0.5", "100"}, {"All", "0.5", "100"}}},
        // Tab 2, E1 by processes and by stages: 2 and 2 of 4.
        {2, 1, "P", {with({"Process"}), {"[P1] p1", "2", "50"}, {"[P2] p2", "2", "50"}, {"All", "4", "100"}}},
        {2, 1, "S", {with({"Stage"}), {"[S1] s1", "2", "50"}, {"[S2] s2", "2", "50"}, {"All", "4", "100"}}},
        // Tab 3, C1 = 29 by environmental flows, processes and economic flows.
        {3, 1, "V", {with({"Environmental flow"}), {"[E2] e2", "25", "86"}, {"[E1] e1", "4", "14"}, {"All", "29", "100"}}},
        {3, 1, "P", {with({"Process"}), {"[P1] p1", "27", "93"}, {"[P2] p2", "2", "7"}, {"All", "29", "100"}}},
        {3, 1, "E", {with({"Economic flow"}), {"[G1] g1", "29", "100"}, {"All", "29", "100"}}},
        {3, 1, "EPV",
         {with({"Economic flow", "Process", "Environmental flow"}),
          {"[G1] g1", "[P1] p1", "[E2] e2", "25", "86"},
          {"[G1] g1", "[P1] p1", "[E1] e1", "2", "7"},
          {"[G1] g1", "[P2] p2", "[E1] e1", "2", "7"},
          {"All", "All", "All", "29", "100"}}},
        // Tab 4, normalised by 10.
        {4, 1, "V", {with({"Environmental flow"}), {"[E2] e2", "2.5", "86"}, {"[E1] e1", "0.4", "14"}, {"All", "2.9", "100"}}},
        // Tab 5, weighted by 1; the heading of this table has always been spelt so.
        {5, 1, "VC",
         {with({"Environmetal flow", "Category"}),
          {"[E2] e2", "[C1] c1", "2.5", "86"},
          {"[E1] e1", "[C1] c1", "0.4", "14"},
          {"All", "All", "2.9", "100"}}},
        {5, 1, "SC",
         {with({"Stage", "Category"}), {"[S1] s1", "[C1] c1", "2.7", "93"}, {"[S2] s2", "[C1] c1", "0.2", "7"},
          {"All", "All", "2.9", "100"}}},
        // No grouping: the headings only.
        {3, 1, "", {value}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " " << c.ticked);
        const ContributionTable t = table(c.level, c.item, ticks(c.ticked));
        EXPECT_EQ(gridrows(t.grid), c.rows);
        EXPECT_EQ(t.datarows, static_cast<int>(c.rows.size()) - (c.rows.size() > 1 ? 2 : 1));
    }
}

TEST_F(Contribution, TheEconomicFlowsComeAlikeFromTheEnginesFactorsOrFromAWholeInverse)
{
    secondalternative();
    fm.setelement(2, 1, 2);   // alternative 1: G1 and two G2
    const Rows expected{{"Economic flow", "Value (kg)", "Contribution (%)"},
                        {"[G2] g2", "8", "67"}, {"[G1] g1", "4", "33"}, {"All", "12", "100"}};
    solve(1);
    ASSERT_TRUE(results->factors().factorised());
    EXPECT_EQ(gridrows(table(2, 1, ticks("E")).grid), expected);
    project.completeness = true;   // the whole inverse, by Gauss-Jordan: no factors kept
    project.inversionmethod = 2;
    solve(1);
    ASSERT_FALSE(results->factors().factorised());
    EXPECT_EQ(gridrows(table(2, 1, ticks("E")).grid), expected);
}

TEST_F(Contribution, ATotalOfZeroShowsTheHeadingsWithoutDividing)
{
    secondalternative();
    solve(2);   // one unit of G2: nothing of E2
    const ContributionTable t = table(2, 2, ticks("P"), 2);
    EXPECT_EQ(gridrows(t.grid), (Rows{{"Process", "Value (kg)", "Contribution (%)"}}));
    EXPECT_EQ(t.datarows, 0);
}

TEST_F(Contribution, OnlyTablesWithAProcessColumnOfferTheStructure)
{
    solve(1);
    EXPECT_TRUE(table(3, 1, ticks("P")).structure);
    EXPECT_TRUE(table(3, 1, ticks("EPV")).structure);
    EXPECT_FALSE(table(3, 1, ticks("S")).structure);
    EXPECT_FALSE(table(3, 1, ticks("V")).structure);
    EXPECT_FALSE(table(3, 1, ticks("P"), 0).structure);
}

TEST_F(Contribution, AllAlternativesWriteTheSameRowsForEveryAlternative)
{
    secondalternative();
    solve(0);
    const Row alternatives{"[A1] a1", "[A2] a2"};
    const auto with = [&alternatives](const char* label) {
        Row r{label};
        r.insert(r.end(), alternatives.begin(), alternatives.end());
        return r;
    };
    // Different reference flows get their cells in the same rows, labelled by economic flow.
    EXPECT_EQ(gridrows(table(2, 1, ticks("E"), 0).grid),
              (Rows{with("Economic flow"), {"[G1] g1", "100", "0"}, {"[G2] g2", "0", "100"}}));
    EXPECT_EQ(gridrows(table(2, 1, ticks("P"), 0).grid),
              (Rows{with("Process"), {"[P1] p1", "50", "0"}, {"[P2] p2", "50", "100"}}));
    EXPECT_EQ(gridrows(table(3, 1, ticks("V"), 0).grid),
              (Rows{with("Environmental flow"), {"[E1] e1", "14", "100"}, {"[E2] e2", "86", "0"}}));
    // A flow with no part in any alternative: every row reads 0 and goes.
    EXPECT_EQ(gridrows(table(2, 2, ticks("P"), 0).grid),
              (Rows{with("Process"), {"[P1] p1", "100", "0"}}));
    EXPECT_EQ(results->solvedalternative, 2U);   // the loop leaves the last alternative solved
}

TEST_F(Contribution, AllAlternativesOnTheNormalisationTabGiveZeroForACategoryWithoutNormalisationValue)
{
    secondalternative();
    in.familytotals = {0};
    solve(0);
    const ContributionTable t = table(4, 1, ticks("V"), 0);
    EXPECT_EQ(gridrows(t.grid), (Rows{{"Environmental flow", "[A1] a1", "[A2] a2"}}));
}

TEST_F(Contribution, TheCategoryTotalColumnShowsHowTheNormalisationTotalIsComposed)
{
    secondalternative();
    // Total set 1: E1 4, E2 0.24 per year, so the total of C1 is 4 + 25 x 0.24 = 10.
    in.totalset = 1;
    tot.setelement(1, 1, 4);
    tot.setelement(2, 1, 0.24);
    solve(0);
    ContributionChoice c;
    c.level = 4;
    c.alternative = 0;
    c.groupings = ticks("V");
    c.withtotals = true;
    const ContributionTable t = decomposecontribution(c, names(), "year");
    EXPECT_EQ(gridrows(t.grid), (Rows{{"Environmental flow", "[A1] a1", "[A2] a2", "Category total"},
                                      {"[E1] e1", "14", "100", "40"},
                                      {"[E2] e2", "86", "0", "60"}}));
}

TEST_F(Contribution, ACategoryWithoutNormalisationValueIsNotListedOnTheWeightingTab)
{
    in.categories = 2;
    cm.setelement(2, 1, 1);
    in.categoryselected = {1, 1};
    in.familytotals = {10, 0};
    in.familyweights = {1, 1};
    solve(1);
    EXPECT_EQ(gridrows(table(5, 1, ticks("C")).grid),
              (Rows{{"Category", "Value (kg)", "Contribution (%)"}, {"[C1] c1", "2.9", "100"}, {"All", "2.9", "100"}}));
}

TEST_F(Contribution, CancelStopsTheAllAlternativesLoopAndKeepsTheColumnsDone)
{
    secondalternative();
    solve(0);
    const ScopedHook<ProgressFactory> cancelling(setprogressfactory, [] { return std::make_unique<CancellingProgress>(); });
    const ContributionTable t = table(2, 1, ticks("P"), 0);
    EXPECT_FALSE(t.complete);
    EXPECT_EQ(gridrows(t.grid), (Rows{{"Process", "[A1] a1", "[A2] a2"}, {"[P1] p1", "50", ""}, {"[P2] p2", "50", ""}}));
}

// The loop's first solve inverts the system (the results were cleared): the inversion took the
// task's Cancel away, and the user could not stop the loop after it.
TEST_F(Contribution, CancelPressedAfterTheFirstInversionStopsTheAllAlternativesLoop)
{
    secondalternative();
    solve(0);
    results->clear();
    const ScopedHook<ProgressFactory> cancelling(setprogressfactory,
                                                 [] { return std::make_unique<CancelAfterFirstProgress>(); });
    const ContributionTable t = table(2, 1, ticks("P"), 0);
    EXPECT_FALSE(t.complete);
    EXPECT_EQ(gridrows(t.grid), (Rows{{"Process", "[A1] a1", "[A2] a2"}, {"[P1] p1", "50", ""}, {"[P2] p2", "50", ""}}));
}

// The loop counts one step per alternative. Its first solve inverts the system with steps of
// its own; the window comes back with the loop's bar shown, its count and its position: after
// two alternatives 2 of 2, 100 %.
TEST_F(Contribution, TheAllAlternativesLoopKeepsItsStepsThroughTheFirstInversion)
{
    secondalternative();
    solve(0);
    results->clear();
    ProgressReporter::State last;
    const ScopedHook<ProgressFactory> kept(setprogressfactory, [&last] { return std::make_unique<StepsKept>(last); });
    ASSERT_TRUE(table(2, 1, ticks("P"), 0).complete);
    EXPECT_TRUE(last.stepsvisible);
    EXPECT_EQ(last.stepcount, 2U);
    EXPECT_EQ(last.stepsdone, 2U);
    EXPECT_EQ(last.position, 2);
    EXPECT_EQ(last.percent, "100%");
}

// Regression: under a limit the closing row "All" held the kept rows only (27, 93 %) while its
// name says the whole: P1 27 and P2 2 of the 29 kg of category 1.
TEST_F(Contribution, TheClosingRowIsTheWholeAlsoWhereTheLimitLeavesRowsOut)
{
    solve(1);
    for (const int limit : {0, 10, 95}) {
        SCOPED_TRACE(limit);
        const ContributionTable t = table(3, 1, ticks("P"), 1, limit);
        Rows expected{{"Process", "Value (kg)", "Contribution (%)"}, {"[P1] p1", "27", "93"}, {"[P2] p2", "2", "7"}};
        if (limit >= 10) expected.pop_back();
        if (limit >= 95) expected.pop_back();
        if (limit < 95) expected.push_back({"All", "29", "100"});   // nothing kept: the headings alone
        EXPECT_EQ(gridrows(t.grid), expected);
    }
}

TEST_F(Contribution, TheChartIsAPieWithTheRestAsOtherOrStackedBarsOfTheAlternatives)
{
    secondalternative();
    solve(1);
    // P2's 7 % is suppressed at 10 %: the pie gets a slice "other" of 7.
    const ContributionTable one = table(3, 1, ticks("P"), 1, 10);
    const ContributionChart pie = contributionchart(one.grid, one.labelcolumns, false, one.keptpercent);
    EXPECT_TRUE(pie.pie);
    EXPECT_EQ(pie.values, (std::vector<float>{93, 7}));
    EXPECT_EQ(pie.labels, (std::vector<std::string>{"[P1]", "other"}));

    const ContributionTable all = table(3, 1, ticks("PV"), 0);
    const ContributionChart bars = contributionchart(all.grid, all.labelcolumns, true, 0);
    EXPECT_FALSE(bars.pie);
    EXPECT_EQ(bars.labels, (std::vector<std::string>{"[P1] [E1]", "[P1] [E2]", "[P2] [E1]"}));
    EXPECT_EQ(bars.parts, (std::vector<std::vector<float>>{{7, 0}, {86, 0}, {7, 100}}));
}

// The alternative's own flows count, not the rows its demand reaches: a third flow that is cut
// off has no row, and still makes two reference flows.
TEST_F(Contribution, ReferenceFlowsAreTheAlternativesFlowsNotTheRowsOfItsDemand)
{
    lists(3, 2, 2, 1);
    in.flowcutoff = {1, 1, 0};
    fm.setelement(3, 1, 2);
    solve();
    Tnumvector f;
    trans->demandof(1, f);
    std::uint32_t rows = 0;
    for (std::uint32_t r = 1; r <= f.length; ++r) rows += f.isnonzero(r) ? 1 : 0;
    ASSERT_EQ(rows, 1U);   // G3 has no row
    EXPECT_EQ(referenceflowcount(1), 2U);
    EXPECT_EQ(referenceflowcount(0), 0U);
}

TEST(groupingstate, TheBoxesFollowTheAlternativeTheReferenceFlowsTheStagesAndTheFamily)
{
    Groupings processes;
    processes.processes = true;
    Groupings flows;
    flows.envflows = true;
    struct Case {
        int level;
        Groupings ticked;
        std::uint32_t alternative, referenceflows, stages;
        bool totalset;
        bool economic, stage, totals;
    };
    const Case cases[] = {
        {2, processes, 1, 1, 2, true, false, true, false},   // one reference flow
        {2, processes, 1, 2, 2, true, true, true, false},
        {2, processes, 0, 1, 1, true, true, false, false},   // all alternatives; one stage
        {2, flows, 0, 1, 3, true, true, false, false},       // Stages wants Processes
        {4, flows, 0, 1, 3, true, true, false, true},
        {4, flows, 1, 2, 3, true, true, false, false},       // a single alternative
        {4, processes, 0, 1, 3, true, true, true, false},    // Processes ticked
        {4, flows, 0, 1, 3, false, true, false, false},      // no total set
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " alternative " << c.alternative);
        const GroupingState s = groupingstate(c.level, c.ticked, c.alternative, c.referenceflows, c.stages, c.totalset);
        EXPECT_EQ(s.economicflows, c.economic);
        EXPECT_EQ(s.stages, c.stage);
        EXPECT_EQ(s.withtotals, c.totals);
    }
}

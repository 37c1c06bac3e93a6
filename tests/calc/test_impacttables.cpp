// The tables of the impact assessment results window on the hand-computed chain system.
#include "calc/impacttables.h"

#include "tests/calc/resultfixture.h"

#include <gtest/gtest.h>

namespace {

class ImpactTables : public ResultFixture {};

TEST_F(ImpactTables, ClassificationListsTheFlowsOfEachEntry)
{
    chain();
    lists(3, 4, 2);
    tm.setelement(3, 2, -0.2);   // G3, cut off by the user
    in.flowcutoff = {1, 1, 0};
    solve();   // g = (2.5, 1.5, -1, 0); C1 covers E1 and E2, C2 covers E1
    // Comes after solve because it needs the scaling factors: P2 runs at 0.5, so its -0.2 of G3
    // becomes the -0.1 that entry 5 lists below.
    results->computecutoffflows();
    EXPECT_EQ(classificationentries(source()),
              (Cells{"[C1] c1", "[C2] c2", "Flows without characterisation factors", "Flows without normalisation totals",
                     "Flows not followed"}));
    struct Case {
        std::int32_t entry;
        Cells labels;
    };
    const Case cases[] = {{1, {"[E1]", "[E2]"}},
                          {2, {"[E1]"}},
                          {3, {"[E3]"}},   // E4 has no factor either, but is absent
                          {4, {}},         // the family normalises by its own values
                          {5, {"[G3]"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        ClassificationFilter filter;
        filter.entry = c.entry;
        EXPECT_EQ(labels(build_classification_table(source(), filter)), c.labels);
    }
    // A fresh filter starts at the first category: E2 in row 2 shows it, as C2 covers E1 only.
    ClassificationFilter filter;
    GridData g = build_classification_table(source(), filter);
    EXPECT_EQ(row(g, 0), (Cells{"Label", "Environmental flow", "Value", "Unit"}));
    EXPECT_EQ(row(g, 2), (Cells{"[E2]", "e2", "1.5", "kg"}));
    filter.entry = 5;
    g = build_classification_table(source(), filter);
    EXPECT_EQ(row(g, 0), (Cells{"Label", "Economic flow", "Value", "Unit"}));
    EXPECT_EQ(row(g, 1), (Cells{"[G3]", "g3", "-0.1", "kg"}));
    filter.entry = 3;
    filter.absent = true;
    EXPECT_EQ(labels(build_classification_table(source(), filter)), (Cells{"[E3]", "[E4]"}));
}

TEST_F(ImpactTables, FlowsWithoutNormalisationTotalsNeedATotalSet)
{
    chain();
    tot.setelement(1, 1, 5);
    in.totalset = 1;
    solve();
    ClassificationFilter filter;
    // The special entries follow the categories in the list, so the constant is shifted by the two
    // categories of the chain.
    filter.entry = 2 + withouttotalsentry;
    filter.absent = true;   // E4 has no total, but nothing flows: not listed
    EXPECT_EQ(labels(build_classification_table(source(), filter)), (Cells{"[E2]", "[E3]"}));
}

TEST_F(ImpactTables, CharacterisationNormalisationAndWeightingRows)
{
    chain();
    solve();
    EXPECT_EQ(row(build_characterisation_table(source()), 1), (Cells{"[C1]", "c1", "5.5", "kg"}));
    EXPECT_EQ(row(build_characterisation_table(source()), 2), (Cells{"[C2]", "c2", "1.25", "kg"}));

    // The second argument picks the time unit, 1 for year and 2 for day; C1 gives 5.5 / 10 = 0.55.
    GridData n = build_normalisation_table(source(), 1);
    EXPECT_EQ(row(n, 0), (Cells{"Label", "Category", "Value", "Unit"}));
    EXPECT_EQ(row(n, 1), (Cells{"[C1]", "c1", "0.55", "year"}));
    EXPECT_EQ(row(n, 2), (Cells{"[C2]", "c2", "0.313", "year"}));   // 1.25 / 4, the half away from zero
    n = build_normalisation_table(source(), 2);
    EXPECT_EQ(row(n, 1), (Cells{"[C1]", "c1", "201", "day"}));   // 0.55 x 365

    const GridData w = build_weighting_table(source(), {false, "Pt", 2});
    EXPECT_EQ(row(w, 0), (Cells{"Label", "Name", "Value", "Unit"}));
    EXPECT_EQ(row(w, 1), (Cells{"", "Weighted index", "429", "Pt*day"}));   // (0.55 + 2 x 0.3125) x 365
    // 1.175 x 8760 = 10293, shown in three digits.
    EXPECT_EQ(build_weighting_table(source(), {false, "-", 3}).Cells[2][1], "1.03E4");   // x 8760
    EXPECT_EQ(weightingunittext({false, "-", 3}), "hour");
    EXPECT_EQ(weightingunittext({true, "Pt", 3}), "Pt");
}

TEST_F(ImpactTables, CategoryWithoutNormalisationValueIsUndefinedAndGetsNoBar)
{
    chain();
    // With a total of 0 there is nothing to divide the 1.25 of C2 by, while C1 keeps its 0.55.
    in.familytotals = {10, 0};
    solve();
    const GridData n = build_normalisation_table(source(), 1);
    EXPECT_EQ(row(n, 2), (Cells{"[C2]", "c2", "undefined", ""}));

    // C2 comes first and keeps its place with height 0 and an empty label, so the bars stay in
    // step with the grid rows; C1 follows with 0.55 x 365, not rounded to 201 as in the grid.
    const GraphData g = normalisationgraph(source(), 2, {2, 1});   // the grid's row order
    ASSERT_EQ(g.values.size(), 2u);
    EXPECT_EQ(g.values[0], 0.0F);
    EXPECT_FLOAT_EQ(g.values[1], 200.75F);
    EXPECT_EQ(g.labels, (Cells{"", "[C1]"}));
    EXPECT_EQ(g.range.lower, 0.0F);
    EXPECT_FLOAT_EQ(g.range.upper, 200.75F);
}

TEST_F(ImpactTables, InformationNamesTheSolvedAlternative)
{
    chain();
    solve();
    EXPECT_EQ(impactinformationlines(source(), 3),
              (Cells{"Number of categories: 3", "Number of selected categories: 2", "Number of environmental flows: 4",
                     "Impact assessment status: solved", "Alternative solved: [A1] a1"}));
    // With alternative 0 no name is left to show, so the last line says none.
    solve(0);
    EXPECT_EQ(impactinformationlines(source(), 3).back(), "Alternative solved: none");
}

}  // namespace

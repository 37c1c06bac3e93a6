// The result views on the chain project, solved for one kg steel (s = (1, 2)): the whole system,
// one column and one stage; amounts worked out by hand from A s and B s.
#include "editors/itemeditorresults.h"

#include "calc/results.h"
#include "calc/trans.h"
#include "tests/editors/editorproject.h"

#include <gtest/gtest.h>

namespace {

using editortest::Cells;
using editortest::labels;
using editortest::row;

struct ResultViews : ::testing::Test {
    ChainProject project;
    FlowPageStyle style;

    void SetUp() override
    {
        projectdata->financialeconomicflows = true;
        style = flowpagestyle(true);
        project.solve();
    }

    GridData page(char kind, std::int32_t selection, FlowPage p) const
    {
        return build_result_page(*trans, *results, resultamounts(*trans, *results, kind, selection), kind, p, style);
    }
};

TEST_F(ResultViews, AllColumnsShowSupplyAndInventory)
{
    // Supply: steel 1, electricity -2 + 1 x 2 = 0 (not listed); the water cancels in the inventory.
    EXPECT_EQ(page('2', 0, FlowPage::inflows).RowCount(), 1);   // headings only, no closing row
    const GridData out = page('2', 0, FlowPage::outflows);
    ASSERT_EQ(out.RowCount(), 3);
    EXPECT_EQ(row(out, 1), (Cells{"[G1]", "steel", "1", "kg", "5"}));
    EXPECT_EQ(row(out, 2), (Cells{"", "All outflows", "", "", "5"}));
    EXPECT_EQ(row(page('2', 0, FlowPage::resources), 1), (Cells{"[E2]", "iron ore", "1", "kg"}));
    const GridData emissions = page('3', 0, FlowPage::emissions);
    EXPECT_EQ(labels(emissions), (Cells{"[E1]", "[E3]"}));
    EXPECT_EQ(row(emissions, 1), (Cells{"[E1]", "carbon dioxide", "3", "kg"}));
    EXPECT_EQ(emissions.Cells[2][2], "0.02");
}

TEST_F(ResultViews, OneColumnShowsItsEntriesTimesItsScalingFactor)
{
    const GridData in = page('2', 1, FlowPage::inflows);
    ASSERT_EQ(in.RowCount(), 3);
    EXPECT_EQ(row(in, 1), (Cells{"[G2]", "electricity", "2", "kWh", "0.2"}));   // 0.1 EUR x 2 kWh
    EXPECT_EQ(row(in, 2), (Cells{"", "All inflows", "", "", "0.2"}));
    EXPECT_EQ(labels(page('2', 1, FlowPage::emissions)), (Cells{"[E1]", "[E4]"}));
    // Column 2 runs twice: 2 kWh out, 2 x 0.5 kg carbon dioxide, 2 x 0.5 m3 water taken.
    EXPECT_EQ(row(page('2', 2, FlowPage::outflows), 1), (Cells{"[G2]", "electricity", "2", "kWh", "0.2"}));
    EXPECT_EQ(row(page('2', 2, FlowPage::emissions), 1), (Cells{"[E1]", "carbon dioxide", "1", "kg"}));
    EXPECT_EQ(row(page('2', 2, FlowPage::resources), 1), (Cells{"[E4]", "water", "1", "m3"}));
}

TEST_F(ResultViews, OneStageSumsItsColumns)
{
    EXPECT_EQ(labels(page('3', 2, FlowPage::inflows)), (Cells{"[G2]", ""}));   // stage "production": P1
    for (const FlowPage p : flowpages) EXPECT_EQ(page('3', 1, p).RowCount(), 1);   // no column in stage "-"

    processes->items[1].stage = 2;   // both in "production": electricity and water cancel exactly
    EXPECT_EQ(labels(page('3', 2, FlowPage::inflows)), Cells{});
    EXPECT_EQ(labels(page('3', 2, FlowPage::outflows)), (Cells{"[G1]", ""}));
    EXPECT_EQ(labels(page('3', 2, FlowPage::emissions)), (Cells{"[E1]", "[E3]"}));
    EXPECT_EQ(labels(page('3', 2, FlowPage::resources)), (Cells{"[E2]"}));
}

TEST_F(ResultViews, CharacterisationViewsListTheSelectedCategories)
{
    // climate change: 3 kg carbon dioxide + 25 x 0.02 kg methane; resource depletion: 1 x -1 kg ore.
    EXPECT_EQ(row(page('5', 0, FlowPage::emissions), 1), (Cells{"[C1]", "climate change", "3.5", "kg CO2 eq"}));
    EXPECT_EQ(row(page('6', 0, FlowPage::resources), 1), (Cells{"[C2]", "resource depletion", "1", "-"}));
    // Column 2's share: 1 kg carbon dioxide and 0.02 kg methane.
    EXPECT_EQ(page('5', 2, FlowPage::emissions).Cells[2][1], "1.5");
    EXPECT_EQ(page('5', 2, FlowPage::resources).RowCount(), 1);
}

TEST_F(ResultViews, CaptionsCountTheListedRows)
{
    ItemEditorPosition p;
    p.kind = '2';
    const auto captions = [&](std::int32_t selection) {
        return buildresultitempart(p, resultamounts(*trans, *results, p.kind, selection), true).pagecaptions;
    };
    EXPECT_EQ(captions(0), (std::array<std::string, 4>{"Economic &inflows", "Economic &outflows (1)",
                                                       "Environmental &resources (1)", "Environmental e&missions (2)"}));
    EXPECT_EQ(captions(1), (std::array<std::string, 4>{"Economic &inflows (1)", "Economic &outflows (1)",
                                                       "Environmental &resources (1)", "Environmental e&missions (2)"}));
    p.kind = '5';
    EXPECT_EQ(captions(0)[3], "Environmental e&missions (1)");   // categories with a positive result
    EXPECT_EQ(captions(1)[1], "Economic &outflows");             // one column counts nothing here
}

}  // namespace

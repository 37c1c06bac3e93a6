// The flow pages of the item editor on the steel project: per kind the columns, the rows of the
// page's sign as magnitudes, units, uncertainty, costs and comments; and the Cut off box.
#include "editors/itemeditorpages.h"

#include "tests/editors/editorproject.h"

#include <gtest/gtest.h>

namespace {

using editortest::Cells;
using editortest::labels;
using editortest::row;

struct FlowPages : ::testing::Test {
    EditorProject project;
    // This initialiser runs after project has been constructed, because the member is declared
    // second. Both switches are set before flowpagestyle is called, so the style is made with
    // costs on economic and environmental flows.
    FlowPageStyle style = [] {
        projectdata->financialeconomicflows = true;
        projectdata->financialenvironmentalflows = true;
        return flowpagestyle(true);
    }();
};

TEST_F(FlowPages, ColumnsFollowPageKindAndDetails)
{
    struct Case { char kind; FlowPage page; bool details, codes; Cells headings; };
    // Headings are compared as a whole list, so their order counts too. Without details a process
    // page drops the uncertainty, costs and meta-information, while the codes depend on a switch
    // of their own. Alternatives have no uncertainty column even with details.
    const Case cases[] = {
        {'P', FlowPage::inflows, true, false,
         {"Label", "Name", "Value", "Unit", "Uncertainty", "Value (EUR)", "Meta-information"}},
        // The outflow page puts the costs before the uncertainty.
        {'P', FlowPage::outflows, true, false,
         {"Label", "Name", "Value", "Unit", "Value (EUR)", "Uncertainty", "Meta-information"}},
        {'P', FlowPage::inflows, false, true, {"Label", "Name", "Code", "Value", "Unit"}},
        {'A', FlowPage::inflows, true, false, {"Label", "Name", "Value", "Unit", "Value (EUR)"}},
        {'I', FlowPage::outflows, true, false, {"Label", "Name", "Value", "Unit", "Value (EUR)", "Uncertainty"}},
        {'C', FlowPage::emissions, true, false,
         {"Label", "Name", "Value", "Unit", "Uncertainty", "Value (EUR)", "Meta-information"}},
        {'T', FlowPage::resources, true, false, {"Label", "Name", "Value", "Unit", "Uncertainty", "Value (EUR)"}},
        {'2', FlowPage::inflows, true, false, {"Label", "Name", "Value", "Unit", "Value (EUR)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.kind) + " page " + std::to_string(at(c.page)));
        // Each row works on its own copy, so the details and codes of one case do not carry over
        // to the next.
        FlowPageStyle s = style;
        s.details = c.details;
        s.includecodes = c.codes;
        EXPECT_EQ(flowpagecolumns(c.kind, c.page, s), c.headings);
    }
}

TEST_F(FlowPages, ProcessInflowsShowMagnitudesFlowsFirstThenIndustries)
{
    const GridData g = build_flow_page('P', 1, FlowPage::inflows, style);
    // One heading row and four entries.
    ASSERT_EQ(g.RowCount(), 5);
    // The costs are the amount times the price: 2 kWh at 0.1 gives 0.2.
    EXPECT_EQ(row(g, 1), (Cells{"[G2]", "electricity", "2", "kWh", "L(1.2)", "0.2", "(1,2,1,1,1,1) grid mix"}));
    EXPECT_EQ(row(g, 2), (Cells{"[G3]", "natural gas", "3", "MJ", "-", "0", ""}));
    EXPECT_EQ(row(g, 3), (Cells{"[G6]", "coal", "1", "kg", "-", "0.2", ""}));
    // The industry row is costed in the same way, 0.2 kWh at a price of 1, and follows the
    // economic flows even though its index is lower than theirs.
    EXPECT_EQ(row(g, 4), (Cells{"[I1]", "power sector", "0.2", "kWh", "-", "0.2", ""}));
    EXPECT_EQ(g.FixedCols, 1);
    EXPECT_TRUE(g.RowSelect);
    EXPECT_EQ(g.colwidth(1), 200);
}

TEST_F(FlowPages, OutflowsAndEnvironmentalPagesKeepTheirSign)
{
    // The goods and wastes that leave the process share this page, with the letter in the label
    // telling them apart.
    EXPECT_EQ(labels(build_flow_page('P', 1, FlowPage::outflows, style)), (Cells{"[G1]", "[W4]"}));
    const GridData resources = build_flow_page('P', 1, FlowPage::resources, style);
    EXPECT_EQ(row(resources, 1), (Cells{"[E2]", "iron ore", "1.5", "kg", "-", "0", ""}));
    const GridData emissions = build_flow_page('P', 1, FlowPage::emissions, style);
    EXPECT_EQ(row(emissions, 1), (Cells{"[E1]", "carbon dioxide", "2", "kg", "-", "0", ""}));
    const GridData climate = build_flow_page('C', 1, FlowPage::emissions, style);
    // A characterisation factor is shown per unit of its flow: the category's unit, a slash and
    // the flow's unit. The costs cell is present but empty, because a factor has no price.
    EXPECT_EQ(row(climate, 2), (Cells{"[E3]", "methane", "25", "kg CO2 eq/kg", "-", "", ""}));
    EXPECT_EQ(labels(build_flow_page('C', 2, FlowPage::resources, style)), (Cells{"[E2]"}));
    // The only entry of category 2 is on the resources page, so this one is empty. Together the
    // two checks show that an entry is listed on one side only.
    EXPECT_EQ(labels(build_flow_page('C', 2, FlowPage::emissions, style)), Cells{});
    EXPECT_EQ(row(build_flow_page('T', 1, FlowPage::emissions, style), 1),
              (Cells{"[E1]", "carbon dioxide", "5E12", "kg/yr", "-", ""}));
    // The row has five cells instead of seven, since an alternative's page has neither uncertainty
    // nor meta-information.
    EXPECT_EQ(row(build_flow_page('A', 2, FlowPage::inflows, style), 1), (Cells{"[W4]", "scrap", "1", "kg", "0"}));
}

TEST_F(FlowPages, IndustryTableEntriesStandAsStoredOnTheInflowPage)
{
    // Mining delivers 0.05 kg per kWh of the power sector: a positive coefficient, not negated.
    const GridData g = build_flow_page('I', 1, FlowPage::inflows, style);
    ASSERT_EQ(g.RowCount(), 3);
    // Both amounts are per kWh delivered, and so are the costs: 100 kg of coal at 0.2 gives 20,
    // and 0.05 kg from mining at 1 gives 0.05.
    EXPECT_EQ(row(g, 1), (Cells{"[G6]", "coal", "100", "kg/kWh", "-", "20"}));
    EXPECT_EQ(row(g, 2), (Cells{"[I2]", "mining", "0.05", "kg/kWh", "-", "0.05"}));
    // The industry's own product is found on the outflow page and is not repeated among the
    // inflows.
    EXPECT_EQ(labels(build_flow_page('I', 1, FlowPage::outflows, style)), (Cells{"[G2]"}));
}

TEST_F(FlowPages, AnEmptyPageHoldsItsHeadingsOnly)
{
    // Process 3 has no inflows. The grid still keeps its heading row, so it is never without rows,
    // and it is disabled because there is nothing to select.
    const GridData g = build_flow_page('P', 3, FlowPage::inflows, style);
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_EQ(g.Cells[0][0], "Label");
    EXPECT_FALSE(g.Enabled);
}

TEST_F(FlowPages, CutOffBoxOnlyForProcessesAndFlowsThatCanBeCut)
{
    // items[2] is flow G3. The value 0 marks it as cut off, which is what makes its box checked
    // below.
    economicflows->items[2].cutoff = 0;   // natural gas, cut off by the user
    struct Case { char kind, label; std::int32_t flow; bool automatic, allowed; CutOffBox box; };
    // Each box reads as enabled, then checked. Coal shows the effect of the automatic cut-off:
    // with it on, the box is disabled because the program decides; with it off, the user may tick
    // it.
    const Case cases[] = {
        {'P', 'G', 2, true, true, {true, false}},     // electricity has a producer
        {'P', 'G', 3, true, true, {true, true}},      // checked: cut off by the user
        {'P', 'G', 6, true, true, {false, false}},    // coal has no producer: cut off automatically
        {'P', 'G', 6, false, true, {true, false}},
        {'P', 'G', 2, true, false, {false, false}},   // the item may not change
        {'A', 'G', 2, true, true, {false, false}},
        {'P', 'I', 1, true, true, {false, false}},
        {'P', ' ', 0, true, true, {false, false}},    // no row selected
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.kind) + c.label + std::to_string(c.flow));
        // Set anew for each row, because coal appears once with the automatic cut-off and once
        // without it.
        projectdata->automaticcutoff = c.automatic;
        const CutOffBox box = cutoffbox(c.kind, c.label, c.flow, c.allowed);
        EXPECT_EQ(box.enabled, c.box.enabled);
        EXPECT_EQ(box.checked, c.box.checked);
    }
}

}  // namespace

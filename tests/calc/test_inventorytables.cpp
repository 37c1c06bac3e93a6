// The tables of the inventory results window on the hand-computed chain system.
#include "calc/inventorytables.h"

#include "tests/calc/resultfixture.h"
#include "toolkit/numtext.h"

#include <gtest/gtest.h>

namespace {

class InventoryTables : public ResultFixture {};

// The chain with a third process for G3 that nobody asks for, and a demand of one G1 and
// minus one G2: s = (1, -0.5, 0).
void signs(CalcProject& f)
{
    f.lists(3, 4, 3);
    f.tm.setelement(3, 3, 1);
    f.fm.setelement(2, 1, -1);
}

TEST_F(InventoryTables, ScalingFactorsGiveLabelNameValueAndUnitPerColumn)
{
    chain();
    solve();
    const GridData g = build_scaling_table(source(), {});
    EXPECT_EQ(row(g, 0), (Cells{"Label", "Process", "Value", "Unit"}));
    EXPECT_EQ(row(g, 1), (Cells{"[P1]", "p1", "1", "kg"}));
    EXPECT_EQ(row(g, 2), (Cells{"[P2]", "p2", "0.5", "kg"}));
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.FixedRows, 1);
    EXPECT_EQ(g.colwidth(0), 40);
    EXPECT_EQ(g.colwidth(1), 200);

    style.separatecolumns = true;
    names[{'P', 2}] = facts('P', 2);
    names[{'P', 2}].regionname = "Europe";
    const GridData separate = build_scaling_table(source(), {});
    EXPECT_EQ(row(separate, 0), (Cells{"Label", "Name", "Region", "Value", "Unit"}));
    EXPECT_EQ(row(separate, 2), (Cells{"[P2]", "p2", "Europe", "0.5", "kg"}));
}

TEST_F(InventoryTables, FullNameHeadingFollowsTheBlocksInUse)
{
    struct Case {
        bool a11, a22;
        const char* columns;
        const char* rows;
    };
    const Case cases[] = {{true, true, "Process/Industry", "Economic flow/Industry"},
                          {true, false, "Process", "Economic flow"},
                          {false, true, "Industry", "Industry"},
                          {false, false, "", ""}};
    for (const Case& c : cases) {
        in.blockA11 = c.a11;
        in.blockA22 = c.a22;
        EXPECT_EQ(columnsheading(*trans), c.columns);
        EXPECT_EQ(rowsheading(*trans), c.rows);
    }
}

TEST_F(InventoryTables, PositiveAvoidedAndSleepingChooseColumnsBySign)
{
    chain();
    signs(*this);
    solve();
    struct Case {
        bool positive, avoided, sleeping;
        Cells labels;
    };
    const Case cases[] = {{true, true, false, {"[P1]", "[P2]"}},   // no column with s = 0
                          {true, false, false, {"[P1]"}},
                          {false, true, false, {"[P2]"}},
                          {false, false, true, {"[P3]"}},
                          {false, false, false, {}}};
    for (const Case& c : cases) {
        ColumnFilter filter;
        filter.positive = c.positive;
        filter.avoided = c.avoided;
        filter.sleeping = c.sleeping;
        const GridData g = build_scaling_table(source(), filter);
        EXPECT_EQ(labels(g), c.labels);
    }
    EXPECT_EQ(build_scaling_table(source(), {}).Cells[2][2], "-0.5");
}

TEST_F(InventoryTables, StageAndRegionFiltersKeepTheColumnsOfThatItem)
{
    chain();
    solve();
    names[{'P', 2}] = facts('P', 2);
    names[{'P', 2}].stage = 3;
    names[{'P', 2}].region = 4;
    ColumnFilter filter;
    filter.stage = 3;
    EXPECT_EQ(labels(build_scaling_table(source(), filter)), Cells{"[P2]"});
    filter = {};
    filter.region = 1;
    EXPECT_EQ(labels(build_scaling_table(source(), filter)), Cells{"[P1]"});
}

TEST_F(InventoryTables, ResourcesEmissionsAndAbsentChooseFlowsBySign)
{
    chain();
    solve();   // g = (2.5, 1.5, -1, 0)
    struct Case {
        bool resources, emissions, absent;
        Cells labels;
    };
    const Case cases[] = {{true, true, false, {"[E1]", "[E2]", "[E3]"}},
                          {true, false, false, {"[E3]"}},
                          {false, true, false, {"[E1]", "[E2]"}},
                          {false, false, true, {"[E4]"}}};
    for (const Case& c : cases) {
        InventoryFilter filter;
        filter.resources = c.resources;
        filter.emissions = c.emissions;
        filter.absent = c.absent;
        EXPECT_EQ(labels(build_inventory_table(source(), filter)), c.labels);
    }
    const GridData g = build_inventory_table(source(), {});
    EXPECT_EQ(row(g, 0), (Cells{"Label", "Environmental flow", "Value", "Unit"}));
    EXPECT_EQ(row(g, 1), (Cells{"[E1]", "e1", "2.5", "kg"}));
    EXPECT_EQ(row(g, 3), (Cells{"[E3]", "e3", "-1", "kg"}));
}

TEST_F(InventoryTables, AggregatedCompartmentsAndRegionsSumFlowsOfOneName)
{
    chain();
    solve();
    // E1 and E2: the same name, region and unit in two compartments; E3 in another region.
    const auto flow = [this](std::int32_t i, const char* name, std::int32_t comp, const char* compname,
                             std::int32_t region, const char* regionname) {
        ItemFacts f = facts('E', i);
        f.name = name;
        f.fullname = std::string(name) + " (" + compname + ", " + regionname + ")";
        f.compartment = comp;
        f.compartmentname = compname;
        f.region = region;
        f.regionname = regionname;
        names[{'E', i}] = f;
    };
    flow(1, "CO2", 2, "air", 2, "NL");
    flow(2, "CO2", 3, "water", 2, "NL");
    flow(3, "CO2", 2, "air", 3, "BE");
    flow(4, "lead", 2, "air", 2, "NL");

    InventoryFilter filter;
    filter.compartment = aggregated;
    GridData g = build_inventory_table(source(), filter);
    EXPECT_EQ(row(g, 1), (Cells{"-", "CO2 [NL]", "4", "kg"}));   // 2.5 + 1.5
    EXPECT_EQ(row(g, 2), (Cells{"-", "CO2 [BE]", "-1", "kg"}));
    EXPECT_EQ(g.RowCount(), 3);   // lead is absent

    filter.compartment = 2;
    filter.region = aggregated;
    style.separatecolumns = true;
    g = build_inventory_table(source(), filter);
    EXPECT_EQ(row(g, 0), (Cells{"Label", "Name", "Compartment", "Region", "Value", "Unit"}));
    EXPECT_EQ(row(g, 1), (Cells{"-", "CO2", "air", "aggregated", "1.5", "kg"}));   // 2.5 - 1
    EXPECT_EQ(g.RowCount(), 2);

    filter.compartment = aggregated;
    style.separatecolumns = false;
    g = build_inventory_table(source(), filter);
    EXPECT_EQ(labels(g), Cells{"-"});
    EXPECT_EQ(row(g, 1), (Cells{"-", "CO2", "3", "kg"}));
}

TEST_F(InventoryTables, NormalizedDividesByTheFlowTotalOrSaysUndefined)
{
    chain();
    tot.setelement(1, 1, 5);
    tot.setelement(3, 1, 4);
    in.totalset = 1;
    solve();
    InventoryFilter filter;
    filter.normalized = true;
    filter.timeunitword = "day";
    const GridData g = build_inventory_table(source(), filter);
    EXPECT_EQ(row(g, 1), (Cells{"[E1]", "e1", "0.5", "day"}));
    EXPECT_EQ(row(g, 2), (Cells{"[E2]", "e2", "undefined", "day"}));
    EXPECT_EQ(row(g, 3), (Cells{"[E3]", "e3", "-0.25", "day"}));
}

TEST_F(InventoryTables, CutOffFlowsListTheScaledAmountsOutsideTheSystem)
{
    chain();
    lists(3, 4, 2);
    tm.setelement(3, 2, -0.2);   // P2 takes 0.2 of G3, which the user cut off
    in.flowcutoff = {1, 1, 0};
    solve();
    results->computecutoffflows();
    EconomicFlowsFilter filter;
    GridData g = build_economicflows_table(source(), filter);
    EXPECT_EQ(row(g, 0), (Cells{"Label", "Economic flow", "Value", "Unit"}));
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(row(g, 1), (Cells{"[G3]", "g3", "-0.1", "kg"}));
    filter.negative = false;
    EXPECT_EQ(build_economicflows_table(source(), filter).RowCount(), 1);
}

TEST_F(InventoryTables, DiscrepancyOfAnExactSolutionIsZeroWithUndefinedContribution)
{
    chain();
    solve();
    results->computesupply();
    EconomicFlowsFilter filter;
    filter.view = EconomicFlowsView::discrepancy;
    EXPECT_EQ(build_economicflows_table(source(), filter).RowCount(), 1);   // nothing above or below
    filter.zero = true;
    const GridData g = build_economicflows_table(source(), filter);
    EXPECT_EQ(row(g, 0), (Cells{"Label", "Economic flow", "Demand", "Supply", "Discrepancy", "Contribution (%)", "Unit"}));
    EXPECT_EQ(row(g, 1), (Cells{"[G1]", "g1", "1", "1", "0", "undefined", "kg"}));
    EXPECT_EQ(row(g, 2), (Cells{"[G2]", "g2", "0", "0", "0", "undefined", "kg"}));
}

TEST_F(InventoryTables, RescalingListsTheColumnFactorsOfColumnsInUse)
{
    chain();
    tm.setelement(2, 2, 2);
    solve();   // standardized columns: |(1, -0.5)| = 1.118 keeps 1, |(0, 2)| = 2 takes 1/2
    const GridData g = build_rescaling_table(source());
    EXPECT_EQ(row(g, 0), (Cells{"Label", "Process", "Value"}));
    EXPECT_EQ(row(g, 1), (Cells{"[P1]", "p1", "1"}));
    EXPECT_EQ(row(g, 2), (Cells{"[P2]", "p2", "0.5"}));
}

TEST_F(InventoryTables, ValueAddedPerProcessAndPerStageEndsInTheTotal)
{
    chain();
    in.processvalueadded = {10, 4};
    solve();   // 10 x 1 and 4 x 0.5
    names[{'P', 2}] = facts('P', 2);
    names[{'P', 2}].stage = 2;
    GridData g = build_valueadded_table(source(), {}, false, 2, "EUR");
    EXPECT_EQ(row(g, 0), (Cells{"Label", "Process", "Value (EUR)"}));
    EXPECT_EQ(row(g, 1), (Cells{"[P1]", "p1", "10"}));
    EXPECT_EQ(row(g, 2), (Cells{"[P2]", "p2", "2"}));
    EXPECT_EQ(row(g, 3), (Cells{"", "Total", "12"}));

    sortresultgrid(g, 2, true, true);   // ascending by value: the total stays last
    EXPECT_EQ(labels(g), (Cells{"[P2]", "[P1]", ""}));
    EXPECT_EQ(g.Cells[1][3], "Total");

    g = build_valueadded_table(source(), {}, true, 3, "EUR");
    EXPECT_EQ(row(g, 0), (Cells{"Label", "Stage", "Value (EUR)"}));
    EXPECT_EQ(row(g, 1), (Cells{"[S1]", "s1", "10"}));
    EXPECT_EQ(row(g, 2), (Cells{"[S2]", "s2", "2"}));
    EXPECT_EQ(row(g, 3), (Cells{"", "Total", "12"}));   // stage 3 adds nothing: not listed
}

// Regression: steel from electricity and coal, electricity from coal, coal mined, with prices of
// 0.12 per kWh and 0.25 per kg of coal. Steel sold at no price earns nothing, so the chain adds no
// value by hand: -0.49 x 1 + 0.045 x 2 + 0.25 x 1.6 = 0. The singles' value added of the power
// plant is 0.044999994, and the page's total read -1.49E-8 and the line beside it -2.98E-8, two
// sums of the same terms. Both are now one sum, and rounding left of terms that cancel is 0;
// steel sold at 0.001 still adds 0.001.
TEST_F(InventoryTables, ValueAddedThatCancelsByHandIsZeroInTheTotalAndTheLine)
{
    struct Case {
        float steelprice;
        const char* total;
    };
    for (const Case c : {Case{0, "0"}, Case{0.001F, "0.001"}}) {
        SCOPED_TRACE(c.steelprice);
        lists(3, 1, 3);
        tm.setelement(1, 1, 1);
        tm.setelement(2, 1, -2);
        tm.setelement(3, 1, -1);
        tm.setelement(2, 2, 1);
        tm.setelement(3, 2, -0.3F);
        tm.setelement(3, 3, 1);
        fm.setelement(1, 1, 1);
        // As the project's costs sum them, entry by entry in single precision.
        in.processvalueadded = {c.steelprice - 2 * 0.12F - 0.25F, 0.12F - 0.3F * 0.25F, 0.25F};
        names[{'P', 2}] = facts('P', 2);
        names[{'P', 2}].stage = 2;
        names[{'P', 3}] = facts('P', 3);
        names[{'P', 3}].stage = 2;
        solve();   // s = (1, 2, 1.6)
        const GridData processes = build_valueadded_table(source(), {}, false, 2, "EUR");
        ASSERT_EQ(processes.RowCount(), 5);
        EXPECT_EQ(row(processes, 4), (Cells{"", "Total", c.total}));
        const GridData stages = build_valueadded_table(source(), {}, true, 2, "EUR");
        ASSERT_EQ(stages.RowCount(), 4);
        EXPECT_EQ(row(stages, 2), (Cells{"[S2]", "s2", "0.49"}));   // 0.045 x 2 + 0.25 x 1.6
        EXPECT_EQ(row(stages, 3), (Cells{"", "Total", c.total}));
        EXPECT_EQ(numtostr(static_cast<float>(valueaddedtotal(source()))), c.total);
    }
}

// Regression: the statistics read the rounded grid texts, so two discrepancies that show as
// "1" counted as one tied extreme with no spread.
TEST(discrepancy_statistics, ComeFromTheNumbersNotFromTheRoundedTexts)
{
    const LabelledValues d{{1.004L, 1.001L, -0.002L}, {"[G1]", "[G2]", "[G3]"}};
    const std::vector<std::string> lines = discrepancy_statistics(d);
    const std::vector<std::string> expected = {
        "Number = 3",
        "Numper of positive values = 2",
        "Numper of negative values = 1",
        "Numper of zero values = 0",
        "Mean = 0.668",                  // 2.003 / 3
        "Median = 1",
        "Standard deviation = 0.58",     // sample deviation of the three
        "Smallest = -0.002 for [G3]",
        "Largest = 1 for [G1]",          // 1.004: the one largest, though it shows as 1
        "Minimum residual = 1.42",       // sqrt(1.004^2 + 1.001^2 + 0.002^2)
        "Root mean square error = 0.819",
    };
    EXPECT_EQ(lines, expected);
    // One value only: no spread to compute.
    EXPECT_EQ(discrepancy_statistics({{2.0L}, {"[G1]"}})[6], "Standard deviation = undefined");
}

}  // namespace

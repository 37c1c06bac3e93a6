// The item manager's grids without a window: the columns of the kinds under the view options,
// titles with their size suffix, the filters, the order by a heading, the connection columns
// filled from the data and the transformed views of the calculated system.
#include "shell/itemmanagergrid.h"

#include "calc/trans.h"
#include "tests/shell/itemmanagerfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> headers(const GridData& grid)
{
    std::vector<std::string> texts;
    // Row 0 holds the headings; they are taken as shown, so the sorted column keeps its " *" in
    // the expected lists.
    for (int c = 0; c < grid.ColCount(); ++c) texts.push_back(grid.Cells(c, 0));
    return texts;
}

// The cell under the heading (with or without its " *") in an item row.
std::string cell(const GridData& grid, const std::string& header, int row)
{
    for (int c = 0; c < grid.ColCount(); ++c)
        if (grid.Cells(c, 0) == header || grid.Cells(c, 0) == header + " *") return grid.Cells(c, row);
    // ADD_FAILURE records the missing heading but lets the test run on, so a value still has to be
    // returned.
    ADD_FAILURE() << "no column " << header;
    return {};
}

std::vector<std::string> column(const GridData& grid, int col)
{
    std::vector<std::string> cells;
    // Starts below the heading row; a grid with nothing but headings gives an empty vector.
    for (int r = 1; r < grid.RowCount(); ++r) cells.push_back(grid.Cells(col, r));
    return cells;
}

ItemGrid build(ItemKind kind, bool details = false, bool connections = false, int filter = 0, bool transformed = false,
               int sortcolumn = 0)
{
    // The defaults describe the plain view: filter 0 shows all items and sort column 0 is the
    // label column, the list's natural order.
    ItemView view;
    view.kind = kind;
    view.details = details;
    view.connections = connections;
    view.filter = filter;
    view.transformed = transformed;
    view.sortcolumn = sortcolumn;
    return builditemgrid(view, GridWidths{});
}

using Grid = ItemManagerFixture;

TEST_F(Grid, TitlesCarryShownCountAndCapacityOnlyWithSizesOn)
{
    processes->setcapacity(60);
    // Numbers 4 to 40 add 37 processes to stage 2 and 41 to 52 add 12 to stage 3. With the first
    // two processes that makes 39 shown of 52, and the 60 is the capacity set above.
    for (int i = 4; i <= 52; ++i) ItemManagerProject::process("more", i <= 40 ? 2 : 3, {}, {});
    // 40 of the 52 processes stand in stage 2 ("production"), the first two among them.
    EXPECT_EQ(build(ItemKind::processes, false, false, 2).title, "Manage processes (39/52/60)");
    // Without a filter the shown number is left out and only count and capacity remain.
    EXPECT_EQ(build(ItemKind::units).title, "Manage units (3/" + std::to_string(units->capacity) + ")");
    EXPECT_EQ(viewcaption(ItemKind::processes, true), "&Processes (52)");

    programsettings->includesizes = false;
    EXPECT_EQ(build(ItemKind::processes, false, false, 2).title, "Manage processes");
    EXPECT_EQ(viewcaption(ItemKind::processes, false), "&Processes");
    EXPECT_EQ(build(ItemKind::attributes).title, "Manage attrbutes");
}

TEST_F(Grid, AnEmptyListShowsOnlyItsGreyHeaderWithTheNaturalOrderMarked)
{
    // No industry exists in the project, so neither the title nor the caption carries a size:
    // there is no "(0)".
    const ItemGrid empty = build(ItemKind::industries);
    EXPECT_EQ(empty.grid.RowCount(), 1);
    EXPECT_FALSE(empty.grid.Enabled);
    EXPECT_EQ(empty.title, "Manage industries");
    EXPECT_EQ(empty.grid.Cells(0, 0), "Label *");
    EXPECT_EQ(viewcaption(ItemKind::industries, true), "&Industries");
}

TEST_F(Grid, EconomicFlowColumnsFollowDetailsAndConnections)
{
    EXPECT_EQ(headers(build(ItemKind::economicflows).grid),
              (std::vector<std::string>{"Label *", "Full name", "Kind", "Unit"}));
    project.financialeconomicflows = true;
    // The cost unit becomes part of the price heading, so a test that looks up the column must use
    // the same text, "Price (EUR)".
    project.costunit = "EUR";
    economicflows->item(1).price = 650;
    const ItemGrid details = build(ItemKind::economicflows, true);
    EXPECT_EQ(headers(details.grid),
              (std::vector<std::string>{"Label *", "Name", "Code", "Kind", "Region", "Class", "Unit", "Price (EUR)",
                                        "Cut-off", "Infra", "Meta-information", "ID", "Attributes", "Truncated",
                                        "Substituted", "Brand"}));
    // Only flow 1 was given a price; a flow without one shows "-" and not "0".
    EXPECT_EQ(cell(details.grid, "Price (EUR)", 1), "650");
    EXPECT_EQ(cell(details.grid, "Price (EUR)", 2), "-");
    EXPECT_EQ(cell(details.grid, "Label", 3), "[W3]");
    EXPECT_EQ(cell(details.grid, "Kind", 3), "waste");
    // Brand shows a process by its display name, here P1 for steel, whereas the connection columns
    // give bare labels.
    EXPECT_EQ(cell(details.grid, "Brand", 1), processes->getdisplayname(1));
}

TEST_F(Grid, ConnectionColumnsListTheLabelsOfTheEntriesInListOrder)
{
    // The row is the flow and the column the alternative: 2 of steel for A2 makes steel an entry
    // of both alternatives.
    alternativedata->fmatrix.setelement(1, 2, 2);   // the bike needs steel too
    // The reset comes before the build, so that the dimensioned flag checked next is the work of
    // builditemgrid and not left over from an earlier step.
    trans->reset();
    const ItemGrid flows = build(ItemKind::economicflows, false, true);
    EXPECT_TRUE(trans->dimensioned) << "connection details dimension the system first";
    // Alternatives run together, every other label list ends in a blank.
    EXPECT_EQ(cell(flows.grid, "Outflow of alternative", 1), "[A1][A2]");
    EXPECT_EQ(cell(flows.grid, "Inflow of alternative", 1), "-");
    // The headings speak from the side of the process: electricity flows into P1, which uses it,
    // and out of P2, which makes it.
    EXPECT_EQ(cell(flows.grid, "Inflow of process", 2), "[P1] ");
    EXPECT_EQ(cell(flows.grid, "Outflow of process", 2), "[P2] ");
    EXPECT_EQ(cell(flows.grid, "Transflow", 1), "1");

    industries->insertitem(1);
    // The row is the industry and the column the process. The 5 is positive, the sign that a flow
    // a process delivers has in tmatrix, yet [I1] must appear among the inflows of P3.
    processdata->hmatrix.setelement(1, 3, 5);   // an industry output bought by P3
    const ItemGrid procs = build(ItemKind::processes, false, true);
    // Industry inputs of a process count as inflows whatever their sign.
    EXPECT_EQ(cell(procs.grid, "Economic inflows", 3), "[W3] [I1] ");
    EXPECT_EQ(cell(procs.grid, "Environmental emissions", 1), "[E1] ");
    EXPECT_EQ(cell(procs.grid, "Environmental resources", 1), "-");

    const ItemGrid envs = build(ItemKind::environmentalflows, false, true);
    // Both processes emit E1, so their labels follow each other in list order, each with its
    // blank. E2 belongs to no category and shows "-" in that column.
    EXPECT_EQ(cell(envs.grid, "Emission of process", 1), "[P1] [P2] ");
    EXPECT_EQ(cell(envs.grid, "Emission of category", 1), "[C1] ");
    EXPECT_EQ(cell(envs.grid, "Emission of total", 1), "[T1] ");
    EXPECT_EQ(cell(envs.grid, "Emission of category", 2), "-");
}

TEST_F(Grid, ACutOffFlowHasNoTransflow)
{
    // A cutoff of 0 is what cuts the flow off. Scrap then gets no number in the transformed
    // system, and its cell shows "-".
    economicflows->item(3).cutoff = 0;
    EXPECT_EQ(cell(build(ItemKind::economicflows, false, true).grid, "Transflow", 3), "-");
}

TEST_F(Grid, FiltersShowOnlyMatchingItemsWithTheThreeNumbersInTheTitle)
{
    // The filter value is the number of a class: 2 is metals, the class of steel and scrap, so
    // electricity drops out. The title reads 2 shown of 3, followed by the capacity.
    const ItemGrid metals = build(ItemKind::economicflows, false, false, 2);
    EXPECT_EQ(column(metals.grid, 0), (std::vector<std::string>{"[G1]", "[W3]"}));
    EXPECT_EQ(metals.title, "Manage economic flows (2/3/" + std::to_string(economicflows->capacity) + ")");
    EXPECT_EQ(column(build(ItemKind::environmentalflows, false, false, 3).grid, 0), std::vector<std::string>{"[E2]"});
    // Only P1 is locked, so the two rows of the filtered view show both forms of the flag, "yes"
    // and "-".
    processes->item(1).locked = 1;
    const ItemGrid use = build(ItemKind::processes, true, false, 2);
    EXPECT_EQ(column(use.grid, 0), (std::vector<std::string>{"[P1]", "[P2]"}));
    EXPECT_EQ(cell(use.grid, "Locked", 1), "yes");
    EXPECT_EQ(cell(use.grid, "Locked", 2), "-");
    // The position of an entry is the filter value it stands for: 0 is all stages and n is stage
    // n. A changed order here would make the view filter on another stage.
    EXPECT_EQ(filterentries(ItemKind::processes),
              (std::vector<std::string>{"All stages", stages->getdisplayname(1), stages->getdisplayname(2),
                                        stages->getdisplayname(3)}));
    EXPECT_EQ(filterentries(ItemKind::families), std::vector<std::string>{"All"});
}

TEST_F(Grid, ASortedColumnComparesTextIgnoringCaseAndFallsBackWhenItIsGone)
{
    // The mixed capitals matter: compared by character code, "Scrap" and "Steel" would both come
    // before "electricity". Ignoring case puts electricity first.
    economicflows->item(1).name = "Steel";
    economicflows->item(2).name = "electricity";
    economicflows->item(3).name = "Scrap";
    economicflows->item(1).code = "10";
    economicflows->item(2).code = "9";
    economicflows->item(3).code = "10";
    // Sort columns count from 0 in the columns shown: with details 1 is Name and 2 is Code. The "
    // *" moves to the sorted heading and leaves Label.
    const ItemGrid byname = build(ItemKind::economicflows, true, false, 0, false, 1);
    EXPECT_EQ(column(byname.grid, 0), (std::vector<std::string>{"[G2]", "[W3]", "[G1]"}));
    EXPECT_EQ(byname.grid.Cells(1, 0), "Name *");
    EXPECT_EQ(byname.grid.Cells(0, 0), "Label");
    // Text, not numbers: "10" before "9"; equal codes keep the list's order.
    EXPECT_EQ(column(build(ItemKind::economicflows, true, false, 0, false, 2).grid, 0),
              (std::vector<std::string>{"[G1]", "[W3]", "[G2]"}));
    // Column 12 exists with details only: without them the order is the natural one again.
    const ItemGrid gone = build(ItemKind::economicflows, false, false, 0, false, 12);
    // The result carries the column really used, so a caller reads it from the grid and not from
    // the view it asked for.
    EXPECT_EQ(gone.sortcolumn, 0);
    EXPECT_EQ(gone.grid.Cells(0, 0), "Label *");
}

TEST_F(Grid, MainKindsShowTheirOwnFlagsAndCounts)
{
    project.financialalternatives = true;
    project.costunit = "EUR";
    // The bike is the reference here without being active: row 2 shows "yes" for Reference but "-"
    // for Selected, and an alternative that is not selected gets no Transalternative number
    // either.
    alternativedata->currentalternative = 2;
    const ItemGrid alts = build(ItemKind::alternatives, true, true);
    EXPECT_EQ(cell(alts.grid, "Costs (EUR)", 1), "0");
    EXPECT_EQ(cell(alts.grid, "Selected", 2), "-");
    EXPECT_EQ(cell(alts.grid, "Reference", 2), "yes");
    EXPECT_EQ(cell(alts.grid, "Economic outflows", 1), "[G1] ");
    EXPECT_EQ(cell(alts.grid, "Transalternative", 1), "1");
    EXPECT_EQ(cell(alts.grid, "Transalternative", 2), "-");

    families->insertitem(2);
    // The row is the family and the column the category. With this entry off, family 2 has no
    // members: its count shows "0" while its list of labels shows "-".
    familydata->categoryselect.setelement(2, 1, false);
    const ItemGrid fams = build(ItemKind::families, true, true);
    EXPECT_EQ(cell(fams.grid, "Selected", 1), "yes");
    EXPECT_EQ(cell(fams.grid, "Total", 2), "-");
    EXPECT_EQ(cell(fams.grid, "Members", 2), "0");
    EXPECT_EQ(cell(fams.grid, "Categories", 2), "-");
    EXPECT_EQ(cell(fams.grid, "Categories", 1), "[C1] ");
    // The link is stored at the family, as the number of its total. The totals grid has to search
    // the families to list [F1].
    families->item(1).totalset = 1;
    EXPECT_EQ(cell(build(ItemKind::totals, false, true).grid, "Total for family", 1), "[F1] ");
    EXPECT_EQ(cell(build(ItemKind::categories, true, true).grid, "Member of family", 1), "[F1] ");
    EXPECT_EQ(cell(build(ItemKind::processes).grid, "Allocation", 1), "-");
}

TEST_F(Grid, SimpleListsCountTheirUsers)
{
    const ItemGrid unitgrid = build(ItemKind::units, false, true);
    // kg: steel and scrap; MJ: electricity; "-": the two environmental flows.
    EXPECT_EQ(cell(unitgrid.grid, "Number in use", 2), "2");
    EXPECT_EQ(cell(unitgrid.grid, "Unit of economic flow", 2), "[G1] [W3] ");
    EXPECT_EQ(cell(unitgrid.grid, "Unit of environmental flow", 1), "[E1] [E2] ");
    EXPECT_EQ(cell(unitgrid.grid, "Unit of category", 2), "-");
    const ItemGrid regiongrid = build(ItemKind::regions, true, true);
    EXPECT_EQ(cell(regiongrid.grid, "Default region", 1), "yes");
    // A region without users shows "-" and not "0".
    EXPECT_EQ(cell(regiongrid.grid, "Number in use", 2), "-");
}

TEST_F(Grid, APartitionedProcessHasOneColumnPerFunction)
{
    // P1 also delivers scrap heat and slag: three functions, partitioned.
    ItemManagerProject::economic("heat", 0, 3, 3);
    ItemManagerProject::economic("slag", 0, 2, 2);
    // The new flows are numbers 4 and 5. A positive entry in column 1 makes each an output of P1,
    // beside the steel it already delivers.
    processdata->tmatrix.setelement(4, 1, 3);
    processdata->tmatrix.setelement(5, 1, 0.2F);
    processes->item(1).allocationmethod = 4;
    const ItemGrid plain = build(ItemKind::processes, false, true);
    // The three functions of P1 take the transformed numbers 1 to 3, which shifts P2 from 2 to 4.
    // Transformed numbers and item numbers must therefore not be mixed.
    EXPECT_EQ(cell(plain.grid, "Transprocess", 1), "1, 2, 3");
    EXPECT_EQ(cell(plain.grid, "Transprocess", 2), "4");
    const ItemGrid columns = build(ItemKind::processes, false, false, 0, true);
    // The title counts transformed columns, not processes: three for P1 and one each for P2 and P3
    // make 5.
    EXPECT_EQ(columns.title, "Manage processes (transformed) (5/5)");
    EXPECT_EQ(column(columns.grid, 0), (std::vector<std::string>{"[P1a]", "[P1b]", "[P1c]", "[P2]", "[P3]"}));
}

TEST_F(Grid, TheTransformedFlowViewNamesActiveAlternativesAndLeavesTheDemandAlone)
{
    // Swapping the active flags leaves A2 as the only alternative in the system, so that its
    // transformed number is 1 while its item number stays 2.
    alternatives->item(2).active = 1;
    alternatives->item(1).active = 0;
    trans->dimension();
    trans->buildtechnologymatrix();
    // The argument is a transformed number, so 1 means A2 here. The system is dimensioned and its
    // matrix built before the demand is set.
    trans->setfinaldemand(1);   // the bike's demand, as a result window left it
    // This copy lets the test show that building the view leaves the stages of the calculation as
    // they were.
    const StageSet before = trans->stages;
    const ItemGrid rows = build(ItemKind::economicflows, false, true, 0, true);
    EXPECT_EQ(rows.title, "Manage economic flows (transformed) (3/3)");
    EXPECT_EQ(cell(rows.grid, "Outflow of alternative", 2), "[A2]");
    EXPECT_EQ(cell(rows.grid, "Outflow of alternative", 1), "-") << "the car is not selected";
    EXPECT_EQ(cell(rows.grid, "Inflow of process", 2), "[P1] ");
    EXPECT_EQ(trans->stages, before);
    EXPECT_EQ(trans->demandalternative, 1U);
    // The bike asks for 1 of flow 2, electricity. A view that set a demand of its own and left it
    // there would show up in these two checks.
    EXPECT_FLOAT_EQ(static_cast<float>(trans->finaldemand.getelement(2)), 1.0F);

    const ItemGrid alts = build(ItemKind::alternatives, false, true, 0, true);
    EXPECT_EQ(alts.title, "Manage alternatives (transformed) (1)");
    // The row still carries the item's own label, [A2], although it is the first and only
    // transformed alternative.
    EXPECT_EQ(column(alts.grid, 0), std::vector<std::string>{"[A2]"});

    const ItemGrid cats = build(ItemKind::categories, false, true, 0, true);
    EXPECT_EQ(cell(cats.grid, "Environmental emissions", 1), "[E1] ");
    EXPECT_EQ(cell(cats.grid, "Transcategory", 1), "1");
}

}  // namespace

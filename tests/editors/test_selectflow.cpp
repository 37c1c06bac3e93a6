/*
 * Checks the logic behind the flow chooser without opening a window: which rows a filter lists,
 * what their cells and the caption say, how rows are sorted, and what a picked row or a new flow
 * gives the caller. A row is only a list kind and a number, so its texts are looked up in the
 * project each time and the tests must add their flows before building rows. Goods and wastes
 * share one list and one numbering; a row of that list has kind 'G', and the choice made from it
 * becomes 'W' for a waste. Several tests run a table of cases, with SCOPED_TRACE naming the case
 * that failed.
 */
#include "editors/selectflow.h"

#include "tests/editors/flowfixture.h"

#include <string>
#include <vector>

namespace {

struct Selectflow : FlowProject {
    // The labels of the rows, as the grid's first column shows them.
    static std::vector<std::string> labels(const std::vector<FlowRow>& rows)
    {
        // Column 0 gives texts such as "[W2]", which hold both the kind and the number, so
        // comparing labels checks which flows are listed and in what order.
        std::vector<std::string> result;
        for (const FlowRow& row : rows) result.push_back(flowcell(row, 0, false));
        return result;
    }
    static std::vector<std::string> listed(const FlowFilter& filter) { return labels(buildflowrows(filter)); }
};

}  // namespace

// The conditions are combined: a flow must pass every one. Without goods and in region 2, steel
// fails as a good and slag by its region FR, which leaves W2. The numbers keep their places in the
// shared list, so the second flow is W2 although it is the first waste.
TEST_F(Selectflow, EconomicFlowsPassEveryFilterAtOnce)
{
    economic("steel", 0, 2, 2);       // G1 NL metals
    economic("scrap", 1, 2, 2);       // W2 NL metals
    economic("power", 0, 3, 3);       // G3 DE energy
    economic("slag", 1, 4, 2);        // W4 FR metals
    struct Case { const char* what; FlowFilter filter; std::vector<std::string> rows; };
    // A field that a case does not name keeps its default, and the first case shows that the
    // defaults let everything through.
    const Case cases[] = {
        {"all", {}, {"[G1]", "[W2]", "[G3]", "[W4]"}},
        {"no goods: wastes only", {.goods = false}, {"[W2]", "[W4]"}},
        {"no goods, class metals", {.klass = 2, .goods = false}, {"[W2]", "[W4]"}},
        {"no goods, region NL", {.region = 2, .goods = false}, {"[W2]"}},
        {"no wastes", {.wastes = false}, {"[G1]", "[G3]"}},
        {"class energy", {.klass = 3}, {"[G3]"}},
        {"region FR", {.region = 4}, {"[W4]"}},
        {"neither goods nor wastes", {.goods = false, .wastes = false}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(listed(c.filter), c.rows);
    }
}

TEST_F(Selectflow, UntickedCutOffFlowsRecomputeTheStatesAndListOnlyFlowsInTheSystem)
{
    const std::int32_t steel = economic("steel");
    economic("ore");                        // no producer: cut off automatically
    // Three flows cover the three states: steel has a producer and is in the system, ore has none,
    // and coal has one but is cut by hand, so its producer must not bring it back.
    const std::int32_t coal = economic("coal");
    producer(steel);
    producer(coal);
    economicflows->item(coal).cutoff = 0;   // cut by hand
    projectdata->automaticcutoff = true;
    // Has to exist before the list is built, as it records the calculations cleared while it is
    // there.
    RecordedInvalidation calculation;
    EXPECT_EQ(listed({.cutoffflows = false}), std::vector<std::string>{"[G1]"});
    // State 2 marks ore as cut off automatically. Building the list wrote it into the flow, so
    // this filter changes the project and does not merely read it.
    EXPECT_EQ(economicflows->item(2).cutoff, 2);
    EXPECT_EQ(calculation.cleared.size(), 1u);   // the states changed: the calculation must follow
    // Ticked, every flow is listed and the states are left alone.
    economicflows->item(2).cutoff = 1;
    calculation.cleared.clear();
    // Ore was set to 1 although it still has no producer. That the 1 stays, with nothing cleared,
    // shows that no states were recomputed for the full list.
    EXPECT_EQ(listed({}).size(), 3u);
    EXPECT_EQ(economicflows->item(2).cutoff, 1);
    EXPECT_TRUE(calculation.cleared.empty());
    // Without the automatic cut-off the stored states decide.
    projectdata->automaticcutoff = false;
    // Ore is listed now because its stored state is still 1, while coal stays out with its 0.
    EXPECT_EQ(listed({.cutoffflows = false}), (std::vector<std::string>{"[G1]", "[G2]"}));
}

TEST_F(Selectflow, EnvironmentalFlowsIndustriesAndBothKindsTogether)
{
    economic("steel", 0, 2);
    economic("scrap", 1, 3);
    environmental("CO2", 2, 2);     // air, NL
    environmental("CO2", 3, 2);     // water, NL
    environmental("NOx", 2, 3);     // air, DE
    industry("mining", 2);
    industry("steel industry", 3);
    struct Case { const char* what; FlowFilter filter; std::vector<std::string> rows; };
    // Environmental flows and industries are numbered in their own lists, so G1, E1 and I1 can
    // exist together. Kind 'H' puts the whole economic list before the industries, and the region
    // applies to both: in NL it leaves steel and mining. Leaving out wastes drops W2 but no
    // industry.
    const Case cases[] = {
        {"environmental, air", {.flowkind = 'E', .compartment = 2}, {"[E1]", "[E3]"}},
        {"environmental, air in NL", {.flowkind = 'E', .compartment = 2, .region = 2}, {"[E1]"}},
        {"industries in DE", {.flowkind = 'I', .region = 3}, {"[I2]"}},
        {"economic flows, then industries", {.flowkind = 'H'}, {"[G1]", "[W2]", "[I1]", "[I2]"}},
        {"both in NL", {.flowkind = 'H', .region = 2}, {"[G1]", "[I1]"}},
        {"both, no wastes", {.flowkind = 'H', .wastes = false}, {"[G1]", "[I1]", "[I2]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(listed(c.filter), c.rows);
    }
}

TEST_F(Selectflow, CellsShowLabelNameCodeAndUnit)
{
    economic("steel", 0, 2);
    economicflows->item(1).code = "7439-89-6";
    // The row names flow 1 by number only. The code column, when shown, goes in before the unit,
    // so column 2 is the unit without codes and the code with them; callers must pass the same
    // flag for headings and cells.
    const FlowRow row{'G', 1};
    EXPECT_EQ(flowheadings(false), (std::vector<std::string>{"Label", "Name", "Unit"}));
    EXPECT_EQ(flowheadings(true), (std::vector<std::string>{"Label", "Name", "Code", "Unit"}));
    EXPECT_EQ(flowcell(row, 1, false), "steel[NL]");
    EXPECT_EQ(flowcell(row, 2, false), "kg");
    EXPECT_EQ(flowcell(row, 2, true), "7439-89-6");
    EXPECT_EQ(flowcell(row, 3, true), "kg");
}

TEST_F(Selectflow, SortingByAColumnIgnoresLetterCaseAndKeepsTheOrderOfEqualCells)
{
    economic("beta");
    economic("Alpha");
    economic("alpha");
    economic("Gamma");
    std::vector<FlowRow> rows = buildflowrows({});
    // Sorted by name without regard to case, "Alpha" and "alpha" are equal and stay in list order,
    // G2 before G3; then come beta (G1) and Gamma (G4). An unstable sort could swap the equal
    // pair.
    sortflowrows(rows, 1, false);
    EXPECT_EQ(labels(rows), (std::vector<std::string>{"[G2]", "[G3]", "[G1]", "[G4]"}));
    economicflows->item(2).unit = 4;   // MJ sorts after kg
    rows = buildflowrows({});
    sortflowrows(rows, 2, false);
    EXPECT_EQ(labels(rows), (std::vector<std::string>{"[G1]", "[G3]", "[G4]", "[G2]"}));
    // Sorting by column 0 leaves the rows as they are and does not undo an earlier sort: G2 stays
    // last. To get the lists' order back, the rows must be built anew.
    sortflowrows(rows, 0, false);   // column 0 is the lists' order, which a new list has
    EXPECT_EQ(labels(rows), (std::vector<std::string>{"[G1]", "[G3]", "[G4]", "[G2]"}));
}

TEST_F(Selectflow, CaptionsGiveTheSizesWhenAsked)
{
    economic("steel");
    economic("scrap", 1);
    environmental("CO2");
    EXPECT_EQ(selectflowcaption('G', false, 1), "Select economic flow");
    // The last argument is the number of rows listed. Here 1 of 2 economic flows is listed, giving
    // "(2/1)"; in the cases below the two numbers agree and one is shown.
    EXPECT_EQ(selectflowcaption('G', true, 1), "Select economic flow (2/1)");
    EXPECT_EQ(selectflowcaption('E', true, 1), "Select environmental flow (1)");
    EXPECT_EQ(selectflowcaption('I', true, 0), "Select industry (0)");
    EXPECT_EQ(selectflowcaption('H', true, 2), "Select economic flow/industry (2)");
}

TEST_F(Selectflow, ARowGivesItsLabelsKindAndNumber)
{
    economic("steel");
    economic("scrap", 1);
    // The row's kind is 'G' for the economic list, while the choice says 'W' because flow 2 is a
    // waste; the number stays the same.
    const FlowChoice waste = flowchoiceofrow({'G', 2});
    EXPECT_EQ(waste.kind, 'W');
    EXPECT_EQ(waste.flow, 2);
    EXPECT_EQ(waste.suffix, ' ');
    EXPECT_EQ(flowchoiceofrow({'G', 1}).kind, 'G');
}

// A new flow: the count + 1 for the caller to append, or the flow a wizard has appended; a
// cancelled wizard or question gives nothing.
TEST_F(Selectflow, NewFlowGivesTheCountPlusOneOrWhatTheWizardMade)
{
    economic("steel");
    environmental("CO2");
    industry("mining");
    const auto appendwaste = [](char list) {
        if (list == 'E')
            environmental("NOx");
        else
            economic("scrap", 1);
        return true;
    };
    const auto cancelled = [](char) { return false; };
    struct Case {
        const char* what;
        char flowkind;
        bool wizardsetting;
        std::function<bool(char)> wizard;
        int type;
        char kind;
        std::int32_t flow;
    };
    // Each project starts with one item of each kind, so the new number is 2 both when nothing was
    // appended and when the wizard appended a flow. The kind tells more: the wizard's waste gives
    // 'W', where count + 1 gives 'G'. Type -1 stands for a cancelled question and leads to kind '
    // ' and flow 0, but only kind 'H' asks it.
    const Case cases[] = {
        {"economic, no wizard", 'G', false, cancelled, -1, 'G', 2},
        {"economic, wizard made a waste", 'G', true, appendwaste, -1, 'W', 2},
        {"economic, wizard cancelled", 'G', true, cancelled, -1, ' ', 0},
        {"environmental, no wizard", 'E', false, cancelled, -1, 'E', 2},
        {"environmental, wizard", 'E', true, appendwaste, -1, 'E', 2},
        {"industry", 'I', true, cancelled, -1, 'I', 2},
        {"both, industry chosen", 'H', true, cancelled, 1, 'I', 2},
        {"both, economic flow chosen: no wizard", 'H', true, appendwaste, 0, 'G', 2},
        {"both, cancelled", 'H', true, cancelled, -1, ' ', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Begins again for each case, because a wizard that ran has appended a flow and would
        // shift the numbers of the cases after it.
        project.newproject();
        economic("steel");
        environmental("CO2");
        industry("mining");
        programsettings->wizardneweconomicflow = c.wizardsetting;
        programsettings->wizardnewenvironmentalflow = c.wizardsetting;
        const int type = c.type;
        const FlowChoice choice = newflowchoice(c.flowkind, {c.wizard, [type] { return type; }});
        EXPECT_EQ(choice.kind, c.kind);
        EXPECT_EQ(choice.flow, c.flow);
    }
}

TEST(nextrowbyinitial, FindsTheNextRowBelowWithExactCaseWithoutWrapping)
{
    const std::vector<std::string> cells{"steel", "Scrap", "sand", "coal"};
    // Rows count from 1, as row 0 of a grid holds the headings, hence the minus one. This is also
    // why 0 can mean that no row was found.
    const auto cell = [&cells](int row) { return cells[static_cast<std::size_t>(row - 1)]; };
    EXPECT_EQ(nextrowbyinitial(1, 4, 's', cell), 3);   // "Scrap" is not 's'
    // The search begins below the given row, so the first row itself can be found only from 0.
    EXPECT_EQ(nextrowbyinitial(0, 4, 's', cell), 1);
    EXPECT_EQ(nextrowbyinitial(3, 4, 's', cell), 0);   // no wrap to row 1
    EXPECT_EQ(nextrowbyinitial(1, 4, 'S', cell), 2);
    EXPECT_EQ(nextrowbyinitial(1, 4, 'x', cell), 0);
}

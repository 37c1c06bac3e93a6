// The calculation on a project held in the lists and data objects.
#include "calc/projectinput.h"

#include "calc/detail/systemplan.h"
#include "calc/hooks.h"
#include "calc/inventorytables.h"
#include "calc/results.h"
#include "calc/trees.h"
#include "calc/trans.h"
#include "model/allocationdata.h"
#include "model/categories.h"
#include "model/costs.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/settings.h"
#include "toolkit/scripteduiservices.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

class ProjectInput : public ::testing::Test {
protected:
    static void SetUpTestSuite() { installcalculation(); }

    // P1 makes G1 ("steel") from 0.5 G2; P2 makes G2; G3 has no producer. Both emit E1; the
    // alternative asks for one G1. C1 characterises E1 by 2, selected by family F1.
    ProjectInput()
    {
        for (int i = 1; i <= 3; ++i) economicflows->insertitem(i);
        economicflows->items[0].name = "steel";
        environmentalflows->insertitem(1);
        for (int i = 1; i <= 2; ++i) processes->insertitem(i);
        processes->items[0].name = "steel making";
        alternatives->insertitem(1);
        categories->insertitem(1);
        families->insertitem(1);
        processdata->tmatrix.setelement(1, 1, 1);
        processdata->tmatrix.setelement(2, 1, -0.5);
        processdata->tmatrix.setelement(3, 1, -4);
        processdata->tmatrix.setelement(2, 2, 1);
        processdata->imatrix.setelement(1, 1, 2);
        processdata->imatrix.setelement(1, 2, 1);
        alternativedata->fmatrix.setelement(1, 1, 1);
        categorydata->cmatrix.setelement(1, 1, 2);
        familydata->categoryselect.setelement(1, 1, true);
        familydata->weightmatrix.setelement(1, 1, 1);
        familydata->totalmatrix.setelement(1, 1, 5);
        familydata->currentfamily = 1;
    }

    Tprojectdata project;
};

}  // namespace

TEST_F(ProjectInput, TheProjectObjectMakesTheCalculationAndItSolvesTheProject)
{
    ASSERT_NE(trans, nullptr);
    ASSERT_NE(results, nullptr);
    results->solve(1);
    ASSERT_EQ(results->solved, 1);
    // G3 has no producer: cut off automatically, no row.
    EXPECT_EQ(economicflows->items[2].cutoff, 2);
    EXPECT_EQ(trans->rows, 2U);
    EXPECT_FLOAT_EQ(static_cast<float>(results->scaling.getelement(2)), 0.5F);
    EXPECT_FLOAT_EQ(static_cast<float>(results->inventory.getelement(1)), 2.5F);
    EXPECT_FLOAT_EQ(static_cast<float>(results->characterised.getelement(1)), 5.0F);
    EXPECT_FLOAT_EQ(results->weightedindex, 1.0F);
    EXPECT_EQ(trans->getcolumnname(1), "steel making");
    EXPECT_EQ(trans->getrowname(1), "steel");
    results->computecutoffflows();
    EXPECT_FLOAT_EQ(static_cast<float>(results->cutoffflows.getelement(3)), -4.0F);
}

// A second alternative on G3, which no process provides ("Save special" keeps such
// alternatives): the dimensioning cuts G3 off automatically, so that alternative has no result.
// The user is told which alternative and which flow; the first alternative keeps its numbers
// (by hand: s = (1, 0.5), g = 2 + 0.5 = 2.5, h = 2 x 2.5 = 5, n = 5 / 5 = 1, w = 1).
TEST_F(ProjectInput, AnAlternativeOnAFlowNoProcessProvidesIsToldAndTheOtherSolvesAsBefore)
{
    ScriptedUiServices user;
    const ScopedUiServices scoped(user);
    const auto told = [&user] { return user.texts(ScriptedUiServices::Shown::warning); };
    results->solve(1);
    EXPECT_TRUE(user.shown.empty());   // G3 has no producer, but no alternative asks for it

    economicflows->items[2].name = "slag";
    alternatives->insertitem(2);
    alternatives->items[1].name = "slag only";
    alternativedata->fmatrix.setelement(3, 2, 1);
    alternatives->invalidatecalculation();
    results->solve(2);
    ASSERT_EQ(results->solved, 1);
    EXPECT_EQ(economicflows->items[2].cutoff, 2);
    ASSERT_EQ(told().size(), 1U);
    EXPECT_NE(told()[0].find("* alternative [A2] slag only: economic flow [G3] slag comes from no process\n"), std::string::npos);
    EXPECT_EQ(told()[0].find("[A1]"), std::string::npos);
    EXPECT_EQ(results->inventory.getelement(1), 0);

    results->solve(1);
    EXPECT_FLOAT_EQ(static_cast<float>(results->scaling.getelement(1)), 1.0F);
    EXPECT_FLOAT_EQ(static_cast<float>(results->scaling.getelement(2)), 0.5F);
    EXPECT_FLOAT_EQ(static_cast<float>(results->inventory.getelement(1)), 2.5F);
    EXPECT_FLOAT_EQ(static_cast<float>(results->characterised.getelement(1)), 5.0F);
    EXPECT_FLOAT_EQ(static_cast<float>(results->normalised.getelement(1)), 1.0F);
    EXPECT_FLOAT_EQ(results->weightedindex, 1.0F);
    results->solve(2);
    EXPECT_EQ(told().size(), 1U);   // once per calculation
}

TEST_F(ProjectInput, ListChangesReachTheDoneFlags)
{
    results->solve(1);
    ASSERT_TRUE(trans->dimensioned);
    economicflows->insertitem(4);
    EXPECT_FALSE(trans->dimensioned);
    results->solve(1);
    EXPECT_EQ(results->solved, 1);
    EXPECT_TRUE(trans->dimensioned);
    invalidatestages(stage::technologybuilt);   // data behind A changed: the inverse goes too
    EXPECT_EQ(results->solved, 0);
    results->solve(1);
    EXPECT_EQ(results->solved, 1);

    // A substitution read from the allocation fields: P2 also delivers G4, counted as 3 G1.
    processdata->tmatrix.setelement(4, 2, 1);
    processes->items[1].allocationmethod = 3;
    allocationfields->equivalentflow.setelement(4, 2, 1);
    allocationfields->processexchange.setelement(4, 2, 3);
    trans->reset();
    results->solve(1);
    ASSERT_EQ(results->solved, 1);
    EXPECT_EQ(trans->rowindex.getelement(4), trans->rowindex.getelement(1));
    EXPECT_FLOAT_EQ(static_cast<float>(trans->technologymatrix.getelement(1, 2)), 3.0F);
}

// The allocation editor and the process allocation ask for the outputs of a process between
// calculations, also before the first one: they must see the project, not an old system.
TEST_F(ProjectInput, FunctionalFlowOperationsReadTheProjectAsItStandsBetweenCalculations)
{
    economicflows->items[2].name = "slag";
    processdata->tmatrix.setelement(3, 1, 2);   // P1 now also delivers G3
    processes->items[0].allocationmethod = allocationpartitioning1;
    programsettings->outputtext = "output of ";
    ASSERT_FALSE(trans->dimensioned);
    EXPECT_TRUE(trans->ispartitioned(1));
    EXPECT_EQ(trans->countfunctionalflows(1), 2);
    EXPECT_EQ(trans->getfunctionalflow(1, 2), 3);
    EXPECT_EQ(trans->getsystemfunctioncount(1), 2);
    EXPECT_EQ(trans->partitionedname(1, 2), "steel making; output of slag");

    trans->dimension();
    EXPECT_EQ(trans->columns, 3U);   // P1a, P1b, P2
    EXPECT_EQ(trans->getcolumnname(2), "steel making; output of slag");
    // A change that the lists report by clearing the dimensioned flag is seen at once.
    processes->items[0].allocationmethod = 1;
    trans->dimensioned = false;
    EXPECT_FALSE(trans->ispartitioned(1));
}

// The connections dialog shows the chains of the project as entered, calculated or not.
TEST_F(ProjectInput, TreesFromDataShowTheProjectAsItStands)
{
    const std::string steel = economicflows->getdisplayname(1);
    const std::string making = processes->getdisplayname(1);
    TreeNode before;
    buildconnectiontree(before, false, true, 1, 1, 1);
    EXPECT_EQ(before.children.size(), 1U);
    ASSERT_EQ(before.children[0]->children.size(), 1U);
    EXPECT_EQ(before.children[0]->children[0]->text, steel);
    ASSERT_EQ(before.children[0]->children[0]->children.size(), 1U);
    EXPECT_EQ(before.children[0]->children[0]->children[0]->text, making);

    trans->dimension();
    processes->insertitem(3);   // a second maker of steel, added after the dimensioning
    processdata->tmatrix.setelement(1, 3, 2);
    TreeNode after;
    buildconnectiontree(after, false, true, 1, 1, 1);
    ASSERT_EQ(after.children.size(), 1U);
    EXPECT_EQ(after.children[0]->children[0]->children.size(), 2U);
}

TEST_F(ProjectInput, DimensioningSetsRatesWithoutEquivalentFlowBackToOne)
{
    // P2's rate for G2 outlived its equivalent flow; P1's substitution of G3 by G1 keeps its own.
    processes->items[0].allocationmethod = 3;
    allocationfields->processexchange.setelement(2, 2, 4);
    allocationfields->equivalentflow.setelement(3, 1, 1);
    allocationfields->processexchange.setelement(3, 1, 2.5);
    trans->dimension();
    EXPECT_EQ(allocationfields->processexchange.getelement(2, 2), 1);
    EXPECT_EQ(allocationfields->processexchange.getelement(3, 1), 2.5);
}

TEST_F(ProjectInput, WeightedIndexUnitIsTheFamilysUnitPerSessionTimeUnit)
{
    sessionsettings->timeunit = 2;
    EXPECT_EQ(results->getweightedindexunit(), "day");   // unit "-": the word alone
    families->items[0].noyear = 1;
    EXPECT_EQ(results->getweightedindexunit(), "-");
    familydata->currentfamily = 0;
    EXPECT_EQ(results->getweightedindexunit(), "");
    sessionsettings->timeunit = 1;
}

namespace {

// P1 makes G1 and G2 together from 10 G3 and emits 10 E1; P2 makes G3 and emits 1 E1. The
// alternative asks for one G1. Prices: G1 3, G2 1, G3 2, E1 0.5.
class PartitionedProject : public ::testing::Test {
protected:
    static void SetUpTestSuite() { installcalculation(); }

    PartitionedProject()
    {
        for (int i = 1; i <= 3; ++i) economicflows->insertitem(i);
        environmentalflows->insertitem(1);
        for (int i = 1; i <= 2; ++i) processes->insertitem(i);
        alternatives->insertitem(1);
        const float prices[] = {3, 1, 2};
        for (int i = 0; i < 3; ++i) economicflows->items[i].price = prices[i];
        environmentalflows->items[0].price = 0.5F;
        processdata->tmatrix.setelement(1, 1, 1);
        processdata->tmatrix.setelement(2, 1, 1);
        processdata->tmatrix.setelement(3, 1, -10);
        processdata->tmatrix.setelement(3, 2, 1);
        processdata->imatrix.setelement(1, 1, 10);
        processdata->imatrix.setelement(1, 2, 1);
        alternativedata->fmatrix.setelement(1, 1, 1);

        // Partitioning 1 of P1 as typed: 70 % of the input and the emission to G1.
        Tprocess& p1 = processes->items[0];
        p1.allocationmethod = allocationpartitioning1;
        p1.basis1 = basisflexible;
        const std::tuple<Tnummatrix3*, int, float, float> typed[] = {
            {&allocationdata->tmatrixall1, 1, 1, 0},     {&allocationdata->tmatrixall1, 2, 0, 1},
            {&allocationdata->tmatrixall1, 3, 0.7F, 0.3F}, {&allocationdata->imatrixall1, 1, 0.7F, 0.3F}};
        for (const auto& [store, row, first, second] : typed) {
            writefactor(*store, row, 1, 1, first);
            writefactor(*store, row, 1, 2, second);
        }
    }

    static float at(const Tnummatrix& m, std::uint32_t i, std::uint32_t j) { return static_cast<float>(m.getelement(i, j)); }

    // The label and amount of the one flow that a view of the page "Economic flows" lists, as
    // the window fills it; empty where it lists another number of flows.
    static std::pair<std::string, std::string> onlyflow(EconomicFlowsView view)
    {
        if (view == EconomicFlowsView::cutoff) results->computecutoffflows();
        else results->computetruncatedflows();
        const GridData page = build_economicflows_table({*trans, *results, projectitemfacts, {}}, EconomicFlowsFilter{view});
        if (page.RowCount() != 2) return {};
        return {page.Cells[0][1], page.Cells[2][1]};
    }

    // The alternative solved afresh by solution method m (1 normal inverse, 2 pseudo-inverse, 3
    // "Try both"): whether the inverse the method stands for solved it.
    bool solvesby(std::int32_t m)
    {
        project.solutionmethod = m;
        trans->reset();
        results->solve(1);
        return results->solved == (m == 2 ? 2 : 1);
    }

    Tprojectdata project;
};

}  // namespace

// Columns P1a, P1b, P2. Typed factors: A(G3) = (-7, -3, 1), s = (1, 0, 7), g = 7 + 7 = 14.
// Economic basis (3 : 1 = 0.75 : 0.25): A(G3) = (-7.5, -2.5, 1), s = (1, 0, 7.5), g = 15.
TEST_F(PartitionedProject, EachOutputTakesItsPartitionFactorsFromTheAllocationData)
{
    results->solve(1);
    ASSERT_EQ(results->solved, 1);
    ASSERT_EQ(trans->columns, 3U);
    EXPECT_EQ(trans->getcolumnlabel(2), "[P1b]");
    const Tnummatrix& a = trans->technologymatrix;
    EXPECT_FLOAT_EQ(at(a, 3, 1), -7.0F);
    EXPECT_FLOAT_EQ(at(a, 3, 2), -3.0F);
    EXPECT_FLOAT_EQ(at(a, 1, 2), 0.0F);
    EXPECT_FLOAT_EQ(at(trans->interventionmatrix, 1, 2), 3.0F);
    EXPECT_FLOAT_EQ(static_cast<float>(results->scaling.getelement(3)), 7.0F);
    EXPECT_FLOAT_EQ(static_cast<float>(results->inventory.getelement(1)), 14.0F);

    processes->items[0].basis1 = basiseconomic;
    trans->reset();
    results->solve(1);
    ASSERT_EQ(results->solved, 1);
    EXPECT_FLOAT_EQ(at(trans->technologymatrix, 3, 1), -7.5F);
    EXPECT_FLOAT_EQ(at(trans->technologymatrix, 3, 2), -2.5F);
    EXPECT_FLOAT_EQ(readfactor(allocationdata->tmatrixall1, 3, 1, 1), 0.75F);   // stored back
    EXPECT_FLOAT_EQ(static_cast<float>(results->inventory.getelement(1)), 15.0F);
}

// Economic basis. P1a: 3 + 0 - 10 x 2 x 0.75 + 10 x 0.5 x 0.75 = -8.25; P1b: 1 - 5 + 1.25 =
// -2.75 (together P1's own -11); P2: 2 + 0.5 = 2.5. Total: 1 x -8.25 + 7.5 x 2.5 = 10.5.
TEST_F(PartitionedProject, ValueAddedComesFromTheCostsAndIsSharedLikeTheEntries)
{
    processes->items[0].basis1 = basiseconomic;
    results->solve(1);
    ASSERT_EQ(results->solved, 1);
    EXPECT_FLOAT_EQ(trans->getcolumnvalueadded(1), -8.25F);
    EXPECT_FLOAT_EQ(trans->getcolumnvalueadded(2), -2.75F);
    EXPECT_FLOAT_EQ(trans->getcolumnvalueadded(3), 2.5F);
    EXPECT_FLOAT_EQ(getcosts(*processdata, 1), -11.0F);
    EXPECT_FLOAT_EQ(results->totalvalueadded(), 10.5F);
}

// The life-cycle costs of an alternative delivered by a partitioned process count the process's
// costs at the scaling factor of the output asked for. One G1: P1 pays 10 x 2 for G3 and 10 x 0.5
// for E1 and earns 1 for G2: 14, at s(P1a) = 1. Two G2: it earns 3 for G1 instead, 12 at
// s(P1b) = 2: 24.
TEST_F(PartitionedProject, LifeCycleCostsTakeTheScalingOfTheOutputAskedFor)
{
    alternatives->insertitem(2);
    alternativedata->fmatrix.setelement(2, 2, 2);
    const ResultSource src{*trans, *results, projectitemfacts, {}};
    for (const auto& [a, costs] : {std::pair{1U, 14.0F}, std::pair{2U, 24.0F}}) {
        SCOPED_TRACE(a);
        results->solve(a);
        ASSERT_EQ(results->solved, 1);
        EXPECT_FLOAT_EQ(lifecyclecosts(src, static_cast<std::int32_t>(a)), costs);
    }
}

// Industry [I1] uses 0.5 of industry [I2] (price 2) and, first, 0.5 of its own output (price 1)
// per unit: one unit asked of it is 1 / (1 - 0.5) = 2 runs at 0.5 x 1 + 0.5 x 2 = 1.5 each, so 3.
// Using all it makes
// (own use 1), it delivers none of itself per run: I - T = (0 -0.5; -0.5 1) still solves, and the
// runs, and so the life-cycle costs, are a quotient by 0: undefined, not 0.
TEST_F(ProjectInput, LifeCycleCostsOfAnIndustryThatUsesAllItMakesAreUndefined)
{
    project.blockA11 = false;
    project.blockA22 = true;
    industries->insertitem(1);
    industries->insertitem(2);
    industries->items[1].price = 2;
    industrydata->tmatrix.setelement(2, 1, 0.5F);
    industrydata->tmatrix.setelement(1, 2, 0.5F);
    alternativedata->fmatrix.setelement(1, 1, 0);
    alternativedata->ymatrix.setelement(1, 1, 1);
    const ResultSource src{*trans, *results, projectitemfacts, {}};
    for (const auto& [ownuse, text] : {std::pair{0.5F, "3"}, std::pair{1.0F, "undefined"}}) {
        SCOPED_TRACE(ownuse);
        industrydata->tmatrix.setelement(1, 1, ownuse);
        trans->reset();
        results->solve(1);
        ASSERT_EQ(results->solved, 1);
        EXPECT_EQ(lifecyclecoststext(src, 1), text);
    }
    EXPECT_EQ(definedlifecyclecosts(src, 1), std::nullopt);
    EXPECT_EQ(lifecyclecosts(src, 1), 0);
}

// G2 cut off by hand: its column leaves with its row, and with it the 30 % of P1's gas and
// emission that the partitioning gives G2. Columns P1a, P2: A = (1 0; -7 1), s = (1, 7),
// g = 7 + 7 = 14 by every solution method (the pseudo-inverse of "Try both" and of system
// expansion among them); the runs see the same A. On the Cut-off page G2 leaves the system with
// the 1 that P1 makes while it runs once for G1.
TEST_F(PartitionedProject, ACoProductCutOffByHandLeavesWithItsColumnAndItsShareOfTheBurdens)
{
    economicflows->items[1].cutoff = 0;
    for (const std::int32_t method : {1, 2, 3}) {
        SCOPED_TRACE(method);
        ASSERT_TRUE(solvesby(method));
        ASSERT_EQ(trans->columns, 2U);
        EXPECT_EQ(trans->getcolumnlabel(1), "[P1a]");
        EXPECT_EQ(trans->getcolumnlabel(2), "[P2]");
        EXPECT_EQ(trans->output_column(1, 1), 1U);
        EXPECT_EQ(trans->output_column(1, 2), 0U);
        EXPECT_NEAR(results->scaling.getelement(1), 1, 1e-6);
        EXPECT_NEAR(results->scaling.getelement(2), 7, 1e-5);
        EXPECT_NEAR(results->inventory.getelement(1), 14, 1e-4);
        Tnummatrix planned;
        const calc::detail::SystemPlan plan = calc::detail::plantechnology(*trans);
        std::vector<double> values;
        plan.evaluate(values, [](const calc::detail::PlanEntry& e) { return static_cast<double>(e.b); });
        plan.store(values, planned);
        for (std::uint32_t i = 1; i <= 2; ++i)
            for (std::uint32_t j = 1; j <= 2; ++j) EXPECT_EQ(at(planned, i, j), at(trans->technologymatrix, i, j));
    }
    EXPECT_EQ(onlyflow(EconomicFlowsView::cutoff), (std::pair<std::string, std::string>{"[G2]", "1"}));
}

// P1 makes 2 G4 as well, cut off by hand; the factors of its three outputs are 0.5, 0.3, 0.2 on
// the gas and the emission. The alternative asks for one G1 and two G2: s(P1a) = 1, s(P1b) = 2,
// s(P2) = 10 x (0.5 x 1 + 0.3 x 2) = 11, g = 11 + 11 = 22. To deliver two G2 the plant runs
// twice, making G1 beyond the one asked for, and 2 x 2 = 4 G4: what the Cut-off page lists.
TEST_F(PartitionedProject, ACoProductCutOffBesideTwoKeptOutputsLeavesAsOftenAsThePlantRunsForTheLargerDemand)
{
    economicflows->insertitem(4);
    economicflows->items[3].cutoff = 0;
    processdata->tmatrix.setelement(4, 1, 2);
    alternativedata->fmatrix.setelement(2, 1, 2);
    const std::tuple<Tnummatrix3*, int, std::array<float, 3>> typed[] = {
        {&allocationdata->tmatrixall1, 1, {1, 0, 0}},         {&allocationdata->tmatrixall1, 2, {0, 1, 0}},
        {&allocationdata->tmatrixall1, 3, {0.5F, 0.3F, 0.2F}}, {&allocationdata->tmatrixall1, 4, {0, 0, 1}},
        {&allocationdata->imatrixall1, 1, {0.5F, 0.3F, 0.2F}}};
    for (const auto& [store, row, factors] : typed)
        for (int k = 1; k <= 3; ++k) writefactor(*store, row, 1, k, factors[static_cast<std::size_t>(k - 1)]);
    results->solve(1);
    ASSERT_EQ(results->solved, 1);
    ASSERT_EQ(trans->columns, 3U);
    EXPECT_EQ(trans->output_column(1, 3), 0U);
    EXPECT_NEAR(results->scaling.getelement(1), 1, 1e-6);
    EXPECT_NEAR(results->scaling.getelement(2), 2, 1e-6);
    EXPECT_NEAR(results->scaling.getelement(3), 11, 1e-5);
    EXPECT_NEAR(results->inventory.getelement(1), 22, 1e-4);
    EXPECT_EQ(onlyflow(EconomicFlowsView::cutoff), (std::pair<std::string, std::string>{"[G4]", "4"}));
}

// P3 makes G2 and G4 and takes G2 out of the system: as its surplus, or by substituting it with
// G5, which nothing makes (cut off automatically, so G2 counts as a flow without a row). Either
// way G2 has no row, and P1b, which delivers only G2, leaves with it as with a cut by hand:
// rows G1, G3, G4, columns P1a, P2, P3, A = (1 0 0; -7 1 0; 0 0 1), s = (1, 7, 0), g = 7 + 7 =
// 14 by every solution method. With P1b kept the system was 3 x 4: the normal inverse failed
// and "Try both" gave s(P1b) = -2.1 and g = 1.4 without a word. The surplus page lists the 1 G2
// that P1 makes while it runs once for G1 (P3 does not run).
TEST_F(PartitionedProject, ACoProductThatASurplusOrASubstitutionTakesOutOfTheSystemLeavesWithItsColumn)
{
    economicflows->insertitem(4);
    economicflows->insertitem(5);
    processes->insertitem(3);
    processdata->tmatrix.setelement(2, 3, 1);
    processdata->tmatrix.setelement(4, 3, 1);
    processdata->imatrix.setelement(1, 3, 5);
    for (const std::uint8_t allocation : {allocationsurplus, allocationsubstitution}) {
        SCOPED_TRACE(allocation);
        processes->items[2].allocationmethod = allocation;
        const bool surplus = allocation == allocationsurplus;
        allocationdata->truncate.setelement(2, 3, surplus ? 1 : 0);
        allocationdata->equivalentflow.setelement(2, 3, surplus ? 0U : 5U);
        for (const std::int32_t method : {1, 2, 3}) {
            SCOPED_TRACE(method);
            ASSERT_TRUE(solvesby(method));
            ASSERT_EQ(trans->columns, 3U);
            ASSERT_EQ(trans->rows, 3U);
            EXPECT_EQ(trans->getcolumnlabel(2), "[P2]");
            EXPECT_EQ(trans->output_column(1, 2), 0U);
            EXPECT_EQ(trans->output_column(3, 1), 3U);
            EXPECT_NEAR(results->scaling.getelement(1), 1, 1e-6);
            EXPECT_NEAR(results->scaling.getelement(2), 7, 1e-5);
            EXPECT_NEAR(results->scaling.getelement(3), 0, 1e-6);
            EXPECT_NEAR(results->inventory.getelement(1), 14, 1e-4);
        }
        if (surplus) { EXPECT_EQ(onlyflow(EconomicFlowsView::surplus), (std::pair<std::string, std::string>{"[G2]", "1"})); }
    }
}

// Two plants make steam by surplus: P3 drops its heat, P4 its steam. A demand on the steam names
// P4, the plant whose allocation truncates it, though P3 makes steam first in the list. Slag is
// cut off by hand and nothing makes it: the advice brings it back, where adding a process alone
// would leave it cut off.
TEST_F(ProjectInput, ADroppedDemandNamesTheProcessThatTruncatesItAndHowToBringBackAFlowCutByHand)
{
    ScriptedUiServices user;
    const ScopedUiServices scoped(user);
    for (const char* name : {"steam", "heat", "power"}) {
        economicflows->insertitem(economicflows->count + 1);
        economicflows->items[economicflows->count - 1].name = name;
    }
    economicflows->items[2].name = "slag";
    economicflows->items[2].cutoff = 0;
    for (const char* name : {"first plant", "second plant"}) {
        processes->insertitem(processes->count + 1);
        processes->items[processes->count - 1].name = name;
        processes->items[processes->count - 1].allocationmethod = 2;
    }
    processdata->tmatrix.setelement(4, 3, 1);
    processdata->tmatrix.setelement(5, 3, 1);
    processdata->tmatrix.setelement(4, 4, 1);
    processdata->tmatrix.setelement(6, 4, 1);
    allocationdata->truncate.setelement(5, 3, 1);
    allocationdata->truncate.setelement(4, 4, 1);
    for (const auto& [name, flow] : {std::pair{"steam", 4}, std::pair{"slag", 3}}) {
        alternatives->insertitem(alternatives->count + 1);
        alternatives->items[alternatives->count - 1].name = name;
        alternativedata->fmatrix.setelement(static_cast<std::uint32_t>(flow), static_cast<std::uint32_t>(alternatives->count), 1);
    }
    // P3's column keeps no function in the system (its steam is truncated, its heat its own
    // surplus): the pseudo-inverse of "Try both" solves the wide system.
    project.solutionmethod = 3;
    results->solve(2);
    ASSERT_NE(results->solved, 0);
    const std::vector<std::string> told = user.texts(ScriptedUiServices::Shown::warning);
    ASSERT_EQ(told.size(), 1U);
    EXPECT_NE(told[0].find("* alternative [A2] steam: economic flow [G4] steam is truncated by the surplus allocation "
                           "of process [P4] second plant\n"),
              std::string::npos);
    EXPECT_NE(told[0].find("* alternative [A3] slag: economic flow [G3] slag is cut off by hand and comes from no "
                           "process\n"),
              std::string::npos);
    EXPECT_NE(told[0].find("\n* a flow cut off by hand that comes from no process: add a process that provides it and "
                           "put the flow back in the system (Uncut in the Cut-off window)"),
              std::string::npos);
}

namespace {

// The CHP plant P1 makes 10 MJ of heat and 4 kWh of electricity from 20 MJ of natural gas and
// emits 8 kg of carbon dioxide; nothing makes the gas, so the cut-off takes it out. The
// alternative asks for 10 MJ of heat, P1a's whole output: s(P1a) = 1 and the heat carries 8 kg
// times its share. The heat's price is 0.05, the electricity's 0.2 (0.5 : 0.8).
class ChpProject : public ::testing::Test {
protected:
    static void SetUpTestSuite() { installcalculation(); }

    ChpProject()
    {
        programsettings->includelabels = true;
        const std::pair<const char*, const char*> flows[] = {{"heat", "MJ"}, {"electricity", "kWh"}, {"natural gas", "MJ"}};
        for (const auto& [name, unit] : flows) {
            economicflows->insertitem(economicflows->count + 1);
            economicflows->items[economicflows->count - 1].name = name;
            economicflows->items[economicflows->count - 1].unit = units->findoradd(unit);
        }
        environmentalflows->insertitem(1);
        environmentalflows->items[0].name = "carbon dioxide";
        environmentalflows->items[0].unit = units->findoradd("kg");
        processes->insertitem(1);
        processes->items[0].name = "CHP plant";
        processes->items[0].allocationmethod = allocationpartitioning1;
        alternatives->insertitem(1);
        processdata->tmatrix.setelement(1, 1, 10);
        processdata->tmatrix.setelement(2, 1, 4);
        processdata->tmatrix.setelement(3, 1, -20);
        processdata->imatrix.setelement(1, 1, 8);
        alternativedata->fmatrix.setelement(1, 1, 10);
    }

    Tprojectdata project;
};

}  // namespace

// Economic basis without prices: every share 0, so the gas and the carbon dioxide are in no
// output and the heat carries 0 kg. Physical basis: 10 MJ + 4 kWh = 14 "units", shares 0.714 and
// 0.286, 8 x 10 / 14 = 5.714 kg. Economic basis with prices: 0.5 and 0.8, shares 5/13 and 8/13,
// 8 x 5 / 13 = 3.077 kg and nothing to say. The factors stay those of the basis.
TEST_F(ChpProject, TheCalculationSaysAnAllocationThatDoesNotHoldAsSet)
{
    struct Case {
        const char* what;
        std::uint8_t basis;
        float heatprice, electricityprice;
        float co2;
        const char* told;   // the line of the process; null: nothing told
    };
    const Case cases[] = {
        {"economic, no prices", basiseconomic, 0, 0, 0,
         "* process [P1] CHP plant: its partitioning1 is invalid; in no output, so out of the system: economic flow "
         "[G3] natural gas 20 MJ, environmental flow [E1] carbon dioxide 8 kg\n"},
        {"physical, MJ and kWh", basisphysical, 0, 0, 8.0F * 10 / 14,
         "* process [P1] CHP plant: the physical basis of its partitioning1 adds amounts of different units into the "
         "shares 0.714, 0.286: economic flow [G1] heat 10 MJ, economic flow [G2] electricity 4 kWh\n"},
        {"economic, priced", basiseconomic, 0.05F, 0.2F, 8.0F * 5 / 13, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedUiServices user;
        const ScopedUiServices scoped(user);
        processes->items[0].basis1 = c.basis;
        economicflows->items[0].price = c.heatprice;
        economicflows->items[1].price = c.electricityprice;
        trans->reset();
        results->solve(1);
        ASSERT_EQ(results->solved, 1);
        EXPECT_NEAR(results->scaling.getelement(1), 1, 1e-6);
        EXPECT_NEAR(results->inventory.getelement(1), c.co2, 1e-5);
        const std::vector<std::string> told = user.texts(ScriptedUiServices::Shown::warning);
        if (c.told == nullptr) {
            EXPECT_TRUE(told.empty());
            EXPECT_TRUE(trans->allocation_warnings.empty());
            continue;
        }
        ASSERT_EQ(told.size(), 1U);
        EXPECT_EQ(told[0].rfind("An allocation does not hold as it is set; the results follow what the calculation "
                                "makes of it:\n",
                                0),
                  0U);
        EXPECT_NE(told[0].find(c.told), std::string::npos);
        results->solve(1);   // once per calculation
        EXPECT_EQ(user.texts(ScriptedUiServices::Shown::warning).size(), 1U);
    }
}

// Factors typed under the flexible basis (heat, electricity, gas and CO2 by output). Only where
// a burden leaves the system or is counted twice, or an output lacks its own product, is the
// allocation said not to hold: an own-slot factor of 1.0066 beside -0.0066 for a co-product taken
// in again, as an import gives it, and factors outside 0..1 that add up to 1 carry every burden
// once (the Allocation window's check still lists them). An output without its product (heat
// put in the second output) leaves A singular: the failure says which process, where it said
// only "Could not solve inventory".
TEST_F(ChpProject, OnlyAnAllocationThatLosesOrRepeatsABurdenOrAProductIsSaidNotToHold)
{
    using Factors = std::array<float, 2>;
    struct Case {
        const char* what;
        Factors heat, electricity, gas, co2;
        const char* told;   // the line of the process; null: nothing told
    };
    const Case cases[] = {
        {"co-product taken in again", {1.00661157F, -0.00661157F}, {0, 1}, {0.5F, 0.5F}, {0.5F, 0.5F}, nullptr},
        {"a file's fractions outside 0..1", {1, 0}, {0, 1}, {1.2F, -0.2F}, {0.5F, 0.5F}, nullptr},
        {"CO2 partly in no output", {1, 0}, {0, 1}, {0.5F, 0.5F}, {0.5F, 0.3F},
         "* process [P1] CHP plant: its partitioning1 is invalid; in no output, so out of the system: environmental "
         "flow [E1] carbon dioxide 1.6 kg of 8\n"},
        {"heat in the second output", {0, 1}, {0, 1}, {0.5F, 0.5F}, {0.5F, 0.5F},
         "* process [P1] CHP plant: its partitioning1 is invalid; outputs without their own product: [P1a] economic "
         "flow [G1] heat\n"},
    };
    processes->items[0].basis1 = basisflexible;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedUiServices user;
        const ScopedUiServices scoped(user);
        const std::tuple<Tnummatrix3*, int, Factors> typed[] = {{&allocationdata->tmatrixall1, 1, c.heat},
                                                                {&allocationdata->tmatrixall1, 2, c.electricity},
                                                                {&allocationdata->tmatrixall1, 3, c.gas},
                                                                {&allocationdata->imatrixall1, 1, c.co2}};
        for (const auto& [store, row, factors] : typed)
            for (int k = 1; k <= 2; ++k) writefactor(*store, row, 1, k, factors[k - 1]);
        trans->reset();
        results->solve(1);
        if (c.told == nullptr) {
            EXPECT_EQ(results->solved, 1);
            EXPECT_TRUE(trans->allocation_warnings.empty());
            EXPECT_TRUE(user.shown.empty());
            continue;
        }
        const bool unsolved = results->solved == 0;
        EXPECT_EQ(unsolved, c.heat[0] == 0);
        if (unsolved) {
            user.answerbutton(DialogButton::cancel);
            nosolution();
            const std::vector<std::string> asked = user.texts(ScriptedUiServices::Shown::question);
            ASSERT_EQ(asked.size(), 1U);
            EXPECT_EQ(asked[0].rfind("Could not solve inventory. What keeps it from being solved:\n", 0), 0U);
            EXPECT_NE(asked[0].find(c.told), std::string::npos);
            EXPECT_EQ(asked[0].substr(asked[0].size() - 16), "\nGive diagnosis?");
            continue;
        }
        const std::vector<std::string> told = user.texts(ScriptedUiServices::Shown::warning);
        ASSERT_EQ(told.size(), 1U);
        EXPECT_NE(told[0].find(c.told), std::string::npos);
    }
}

// Boiler A makes 1 paper and 10 MJ of steam, boiler B 1 board and 5 MJ of steam; both substitute
// the steam by natural gas, A at 2 and B at 1.5. The rate is kept per flow: A's 2 serves both.
TEST_F(ProjectInput, TwoProcessesThatSubstituteOneFlowDifferentlyAreSaidWithTheRateUsedForBoth)
{
    ScriptedUiServices user;
    const ScopedUiServices scoped(user);
    const char* names[] = {"steam", "paper", "natural gas", "board"};
    for (const char* name : names) {
        economicflows->insertitem(economicflows->count + 1);
        economicflows->items[economicflows->count - 1].name = name;
    }
    const std::pair<const char*, std::int32_t> boilers[] = {{"boiler A", 5}, {"boiler B", 7}};
    for (const auto& [name, product] : boilers) {
        processes->insertitem(processes->count + 1);
        processes->items[processes->count - 1].name = name;
        processes->items[processes->count - 1].allocationmethod = 3;
        processdata->tmatrix.setelement(static_cast<std::uint32_t>(product), static_cast<std::uint32_t>(processes->count), 1);
    }
    processes->insertitem(5);   // makes the gas
    processdata->tmatrix.setelement(6, 5, 1);
    processdata->tmatrix.setelement(4, 3, 10);
    processdata->tmatrix.setelement(4, 4, 5);
    for (const auto& [boiler, rate] : {std::pair{3U, 2.0F}, std::pair{4U, 1.5F}}) {
        allocationdata->equivalentflow.setelement(4, boiler, 6U);
        allocationdata->processexchange.setelement(4, boiler, rate);
    }
    results->solve(1);
    ASSERT_EQ(results->solved, 1);
    const std::vector<std::string> told = user.texts(ScriptedUiServices::Shown::warning);
    ASSERT_EQ(told.size(), 1U);
    EXPECT_NE(told[0].find("\n* economic flow [G4] steam is substituted by process [P3] boiler A as economic flow [G6] "
                           "natural gas x 2, process [P4] boiler B as economic flow [G6] natural gas x 1.5: the "
                           "calculation uses economic flow [G6] natural gas x 2 of [P3] for both\n"),
              std::string::npos);
    EXPECT_NE(told[0].find("\n* one flow substituted differently: give every process that substitutes it the same "
                           "equivalent flow and exchange rate"),
              std::string::npos);
}

#include "editors/allocation.h"

#include "tests/editors/allocationproject.h"
#include "tests/shell/recordingsink.h"
#include "toolkit/numtext.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Shown = ScriptedUiServices::Shown;

TEST(TAllocationForm, TheTabCaptionCountsTheFunctionalFlowsWithAFactorOfTheirOwn)
{
    AllocationProject project;
    processes->item(6).allocationmethod = allocationpartitioning1;
    AllocationProject::setfactor('G', 1, 6, 1, 1);
    AllocationProject::setfactor('G', 2, 6, 2, 1);
    EXPECT_EQ(partitioningcaption(6, 1), "Partitioning1 details (2)");
    AllocationProject::setfactor('G', 5, 6, 3, 1);
    EXPECT_EQ(partitioningcaption(6, 1), "Partitioning&1 details");
    // The second partitioning keeps its caption as it stands, typo and all, while it is not the method.
    EXPECT_EQ(partitioningcaption(6, 2), "Partioning&2 details");
}

TEST(TAllocationForm, StandardOffersTheLastStoredFactorThatIsNeitherZeroNorOne)
{
    AllocationProject project;
    processes->item(5).basis1 = basisstandard;
    // Slot 1 down the grid: steel 1, scrap 0, power sector 0.3, carbon dioxide 0.7.
    AllocationProject::setfactor('G', 1, 5, 1, 1);
    AllocationProject::setfactor('I', 1, 5, 1, 0.3F);
    AllocationProject::setfactor('E', 1, 5, 1, 0.7F);
    EXPECT_EQ(offeredstandardfactor(5, 1, 1), 0.7F);
    // The stored factor, not the three digits the grid shows of it.
    AllocationProject::setfactor('E', 1, 5, 1, 0.123456F);
    EXPECT_EQ(partitioningtable(5, 1).Cells[2][4], "0.123");
    EXPECT_EQ(offeredstandardfactor(5, 1, 1), 0.123456F);
    EXPECT_EQ(offeredstandardfactor(5, 1, 2), 0.0F);
}

TEST(TAllocationForm, StandardChoiceAndEditSetTheIndustriesWithTheFlows)
{
    AllocationProject project;
    project.user.answertext("0.25");   // output 1
    project.user.answercancel();       // output 2 keeps its factors
    choosepartitioningprinciple(5, 1, basisstandard - 1, -1);
    EXPECT_EQ(processes->item(5).basis1, basisstandard);
    EXPECT_EQ(readfactor(allocationdata->hmatrixall1, 1, 5, 1), 0.25F);
    EXPECT_EQ(readfactor(allocationdata->imatrixall1, 1, 5, 1), 0.25F);
    project.user.answertext("0.4");
    ASSERT_TRUE(editpartitionfactor(5, 1, 1, "[I1]"));
    EXPECT_EQ(project.user.shown.back().text, "Edit allocation factor for output of steel");   // names without labels
    EXPECT_EQ(readfactor(allocationdata->hmatrixall1, 1, 5, 1), 0.4F);
    EXPECT_EQ(readfactor(allocationdata->imatrixall1, 1, 5, 1), 0.4F);
    EXPECT_EQ(project.user.pending(), 0U);
}

TEST(TAllocationForm, PhysicalAndEconomicAskWhenTheyHaveNothingToGoBy)
{
    AllocationProject project;
    // Electricity in kWh and heat in MJ share no unit: Cancel falls back to Equal.
    project.user.answerbutton(DialogButton::cancel);
    choosepartitioningprinciple(4, 1, basisphysical - 1, -1);
    EXPECT_EQ(project.user.texts(Shown::question).back(),
              "There is no common physical unit for the functional flows. Continue anyway?");
    EXPECT_EQ(processes->item(4).basis1, basisequal);
    EXPECT_TRUE(status->modified);
    // With no prices OK keeps Economic.
    economicflows->items[1].price = 0;
    project.user.answerbutton(DialogButton::ok);
    choosepartitioningprinciple(4, 1, basiseconomic - 1, -1);
    EXPECT_EQ(processes->item(4).basis1, basiseconomic);
    // Attribute without attributes is refused.
    choosepartitioningprinciple(4, 2, basisattribute - 1, -1);
    EXPECT_EQ(project.user.texts(Shown::warning).back(), "No attributes defined");
    EXPECT_EQ(processes->item(4).basis2, basisnone);
}

// Choosing again the method or the attribute in force (a slow click on the entry shown) is no edit.
TEST(TAllocationForm, ChoosingWhatIsInForceMarksNothing)
{
    AllocationProject project;
    attributes->insertitem(1);
    attributes->insertitem(2);
    choosepartitioningprinciple(4, 2, basisattribute - 1, 1);
    ASSERT_EQ(processes->item(4).attribute2, 2);
    processes->item(4).allocationmethod = allocationpartitioning1;
    status->modified = false;
    setallocationmethod(4, allocationpartitioning1);
    choosepartitioningprinciple(4, 2, basisattribute - 1, 1);
    EXPECT_FALSE(status->modified);
    choosepartitioningprinciple(4, 2, basisattribute - 1, 0);   // another attribute is a change
    EXPECT_EQ(processes->item(4).attribute2, 1);
    EXPECT_TRUE(status->modified);
}

TEST(TAllocationForm, FactorsOutsideZeroToOneAreConfirmed)
{
    struct Case {
        const char* value;
        bool notify;
        bool asks;
    };
    for (const Case c : {Case{"1.5", false, true}, Case{"-0.2", false, false}, Case{"-0.2", true, true},
                         Case{"0.5", true, false}}) {
        SCOPED_TRACE(std::string(c.value) + (c.notify ? " notify" : ""));
        AllocationProject project;
        programsettings->notifyallocationerrors = c.notify;
        processes->item(5).basis1 = basisflexible;
        project.user.answertext(c.value);
        if (c.asks) project.user.answerbutton(DialogButton::cancel);
        EXPECT_EQ(editpartitionfactor(5, 1, 2, "[E1]"), !c.asks);
        EXPECT_EQ(project.user.texts(Shown::question).size(), c.asks ? 1U : 0U);
        EXPECT_EQ(readfactor(allocationdata->imatrixall1, 1, 5, 2), c.asks ? 0.0F : strtonum(c.value));
    }
}

TEST(TAllocationForm, SurplusAndSubstitutionChangesAndTheirRefusal)
{
    AllocationProject project;
    togglesurplus(4, 2);
    EXPECT_TRUE(status->modified);
    EXPECT_EQ(surplustable(4).Cells[2][1], "yes");
    // Gas is an entry of the process: it cannot stand in for electricity.
    EXPECT_FALSE(setequivalentflow(4, 2, 3));
    EXPECT_EQ(project.user.texts(Shown::information).back(),
              "Equivalent flow [G3] natural gas already in use by process [P4] combined heat and power");
    ASSERT_TRUE(setequivalentflow(4, 2, 6));
    const GridData table = substitutiontable(4);
    // The rate is kg of coal per kWh of electricity.
    EXPECT_EQ(editortest::row(table, 1), (editortest::Cells{"[G2]", "electricity", "coal", "1", "kg/kWh"}));
    EXPECT_EQ(editortest::row(table, 2), (editortest::Cells{"[G5]", "heat", "none", "", ""}));
}

// The sawmill of the manual with fuel in MJ: 4 kg boards and 6 kg wood chips, 2 kg carbon dioxide;
// "fuel production" makes 1 MJ fuel with 0.3 kg carbon dioxide; the alternative asks 1 kg boards.
struct Sawmill : InstalledProject {
    Sawmill()
    {
        using namespace editortest;
        programsettings->includelabels = false;
        addnames(*units, {"kg", "MJ"});   // 2, 3
        addnames(*economicflows, {"boards", "wood chips", "fuel"});
        economic(1, 2);
        economic(2, 2);
        economic(3, 3);
        addnames(*environmentalflows, {"carbon dioxide"});
        environmental(1, 2);
        addnames(*processes, {"sawmill", "fuel production"});
        Tprocessdata& pd = *processdata;
        pd.tmatrix.setelement(1, 1, 4);
        pd.tmatrix.setelement(2, 1, 6);
        pd.imatrix.setelement(1, 1, 2);
        pd.tmatrix.setelement(3, 2, 1);
        pd.imatrix.setelement(1, 2, 0.3F);
        addnames(*alternatives, {"1 kg boards"});
        alternativedata->fmatrix.setelement(1, 1, 1);
    }
};

TEST(TAllocationForm, TheExchangeRateReadsAsEquivalentUnitPerFunctionalUnit)
{
    Sawmill project;
    setallocationmethod(1, allocationsubstitution);
    ASSERT_TRUE(setequivalentflow(1, 2, 3));
    project.user.answertext("0.8");
    ASSERT_TRUE(editexchangerate(1, 2));
    EXPECT_EQ(project.user.texts(Shown::prompt).back(), "Edit exchange rate: MJ fuel per kg wood chips");
    EXPECT_EQ(editortest::row(substitutiontable(1), 2),
              (editortest::Cells{"[G2]", "wood chips", "fuel", "0.8", "MJ/kg"}));
    // By hand: the sawmill runs 1/4 for 1 kg boards, emits 0.5 kg and gives 1.5 kg chips, which
    // count as 1.5 x 0.8 = 1.2 MJ fuel: fuel production runs -1.2 and credits 0.36 kg.
    results->solve(1);
    ASSERT_EQ(results->solved, 1);
    EXPECT_NEAR(results->scaling.getelement(1), 0.25, 1e-6);
    EXPECT_NEAR(results->scaling.getelement(2), -1.2, 1e-6);
    EXPECT_NEAR(results->inventory.getelement(1), 0.14, 1e-6);
}

// Equal, Physical, Economic and Attribute compute their factors: Edit has nothing to do there.
TEST(TAllocationForm, EditActsOnlyWhereTheFactorsAreTyped)
{
    AllocationProject project;
    for (std::uint8_t basis = basisequal; basis <= basisattribute; ++basis) {
        SCOPED_TRACE(static_cast<int>(basis));
        processes->item(4).basis1 = basis;
        EXPECT_EQ(allocationenables(4, AllocationPage::partitioning1, 1, 2).edit,
                  basis == basisstandard || basis == basisflexible);
    }
}

TEST(TAllocationForm, TheLocksDisableEveryControlThatChangesData)
{
    AllocationProject project;
    processes->item(4).basis1 = basisattribute;
    for (const bool projectlock : {false, true}) {
        SCOPED_TRACE(projectlock ? "project lock" : "process locked");
        processes->item(4).locked = projectlock ? 0 : 1;
        const ScopedValue lock(protection.editprocesses, !projectlock);
        for (const AllocationPage page : {AllocationPage::general, AllocationPage::surplus, AllocationPage::substitution,
                                          AllocationPage::partitioning1}) {
            const AllocationEnables on = allocationenables(4, page, 1, 2);
            EXPECT_FALSE(on.method || on.select || on.edit || on.clear || on.principle || on.description ||
                         on.attribute);
        }
    }
    processes->item(4).locked = 0;
    const AllocationEnables open = allocationenables(4, AllocationPage::partitioning1, 1, 2);
    EXPECT_TRUE(open.select && open.clear && open.principle && open.description && open.attribute);
    EXPECT_TRUE(allocationenables(4, AllocationPage::substitution, 1, 2).edit);
    EXPECT_FALSE(allocationenables(4, AllocationPage::substitution, 1, 3).edit);   // no equivalent flow to rate
}

TEST(TAllocationForm, CloseAsksOnlyWhileTheMethodIsUnsound)
{
    AllocationProject project;
    processes->item(4).allocationmethod = allocationsurplus;
    project.user.answerbutton(DialogButton::cancel);
    EXPECT_FALSE(allocationmayclose(4));
    EXPECT_EQ(project.user.texts(Shown::question).back(),
              "Selected allocation is probably incomplete or erroneous. Close anyhow?");
    togglesurplus(4, 5);   // heat is the surplus: one function remains
    EXPECT_TRUE(allocationmayclose(4));
    EXPECT_EQ(project.user.texts(Shown::question).size(), 1U);
}

TEST(TAllocationForm, DescriptionsMarkTheProjectModified)
{
    AllocationProject project;
    setpartitioningdescription(4, 2, "by exergy");
    EXPECT_TRUE(status->modified);
    EXPECT_EQ(allocationdata->descr2.getelement(4), "by exergy");
}

TEST(TAllocationForm, TheOutputWritesThePagesFromTheData)
{
    AllocationProject project;
    togglesurplus(4, 2);
    RecordingSink surplus;
    allocationoutput(surplus, 4, false, AllocationPage::surplus);
    EXPECT_EQ(surplus.lines, (std::vector<std::string>{"Details of allocation method surplus:",
                                                       "Economic flow\tTreated as surplus", "electricity\tyes", "heat"}));
    // All pages: the partitioning tables of a process whose pages were never shown.
    processes->item(4).basis1 = basisequal;
    allocationdata->applybasis(4, 1);
    RecordingSink all;
    allocationoutput(all, 4, true);
    EXPECT_EQ(std::count(all.lines.begin(), all.lines.end(), "<end>"), 4);
    EXPECT_EQ(all.lines.front(), "Process = combined heat and power");
    const auto equal = std::find(all.lines.begin(), all.lines.end(), "Equal");
    ASSERT_NE(equal, all.lines.end());
    EXPECT_EQ(equal[1], "<grid>");
    EXPECT_EQ(equal[3], "[G2]\telectricity\t1\t0");
    EXPECT_EQ(equal[4], "[G3]\tnatural gas\t0.5\t0.5");
    EXPECT_EQ(all.lines.back(), "[G5]\theat\t0\t0");   // partitioning 2 has no principle
}

}  // namespace

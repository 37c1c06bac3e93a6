/*
 * Drives the wizards' step logic without a window: it changes the inputs as a user would, calls
 * next or previous, and compares the page that results. Most walks are tables of Move rows run by
 * play on one steps object, so each row starts from the state the row before it left, and
 * reordering rows changes what they test. Where a wizard runs another one inside it, the test
 * passes a callback that returns a flow number, or 0 for a cancel. After the call that ends with
 * ok, the tests look at the project's lists and matrices.
 */
#include "editors/wizards.h"

#include "model/itemdata.h"
#include "tests/editors/flowfixture.h"

#include <string>
#include <vector>

namespace {

using namespace wizardcontrol;

using Wizards = FlowProject;

// One action of the user and the page it leads to.
struct Move {
    const char* what;
    std::function<WizardEnd(WizardSteps&)> act;
    int step;
    // Compared as a whole value with the page's controls, so an extra control fails the row just
    // as a missing one does; 0 stands for a page without input controls.
    unsigned controls;
    const char* next;
    bool nextenabled;
    // The default lets rows leave the end out; a row names it when its action finishes the wizard.
    WizardEnd end = WizardEnd::stay;
};

void play(WizardSteps& steps, const std::vector<Move>& moves)
{
    for (const Move& m : moves) {
        // The rows share the same EXPECT lines, so the trace is what tells which row failed.
        SCOPED_TRACE(m.what);
        const WizardEnd end = m.act(steps);
        EXPECT_EQ(end, m.end);
        // Once the wizard has finished there is no page to compare. The step, controls and caption
        // in a finishing row are therefore fillers, which is why one table has 4 there and another
        // 0.
        if (end == WizardEnd::ok) continue;
        const WizardPage page = steps.page();
        EXPECT_EQ(steps.step, m.step);
        EXPECT_EQ(page.controls, m.controls);
        EXPECT_EQ(page.next, m.next);
        EXPECT_EQ(page.nextenabled, m.nextenabled);
        // Not a column of the table but derived from the step: Previous is expected off on step 0
        // and on everywhere else.
        EXPECT_EQ(page.previousenabled, m.step > 0);
    }
}

WizardEnd next(WizardSteps& s) { return s.next(); }
WizardEnd previous(WizardSteps& s) { return s.previous(); }
auto setname(std::string name)
{
    // The name is captured by value because the lambda is stored in a Move and runs after setname
    // has returned.
    return [name](WizardSteps& s) {
        s.inputs.name = name;
        return WizardEnd::stay;
    };
}
// Taking a pointer to member lets one helper serve flowtype, functionalflow and flow.
auto setinput(int WizardInputs::*field, int value)
{
    return [field, value](WizardSteps& s) {
        s.inputs.*field = value;
        return WizardEnd::stay;
    };
}
// Does nothing, so its row checks the page as it stands.
auto stay = [](WizardSteps&) { return WizardEnd::stay; };

constexpr const char* nextcaption = "&Next >";
constexpr const char* finish = "&Finish";

}  // namespace

TEST_F(Wizards, NewEconomicFlowStepByStepWithANewUnit)
{
    NewEconomicFlowSteps steps;
    EXPECT_EQ(steps.page().text, "Welcome!\n\rThis wizard will guide you in defining a new economic flow.");
    // Queued before the rows run, because the new-unit row asks for the unit's name. Unit entries
    // count from 0, so index units->count is the one just past the existing units.
    user.answertext("t");
    // The name rows pin down when Next opens: the untouched start text and a name of spaces are
    // refused, while the start text in other letter case is accepted.
    play(steps, {
        {"welcome", stay, 0, 0, nextcaption, true},
        {"kind page: good preset", next, 1, flowtype, nextcaption, true},
        {"no kind selected", setinput(&WizardInputs::flowtype, -1), 1, flowtype, nextcaption, false},
        {"waste", setinput(&WizardInputs::flowtype, 1), 1, flowtype, nextcaption, true},
        {"name page: the start text", next, 2, name, nextcaption, false},
        {"letter case differs", setname("new economic flow"), 2, name, nextcaption, true},
        {"blank", setname("   "), 2, name, nextcaption, false},
        {"a name", setname("slag"), 2, name, nextcaption, true},
        {"unit page", next, 3, unit, finish, true},
        {"the new-unit entry", [](WizardSteps& s) { s.chooseunit(units->count); return WizardEnd::stay; }, 3, unit,
         finish, true},
        {"finish", next, 4, 0, "", false, WizardEnd::ok},
    });
    ASSERT_EQ(economicflows->count, 1);
    const Teconomicflow& flow = economicflows->item(1);
    EXPECT_EQ(flow.name, "slag");
    EXPECT_EQ(flow.kind, 1);
    // The unit just made has to be the fifth, so this number depends on the units the fixture's
    // project starts with.
    EXPECT_EQ(flow.unit, 5);
    EXPECT_EQ(units->getname(5), "t");
}

TEST_F(Wizards, TheNamePageGivesItsExampleByTheKindChosen)
{
    NewEconomicFlowSteps steps;
    steps.next();
    steps.next();
    EXPECT_EQ(steps.page().text, "Please enter a name for the new flow (e.g., steel).");
    // Going back and changing the kind must change the example on the next visit: kind 0 gave
    // steel, kind 1 gives waste water.
    steps.previous();
    steps.inputs.flowtype = 1;
    steps.next();
    EXPECT_EQ(steps.page().text, "Please enter a name for the new flow (e.g., waste water).");
    EXPECT_EQ(steps.page().focus, name);
}

TEST_F(Wizards, NewEnvironmentalFlowTakesTheCompartmentAndUnitEntries)
{
    NewEnvironmentalFlowSteps steps;
    // There is no kind page here, so the name page is step 1 and the unit page step 3.
    play(steps, {
        {"name page", next, 1, name, nextcaption, false},
        {"a name", setname("CO2"), 1, name, nextcaption, true},
        {"compartment page", next, 2, compartment, nextcaption, true},
        {"second compartment", [](WizardSteps& s) { s.choosecompartment(1); return WizardEnd::stay; }, 2,
         compartment, nextcaption, true},
        {"unit page", next, 3, unit, finish, true},
        {"third unit", [](WizardSteps& s) { s.chooseunit(2); return WizardEnd::stay; }, 3, unit, finish, true},
        {"finish", next, 0, 0, "", false, WizardEnd::ok},
    });
    const Tenvironmentalflow& flow = environmentalflows->item(1);
    EXPECT_EQ(flow.name, "CO2");
    // Entries count from 0 and stored numbers from 1: compartment entry 1 is stored as 2, and unit
    // entry 2 as 3.
    EXPECT_EQ(flow.compartment, 2);
    EXPECT_EQ(flow.unit, 3);
}

// With no economic flow there is nothing to choose: Next stays disabled, and flow 0 is never
// reported.
TEST_F(Wizards, SelectEconomicFlowStartsOnTheFirstFlowEachTimeAndNeverChoosesNone)
{
    {
        SelectEconomicFlowSteps empty;
        play(empty, {{"an empty project", next, 1, flow, nextcaption, false}});
        // With no entries the index is -1, not 0, which would point at a first flow.
        EXPECT_EQ(empty.inputs.flow, -1);
    }
    for (const char* n : {"a", "b", "c", "d", "e"}) economic(n);
    SelectEconomicFlowSteps steps;
    play(steps, {
        {"list page", next, 1, flow, nextcaption, true},
        {"the fifth", setinput(&WizardInputs::flow, 4), 1, flow, nextcaption, true},
        {"back", previous, 0, 0, nextcaption, true},
        {"the list again: its first entry", next, 1, flow, nextcaption, true},
    });
    // Entering the list page again resets the choice, so the 4 set before going back is gone.
    EXPECT_EQ(steps.inputs.flow, 0);
    steps.inputs.flow = 4;
    EXPECT_EQ(steps.next(), WizardEnd::ok);
    // The result is a flow number, one more than the list index: 4 gives 5.
    EXPECT_EQ(steps.selectedflow, 5);
}

TEST_F(Wizards, NewProcessWithAnExistingWasteTreatsIt)
{
    // Six products come first so that the waste gets number 7, the number the callback answers.
    for (int k = 1; k <= 6; ++k) economic("flow " + std::to_string(k));
    economic("waste water", 1);   // W7
    std::vector<bool> asked;
    NewProcessSteps steps([&asked](bool newflow) {
        asked.push_back(newflow);
        return 7;
    });
    // The step jumps from 2 to 4 because the nested wizard runs inside next, so step 3 is not seen
    // as a page of its own.
    play(steps, {
        {"name page", next, 1, name, nextcaption, false},
        {"a name", setname("sewage treatment"), 1, name, nextcaption, true},
        {"product question", next, 2, functionalflow, nextcaption, true},
        {"an existing flow", setinput(&WizardInputs::functionalflow, 1), 2, functionalflow, nextcaption, true},
        {"the nested wizard, then the confirmation", next, 4, name, finish, true},
    });
    // Choice 1, an existing flow, reaches the callback as false.
    EXPECT_EQ(asked, std::vector<bool>{false});
    // The confirmation page reuses the name input for the flow's name. The process name typed
    // earlier must survive this, which the check on the process item below proves.
    EXPECT_EQ(steps.inputs.name, economicflows->getdisplayname(7));
    EXPECT_TRUE(steps.page().namereadonly);
    EXPECT_EQ(steps.next(), WizardEnd::ok);
    ASSERT_EQ(processes->count, 1);
    EXPECT_EQ(processes->item(1).name, "sewage treatment");
    const Tprocessdata& pd = *processdata;
    // Row is the flow, column the process. A waste is entered as -1, a product as 1.
    EXPECT_EQ(pd.tmatrix.getelement(7, 1), -1.0L);
    EXPECT_EQ(pd.tmatrix.countnonzero(), 1u);
    EXPECT_EQ(pd.tmatrixdistr.getelement(7, 1), 0u);
    EXPECT_EQ(pd.tmatrixinfo.getelement(7, 1), 0u);
    EXPECT_EQ(pd.tmatrixcom.getelement(7, 1), "");
}

// Previous on the confirmation page runs the nested wizard again; the first new flow stays in
// the list without an entry, and a cancelled nested wizard asks the product question again.
TEST_F(Wizards, NewProcessRunsTheNestedWizardAgainOnPreviousAndAfterACancel)
{
    int runs = 0;
    bool cancel = false;
    NewProcessSteps steps([&](bool newflow) -> std::int32_t {
        EXPECT_TRUE(newflow);
        ++runs;
        // 0 is the answer of a cancelled nested wizard.
        if (cancel) return 0;
        return economic("product " + std::to_string(runs));
    });
    steps.next();
    steps.inputs.name = "steel production";
    steps.next();
    play(steps, {
        {"new flow", next, 4, name, finish, true},
        {"previous: the nested wizard again", previous, 4, name, finish, true},
    });
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(steps.productflow, 2);
    cancel = true;
    play(steps, {
        {"cancelled: the question again", previous, 2, functionalflow, nextcaption, true},
        {"next runs it again, cancelled again", next, 2, functionalflow, nextcaption, true},
    });
    EXPECT_EQ(runs, 4);
    cancel = false;
    play(steps, {{"a product at last", next, 4, name, finish, true}});
    EXPECT_EQ(steps.next(), WizardEnd::ok);
    // Runs 1, 2 and 5 each made a flow and runs 3 and 4 were cancelled, so the last product is
    // flow 3. The single nonzero cell shows that flows 1 and 2 got no entry.
    EXPECT_EQ(economicflows->count, 3);
    EXPECT_EQ(processdata->tmatrix.countnonzero(), 1u);
    EXPECT_EQ(processdata->tmatrix.getelement(3, 1), 1.0L);
    EXPECT_EQ(processes->item(1).name, "steel production");
}

TEST_F(Wizards, NewAlternativeEndsRightAfterTheNestedWizard)
{
    economic("steel");
    economic("household waste", 1);
    std::int32_t answer = 0;
    // Captured by reference, so setting answer to 2 later turns the cancel into a choice of the
    // waste flow without new steps.
    NewAlternativeSteps steps([&answer](bool) { return answer; });
    EXPECT_EQ(steps.page().text, "Welcome!\n\rThis wizard will guide you in defining a new alternative.");
    play(steps, {
        {"reference flow question", next, 1, functionalflow, nextcaption, true},
        {"nested wizard cancelled", next, 1, functionalflow, nextcaption, true},
    });
    EXPECT_EQ(alternatives->count, 0);
    answer = 2;
    // There is no confirmation page: the same next that runs the nested wizard makes the
    // alternative and returns ok.
    EXPECT_EQ(steps.next(), WizardEnd::ok);
    ASSERT_EQ(alternatives->count, 1);
    EXPECT_EQ(alternativedata->fmatrix.getelement(2, 1), -1.0L);
    EXPECT_EQ(steps.referenceflow, 2);
}

/*
 * Checks that the lists of economic and environmental flows keep everything that refers to a flow
 * by its number in step when flows are inserted, moved, deleted, converted or edited. A test fills
 * the shared global lists through the fixture, puts a few telling numbers in the matrices,
 * performs list operations and reads the cells back at their new places. Allocation routines, edit
 * windows and calculation hooks are replaced by callbacks, so a test can script the user's answers
 * and record what the lists asked for. Matrix cells are addressed from 1, while the items arrays
 * start at 0, so flow 4 is items[3].
 */
#include "model/flows.h"

#include "mainlistfixture.h"
#include "model/settings.h"


namespace {

using Flows = MainListFixture;

// Records the allocation routines the lists call.
struct UpkeepLog {
    // Entries stay in call order, and most tests compare the whole vector, so a superfluous call
    // fails a test just as a lacking one does.
    std::vector<std::string> calls;
    // The callbacks keep a pointer to this log, so the log has to live for as long as the lists
    // may call them.
    AllocationUpkeep upkeep()
    {
        AllocationUpkeep u;
        u.requestallocation = [this](std::int32_t p) { calls.push_back("request P" + std::to_string(p)); };
        u.clearfactors = [this](std::int32_t p) { calls.push_back("clear factors P" + std::to_string(p)); };
        u.moveslot = [this](std::int32_t p, std::int32_t a, std::int32_t b) {
            calls.push_back("slot P" + std::to_string(p) + " " + std::to_string(a) + "->" + std::to_string(b));
        };
        return u;
    }
};

}  // namespace

// Flows are the rows of the process, alternative and industry tables. An insertion therefore has
// to shift rows everywhere, and in equivalentflow the stored values as well, since these are flow
// numbers themselves.
TEST_F(Flows, TheFirstEconomicFlowSizesItsRowsByTheOtherListsAndLaterOnesShiftRowsAndEquivalentFlows)
{
    // The other lists are filled while there is no flow yet, so their tables have no rows. The
    // first flow has to bring the column counts with it: 4 processes, 2 alternatives and 3
    // industries.
    add(*processes, 4);
    add(*alternatives, 2);
    add(*industries, 3);
    add(*economicflows, 1);
    EXPECT_EQ(processdata->tmatrix.usedrows, 1u);
    EXPECT_EQ(processdata->tmatrix.usedcolumns, 4u);
    EXPECT_EQ(alternativedata->fmatrix.usedcolumns, 2u);
    EXPECT_EQ(industrydata->hmatrix.usedcolumns, 3u);
    EXPECT_EQ(allocationfields->equivalentflow.usedcolumns, 4u);

    add(*economicflows, 4);
    Tcountmatrix& eq = allocationfields->equivalentflow;
    // With each row holding its own number, a shifted row and a renumbered value can be told
    // apart. After the insertion at 3, the 3 of row 3 has to stand in row 4 as a 4, and the new
    // row 3 holds 0.
    for (std::uint32_t e = 1; e <= 5; ++e) eq.setelement(e, 1, e);   // process 1 names flows 1..5
    processdata->tmatrix.setelement(4, 2, 7.5);
    economicflows->insertitem(3);
    EXPECT_EQ(economicflows->count, 6);
    EXPECT_EQ(economicflows->items[2].name, "new economic flow");
    // Rows 3.. moved down one; the values naming flows 3, 4, 5 went up by one.
    const std::uint32_t expected[] = {1, 2, 0, 4, 5, 6};
    for (std::uint32_t e = 1; e <= 6; ++e) EXPECT_EQ(eq.getelement(e, 1), expected[e - 1]) << e;
    EXPECT_EQ(at(processdata->tmatrix, 5, 2), 7.5F);
    EXPECT_EQ(processdata->tmatrix.usedrows, 6u);
    EXPECT_EQ(industrydata->hmatrix.usedrows, 6u);
    EXPECT_EQ(alternativedata->fmatrix.usedrows, 6u);

    // With true the check also reports that all is well, which is the message expected here. Later
    // tests pass false and expect that no text is shown.
    project.checkmemory(true);
    EXPECT_EQ(informations().back(), "No memory allocation problems detected");
}

// Process 2 has two positive goods and is multifunctional. Process 1 has one output, as its -3 is
// an input. Deleting flow 4 takes an output from both, but only process 2 has factors that lose
// their meaning, so only P2 is logged and reported.
TEST_F(Flows, DeletingAFunctionalFlowOfAMultifunctionalProcessClearsItsFactorsAndRenumbersEquivalents)
{
    UpkeepLog log;
    setallocationupkeep(log.upkeep());
    add(*economicflows, 8);
    add(*processes, 2);
    processdata->tmatrix.setelement(4, 2, 1);   // goods 4 and 7 are outputs of process 2
    processdata->tmatrix.setelement(7, 2, 2);
    processdata->tmatrix.setelement(4, 1, 1);   // process 1 has flow 4 as its only output
    processdata->tmatrix.setelement(8, 1, -3);
    // One value names the flow about to be deleted and the other a later flow: the 4 has to become
    // 0, as it names nothing any more, and the 7 has to follow its flow to 6.
    allocationfields->equivalentflow.setelement(1, 2, 4);
    allocationfields->equivalentflow.setelement(2, 2, 7);

    economicflows->deleteitem(4);
    EXPECT_EQ(log.calls, std::vector<std::string>{"clear factors P2"});
    EXPECT_EQ(informations(), std::vector<std::string>{"Please revise allocation details for [P2]"});
    EXPECT_EQ(allocationfields->equivalentflow.getelement(1, 2), 0u);
    EXPECT_EQ(allocationfields->equivalentflow.getelement(2, 2), 6u);
    EXPECT_EQ(at(processdata->tmatrix, 6, 2), 2.0F);
    EXPECT_EQ(at(processdata->tmatrix, 7, 1), -3.0F);
    EXPECT_EQ(processdata->tmatrix.usedrows, 7u);

    // With the setting off the factors still go, silently.
    programsettings->notifyallocationchanges = false;
    // The first deletion left process 2 with flow 6 as its single output. This second output makes
    // it multifunctional again; without it, deleting flow 6 would have no factors to clear.
    processdata->tmatrix.setelement(1, 2, 5);
    economicflows->deleteitem(6);
    programsettings->notifyallocationchanges = true;
    EXPECT_EQ(log.calls.back(), "clear factors P2");
    EXPECT_EQ(informations().size(), 1u);
}

// An output slot is the rank of a flow among the functional flows of its process, not its number
// in the list. A move therefore changes slots only where it changes that rank, and the log shows
// one entry for each such change.
TEST_F(Flows, MovingAFunctionalFlowMovesItsOutputSlotWithinItsProcess)
{
    UpkeepLog log;
    setallocationupkeep(log.upkeep());
    add(*economicflows, 9);
    add(*processes, 2);
    for (std::int32_t e : {2, 5, 9}) processdata->tmatrix.setelement(e, 1, 1);
    processdata->tmatrix.setelement(2, 2, 1);   // process 2: single-functional, no slots move
    processdata->tmatrix.setelement(3, 1, -1);  // an input: never a slot

    economicflows->moveitem(2, 7);   // functional flows become 4, 7, 9: slot 1 goes to 2
    EXPECT_EQ(at(processdata->tmatrix, 7, 2), 1.0F);
    economicflows->moveitem(7, 4);   // 4, 7 swap places: the slots of both stay
    economicflows->moveitem(9, 5);   // flows become 4, 5, 6: slot 3 goes to 2
    economicflows->moveitem(4, 1);   // still first among them: nothing moves
    // Process 1 starts with functional flows 2, 5 and 9. The move from 2 to 7 makes its first flow
    // the second of 4, 7, 9. The move from 7 to 4 puts it first again, ahead of the other flow
    // that shifts to 5. The move from 9 to 5 makes the third flow second. The move from 4 to 1
    // leaves the first flow first, so there is no fourth entry.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"slot P1 1->2", "slot P1 2->1", "slot P1 3->2"}));
    Tcountvector functional;
    processdata->listfunctionalflows(1, functional);
    EXPECT_EQ(functional.length, 3u);
    EXPECT_EQ(names(*economicflows),
              (std::vector<std::string>{"x2", "x1", "x3", "x4", "x9", "x5", "x6", "x7", "x8"}));
}

TEST_F(Flows, LabelsAndTextsFollowKindRegionAndCompartment)
{
    add(*economicflows, 2);
    economicflows->items[1].kind = 1;
    EXPECT_EQ(economicflows->getlabel(1), "[G1]");
    EXPECT_EQ(economicflows->getlabel(2), "[W2]");
    EXPECT_EQ(Teconomicflows::getkindtext(1, true), "waste");
    EXPECT_EQ(Teconomicflows::getkindtext(0, false), "G");
    EXPECT_EQ(Teconomicflows::getcutofftext(0), "manual");
    EXPECT_EQ(Teconomicflows::getcutofftext(1), "-");
    EXPECT_EQ(Teconomicflows::getcutofftext(2), "auto");

    nameitems(*regions, 4);        // "-", a, b, c
    nameitems(*compartments, 3);   // "-", a, b
    add(*environmentalflows, 1, "CO2 ");
    struct Case { std::int32_t region, compartment; const char* text; const char* full; };
    // Item 1 of both lists is the "-" entry and is left out of the text, together with the comma.
    // Region 4 with compartment 3 gives "c, b", region 1 with compartment 3 gives "b", and when
    // both are 1 the brackets go too.
    const Case cases[] = {{1, 3, "b", "CO2 1[b]"}, {4, 3, "c, b", "CO2 1[c, b]"}, {1, 1, "", "CO2 1"},
                          {2, 1, "a", "CO2 1[a]"}};
    for (const Case& c : cases) {
        environmentalflows->items[0].region = c.region;
        environmentalflows->items[0].compartment = c.compartment;
        EXPECT_EQ(environmentalflows->getregiontext(1), c.text);
        EXPECT_EQ(environmentalflows->getfullname(1), c.full);
    }
    // Flow 1 still has the region and compartment of the last case, 2 and 1, so only the region's
    // name shows.
    EXPECT_EQ(environmentalflows->getdisplayname(1), "[E1] CO2 1[a]");
    // Number 0 stands for a flow still to be made and gets a text of its own. A number beyond the
    // list, such as 9 with two flows, gives "?" and a message instead of an error.
    EXPECT_EQ(environmentalflows->getdisplayname(0), "new environmental flow");
    EXPECT_EQ(economicflows->getname(9), "?");
    EXPECT_EQ(informations().back(), "Cannot find economic flow 9");
}

// In cmatrix the environmental flows are the columns, whereas in imatrix and totmatrix they are
// the rows. One list operation has to work along a different dimension in each table.
TEST_F(Flows, EnvironmentalFlowsFollowInRowsAndCategoryColumns)
{
    add(*processes, 1);
    add(*categories, 2);
    add(*totals, 1);
    add(*industries, 1);
    add(*environmentalflows, 3);
    EXPECT_EQ(categorydata->cmatrix.usedcolumns, 3u);
    EXPECT_EQ(categorydata->cmatrix.usedrows, 2u);
    // Every flow gets one number in a different table, so the move can be followed: flow 1 goes to
    // 3 with its column, and flows 3 and 2 step down to 2 and 1 with their rows.
    categorydata->cmatrix.setelement(2, 1, 10);
    totaldata->totmatrix.setelement(3, 1, 4);
    processdata->imatrix.setelement(2, 1, 6);

    environmentalflows->moveitem(1, 3);   // the flows are now 2, 3, 1
    EXPECT_EQ(at(categorydata->cmatrix, 2, 3), 10.0F);
    EXPECT_EQ(at(totaldata->totmatrix, 2, 1), 4.0F);
    EXPECT_EQ(at(processdata->imatrix, 1, 1), 6.0F);
    EXPECT_EQ(environmentalflows->countuses(3), 1);
    EXPECT_EQ(environmentalflows->countuses(1), 1);

    // Flow 3 is the one that was moved there with the factor 10, the only entry of cmatrix, so
    // nothing may be left in the table afterwards.
    environmentalflows->deleteitem(3);
    EXPECT_EQ(categorydata->cmatrix.usedcolumns, 2u);
    EXPECT_EQ(categorydata->cmatrix.countnonzero(), 0u);
    // The new flow has no entries in any table and pushes the two used flows to 2 and 3. The purge
    // has to remove just this one, after which they are 1 and 2 again.
    environmentalflows->insertitem(1);
    environmentalflows->purgeunused();   // flows 2 and 3 hold the intervention and the total
    EXPECT_EQ(names(*environmentalflows), (std::vector<std::string>{"x2", "x3"}));
    EXPECT_TRUE(status->modified);
    project.checkmemory(false);
    EXPECT_TRUE(user.texts(ScriptedUiServices::Shown::text).empty());
}

// Turning the sign of both amount and price keeps their product: -2 at a price of 3 and 2 at a
// price of -3 both come to -6.
TEST_F(Flows, ConvertingAWasteNegatesItsPriceAndEveryEntryAndLeavesGoodsAlone)
{
    add(*economicflows, 5);
    add(*processes, 1);
    add(*industries, 1);
    add(*alternatives, 1);
    Teconomicflow& waste = economicflows->items[4];
    waste.kind = 1;
    waste.price = 3;
    processdata->tmatrix.setelement(5, 1, -2);
    industrydata->hmatrix.setelement(5, 1, 4);
    alternativedata->fmatrix.setelement(5, 1, -1);
    processdata->tmatrix.setelement(1, 1, 9);

    // Asked of a good, the conversion has to return before it does anything, so the prefix and
    // suffix are not put on the name either, and the 9 in row 1 keeps its sign.
    economicflows->convertwastetogood(1, "a ", " b");   // a good: nothing happens
    EXPECT_EQ(economicflows->items[0].name, "x1");
    economicflows->convertwastetogood(5, "recycled ", "");
    EXPECT_EQ(waste.kind, 0);
    EXPECT_EQ(waste.price, -3.0F);
    EXPECT_EQ(waste.name, "recycled x5");
    EXPECT_EQ(at(processdata->tmatrix, 5, 1), 2.0F);
    EXPECT_EQ(at(industrydata->hmatrix, 5, 1), -4.0F);
    EXPECT_EQ(at(alternativedata->fmatrix, 5, 1), 1.0F);
    EXPECT_EQ(at(processdata->tmatrix, 1, 1), 9.0F);
    EXPECT_TRUE(status->modified);
}

namespace {

// The editor as a user fills it: the given changes, then OK.
EditFlowDialog answering(std::function<void(EditFlowFields&)> change)
{
    // The change is captured by value because the returned function is called later, after the
    // parameter of this function has gone. Returning true is the OK of the window.
    return [change](EditFlowFields& fields) {
        change(fields);
        return true;
    };
}

// Installs the scripted editor together with the window that asks for the unit factor, and removes
// both at the end of the scope, also when an ASSERT leaves the test early. The factor is text, as
// a user types it, so the parsing is tested too. An empty factor makes the unit window answer as
// cancelled.
struct EditorScope {
    explicit EditorScope(EditFlowDialog dialog, std::string factor = "")
    {
        seteditflowdialog(std::move(dialog));
        setchangeunitdialog([factor](ChangeUnitFields& fields) {
            fields.conversion = factor;
            return !factor.empty();
        });
    }
    ~EditorScope()
    {
        seteditflowdialog({});
        setchangeunitdialog({});
    }
};

}  // namespace

// Amounts of the flow are multiplied by the factor, while figures per unit of the flow, the
// characterisation factors and the price, are divided by it. A spread follows its own value only
// if it is absolute; the lognormal parameter is relative and has to stay as it is.
TEST_F(Flows, AUnitChangeConvertsEveryTableAndThePriceAndScalesOnlyAbsoluteSpreads)
{
    nameitems(*units, 3);   // "-", a (kg), b (g)
    add(*environmentalflows, 1);
    add(*processes, 2);
    add(*industries, 1);
    add(*categories, 1);
    add(*totals, 1);
    Tenvironmentalflow& flow = environmentalflows->items[0];
    flow.unit = 2;
    flow.price = 5;
    Tprocessdata& pd = *processdata;
    pd.imatrix.setelement(1, 1, 2);
    pd.imatrixdistr.setelement(1, 1, 1);   // normal, sd 0.5
    pd.imatrixunc.setelement(1, 1, 0.5);
    pd.imatrix.setelement(1, 2, -3);
    pd.imatrixdistr.setelement(1, 2, 4);   // lognormal: its parameter is relative
    pd.imatrixunc.setelement(1, 2, 0.2);
    industrydata->imatrix.setelement(1, 1, 7);
    categorydata->cmatrix.setelement(1, 1, 8);
    categorydata->cmatrixdistr.setelement(1, 1, 2);   // uniform, width 4
    categorydata->cmatrixunc.setelement(1, 1, 4);
    totaldata->totmatrix.setelement(1, 1, 6);

    // The position counts from 0 and the units from 1, so position 2 picks unit 3, b. The factor
    // says that 1 a is 1000 b.
    const EditorScope editor(answering([](EditFlowFields& f) { f.unitposition = 2; }), "1000");
    ASSERT_TRUE(environmentalflows->edititem(1, false, ""));
    EXPECT_EQ(flow.unit, 3);
    EXPECT_FLOAT_EQ(at(pd.imatrix, 1, 1), 2000);
    // The normal spread grows with its mean, from 0.5 to 500, so the relative uncertainty stays
    // the same. The lognormal 0.2 of process 2 does not change although its value goes from -3 to
    // -3000.
    EXPECT_FLOAT_EQ(at(pd.imatrixunc, 1, 1), 500);
    EXPECT_FLOAT_EQ(at(pd.imatrix, 1, 2), -3000);
    EXPECT_FLOAT_EQ(at(pd.imatrixunc, 1, 2), 0.2F);
    EXPECT_FLOAT_EQ(at(industrydata->imatrix, 1, 1), 7000);
    // Per unit of a flow now measured 1000 times finer, 8 becomes 0.008, and the width of its
    // uniform distribution shrinks alike from 4 to 0.004.
    EXPECT_FLOAT_EQ(at(categorydata->cmatrix, 1, 1), 0.008F);
    EXPECT_FLOAT_EQ(at(categorydata->cmatrixunc, 1, 1), 0.004F);
    EXPECT_FLOAT_EQ(at(totaldata->totmatrix, 1, 1), 6000);
    EXPECT_FLOAT_EQ(flow.price, 0.005F);   // per g now
    EXPECT_TRUE(status->modified);
}

// 10 kg at 8 per kg in g (1 kg = 1000 g) and back (1 g = 0.001 kg): the factor as typed, so each
// figure is the single nearest its decimal (a single's 0.001 would leave 0.01000000071 kg and
// 7999.9995 per kg).
TEST_F(Flows, AUnitFactorIsTakenAsTyped)
{
    nameitems(*units, 3);   // "-", a (kg), b (g)
    add(*environmentalflows, 1);
    add(*processes, 1);
    add(*categories, 1);
    Tenvironmentalflow& flow = environmentalflows->items[0];
    flow.unit = 2;
    processdata->imatrix.setelement(1, 1, 0.01F);
    categorydata->cmatrix.setelement(1, 1, 8);
    {
        const EditorScope editor(answering([](EditFlowFields& f) { f.unitposition = 2; }), "1000");
        ASSERT_TRUE(environmentalflows->edititem(1, false, ""));
    }
    // EXPECT_EQ is meant here: EXPECT_FLOAT_EQ allows a difference of a few last digits, and that
    // is just the rounding this test has to catch.
    EXPECT_EQ(at(processdata->imatrix, 1, 1), 10.0F);
    EXPECT_EQ(at(categorydata->cmatrix, 1, 1), 0.008F);
    const EditorScope editor(answering([](EditFlowFields& f) { f.unitposition = 1; }), "0.001");
    ASSERT_TRUE(environmentalflows->edititem(1, false, ""));
    EXPECT_EQ(flow.unit, 2);
    EXPECT_EQ(at(processdata->imatrix, 1, 1), 0.01F);
    EXPECT_EQ(at(categorydata->cmatrix, 1, 1), 8.0F);
}

// All texts have to be read before anything is stored. The cases share one flow, which works
// because a refused edit leaves it as it was for the next case.
TEST_F(Flows, AnEditWithABadNumberStoresNothing)
{
    nameitems(*units, 3);
    add(*economicflows, 1);
    add(*processes, 1);
    processdata->tmatrix.setelement(1, 1, 4);
    struct Case { const char* price; const char* factor; const char* error; };
    // The first case has a good factor, so its error must come from the price; the others have a
    // good price. "-1" is a number, yet it is refused with the same message, since a unit factor
    // cannot be negative.
    const Case cases[] = {{"1,5x", "1000", "'1,5x' is not a valid num value"},
                          {"2", "many", "'many' is not a valid num value"},
                          {"2", "-1", "'-1' is not a valid num value"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price + std::string(" ") + c.factor);
        const std::string price = c.price;
        // Name, unit and kind are changed along with the bad number, so that a field stored before
        // the error shows up in the checks below.
        const EditorScope editor(answering([price](EditFlowFields& f) {
                                     f.name = "renamed";
                                     f.unitposition = 2;
                                     f.kindtext = "waste";
                                     f.price = price;
                                 }),
                                 c.factor);
        try {
            economicflows->edititem(1, false, "price");
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        const Teconomicflow& flow = economicflows->items[0];
        EXPECT_EQ(flow.name, "x1");
        EXPECT_EQ(flow.kind, 0);
        EXPECT_EQ(flow.unit, 1);
        EXPECT_EQ(at(processdata->tmatrix, 1, 1), 4.0F);
    }
    EXPECT_FALSE(status->modified);
}

// The price shows to the digits setting; an edit that leaves that text alone must not store the
// rounded number in place of the flow's own price.
TEST_F(Flows, AnEditThatLeavesThePriceAloneKeepsItsEveryDigit)
{
    add(*economicflows, 1);
    add(*environmentalflows, 1);
    economicflows->items[0].price = 1.23456F;
    environmentalflows->items[0].price = -0.98765F;
    // Only the name changes, so the price text comes back as the editor was given it. The exact
    // comparisons below fail if that shortened text is read back into the flow.
    const EditorScope editor(answering([](EditFlowFields& f) { f.name = "renamed"; }));
    ASSERT_TRUE(economicflows->edititem(1, false, ""));
    ASSERT_TRUE(environmentalflows->edititem(1, false, ""));
    EXPECT_EQ(economicflows->items[0].name, "renamed");
    EXPECT_EQ(economicflows->items[0].price, 1.23456F);
    EXPECT_EQ(environmentalflows->items[0].price, -0.98765F);
}

// A positive amount of a good and a negative amount of a waste are functional. Changing the kind
// leaves the amounts alone, unlike convertwastetogood, so the same entry can gain or lose its
// function. The three processes cover going from one functional flow to two, from two to three and
// from two to one.
TEST_F(Flows, AKindChangeKeepsTheAllocationOfEveryProcessSound)
{
    UpkeepLog log;
    AllocationUpkeep upkeep = log.upkeep();
    // Only this routine is left out of the log, so that its effect on the processes and its
    // messages can be checked. Requests for an allocation are still recorded.
    upkeep.clearfactors = nullptr;   // the plain routines clear the method and say so
    setallocationupkeep(upkeep);
    add(*economicflows, 4);
    add(*processes, 3);
    economicflows->items[3].kind = 1;
    Tnummatrix& t = processdata->tmatrix;
    // Process 1: output 1 and +1 of waste 4, which is functional only once 4 is a good.
    t.setelement(1, 1, 1);
    t.setelement(4, 1, 1);
    // Process 2: outputs 1, 2 and 4 (waste, not functional), partitioned: a third flow.
    t.setelement(2, 2, 1);
    t.setelement(1, 2, 1);
    t.setelement(4, 2, 1);
    processes->items[1].allocationmethod = 4;
    // Process 3: outputs 3 and waste 4 treated (-1): multifunctional, becomes single.
    t.setelement(3, 3, 1);
    t.setelement(4, 3, -1);
    processes->items[2].allocationmethod = 2;

    const EditorScope editor(answering([](EditFlowFields& f) { f.kindtext = "good"; }));
    ASSERT_TRUE(economicflows->edititem(4, false, "kind"));
    EXPECT_EQ(economicflows->getlabel(4), "[G4]");
    // Process 1 alone goes from one functional flow to two and needs an allocation method for the
    // first time. Processes 2 and 3 already had one, which no longer fits and is set back to 1.
    EXPECT_EQ(log.calls, std::vector<std::string>{"request P1"});
    EXPECT_EQ(allocationfields->tmatrixall1.usedlayers, 3u);   // process 2's third output has its slot
    EXPECT_EQ(processes->items[1].allocationmethod, 1);
    EXPECT_EQ(processes->items[2].allocationmethod, 1);
    EXPECT_EQ(informations(), (std::vector<std::string>{"Allocation method and details cleared for [P2]",
                                                        "Allocation method and details cleared for [P3]"}));
}

// A unit takes its flows along, and these take their rows and columns. Later units move down, so a
// flow that remains has to have its unit number lowered as well.
TEST_F(Flows, DeletingAUnitDeletesTheFlowsMeasuredInItWithTheirRows)
{
    nameitems(*units, 3);
    add(*economicflows, 3);
    add(*environmentalflows, 2);
    add(*processes, 1);
    add(*categories, 1);
    economicflows->items[1].unit = 2;
    economicflows->items[2].unit = 3;
    environmentalflows->items[0].unit = 2;
    processdata->tmatrix.setelement(3, 1, 5);
    categorydata->cmatrix.setelement(1, 2, 7);

    // Economic flow 2 and environmental flow 1 are measured in unit 2 and go. Economic flow 3
    // becomes flow 2 with its 5, its unit 3 becomes 2, and the factor 7 moves from column 2 to
    // column 1.
    units->deleteitem(2, 0);
    EXPECT_EQ(names(*economicflows), (std::vector<std::string>{"x1", "x3"}));
    EXPECT_EQ(economicflows->items[1].unit, 2);
    EXPECT_EQ(at(processdata->tmatrix, 2, 1), 5.0F);
    EXPECT_EQ(names(*environmentalflows), std::vector<std::string>{"x2"});
    EXPECT_EQ(at(categorydata->cmatrix, 1, 1), 7.0F);
    project.checkmemory(false);
    EXPECT_TRUE(user.texts(ScriptedUiServices::Shown::text).empty());
}

TEST_F(Flows, EveryEditWithOkClearsTheStagesThatReadTheFlow)
{
    std::vector<StageSet> cleared;
    setcalculationhooks({[&cleared](StageSet stages) { cleared.push_back(stages); }, nullptr});
    add(*economicflows, 1);
    add(*environmentalflows, 1);
    // Filling the lists may clear stages too; from here on only the two edits count.
    cleared.clear();
    // Nothing is changed in the fields: OK by itself is enough to clear the stages.
    const EditorScope editor(answering([](EditFlowFields&) {}));
    ASSERT_TRUE(economicflows->edititem(1, false, ""));
    ASSERT_TRUE(environmentalflows->edititem(1, false, ""));
    // The hook refers to the local vector, so it has to be removed before the test ends.
    setcalculationhooks({});
    // One call per edit, in order. An economic flow is read by the technology and demand stages,
    // an environmental flow by the intervention, characterisation and totals stages; both affect
    // the dimensions.
    EXPECT_EQ(cleared, (std::vector<StageSet>{
                           stage::dimensioned | stage::technologybuilt | stage::technologyvariancebuilt | stage::demandset,
                           stage::dimensioned | stage::interventionbuilt | stage::interventionvariancebuilt |
                               stage::characterisationbuilt | stage::characterisationvariancebuilt |
                               stage::totalsbuilt | stage::totalsvariancebuilt}));
    EXPECT_TRUE(status->modified);
}

// No UpkeepLog is installed here: the factors themselves are checked, with two processes that
// share flow 3 but differ in their other output.
TEST_F(Flows, SlotMovesAndClearedFactorsTouchOnlyTheirProcess)
{
    add(*economicflows, 3);
    add(*processes, 2);
    Tnummatrix& t = processdata->tmatrix;
    for (std::uint32_t e : {1, 3}) t.setelement(e, 1, 1);   // process 1: outputs 1 and 3
    for (std::uint32_t e : {2, 3}) t.setelement(e, 2, 1);   // process 2: outputs 2 and 3
    // The slots are the third index of the factor table, so there have to be two of them before
    // the factors of a second output can be set.
    allocationfields->ensureoutputslots(2);
    Tnummatrix3& f = allocationfields->tmatrixall1;
    f.setelement(1, 1, 1, 1);   // process 1: flow 1 owns slot 1, flow 3 slot 2
    f.setelement(3, 1, 2, 1);
    f.setelement(2, 2, 1, 1);   // process 2: flow 2 owns slot 1, flow 3 slot 2
    f.setelement(3, 2, 2, 1);

    // Flows 1 and 2 become 2 and 3. In process 1 the old flow 1 goes from slot 1 to 2, so its
    // factor moves from (1, 1, 1) to (2, 1, 2); in process 2 that of the old flow 2 goes from (2,
    // 2, 1) to (3, 2, 2).
    economicflows->moveitem(3, 1);   // flow 3 goes first: slot 2 becomes slot 1 in both
    EXPECT_EQ(f.getelement(1, 1, 1), 1.0L);   // the moved flow, now item 1
    EXPECT_EQ(f.getelement(2, 1, 2), 1.0L);
    EXPECT_EQ(f.getelement(1, 2, 1), 1.0L);
    EXPECT_EQ(f.getelement(3, 2, 2), 1.0L);
    // Four factors went in and four must remain, so no copy stays behind at an old place.
    EXPECT_EQ(f.countnonzero(), 4u);

    economicflows->deleteitem(3);   // process 2's second output: its factors go, process 1's stay
    EXPECT_EQ(f.getelement(1, 2, 1), 0.0L);
    EXPECT_EQ(f.getelement(1, 1, 1), 1.0L);
    EXPECT_EQ(f.getelement(2, 1, 2), 1.0L);
    EXPECT_EQ(informations(), std::vector<std::string>{"Please revise allocation details for [P2]"});
}

// A flow can hold one record per format, and metaformat tells which is current. Filling writes the
// flow's fields into the current record, with names in place of list numbers; taking back does the
// reverse for EcoSpold and looks the names up again.
TEST_F(Flows, MetaInformationOfAFlowIsCreatedFilledTakenBackAndDisposedByFormat)
{
    nameitems(*klasses, 2);
    klasses->items[1].name = "metals";
    nameitems(*regions, 3);
    regions->items[1].name = "Europe";
    regions->items[2].name = "Asia";
    nameitems(*units, 2);
    units->items[1].name = "kg";
    add(*economicflows, 2);
    Teconomicflow& flow = economicflows->items[1];
    flow.name = "scrap";
    flow.code = "Fe";
    flow.kind = 1;
    flow.klass = 2;
    flow.region = 2;
    flow.unit = 2;
    flow.infra = 1;
    EXPECT_EQ(economicflows->getsourceid(2), "-");

    economicflows->newmetainformation(2, metaformat_ecospold);
    EXPECT_EQ(flow.metaformat, metaformat_ecospold);
    ASSERT_TRUE(flow.metainformation1);
    EXPECT_EQ(flow.metainformation1->datasetRelatesToProduct, 1);
    economicflows->fillmetainformation(2);
    TFlowMetaInformation1& ecospold = *flow.metainformation1;
    EXPECT_EQ(ecospold.number, 2);   // no source number yet: the item number
    EXPECT_EQ(ecospold.name, "scrap");
    EXPECT_EQ(ecospold.category, "metals");
    EXPECT_EQ(ecospold.location, "Europe");
    EXPECT_EQ(ecospold.unit, "kg");
    EXPECT_EQ(ecospold.formula, "Fe");
    EXPECT_EQ(ecospold.infrastructureProcess, "TRUE");

    // The record as an import leaves it: a class the project lacks, a region it has.
    ecospold.number = 125;
    ecospold.name = "stainless scrap";
    ecospold.CASNumber = "007440-47-3";
    ecospold.category = "alloys";
    ecospold.location = "Asia";
    ecospold.infrastructureProcess = "false";
    // "alloys" is not among the classes and is added as item 3, while "Asia" is found as region 3
    // and adds nothing. The number 125 becomes the source id, of kind 1. The kind of the flow is
    // not in what is taken back, so it stays a waste.
    economicflows->takemetainformation(2);
    EXPECT_EQ(flow.sourceid.kind, 1);
    EXPECT_EQ(economicflows->getsourceid(2), "125");
    EXPECT_EQ(flow.name, "stainless scrap");
    EXPECT_EQ(flow.code, "007440-47-3");
    EXPECT_EQ(klasses->count, 3);
    EXPECT_EQ(flow.klass, 3);
    EXPECT_EQ(klasses->getname(3), "alloys");
    EXPECT_EQ(regions->count, 3);
    EXPECT_EQ(flow.region, 3);
    EXPECT_EQ(flow.unit, 2);
    EXPECT_EQ(flow.infra, 0);
    EXPECT_EQ(flow.kind, 1);

    // ELCD: a record of its own beside the EcoSpold one, which nothing is taken back from.
    economicflows->newmetainformation(2, metaformat_elcd);
    economicflows->fillmetainformation(2);
    ASSERT_TRUE(flow.metainformation2);
    EXPECT_EQ(flow.metainformation2->typeOfDataSet, "Waste flow");
    EXPECT_EQ(flow.metainformation2->category0, "alloys");
    EXPECT_EQ(flow.metainformation2->locationOfSupply, "Asia");
    flow.metainformation2->baseName = "renamed";
    economicflows->takemetainformation(2);
    EXPECT_EQ(flow.name, "stainless scrap");

    // Only the record of the current format goes. The EcoSpold record stays but is not made
    // current, so the flow is left without a format.
    economicflows->disposemetainformation(2);
    EXPECT_EQ(flow.metaformat, metaformat_none);
    EXPECT_FALSE(flow.metainformation2);
    EXPECT_TRUE(flow.metainformation1);
    // Without a current format the kept record is neither filled nor taken back.
    flow.name = "scrap again";
    economicflows->fillmetainformation(2);
    economicflows->takemetainformation(2);
    EXPECT_EQ(flow.metainformation1->name, "stainless scrap");
    EXPECT_EQ(flow.name, "scrap again");

    // 3 is not a known format. The error has to come before the format is set, which is why
    // metaformat is checked afterwards.
    EXPECT_THROW(economicflows->newmetainformation(2, 3), ERangeError);
    EXPECT_EQ(flow.metaformat, metaformat_none);
    EXPECT_THROW(economicflows->fillmetainformation(3), ERangeError);

    // An ELCD record as an import read it is taken as it is, UUID and all.
    TFlowMetaInformation2 read;
    read.UUID = strtoguid("6a5c6b3e-2f1d-4e8a-9b7c-0d1e2f3a4b5c");
    economicflows->newmetainformation(2, read);
    EXPECT_TRUE(flow.metaformat == metaformat_elcd && flow.metainformation2->UUID == read.UUID);
}

// Taking back can add classes, regions and units. The infrastructure text therefore has to be read
// first: an error after the look-ups would leave new entries in the lists that no flow uses.
TEST_F(Flows, TakingBackABadInfrastructureTextChangesNeitherTheFlowNorTheLists)
{
    add(*economicflows, 1);
    economicflows->newmetainformation(1, metaformat_ecospold);
    TFlowMetaInformation1& record = *economicflows->items[0].metainformation1;
    record.number = 7;
    record.name = "renamed";
    record.category = "new class";
    record.location = "new region";
    record.unit = "new unit";
    record.infrastructureProcess = "yes";
    EXPECT_THROW(economicflows->takemetainformation(1), EConvertError);
    EXPECT_EQ(economicflows->items[0].name, "x1");
    EXPECT_EQ(economicflows->items[0].sourceid.kind, 0);
    EXPECT_EQ(klasses->count, 1);
    EXPECT_EQ(regions->count, 1);
    EXPECT_EQ(units->count, 1);

    // An environmental flow has no infrastructure text to read; its compartment goes by name.
    nameitems(*compartments, 3);
    compartments->items[1].name = "air";
    compartments->items[2].name = "water";
    add(*environmentalflows, 1, "CO2 ");
    environmentalflows->items[0].compartment = 3;
    environmentalflows->newmetainformation(1, metaformat_ecospold);
    environmentalflows->fillmetainformation(1);
    TFlowMetaInformation1& emission = *environmentalflows->items[0].metainformation1;
    EXPECT_EQ(emission.datasetRelatesToProduct, 0);
    EXPECT_EQ(emission.category, "water");
    EXPECT_EQ(emission.infrastructureProcess, "false");
    emission.category = "air";
    // The same text that made the economic flow fail is ignored here, and "air" is found as
    // compartment 2 without being added.
    emission.infrastructureProcess = "yes";
    environmentalflows->takemetainformation(1);
    EXPECT_EQ(environmentalflows->items[0].compartment, 2);
    EXPECT_EQ(compartments->count, 3);
}

// Records belong to the flow and not to its place in the list, so they have to travel with it
// through insertions and moves.
TEST_F(Flows, MetaInformationAndSourceIdsStayWithTheirFlow)
{
    add(*environmentalflows, 3);
    environmentalflows->newmetainformation(3, metaformat_elcd);
    const Guid id = environmentalflows->items[2].metainformation2->UUID;
    // Kind 2 is a source id given by a UUID: the number is 0 and getsourceid shows the UUID as
    // text.
    environmentalflows->items[2].sourceid = {2, 0, id};
    environmentalflows->items[2].name = "methane";
    environmentalflows->insertitem(1);   // methane is flow 4
    environmentalflows->moveitem(4, 2);
    const Tenvironmentalflow& moved = environmentalflows->items[1];
    EXPECT_EQ(moved.name, "methane");
    ASSERT_TRUE(moved.metainformation2);
    EXPECT_TRUE(moved.metainformation2->UUID == id);
    EXPECT_EQ(environmentalflows->getsourceid(2), guidtostr(id));
    const Tenvironmentalflow& inserted = environmentalflows->items[0];
    EXPECT_EQ(inserted.metaformat, metaformat_none);
    EXPECT_FALSE(inserted.metainformation1 || inserted.metainformation2);
    EXPECT_EQ(environmentalflows->getsourceid(1), "-");

    // Deleting or clearing takes the records with the flows; none is left in a spare record.
    environmentalflows->deleteitem(2);
    environmentalflows->newmetainformation(1, metaformat_ecospold);
    environmentalflows->clear();
    // The loop runs over the whole items array and not up to count, as records beyond the count
    // may be used again for new flows, which must not start with old meta information.
    for (const Tenvironmentalflow& spare : environmentalflows->items)
        EXPECT_FALSE(spare.metainformation1 || spare.metainformation2);
}

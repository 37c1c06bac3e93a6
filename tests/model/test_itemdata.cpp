/*
 * Checks the data objects whose matrices run along the item lists: which flows count as
 * functional, who delivers an alternative, and how normalisation, rescaling and deletion change
 * the numbers. Tests fill the fixture's lists first, since adding items is what sizes the
 * matrices, then set entries and compare derived labels, counts and values. Items and matrix
 * entries are numbered from 1, with 0 meaning none or not unique, whereas the raw items array
 * starts at 0. Notices to the user are collected in the fixture's user object.
 */
#include "model/itemdata.h"

#include "mainlistfixture.h"

namespace {

using Itemdata = MainListFixture;

}  // namespace

TEST_F(Itemdata, AFunctionalFlowIsAGoodLeavingOrAWasteEntering)
{
    EXPECT_EQ(processdata->maxfunctionalflows(), 0);
    add(*economicflows, 4);
    add(*processes, 2);
    // Index 2 is flow 3 and index 3 is flow 4. Kind 1 makes them wastes, which appear with W in
    // the labels.
    economicflows->items[2].kind = 1;
    economicflows->items[3].kind = 1;
    Tnummatrix& t = processdata->tmatrix;
    struct Case { std::int32_t e; float v; bool functional; };
    // For a good a positive entry is functional, for a waste a negative one. Flows 1 and 3
    // therefore qualify, while 2 is a good taken in and 4 a waste given off.
    const Case cases[] = {{1, 2, true}, {2, -1, false}, {3, -4, true}, {4, 5, false}};
    for (const Case& c : cases) {
        t.setelement(c.e, 1, c.v);
        EXPECT_EQ(processdata->isfunctionalflow(c.e, 1), c.functional) << c.e;
    }
    EXPECT_EQ(processdata->countfunctionalflows(1), 2);
    // Zero because there are two candidates, not because there are none; the text below separates
    // the cases, giving the count "2" here and "none" for the empty process 2.
    EXPECT_EQ(processdata->getsinglefunctionalflow(1), 0);
    EXPECT_EQ(processdata->getfunctionalflowlabels(1), "[G1][W3]");
    EXPECT_EQ(processdata->getfunctionalflowstext(1), "2");
    EXPECT_EQ(processdata->getfunctionalflowstext(2), "none");
    Tcountvector flows;
    processdata->listfunctionalflows(1, flows);
    ASSERT_EQ(flows.length, 2u);
    EXPECT_EQ(flows.getelement(2), 3u);
    EXPECT_EQ(processdata->maxfunctionalflows(), 2);

    // Process 2 now makes flow 1 as well, so that flow loses its unique producer. Flow 3 keeps
    // process 1, and flow 2 has no producer since its single entry is a use.
    t.setelement(1, 2, 1);
    EXPECT_EQ(processdata->getsingleproducer(1), 0);   // two producers
    EXPECT_EQ(processdata->getproducerlabels(1), "[P1][P2]");
    EXPECT_EQ(processdata->getsingleproducer(3), 1);
    EXPECT_EQ(processdata->getproducerstext(3), "[P1] x1");
    EXPECT_TRUE(processdata->hasnoproducer(2));
}

TEST_F(Itemdata, AnAlternativeIsDeliveredByTheOneProducerOfItsOneReferenceFlow)
{
    add(*economicflows, 2);
    add(*processes, 2);
    add(*industries, 1);
    add(*alternatives, 3);
    // Process 2 is the sole producer of flow 1, so alternative 1 resolves to P2. Alternative 2
    // asks for two flows and alternative 3 refers to an industry instead of a flow.
    processdata->tmatrix.setelement(1, 2, 1);
    alternativedata->fmatrix.setelement(1, 1, 1);
    alternativedata->fmatrix.setelement(1, 2, 1);
    alternativedata->fmatrix.setelement(2, 2, 1);
    alternativedata->ymatrix.setelement(1, 3, 4);

    // Reused for all calls, so a blank kind after the P shows that the label is reset when no
    // single deliverer exists.
    Titemlabel label;
    alternativedata->getdeliveringitem(1, label);
    EXPECT_EQ(label.kind, 'P');
    EXPECT_EQ(label.number, 2);
    alternativedata->getdeliveringitem(2, label);   // two reference flows
    EXPECT_EQ(label.kind, ' ');
    alternativedata->getdeliveringitem(3, label);   // an industry, but block A22 is off
    EXPECT_EQ(label.kind, ' ');
    project.blockA22 = true;
    alternativedata->getdeliveringitem(3, label);
    EXPECT_EQ(makeitemlabel(label), "[I1]");
    EXPECT_EQ(alternativedata->getflowstext(3), "[I1] x1");
    EXPECT_EQ(alternativedata->getflowstext(2), "2");

    // Delivery is no longer unique, but the label of the reference flow does not depend on its
    // producers and stays [G1].
    processdata->tmatrix.setelement(1, 1, 3);   // a second producer
    alternativedata->getdeliveringitem(1, label);
    EXPECT_EQ(label.kind, ' ');
    EXPECT_EQ(alternativedata->getsingleflowlabel(1), "[G1]");
}

TEST_F(Itemdata, TheMemoryCheckNamesEveryMatrixOutOfStepWithItsLists)
{
    add(*economicflows, 2);
    add(*environmentalflows, 1);
    add(*processes, 2);
    add(*industries, 2);
    project.checkmemory(false);
    EXPECT_TRUE(user.shown.empty());

    // Two functional flows make this a multi-output process, which the allocation data must have
    // slots for. With the slots provided the check stays silent.
    processdata->tmatrix.setelement(1, 1, 1);   // a process with two functional flows
    processdata->tmatrix.setelement(2, 1, 1);
    allocationfields->ensureoutputslots(2);
    project.checkmemory(false);
    EXPECT_TRUE(user.shown.empty());

    // The two rows still fit the two flows, but one column is short of the two processes, so one
    // line is expected. The entries are set again so that process 1 still has two functional flows
    // after the resize.
    processdata->tmatrix.setsize(2, 1);
    processdata->tmatrix.setelement(1, 1, 1);
    processdata->tmatrix.setelement(2, 1, 1);
    // One row fits the single environmental flow, so just the processes are reported.
    processdata->imatrix.setsize(1, 1);
    industrydata->tmatrix.setsize(1, 1);   // wrong in both extents: two lines
    allocationfields->hmatrixall2.insertlayer(3);
    project.checkmemory(false);
    // All mismatches go into one message: one line each for the three matrices wrong in one extent
    // and two for the industry matrix, five in total.
    ASSERT_EQ(user.shown.size(), 1u);
    EXPECT_EQ(user.shown[0].text, "Misallocated memory");
    EXPECT_EQ(user.shown[0].lines, (std::vector<std::string>{"processesdata.tmatrix: processes",
                                                              "allocationdata.hmatrixall2: multiprocesses",
                                                              "processdata.imatrix: processes",
                                                              "industrydata.tmatrix: industries",
                                                              "industrydata.tmatrix: industries"}));
    // A matrix of an empty list is not checked.
    alternativedata->fmatrix.setsize(1, 1);
    project.checkmemory(true);
    EXPECT_EQ(user.shown.back().lines.size(), 5u);
}

TEST_F(Itemdata, ClearingTheDataEmptiesTheirListsToo)
{
    add(*economicflows, 2);
    add(*environmentalflows, 2);
    add(*processes, 1);
    add(*industries, 1);
    // Cleared first, so that its effect can be seen alone: the industries go and the flows stay.
    // Clearing the process data then empties both flow lists along with the processes.
    industrydata->clear();
    EXPECT_EQ(industries->count, 0);
    EXPECT_EQ(economicflows->count, 2);
    processdata->clear();
    EXPECT_EQ(processes->count, 0);
    EXPECT_EQ(economicflows->count, 0);
    EXPECT_EQ(environmentalflows->count, 0);
    EXPECT_EQ(processdata->tmatrix.usedrows, 0u);
    add(*processes, 1);   // the lists start again from their first item
    EXPECT_EQ(processdata->tmatrix.usedcolumns, 1u);
}

TEST_F(Itemdata, NormalisationValuesComeFromTheFamilysTotalSet)
{
    add(*environmentalflows, 2);
    add(*categories, 2);
    add(*totals, 2);
    add(*families, 1);
    Tnummatrix& c = categorydata->cmatrix;
    c.setelement(1, 1, 2);
    c.setelement(1, 2, 3);
    c.setelement(2, 1, 5);
    totaldata->totmatrix.setelement(1, 2, 10);
    totaldata->totmatrix.setelement(2, 2, 100);
    familydata->categoryselect.setelement(1, 1, true);
    // Leftover values, put in to show that the calculation overwrites them, also for category 2,
    // which is not selected.
    familydata->totalmatrix.setelement(1, 2, 7);
    familydata->totalmatrixunc.setelement(1, 1, 1);

    familydata->computenormalisationvalues(1);   // no total set: nothing changes
    EXPECT_EQ(at(familydata->totalmatrix, 1, 2), 7.0F);
    families->items[0].totalset = 2;
    familydata->computenormalisationvalues(1);
    // Each factor of category 1 is multiplied by the flow's amount in column 2 of the totals, the
    // chosen set: 2 * 10 + 3 * 100 = 320. The old uncertainty goes back to 0.
    EXPECT_EQ(at(familydata->totalmatrix, 1, 1), 2 * 10 + 3 * 100.0F);
    EXPECT_EQ(at(familydata->totalmatrix, 1, 2), 0.0F);   // not in the family
    EXPECT_EQ(at(familydata->totalmatrixunc, 1, 1), 0.0F);
    EXPECT_EQ(familydata->gettotalset(0), 0);

    // Decided by the signs of the category's factors. Category 1 has 2 and 3, all positive.
    // Category 2 moves from 5 and -1 (mixed) through 0 and -1 (resource) to two zeros (none).
    EXPECT_EQ(categorydata->getorientationtext(1), "emission-oriented");
    c.setelement(2, 2, -1);
    EXPECT_EQ(categorydata->getorientationtext(2), "mixed");
    c.setelement(2, 1, 0);
    EXPECT_EQ(categorydata->getorientationtext(2), "resource-oriented");
    c.setelement(2, 2, 0);
    EXPECT_EQ(categorydata->getorientationtext(2), "none");
}

TEST_F(Itemdata, RescalingAProcessScalesAbsoluteSpreadsByTheFactorsSize)
{
    add(*economicflows, 2);
    add(*environmentalflows, 1);
    add(*industries, 1);
    add(*processes, 2);
    Tprocessdata& pd = *processdata;
    // Holds references to the matrices, so one loop can fill and check entries in three different
    // blocks.
    struct Entry { Tnummatrix& values; Tcountmatrix& distr; Tnummatrix& unc; std::uint32_t row; float v; std::uint32_t code; float u; float scaled; };
    // With a factor of -2 the values change sign, but the spreads grow by 2: 0.5 becomes 1 and
    // never -1. The lognormal 0.3 stays, being relative to the value.
    const Entry entries[] = {{pd.tmatrix, pd.tmatrixdistr, pd.tmatrixunc, 1, 2, 1, 0.5F, 1.0F},      // normal
                             {pd.tmatrix, pd.tmatrixdistr, pd.tmatrixunc, 2, -1, 4, 0.3F, 0.3F},     // lognormal
                             {pd.imatrix, pd.imatrixdistr, pd.imatrixunc, 1, 4, 3, 2, 4},            // triangular
                             {pd.hmatrix, pd.hmatrixdistr, pd.hmatrixunc, 1, -3, 2, 1, 2}};          // uniform
    for (const Entry& e : entries) {
        e.values.setelement(e.row, 1, e.v);
        e.distr.setelement(e.row, 1, e.code);
        e.unc.setelement(e.row, 1, e.u);
    }
    // An entry of the other process, which must come through unchanged.
    pd.tmatrix.setelement(1, 2, 9);
    pd.rescaleprocess(1, -2);
    for (const Entry& e : entries) {
        EXPECT_FLOAT_EQ(at(e.values, e.row, 1), -2 * e.v);
        EXPECT_FLOAT_EQ(at(e.unc, e.row, 1), e.scaled) << e.code;
        EXPECT_EQ(e.distr.getelement(e.row, 1), e.code);
    }
    EXPECT_EQ(at(pd.tmatrix, 1, 2), 9.0F);
    // There are two processes, so number 3 is refused.
    EXPECT_THROW(pd.rescaleprocess(3, 2), ERangeError);
}

TEST_F(Itemdata, DeclaredSizesFollowTheListCapacitiesAndMinimizeGivesThemBack)
{
    add(*economicflows, 40);
    add(*processes, 3);
    // At least 40, as a growing list may reserve more than it uses and the matrices follow that
    // capacity.
    EXPECT_GE(processdata->tmatrix.rows, 40u);
    EXPECT_GE(allocationfields->descr1.capacity, 3u);
    // Trimming cuts the capacity to the item count, and each matrix along the list shrinks with
    // it, including the one in the industry data.
    economicflows->trimcapacity();
    processes->trimcapacity();
    EXPECT_EQ(processdata->tmatrix.rows, 40u);
    EXPECT_EQ(processdata->tmatrix.columns, 3u);
    EXPECT_EQ(industrydata->hmatrix.rows, 40u);
    add(*economicflows, 1);   // and they grow again
    EXPECT_EQ(processdata->tmatrix.usedrows, 41u);
}

// Deleting a set of economic flows at once ends where deleting them one by one from the last
// ends: the list, every data line that follows it, the equivalent-flow numbers, and the
// allocation notice of a process that loses both its functional flows (one: it is asked for
// when the first goes, not when the process is left with a single one).
TEST_F(Itemdata, DeletingFlowsAtOnceEqualsDeletingThemFromTheLast)
{
    programsettings->notifyallocationchanges = true;
    struct State {
        std::vector<std::string> flows;
        std::vector<std::tuple<std::uint32_t, std::uint32_t, float>> tmatrix, fmatrix, hmatrix;
        std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> equivalents;
        std::vector<std::string> notices;
    };
    // Builds the same project from scratch for either way of deleting. The record of messages is
    // emptied first, or the second run would also contain the notice of the first.
    const auto run = [this](bool atonce) {
        project.newproject();
        user.shown.clear();
        add(*economicflows, 6);
        add(*processes, 3);
        add(*alternatives, 1);
        add(*industries, 1);
        Tnummatrix& t = processdata->tmatrix;
        t.setelement(2, 1, -1);
        t.setelement(4, 1, 1);   // P1 produces G4 and G5
        t.setelement(5, 1, 1);
        t.setelement(1, 2, 1);
        t.setelement(4, 2, -3);
        t.setelement(6, 3, 2);
        t.setelement(5, 3, -1);
        alternativedata->fmatrix.setelement(6, 1, 1);
        alternativedata->fmatrix.setelement(3, 1, 2);
        industrydata->hmatrix.setelement(5, 1, 7);
        // Row 6 moves up to row 3 once flows 3 to 5 are gone, so this entry has to survive under
        // its new number.
        allocationfields->equivalentflow.setelement(6, 3, 2);
        // Ascending, and walked backwards in the one-by-one run: deleting flow 3 first would turn
        // 4 into 3, and the remaining numbers would hit the wrong flows.
        const std::vector<std::int32_t> doomed{3, 4, 5};
        if (atonce)
            economicflows->deleteitems(doomed);
        else
            for (auto k = doomed.rbegin(); k != doomed.rend(); ++k) economicflows->deleteitem(*k);
        State s;
        s.flows = names(*economicflows);
        const auto collect = [](const Tnummatrix& m, auto& out) {
            m.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double v) {
                out.emplace_back(i, j, static_cast<float>(v));
            });
        };
        collect(t, s.tmatrix);
        collect(alternativedata->fmatrix, s.fmatrix);
        collect(industrydata->hmatrix, s.hmatrix);
        allocationfields->equivalentflow.forEachEntry(
            [&](std::uint32_t i, std::uint32_t j, std::uint32_t v) { s.equivalents.emplace_back(i, j, v); });
        s.notices = informations();
        EXPECT_EQ(t.usedrows, 3u);
        return s;
    };
    const State single = run(false);
    const State batch = run(true);
    // Fixed expectations next to the comparison, since two runs going wrong in the same way would
    // still be equal.
    EXPECT_EQ(batch.flows, (std::vector<std::string>{"x1", "x2", "x6"}));
    EXPECT_EQ(batch.flows, single.flows);
    EXPECT_EQ(batch.tmatrix, single.tmatrix);
    EXPECT_EQ(batch.fmatrix, single.fmatrix);
    EXPECT_EQ(batch.hmatrix, single.hmatrix);
    EXPECT_EQ(batch.equivalents, single.equivalents);
    EXPECT_EQ(batch.equivalents.size(), 1u);
    EXPECT_EQ(batch.notices, single.notices);
    EXPECT_EQ(batch.notices, (std::vector<std::string>{"Please revise allocation details for [P1]"}));
    // A duplicate or a number beyond the three remaining flows is refused before anything is
    // deleted: in {1, 4} the valid 1 stays too, as the count shows.
    EXPECT_THROW(economicflows->deleteitems({2, 2}), ERangeError);
    EXPECT_THROW(economicflows->deleteitems({1, 4}), ERangeError);
    EXPECT_EQ(economicflows->count, 3);
}

/*
 * Checks how flows are connected to an item, edited, disconnected, flipped, transferred and cut
 * off, on a small project built anew for each test. The fixture plays the dialogs: a test sets the
 * chooser's and editor's answers, calls the function, then reads the stored entry, the recorded
 * dialogs, the modified mark and the invalidated stages. The sign ties the tests together: inflows
 * and resources are stored negative, outflows and emissions positive, while the value editor works
 * with magnitudes. The last two tests cover the chooser's filter and the sorting of a flow grid by
 * its headings.
 */
#include "editors/flowconnections.h"

#include "model/allocationdata.h"
#include "model/categories.h"
#include "model/costs.h"
#include "model/entrytable.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/status.h"
#include "tests/editors/editorproject.h"
#include "toolkit/scripteduiservices.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// A steel mill and what it connects to, with the item editor's dialogs played by the test: the
// chooser answers `choice`, the value editor records what it was shown and answers `editanswer`
// after `edit` changed the fields.
struct Connections : ::testing::Test {
    ScriptedUiServices user;
    // Holds a reference to `user`, so `user` must be declared before it and is destroyed after it.
    ScopedUiServices scope{user};
    Tprojectdata project;
    StageSet invalidated;

    // A default-constructed choice plays Cancel in the chooser.
    FlowChoice choice;
    // Stays empty until the chooser is called, then holds the filter of the latest call.
    std::optional<FlowFilter> asked;
    std::vector<ValueEditorFields> shown;
    std::function<void(ValueEditorFields&)> edit;
    // False plays Cancel in the value editor, so a test that leaves it alone sees what connecting
    // itself stored.
    bool editanswer = false;
    std::vector<std::pair<FlowPage, EntryRow>> showed;
    // The callbacks capture `this` and read the members when they are called, so a test can change
    // `choice` or `edit` between two calls without building the dialogs again.
    ConnectionDialogs dialogs{
        [this](const FlowFilter& request) {
            asked = request;
            return choice;
        },
        [this](ValueEditorFields& fields) {
            // The copy is taken before `edit` runs, so `shown` holds what the editor was offered
            // and not what was typed into it.
            shown.push_back(fields);
            // Calling an empty std::function throws, so a test without an `edit` leaves the fields
            // as they came.
            if (edit) edit(fields);
            return editanswer;
        },
        [this](FlowPage page, const EntryRow& row) { showed.emplace_back(page, row); }};

    const ConnectionItem mill{'P', 1, true};

    Connections()
    {
        project.newproject();
        programsettings->includelabels = true;
        // Stages add up over several calls until reset() empties the set.
        setcalculationhooks({[this](StageSet stages) { invalidated = invalidated | stages; }, {}});
        editortest::addnames(*economicflows, {"steel", "coal", "slag"});
        // Index 2 is flow 3: kind 1 makes slag the one waste among the economic flows, which the
        // chooser names 'W' instead of 'G'.
        economicflows->items[2].kind = 1;
        editortest::addnames(*industries, {"mining", "power"});
        editortest::addnames(*environmentalflows, {"CO2", "SO2", "dust"});
        editortest::addnames(*processes, {"steel mill", "coke oven"});
        editortest::addnames(*alternatives, {"new alternative"});
        editortest::addnames(*categories, {"climate"});
        editortest::addnames(*totals, {"Europe"});
        status->modified = false;
    }
    // The hook holds `this`, so it must be removed before the fixture is gone; a later
    // invalidation would otherwise write into a destroyed object.
    ~Connections() override { setcalculationhooks({}); }

    // Clears what was recorded but keeps the entries, `choice`, `edit` and `editanswer`, so that a
    // second call in the same test builds on the first.
    void reset()
    {
        invalidated = {};
        status->modified = false;
        shown.clear();
        showed.clear();
    }
    static float value(const EntryAddress& at) { return readentryvalue(at); }
};

}  // namespace

TEST_F(Connections, ConnectAnInflowEntersMinusOneShowsItAndOpensTheEditorOnOne)
{
    choice = {'G', 2};
    const EntryRow row = connectflow(mill, FlowPage::inflows, dialogs);
    EXPECT_EQ(row.number, 2);
    // The entry is written before the editor opens. It holds -1 because an inflow is negative, and
    // the editor is offered the magnitude 1.
    EXPECT_FLOAT_EQ(value({'P', 1, 'G', 2}), -1);
    EXPECT_EQ(readentry({'P', 1, 'G', 2}).distribution, 0);
    ASSERT_EQ(showed.size(), 1U);
    EXPECT_EQ(showed[0].first, FlowPage::inflows);
    EXPECT_EQ(showed[0].second.number, 2);
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].caption, "Edit economic inflow");
    EXPECT_EQ(shown[0].flowtext, "[G2] coal");
    EXPECT_FLOAT_EQ(shown[0].value, 1);
    EXPECT_TRUE(shown[0].withuncertainty);
    EXPECT_TRUE(shown[0].withmetainformation);
    // The editor was cancelled: the connection stands, invalidated and marked.
    EXPECT_TRUE(status->modified);
    EXPECT_TRUE(invalidated.has(stage::technologybuilt));

    // The same flow again: the warning, and the entry keeps its value.
    reset();
    // Item and flow share one entry whatever the page, so coal taken in at -1 cannot be connected
    // as an outflow as well. Row number 0 says that nothing was connected.
    EXPECT_EQ(connectflow(mill, FlowPage::outflows, dialogs).number, 0);
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::warning).back(), "Economic flow [G2] already in use by process");
    EXPECT_FLOAT_EQ(value({'P', 1, 'G', 2}), -1);
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(status->modified);

    // Cancelled in the chooser: nothing.
    choice = {};
    EXPECT_EQ(connectflow(mill, FlowPage::outflows, dialogs).number, 0);
    EXPECT_FALSE(status->modified);
}

TEST_F(Connections, ANewFlowStaysConnectedWhenItsDialogsAreCancelled)
{
    choice = {'E', 4};   // the list's count + 1
    user.answercancel();   // the new flow's name
    const EntryRow row = connectflow(mill, FlowPage::resources, dialogs);
    EXPECT_EQ(environmentalflows->count, 4);
    EXPECT_EQ(environmentalflows->items[3].name, "new environmental flow");
    EXPECT_EQ(row.kind, 'E');
    EXPECT_FLOAT_EQ(value({'P', 1, 'E', 4}), -1);
    EXPECT_EQ(shown.back().caption, "Edit environmental resource");
    EXPECT_TRUE(status->modified);
    EXPECT_TRUE(invalidated.has(stage::interventionbuilt));
    // The queued cancel was used up, which proves that the name of the new flow was really asked
    // for.
    EXPECT_EQ(user.pending(), 0U);
}

TEST_F(Connections, EditStoresMagnitudesWithThePagesSign)
{
    struct Case {
        ConnectionItem item;
        FlowPage page;
        EntryRow row;
        EntryAddress at;
        float stored;
    };
    // The editor answers 2.5 in every case and the page decides the sign: -2.5 for inflows and
    // resources, 2.5 for outflows and emissions. The entries start at 0, so editing does not need
    // an existing connection.
    const Case cases[] = {
        {mill, FlowPage::inflows, {'G', 2}, {'P', 1, 'G', 2}, -2.5F},
        {mill, FlowPage::outflows, {'G', 1}, {'P', 1, 'G', 1}, 2.5F},
        {mill, FlowPage::emissions, {'E', 1}, {'P', 1, 'E', 1}, 2.5F},
        {{'C', 1, true}, FlowPage::resources, {'E', 2}, {'C', 1, 'E', 2}, -2.5F},
        {{'T', 1, true}, FlowPage::emissions, {'E', 3}, {'T', 1, 'E', 3}, 2.5F},
        {{'A', 1, true}, FlowPage::outflows, {'G', 1}, {'A', 1, 'G', 1}, 2.5F},
    };
    editanswer = true;
    edit = [](ValueEditorFields& f) { f.value = 2.5F; };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.item.kind) + c.row.kind);
        // Without this, the mark and stages of an earlier case would satisfy the checks of the
        // next.
        reset();
        EXPECT_TRUE(editentry(c.item, c.page, c.row, dialogs));
        EXPECT_FLOAT_EQ(value(c.at), c.stored);
        EXPECT_TRUE(status->modified);
        EXPECT_NE(invalidated, StageSet{});
    }
    // A characterisation factor entered as 3 on the resources page is stored as -3 at
    // (category, flow).
    edit = [](ValueEditorFields& f) { f.value = 3; };
    editentry({'C', 1, true}, FlowPage::resources, {'E', 2}, dialogs);
    EXPECT_FLOAT_EQ(float(categorydata->cmatrix.getelement(1, 2)), -3);
}

TEST_F(Connections, WithoutDetailsOrForAnAlternativeTheUncertaintyIsKept)
{
    writeentryvalue({'P', 1, 'G', 1}, 4);
    writeentryuncertainty({'P', 1, 'G', 1}, 4, 0.3F);
    writeentrymetainformation({'P', 1, 'G', 1}, "(1,2,-,-,5,3)measured");
    editanswer = true;
    edit = [](ValueEditorFields& f) { f.value = 5; };
    ConnectionItem plain = mill;
    // Without details the editor gets neither uncertainty nor text, so only the value may be
    // written back: 4 becomes 5, while distribution 4, parameter 0.3 and the text stay.
    plain.showdetails = false;
    editentry(plain, FlowPage::outflows, {'G', 1}, dialogs);
    EXPECT_FALSE(shown.back().withuncertainty);
    EXPECT_FALSE(shown.back().withmetainformation);
    const Tentry entry = readentry({'P', 1, 'G', 1});
    EXPECT_FLOAT_EQ(entry.value, 5);
    EXPECT_EQ(entry.distribution, 4);
    EXPECT_FLOAT_EQ(entry.parameter, 0.3F);
    EXPECT_EQ(entry.metainformation, "(1,2,-,-,5,3)measured");

    // An alternative's coefficient has no uncertainty or text to show, whatever the editor says.
    alternativedata->fmatrix.setelement(1, 1, 2);
    edit = [](ValueEditorFields& f) {
        f.distribution = 3;
        f.parameter = 1;
    };
    // Details are switched on here, so it is the alternative itself that rules the uncertainty
    // out. The editor answers OK with a distribution, yet the coefficient stays 2.
    editentry({'A', 1, true}, FlowPage::outflows, {'G', 1}, dialogs);
    EXPECT_FALSE(shown.back().withuncertainty);
    EXPECT_FALSE(shown.back().withmetainformation);
    EXPECT_EQ(shown.back().unittext, getflowunittext(*alternativedata, 1));
    EXPECT_FLOAT_EQ(float(alternativedata->fmatrix.getelement(1, 1)), 2);
}

TEST_F(Connections, IndustryTableCoefficientsAreEditedWithTheirOwnSign)
{
    const ConnectionItem power{'I', 2, true};
    // Row 1, column 2: industry 2 takes 0.2 from industry 1. The editor is offered 0.2, answers
    // 0.3, and -0.3 goes back into the same cell.
    industrydata->tmatrix.setelement(1, 2, -0.2);
    editanswer = true;
    edit = [](ValueEditorFields& f) { f.value = 0.3F; };
    editentry(power, FlowPage::inflows, {'I', 1}, dialogs);
    EXPECT_FLOAT_EQ(shown.back().value, 0.2F);   // a magnitude the editor accepts
    EXPECT_FLOAT_EQ(float(industrydata->tmatrix.getelement(1, 2)), -0.3F);

    // Connected from the outflows page: +1, shown as 1, stored with its sign.
    choice = {'I', 2};
    edit = [](ValueEditorFields& f) { f.value = 2; };
    connectflow(power, FlowPage::outflows, dialogs);
    EXPECT_FLOAT_EQ(shown.back().value, 1);
    EXPECT_FLOAT_EQ(float(industrydata->tmatrix.getelement(2, 2)), 2);
}

TEST_F(Connections, AnAlternativeWithASingleReferenceFlowIsNamedAfterIt)
{
    ConnectionItem car{'A', 1, true, 1};   // "Single outflow"
    choice = {'G', 1};
    connectflow(car, FlowPage::outflows, dialogs);
    // The default name "new alternative" gives way to one made from the flow; the label is part of
    // it because includelabels is on.
    EXPECT_EQ(alternatives->items[0].name, "Output of [G1] steel");
    EXPECT_FALSE(asked->wastes);   // outflows are chosen among goods
    EXPECT_TRUE(asked->goods);
    EXPECT_FALSE(asked->cutoffflows);

    // A name other than the default must survive the next connection.
    alternatives->items[0].name = "car";
    car.referencechoice = 2;   // "Multiple flows"
    choice = {'G', 2};
    connectflow(car, FlowPage::outflows, dialogs);
    EXPECT_EQ(alternatives->items[0].name, "car");
}

TEST_F(Connections, DisconnectAsksClearsTheEntryAndKeepsItsText)
{
    writeentryvalue({'P', 1, 'G', 2}, -3);
    writeentryuncertainty({'P', 1, 'G', 2}, 1, 0.5F);
    writeentrymetainformation({'P', 1, 'G', 2}, "(1,1,1,1,1,1)");
    EXPECT_EQ(disconnectquestion(mill, {'G', 2}),
              "Disconnect [G2] from [P1]?\r\n(This will not delete [G2] from the project.)");
    user.answerbutton(DialogButton::cancel);
    EXPECT_FALSE(disconnectflow(mill, {'G', 2}));
    EXPECT_FLOAT_EQ(value({'P', 1, 'G', 2}), -3);
    EXPECT_TRUE(status->modified);

    reset();
    user.answerbutton(DialogButton::ok);
    EXPECT_TRUE(disconnectflow(mill, {'G', 2}));
    const Tentry entry = readentry({'P', 1, 'G', 2});
    EXPECT_FLOAT_EQ(entry.value, 0);
    EXPECT_EQ(entry.distribution, 0);
    EXPECT_FLOAT_EQ(entry.parameter, 0);
    // Disconnecting clears value, distribution and parameter but leaves the text in place, unlike
    // a transfer, which takes the text along and empties it at the source.
    EXPECT_EQ(entry.metainformation, "(1,1,1,1,1,1)");
    EXPECT_TRUE(invalidated.has(stage::technologybuilt));
}

TEST_F(Connections, FlipMakesAnOutflowAnInflowAndKeepsTheAllocation)
{
    // Has to be set before the outflows are written, because the second product makes the process
    // multifunctional and the default method is applied at that moment.
    project.defaultprocessallocation = 1;
    writeentryvalue({'P', 1, 'G', 1}, 4);   // steel
    writeentryvalue({'P', 1, 'G', 2}, 4);   // coal: two products, partitioned
    ASSERT_EQ(processes->items[0].allocationmethod, allocationpartitioning1);
    writeentryuncertainty({'P', 1, 'G', 2}, 2, 1);
    // Flipping turns 4 into -4 and leaves the distribution alone. Coal is then no product any
    // more, so the allocation method is dropped with it.
    flipentry(mill, {'G', 2});
    EXPECT_FLOAT_EQ(value({'P', 1, 'G', 2}), -4);
    EXPECT_EQ(readentry({'P', 1, 'G', 2}).distribution, 2);
    EXPECT_EQ(processes->items[0].allocationmethod, allocationnone);   // one product left
    EXPECT_TRUE(status->modified);
}

TEST_F(Connections, TransferMovesTheWholeEntryToAFlowOfItsKind)
{
    const EntryAddress from{'P', 1, 'E', 1};
    writeentryvalue(from, 7);
    writeentryuncertainty(from, 1, 0.5F);
    writeentrymetainformation(from, "(2,2,2,2,2,2)sampled");
    choice = {'E', 3};
    // The value keeps its sign on the way: 7 arrives as 7, and all parts of the source entry are
    // emptied.
    EXPECT_EQ(transferentry(mill, FlowPage::emissions, {'E', 1}, dialogs).number, 3);
    const Tentry to = readentry({'P', 1, 'E', 3});
    EXPECT_FLOAT_EQ(to.value, 7);
    EXPECT_EQ(to.distribution, 1);
    EXPECT_FLOAT_EQ(to.parameter, 0.5F);
    EXPECT_EQ(to.metainformation, "(2,2,2,2,2,2)sampled");
    const Tentry left = readentry(from);
    EXPECT_FLOAT_EQ(left.value, 0);
    EXPECT_EQ(left.distribution, 0);
    EXPECT_FLOAT_EQ(left.parameter, 0);
    EXPECT_EQ(left.metainformation, "");
    EXPECT_TRUE(shown.empty());   // no value editor
    EXPECT_TRUE(status->modified);

    // A target of another kind would take an entry of another matrix: refused.
    reset();
    writeentryvalue({'P', 1, 'G', 1}, 2);
    choice = {'I', 1};
    EXPECT_EQ(transferentry(mill, FlowPage::outflows, {'G', 1}, dialogs).number, 0);
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::warning).back(),
              "[G1] can only be transferred to another economic flow");
    EXPECT_FLOAT_EQ(value({'P', 1, 'G', 1}), 2);
    // The refusal must leave the industry cell untouched as well as the source entry.
    EXPECT_FLOAT_EQ(float(processdata->hmatrix.getelement(1, 1)), 0);
    EXPECT_FALSE(status->modified);

    // In use: the warning of Connect.
    choice = {'E', 3};
    // Relies on the first transfer above: flow 3 still holds its 7 and is therefore taken.
    writeentryvalue({'P', 1, 'E', 2}, 1);
    EXPECT_EQ(transferentry(mill, FlowPage::emissions, {'E', 2}, dialogs).number, 0);
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::warning).back(),
              "Environmental flow [E3] already in use by process");
}

TEST_F(Connections, TransferTakesTheSourcesAllocationEntryAway)
{
    project.defaultprocessallocation = 1;
    writeentryvalue({'P', 1, 'G', 1}, 4);   // steel and coal: partitioned
    writeentryvalue({'P', 1, 'G', 2}, 4);
    ASSERT_EQ(processes->items[0].allocationmethod, allocationpartitioning1);
    choice = {'W', 3};   // slag: a waste put out is no function
    transferentry(mill, FlowPage::outflows, {'G', 2}, dialogs);
    // 'W' and 'G' share one numbering, so the waste chosen as 'W' 3 is stored under 'G' 3. Steel
    // is the one product left, which ends the partitioning.
    EXPECT_FLOAT_EQ(value({'P', 1, 'G', 3}), 4);
    EXPECT_EQ(processes->items[0].allocationmethod, allocationnone);
}

TEST_F(Connections, TransferToANewFlowMarksTheProjectAlsoWhenItsDialogIsCancelled)
{
    writeentryvalue({'A', 1, 'G', 3}, -1);   // the alternative's one inflow: slag
    const ConnectionItem car{'A', 1, true, 0};
    // One past the three economic flows, which asks for a new one; the cancelled name dialog
    // leaves it with its default name.
    choice = {'G', 4};
    user.answercancel();
    EXPECT_EQ(transferentry(car, FlowPage::inflows, {'W', 3}, dialogs).number, 4);
    EXPECT_EQ(economicflows->count, 4);
    EXPECT_FLOAT_EQ(value({'A', 1, 'G', 4}), -1);
    EXPECT_FLOAT_EQ(value({'A', 1, 'G', 3}), 0);
    // The alternative still had its default name, so it is named after the new flow, with "Input
    // of" because the entry is negative.
    EXPECT_EQ(alternatives->items[0].name, "Input of [G4] new economic flow");
    EXPECT_TRUE(status->modified);
    EXPECT_TRUE(invalidated.has(stage::demandset));
}

TEST_F(Connections, CutOffMarksTheFlowAndTheProject)
{
    cutoffflow(2, true);
    // The field runs opposite to the argument: 0 means cut off and 1 means not cut off. Flow 2
    // sits at index 1.
    EXPECT_EQ(economicflows->items[1].cutoff, 0);
    EXPECT_TRUE(status->modified);
    EXPECT_TRUE(invalidated.has(stage::technologybuilt));
    cutoffflow(2, false);
    EXPECT_EQ(economicflows->items[1].cutoff, 1);
}

TEST_F(Connections, TheChooserOffersByPageBlocksAndTheItemsRegion)
{
    processes->items[0].region = regions->findoradd("Europe");
    struct Case {
        ConnectionItem item;
        FlowPage page;
        bool connect, a12, a22;
        char flowkind;
    };
    // For the process, A22 alone turns outflows to 'I' but leaves inflows at 'G'; with A12 added,
    // inflows become 'H'. Resources stay 'E' even with both blocks on. For the industry without
    // blocks, `connect` decides between 'I' and 'G' on the inflows page.
    const Case cases[] = {
        {mill, FlowPage::inflows, true, false, false, 'G'},
        {{'I', 1}, FlowPage::inflows, true, false, false, 'I'},
        {mill, FlowPage::outflows, true, false, true, 'I'},
        {mill, FlowPage::inflows, true, false, true, 'G'},
        {mill, FlowPage::inflows, true, true, true, 'H'},
        {{'I', 1}, FlowPage::inflows, false, false, false, 'G'},   // Transfer: as Connect outflow
        {mill, FlowPage::resources, true, true, true, 'E'},
    };
    for (const Case& c : cases) {
        projectdata->blockA12 = c.a12;
        projectdata->blockA22 = c.a22;
        EXPECT_EQ(chooserrequest(c.item, c.page, c.connect).flowkind, c.flowkind);
    }
    EXPECT_EQ(chooserrequest(mill, FlowPage::emissions, true).region, processes->items[0].region);
    projectdata->flowregionprocesses = false;
    // With the project's setting off, region 0 stands for no restriction, although the process
    // still has its region.
    EXPECT_EQ(chooserrequest(mill, FlowPage::emissions, true).region, 0);
    // Connecting an inflow to an alternative offers wastes alone, while a transfer from the same
    // page offers goods too.
    const FlowFilter inflow = chooserrequest({'A', 1}, FlowPage::inflows, true);
    EXPECT_FALSE(inflow.goods);
    EXPECT_TRUE(inflow.wastes);
    EXPECT_TRUE(chooserrequest({'A', 1}, FlowPage::inflows, false).goods);
}

TEST_F(Connections, HeadingsSortValueAndCostColumnsAsNumbers)
{
    GridData grid(6, 4);
    const char* rows[4][6] = {{"Label", "Name", "Code", "Value", "Unit", "Value (EUR)"},
                              {"[G1]", "steel", "b10", "10", "kg", "9"},
                              {"[G2]", "Coal", "a9", "9", "kg", "100"},
                              {"[G3]", "ash", "C1", "100", "kg", "10"}};
    // Sorting reorders the grid in place, so each check refills it first and its result does not
    // depend on the sort before. Cells takes the column first, the table the row.
    const auto fill = [&] {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 6; ++c) grid.Cells(c, r) = rows[r][c];
    };
    const auto labels = [&grid] { return grid.Cells(0, 1) + grid.Cells(0, 2) + grid.Cells(0, 3); };
    fill();
    // The label column is not sorted here; the false return leaves it to the caller to restore the
    // built order.
    EXPECT_FALSE(sortflowgrid(grid, 0));
    EXPECT_TRUE(sortflowgrid(grid, 3));
    EXPECT_EQ(labels(), "[G2][G1][G3]");   // 9, 10, 100
    fill();
    sortflowgrid(grid, 5);
    // By number 9, 10, 100. As text the order would be "10", "100", "9", which gives [G3][G2][G1].
    EXPECT_EQ(labels(), "[G1][G3][G2]");
    fill();
    sortflowgrid(grid, 2);   // the code column sorts as text, not as the value column did
    EXPECT_EQ(labels(), "[G3][G2][G1]");   // "C1" < "a9" < "b10"
    fill();
    sortflowgrid(grid, 1);
    EXPECT_EQ(labels(), "[G2][G3][G1]");   // "Coal" < "ash" < "steel", case-sensitive
}

// The cut-off window offscreen: its list and counts, the lock on every change, the double click,
// the automatic cut-off, the deletion of the missing flows, Print and the main window's command.
#include "editors/cutoffform.h"

#include "tests/editors/flowfixture.h"
#include "tests/editors/flowwindows.h"
#include "tests/toolkit/helpfolder.h"
#include "toolkit/scoped.h"
#include "toolkit/stringgrid.h"
#include "tests/toolkit/testpictures.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// G1 steel produced, G2 ore missing, W3 slag missing, G4 furnace produced and infrastructure.
struct CutOffWindow : FlowProject {
    testfiles::TempFolder folder;
    // Leaves every test with the same four flows: 1 and 4 have a producer, 2 and 3 have none, so
    // the automatic cut-off has exactly two flows to take. Details start switched on, so a click
    // on the Details button switches them off.
    CutOffWindow()
    {
        programsettings->includelabels = false;
        programsettings->includesizes = true;
        programsettings->viewdetails = true;
        producer(economic("steel", 0, 2));
        economic("ore", 0, 3);
        economic("slag", 1);
        producer(economic("furnace"));
        economicflows->item(4).infra = 1;
        projectdata->automaticcutoff = true;
        // Reset last, after the setup has changed the project, so that a flag found set later
        // comes from the window under test.
        status->modified = false;
    }
    // Returns the heading first, because grid row 0 is the heading row; the flows follow in the
    // order currently shown, so a sort changes the result.
    static std::vector<std::string> column(const TCutOffForm& form, int col)
    {
        std::vector<std::string> cells;
        for (int row = 0; row < form.CutOffStringGrid->gridrows(); ++row)
            cells.push_back(form.CutOffStringGrid->celltext(col, row));
        return cells;
    }
    // Rows count as in the grid, with 1 the first flow. The model has no heading row, hence row -
    // 1: grid row 2 is model row 1.
    static void doubleclick(TCutOffForm& form, int row)
    {
        emit form.CutOffStringGrid->doubleClicked(form.CutOffStringGrid->model()->index(row - 1, 1));
    }
    static void select(TCutOffForm& form, int row)
    {
        form.CutOffStringGrid->setCurrentIndex(form.CutOffStringGrid->model()->index(row - 1, 1));
    }
};

}  // namespace

// Flows 2 and 3 have no producer, so they read "auto" and give both the Auto and the Missing count
// of 2; flow 4 alone is infrastructure.
TEST_F(CutOffWindow, ListsEveryFlowWithItsStateAndCounts)
{
    TCutOffForm form;
    form.FormShow();
    EXPECT_EQ(form.windowTitle().toStdString(), "Cut-off (4/2)");
    EXPECT_EQ(column(form, 3), (std::vector<std::string>{"Cut-off", "-", "auto", "auto", "-"}));
    EXPECT_EQ(column(form, 2), (std::vector<std::string>{"Infra", "-", "-", "-", "yes"}));
    EXPECT_EQ(form.ManualLabel->text().toStdString(), "Manual: 0");
    EXPECT_EQ(form.AutoLabel->text().toStdString(), "Auto: 2");
    EXPECT_EQ(form.MissingLabel->text().toStdString(), "Number: 2");
    EXPECT_EQ(form.InfraLabel->text().toStdString(), "Number: 1");
    EXPECT_FALSE(form.UncutAllButton->isEnabled());   // no flow cut by hand
    EXPECT_FALSE(form.CutMissingFlowsButton->isEnabled());   // the automatic cut-off does it
    EXPECT_TRUE(form.DeleteMissingFlowsButton->isEnabled());
    form.screenshot().save(testpicture("cutoff.png"));
    // Without details the Infra column goes, leaving three columns, so "Cut-off" moves from column
    // 3 to column 2.
    form.DetailsButton->click();
    EXPECT_EQ(form.CutOffStringGrid->gridcols(), 3);
    EXPECT_EQ(column(form, 2)[0], "Cut-off");
    // isVisibleTo asks whether the widget would show if its window did, so the check holds without
    // the window being on screen.
    EXPECT_FALSE(form.InfraGroupBox->isVisibleTo(&form));
    EXPECT_FALSE(form.CutAllButton->isVisibleTo(&form));
    EXPECT_TRUE(user.texts(ScriptedUiServices::Shown::error).empty());
}

// The window carries no help context of its own: F1 opens its page by the window's class.
TEST_F(CutOffWindow, F1OpensTheCutOffPage)
{
    const testfiles::HelpFolder help;
    TCutOffForm form;
    form.screenshot();
    QTest::keyClick(form.CutOffStringGrid, Qt::Key_F1);
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::opened), std::vector<std::string>{help.page("cutoff")});
}

TEST_F(CutOffWindow, SingleCutsAndTheDoubleClickChangeOnlyFlowsInTheSystemOrCutByHand)
{
    TCutOffForm form;
    form.FormShow();
    select(form, 1);
    EXPECT_TRUE(form.CutButton->isEnabled());
    EXPECT_FALSE(form.UncutButton->isEnabled());
    form.CutButton->click();
    // The stored states are 0 for cut by hand, 1 for in the system and 2 for cut automatically.
    EXPECT_EQ(economicflows->item(1).cutoff, 0);
    EXPECT_TRUE(status->modified);
    EXPECT_TRUE(form.UncutButton->isEnabled());
    EXPECT_TRUE(form.UncutAllButton->isEnabled());
    // The double click toggles: steel was just cut by hand (0) and returns to the system (1).
    doubleclick(form, 1);
    EXPECT_EQ(economicflows->item(1).cutoff, 1);
    doubleclick(form, 2);   // an automatic flow stays as it is
    EXPECT_EQ(economicflows->item(2).cutoff, 2);
    select(form, 2);
    EXPECT_FALSE(form.CutButton->isEnabled());
    EXPECT_FALSE(form.UncutButton->isEnabled());
}

TEST_F(CutOffWindow, TheLockDisablesEveryChangeButSortingStillWorks)
{
    // The protection settings outlive this test, so the scoped value puts the old permission back
    // at its end.
    const ScopedValue locked(protection.editprocesses, false);
    TCutOffForm form;
    form.FormShow();
    select(form, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{form.CutButton, form.UncutButton, form.CutAllButton,
                                                      form.UncutAllButton, form.CutMissingFlowsButton,
                                                      form.AutoCutOffCheckBox, form.CutInfrastructureButton,
                                                      form.DeleteMissingFlowsButton})
        EXPECT_FALSE(w->isEnabled()) << w->toolTip().toStdString();
    doubleclick(form, 1);
    // Calling the handler directly bypasses the disabled button, so the refusal has to come from
    // the handler itself. Flow 4 is the infrastructure flow it would have cut, which is why its
    // state is checked below.
    form.CutInfrastructureButtonClick();   // reached some other way: still refused
    EXPECT_EQ(economicflows->item(1).cutoff, 1);
    EXPECT_EQ(economicflows->item(4).cutoff, 1);
    EXPECT_FALSE(status->modified);
    // Sorting follows the names, furnace, ore, slag, steel, which gives the labels G4, G2, W3, G1.
    emit form.CutOffStringGrid->horizontalHeader()->sectionDoubleClicked(0);   // "Economic flow"
    EXPECT_EQ(column(form, 0), (std::vector<std::string>{"Label", "[G4]", "[G2]", "[W3]", "[G1]"}));
}

// Below the last row there is no flow; a heading only sorts. Neither changes a state.
TEST_F(CutOffWindow, ADoubleClickOutsideTheDataRowsChangesNoState)
{
    TCutOffForm form;
    // Tall enough to leave empty space under the four rows; the assertion below stops the test if
    // the click point would miss the viewport.
    form.resize(600, 600);
    form.FormShow();
    const StringGrid& grid = *form.CutOffStringGrid;
    const QRect last = grid.visualRect(grid.model()->index(grid.model()->rowCount() - 1, 1));
    ASSERT_LT(last.bottom() + 10, grid.viewport()->height());
    // A real mouse event is needed here: an emitted signal would skip the step that finds which
    // row, if any, lies under the pointer.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() + 10));
    emit form.CutOffStringGrid->horizontalHeader()->sectionDoubleClicked(3);   // "Cut-off"
    // Listed by flow number, not by row: the sort moves rows in the window but leaves the flows'
    // own order alone.
    const std::vector<std::uint8_t> states{1, 2, 2, 1};
    for (std::int32_t e = 1; e <= 4; ++e) EXPECT_EQ(economicflows->item(e).cutoff, states[e - 1]) << e;
    EXPECT_FALSE(status->modified);
    EXPECT_EQ(column(form, 3), (std::vector<std::string>{"Cut-off", "-", "-", "auto", "auto"}));
}

TEST_F(CutOffWindow, SwitchingTheAutomaticCutOffOffLeavesItsFlowsCutByHand)
{
    TCutOffForm form;
    form.FormShow();
    // The box starts checked, so this click switches the automatic cut-off off; flows 2 and 3 go
    // from "auto" to "manual" instead of returning to the system.
    form.AutoCutOffCheckBox->click();
    EXPECT_FALSE(projectdata->automaticcutoff);
    EXPECT_EQ(column(form, 3), (std::vector<std::string>{"Cut-off", "-", "manual", "manual", "-"}));
    EXPECT_TRUE(form.CutMissingFlowsButton->isEnabled());
    EXPECT_FALSE(form.DeleteMissingFlowsButton->isEnabled());   // none cut automatically: none to delete
    form.AutoCutOffCheckBox->click();
    // On again: a flow that got a producer in the meantime is back in the system.
    producer(2);
    // The refresh works the states out again: ore now has a producer and becomes "-", while slag
    // still has none and stays "auto".
    form.FormClick();
    EXPECT_EQ(column(form, 3), (std::vector<std::string>{"Cut-off", "-", "-", "auto", "-"}));
}

TEST_F(CutOffWindow, DeletingAsksWithTheExactNumberAndDeletesThatSet)
{
    TCutOffForm form;
    form.FormShow();
    // The answer is set before the click, because the question is asked while the click is being
    // handled.
    user.answerbutton(DialogButton::cancel);
    form.DeleteMissingFlowsButton->click();
    EXPECT_EQ(economicflows->count, 4);
    user.answerbutton(DialogButton::ok);
    form.DeleteMissingFlowsButton->click();
    // Both questions are recorded, and the same number in each shows that the cancelled attempt
    // removed nothing.
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::question),
              (std::vector<std::string>{"This will delete 2 economic flows. Continue?",
                                        "This will delete 2 economic flows. Continue?"}));
    EXPECT_EQ(column(form, 1), (std::vector<std::string>{"Economic flow", "steel[NL]", "furnace"}));
    // The window refreshes itself after the deletion; the test calls no refresh of its own.
    EXPECT_EQ(form.MissingLabel->text().toStdString(), "Number: 0");
    EXPECT_FALSE(form.DeleteMissingFlowsButton->isEnabled());
    EXPECT_TRUE(status->modified);
}

TEST_F(CutOffWindow, PrintWritesEveryFlowWithItsState)
{
    TCutOffForm form;
    form.FormShow();
    // The printout has only the name and the state: no Infra column, even with details switched
    // on.
    EXPECT_EQ(printedlines([&form] { form.PrintButtonClick(); }, folder),
              (std::vector<std::string>{"Economic flow\tCut off", "steel[NL]\t-", "ore[DE]\tauto", "slag\tauto",
                                        "furnace\t-"}));
}

TEST_F(CutOffWindow, TheMainWindowsCommandOpensTheWindow)
{
    const InstalledFlowDialogs dialogs;
    std::string caption;
    // Must be arranged before the command runs, since the modal window holds up the call until it
    // is closed. The caption is copied out here, while the window still exists.
    whenmodal([&caption](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        static_cast<QDialog*>(modal)->reject();
    });
    EXPECT_TRUE(runcommandhook(Cmd::cutoff, {}));
    EXPECT_EQ(caption, "Cut-off (4/2)");
}

// The item manager's rearranging commands and process conversions offscreen on the small steel
// project, the user played by a script: Move to position, Sort, Change lock, Change code,
// Remove cut-off, and the dialogs of the three process conversions.
#include "shell/rearrangeform.h"

#include "model/status.h"
#include "shell/manageitemsform.h"
#include "shell/processconversionsform.h"
#include "tests/editors/flowwindows.h"
#include "tests/shell/itemmanagerfixture.h"
#include "tests/shell/itemmanagerwindow.h"
#include "toolkit/stringgrid.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The commands member stands before form, so the rearranging hooks are installed before the window
// is constructed and are taken down only after it is gone. Swapping the two members would reverse
// that order.
struct RearrangeForm : ItemManagerFixture {
    InstalledItemManagerHooks commands{installrearrangecommands};
    TManageItemsForm form;
    // The dialog texts expected below carry labels such as [P3], so the setting is switched on
    // before a test opens a view.
    RearrangeForm() { programsettings->includelabels = true; }

    void open(ItemKind kind, const char* label) { openon(form, kind, label); }
    std::vector<std::string> shown(ScriptedUiServices::Shown kind) const { return user.texts(kind); }
};

// The project's lists count from 1 up to and including count, while the returned vector counts
// from 0; it keeps the list's order, so one comparison checks both the names and their places.
template <class List> std::vector<std::string> names(const List& list)
{
    std::vector<std::string> result;
    for (std::int32_t k = 1; k <= list.count; ++k) result.push_back(list.getname(k));
    return result;
}

TEST_F(RearrangeForm, MoveToPositionShowsTheNeighboursAndMovesOnOK)
{
    open(ItemKind::processes, "[P3]");
    // The script is handed over before the command runs, because runcommand returns only once the
    // modal dialog is closed. The script must therefore end in accept or reject.
    whenmodal([](QWidget* modal) {
        auto* dialog = qobject_cast<TMoveItemForm*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(str(dialog->ItemEdit->text()), "[P3] scrap treatment");
        // The combo box counts from 0 and the items from 1, so index 2 is the third and last
        // place, where [P3] stands now. With nothing behind it, the lower neighbour reads "move to
        // end".
        EXPECT_EQ(dialog->NewPositionComboBox->currentIndex(), 2);
        EXPECT_EQ(str(dialog->AfterEdit->text()), "[P2] power plant");
        EXPECT_EQ(str(dialog->BeforeEdit->text()), "move to end");
        // Index 0 is the first place: no item comes before it, and the present first process
        // becomes the one behind.
        dialog->NewPositionComboBox->setCurrentIndex(0);
        EXPECT_EQ(str(dialog->AfterEdit->text()), "move to begin");
        EXPECT_EQ(str(dialog->BeforeEdit->text()), "[P1] steel production");
        dialog->accept();
    });
    form.runcommand(ImCommand::movetoposition);
    // Moving [P3] to place 1 pushes the other two down by one and keeps their order between them.
    EXPECT_EQ(names(*processes), (std::vector<std::string>{"scrap treatment", "steel production", "power plant"}));
    EXPECT_TRUE(status->modified);
}

TEST_F(RearrangeForm, SortingAsksFirstAndKeepsEveryEntryWithItsFlow)
{
    open(ItemKind::economicflows, "[G1]");
    // Answers are queued before the command that asks for them. Cancel must leave the order alone,
    // so steel is still first.
    user.answerbutton(DialogButton::cancel);
    form.runcommand(ImCommand::sort);
    EXPECT_EQ(shown(ScriptedUiServices::Shown::question),
              std::vector<std::string>{"This will rearrange all items in alphabetical order. Continue?"});
    EXPECT_EQ(economicflows->item(1).name, "steel");
    user.answerbutton(DialogButton::ok);
    form.runcommand(ImCommand::sort);
    EXPECT_EQ(names(*economicflows), (std::vector<std::string>{"electricity", "scrap", "steel"}));
    // Sorting turns steel, electricity, scrap into electricity, scrap, steel, so the matrix rows
    // must move too: steel goes from row 1 to row 3 and electricity from row 2 to row 1. The
    // columns stay, as no process or alternative was sorted.
    EXPECT_FLOAT_EQ(processdata->tmatrix.getelement(3, 1), 1);    // steel from steel production
    EXPECT_FLOAT_EQ(processdata->tmatrix.getelement(1, 1), -2);   // its electricity
    EXPECT_FLOAT_EQ(alternativedata->fmatrix.getelement(3, 1), 1);
    EXPECT_TRUE(status->modified);
}

TEST_F(RearrangeForm, ChangeLockLocksOrUnlocksEveryProcess)
{
    // One process starts locked, so that unlocking has something to change.
    processes->item(1).locked = 1;
    open(ItemKind::processes, "[P2]");
    whenmodal([](QWidget* modal) {
        auto* dialog = qobject_cast<TChangeLockForm*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->ActionButtons->checkedId(), 0);
        // Button 0, the starting choice, is the locking one; button 1 clears the lock, and does so
        // for the whole list although the view was opened on [P2] alone.
        dialog->ActionButtons->button(1)->click();
        dialog->accept();
    });
    form.runcommand(ImCommand::changelock);
    for (std::int32_t p = 1; p <= processes->count; ++p) EXPECT_EQ(processes->item(p).locked, 0);
    EXPECT_TRUE(status->modified);

    open(ItemKind::processes, "[P2]");
    // Rejecting changes no lock, and the modified flag must read false afterwards even though the
    // first half of the test ended with it raised.
    whenmodal([](QWidget* modal) { qobject_cast<TChangeLockForm*>(modal)->reject(); });
    form.runcommand(ImCommand::changelock);
    EXPECT_EQ(processes->item(2).locked, 0);
    EXPECT_FALSE(status->modified);
}

TEST_F(RearrangeForm, ChangeCodeNamesTheViewsItemsAndConfirmsWithTheCount)
{
    // With a code on flow 2 only flows 1 and 3 are without one, which gives the 2 in the question
    // below.
    economicflows->item(2).code = "EL";
    open(ItemKind::economicflows, "[G1]");
    whenmodal([](QWidget* modal) {
        auto* dialog = qobject_cast<TChangeCodeForm*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(str(dialog->ActionRadioGroup->title()), "Economic flows");
        EXPECT_EQ(str(dialog->ActionButtons->button(1)->text()), "All flows &without a code");
        EXPECT_EQ(str(dialog->PrefixEdit->text()), "<");
        dialog->ActionButtons->button(1)->click();
        dialog->accept();
    });
    user.answerbutton(DialogButton::ok);
    form.runcommand(ImCommand::changecode);
    EXPECT_EQ(shown(ScriptedUiServices::Shown::question),
              std::vector<std::string>{"This will change the code of 2 items. Continue?"});
    // The new code is the name between the prefix and its closing counterpart: steel becomes
    // <steel>. Flow 2 keeps EL, because the choice passes over items that have a code.
    EXPECT_EQ(economicflows->item(1).code, "<steel>");
    EXPECT_EQ(economicflows->item(2).code, "EL");
    EXPECT_EQ(economicflows->item(3).code, "<scrap>");
    EXPECT_TRUE(status->modified);
}

TEST_F(RearrangeForm, RemovingCutOffFlowsNamesTheAlternativesThatLoseOne)
{
    open(ItemKind::economicflows, "[G1]");
    // No flow has a cut-off yet, so the command gives a message instead of a question and needs no
    // queued answer.
    form.runcommand(ImCommand::removecutoff);
    EXPECT_EQ(shown(ScriptedUiServices::Shown::information), std::vector<std::string>{"No economic flows with cut-off"});
    // A cut-off of 0 counts as one too: flows 1 and 3 get 0 and 2, and the question speaks of 2
    // flows.
    economicflows->item(1).cutoff = 0;
    economicflows->item(3).cutoff = 2;
    user.answerbutton(DialogButton::ok);
    form.runcommand(ImCommand::removecutoff);
    EXPECT_EQ(shown(ScriptedUiServices::Shown::question),
              std::vector<std::string>{
                  "This will delete 2 economic flows\nThese alternatives lose a reference flow:\n[A1] car"});
    EXPECT_EQ(names(*economicflows), std::vector<std::string>{"electricity"});
    EXPECT_TRUE(status->modified);
}

TEST_F(RearrangeForm, AProcessBecomesAnIndustryItsUsersBuyFrom)
{
    open(ItemKind::processes, "[P2]");
    whenmodal([](QWidget* modal) {
        auto* dialog = qobject_cast<TConvertProcessForm*>(modal);
        ASSERT_NE(dialog, nullptr);
        // The dialog is accepted with its starting choice, button 1, which converts the opened
        // process only: one industry appears and two of the three processes remain.
        EXPECT_EQ(dialog->ProcessesButtons->checkedId(), 1);
        dialog->accept();
    });
    form.runcommand(ImCommand::converttoindustry);
    ASSERT_EQ(industries->count, 1);
    // The industry is named after the flow the process made, not after the process.
    EXPECT_EQ(industries->item(1).name, "electricity");
    EXPECT_EQ(processes->count, 2);
    // The 2 units of electricity that steel production took as an economic flow are now a purchase
    // from industry 1, still negative as an input.
    EXPECT_FLOAT_EQ(processdata->hmatrix.getelement(1, 1), -2);
    EXPECT_FLOAT_EQ(industrydata->imatrix.getelement(1, 1), 0.3f);
    EXPECT_TRUE(status->modified);
}

TEST_F(RearrangeForm, RescaleKeepsOKOffUntilATargetOfTheRightSign)
{
    open(ItemKind::processes, "[P1]");
    whenmodal([](QWidget* modal) {
        auto* dialog = qobject_cast<TRescaleProcessesForm*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->FlowComboBox->count(), 2);
        EXPECT_EQ(str(dialog->FlowComboBox->currentText()), "steel");
        EXPECT_EQ(str(dialog->ValueEdit->text()), "1");
        // Steel is an output of 1, so a target must be a positive number: -5 has the wrong sign, 0
        // would wipe out the process, and "five" is no number.
        for (const char* text : {"-5", "0", "five"}) {
            dialog->ValueEdit->setText(qt(text));
            EXPECT_FALSE(dialog->OKButton->isEnabled()) << text;
        }
        dialog->ValueEdit->setText(qt("5"));
        EXPECT_TRUE(dialog->OKButton->isEnabled());
        dialog->accept();
    });
    form.runcommand(ImCommand::rescale);
    // Going from 1 to 5 steel multiplies the whole column by 5: electricity goes from -2 to -10,
    // and the environmental flow from 0.5 to 2.5.
    EXPECT_FLOAT_EQ(processdata->tmatrix.getelement(2, 1), -10);
    EXPECT_FLOAT_EQ(processdata->imatrix.getelement(1, 1), 2.5f);
    EXPECT_TRUE(status->modified);
}

TEST_F(RearrangeForm, AllocateOffersNothingWithoutMultifunctionalProcesses)
{
    open(ItemKind::processes, "[P1]");
    whenmodal([](QWidget* modal) {
        auto* dialog = qobject_cast<TAllocateProcessForm*>(modal);
        ASSERT_NE(dialog, nullptr);
        // The count in the caption is 0, so neither the choice of processes nor OK is enabled, and
        // reject is the way out that leaves the project unmodified.
        EXPECT_EQ(str(dialog->ProcessesButtons->button(0)->text()), "&All 0 multi-functional processes");
        EXPECT_FALSE(dialog->ProcessesRadioGroup->isEnabled());
        EXPECT_FALSE(dialog->OKButton->isEnabled());
        dialog->reject();
    });
    form.runcommand(ImCommand::allocate);
    EXPECT_FALSE(status->modified);
}

}  // namespace

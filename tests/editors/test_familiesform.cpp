// The families window offscreen: the pages that refuse a family, the current row kept in step
// with the keyboard, Add to 1, New and Delete, the lock and the main window's commands.
#include "editors/familiesform.h"

#include "shell/copyitemforms.h"
#include "tests/editors/familiesproject.h"
#include "tests/editors/flowwindows.h"
#include "tests/toolkit/helpfolder.h"
#include "tests/toolkit/helpkey.h"
#include "toolkit/stringgrid.h"
#include "tests/toolkit/testpictures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

namespace {

using Shown = ScriptedUiServices::Shown;

TEST(TFamiliesForm, AFamilyWithEqualWeightsLandsOnTheNamePage)
{
    FamiliesProject project;
    // This flag alone makes the weights page refuse family 1. FormShow then opens the name page
    // and gives the reason as information, so the page has to be asked for before FormShow runs.
    families->item(1).equalweights = 1;
    TFamiliesForm form;
    form.family = 1;
    form.choosepage(FamilyPage::weights);
    form.FormShow();
    EXPECT_EQ(form.activefamilypage(), FamilyPage::name);
    EXPECT_EQ(project.user.texts(Shown::information).back(), "Family with equal weights");
    EXPECT_EQ(form.NameEdit->text().toStdString(), "Alpha");
    // The 3 is the number of families in the project; the family on show is number 1.
    EXPECT_EQ(form.windowTitle().toStdString(), "Families (3)");
}

// F1 opens the page of the tab that shows, wherever the keyboard is in the window.
TEST(TFamiliesForm, F1OpensThePageOfTheTabThatShows)
{
    FamiliesProject project;
    const testfiles::HelpFolder help;
    struct Case { FamilyPage page; const char* help; };
    const Case cases[] = {{FamilyPage::name, "families"},
                          {FamilyPage::selection, "categoryselection"},
                          {FamilyPage::totals, "categorytotals"},
                          {FamilyPage::weights, "categoryweights"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.help);
        TFamiliesForm form;
        form.family = 1;
        form.choosepage(c.page);
        form.show();
        // setFocus moves the keyboard only within an active window, so the case stops here if the
        // window does not become active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        // A page that refused family 1 would fall back to the name page, and F1 would then be
        // tried on the wrong tab.
        ASSERT_EQ(form.activefamilypage(), c.page);
        EXPECT_EQ(testfiles::pressF1(project.user), help.page(c.help));
        form.CloseButton->setFocus();
        EXPECT_EQ(testfiles::pressF1(project.user), help.page(c.help));
    }
}

TEST(TFamiliesForm, EditAndUndefinedFollowTheRowTheKeyboardMovesTo)
{
    FamiliesProject project;
    programsettings->viewdetails = true;
    TFamiliesForm form;
    form.family = 1;
    form.choosepage(FamilyPage::weights);
    form.FormShow();
    EXPECT_EQ(form.SumLabel->text().toStdString(), "Sum: 5");
    form.CategoryWeightsStringGrid->setCurrentIndex(form.CategoryWeightsStringGrid->model()->index(1, 1));
    EXPECT_EQ(form.row, 2);
    // The answer must be queued before the click, because the question is asked and answered
    // inside it.
    project.user.answerbutton(DialogButton::ok);
    form.CategoryWeightsUnknownButton->click();
    EXPECT_EQ(project.user.texts(Shown::question).back(), "Remove weight for resource depletion?");
    EXPECT_EQ(familydata->weightmatrix.getelement(1, 2), 0);
    EXPECT_EQ(form.CategoryWeightsStringGrid->celltext(2, 2), "undefined");
    EXPECT_FALSE(form.CategoryWeightsUnknownButton->isEnabled());
    // With the weight of category 2 gone, the whole sum of family 1 rests on category 1, so
    // scaling makes that weight the full 100.
    form.AddTo100Button->click();
    EXPECT_EQ(familydata->weightmatrix.getelement(1, 1), 100);
    form.screenshot().save(testpicture("families_weights.png"));
}

TEST(TFamiliesForm, DeletingTheOnlyFamilyLeavesNewAsTheOnlyFamilyCommand)
{
    FamiliesProject project;
    // Deleting from the highest number down keeps the lower numbers valid: 3 goes first, then 2,
    // and family 1 remains.
    families->deleteitem(3);
    families->deleteitem(2);
    TFamiliesForm form;
    form.FormShow();
    project.user.answerbutton(DialogButton::ok);
    form.DeleteItemButton->click();
    EXPECT_EQ(families->count, 0);
    EXPECT_TRUE(form.AddItemButton->isEnabled());
    // A single enabled control fails this check, since each of these commands needs a family to
    // work on.
    EXPECT_FALSE(form.DeleteItemButton->isEnabled() || form.CopyItemButton->isEnabled() ||
                 form.LockedCheckBox->isEnabled() || form.PrintButton->isEnabled() || form.ItemComboBox->isEnabled());
    form.AddItemButton->click();
    EXPECT_EQ(families->count, 1);
    EXPECT_EQ(form.NameEdit->text().toStdString(), "new family");
}

TEST(TFamiliesForm, TheNameEditsStoreAndMarkTheProjectModified)
{
    FamiliesProject project;
    TFamiliesForm form;
    form.family = 2;
    form.FormShow();
    form.NameEdit->setText("Beta 2");
    // QLineEdit::setText does not emit textEdited, which Qt keeps for typing, so the signal is
    // sent by hand to reach the handler that stores the name.
    emit form.NameEdit->textEdited("Beta 2");
    EXPECT_EQ(families->item(2).name, "Beta 2");
    EXPECT_TRUE(status->modified);
    families->item(2).locked = 1;
    // The lock was set in the model, and FormClick brings the controls into line with it. The lock
    // box itself must stay enabled, or the user could not unlock the family here.
    form.FormClick();
    EXPECT_TRUE(form.NameEdit->isReadOnly());
    EXPECT_FALSE(form.NormalisationCheckBox->isEnabled());
    EXPECT_TRUE(form.LockedCheckBox->isEnabled() && form.LockedCheckBox->isChecked());
    form.screenshot().save(testpicture("families_name.png"));
}

TEST(TFamiliesForm, TheTotalSetComboFallsBackOnCancel)
{
    FamiliesProject project;
    TFamiliesForm form;
    form.family = 1;
    form.choosepage(FamilyPage::totals);
    form.FormShow();
    EXPECT_EQ(form.CategoryTotalsStringGrid->gridcols(), 5);
    project.user.answerbutton(DialogButton::cancel);
    // The handler asks before it changes the set. On Cancel both sides must stay together: the
    // combo returns to index 0 and the family keeps total set 0.
    form.TotalComboBoxChange(1);
    EXPECT_EQ(form.TotalComboBox->currentIndex(), 0);
    EXPECT_EQ(families->item(1).totalset, 0);
}

TEST(TFamiliesForm, CopyAsksTheCopyOptionsAndShowsTheCopyOnItsNamePage)
{
    FamiliesProject project;
    // Set so that the accepted copy can be seen to carry the flag along.
    families->item(1).withoutweighting = 1;
    TFamiliesForm form;
    form.family = 1;
    form.choosepage(FamilyPage::selection);
    form.FormShow();
    ASSERT_TRUE(form.CopyItemButton->isEnabled());
    // The reply is arranged before the call, because the call returns only after the modal dialog
    // has closed.
    whenmodal([](QWidget* modal) { qobject_cast<TCopyItemForm*>(modal)->reject(); });
    form.CopyItemButtonClick();
    EXPECT_EQ(families->count, 3);
    EXPECT_FALSE(status->modified);

    whenmodal([](QWidget* modal) {
        auto* dialog = qobject_cast<TCopyItemForm*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(str(dialog->windowTitle()), "Copy family [F1]");
        EXPECT_EQ(str(dialog->NameEdit->text()), "Copy of Alpha");
        EXPECT_FALSE(dialog->CopyNonFunctionalEconomicFlowsCheckBox->isEnabled() ||
                     dialog->CopyEnvironmentalFlowsCheckBox->isEnabled() || dialog->CopyFamiliesCheckBox->isEnabled() ||
                     dialog->CopyAllocationCheckBox->isEnabled());
        EXPECT_TRUE(dialog->CopyMetadataCheckBox->isChecked() && dialog->CopyCategoriesCheckBox->isChecked());
        dialog->NameEdit->setText("Alpha revised");
        dialog->accept();
    });
    form.CopyItemButtonClick();
    ASSERT_EQ(families->count, 4);
    // The copy goes to the end of the list as number 4 and becomes the current family. The form
    // leaves the selection page for the name page.
    EXPECT_EQ(form.family, 4);
    EXPECT_EQ(form.activefamilypage(), FamilyPage::name);
    EXPECT_EQ(str(form.NameEdit->text()), "Alpha revised");
    EXPECT_EQ(families->item(4).withoutweighting, 1);
    EXPECT_EQ(familydata->selectedcategorycount(4), 2);
    EXPECT_TRUE(status->modified);
}

}  // namespace

// The three dialogs of the item commands offscreen: the clone rule of Copy item, the choices and
// the answer of Reassign items, and the boxes of Copy flow; pictures go to the folder of test pictures.
#include "shell/copyitemforms.h"

#include "tests/shell/itemmanagerfixture.h"
#include "toolkit/widgets.h"
#include "tests/toolkit/testpictures.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

struct Dialogs : ItemManagerFixture {
    // The titles and choices expected below carry labels, such as "[P2]" and "[U3] MJ".
    Dialogs() { programsettings->includelabels = true; }
};

// The form is drawn as it stands at the call, so the picture includes what the test changed
// before. The first check tells a failed drawing from a failed write.
void savepicture(TZorForm& form, const char* name)
{
    const QImage picture = form.screenshot();
    EXPECT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(testpicture(name), "PNG"));
}

}  // namespace

TEST_F(Dialogs, CloneIsOfferedOnlyWhileFunctionalFlowsAreCopied)
{
    TCopyItemForm form;
    // No preset is given here, so these are the form's own defaults: the meta-information is
    // ticked and the other boxes are not.
    form.FormShow();
    EXPECT_TRUE(form.CopyMetadataCheckBox->isChecked());
    for (QCheckBox* box : {form.CopyEnvironmentalFlowsCheckBox, form.CopyFamiliesCheckBox, form.CopyAllocationCheckBox,
                           form.CopyCategoriesCheckBox, form.CopyNonFunctionalEconomicFlowsCheckBox,
                           form.CopyFunctionalEconomicFlowsCheckBox, form.WithClonedFunctionalEconomicFlowsCheckBox})
        EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(form.WithClonedFunctionalEconomicFlowsCheckBox->isEnabled());
    // click goes the way of a user: it toggles the box, sends the clicked signal and does nothing
    // on a disabled box. The click on the clone box two lines down works only because this one
    // enables it.
    form.CopyFunctionalEconomicFlowsCheckBox->click();
    EXPECT_TRUE(form.WithClonedFunctionalEconomicFlowsCheckBox->isEnabled());
    form.WithClonedFunctionalEconomicFlowsCheckBox->click();
    form.CopyFunctionalEconomicFlowsCheckBox->click();   // unticked: the clone goes with it
    EXPECT_FALSE(form.WithClonedFunctionalEconomicFlowsCheckBox->isEnabled());
    EXPECT_FALSE(form.WithClonedFunctionalEconomicFlowsCheckBox->isChecked());
}

TEST_F(Dialogs, CopyItemShowsThePresetAndGivesBackWhatTheUserLeft)
{
    // Has to be in place before copyitempreset looks at the process: the clone and allocation
    // boxes expected below belong to a process with two functions.
    processdata->tmatrix.setelement(1, 2, 0.5F);   // the power plant makes steel too: two functions
    TCopyItemForm form;
    form.preset(copyitempreset('P', 2));
    // The preset must survive the drawing of the window: without a preset the clone and allocation
    // boxes are unticked, as the test above shows, and here both stay ticked.
    form.screenshot();
    EXPECT_EQ(str(form.windowTitle()), "Copy process [P2]");
    EXPECT_EQ(str(form.NameEdit->text()), "Copy of power plant");
    EXPECT_TRUE(form.WithClonedFunctionalEconomicFlowsCheckBox->isChecked());
    EXPECT_TRUE(form.CopyAllocationCheckBox->isChecked());
    EXPECT_FALSE(form.CopyFamiliesCheckBox->isEnabled());
    form.NameEdit->setText("power plant, 2030");
    // A click toggles, so the preset must have ticked this box for it to end up unticked.
    form.CopyEnvironmentalFlowsCheckBox->click();
    // A box gives back two facts, whether it was enabled and whether it was ticked. The
    // environmental flows come back enabled but unticked, so the caller can tell a refused choice
    // from one that was not on offer.
    const CopyItemOptions o = form.options();
    EXPECT_EQ(o.name, "power plant, 2030");
    EXPECT_TRUE(o.environmental.enabled);
    EXPECT_FALSE(o.environmental.checked);
    EXPECT_TRUE(o.clone.checked);
    savepicture(form, "copyitemform.png");
}

TEST_F(Dialogs, ReassignLeavesOutTheDeletedItemAndGivesTheChosenOne)
{
    TReassignItemForm form;
    // The kind and the item to be deleted are set before the window is drawn, since the text and
    // the list of choices depend on them.
    form.kind = 'U';
    form.item = 2;
    form.screenshot();
    EXPECT_EQ(str(form.windowTitle()), "Reassign items");
    EXPECT_EQ(str(form.Label->text()), "Unit is in use. What to do with items that use it?");
    // Button 1 assigns another item and button 0 removes the users too; assigning is the choice on
    // opening when there is something to assign.
    EXPECT_EQ(str(form.RadioButtons->button(1)->text()), "&Assign other unit");
    EXPECT_EQ(form.RadioButtons->checkedId(), 1);
    // Of the three units the second is left out, which leaves U1 at position 0 and U3 at position
    // 1. From there on a position plus one is no longer the item number.
    ASSERT_EQ(form.ComboBox->count(), 2);
    EXPECT_EQ(str(form.ComboBox->itemText(1)), "[U3] MJ");
    EXPECT_TRUE(form.ComboBox->isEnabled());
    savepicture(form, "reassignitemform.png");
    form.ComboBox->setCurrentIndex(1);
    form.accept();
    EXPECT_EQ(form.replacement, 3);   // the list's second entry is item 3: item 2 is not offered

    TReassignItemForm remove;
    remove.kind = 'S';
    remove.item = 3;
    remove.screenshot();
    remove.RadioButtons->button(0)->click();
    EXPECT_FALSE(remove.ComboBox->isEnabled());
    remove.accept();
    // Items count from 1, so 0 is free to mean that no replacement was chosen, whatever entry the
    // disabled list still shows.
    EXPECT_EQ(remove.replacement, 0);
}

TEST_F(Dialogs, TheOnlyAttributeCanOnlyTakeItsUsersAlong)
{
    // With one attribute in the project, leaving out the deleted one empties the choices. The
    // assign button is then disabled, and the selection on opening falls on button 0 instead of 1.
    attributes->insertitem(1);
    TReassignItemForm form;
    form.kind = 'B';
    form.item = 1;
    form.screenshot();
    EXPECT_FALSE(form.RadioButtons->button(1)->isEnabled());
    EXPECT_EQ(form.RadioButtons->checkedId(), 0);
    form.accept();
    EXPECT_EQ(form.replacement, 0);
}

TEST_F(Dialogs, CopyFlowReadsOnlyTheBoxesThatApply)
{
    TCopyFlowForm form;
    EXPECT_EQ(str(form.windowTitle()), "Copy flow");
    EXPECT_TRUE(form.MetadataCheckBox->isChecked());
    // Ticked first and disabled afterwards, so the box keeps its tick. The options must still say
    // false, because a tick counts only while its box is enabled.
    form.CategoriesCheckBox->setChecked(true);
    form.CategoriesCheckBox->setEnabled(false);   // as for an economic flow
    form.AlternativesCheckBox->setChecked(true);
    const CopyFlowOptions o = form.options();
    EXPECT_FALSE(o.categories);
    EXPECT_TRUE(o.alternatives);
    EXPECT_TRUE(o.metadata);
    // This box was not touched, so it gives its default, unticked.
    EXPECT_FALSE(o.processes);
    savepicture(form, "copyflowform.png");
}

// The dialogs of Merge and of the flow conversions offscreen on the small steel project: what
// each shows and gives back, the Adjust value answers by the way the dialog is left, and a
// picture of each in the folder of test pictures.
#include "shell/mergeforms.h"

#include "shell/flowconversionforms.h"
#include "tests/shell/itemmanagerfixture.h"
#include "toolkit/widgets.h"
#include "tests/toolkit/testpictures.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The expected texts carry item labels such as [W3], so labels are switched on before a test
// builds a dialog. The base fixture is constructed first, so programsettings can already be used
// here.
struct MergeDialogs : ItemManagerFixture {
    MergeDialogs() { programsettings->includelabels = true; }
};

// Takes a picture of the form and checks that it holds something and could be written as PNG. The
// EXPECT checks do not stop the test, so the checks after a failed picture still run.
void savepicture(TZorForm& form, const char* name)
{
    const QImage picture = form.screenshot();
    EXPECT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(testpicture(name), "PNG"));
}

// Follows the dialog from its first state, where parent and child are the same flow, to a valid
// merge and back out through an unreadable rate. A second dialog then shows that a unit needs no
// rate.
TEST_F(MergeDialogs, MergeStartsOnTheChildAndFollowsTheParentAndTheRate)
{
    TMergeFlowsForm form;
    form.kind = 'G';
    form.child = 3;
    form.screenshot();   // shown: FormShow has run
    EXPECT_EQ(str(form.windowTitle()), "Merge economic flow [W3]");
    // The combo box counts from 0 and the items from 1, so index 2 is item 3, the child itself.
    EXPECT_EQ(form.ParentComboBox->currentIndex(), 2);
    EXPECT_FALSE(form.OKButton->isEnabled());   // the parent is the child

    form.ParentComboBox->setCurrentIndex(0);
    form.ValueEdit->setText("0.8");
    EXPECT_TRUE(form.OKButton->isEnabled());
    EXPECT_EQ(form.parent, 1);
    EXPECT_FLOAT_EQ(form.factor, 0.8F);
    EXPECT_EQ(str(form.ConversionLabel->text()), "Conversion: 1 kg [W3] = 0.8 kg [G1]");
    EXPECT_EQ(str(form.ParentLabels[1]->text()), "Name: steel");
    form.ValueEdit->setText("eight");
    EXPECT_FALSE(form.OKButton->isEnabled());
    // The good rate goes back in so that the picture shows the dialog ready for OK.
    form.ValueEdit->setText("0.8");
    savepicture(form, "mergeflowsform.png");

    TMergeFlowsForm unit;
    unit.kind = 'U';
    unit.child = 3;
    // FormShow is called directly because no picture is taken of this dialog.
    unit.FormShow();
    unit.ParentComboBox->setCurrentIndex(1);
    EXPECT_TRUE(unit.OKButton->isEnabled());
    // The dialog is never shown, so isVisible would be false for all its controls. isHidden tells
    // which ones were hidden on purpose.
    EXPECT_TRUE(unit.ExchangeRateGroupBox->isHidden());
    EXPECT_TRUE(unit.ChildLabels[3]->isHidden());
}

TEST_F(MergeDialogs, AdjustValueAnswersByHowItWasLeft)
{
    // Of these numbers 25 appears as the child's value and a 1 as the parent's. They differ, so
    // swapped edit boxes would fail the test.
    const FactorCollision collision{1, 2, 1, 1, 25};
    {
        TAdjustValueForm form;
        form.preset(collision);
        EXPECT_EQ(str(form.ParentValueEdit->text()), "1");
        EXPECT_EQ(str(form.ChildValueEdit->text()), "25");
        EXPECT_EQ(str(form.CategoryEdit->text()), "[C1] climate change");
        EXPECT_EQ(form.ActionButtons->checkedId(), 0);
        form.ActionButtons->button(2)->click();
        form.DoNotAskCheckBox->click();
        savepicture(form, "adjustvalueform.png");
        // Leaving by this button keeps the chosen action and the check box, while reject in the
        // next block drops the choice.
        form.CloseButton->click();
        const FactorAnswer answer = form.answer();
        EXPECT_EQ(answer.choice, FactorChoice::largest);
        EXPECT_TRUE(answer.donotask);
    }
    {
        TAdjustValueForm form;   // the close box: the parent's value whatever is chosen
        form.preset(collision);
        form.ActionButtons->button(1)->click();
        form.reject();
        EXPECT_EQ(form.answer().choice, FactorChoice::parent);
    }
}

// Each dialog gets its selection through preset or currentflow, and the test reads what it then
// offers. The new flow's number is one past the flows of its sort in the project.
TEST_F(MergeDialogs, TheConversionDialogsOfferWhatTheSelectionAllows)
{
    TConvertWasteForm waste;
    waste.preset(false);
    waste.screenshot();
    EXPECT_EQ(str(waste.WastesButtons->button(0)->text()), "&All 1 wastes");
    EXPECT_EQ(waste.WastesButtons->checkedId(), 0);
    EXPECT_FALSE(waste.WastesRadioGroup->isEnabled());
    EXPECT_EQ(str(waste.PrefixEdit->text()), "Treatment of ");
    // The same dialog is preset a second time, so the choice has to move from button 0 to button
    // 1.
    waste.preset(true);
    EXPECT_EQ(waste.WastesButtons->checkedId(), 1);
    savepicture(waste, "convertwasteform.png");

    TConvertEconomicFlowForm economic;
    economic.currentflow = 2;
    economic.screenshot();
    EXPECT_EQ(str(economic.OldFlowLabel->text()), "Old flow: [G2]");
    EXPECT_EQ(str(economic.NewFlowLabel->text()), "New flow: [E3]");
    // The three compartments take the entries 0 to 2, which puts the entry for a new one at 3.
    EXPECT_EQ(str(economic.CompartmentComboBox->itemText(3)), "new compartment ...");
    EXPECT_TRUE(economic.ProcessesCheckBox->isChecked());
    savepicture(economic, "converteconomicflowform.png");

    TConvertEnvironmentalFlowForm environmental;
    environmental.currentflow = 1;
    environmental.FormShow();
    EXPECT_EQ(str(environmental.KindComboBox->currentText()), "Waste");
    EXPECT_EQ(str(environmental.NewFlowLabel->text()), "New flow: [W4]");
    environmental.KindComboBox->setCurrentIndex(0);
    // Goods and wastes share one numbering, so only the letter changes: after G1, G2 and W3 the
    // next flow is W4 or G4.
    EXPECT_EQ(str(environmental.NewFlowLabel->text()), "New flow: [G4]");

    TMonetarizeEconomicFlowForm money;
    // Checked before any preset: the dialog starts on button 1, and preset(false) has to move it
    // to 0 and lock the group.
    EXPECT_EQ(money.FlowsButtons->checkedId(), 1);
    money.preset(false);
    EXPECT_EQ(money.FlowsButtons->checkedId(), 0);
    EXPECT_FALSE(money.FlowsRadioGroup->isEnabled());
}

}  // namespace

// The wizard windows offscreen: the page of each step, Next following the name typed, the
// new-unit entry, and the process wizard running its nested wizard as a window of its own.
#include "editors/wizardsform.h"

#include "tests/editors/flowfixture.h"
#include "tests/editors/flowwindows.h"
#include "tests/toolkit/testpictures.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

struct WizardWindows : FlowProject {
    // The tests compare flow names as plain text, such as "iron ore", so labels are switched off
    // before a form is made.
    WizardWindows() { programsettings->includelabels = false; }
};

}  // namespace

TEST_F(WizardWindows, NewEconomicFlowFollowsTheNameTypedAndMakesTheFlowOnFinish)
{
    TWizardNewEconomicFlowForm form;
    // Called directly because the test does not show the window itself; it prepares the first
    // page.
    form.FormShow();
    // The step logic's text has "\n\r" at this place; the label is expected to hold just the line
    // feed.
    EXPECT_EQ(form.WelcomeLabel->text().toStdString(),
              "Welcome!\nThis wizard will guide you in defining a new economic flow.");
    EXPECT_FALSE(form.PreviousButton->isEnabled());
    // isVisibleTo tells whether the control would show if the form did. Plain isVisible would be
    // false for all controls of a form that is not on screen.
    EXPECT_FALSE(form.FlowTypeRadioGroup->isVisibleTo(&form));
    form.NextButton->click();
    EXPECT_TRUE(form.FlowTypeRadioGroup->isVisibleTo(&form));
    form.screenshot().save(testpicture("wizardflowtype.png"));
    form.FlowTypeButtons->button(1)->click();   // waste
    form.NextButton->click();
    EXPECT_EQ(form.WelcomeLabel->text().toStdString(), "Please enter a name for the new flow (e.g., waste water).");
    EXPECT_EQ(form.NameEdit->text().toStdString(), "New economic flow");
    EXPECT_FALSE(form.NextButton->isEnabled());
    // keyClicks types into the text already there, so without the clear the name would be joined
    // to the start text.
    form.NameEdit->clear();
    QTest::keyClicks(form.NameEdit, "slag");
    EXPECT_TRUE(form.NextButton->isEnabled());
    form.NextButton->click();
    EXPECT_EQ(form.NextButton->text().toStdString(), "&Finish");
    EXPECT_EQ(form.UnitComboBox->count(), units->count + 1);
    EXPECT_EQ(form.UnitComboBox->itemText(units->count).toStdString(), "new unit ...");
    user.answertext("t");
    form.UnitComboBox->setCurrentIndex(units->count);
    // Qt sends activated when a user picks an entry, not on setCurrentIndex, so the test emits it
    // by hand. The answer "t" must be queued by then.
    emit form.UnitComboBox->activated(units->count);
    EXPECT_EQ(form.UnitComboBox->currentText().toStdString(), "t");
    form.screenshot().save(testpicture("wizardneweconomicflow.png"));
    form.NextButton->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const Teconomicflow& flow = economicflows->item(1);
    EXPECT_EQ(flow.name, "slag");
    EXPECT_EQ(flow.kind, 1);
    EXPECT_EQ(flow.unit, 5);
}

TEST_F(WizardWindows, NewProcessRunsTheSelectWizardAsItsOwnWindow)
{
    economic("steel");
    economic("iron ore");
    TWizardNewProcessForm form;
    form.FormShow();
    form.NextButton->click();
    form.NameEdit->clear();
    QTest::keyClicks(form.NameEdit, "steel production");
    form.NextButton->click();
    EXPECT_TRUE(form.FunctionalFlowRadioGroup->isVisibleTo(&form));
    form.FunctionalFlowButtons->button(1)->click();   // an existing flow
    std::string caption;
    // Has to be set up before the click on Next, since that click runs the nested wizard and comes
    // back after it has closed.
    whenmodal([&caption](QWidget* modal) {
        auto* nested = qobject_cast<TWizardSelectEconomicFlowForm*>(modal);
        // A failed ASSERT leaves just this lambda, not the test around it.
        ASSERT_NE(nested, nullptr);
        caption = nested->windowTitle().toStdString();
        // The first click goes from the welcome page to the list, the second, below, finishes the
        // wizard.
        nested->NextButton->click();
        EXPECT_EQ(nested->FlowComboBox->count(), 2);
        EXPECT_EQ(nested->FlowComboBox->currentIndex(), 0);
        nested->FlowComboBox->setCurrentIndex(1);
        nested->NextButton->click();
    });
    form.NextButton->click();
    // Also proves that the nested window appeared: caption stays empty if the handler did not run.
    EXPECT_EQ(caption, "Wizard select economic flow");
    EXPECT_EQ(form.WelcomeLabel->text().toStdString(), "This is the product of the new process.");
    EXPECT_EQ(form.NameEdit->text().toStdString(), "iron ore");
    EXPECT_TRUE(form.NameEdit->isReadOnly());
    form.NextButton->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    ASSERT_EQ(processes->count, 1);
    EXPECT_EQ(processes->item(1).name, "steel production");
    // List index 1 is flow 2, "iron ore", and as a product it is entered as 1.
    EXPECT_EQ(processdata->tmatrix.getelement(2, 1), 1.0L);
}

TEST_F(WizardWindows, ACancelledNestedWizardLeavesTheParentOnItsQuestion)
{
    TWizardNewAlternativeForm form;
    form.FormShow();
    form.NextButton->click();
    // Rejecting through QDialog works whichever wizard form was opened.
    whenmodal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    form.NextButton->click();   // the new-flow wizard, cancelled
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_TRUE(form.FunctionalFlowRadioGroup->isVisibleTo(&form));
    EXPECT_EQ(alternatives->count, 0);
    // The cancelled new-flow wizard must not leave a half-made flow behind either.
    EXPECT_EQ(economicflows->count, 0);
}

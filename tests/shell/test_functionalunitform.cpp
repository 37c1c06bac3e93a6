// The Functional unit window offscreen: the overview with its communality, and Add with its
// amount, its check list and a text that is no number.
#include "shell/functionalunitform.h"

#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/simplelists.h"
#include "model/status.h"
#include "tests/app/demoproject.h"
#include "tests/shell/shellfixture.h"
#include "toolkit/stringgrid.h"
#include "tests/toolkit/testpictures.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Packaging alternatives: three flows in kg, each demanded once.
struct Packaging : InstalledProject {
    Packaging()
    {
        // The grid and the new alternatives are expected with bare names.
        programsettings->includelabels = false;
        demo::addnames(*units, {"kg", "MJ"});
        demo::addnames(*economicflows, {"glass bottle", "PET bottle", "beverage carton", "electricity"});
        // The unit list begins with "-", so kg is unit 2 and MJ unit 3. Flow 4, electricity, gets
        // MJ and the other three kg.
        for (std::int32_t e = 1; e <= 4; ++e) economicflows->items[e - 1].unit = e == 4 ? 3 : 2;
        demo::addnames(*alternatives, {"glass", "PET", "carton"});
        // Alternative 1 demands 1 of flow 1, and so on along the diagonal; electricity is demanded
        // by none.
        for (std::uint32_t a = 1; a <= 3; ++a) alternativedata->fmatrix.setelement(a, a, 1);
        // Cleared after the setup, so that the mark found at the end can only come from what the
        // form did.
        status->modified = false;
    }
};

TEST(TFunctionalUnitForm, ShowsTheReferenceFlowsAndAddsOneAlternativePerCheckedFlow)
{
    Packaging p;
    TFunctionalUnitForm form;
    EXPECT_EQ(form.activepage(), form.OverviewTabSheet);
    EXPECT_EQ(form.AlternativesLabel->text(), "&Alternatives (3): ");
    // The three alternatives demand different flows, but each time 1 in kg, and that shared amount
    // is the communality.
    EXPECT_EQ(form.CommunalityLabel->text(), "Communality: 1 kg");
    EXPECT_EQ(form.AlternativesStringGrid->celltext(2, 3), "beverage carton");
    // The picture is written only when the environment variable is set; an ordinary run leaves no
    // file.
    if (std::getenv("KAVLA_SCREENSHOTS") != nullptr)
        form.screenshot().save(testpicture("functionalunit.png"));

    form.showpage(form.AddTabSheet);
    form.UnitComboBox->setCurrentIndex(1);   // kg
    // The index is set from code, so the handler is called by hand to fill the list with the flows
    // in that unit: three in kg, without electricity.
    form.UnitComboBoxChange();
    EXPECT_EQ(form.ReferenceFlowsCheckListBox->count(), 3);
    EXPECT_EQ(form.TotalLabel->text(), "Total: 3");
    EXPECT_FALSE(form.AddButton->isEnabled());
    form.SelectAllButton->click();
    EXPECT_EQ(form.SelectedLabel->text(), "Selected: 3");
    // The list counts from 0, so this unticks "PET bottle" and leaves the glass bottle and the
    // beverage carton.
    form.ReferenceFlowsCheckListBox->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(form.SelectedLabel->text(), "Selected: 2");
    if (std::getenv("KAVLA_SCREENSHOTS") != nullptr)
        form.screenshot().save(testpicture("functionalunit-add.png"));

    // A text that is no number has to stop Add before it changes the project: one error is shown
    // and the three alternatives stay as they were.
    form.AmountEdit->setText("five");
    form.AddButton->click();
    EXPECT_EQ(p.user.texts(ScriptedUiServices::Shown::error), std::vector<std::string>{"'five' is not a valid num value"});
    EXPECT_EQ(alternatives->count, 3);

    form.AmountEdit->setText("5");
    form.AddButton->click();
    // Three alternatives plus one for each of the two ticked flows. An assert, because the lines
    // below read items 3 and 4, which exist only if this holds.
    ASSERT_EQ(alternatives->count, 5);
    EXPECT_EQ(alternatives->items[3].name, "Output of glass bottle");
    EXPECT_EQ(alternatives->items[4].name, "Output of beverage carton");
    // The first index is the flow and the second the alternative: the carton is flow 3, and its
    // new alternative is number 5.
    EXPECT_EQ(alternativedata->fmatrix.getelement(3, 5), 5);
    EXPECT_TRUE(status->modified);
    EXPECT_EQ(form.activepage(), form.OverviewTabSheet);
    // The old alternatives demand 1 kg and the new ones 5 kg, so no amount is shared any more.
    EXPECT_EQ(form.CommunalityLabel->text(), "Communality: none");

    form.UnitComboBox->setCurrentIndex(0);   // "-": no flows
    form.UnitComboBoxChange();
    EXPECT_EQ(form.TotalLabel->text(), "Total: 0");
}

}  // namespace

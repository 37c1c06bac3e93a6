// The flow chooser offscreen: filters, sorting by a heading, the typed initial, OK on a row and
// on a new flow, and a screenshot in the folder of test pictures.
#include "editors/selectflowform.h"

#include "tests/editors/flowfixture.h"
#include "toolkit/imagelist.h"
#include "toolkit/stringgrid.h"
#include "tests/toolkit/testpictures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

namespace {

// Four flows of mixed case, kind and region, and one industry. The second flow is the one waste,
// and there are no environmental flows, which the test of an empty list relies on.
struct Chooser : FlowProject {
    Chooser()
    {
        economic("steel", 0, 2, 2);          // G1 NL
        economic("Scrap iron", 1, 4, 2);     // W2 FR
        economic("electricity", 0, 4, 3);    // G3 FR
        economic("sand", 0, 3);              // G4 DE
        industry("mining", 4);
        // The filters show only with the details on, so this is set before a test opens the
        // chooser.
        programsettings->viewdetails = true;
    }
    static std::vector<std::string> column(const TSelectFlowForm& form, int col)
    {
        std::vector<std::string> cells;
        // Starts at row 1 to leave out the headings.
        for (int row = 1; row < form.FlowStringGrid->gridrows(); ++row) cells.push_back(form.FlowStringGrid->celltext(col, row));
        return cells;
    }
    // Plays a user's choice in a box. setCurrentIndex does not emit activated, so the signal is
    // sent by hand after the index has changed.
    static void choose(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
};

}  // namespace

// The window shows the picture of the kind it offers; the mixed list of flows and industries
// keeps the one it has.
TEST_F(Chooser, TheWindowShowsThePictureOfTheKindOffered)
{
    const std::pair<char, int> cases[] = {{'G', 15}, {'E', 13}, {'I', 16}, {'H', -1}};
    for (const auto& [kind, picture] : cases) {
        SCOPED_TRACE(kind);
        TSelectFlowForm form;
        // The kind is set before FormShow, which picks the picture from it; -1 means that no
        // picture was set.
        form.flowkind = kind;
        form.FormShow();
        EXPECT_EQ(imageindex(&form), picture);
    }
}

TEST_F(Chooser, ARegionSetByTheCallerFiltersUntilAllRegionsIsChosen)
{
    TSelectFlowForm form;
    form.flowkind = 'G';
    // Set before FormShow, which puts the region into the box and builds the list with it.
    form.regionfilter = 4;
    form.FormShow();
    EXPECT_EQ(form.RegionComboBox->currentText().toStdString(), "[R4] FR");   // labels shown by default
    EXPECT_EQ(column(form, 0), (std::vector<std::string>{"[W2]", "[G3]"}));
    // Four economic flows exist and two are listed, so the caption gives both numbers.
    EXPECT_EQ(form.windowTitle().toStdString(), "Select economic flow (4/2)");
    choose(form.RegionComboBox, 0);
    EXPECT_EQ(column(form, 0).size(), 4u);
    // The click unticks goods, which start ticked; of the four flows the one waste remains.
    form.GoodsCheckBox->click();   // wastes only
    EXPECT_EQ(column(form, 0), std::vector<std::string>{"[W2]"});
    // The form is never shown on screen, so isVisible would be false for every control.
    // isVisibleTo tells whether the box would show if the form did.
    EXPECT_FALSE(form.CompartmentComboBox->isVisibleTo(&form));
}

TEST_F(Chooser, DoubleClickingTheNameHeadingSortsIgnoringCaseAndMarksIt)
{
    TSelectFlowForm form;
    form.FormShow();
    EXPECT_EQ(form.FlowStringGrid->celltext(0, 0), "Label *");
    // The label column is not part of the horizontal header, so header section 0 is grid column 1,
    // and the sort column below becomes 1.
    emit form.FlowStringGrid->horizontalHeader()->sectionDoubleClicked(0);   // "Name": the first header section
    EXPECT_EQ(selectflowsortcolumn, 1);
    EXPECT_EQ(form.FlowStringGrid->celltext(1, 0), "Name *");
    // Electricity, sand, Scrap iron, steel: with case counted, "Scrap iron" would come first.
    EXPECT_EQ(column(form, 0), (std::vector<std::string>{"[G3]", "[G4]", "[W2]", "[G1]"}));
    form.FormShow();   // each showing starts in the lists' order
    // The sort column is a global that outlives the form, so each showing has to set it back to 0.
    EXPECT_EQ(selectflowsortcolumn, 0);
}

TEST_F(Chooser, ATypedLetterJumpsToTheNextRowBelowOrBeeps)
{
    TSelectFlowForm form;
    form.FormShow();
    form.FlowStringGrid->setFocus();
    // The letter is compared in the current column, so the name column has to be made current
    // first.
    form.FlowStringGrid->griddata().Col = 1;
    form.FlowStringGrid->griddata().Row = 1;
    form.FlowStringGridKeyPress('s');
    EXPECT_EQ(form.FlowStringGrid->griddata().Row, 4);   // "sand": "steel" is the current row, "Scrap" is upper case
    // Row 4 is the last one and the search does not wrap round to "steel", so the row stays and
    // the one beep is heard.
    form.FlowStringGridKeyPress('s');
    EXPECT_EQ(form.FlowStringGrid->griddata().Row, 4);
    EXPECT_EQ(user.beeps, 1);
}

TEST_F(Chooser, OkGivesTheCurrentRowOrTheNewFlowAndCancelGivesNothing)
{
    {
        TSelectFlowForm form;
        form.FormShow();
        // Row 2 is the waste, so the result also shows that its kind is given as 'W' and not as
        // the list's 'G'.
        form.FlowStringGrid->griddata().Row = 2;
        form.OKButton->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(form.selectedkind, 'W');
        EXPECT_EQ(form.selectedflow, 2);
    }
    {
        TSelectFlowForm form;
        form.flowkind = 'H';
        // Answers the question of flow or industry with 1, industry. It has to be in place before
        // OK, which asks it.
        form.newflow.asktype = [] { return 1; };
        form.FormShow();
        EXPECT_EQ(column(form, 0).back(), "[I1]");
        form.NewFlowCheckBox->click();
        EXPECT_FALSE(form.FlowStringGrid->isEnabled());
        form.OKButton->click();
        EXPECT_EQ(form.selectedkind, 'I');
        // One industy exists, so the new one gets number 2; the caller has to append it.
        EXPECT_EQ(form.selectedflow, 2);
    }
    {
        // A cancelled wizard closes the chooser with OK but with nothing chosen.
        programsettings->wizardneweconomicflow = true;
        TSelectFlowForm form;
        form.newflow.wizard = [](char) { return false; };
        form.FormShow();
        form.NewFlowCheckBox->click();
        form.OKButton->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        // The result is Accepted even so, and therefore a caller must look at selectedflow and not
        // only at the result before using the choice.
        EXPECT_EQ(form.selectedflow, 0);
    }
    {
        TSelectFlowForm form;
        form.FormShow();
        form.CancelButton->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_EQ(form.selectedflow, 0);
    }
}

TEST_F(Chooser, AnEmptyListKeepsOkDisabledUntilNewFlowIsTicked)
{
    TSelectFlowForm form;
    form.flowkind = 'E';
    form.FormShow();
    EXPECT_EQ(form.windowTitle().toStdString(), "Select environmental flow (0)");
    EXPECT_FALSE(form.OKButton->isEnabled());
    EXPECT_FALSE(form.FlowStringGrid->isEnabled());
    // A new flow needs no row, so ticking the box enables OK on an empty list, and unticking it
    // takes that back.
    form.NewFlowCheckBox->click();
    EXPECT_TRUE(form.OKButton->isEnabled());
    form.NewFlowCheckBox->click();
    EXPECT_FALSE(form.OKButton->isEnabled());
}

TEST_F(Chooser, DetailsHideTheFiltersAndTheScreenshotShowsTheList)
{
    // Set before the form is shown, so that the picture includes the code column with one code
    // filled in.
    programsettings->includecodes = true;
    economicflows->item(1).code = "7439-89-6";
    TSelectFlowForm form;
    form.FormShow();
    EXPECT_TRUE(form.TabulateGroupBox->isVisibleTo(&form));
    form.screenshot().save(testpicture("selectflow.png"));
    form.DetailsButton->click();
    EXPECT_FALSE(form.TabulateGroupBox->isVisibleTo(&form));
    EXPECT_EQ(form.DetailsButton->text().toStdString(), "v More");
}

// The analysis window frame offscreen on the small hand-solved system, through a window that
// adds nothing but a grid per level and counts its calculations.
#include "analysis/analysisform.h"

#include "calc/hooks.h"
#include "model/categories.h"
#include "model/status.h"
#include "numerics/errors.h"
#include "tests/analysis/analysisfixture.h"
#include "tests/toolkit/scopedhook.h"
#include "tests/toolkit/tempfolder.h"
#include "toolkit/outputform.h"
#include "toolkit/progress.h"
#include "toolkit/scoped.h"
#include "toolkit/scripteduiservices.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Drives TAnalysisForm through FrameWindow, which supplies the refresh, the calculation and the
// level grids that the frame calls for. The tests build the window on the fixture's lists and
// settings, set its selection fields or click its controls, and read back widgets, session
// settings and the scripted user's messages. Creating the window already solves the system, so
// matrices, hooks and scripted answers have to be in place before it. The variable below is handed
// to each FrameWindow by the constructor and outlives it, so a test can read what the frame stored
// there.
bool framedetails = false;

class FrameWindow : public TAnalysisForm {
public:
    explicit FrameWindow(bool allalternatives = true)
        : TAnalysisForm(nullptr, "Frame", framedetails, options(allalternatives))
    {
        // Levels count from 1 and the array from 0, hence the level - 1 here and in the methods
        // below.
        for (int level = 1; level <= 5; ++level) {
            grids[level - 1] = new StringGrid;
            pagebody(level)->addWidget(grids[level - 1]);
        }
        // Runs once the base constructor has finished, so virtual calls made from it reach the
        // overrides below, and after the loop, so levelgrid has a grid for each level.
        FormCreate(0);
    }
    void FormClick() override
    {
        // Calculate is enabled before finishrefresh, so whatever state finishrefresh leaves the
        // button in is the final one. When refreshframe returns false the button stays as it is,
        // but the refresh is still finished.
        if (refreshframe()) CalculateButton->setEnabled(true);
        finishrefresh();
    }
    // Puts the same small table into the grid of the active level whatever is selected; the
    // counter lets a test tell an automatic calculation from none.
    void CalculateButtonClick() override
    {
        ++calculations;
        GridData g(2, 2);
        // Cells takes the column first and then the row, so these two lines are the heading row
        // and the next two the single data row.
        g.Cells[0][0] = "Process";
        g.Cells[1][0] = "Value";
        g.Cells[0][1] = "[P1] p1";
        g.Cells[1][1] = "2";
        grids[activelevel() - 1]->setData(g);
        calculated(true, true);
    }
    // The level must be 1 to 5; there is no range check.
    StringGrid* levelgrid(int level) const override { return grids[level - 1]; }

    StringGrid* grids[5] = {};
    int calculations = 0;

private:
    // Static because it is evaluated in the call of the base constructor, before the members of
    // this class exist.
    static AnalysisFrameOptions options(bool all)
    {
        AnalysisFrameOptions o;
        o.facts = AnalysisProject::facts;
        o.allalternatives = all;
        o.suppress = true;
        return o;
    }
};

// A progress window whose Cancel button cannot be shown: the solve raises in the middle.
class FailingProgress : public ProgressReporter {
protected:
    void drawcancel(bool visible) override
    {
        // Only showing the button raises; a call that hides it returns normally, so hiding it
        // cannot raise a second time.
        if (visible) throw EInvalidOp("too many iterations");
    }
};

class AnalysisFrame : public ::testing::Test, public AnalysisProject {
protected:
    void SetUp() override
    {
        // With the second alternative the selector holds three entries, "All alternatives"
        // included. View mode 2 opens the windows with details; a test that wants them without
        // sets 1 before it creates its window.
        secondalternative();
        programsettings->viewmode = 2;
    }
    ScriptedUiServices user;
    // Declared after the scripted user it refers to, so it is destroyed first.
    ScopedUiServices scope{user};
};

}  // namespace

TEST_F(AnalysisFrame, CreationFillsTheSelectorsByNumberAndShowsTabTwo)
{
    FrameWindow form;
    ASSERT_FALSE(form.unsolved);
    EXPECT_EQ(form.activepage(), form.InventoryAnalysisTabSheet);
    ASSERT_EQ(form.AlternativeComboBox->count(), 3);
    EXPECT_EQ(str(form.AlternativeComboBox->itemText(0)), "All alternatives");
    // The entry's data holds the alternative's number. Index and number agree here only because
    // "All alternatives" takes index 0; the item selectors have no such entry, so [P2] stands at
    // index 1.
    EXPECT_EQ(form.AlternativeComboBox->itemData(2).toUInt(), 2U);
    EXPECT_EQ(str(form.selector(1).combo->itemText(1)), "[P2] p2");
    EXPECT_EQ(str(form.selector(2).combo->itemText(0)), "[E1] e1");
    EXPECT_EQ(str(form.selector(3).combo->itemText(0)), "[C1] c1");
    EXPECT_EQ(str(form.selector(5).combo->itemText(0)), "Weighted index");
    EXPECT_TRUE(framedetails);   // scientist
}

TEST_F(AnalysisFrame, NextAndPreviousFollowTheNumbersAndStayOffWhenAnOpenerLocksTheSelector)
{
    FrameWindow form;
    // The fields are set directly and reach the controls with FormClick. 0 stands for all
    // alternatives, the first entry, so there is no previous one.
    form.alternative = 0;
    form.flow = 1;
    form.FormClick();
    EXPECT_TRUE(form.NextAlternativeButton->isEnabled());
    EXPECT_FALSE(form.PreviousAlternativeButton->isEnabled());
    EXPECT_TRUE(form.selector(2).next->isEnabled());
    EXPECT_FALSE(form.selector(2).previous->isEnabled());
    // Two clicks go from 0 to 1 to 2, the last alternative, without a FormClick in between.
    form.NextAlternativeButton->click();
    form.NextAlternativeButton->click();
    EXPECT_EQ(form.alternative, 2U);
    EXPECT_EQ(form.AlternativeComboBox->currentIndex(), 2);
    EXPECT_FALSE(form.NextAlternativeButton->isEnabled());
    form.selector(2).next->click();
    EXPECT_EQ(form.flow, 2U);
    EXPECT_FALSE(form.selector(2).next->isEnabled());
    EXPECT_TRUE(form.selector(2).previous->isEnabled());

    // Flow 2 still has a previous flow, whose button was enabled just before, so only the locks
    // can turn these buttons off in the refresh.
    form.lockalternative();
    form.lockitem(2);
    form.FormClick();
    for (QPushButton* b : {form.NextAlternativeButton, form.PreviousAlternativeButton, form.selector(2).next,
                           form.selector(2).previous})
        EXPECT_FALSE(b->isEnabled());
}

TEST_F(AnalysisFrame, TheKeyPressJumpsToTheNextItemWhoseNameBeginsWithTheKey)
{
    FrameWindow form;
    form.flow = 1;
    // The search starts after the current item and compares the plain name; the display name would
    // begin with a bracket.
    form.ComboBoxKeyPress(2, 'e');   // "e2" after "e1"
    EXPECT_EQ(form.flow, 2U);
    form.ComboBoxKeyPress(2, 'e');   // no wrap-around
    EXPECT_EQ(form.flow, 2U);
    form.ComboBoxKeyPress(0, 'x');   // the alternative combo only refreshes
    EXPECT_EQ(form.alternative, 0U);
}

TEST_F(AnalysisFrame, WithoutDetailsTabOneAndCalculationHideAndAutomaticIsCheckedButNotStored)
{
    programsettings->viewmode = 1;
    sessionsettings->automaticcalculation = false;
    FrameWindow form;
    // One alternative is chosen, and the single FormClick that follows accounts for the one
    // calculation counted below.
    form.alternative = 1;
    form.FormClick();
    EXPECT_EQ(str(form.DetailsButton->text()), "v More");
    EXPECT_FALSE(form.pagevisible(form.ScalingFactorsTabSheet));
    EXPECT_TRUE(form.AutoCalculateCheckBox->isChecked());
    EXPECT_FALSE(sessionsettings->automaticcalculation);
    // Automatic: every refresh calculates and leaves Calculate disabled and so captioned.
    EXPECT_EQ(form.calculations, 1);
    EXPECT_FALSE(form.CalculateButton->isEnabled());
    EXPECT_EQ(str(form.CalculateButton->text()), "Calculate");

    // The button switches the open window over: the hidden tab returns without a new window.
    form.DetailsButton->click();
    EXPECT_EQ(str(form.DetailsButton->text()), "^ Less");
    EXPECT_TRUE(form.pagevisible(form.ScalingFactorsTabSheet));
}

TEST_F(AnalysisFrame, AManualCalculationEnablesPrintAndReadsRecalculate)
{
    sessionsettings->automaticcalculation = false;
    FrameWindow form;
    form.alternative = 1;
    form.FormClick();
    EXPECT_EQ(form.calculations, 0);
    form.CalculateButton->click();
    EXPECT_EQ(str(form.CalculateButton->text()), "Recalculate");
    EXPECT_TRUE(form.PrintButton->isEnabled());
    // Checking "Automatic" is a setting of the session.
    form.AutoCalculateCheckBox->click();
    EXPECT_TRUE(sessionsettings->automaticcalculation);
    EXPECT_EQ(str(form.CalculateButton->text()), "Calculate");
    // The session starts at 1, so the 7 read back can only have come from the spin box.
    sessionsettings->suppressbelow = 1;
    form.SuppressSpinEdit->setValue(7);
    EXPECT_EQ(sessionsettings->suppressbelow, 7);
}

TEST_F(AnalysisFrame, ALevelWithoutCategoriesFallsBackToTabTwoWithOneMessage)
{
    // Deselects the only category, which leaves the normalisation level with nothing to show.
    in.categoryselected = {0};
    FrameWindow form;
    form.alternative = 1;
    form.showpage(form.NormalisationTabSheet);
    form.FormClick();
    EXPECT_EQ(form.activepage(), form.InventoryAnalysisTabSheet);
    // The whole list is compared, so a second message during the same refresh would fail the test.
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::information),
              std::vector<std::string>{"No categories defined or selected"});
}

TEST_F(AnalysisFrame, NoSolutionAtCreationOffersTheDiagnosisAndLeavesTheWindowUnsolved)
{
    // Both entries in the row of G2 are cleared before the window is created, because creation
    // solves the system.
    tm.setelement(2, 2, 0);   // G2 is made by nobody: A is singular
    tm.setelement(2, 1, 0);
    // The answer is queued first, since the question comes up inside the constructor.
    user.answerbutton(DialogButton::no);
    FrameWindow form;
    EXPECT_TRUE(form.unsolved);
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::question),
              std::vector<std::string>{"Could not solve inventory. What keeps it from being solved:\n"
                                       "* the system has 2 economic flows and 1 process (1 and 1 with an entry): a "
                                       "normal inverse needs as many of each\n"
                                       "* flows without an entry in the system: economic flow [G2] g2\n"
                                       "Give diagnosis?"});
}

TEST_F(AnalysisFrame, ASolveThatRaisesAtCreationFreesTheProgressWindowAndShowsTheMessage)
{
    // Must precede the form, whose constructor asks the factory for its progress window.
    const ScopedHook<ProgressFactory> failing(setprogressfactory, [] { return std::make_unique<FailingProgress>(); });
    FrameWindow form;
    EXPECT_TRUE(form.unsolved);
    // The exception must not leave the constructor, and the global pointer and the count of busy
    // tasks must be back at rest for the next task.
    EXPECT_EQ(progressform, nullptr);
    EXPECT_EQ(busytasks(), 0);
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::error), std::vector<std::string>{"too many iterations"});
}

TEST_F(AnalysisFrame, PrintNamesAllAlternativesAndTheItemBeforeTheTable)
{
    testfiles::TempFolder dir;
    const fs::path target = dir.path / "print.txt";
    status->outputfilename = target.string();
    status->outputappend = false;
    FrameWindow form;
    form.alternative = 0;
    form.FormClick();
    form.CalculateButton->click();
    // The output dialog is modal and keeps PrintButtonClick from returning, so its answers are
    // queued beforehand and run in the dialog's own event loop.
    QTimer::singleShot(0, [&target] {
        auto* dialog = qobject_cast<TOutputForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->DestinationRadioGroupClick(3);
        dialog->FormatComboBox->setCurrentIndex(0);
        dialog->FileNameEdit->setText(qt(target.string()));
        dialog->FileNameEditChange();
        dialog->OKButtonClick();
    });
    form.PrintButtonClick();
    const std::string text = testfiles::slurp(target);
    // Cuts the text at the table's first heading, leaving just the lines that name the selection.
    EXPECT_EQ(text.substr(0, text.find("Process\t")),
              "Alternative = All alternatives\nEnvironmental flow = [E1] e1\n");
}

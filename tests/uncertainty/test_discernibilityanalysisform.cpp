// The discernibility window offscreen on the hand-solved system with two alternatives: the main
// window's opener with the default controls, runs kept for another tabulation or drawn anew,
// the run-count edit, "Significance" with the runs table, Cancel, an error while tabulating,
// and a screenshot with a user's names.
#include "uncertainty/discernibilityanalysisform.h"

#include "calc/results.h"
#include "calc/trans.h"
#include "model/settings.h"
#include "numerics/random.h"
#include "tests/analysis/installedanalysis.h"
#include "tests/toolkit/scopedhook.h"
#include "tests/uncertainty/sensitivityfixture.h"
#include "toolkit/plot.h"
#include "toolkit/progress.h"
#include "toolkit/scripteduiservices.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"
#include "tests/toolkit/testpictures.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace {

class CancellingProgress : public ProgressReporter {
protected:
    void processmessages() override { requestcancel(); }
};

Rows shown(const StringGrid* grid) { return gridrows(grid->wholetable()); }

class DiscernibilityWindow : public ::testing::Test, public UncertainProject {
protected:
    void SetUp() override
    {
        secondalternative();
        programsettings->viewmode = 2;
        sessionsettings->montecarloruns = 40;
        seedrandom(3);
    }
    std::unique_ptr<TDiscernibilityAnalysisForm> window()
    {
        auto form = std::make_unique<TDiscernibilityAnalysisForm>(nullptr, AnalysisProject::facts);
        EXPECT_FALSE(form->unsolved);
        form->FormClick();
        return form;
    }
    void choose(TDiscernibilityAnalysisForm& form, int tabulate, int dependence)
    {
        form.TabulateComboBox->setCurrentIndex(tabulate);
        form.DependenceComboBox->setCurrentIndex(dependence);
        form.FormClick();
    }
    ScriptedUiServices user;
    ScopedUiServices scope{user};
};

}  // namespace

// Rank, non-parametric, dependent, with significance: the share of runs in which the row
// alternative ranks above the column one; the two shares of a pair add up to 1.
TEST_F(DiscernibilityWindow, TheMainWindowOpensTabTwoAndCalculatesTheSharesOfTheRanks)
{
    const InstalledSensitivity installed;
    bool shown = false;
    Rows rows;
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TDiscernibilityAnalysisForm*>(QApplication::activeModalWidget());
        if (form == nullptr) return;
        shown = true;
        EXPECT_EQ(form->activelevel(), 2);
        EXPECT_EQ(str(form->PageControl->tabText(1)), "&Inventory analysis");
        EXPECT_EQ(form->flow, 1U);
        EXPECT_EQ(str(form->RunsEdit->text()), "40");
        form->CalculateButton->click();
        rows = gridrows(form->InventoryAnalysisStringGrid->griddata());
        form->reject();
    });
    ASSERT_TRUE(runcommandhook(Cmd::discernibility, commandspec(Cmd::discernibility).preset));
    ASSERT_TRUE(shown);
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[0], (Row{"Alternative (Row>column)", "[A1] a1", "[A2] a2"}));
    EXPECT_EQ(rows[1][1], "-");
    const std::string a12 = rows[1][2], a21 = rows[2][1];
    EXPECT_NEAR(std::stof(a12) + std::stof(a21), 1, 1e-6);
    // A share is the number alone, which a spreadsheet reads as a number, or the number, a blank
    // and its stars: never a number with a blank after it and nothing more.
    for (const std::string& cell : {a12, a21}) {
        const std::size_t blank = cell.find(' ');
        if (blank == std::string::npos) continue;
        EXPECT_LT(blank + 1, cell.size()) << cell;
        EXPECT_EQ(cell.find_first_not_of('*', blank + 1), std::string::npos) << cell;
    }
    // The engine's final demand belongs to the alternative the results report as solved.
    EXPECT_EQ(trans->demandalternative, results->solvedalternative);
}

// Opened by the main window, Return calculates (Calculate is the default button): the runs
// refuse the system before drawing, in words, and Print stays disabled. Escape closes.
TEST_F(DiscernibilityWindow, OnASystemOnlyThePseudoInverseSolvesReturnSaysWhyAndPrintStaysDisabled)
{
    secondproducer(*this);
    const InstalledSensitivity installed;
    bool open = false, print = true;
    EXPECT_TRUE(whileshown<TDiscernibilityAnalysisForm>(Cmd::discernibility, [&](TDiscernibilityAnalysisForm& form) {
        presskey(&form, Qt::Key_Return);
        open = form.isVisible();
        print = form.PrintButton->isEnabled();
    }));
    EXPECT_TRUE(open);
    EXPECT_FALSE(print);
    expectoneerror(user, "Monte Carlo runs cannot solve this system: it has more processes than flows (3 process "
                         "columns, 2 flow rows).");
}

// Only the calculation solves: a refresh (tab, item, any choice) opens no progress window.
TEST_F(DiscernibilityWindow, TheRefreshSolvesNothing)
{
    const auto form = window();
    const ProgressCount count;
    form->FormClick();
    form->showpage(form->CharacterisationTabSheet);
    form->FormClick();
    EXPECT_EQ(count.made, 0);
}

TEST_F(DiscernibilityWindow, StoredRunsAreTabulatedAgainUntilTheChoiceOfRunsChanges)
{
    const auto form = window();
    form->CalculateButton->click();
    const float time = results->montecarlotime = -1;   // marks the runs drawn before
    // Another table from the same runs: nothing drawn.
    choose(*form, discernibility::parametric, discernibility::independent);
    EXPECT_EQ(str(form->CalculateButton->text()), "Calculate");
    EXPECT_EQ(form->InventoryAnalysisStringGrid->griddata().Cells[1][2], "");
    form->CalculateButton->click();
    EXPECT_EQ(results->montecarlotime, time);
    EXPECT_NE(form->InventoryAnalysisStringGrid->griddata().Cells[1][2], "");
    EXPECT_TRUE(form->GraphButton->isEnabled());   // table A only

    // "Value" instead of "Rank": new runs.
    form->MethodButtons->button(0)->click();
    EXPECT_FALSE(form->discernibilityruns.stored());
    form->CalculateButton->click();
    EXPECT_NE(results->montecarlotime, time);
}

TEST_F(DiscernibilityWindow, TheRunCountEditStoresACountAboveOneAndAlwaysDiscardsTheRuns)
{
    const auto form = window();
    struct Case {
        const char* typed;
        int count;
        const char* shown;
    };
    for (const Case c : {Case{"1", 40, "1"}, Case{"0", 40, "0"}, Case{"abc", 40, "abc"}, Case{"0050", 50, "50"}}) {
        SCOPED_TRACE(c.typed);
        form->CalculateButton->click();
        ASSERT_TRUE(form->discernibilityruns.stored());
        form->RunsEdit->setText(qt(c.typed));
        form->RunsEditChange();
        EXPECT_EQ(sessionsettings->montecarloruns, c.count);
        EXPECT_EQ(str(form->RunsEdit->text()), c.shown);
        EXPECT_FALSE(form->discernibilityruns.stored());
        EXPECT_TRUE(form->CalculateButton->isEnabled());
    }
}

TEST_F(DiscernibilityWindow, TheRunsTableClearsSignificanceAndShowsBaselinesBeforeCalculate)
{
    const auto form = window();
    form->MethodButtons->button(0)->click();   // "Value"
    choose(*form, discernibility::runs, discernibility::dependent);
    EXPECT_FALSE(form->WithSignificanceTestCheckBox->isChecked());
    EXPECT_FALSE(form->WithSignificanceTestCheckBox->isEnabled());
    EXPECT_EQ(shown(form->InventoryAnalysisStringGrid), (Rows{{"Run", "[A1] a1", "[A2] a2"}, {"Baseline", "4", "4"}}));
    form->CalculateButton->click();
    EXPECT_EQ(form->InventoryAnalysisStringGrid->gridrows(), 42);
    EXPECT_EQ(form->InventoryAnalysisStringGrid->celltext(0, 41), "40");
    choose(*form, discernibility::parametric, discernibility::correlations);
    EXPECT_TRUE(form->WithSignificanceTestCheckBox->isEnabled());
}

TEST_F(DiscernibilityWindow, CancelDrawsNothingAndRunsThatNeverChangeAreTabulated)
{
    const auto form = window();
    {
        const ScopedHook<ProgressFactory> cancelling(setprogressfactory, [] { return std::make_unique<CancellingProgress>(); });
        form->CalculateButton->click();
    }
    EXPECT_FALSE(form->discernibilityruns.stored());
    EXPECT_EQ(str(form->CalculateButton->text()), "Calculate");
    EXPECT_TRUE(form->CalculateButton->isEnabled());
    EXPECT_TRUE(form->PrintButton->isEnabled());
    EXPECT_EQ(form->InventoryAnalysisStringGrid->griddata().Cells[2][1], "");

    // Ranks of the second flow, which neither alternative's runs change (g2 = 1 and 0): each
    // alternative's ranks are the same in every run, certainly not 0 (once the table failed
    // as a whole with "Array has no variation").
    form->flow = 2;
    choose(*form, discernibility::parametric, discernibility::independent);
    form->CalculateButton->click();
    EXPECT_TRUE(user.texts(ScriptedUiServices::Shown::error).empty());
    EXPECT_TRUE(form->discernibilityruns.stored());
    EXPECT_EQ(shown(form->InventoryAnalysisStringGrid), (Rows{{"Parameter", "[A1] a1", "[A2] a2", "Unit"},
                                                              {"Baseline", "", "", "kg"},
                                                              {"Mean", "2", "1", "kg"},
                                                              {"Sd", "0", "0", "kg"},
                                                              {"Variation", "0", "0", "%"},
                                                              {"P-value", "0 ***", "0 ***", "-"}}));
    EXPECT_TRUE(form->CalculateButton->isEnabled());
}

TEST_F(DiscernibilityWindow, ChartOfTableAAndPrintNamesTheItemOnly)
{
    const auto form = window();
    form->MethodButtons->button(0)->click();
    choose(*form, discernibility::parametric, discernibility::independent);
    form->CalculateButton->click();
    std::vector<std::string> charts;
    const ChartWindow before = setchartwindow([&charts](const std::string& caption, const ChartDrawing&) {
        charts.push_back(caption);
    });
    form->griddoubleclick(form->InventoryAnalysisStringGrid, 1, 1);
    setchartwindow(before);
    EXPECT_EQ(charts.size(), 1U);

    const std::string printed = printedtext([&form] { form->PrintButtonClick(); });
    EXPECT_EQ(printed.substr(0, printed.find("Parameter\t")), "Flow = [E1] e1\n");
}

// The loop of determinant 0.055 with a lognormal of GSD^2 1.5 on its 0.9, alternatives of plus
// and minus one unit of G1 (baselines of s1 +-18.18): about 35 % of the runs (numpy: 0.3518)
// cross the singularity and turn both alternatives' scaling factors; the means of the runs came
// out +-5.99 without a word. The window says how many beside the table and prints it.
TEST_F(DiscernibilityWindow, RunsPastASingularityAreSaidBesideTheTableAndPrinted)
{
    tm.setelement(2, 1, -1.05F);
    tm.setelement(1, 2, -0.9F);
    technology.set(2, 1, 0, 0);
    technology.set(1, 2, 4, std::log(1.5F) / 2);
    fm.setelement(2, 2, 0);
    fm.setelement(1, 2, -1);
    sessionsettings->montecarloruns = 2000;
    const auto form = window();
    form->resize(900, 480);
    form->screenshot();   // shown, and so refreshed
    form->showpage(form->ScalingFactorsTabSheet);
    form->MethodButtons->button(0)->click();
    choose(*form, discernibility::parametric, discernibility::independent);
    form->CalculateButton->click();
    const RunStore& runs = form->discernibilityruns.runs;
    ASSERT_EQ(runs.runs(), 2000U);
    std::uint32_t positive = 0;   // of alternative 2, whose baseline is negative
    for (const float s1 : runs.column(2)) positive += s1 > 0 ? 1 : 0;
    EXPECT_EQ(runs.crossedruns(), positive);
    EXPECT_NEAR(static_cast<double>(positive), 704, 64);
    ASSERT_TRUE(form->RunNotesLabel->isVisibleTo(form.get()));
    const std::string said = str(form->RunNotesLabel->text());
    EXPECT_EQ(said.rfind(std::to_string(positive) + " of 2000 runs gave scaling factors of the other sign than the "
                         "baseline's", 0), 0U) << said;

    form->screenshot();   // laid out with the note
    expectinsidewindow(*form);
    EXPECT_TRUE(form->screenshot().save(testpicture("discernibilityrunnotes.png"), "PNG"));

    const std::string printed = printedtext([&form] { form->PrintButtonClick(); });
    EXPECT_EQ(printed.substr(0, printed.find("Parameter\t")),
              "Process = " + str(form->selector(1).combo->currentText()) + "\n" + said + "\n");
    // Another item discards the runs, and what they said.
    form->selector(1).next->click();
    EXPECT_TRUE(form->RunNotesLabel->isHidden());
}

TEST_F(DiscernibilityWindow, WithRealNamesTheComparisonsShowWholeInsideTheWindow)
{
    ItemFactsSource facts;
    realisticnames(in, facts);
    TDiscernibilityAnalysisForm form(nullptr, facts);
    ASSERT_FALSE(form.unsolved);
    form.resize(1100, 480);
    form.screenshot();   // shown, and so refreshed
    form.MethodButtons->button(0)->click();
    choose(form, discernibility::parametric, discernibility::independent);
    form.CalculateButton->click();
    form.screenshot();
    expectwholetables(form);
    expectinsidewindow(form);
    EXPECT_TRUE(form.screenshot().save(testpicture("discernibilityanalysis.png"), "PNG"));
}

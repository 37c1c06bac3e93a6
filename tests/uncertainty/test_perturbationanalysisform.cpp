// The perturbation window offscreen on the hand-solved system: the main window's opener with
// every item "All" (the list of every item, nothing in the matrix), the settings dialog and its Delta,
// the list and the matrix, Cancel, an error while calculating, the chart and Print, and a
// screenshot with a user's names.
#include "uncertainty/perturbationanalysisform.h"

#include "calc/perturbed.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/settings.h"
#include "tests/analysis/installedanalysis.h"
#include "tests/toolkit/scopedhook.h"
#include "tests/uncertainty/sensitivityfixture.h"
#include "toolkit/plot.h"
#include "toolkit/progress.h"
#include "toolkit/scripteduiservices.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"
#include "uncertainty/perturbationanalysissettingsform.h"
#include "tests/toolkit/testpictures.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

class CancellingProgress : public ProgressReporter {
protected:
    // The request comes from inside the running calculation, so cancelling needs no timer or
    // second thread.
    void processmessages() override { requestcancel(); }
};

// Every cell of a grid as shown, also of one that makes its cells when drawn.
Rows shown(const StringGrid* grid) { return gridrows(grid->wholetable()); }

class PerturbationWindow : public ::testing::Test, public AnalysisProject {
protected:
    void SetUp() override { programsettings->viewmode = 2; }
    std::unique_ptr<TPerturbationAnalysisForm> window()
    {
        auto form = std::make_unique<TPerturbationAnalysisForm>(nullptr, AnalysisProject::facts);
        // A fatal ASSERT would not compile here: it returns without a value, and this function
        // returns the form.
        EXPECT_FALSE(form->unsolved);
        // Fields set directly show nothing until FormClick brings the grid and buttons into line
        // with them. Flow 1 instead of "All" also lets the matrix be calculated.
        form->flow = 1;
        form->FormClick();
        return form;
    }
    ScriptedUiServices user;
    // Declared after user, which it refers to, so it is destroyed first.
    ScopedUiServices scope{user};
};

}  // namespace

TEST_F(PerturbationWindow, TheMainWindowOpensEveryItemAllWhichTheListCalculatesAndTheMatrixNot)
{
    const InstalledSensitivity installed;
    bool shown = false;
    // Queued before runcommandhook, which returns once the form is closed; shown stays false if no
    // such form came up, and the last check then fails.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TPerturbationAnalysisForm*>(QApplication::activeModalWidget());
        if (form == nullptr) return;
        shown = true;
        EXPECT_EQ(form->activelevel(), 2);
        EXPECT_EQ(form->alternative, 1U);
        EXPECT_EQ(str(form->selector(2).combo->currentText()), "All environmental flows");
        EXPECT_EQ(form->InventoryAnalysisStringGrid->celltext(0, 0), "Environmental flow");
        ASSERT_TRUE(form->CalculateButton->isEnabled());
        form->CalculateButton->click();
        // The project list names the flow.
        EXPECT_EQ(gridrows(form->InventoryAnalysisStringGrid->wholetable())[1], (Row{"e1", "[P1] p1", "[G1] g1", "-1"}));
        EXPECT_TRUE(form->GraphButton->isEnabled());
        // This inner timer must also be queued first, because SettingsButtonClick waits for the
        // dialog.
        QTimer::singleShot(0, [] {
            if (auto* d = qobject_cast<TPerturbationAnalysisSettingsForm*>(QApplication::activeModalWidget())) d->OKButton->click();
        });
        form->SettingsButtonClick();   // OK in the dialog: Calculate stays on
        EXPECT_TRUE(form->CalculateButton->isEnabled());
        // The matrix sets economic flows against processes, with no place for several
        // environmental flows, so Calculate goes off while "All" is chosen.
        form->settings.matrix = true;
        form->FormClick();
        EXPECT_FALSE(form->CalculateButton->isEnabled());
        // Ends the modal loop, so that runcommandhook can return.
        form->reject();
    });
    ASSERT_TRUE(runcommandhook(Cmd::perturbation, commandspec(Cmd::perturbation).preset));
    EXPECT_TRUE(shown);
}

// The numerical method solves a changed technology matrix for each multiplier: on a system only
// the pseudo-inverse solves, Return (Calculate is the default button) says why before the first
// and leaves Print disabled. The analytical method still lists multipliers. Escape closes.
TEST_F(PerturbationWindow, OnASystemOnlyThePseudoInverseSolvesTheNumericalMethodSaysWhy)
{
    // Gives 3 process columns on 2 flow rows: the matrix is not square and has no ordinary
    // inverse.
    secondproducer(*this);
    const InstalledSensitivity installed;
    // Each flag starts at the opposite of what is expected below, so a callback that never ran
    // fails the test.
    bool open = false, numericalprint = true, analyticalprint = false, analyticalnote = false;
    EXPECT_TRUE(whileshown<TPerturbationAnalysisForm>(Cmd::perturbation, [&](TPerturbationAnalysisForm& form) {
        // Answers the settings dialog with the given method. The timer comes before the click,
        // which does not return until the dialog is closed.
        const auto method = [&form](bool analytical) {
            QTimer::singleShot(0, [analytical] {
                auto* d = qobject_cast<TPerturbationAnalysisSettingsForm*>(QApplication::activeModalWidget());
                ASSERT_NE(d, nullptr);
                (analytical ? d->AnalyticalRadioButton : d->NumericalRadioButton)->click();
                d->OKButton->click();
            });
            QTest::mouseClick(form.SettingsButton, Qt::LeftButton);
        };
        method(false);
        presskey(&form, Qt::Key_Return);   // "Tech.matr." on tab 2
        // The error must leave the window open, and the same window then calculates analytically.
        open = form.isVisible();
        numericalprint = form.PrintButton->isEnabled();
        method(true);
        presskey(&form, Qt::Key_Return);
        analyticalprint = form.PrintButton->isEnabled();
        // Read while the window is shown: in Qt a child of a hidden window is not visible.
        analyticalnote = form.FirstOrderLabel->isVisible();
    }));
    EXPECT_TRUE(open);
    EXPECT_FALSE(numericalprint);
    // One error for two presses of Return: the analytical calculation must add none.
    expectoneerror(user, "The numerical method cannot perturb the technology matrix of this system: it has more "
                         "processes than flows (3 process columns, 2 flow rows).");
    EXPECT_TRUE(analyticalprint);
    EXPECT_TRUE(analyticalnote);   // its technology multipliers follow the normal-inverse formula
}

TEST_F(PerturbationWindow, ListAndMatrixOfTheTechnologyMultipliers)
{
    const auto form = window();
    form->CalculateButton->click();
    // With s = (1, 0.5), g1 = 2 x 1 + 4 x 0.5 = 4. One per cent more on A(1, 1) lowers both
    // scaling factors by one per cent: -1. P1's input of G2 and P2's output of it act through s2
    // alone, which carries 2 of the 4: 0.5 and -0.5. Rows stand by falling size, whatever the
    // sign.
    EXPECT_EQ(shown(form->InventoryAnalysisStringGrid),
              (Rows{{"Process", "Economic flow", "Multiplier"}, {"[P1] p1", "[G1] g1", "-1"}, {"[P1] p1", "[G2] g2", "0.5"},
                    {"[P2] p2", "[G2] g2", "-0.5"}}));
    EXPECT_EQ(str(form->CalculateButton->text()), "Recalculate");
    EXPECT_TRUE(form->GraphButton->isEnabled());

    form->settings.matrix = true;
    form->FormClick();
    // Changing the layout drops the list's figures; the headings stand alone until the next
    // Calculate.
    EXPECT_EQ(shown(form->InventoryAnalysisStringGrid), (Rows{{"", "[P1]", "[P2]"}, {"[G1]", "", ""}, {"[G2]", "", ""}}));
    form->CalculateButton->click();
    // The same multipliers by position; P2 has no G1, and that cell stays empty instead of showing
    // 0.
    EXPECT_EQ(shown(form->InventoryAnalysisStringGrid), (Rows{{"", "[P1]", "[P2]"}, {"[G1]", "-1", ""}, {"[G2]", "0.5", "-0.5"}}));

    // The intervention matrix: g1 = 2 s1 + 4 s2, so B(1, 1) and B(1, 2) carry 0.5 each.
    form->settings.matrix = false;
    form->tabulatebuttons(2)->button(1)->click();
    form->CalculateButton->click();
    // B(1, 1) contributes 2 x 1 and B(1, 2) 4 x 0.5, each 2 of the 4.
    EXPECT_EQ(shown(form->InventoryAnalysisStringGrid),
              (Rows{{"Process", "Environmental flow", "Multiplier"}, {"[P1] p1", "[E1] e1", "0.5"}, {"[P2] p2", "[E1] e1", "0.5"}}));
}

// The index combo's key searches the categories ("c1" for 'c') and sets the category that tabs
// 3 and 4 show.
TEST_F(PerturbationWindow, AKeyInTheIndexComboChoosesACategory)
{
    const auto form = window();
    form->showpage(form->WeightingTabSheet);
    // Starting from 0 makes the key's effect visible, since the expected category is 1.
    form->category = 0;
    form->FormClick();
    form->ComboBoxKeyPress(5, 'c');
    EXPECT_EQ(form->category, 1U);
    form->ComboBoxKeyPress(5, 'x');   // nothing begins with it: the category stays
    EXPECT_EQ(form->category, 1U);
}

TEST_F(PerturbationWindow, SettingsAcceptADeltaOtherThanZeroAboveMinusOne)
{
    const auto form = window();
    std::vector<bool> ok;
    QTimer::singleShot(0, [&ok] {
        auto* dialog = qobject_cast<TPerturbationAnalysisSettingsForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->NumericalRadioButton->isChecked());   // the window's method: analytical
        EXPECT_FALSE(dialog->DeltaEdit->isEnabled());
        dialog->NumericalRadioButton->click();
        EXPECT_TRUE(dialog->DeltaEdit->isEnabled());
        // A delta of 0 changes nothing and cannot be divided by, and -1 would multiply the
        // coefficient by 0. The valid text comes last: a click on a disabled OK does nothing, and
        // the dialog would stay open.
        for (const char* text : {"0", "-1", "abc", "0.01"}) {
            dialog->DeltaEdit->setText(qt(text));
            ok.push_back(dialog->OKButton->isEnabled());
        }
        dialog->SuppressSpinEdit->setValue(0);
        dialog->OKButton->click();
    });
    form->SettingsButton->click();
    EXPECT_EQ(ok, (std::vector<bool>{false, false, false, true}));
    EXPECT_FALSE(form->settings.analytical);
    EXPECT_FLOAT_EQ(form->settings.delta, 0.01F);
    EXPECT_EQ(form->settings.suppress, 0);

    form->CalculateButton->click();
    // The numerical multiplier is the relative change of g1 divided by delta. A(1, 1) = 1.01 gives
    // g1 = 4 / 1.01 = 3.9604, so -0.0099 / 0.01 = -0.99; A(2, 2) = 1.01 gives 2 + 2 / 1.01 =
    // 3.9802, so -0.495. The response to A(2, 1) is linear and keeps its 0.5. P2's G1 is 0 and
    // stays 0 when multiplied, hence the last row.
    EXPECT_EQ(shown(form->InventoryAnalysisStringGrid),
              (Rows{{"Process", "Economic flow", "Multiplier"}, {"[P1] p1", "[G1] g1", "-0.99"}, {"[P1] p1", "[G2] g2", "0.5"},
                    {"[P2] p2", "[G2] g2", "-0.495"}, {"[P2] p2", "[G1] g1", "0"}}));
}

TEST_F(PerturbationWindow, CancelLeavesTheHeadingAndCalculate)
{
    const auto form = window();
    form->settings.analytical = false;
    {
        const ScopedHook<ProgressFactory> cancelling(setprogressfactory, [] { return std::make_unique<CancellingProgress>(); });
        form->CalculateButton->click();
    }
    // No multipliers from the cancelled calculation may show, and the button must not read
    // "Recalculate", since no result stands.
    EXPECT_EQ(shown(form->InventoryAnalysisStringGrid), (Rows{{"Process", "Economic flow", "Multiplier"}}));
    EXPECT_EQ(str(form->CalculateButton->text()), "Calculate");
    EXPECT_TRUE(form->CalculateButton->isEnabled());
    EXPECT_FALSE(form->PrintButton->isEnabled());
    EXPECT_FALSE(form->GraphButton->isEnabled());
}

// The numerical calculation fails as it starts: no perturbed copy of the system stays behind.
TEST_F(PerturbationWindow, AnErrorWhileCalculatingFreesTheProgressWindowAndLeavesCalculate)
{
    const auto form = window();
    form->settings.analytical = false;
    // Declared outside the block because the hook's factory holds a reference to it, and it is
    // read after the hook is gone.
    int alive = 0;
    {
        const ScopedHook<ProgressFactory> failing(setprogressfactory, [&alive] {
            return std::make_unique<FailingProgress>(alive, [] { return true; });
        });
        form->CalculateButton->click();
    }
    // The exception must end as a message to the user within the click; Qt does not support
    // exceptions thrown through its signal handling.
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::error), std::vector<std::string>{"Invalid element in array"});
    EXPECT_EQ(alive, 0);
    // These pointers are global, so one left set would outlast this window and be met by the next
    // calculation.
    EXPECT_EQ(progressform, nullptr);
    EXPECT_EQ(perturbedtrans, nullptr);
    EXPECT_EQ(perturbedresults, nullptr);
    EXPECT_EQ(shown(form->InventoryAnalysisStringGrid), (Rows{{"Process", "Economic flow", "Multiplier"}}));
    EXPECT_EQ(str(form->CalculateButton->text()), "Calculate");
    EXPECT_TRUE(form->CalculateButton->isEnabled());
    EXPECT_FALSE(form->PrintButton->isEnabled());
}

TEST_F(PerturbationWindow, ChartAndPrintOfTheList)
{
    const auto form = window();
    form->CalculateButton->click();
    std::vector<std::string> charts;
    // Records captions in place of opening a chart window. The recorder refers to the local
    // charts, so the previous one is put back before the test ends.
    const ChartWindow before = setchartwindow([&charts](const std::string& caption, const ChartDrawing&) {
        charts.push_back(caption);
    });
    form->griddoubleclick(form->InventoryAnalysisStringGrid, 0, 1);
    setchartwindow(before);
    EXPECT_EQ(charts, std::vector<std::string>{"Perturbation analysis"});

    const std::string printed = printedtext([&form] { form->PrintButtonClick(); });
    // What precedes the table's heading row: the choices the figures hold for, one to a line.
    EXPECT_EQ(printed.substr(0, printed.find("Process\t")), "Alternative = [A1] a1\nFlow = [E1] e1\n");
}

TEST_F(PerturbationWindow, WithRealNamesTheMultipliersShowWholeInsideTheWindow)
{
    // Hides the fixture's facts with one holding the long names, and is declared before the form
    // so that it outlives it.
    ItemFactsSource facts;
    realisticnames(in, facts);
    TPerturbationAnalysisForm form(nullptr, facts);
    ASSERT_FALSE(form.unsolved);
    // A fixed size keeps the checks of what fits independent of the form's default size.
    form.resize(1000, 520);
    form.flow = 1;
    form.screenshot();   // shown, and so refreshed
    form.CalculateButton->click();
    // Drawn again so that the checks below measure the grid with its multipliers.
    form.screenshot();
    expectwholetables(form);
    expectinsidewindow(form);
    EXPECT_TRUE(form.screenshot().save(testpicture("perturbationanalysis.png"), "PNG"));
}

// The key issue window offscreen on the hand-solved system: the main window's opener, the
// table with its pie and Print, Calculate on a system that can no longer be solved, an error
// while calculating, a normalisation value of 0, and a screenshot with a user's names.
#include "uncertainty/keyissueanalysisform.h"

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
#include "tests/toolkit/testpictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

class CancellingProgress : public ProgressReporter {
protected:
    void processmessages() override { requestcancel(); }
};

class KeyIssueWindow : public ::testing::Test, public UncertainProject {
protected:
    void SetUp() override { programsettings->viewmode = 2; }
    std::unique_ptr<TKeyIssueAnalysisForm> window()
    {
        auto form = std::make_unique<TKeyIssueAnalysisForm>(nullptr, AnalysisProject::facts);
        EXPECT_FALSE(form->unsolved);
        form->alternative = 1;
        form->FormClick();
        return form;
    }
    ScriptedUiServices user;
    ScopedUiServices scope{user};
};

}  // namespace

// The key issues are first-order figures: on a system that only the pseudo-inverse solves they
// follow a formula its solution does not, and the window says so under the table once it is
// calculated, and Print under its heading; on the hand-solved system it says nothing.
TEST_F(KeyIssueWindow, OnASystemOnlyThePseudoInverseSolvesTheTableSaysWhatItsFiguresAre)
{
    for (const bool pseudo : {false, true}) {
        SCOPED_TRACE(pseudo);
        if (pseudo) secondproducer(*this);
        trans->reset();
        const auto form = window();
        EXPECT_FALSE(form->FirstOrderLabel->isVisibleTo(form.get()));
        form->CalculateButton->click();
        EXPECT_EQ(form->FirstOrderLabel->isVisibleTo(form.get()), pseudo);
        EXPECT_EQ(str(form->FirstOrderLabel->text()).empty(), !pseudo);
        form->FormClick();
        EXPECT_FALSE(form->FirstOrderLabel->isVisibleTo(form.get()));
    }
}

TEST_F(KeyIssueWindow, TheMainWindowOpensTabTwoOnTheFirstItemsAndCalculateFillsTheTable)
{
    const InstalledSensitivity installed;
    bool shown = false;
    Rows rows;
    bool graph = false;
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TKeyIssueAnalysisForm*>(QApplication::activeModalWidget());
        if (form == nullptr) return;
        shown = true;
        EXPECT_EQ(form->activelevel(), 2);
        EXPECT_EQ(form->alternative, 1U);
        EXPECT_EQ(form->flow, 1U);
        EXPECT_FALSE(form->GraphButton->isEnabled());
        form->CalculateButton->click();
        rows = gridrows(form->InventoryAnalysisStringGrid->griddata());
        graph = form->GraphButton->isEnabled();
        EXPECT_EQ(str(form->CalculateButton->text()), "Recalculate");
        form->reject();
    });
    ASSERT_TRUE(runcommandhook(Cmd::keyissue, commandspec(Cmd::keyissue).preset));
    ASSERT_TRUE(shown);
    EXPECT_EQ(rows.size(), 5U);
    EXPECT_EQ(rows[1], (Row{"e1", "[P2] p2", "0.16", "67"}));   // the project list names the flow
    EXPECT_TRUE(graph);
}

// The item combos have no key-press jump: a typed key neither chooses "e2" nor refreshes away
// the table; the alternative combo's key refreshes as in every window.
// Calculate is the default button and Close the cancel button.
TEST_F(KeyIssueWindow, ReturnCalculatesAndEscapeCloses)
{
    const InstalledSensitivity installed;
    bool open = false, print = false;
    EXPECT_TRUE(whileshown<TKeyIssueAnalysisForm>(Cmd::keyissue, [&](TKeyIssueAnalysisForm& form) {
        presskey(&form, Qt::Key_Return);
        open = form.isVisible();
        print = form.PrintButton->isEnabled();
    }));
    EXPECT_TRUE(open);
    EXPECT_TRUE(print);   // the table calculated
}

TEST_F(KeyIssueWindow, AKeyInAnItemComboDoesNothing)
{
    const auto form = window();
    form->CalculateButton->click();
    form->ComboBoxKeyPress(2, 'e');
    EXPECT_EQ(form->flow, 1U);
    EXPECT_EQ(str(form->CalculateButton->text()), "Recalculate");
    form->ComboBoxKeyPress(0, 'x');
    EXPECT_EQ(str(form->CalculateButton->text()), "Calculate");
}

TEST_F(KeyIssueWindow, PieAndPrintOfTheTable)
{
    const auto form = window();
    form->CalculateButton->click();
    std::vector<std::string> charts;
    const ChartWindow before = setchartwindow([&charts](const std::string& caption, const ChartDrawing&) {
        charts.push_back(caption);
    });
    form->GraphButtonClick();
    setchartwindow(before);
    EXPECT_EQ(charts, std::vector<std::string>{"Key issue analysis"});

    const std::string printed = printedtext([&form] { form->PrintButtonClick(); });
    EXPECT_EQ(printed.substr(0, printed.find("Flow\t")), "Alternative = [A1] a1\nFlow = [E1] e1\n");
}

TEST_F(KeyIssueWindow, CancelOrASystemThatCannotBeSolvedAtCalculateLeaveCalculate)
{
    const auto form = window();
    {
        const ScopedHook<ProgressFactory> cancelling(setprogressfactory, [] { return std::make_unique<CancellingProgress>(); });
        form->CalculateButton->click();
    }
    EXPECT_EQ(str(form->CalculateButton->text()), "Calculate");
    EXPECT_TRUE(form->CalculateButton->isEnabled());
    EXPECT_FALSE(form->PrintButton->isEnabled());
    EXPECT_EQ(form->InventoryAnalysisStringGrid->griddata().RowCount(), 1);

    // The data change under the open window (G1 loses its producer): Calculate's solve fails.
    tm.setelement(1, 1, 0);
    trans->reset();
    user.answerbutton(DialogButton::cancel);
    form->CalculateButtonClick();
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::question),
              std::vector<std::string>{"Could not solve inventory. What keeps it from being solved:\n"
                                       "* the system has 2 economic flows and 1 process (1 and 1 with an entry): a "
                                       "normal inverse needs as many of each\n"
                                       "* flows without an entry in the system: economic flow [G1] g1\n"
                                       "Give diagnosis?"});
    EXPECT_EQ(str(form->CalculateButton->text()), "Calculate");
    EXPECT_TRUE(form->CalculateButton->isEnabled());
    EXPECT_EQ(form->InventoryAnalysisStringGrid->griddata().RowCount(), 1);
}

// The calculation fails once the variances are built.
TEST_F(KeyIssueWindow, AnErrorWhileCalculatingFreesTheProgressWindowAndLeavesCalculate)
{
    const auto form = window();
    int alive = 0;
    {
        const ScopedHook<ProgressFactory> failing(setprogressfactory, [&alive] {
            return std::make_unique<FailingProgress>(alive, [] { return trans->characterisationvariancebuilt ? true : false; });
        });
        form->CalculateButton->click();
    }
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::error), std::vector<std::string>{"Invalid element in array"});
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(progressform, nullptr);
    EXPECT_EQ(str(form->CalculateButton->text()), "Calculate");
    EXPECT_TRUE(form->CalculateButton->isEnabled());
    EXPECT_FALSE(form->PrintButton->isEnabled());
}

TEST_F(KeyIssueWindow, TabFourWithANormalisationValueOfZeroCannotCalculate)
{
    in.familytotals = {0};
    const auto form = window();
    form->showpage(form->NormalisationTabSheet);
    form->FormClick();
    EXPECT_FALSE(form->CalculateButton->isEnabled());
    form->showpage(form->CharacterisationTabSheet);
    form->FormClick();
    EXPECT_TRUE(form->CalculateButton->isEnabled());
}

TEST_F(KeyIssueWindow, WithRealNamesTheKeyIssuesShowWholeInsideTheWindow)
{
    ItemFactsSource facts;
    realisticnames(in, facts);
    TKeyIssueAnalysisForm form(nullptr, facts);
    ASSERT_FALSE(form.unsolved);
    form.resize(1000, 520);
    form.alternative = 1;
    form.screenshot();   // shown, and so refreshed
    form.CalculateButton->click();
    form.screenshot();
    expectwholetables(form);
    expectinsidewindow(form);
    EXPECT_TRUE(form.screenshot().save(testpicture("keyissueanalysis.png"), "PNG"));
}

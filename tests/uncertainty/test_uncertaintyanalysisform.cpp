// The uncertainty analysis window offscreen on the hand-solved system: both openers, stored runs
// kept and tabulated again or discarded, the settings dialog, Cancel, first order with the
// diagnosis offer, Print of the Matrices tab, and screenshots on the example project.
#include "uncertainty/uncertaintyanalysisform.h"

#include "calc/hooks.h"
#include "calc/projectinput.h"
#include "calc/results.h"
#include "calc/trans.h"
#include "model/flows.h"
#include "model/projectreader.h"
#include "model/status.h"
#include "numerics/random.h"
#include "shell/commands.h"
#include "tests/toolkit/scopedhook.h"
#include "tests/toolkit/tempfolder.h"
#include "tests/uncertainty/sensitivityfixture.h"
#include "toolkit/outputform.h"
#include "toolkit/plot.h"
#include "toolkit/progress.h"
#include "toolkit/scripteduiservices.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"
#include "uncertainty/uncertaintyanalysissettingsform.h"
#include "tests/toolkit/testpictures.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

namespace fs = std::filesystem;

// What a test reads of the window while it is shown modally, before closing it.
struct Seen {
    bool shown = false;
    int level = 0;
    std::uint32_t alternative = 99;
    std::string flowentry;
    bool alternativelocked = false;
    bool nextalternative = true;
    bool previousalternative = true;
    bool calculate = false;
    std::vector<bool> visible;   // tabs 1 to 5, then Matrices
    Rows rows;
};

void readwhenshown(Seen& seen, const std::function<void(TUncertaintyAnalysisForm&)>& more = {})
{
    QTimer::singleShot(0, [&seen, more] {
        auto* form = qobject_cast<TUncertaintyAnalysisForm*>(QApplication::activeModalWidget());
        if (form == nullptr) return;
        seen.shown = true;
        seen.level = form->activelevel();
        seen.alternative = form->alternative;
        seen.flowentry = str(form->selector(2).combo->currentText());
        seen.alternativelocked = !form->AlternativeComboBox->isEnabled();
        seen.nextalternative = form->NextAlternativeButton->isEnabled();
        seen.previousalternative = form->PreviousAlternativeButton->isEnabled();
        seen.calculate = form->CalculateButton->isEnabled();
        for (int level = 1; level <= 5; ++level) seen.visible.push_back(form->pagevisible(form->levelpage(level)));
        seen.visible.push_back(form->pagevisible(form->MatricesTabSheet));
        seen.rows = gridrows(form->InventoryAnalysisStringGrid->griddata());
        if (more) more(*form);
        form->reject();
    });
}

// The window's openers installed for one test; the hooks before come back afterwards.
class InstalledUncertainty {
public:
    InstalledUncertainty() : m_results(setresultwindowhooks({})), m_command(setcommandhook(Cmd::uncertainty, {}))
    {
        setresultwindowhooks(m_results);
        installuncertaintywindows();
    }
    ~InstalledUncertainty()
    {
        setresultwindowhooks(m_results);
        setcommandhook(Cmd::uncertainty, m_command);
    }
    InstalledUncertainty(const InstalledUncertainty&) = delete;
    InstalledUncertainty& operator=(const InstalledUncertainty&) = delete;

private:
    ResultWindowHooks m_results;
    CommandHook m_command;
};

class CancellingProgress : public ProgressReporter {
protected:
    void processmessages() override { requestcancel(); }
};

// Answers the settings dialog when it shows: `fill` sets its controls, then OK (when enabled).
void answersettings(const std::function<void(TUncertaintyAnalysisSettingsForm&)>& fill, bool* okenabled = nullptr)
{
    QTimer::singleShot(0, [fill, okenabled] {
        auto* dialog = qobject_cast<TUncertaintyAnalysisSettingsForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        fill(*dialog);
        if (okenabled != nullptr) *okenabled = dialog->OKButton->isEnabled();
        if (dialog->OKButton->isEnabled())
            dialog->OKButton->click();
        else
            dialog->CancelButton->click();
    });
}

class UncertaintyWindow : public ::testing::Test, public UncertainProject {
protected:
    void SetUp() override
    {
        secondalternative();
        programsettings->viewmode = 2;
        sessionsettings->montecarloruns = 100;
        for (std::int32_t e = 1; e <= 2; ++e) {
            environmentalflows->insertitem(e);
            environmentalflows->items[static_cast<std::size_t>(e - 1)].name = "e" + std::to_string(e);
        }
    }
    std::unique_ptr<TUncertaintyAnalysisForm> window(std::uint32_t alternative = 1)
    {
        auto form = std::make_unique<TUncertaintyAnalysisForm>(nullptr, AnalysisProject::facts);
        EXPECT_FALSE(form->unsolved);
        form->alternative = alternative;
        form->FormClick();
        return form;
    }
    static Row statistics(const TUncertaintyAnalysisForm& form, int row)
    {
        return gridrow(form.InventoryAnalysisStringGrid->griddata(), row);
    }
    // What Print writes to a tab-delimited file, through the output dialog as the user fills it.
    static std::string printedtext(TUncertaintyAnalysisForm& form)
    {
        testfiles::TempFolder dir;
        const fs::path target = dir.path / "print.txt";
        status->outputfilename = target.string();
        status->outputappend = false;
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
        return testfiles::slurp(target);
    }
    ScriptedUiServices user;
    ScopedUiServices scope{user};
};

}  // namespace

TEST_F(UncertaintyWindow, TheMainWindowOpensTheCurrentAlternativeOnTabTwoForEveryFlow)
{
    const InstalledUncertainty installed;
    Seen seen;
    Seen all;
    readwhenshown(seen, [&all](TUncertaintyAnalysisForm& form) {
        form.alternative = 0;   // "All alternatives" with "All environmental flows": nothing to tabulate
        form.FormClick();
        all.calculate = form.CalculateButton->isEnabled();
        all.rows = gridrows(form.InventoryAnalysisStringGrid->griddata());
    });
    ASSERT_TRUE(runcommandhook(Cmd::uncertainty, commandspec(Cmd::uncertainty).preset));
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.level, 2);
    EXPECT_EQ(seen.alternative, 1U);
    EXPECT_EQ(seen.flowentry, "All environmental flows");
    EXPECT_TRUE(seen.calculate);
    ASSERT_EQ(seen.rows.size(), 3U);
    EXPECT_EQ(seen.rows[0][3], "Mean");
    EXPECT_EQ(seen.rows[1][2], "4");   // the baseline before any calculation
    EXPECT_EQ(seen.rows[1][3], "");
    EXPECT_FALSE(all.calculate);
    EXPECT_EQ(all.rows, (Rows{{""}}));
}

TEST_F(UncertaintyWindow, AResultWindowOpensItsPageWithTheAlternativeFixed)
{
    const InstalledUncertainty installed;
    struct Case {
        int viewmode;
        int level;
        std::vector<bool> visible;   // with details tab 1 and the Matrices tab come back
        std::vector<bool> toggled;   // after Details
    };
    const Case cases[] = {{2, 2, {true, true, false, false, false, true}, {false, true, false, false, false, false}},
                          {0, 2, {false, true, false, false, false, false}, {true, true, false, false, false, true}},
                          {0, 1, {true, false, false, false, false, false}, {true, false, false, false, false, true}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewmode);
        programsettings->viewmode = c.viewmode;
        Seen seen;
        std::vector<bool> toggled;
        readwhenshown(seen, [&toggled](TUncertaintyAnalysisForm& form) {
            form.DetailsButton->click();
            for (int level = 1; level <= 5; ++level) toggled.push_back(form.pagevisible(form.levelpage(level)));
            toggled.push_back(form.pagevisible(form.MatricesTabSheet));
        });
        openuncertaintyanalysis(c.level, 2);
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.level, c.level);
        EXPECT_EQ(seen.alternative, 2U);
        EXPECT_TRUE(seen.alternativelocked);
        EXPECT_FALSE(seen.nextalternative);   // the lock holds over the range rule
        EXPECT_FALSE(seen.previousalternative);
        if (c.level == 2) {
            EXPECT_EQ(seen.flowentry, "All environmental flows");
        }
        EXPECT_EQ(seen.visible, c.visible);
        EXPECT_EQ(toggled, c.toggled);
    }
}

TEST_F(UncertaintyWindow, StoredRunsAreTabulatedAgainOnTheirTabWithoutNewDraws)
{
    const auto form = window();
    seedrandom(5);
    form->CalculateButton->click();
    EXPECT_EQ(form->uncertaintyrunslevel(), 2);
    ASSERT_EQ(form->uncertaintyruns.runs(), 100U);
    EXPECT_EQ(str(form->CalculateButton->text()), "Recalculate");
    EXPECT_TRUE(form->GraphButton->isEnabled());
    const Row first = statistics(*form, 1);
    EXPECT_NE(first[3], "");
    EXPECT_EQ(statistics(*form, 2)[3], "1");   // e2 has no spread: every run is its baseline
    const float run = form->uncertaintyruns.value(1, 1);

    form->showpage(form->CharacterisationTabSheet);
    form->FormClick();
    EXPECT_EQ(str(form->CalculateButton->text()), "Calculate");
    EXPECT_EQ(gridrow(form->CharacterisationStringGrid->griddata(), 1)[3], "");   // headings and baselines only
    form->showpage(form->InventoryAnalysisTabSheet);
    form->FormClick();
    EXPECT_EQ(statistics(*form, 1), first);
    EXPECT_EQ(form->uncertaintyruns.value(1, 1), run);
    EXPECT_EQ(str(form->CalculateButton->text()), "Recalculate");
    form->flow = 1;   // one flow of the same alternative: the runs hold it already
    form->FormClick();
    EXPECT_EQ(statistics(*form, 2), (Row{"mean", first[3], "kg"}));
    EXPECT_EQ(form->uncertaintyruns.value(1, 1), run);

    form->alternative = 2;   // another alternative: the runs go
    form->FormClick();
    EXPECT_EQ(form->uncertaintyrunslevel(), 0);
    EXPECT_EQ(statistics(*form, 1)[3], "");
}

TEST_F(UncertaintyWindow, SettingsChangeTheFormOfTheStoredRunsOrDiscardThemWithANewRunCount)
{
    const auto form = window();
    form->flow = 0;
    form->FormClick();
    form->CalculateButton->click();
    ASSERT_EQ(form->uncertaintyrunslevel(), 2);

    answersettings([](TUncertaintyAnalysisSettingsForm& d) { d.SamplingResultsComboBox->setCurrentIndex(1); });
    form->SettingsButton->click();
    EXPECT_EQ(form->samplingresultsmode, 1);
    EXPECT_EQ(statistics(*form, 0)[3], "Median");
    EXPECT_NE(statistics(*form, 1)[3], "");   // the same runs, non-parametric

    bool ok = true;
    answersettings([](TUncertaintyAnalysisSettingsForm& d) { d.RunsEdit->setText("1"); }, &ok);
    form->SettingsButton->click();
    EXPECT_FALSE(ok);   // one run has no spread: refused
    EXPECT_EQ(sessionsettings->montecarloruns, 100);
    EXPECT_EQ(form->uncertaintyrunslevel(), 2);

    answersettings([](TUncertaintyAnalysisSettingsForm& d) { d.RunsEdit->setText("50"); });
    form->SettingsButton->click();
    EXPECT_EQ(sessionsettings->montecarloruns, 50);
    EXPECT_EQ(form->uncertaintyrunslevel(), 0);
    EXPECT_EQ(statistics(*form, 1)[3], "");
    form->CalculateButton->click();
    EXPECT_EQ(form->uncertaintyruns.runs(), 50U);
}

// Cancel leaves headings and baselines, also where a calculation before filled the table: its
// figures, which the cancelled one was to replace, go (they stayed on screen unmarked, Graph
// drew them, and the caption read "Recalculate"). The same for first order and for the
// Matrices tab.
TEST_F(UncertaintyWindow, CancelLeavesHeadingsBaselinesAndCalculate)
{
    const auto form = window();
    const Row empty = {"[E1]", "e1", "4", "", "", "", "", "", "", "", "", "kg"};
    for (const bool sampling : {true, false}) {
        SCOPED_TRACE(sampling ? "Monte Carlo" : "first order");
        form->uncertaintysampling = sampling;
        for (const bool before : {false, true}) {
            SCOPED_TRACE(before ? "after a calculation" : "first");
            if (before) {
                form->CalculateButton->click();
                ASSERT_NE(statistics(*form, 1)[3], "");
                ASSERT_EQ(str(form->CalculateButton->text()), "Recalculate");
            }
            const ScopedHook<ProgressFactory> cancelling(setprogressfactory,
                                                         [] { return std::make_unique<CancellingProgress>(); });
            form->CalculateButton->click();
            EXPECT_EQ(form->uncertaintyrunslevel(), 0);
            EXPECT_EQ(statistics(*form, 1), empty);
            EXPECT_EQ(str(form->CalculateButton->text()), "Calculate");
            EXPECT_TRUE(form->CalculateButton->isEnabled());
            EXPECT_TRUE(form->PrintButton->isEnabled());
            EXPECT_FALSE(form->GraphButton->isEnabled());
        }
    }
    form->uncertaintysampling = true;
    form->showpage(form->MatricesTabSheet);
    form->FormClick();
    form->ValuesComboBox->setCurrentIndex(1);   // "Mean"
    form->CalculateButton->click();
    ASSERT_EQ(form->MatricesStringGrid->celltext(1, 1), "1");
    {
        const ScopedHook<ProgressFactory> cancelling(setprogressfactory, [] { return std::make_unique<CancellingProgress>(); });
        form->CalculateButton->click();
    }
    EXPECT_EQ(form->MatricesStringGrid->celltext(1, 1), "");
    EXPECT_EQ(str(form->CalculateButton->text()), "Calculate");
}

// P3 makes G1 too: A = [[1, 0, 1], [-0.5, 1, 0]]. The pseudo-inverse of A as built gives the
// least-norm solution s = (4, 2, 5) / 9, so g1 = 2 x 4/9 + 4 x 2/9 = 1.78 (numpy). Its first-order
// figures follow the normal-inverse formula, and the window says so under the table.
TEST_F(UncertaintyWindow, OnASystemOnlyThePseudoInverseSolvesReturnSaysWhyAndPrintStaysDisabled)
{
    secondproducer(*this);
    const InstalledUncertainty installed;
    bool refusedopen = false, refusedprint = true, focusoncalculate = false, firstorderprint = false;
    bool notebefore = true, noteafter = false;
    std::string note;
    Row firstorder;
    EXPECT_TRUE(whileshown<TUncertaintyAnalysisForm>(Cmd::uncertainty, [&](TUncertaintyAnalysisForm& form) {
        presskey(&form, Qt::Key_Return);   // Calculate, the default button: refused before any draw
        refusedopen = form.isVisible();
        refusedprint = form.PrintButton->isEnabled();

        answersettings([](TUncertaintyAnalysisSettingsForm& d) { d.AnalyticalRadioButton->setChecked(true); });
        QTest::mouseClick(form.SettingsButton, Qt::LeftButton);
        focusoncalculate = form.focusWidget() == form.CalculateButton;
        notebefore = form.FirstOrderLabel->isVisible();
        presskey(&form, Qt::Key_Return);   // first order works on the pseudo-inverse
        firstorder = gridrow(form.InventoryAnalysisStringGrid->griddata(), 1);
        firstorderprint = form.PrintButton->isEnabled();
        noteafter = form.FirstOrderLabel->isVisible();
        note = str(form.FirstOrderLabel->text());
    }));
    EXPECT_TRUE(refusedopen);
    EXPECT_FALSE(refusedprint);
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::error),
              std::vector<std::string>{"Monte Carlo runs cannot solve this system: it has more processes than flows (3 "
                                       "process columns, 2 flow rows). Only the pseudo-inverse solves such a system, but "
                                       "every run solves its changed system with the normal inverse, which needs one process "
                                       "for each flow. Allocate the multi-functional processes and leave one process for "
                                       "each flow. The analytical method of the uncertainty analysis gives first-order "
                                       "figures of the normal-inverse formula, which may be wrong for such a system."});
    EXPECT_TRUE(focusoncalculate);
    ASSERT_GE(firstorder.size(), 4U);
    // The baseline is the least-norm answer of A with its columns rescaled by the powers of two
    // near 1 over their norms (1.12, 1 and 1), D = I: s = (4/9, 2/9, 5/9), so g1 = 2 s1 + 4 s2
    // = 16/9. The first-order mean is the baseline.
    EXPECT_EQ(firstorder[2], "1.78");
    EXPECT_EQ(firstorder[3], "1.78");
    EXPECT_TRUE(firstorderprint);
    EXPECT_FALSE(notebefore);
    EXPECT_TRUE(noteafter);
    EXPECT_EQ(note, "These are first-order figures of the normal-inverse formula. This system is solved by the "
                    "pseudo-inverse, for which they may be wrong.");
}

TEST_F(UncertaintyWindow, RunsWithoutSolutionAreCountedBesideTheTable)
{
    technology.set(1, 1, 9, 0.1F);   // an unknown distribution code draws 0: every draw is singular
    const auto form = window();
    form->CalculateButton->click();
    EXPECT_TRUE(form->LeftOutLabel->isVisibleTo(form.get()));
    EXPECT_EQ(str(form->LeftOutLabel->text()), "100 of 100 runs left out: their sampled system has no solution");
    EXPECT_EQ(statistics(*form, 1)[3], "undefined");
    form->alternative = 2;
    form->FormClick();
    EXPECT_FALSE(form->LeftOutLabel->isVisibleTo(form.get()));
}

// The loop A = [[1, -0.9], [-1.05, 1]] with a lognormal of GSD^2 1.5 on its 0.9: about a third of
// the draws lie past the singularity at 1 / 1.05 (test_propagation counts them). Beside the table
// the window says how many, and Print writes it above the table.
TEST_F(UncertaintyWindow, RunsPastASingularityAreSaidBesideTheTableAndPrinted)
{
    tm.setelement(2, 1, -1.05F);
    tm.setelement(1, 2, -0.9F);
    technology.set(2, 1, 0, 0);
    technology.set(1, 2, 4, std::log(1.5F) / 2);
    const auto form = window();
    form->CalculateButton->click();
    ASSERT_TRUE(form->LeftOutLabel->isVisibleTo(form.get()));
    const std::string said = str(form->LeftOutLabel->text());
    EXPECT_NE(said.find(" of 100 runs gave scaling factors of the other sign than the baseline's"), std::string::npos) << said;

    const std::string text = printedtext(*form);
    EXPECT_EQ(text.substr(0, text.find('\t')), "Alternative = [A1] a1\n" + said + "\nLabel") << text;
}

TEST_F(UncertaintyWindow, FirstOrderTabulatesTheVarianceAndOffersTheDiagnosisWhenTheSolveFails)
{
    const auto form = window();
    form->uncertaintysampling = false;
    form->FormClick();
    form->CalculateButton->click();
    EXPECT_EQ(statistics(*form, 1), (Row{"[E1]", "e1", "4", "4", "undefined", "0.49", "undefined", "0.24", "undefined",
                                         "12.2", "", "kg"}));
    EXPECT_EQ(form->uncertaintyrunslevel(), 0);   // nothing kept: a refresh shows baselines again
    form->ComboBoxKeyPress(0, 'a');   // a key in the alternative combo does nothing
    EXPECT_EQ(statistics(*form, 1)[7], "0.24");

    // The data change under the open window (G1 loses its producer); its next solve fails.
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
    EXPECT_TRUE(form->CalculateButton->isEnabled());
}

// Every tab shows its first-order results. Tab 1: var(s2) = s1^2 0.05^2; tab 3: h1 = g1 + 25 g2
// with g2 = s1 fixed, 0.24 as g1; tabs 4 and 5: h1 / 10, so 0.24 / 100.
TEST_F(UncertaintyWindow, FirstOrderFillsEveryTabInTheLayoutOfTheSampledTables)
{
    const auto form = window();
    form->uncertaintysampling = false;
    struct Case {
        int level;
        int row;
        const char* variance;
    };
    for (const Case c : {Case{1, 2, "0.0025"}, Case{3, 1, "0.24"}, Case{4, 1, "0.0024"}, Case{5, 1, "0.0024"}}) {
        SCOPED_TRACE(c.level);
        form->showpage(form->levelpage(c.level));
        if (c.level == 5) form->index = 0;   // all weighted indices: a row for the one index
        form->FormClick();
        form->CalculateButton->click();
        const StringGrid* grids[] = {form->ScalingFactorsStringGrid, form->InventoryAnalysisStringGrid,
                                     form->CharacterisationStringGrid, form->NormalisationStringGrid,
                                     form->WeightingStringGrid};
        const GridData& g = grids[c.level - 1]->griddata();
        ASSERT_GT(g.RowCount(), c.row);
        EXPECT_EQ(g.Cells[7][0], "Variance");
        EXPECT_EQ(g.Cells[7][c.row], c.variance);
        EXPECT_TRUE(form->GraphButton->isEnabled());
        EXPECT_EQ(str(form->CalculateButton->text()), "Recalculate");
    }
}

TEST_F(UncertaintyWindow, PrintOnTheMatricesTabNamesTheAlternativeAndTheMatrix)
{
    const auto form = window();
    form->showpage(form->MatricesTabSheet);
    form->ValuesComboBox->setCurrentIndex(2);
    form->FormClick();   // headings only
    form->uncertaintysampling = false;
    form->CalculateButton->click();
    EXPECT_EQ(form->MatricesStringGrid->celltext(1, 2), "0.0025");
    const std::string text = printedtext(*form);
    EXPECT_EQ(text.substr(0, text.find('\t')), "Alternative = [A1] a1\nMatrix = Technology matrix\n");
}

TEST_F(UncertaintyWindow, TheChartsOfTheTablesReachThePlotWindow)
{
    std::vector<std::string> charts;
    const ScopedHook<ChartWindow> plots(setchartwindow,
                                        [&charts](const std::string& caption, const ChartDrawing&) { charts.push_back(caption); });
    const auto form = window();
    form->flow = 1;
    form->FormClick();
    form->CalculateButton->click();
    form->GraphButton->click();   // 95% CI of one flow
    form->samplingresultsmode = samplingresults::runs;
    form->FormClick();   // the stored runs as a histogram
    form->GraphButton->click();
    EXPECT_EQ(charts, (std::vector<std::string>{"Uncertainty analysis", "Histogram"}));
    EXPECT_TRUE(user.texts(ScriptedUiServices::Shown::error).empty());
}

TEST_F(UncertaintyWindow, WithRealNamesTheStatisticsShowWholeInsideTheWindow)
{
    ItemFactsSource facts;
    realisticnames(in, facts);
    seedrandom(2);
    TUncertaintyAnalysisForm form(nullptr, facts);
    ASSERT_FALSE(form.unsolved);
    form.resize(1320, 520);
    // The grid widens its columns as it draws them: the second picture shows the result.
    auto shot = [](TZorForm& window, const char* file) {
        SCOPED_TRACE(file);
        window.screenshot();
        expectwholetables(window);
        expectinsidewindow(window);
        EXPECT_TRUE(window.screenshot().save(testpicture(file), "PNG"));
    };
    form.alternative = 1;
    form.screenshot();   // shown, and so refreshed
    form.CalculateButton->click();
    shot(form, "uncertaintyanalysis.png");

    form.alternative = 0;
    form.flow = 1;
    form.FormClick();
    form.CalculateButton->click();
    shot(form, "uncertaintyalternatives.png");
    form.samplingresultsmode = samplingresults::parametricdependent;
    form.FormClick();
    form.CalculateButton->click();
    shot(form, "uncertaintydependent.png");

    form.alternative = 1;
    form.samplingresultsmode = samplingresults::runs;
    form.FormClick();
    form.CalculateButton->click();
    shot(form, "uncertaintyruns.png");

    form.showpage(form.MatricesTabSheet);
    form.FormClick();
    form.CalculateButton->click();
    shot(form, "uncertaintymatrices.png");

    TUncertaintyAnalysisSettingsForm settings;
    settings.RunsEdit->setText("1000");
    // The settings hold no table: only that nothing lies outside the window.
    settings.screenshot();
    expectinsidewindow(settings);
    EXPECT_TRUE(settings.screenshot().save(testpicture("uncertaintysettings.png"), "PNG"));
    EXPECT_TRUE(user.texts(ScriptedUiServices::Shown::error).empty());
}

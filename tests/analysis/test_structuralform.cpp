// The structural analysis window offscreen on the small hand-solved system: both openers, each
// page's Calculate, the failures the pages report, Go to process, the question before a large
// flow chart, and screenshots of the pages.
#include "analysis/structuralform.h"

#include "analysis/analysishooks.h"
#include "analysis/analysiswindows.h"
#include "calc/hooks.h"
#include "model/flows.h"
#include "shell/commands.h"
#include "tests/analysis/analysisfixture.h"
#include "tests/toolkit/helpkey.h"
#include "tests/toolkit/scopedhook.h"
#include "toolkit/flowchart.h"
#include "toolkit/plot.h"
#include "toolkit/dialogs.h"
#include "toolkit/qtcanvas.h"
#include "toolkit/scripteduiservices.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"
#include "tests/toolkit/testpictures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// The analysis windows installed for one test; the hooks before come back afterwards.
class InstalledAnalysis {
public:
    // Each setter hands back what was installed before, so the initialiser list both empties the
    // four hooks and saves them. The braces pass an empty hook.
    InstalledAnalysis()
        : m_results(setresultwindowhooks({})), m_contribution(setcommandhook(Cmd::contribution, {})),
          m_structural(setcommandhook(Cmd::structural, {})), m_links(setfunctionallinkshook({}))
    {
        // The result window hooks go back before the install, so installanalysiswindows runs with
        // them in place while the two command hooks and the links hook are still empty.
        setresultwindowhooks(m_results);
        installanalysiswindows();
    }
    // Runs on every way out of the test body, including the early return of a failed ASSERT, so
    // the next test starts with the hooks that stood before.
    ~InstalledAnalysis()
    {
        setresultwindowhooks(m_results);
        setcommandhook(Cmd::contribution, m_contribution);
        setcommandhook(Cmd::structural, m_structural);
        setfunctionallinkshook(m_links);
    }
    // A copy would put the saved hooks back a second time when it is destroyed, and could do so
    // while the other object still needs the installed ones.
    InstalledAnalysis(const InstalledAnalysis&) = delete;
    InstalledAnalysis& operator=(const InstalledAnalysis&) = delete;

private:
    ResultWindowHooks m_results;
    CommandHook m_contribution;
    CommandHook m_structural;
    FunctionalLinksHook m_links;
};

// What a test reads of the window while it is shown modally, before closing it.
struct Seen {
    // Stays false when no structural window was modal as the timer fired. The other fields then
    // hold only their defaults, so a test asserts this one before it reads them.
    bool shown = false;
    bool sparsityactive = false;
    // In the order sparsity, stability, dispersion, PCA, dependencies, links, flow chart. The tabs
    // are appended, so each reading needs a fresh Seen.
    std::vector<bool> visible;   // the seven tabs
    bool alternativelocked = false;
    std::string process;
    Rows links;
};

// Call this before the opener: a modal window blocks its caller, and the zero timer fires only
// once an event loop runs, here that of the window. The lambda keeps a reference, so seen must
// live until the opener has returned.
void readwhenshown(Seen& seen)
{
    QTimer::singleShot(0, [&seen] {
        // The cast gives null both for no modal window and for one of another type. Returning then
        // leaves that window open and shown false.
        auto* form = qobject_cast<TStructuralAnalysisForm*>(QApplication::activeModalWidget());
        if (form == nullptr) return;
        seen.shown = true;
        seen.sparsityactive = form->activepage() == form->SparsityTabSheet;
        for (QWidget* page : {form->SparsityTabSheet, form->StabilityTabSheet, form->DispersionTabSheet, form->PCATabSheet,
                              form->DependenciesTabSheet, form->LinksTabSheet, form->FlowChartTabSheet})
            seen.visible.push_back(form->pagevisible(page));
        seen.alternativelocked = !form->LinksAlternativeComboBox->isEnabled();
        seen.process = str(form->LinksProcessComboBox->currentText());
        seen.links = gridrows(form->LinksStringGrid->griddata());
        // Ends the modal loop, which lets the blocked opener return. Everything the test wants is
        // copied out before this point.
        form->reject();
    });
}

// Joins the hand-solved project to a scripted user, so a test can build the window without a modal
// loop, click its buttons directly and read the questions and errors afterwards.
class StructuralWindow : public ::testing::Test, public AnalysisProject {
protected:
    // View mode 2 is the one in which the expert tabs show. The suppress limit is fixed at 1 so
    // that the partner tables do not depend on a setting left by something else.
    void SetUp() override
    {
        programsettings->viewmode = 2;
        sessionsettings->suppressbelow = 1;
        // Items are inserted by a number from 1 but stored from index 0: e = 1 fills items[0] with
        // the name "e1", which the grids show as "[E1] e1".
        for (std::int32_t e = 1; e <= 2; ++e) {
            environmentalflows->insertitem(e);
            environmentalflows->items[static_cast<std::size_t>(e - 1)].name = "e" + std::to_string(e);
        }
        // Comes after the flows are in place, so that the matrices are sized for the project as
        // the test will use it.
        trans->dimension();
    }
    std::unique_ptr<TStructuralAnalysisForm> window()
    {
        auto form = std::make_unique<TStructuralAnalysisForm>(nullptr, AnalysisProject::facts);
        form->resize(1000, 640);
        form->screenshot();   // shown, and so refreshed
        return form;
    }
    // setChecked does not send the clicked signal of a button, so a test calls FormClick itself
    // afterwards. The id must exist in the group, as button returns null for an unknown one.
    static void choose(QButtonGroup* group, int id)
    {
        group->button(id)->setChecked(true);
    }
    // Declared before scope, which refers to it: members are built in this order and destroyed in
    // reverse, so the scope ends while the scripted user still exists.
    ScriptedUiServices user;
    ScopedUiServices scope{user};
};

}  // namespace

TEST_F(StructuralWindow, TheMainWindowOpensTheSparsityPageWithTheExpertTabsOnlyInDetails)
{
    const InstalledAnalysis installed;
    for (const std::uint8_t viewmode : {0, 2}) {
        SCOPED_TRACE(static_cast<int>(viewmode));
        programsettings->viewmode = viewmode;
        // Declared inside the loop because visible grows with each reading; a shared one would
        // hold fourteen tabs on the second pass.
        Seen seen;
        readwhenshown(seen);
        // Returns only after the timer of readwhenshown has rejected the window, so seen is filled
        // from here on.
        ASSERT_TRUE(runcommandhook(Cmd::structural, commandspec(Cmd::structural).preset));
        ASSERT_TRUE(seen.shown);
        EXPECT_TRUE(seen.sparsityactive);
        const bool d = viewmode == 2;
        // Sparsity, dependencies and links show in both modes; the other four tabs show only in
        // view mode 2.
        EXPECT_EQ(seen.visible, (std::vector<bool>{true, d, d, d, true, true, d}));
    }
}

// Opened by the main window with the focus on Close, Return calculates the page shown (Calculate
// is the default button) and leaves the window open; Escape closes it.
TEST_F(StructuralWindow, ReturnCalculates)
{
    const InstalledAnalysis installed;
    // Starts false, so the test also fails if the callback that looks at the picture is not
    // reached.
    bool calculated = false;
    EXPECT_TRUE(testfiles::returnkeepsopen<TStructuralAnalysisForm>(
        [] { runcommandhook(Cmd::structural, commandspec(Cmd::structural).preset); },
        [&](TStructuralAnalysisForm& form) {
            calculated = !form.SparsityImage->image.isNull();
        }));
    EXPECT_TRUE(calculated);
}

TEST_F(StructuralWindow, TheContributionWindowsStructureShowsTheLinksOfItsProcessAlone)
{
    const InstalledAnalysis installed;
    Seen seen;
    readwhenshown(seen);
    // The opener names the process by its full label, not by its number. This call too blocks
    // until the timer closes the window.
    openfunctionallinks(FunctionalLinksRequest{1, "[P2] p2"});
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.visible, (std::vector<bool>{false, false, false, false, false, true, false}));
    EXPECT_TRUE(seen.alternativelocked);
    EXPECT_EQ(seen.process, "[P2] p2");
    // The refresh of the showing kept the table the opener calculated.
    EXPECT_EQ(seen.links, (Rows{{"Process", "Value ()", "%"}, {"[P1] p1", "0.5", "100"}, {"All", "0.5", "100"}}));
}

TEST_F(StructuralWindow, EachPageCalculatesWhatItShows)
{
    const auto form = window();
    form->CalculateButton->click();   // sparsity of A
    EXPECT_TRUE(form->PrintButton->isEnabled());
    EXPECT_EQ(form->CalculateButton->text(), "Recalculate");
    EXPECT_FALSE(form->SparsityImage->image.isNull());
    EXPECT_TRUE(form->screenshot().save(testpicture("structural_sparsity.png"), "PNG"));

    form->showpage(form->StabilityTabSheet);
    form->FormClick();
    // Print belongs to the page shown: it was enabled for the calculated sparsity plot and goes
    // off again on a page without a result.
    EXPECT_FALSE(form->PrintButton->isEnabled());
    form->CalculateButton->click();
    // The inverse is [[1, 0], [0.5, 1]]. The largest column sum and row sum are 1.5 for both
    // matrices, and so is the Frobenius norm, sqrt(1 + 0.25 + 1), giving 1.5 x 1.5 = 2.25 three
    // times. For L2 the squared singular values add up to 2.25 and multiply to 1, so the larger is
    // 1.64, which is also the ratio of the two singular values.
    EXPECT_EQ(gridrows(form->StabilityStringGrid->griddata()),
              (Rows{{"Property", "Value"},
                    {"Determinant", "1"},
                    {"Condition number (L1)", "2.25"},
                    {"Condition number (L2)", "1.64"},
                    {"Condition number (LF)", "2.25"},
                    {"Condition number (Linf)", "2.25"},
                    {"Spectral radius", "1"}}));   // A = [[1, 0], [-0.5, 1]]: eigenvalues 1 and 1
    EXPECT_TRUE(form->screenshot().save(testpicture("structural_stability.png"), "PNG"));

    form->showpage(form->DispersionTabSheet);
    form->FormClick();
    form->CalculateButton->click();
    // Covariances of the rows of the intensity matrix [[4, 4], [1, 0]]. Flow 1 is constant, hence
    // 0. Flow 2 has mean 0.5, and (0.25 + 0.25) / (2 - 1) = 0.5.
    EXPECT_EQ(gridrows(form->DispersionStringGrid->wholetable()),
              (Rows{{"", "[E1] e1", "[E2] e2"}, {"[E1] e1", "0", "0"}, {"[E2] e2", "0", "0.5"}}));
    // "Cor. matrix": flow 1 does not vary and correlates with nothing; the rest as computed (where
    // the whole page once stayed empty under "Array has no variation").
    choose(form->DispersionRadioGroup, 1);
    form->FormClick();
    form->CalculateButton->click();
    EXPECT_TRUE(user.texts(ScriptedUiServices::Shown::error).empty());
    EXPECT_EQ(gridrows(form->DispersionStringGrid->wholetable()),
              (Rows{{"", "[E1] e1", "[E2] e2"}, {"[E1] e1", "-", "-"}, {"[E2] e2", "-", "1"}}));
    EXPECT_EQ(form->CalculateButton->text(), "Recalculate");

    form->showpage(form->PCATabSheet);
    form->FormClick();
    form->CalculateButton->click();   // "Load./var."
    // The only root that is not 0 is the variance 0.5 of flow 2. Its loading is sqrt(0.5) = 0.707,
    // and its share of the total variance is 0.5 / 0.5 = 1.
    EXPECT_EQ(gridrows(form->PCAStringGrid->wholetable()),
              (Rows{{"", "1", "2"}, {"[E1] e1", "0", "0"}, {"[E2] e2", "0.707", "0"}, {"variance", "1", "0"}}));
    EXPECT_TRUE(form->screenshot().save(testpicture("structural_pca.png"), "PNG"));

    form->showpage(form->DependenciesTabSheet);
    form->FormClick();
    form->OrdersSpinEdit->setValue(3);
    form->CalculateButton->click();
    // An ASSERT, since the lines below dereference the tree.
    ASSERT_NE(form->DependenciesModel->tree(), nullptr);
    form->ExpandButton->click();
    EXPECT_EQ(form->DependenciesModel->tree()->nodecount(), 12u);
    EXPECT_TRUE(form->screenshot().save(testpicture("structural_dependencies.png"), "PNG"));
    EXPECT_FALSE(form->PrintButton->isEnabled());

    form->showpage(form->FlowChartTabSheet);
    form->FormClick();
    // Index 0 is "none", so index 1 is the first alternative.
    form->FlowChartAlternativeComboBox->setCurrentIndex(1);
    form->CalculateButton->click();
    const Tflowchart& chart = form->FlowChartImage->chart();
    // One box for each of the two processes, and one connection for the G2 that P1 takes from P2.
    EXPECT_EQ(chart.boxcount(), 2u);
    EXPECT_EQ(chart.connectioncount(), 1u);
    EXPECT_TRUE(form->PrintButton->isEnabled());
    form->OptimizeButton->click();   // the tree layout: no delivering process in this project, nothing moves
    EXPECT_TRUE(form->screenshot().save(testpicture("structural_flowchart.png"), "PNG"));
    EXPECT_TRUE(user.texts(ScriptedUiServices::Shown::error).empty());
}

TEST_F(StructuralWindow, GoToProcessFollowsAPartnerRowButNotTheDemandOrTheClosingRow)
{
    const auto form = window();
    form->showpage(form->LinksTabSheet);
    form->LinksProcessComboBox->setCurrentIndex(1);
    // The test calls the change handler itself after setting the index, so that the flow label and
    // flow list follow the new process.
    form->LinksProcessComboBoxChange();
    form->CalculateButton->click();
    EXPECT_EQ(str(form->LinksFlowLabel->text()), "Outflo&w");
    ASSERT_TRUE(form->GotoProcessButton->isEnabled());   // row 1: [P1] p1
    std::vector<std::string> charts;
    // Stands in for the chart window until the end of the test: Graph then records a caption
    // instead of opening a window.
    const ScopedHook<ChartWindow> plots(setchartwindow,
                                        [&charts](const std::string& caption, const ChartDrawing&) { charts.push_back(caption); });
    form->GraphButton->click();
    EXPECT_EQ(charts, (std::vector<std::string>{"Structural analysis - Functional links"}));
    EXPECT_TRUE(form->screenshot().save(testpicture("structural_links.png"), "PNG"));

    form->GotoProcessButton->click();
    // One click moves the process, its flow and the table together; Calculate is not pressed
    // again. P1 makes one G1, and all of it goes to the demand of alternative 1.
    EXPECT_EQ(str(form->LinksProcessComboBox->currentText()), "[P1] p1");
    EXPECT_EQ(str(form->LinksFlowComboBox->currentText()), "[G1] g1");
    const Rows p1 = {{"Process", "Value ()", "%"}, {"[A1] a1", "1", "100"}, {"All", "1", "100"}};
    EXPECT_EQ(gridrows(form->LinksStringGrid->griddata()), p1);
    // The arguments are column and row. Neither row names a process, so the selection has to stay
    // at P1.
    form->griddoubleclick(form->LinksStringGrid, 0, 1);   // the final demand
    form->griddoubleclick(form->LinksStringGrid, 0, 2);   // "All"
    EXPECT_EQ(str(form->LinksProcessComboBox->currentText()), "[P1] p1");
}

TEST_F(StructuralWindow, AnAlternativeWithoutSolutionGetsTheDiagnosisNotAChart)
{
    const auto form = window();
    form->showpage(form->FlowChartTabSheet);
    form->FormClick();
    form->FlowChartAlternativeComboBox->setCurrentIndex(1);
    form->CalculateButton->click();
    ASSERT_EQ(form->FlowChartImage->chart().boxcount(), 2u);

    tm.setelement(2, 2, 0);   // P2 makes nothing: A is singular
    // Drops what was derived from the old matrix; the next Calculate has to solve the changed one.
    trans->reset();
    form->FormClick();
    // Answers are queued before the click, because the question is asked and answered inside it.
    user.answerbutton(DialogButton::no);
    form->CalculateButton->click();
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::question),
              (std::vector<std::string>{"Could not solve inventory. What keeps it from being solved:\n"
                                        "* the system has 2 economic flows and 1 process: a normal inverse needs as "
                                        "many of each\n"
                                        "* flows that come from no process: economic flow [G2] g2\n"
                                        "Give diagnosis?"}));
    // The chart of the earlier solution must not stay beside a failed one, and the button reads as
    // on a page not yet calculated.
    EXPECT_EQ(form->FlowChartImage->chart().boxcount(), 0u);
    EXPECT_EQ(form->CalculateButton->text(), "Calculate");
}

TEST_F(StructuralWindow, AChartOfMoreThanAFewHundredBoxesIsBuiltOnlyWhenTheUserAgrees)
{
    // A chain of 301 processes: each takes the product of the next.
    tm.clear();
    fm.clear();
    lists(301, 0, 301);
    // Column i is process i: it makes 1 of flow i and takes 1 of flow i + 1. The last process
    // takes nothing, as there is no flow 302. A demand for one unit of flow 1 therefore runs all
    // 301 processes once, with 300 links between them.
    for (std::uint32_t i = 1; i <= 301; ++i) {
        tm.setelement(i, i, 1);
        if (i < 301) tm.setelement(i + 1, i, -1);
    }
    fm.setelement(1, 1, 1);
    trans->dimension();
    const auto form = window();
    form->showpage(form->FlowChartTabSheet);
    form->FormClick();
    form->FlowChartAlternativeComboBox->setCurrentIndex(1);
    user.answerbutton(DialogButton::cancel);
    form->CalculateButton->click();
    // An ASSERT, because the next line reads element 0.
    ASSERT_EQ(user.texts(ScriptedUiServices::Shown::question).size(), 1u);
    EXPECT_NE(user.texts(ScriptedUiServices::Shown::question)[0].find("301 processes"), std::string::npos);
    EXPECT_EQ(form->FlowChartImage->chart().boxcount(), 0u);
    user.answerbutton(DialogButton::ok);
    form->CalculateButton->click();
    EXPECT_EQ(form->FlowChartImage->chart().boxcount(), 301u);
    EXPECT_EQ(form->FlowChartImage->chart().connectioncount(), 300u);
}

// A process that does not run for the alternative has no partners; the page says why under the
// empty table (and Print with it), and says nothing once a table stands.
TEST_F(StructuralWindow, AnEmptyPartnerTableSaysWhy)
{
    secondalternative();
    trans->dimension();
    const auto form = window();
    form->showpage(form->LinksTabSheet);
    form->LinksAlternativeComboBox->setCurrentIndex(1);   // a2: one G2, s = (0, 1)
    form->FormClick();
    form->CalculateButton->click();
    EXPECT_EQ(gridrows(form->LinksStringGrid->griddata()), (Rows{{"Process", "Value ()", "%"}}));
    // isHidden reads the label's own flag, while isVisible would also depend on whether its
    // parents are shown.
    EXPECT_FALSE(form->links_reason_label->isHidden());
    EXPECT_EQ(str(form->links_reason_label->text()),
              "[P1] p1 does not run for [A2] a2 (its scaling factor is 0): it has no partners there.");
    EXPECT_TRUE(form->screenshot().save(testpicture("structural_links_reason.png"), "PNG"));
    form->LinksProcessComboBox->setCurrentIndex(1);
    form->LinksProcessComboBoxChange();
    // The reason goes as soon as another process is chosen, before Calculate: it was about P1 and
    // would be wrong beside P2.
    EXPECT_TRUE(form->links_reason_label->isHidden());
    form->CalculateButton->click();
    // The heading, the demand of alternative 2 as the one partner, and the closing row.
    EXPECT_EQ(gridrows(form->LinksStringGrid->griddata()).size(), 3u);
    EXPECT_TRUE(form->links_reason_label->isHidden());
}

TEST_F(StructuralWindow, TheAlternativeCombosHoldTheActiveAlternativesSolvedByTheirActiveNumber)
{
    // Alternative 1 is not active: alternative 2 (one G2, s = (0, 1)) has active number 1.
    secondalternative();
    // Indexed from 0, so this switches alternative 1 off and leaves alternative 2 on.
    in.alternativeactive = {0, 1};
    trans->dimension();
    const auto form = window();
    for (QComboBox* box : {form->LinksAlternativeComboBox, form->DependenciesAlternativeComboBox}) {
        ASSERT_EQ(box->count(), 1);
        EXPECT_EQ(str(box->itemText(0)), "[A2] a2");
    }
    EXPECT_EQ(form->FlowChartAlternativeComboBox->count(), 2);   // "none" first
    form->showpage(form->LinksTabSheet);
    form->LinksProcessComboBox->setCurrentIndex(1);
    form->LinksProcessComboBoxChange();
    form->CalculateButton->click();
    // Tells the two numberings apart: solving alternative 1 by mistake would list P1 with 0.5
    // instead of the demand of alternative 2 with 1.
    EXPECT_EQ(gridrows(form->LinksStringGrid->griddata()),
              (Rows{{"Process", "Value ()", "%"}, {"[A2] a2", "1", "100"}, {"All", "1", "100"}}));
}

// Twelve processes that each take every other's product: the whole tree of six orders has some
// 8.8 million nodes, which Expand counts and asks about first; Cancel expands nothing. Two orders
// expand at once, to the count.
TEST_F(StructuralWindow, ExpandingAVeryLargeTreeIsAskedFirst)
{
    tm.clear();
    fm.clear();
    lists(12, 0, 12);
    // Each process makes 1 of its own flow and takes 0.05 of the other eleven, 0.55 in all. The
    // diagonal outweighs the rest of its column, so the system can be solved in spite of its
    // loops.
    for (std::uint32_t j = 1; j <= 12; ++j)
        for (std::uint32_t i = 1; i <= 12; ++i) tm.setelement(i, j, i == j ? 1 : -0.05);
    fm.setelement(1, 1, 1);
    trans->dimension();
    const auto form = window();
    form->showpage(form->DependenciesTabSheet);
    form->FormClick();
    form->OrdersSpinEdit->setValue(6);
    form->CalculateButton->click();
    const DependencyTree* tree = form->DependenciesModel->tree();
    ASSERT_NE(tree, nullptr);
    const double whole = tree->wholesize();
    EXPECT_GT(whole, largetree);
    // Taken before Expand, so that the check after Cancel compares with the tree as Calculate left
    // it.
    const std::uint64_t before = tree->nodecount();
    user.answerbutton(DialogButton::cancel);
    form->ExpandButton->click();
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::question), (std::vector<std::string>{largetreequestion(whole)}));
    EXPECT_EQ(form->DependenciesModel->tree()->nodecount(), before);

    form->OrdersSpinEdit->setValue(2);
    form->CalculateButton->click();
    form->ExpandButton->click();
    // Still the one question from before: the smaller tree was expanded without asking.
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::question).size(), 1u);
    // The tree is fetched again after the second Calculate instead of going through the earlier
    // pointer. Equal counts mean that Expand reached every node that wholesize had counted.
    EXPECT_EQ(static_cast<double>(form->DependenciesModel->tree()->nodecount()), form->DependenciesModel->tree()->wholesize());
}

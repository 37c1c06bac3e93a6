// The contribution analysis window offscreen on the small hand-solved system: each opener once,
// the check-box rules, Structure, Cancel of the all-alternatives loop, and a screenshot.
#include "analysis/analysishooks.h"
#include "analysis/analysiswindows.h"
#include "analysis/contributionanalysisform.h"

#include "calc/hooks.h"
#include "model/flows.h"
#include "shell/commands.h"
#include "tests/analysis/analysisfixture.h"
#include "tests/calc/watchinguser.h"
#include "tests/toolkit/helpkey.h"
#include "tests/toolkit/scopedhook.h"
#include "toolkit/plot.h"
#include "toolkit/progress.h"
#include "toolkit/recordingcanvas.h"
#include "toolkit/scoped.h"
#include "toolkit/scripteduiservices.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"
#include "tests/toolkit/testpictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace {

// What a test reads of the window while it is shown modally, before closing it.
struct Seen {
    // Stays false unless the callback finds the window, so a test asserts it before it trusts the
    // other fields, which would still hold their start values.
    bool shown = false;
    int level = 0;
    // Starts at 99 because 0 is a real answer here: it stands for all alternatives together.
    std::uint32_t alternative = 99;
    bool alternativelocked = false;
    bool itemlocked = false;
    // One entry per level from 1 to 5, so level 2 is visible[1].
    std::vector<bool> visible;
    Rows rows;
    bool processesticked = false;
};

// To be called before the opener: the opener returns only when the modal window closes, so the
// window can be read only from a callback that is already waiting. The callback holds `seen` by
// reference, so `seen` must live until it has run.
void readwhenshown(Seen& seen)
{
    // A timer of 0 ms fires as soon as an event loop runs, which here is the loop of the modal
    // window once it is shown.
    QTimer::singleShot(0, [&seen] {
        auto* form = qobject_cast<TContributionAnalysisForm*>(QApplication::activeModalWidget());
        if (form == nullptr) return;
        seen.shown = true;
        seen.level = form->activelevel();
        seen.alternative = form->alternative;
        seen.alternativelocked = !form->AlternativeComboBox->isEnabled();
        seen.itemlocked = !form->selector(seen.level).combo->isEnabled();
        for (int level = 1; level <= 5; ++level) seen.visible.push_back(form->pagevisible(form->levelpage(level)));
        // The selector's combo box and the table sit on the same page, so the page's grid is
        // reached through the combo's parent.
        const StringGrid* grid = form->selector(seen.level).combo->parentWidget()->findChild<StringGrid*>();
        if (grid != nullptr) seen.rows = gridrows(grid->griddata());
        // Level 1 is left out, so there processesticked keeps its false.
        if (seen.level >= 2) seen.processesticked = form->tabulate(seen.level).processes->isChecked();
        // Comes last, after everything is read: it ends the modal loop and lets the opener return
        // to the test. Without it the test would wait for ever.
        form->reject();
    });
}

// The analysis hooks installed for one test; the ones before come back afterwards.
class InstalledAnalysis {
public:
    // The setters hand back the hook they replace, so setting an empty one is how the present one
    // is read. Both members are filled this way before the body runs.
    InstalledAnalysis() : m_results(setresultwindowhooks({})), m_command(setcommandhook(Cmd::contribution, {}))
    {
        // Reading the result hooks emptied them, so they are put back before the analysis windows
        // install theirs. The command's hook stays empty until then.
        setresultwindowhooks(m_results);
        installanalysiswindows();
    }
    ~InstalledAnalysis()
    {
        setresultwindowhooks(m_results);
        setcommandhook(Cmd::contribution, m_command);
    }
    // A copy would restore the same hooks a second time, perhaps over ones installed since.
    InstalledAnalysis(const InstalledAnalysis&) = delete;
    InstalledAnalysis& operator=(const InstalledAnalysis&) = delete;

private:
    ResultWindowHooks m_results;
    CommandHook m_command;
};

// Asks for cancel whenever a calculation lets messages through, as if the user pressed Cancel at
// the first chance. A loop that looks at the request after each alternative thus stops after the
// first.
class CancellingProgress : public ProgressReporter {
protected:
    void processmessages() override { requestcancel(); }
};

// The window over the fixture's system with a second alternative added. Automatic calculation
// starts off, so a test sees a filled table only where it calculates or where the opener does so.
class ContributionWindow : public ::testing::Test, public AnalysisProject {
protected:
    void SetUp() override
    {
        secondalternative();
        // Mode 0 would hide Calculate, which most of these tests press.
        programsettings->viewmode = 2;
        sessionsettings->automaticcalculation = false;
        // A percentage of the total: a row with a smaller share is left out of the table.
        sessionsettings->suppressbelow = 1;
        // The openers name the environmental flows from the project's list (as it shows them
        // without labels, and its unit "-").
        for (std::int32_t e = 1; e <= 2; ++e) {
            // Items are numbered from 1 but stored from 0, so flow 1 gets its name "e1" in
            // items[0].
            environmentalflows->insertitem(e);
            environmentalflows->items[static_cast<std::size_t>(e - 1)].name = "e" + std::to_string(e);
        }
    }
    // Builds the window without showing it; the tests set its fields and call FormClick
    // themselves. The check is an EXPECT because gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    std::unique_ptr<TContributionAnalysisForm> window()
    {
        auto form = std::make_unique<TContributionAnalysisForm>(nullptr, AnalysisProject::facts);
        EXPECT_FALSE(form->unsolved);
        return form;
    }
    // Declared before `scope`, which refers to it: members are destroyed in reverse order, so the
    // services are handed back before `user` goes.
    ScriptedUiServices user;
    ScopedUiServices scope{user};
};

}  // namespace

// Regression: under "Suppress below" the closing row "All" summed the kept rows only (27 kg,
// 93 %) while its name says the whole. Category 1 of alternative 1: P1 27 and P2 2 of 29 kg; at
// 10 % P2 is left out of the list, "All" reads 29 and 100, and the pie shows P2's 7 % as "other".
TEST_F(ContributionWindow, UnderSuppressBelowTheRowAllIsTheWholeAndThePieShowsTheRestAsOther)
{
    // Sets the limit to the value it already has; what counts is that it is restored at the end,
    // whatever the spin box below does to the setting.
    const ScopedValue<std::int32_t> limit(sessionsettings->suppressbelow, sessionsettings->suppressbelow);
    const auto form = window();
    form->alternative = 1;
    form->showpage(form->CharacterisationTabSheet);
    // Setting `alternative` changes only the field; FormClick is the refresh that brings boxes and
    // table in line with it.
    form->FormClick();
    // click() toggles, unlike setChecked: the environmental flows start ticked on this page and
    // the processes unticked, so the two clicks swap them and leave a table by process alone.
    form->tabulate(3).envflows->click();
    form->tabulate(3).processes->click();
    // P1 has 27 of 29, 93 %, and stays; P2 has 2 of 29, 7 %, and falls below the limit.
    form->SuppressSpinEdit->setValue(10);
    form->CalculateButton->click();
    const StringGrid* grid = form->CharacterisationStringGrid;
    EXPECT_EQ(gridrows(grid->griddata()),
              (Rows{{"Process", "Value (kg CO2-eq)", "Contribution (%)"}, {"[P1] p1", "27", "93"}, {"All", "29", "100"}}));
    std::vector<std::string> drawn;
    // Takes the place of the plot window: the chart is drawn on a canvas that records its texts,
    // so the labels of the pie can be checked without a picture.
    const ScopedHook<ChartWindow> plots(setchartwindow, [&drawn](const std::string&, const ChartDrawing& draw) {
        RecordingCanvas canvas(400, 300);
        draw(canvas);
        drawn = canvas.texts();
    });
    // An ASSERT, since click() on a disabled button does nothing and the checks below would then
    // fail for a misleading reason.
    ASSERT_TRUE(form->GraphButton->isEnabled());
    form->GraphButton->click();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "other"), drawn.end());
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "[P1]"), drawn.end());
}

TEST_F(ContributionWindow, TheMainWindowOpensAlternativeOneOnTabTwoWithProcessesTicked)
{
    const InstalledAnalysis installed;
    Seen seen;
    readwhenshown(seen);
    // Returns only after the callback has closed the window, so `seen` is complete on the next
    // line.
    ASSERT_TRUE(runcommandhook(Cmd::contribution, commandspec(Cmd::contribution).preset));
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.level, 2);
    EXPECT_EQ(seen.alternative, 1U);
    EXPECT_TRUE(seen.processesticked);
    EXPECT_FALSE(seen.alternativelocked);
    EXPECT_EQ(seen.rows, (Rows{{"Process", "Value (-)", "Contribution (%)"}}));   // not yet calculated
}

TEST_F(ContributionWindow, AnalyseTotalOpensTheLastAlternativeOnTabThreeCalculated)
{
    const InstalledAnalysis installed;
    Seen seen;
    readwhenshown(seen);
    CommandPreset preset;
    // This kind alone picks the page, the alternative and the calculation: level 3, the last of
    // the two alternatives, and a filled table although automatic calculation is off.
    preset.kind = 'T';
    ASSERT_TRUE(runcommandhook(Cmd::contribution, preset));
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.level, 3);
    EXPECT_EQ(seen.alternative, 2U);
    // Alternative 2 makes one G2: 4 E1, C1 = 4, all by environmental flow E1.
    EXPECT_EQ(seen.rows, (Rows{{"Environmental flow", "Value (kg CO2-eq)", "Contribution (%)"},
                               {"e1", "4", "100"},
                               {"All", "4", "100"}}));
}

// Opened by the main window with the focus on Close, Return calculates (Calculate is the
// default button) and leaves the window open; Escape closes it.
TEST_F(ContributionWindow, ReturnCalculates)
{
    const InstalledAnalysis installed;
    Rows calculated;
    // The first function opens the window, the second reads it while it still exists; the rows are
    // copied out because the form is gone once the opener returns.
    EXPECT_TRUE(testfiles::returnkeepsopen<TContributionAnalysisForm>(
        [] { runcommandhook(Cmd::contribution, commandspec(Cmd::contribution).preset); },
        [&](TContributionAnalysisForm& form) {
            const StringGrid* grid = form.selector(2).combo->parentWidget()->findChild<StringGrid*>();
            if (grid != nullptr) calculated = gridrows(grid->griddata());
        }));
    // Both processes emit 2 of the 4 units of flow E1 for alternative 1, hence 50 % each.
    EXPECT_EQ(calculated, (Rows{{"Process", "Value (-)", "Contribution (%)"},
                                {"[P1] p1", "2", "50"},
                                {"[P2] p2", "2", "50"},
                                {"All", "4", "100"}}));
}

// Without details the window calculates by itself and "Calculate" is hidden: Return closes it, as
// a key that presses a button nobody sees would do nothing.
TEST_F(ContributionWindow, ReturnClosesWhereCalculateIsHidden)
{
    const InstalledAnalysis installed;
    // Overrides the mode 2 of SetUp for this test only, before the window is opened.
    const ScopedValue<std::uint8_t> student(programsettings->viewmode, 0);
    EXPECT_FALSE(testfiles::returnkeepsopen<TContributionAnalysisForm>(
        [] { runcommandhook(Cmd::contribution, commandspec(Cmd::contribution).preset); },
        [](TContributionAnalysisForm&) {}));
}

TEST_F(ContributionWindow, AResultWindowOpensItsLevelAloneWithTheChoiceFixedAndCalculated)
{
    const InstalledAnalysis installed;
    Seen seen;
    readwhenshown(seen);
    ContributionPreset preset;
    preset.level = 2;
    preset.alternative = 1;
    preset.flow = 1;
    opencontributionanalysis(preset);
    ASSERT_TRUE(seen.shown);
    // Only the entry of level 2 is true: the pages of the other four levels are hidden.
    EXPECT_EQ(seen.visible, (std::vector<bool>{false, true, false, false, false}));
    EXPECT_TRUE(seen.alternativelocked);
    EXPECT_TRUE(seen.itemlocked);
    // "Automatic" was off: checking it turned the session's setting on and computed the table.
    EXPECT_TRUE(sessionsettings->automaticcalculation);
    EXPECT_EQ(seen.rows, (Rows{{"Process", "Value (-)", "Contribution (%)"},
                               {"[P1] p1", "2", "50"},
                               {"[P2] p2", "2", "50"},
                               {"All", "4", "100"}}));
}

// Alternative 2 also demands G3, which no process makes (cut off automatically): opened from a
// result window, the refresh that solves it tells that the demand drops out once the page shows
// its table, not over the page before it is filled.
TEST_F(ContributionWindow, TheWarningOfADroppedDemandComesAfterTheRefreshFilledThePage)
{
    // The system is changed before the window opens, as opening it solves. Flow 3 gets its own
    // entry in flowcutoff and a demand of 1 in alternative 2, but no process is given an entry for
    // it.
    in.economicflows = 3;
    in.flowcutoff = {1, 1, 2};
    fm.setelement(3, 2, 1);
    WatchingUser watching;
    // Replaces the fixture's services within this test; being the inner scope it ends first and
    // gives them back.
    const ScopedUiServices watched(watching);
    // Tells the state of the page at the moment of a message. The first heading cell reads
    // "Process" once the table is filled; a warning that came too early would be logged with
    // "empty page", or with "no window" if the form did not exist yet.
    watching.look = [] {
        // Goes through all top-level widgets, so the form is found whether or not it is the active
        // modal window at that moment.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TContributionAnalysisForm*>(w)) {
                const Rows rows = gridrows(form->InventoryAnalysisStringGrid->griddata());
                return rows.empty() || rows[0].empty() ? std::string("empty page") : rows[0][0];
            }
        return std::string("no window");
    };
    const InstalledAnalysis installed;
    Seen seen;
    readwhenshown(seen);
    ContributionPreset preset;
    preset.level = 2;
    preset.alternative = 2;
    opencontributionanalysis(preset);
    ASSERT_TRUE(seen.shown);
    // Comparing the whole log also shows that the warning came exactly once.
    EXPECT_EQ(watching.log, std::vector<std::string>{"warning over: Process"});
}

TEST_F(ContributionWindow, TheComparativeWindowOpensAllAlternativesOnItsLevel)
{
    Seen seen;
    readwhenshown(seen);
    ContributionOpening opening;
    opening.level = 3;
    // 0 asks for all alternatives: the table then has a column for each instead of a value and a
    // contribution.
    opening.alternative = 0;
    opening.item = 1;
    opening.locked = true;
    // Called directly and not through a hook, so this test needs no InstalledAnalysis.
    showcontributionanalysis(opening);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.alternative, 0U);
    // Each column is in percent of its own alternative and there is no row "All". Of the 29 kg of
    // alternative 1, e1 gives 4 (14 %) and e2 the other 25 (86 %); alternative 2 has its 4 kg from
    // e1 alone.
    EXPECT_EQ(seen.rows, (Rows{{"Environmental flow", "[A1] a1", "[A2] a2"},
                               {"e1", "14", "100"},
                               {"e2", "86", "0"}}));
}

TEST_F(ContributionWindow, TheMainWindowOpensNoWindowWhenTheSystemCannotBeSolved)
{
    const InstalledAnalysis installed;
    // Clears both entries of G2, which also leaves P2 without any: one flow and one process with
    // an entry remain, as the question below says.
    tm.setelement(2, 2, 0);
    tm.setelement(2, 1, 0);
    // Queued beforehand, because the question is asked while the command runs. "No" declines the
    // diagnosis.
    user.answerbutton(DialogButton::no);
    Seen seen;
    readwhenshown(seen);
    // True even though no window opens: it tells that the command was handled, not that the
    // analysis came up.
    ASSERT_TRUE(runcommandhook(Cmd::contribution, commandspec(Cmd::contribution).preset));
    // With no modal loop the reading callback may still be waiting. It is run here, while `seen`
    // exists and can show that no window was found; later it would write to a variable that is
    // gone.
    QApplication::processEvents();
    EXPECT_FALSE(seen.shown);
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::question),
              std::vector<std::string>{"Could not solve inventory. What keeps it from being solved:\n"
                                       "* the system has 2 economic flows and 1 process (1 and 1 with an entry): a "
                                       "normal inverse needs as many of each\n"
                                       "* flows without an entry in the system: economic flow [G2] g2\n"
                                       "Give diagnosis?"});
}

TEST_F(ContributionWindow, TheCheckBoxesFollowTheAlternativeAndTheProcessesBox)
{
    stageof = {1, 2};
    const auto form = window();
    // Holds pointers to the boxes of the page, so it shows their state after each refresh without
    // being fetched again.
    TContributionAnalysisForm::TabulateBoxes boxes = form->tabulate(2);
    form->alternative = 1;   // a single reference flow
    form->FormClick();
    EXPECT_FALSE(boxes.economicflows->isEnabled());
    EXPECT_FALSE(boxes.stages->isEnabled());   // the form's project has one stage
    form->alternative = 0;
    // setChecked works on a box that is still disabled; the refresh for all alternatives then
    // enables it.
    boxes.economicflows->setChecked(true);
    form->FormClick();
    EXPECT_TRUE(boxes.economicflows->isEnabled());
    form->alternative = 1;
    form->FormClick();
    EXPECT_FALSE(boxes.economicflows->isChecked());   // a disabled box is unticked
}

TEST_F(ContributionWindow, StructureHandsOverTheProcessOfTheRowAndTheAlternativesOwnNumber)
{
    std::vector<FunctionalLinksRequest> asked;
    // Collects the requests instead of opening another window, so both their number and their
    // contents can be checked.
    const ScopedHook<FunctionalLinksHook> links(setfunctionallinkshook,
                                                [&asked](const FunctionalLinksRequest& r) { asked.push_back(r); });
    const auto form = window();
    form->alternative = 2;
    form->showpage(form->CharacterisationTabSheet);
    // setChecked gives a known state whatever the boxes held, but it is no click, so FormClick has
    // to follow.
    form->tabulate(3).processes->setChecked(true);
    form->tabulate(3).envflows->setChecked(false);
    form->FormClick();
    form->CalculateButton->click();
    ASSERT_TRUE(form->StructureButton->isEnabled());
    // Selects the first row below the headings, which are row 0. Alternative 2 is made by P2
    // alone, so this row is P2 and not P1.
    form->CharacterisationStringGrid->griddata().Row = 1;
    form->StructureButton->click();
    ASSERT_EQ(asked.size(), 1U);
    EXPECT_EQ(asked[0].alternative, 2U);
    EXPECT_EQ(asked[0].process, "[P2] p2");
}

TEST_F(ContributionWindow, CancelOfTheAllAlternativesLoopKeepsTheRowsAndTheCaption)
{
    const auto form = window();
    form->alternative = 0;
    form->FormClick();
    // Installed after the refresh, so that only the run started by Calculate is cancelled.
    const ScopedHook<ProgressFactory> cancelling(setprogressfactory, [] { return std::make_unique<CancellingProgress>(); });
    form->CalculateButton->click();
    EXPECT_EQ(str(form->CalculateButton->text()), "Calculate");
    // The first alternative was finished before the cancel was noticed, so its column is filled
    // and that of the second is blank.
    EXPECT_EQ(gridrows(form->InventoryAnalysisStringGrid->griddata()),
              (Rows{{"Process", "[A1] a1", "[A2] a2"}, {"[P1] p1", "50", ""}, {"[P2] p2", "50", ""}}));
    // A partly filled table can still be printed.
    EXPECT_TRUE(form->PrintButton->isEnabled());
}

TEST_F(ContributionWindow, AScreenshotWithRealNamesShowsEveryNumberWhole)
{
    // Long names in place of the short ones of the fixture, set before the form is built. They
    // widen the first column, which is what could squeeze the numbers.
    in.itemtext = [](char kind, std::int32_t item, ItemText text) {
        static const std::map<char, std::vector<std::string>> names{
            {'G', {"electricity, medium voltage", "hard coal, at mine"}},
            {'P', {"electricity production, hard coal power plant", "hard coal mining, underground"}},
            {'A', {"1 kWh of electricity", "1 kg of hard coal"}},
            {'C', {"climate change (GWP100)"}}};
        // Items count from 1, the lists from 0. at() throws for a kind or item without a name, so
        // a lookup the test did not foresee fails instead of showing a blank.
        const std::string name = names.at(kind).at(static_cast<std::size_t>(item - 1));
        switch (text) {
        case ItemText::displayname: return std::string("[") + kind + std::to_string(item) + "] " + name;
        case ItemText::unitname: return std::string(kind == 'C' ? "kg CO2-eq" : "kWh");
        default: return name;
        }
    };
    // Environmental flows get their names here and not from itemtext above; all other facts are
    // those of the fixture.
    const ItemFactsSource facts = [](char kind, std::int32_t item) {
        ItemFacts f = AnalysisProject::facts(kind, item);
        if (kind == 'E') f.displayname = item == 1 ? "[E1] carbon dioxide, fossil (air)" : "[E2] methane, fossil (air)";
        return f;
    };
    TContributionAnalysisForm form(nullptr, facts);
    ASSERT_FALSE(form.unsolved);
    form.alternative = 1;
    form.showpage(form.CharacterisationTabSheet);
    form.tabulate(3).processes->setChecked(true);
    form.screenshot();   // shown, and so refreshed
    form.CalculateButton->click();
    // Processes and environmental flows are both ticked, so each pair with a share has a row: P1
    // with e1 (2) and e2 (25), P2 with e1 (2). With the headings and "All" that makes 5.
    EXPECT_EQ(form.CharacterisationStringGrid->gridrows(), 5);
    const QImage picture = form.screenshot();
    EXPECT_TRUE(picture.save(testpicture("contributionanalysis.png"), "PNG"));

    // Graph: the pie of the table in the plot window.
    std::vector<std::string> charts;
    // Only the caption is kept; the chart itself is not drawn.
    const ScopedHook<ChartWindow> plots(setchartwindow,
                                        [&charts](const std::string& caption, const ChartDrawing&) { charts.push_back(caption); });
    ASSERT_TRUE(form.GraphButton->isEnabled());
    form.GraphButton->click();
    // The same page for all alternatives: the refresh and a new calculation are needed before
    // Graph has a table to draw.
    form.alternative = 0;
    form.FormClick();
    form.CalculateButton->click();
    form.GraphButton->click();
    EXPECT_TRUE(form.screenshot().save(testpicture("contributionanalysisall.png"), "PNG"));
    // One chart for the single alternative and one for all of them, under the same caption.
    EXPECT_EQ(charts, (std::vector<std::string>{"Contribution analysis", "Contribution analysis"}));
    EXPECT_TRUE(user.texts(ScriptedUiServices::Shown::error).empty());
}

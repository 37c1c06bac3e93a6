// The comparative analysis window offscreen on the hand-solved system of comparisonfixture.h:
// each opener once (main window, result window, the client edition's panel), the hand-off to
// the contribution window, Cancel, a failing alternative, the settings dialog, the charts and a
// screenshot.
#include "analysis/comparativeform.h"

#include "analysis/contributionanalysisform.h"
#include "tests/analysis/comparisonfixture.h"
#include "tests/analysis/installedanalysis.h"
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
#include <QFontMetrics>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// What a test reads of a comparative window while it is shown modally, before closing it.
struct Seen {
    bool shown = false;
    int level = 0;
    int reference = -1;
    bool referencefixed = false;
    bool modeenabled = false;
    bool automatic = false;
    std::vector<bool> visible;
    Rows rows;
};

void readwhenshown(Seen& seen)
{
    QTimer::singleShot(0, [&seen] {
        auto* form = qobject_cast<TComparativeAnalysisForm*>(QApplication::activeModalWidget());
        if (form == nullptr) return;
        seen.shown = true;
        seen.level = form->activelevel();
        seen.reference = form->ReferenceComboBox->currentIndex();
        seen.referencefixed = !form->ReferenceComboBox->isEnabled();
        seen.modeenabled = form->ValueComboBox->isEnabled();
        seen.automatic = form->AutoCalculateCheckBox->isChecked();
        for (int level = 1; level <= 5; ++level) seen.visible.push_back(form->pagevisible(form->levelpage(level)));
        const StringGrid* grid = form->levelpage(seen.level)->findChild<StringGrid*>();
        if (grid != nullptr) seen.rows = gridrows(grid->griddata());
        form->reject();
    });
}

// The charts drawn: the caption of each window and the texts drawn in it.
struct Charts {
    std::vector<std::string> captions;
    std::vector<std::vector<std::string>> texts;
    ScopedHook<ChartWindow> hook{setchartwindow, [this](const std::string& caption, const ChartDrawing& draw) {
                                     RecordingCanvas canvas(400, 300);
                                     draw(canvas);
                                     captions.push_back(caption);
                                     texts.push_back(canvas.texts());
                                 }};
    // Chart k drew this text.
    bool drew(std::size_t k, const std::string& text) const
    {
        return k < texts.size() && std::find(texts[k].begin(), texts[k].end(), text) != texts[k].end();
    }
};

class ComparativeWindow : public ::testing::Test, public ComparisonProject {
protected:
    void SetUp() override
    {
        programsettings->viewmode = 2;
        sessionsettings->automaticcalculation = false;
        project.costunit = "EUR";
        namelists();
    }
    std::unique_ptr<TComparativeAnalysisForm> window()
    {
        auto form = std::make_unique<TComparativeAnalysisForm>(nullptr, ComparisonProject::facts);
        EXPECT_FALSE(form->unsolved);
        return form;
    }
    static Rows rows(const TComparativeAnalysisForm& form)
    {
        return gridrows(form.levelpage(form.activelevel())->findChild<StringGrid*>()->griddata());
    }
    ScriptedUiServices user;
    ScopedUiServices scope{user};
};

}  // namespace

TEST_F(ComparativeWindow, TheMainWindowOpensTheInventoryTabWithTheCurrentAlternativeAsReference)
{
    const InstalledAnalysis installed;
    in.currentalternative = 3;   // A3: the second active alternative
    Seen seen;
    readwhenshown(seen);
    ASSERT_TRUE(runcommandhook(Cmd::comparative, commandspec(Cmd::comparative).preset));
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.level, 2);
    EXPECT_EQ(seen.reference, 2);
    EXPECT_TRUE(seen.modeenabled);
    EXPECT_EQ(seen.rows, (Rows{{"Label", "Name", "[A1] a1", "[A3] a3", "[A4] a4", "Unit"},
                               {"[E1]", "e1", "", "", "", "-"},
                               {"[E2]", "e2", "", "", "", "-"}}));

    in.currentalternative = 2;   // inactive: no reference is preselected
    Seen inactive;
    readwhenshown(inactive);
    ASSERT_TRUE(runcommandhook(Cmd::comparative, commandspec(Cmd::comparative).preset));
    EXPECT_EQ(inactive.reference, 0);
    EXPECT_FALSE(inactive.modeenabled);
}

// Opened by the main window with the focus on Close, Return calculates (Calculate is the
// default button) and leaves the window open; Escape closes it.
TEST_F(ComparativeWindow, ReturnCalculates)
{
    const InstalledAnalysis installed;
    Rows calculated;
    EXPECT_TRUE(testfiles::returnkeepsopen<TComparativeAnalysisForm>(
        [] { runcommandhook(Cmd::comparative, commandspec(Cmd::comparative).preset); },
        [&](TComparativeAnalysisForm& form) {
            calculated = rows(form);
        }));
    ASSERT_EQ(calculated.size(), 3U);
    EXPECT_EQ(calculated[1], (Row{"[E1]", "e1", "4", "4", "0", "-"}));   // the project's flow has no unit
}

// Only the calculation solves: a refresh (tab, item, any choice) opens no progress window.
TEST_F(ComparativeWindow, TheRefreshSolvesNothing)
{
    const auto form = window();
    const ProgressCount count;
    form->FormClick();
    form->showpage(form->CharacterisationTabSheet);
    form->FormClick();
    EXPECT_EQ(count.made, 0);
}

TEST_F(ComparativeWindow, AResultWindowOpensItsLevelAloneCalculated)
{
    const InstalledAnalysis installed;
    Seen seen;
    readwhenshown(seen);
    opencomparativeanalysis(3);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.visible, (std::vector<bool>{false, false, true, false, false}));
    EXPECT_TRUE(seen.automatic);
    EXPECT_TRUE(sessionsettings->automaticcalculation);
    // A4 demands a flow outside the system: nothing is made for it.
    EXPECT_EQ(seen.rows, (Rows{{"Label", "Name", "[A1] a1", "[A3] a3", "[A4] a4", "Unit"},
                               {"[C1]", "c1", "29", "4", "0", "kg CO2-eq"}}));
}

TEST_F(ComparativeWindow, TheClientPanelShowsTheCharacterisationTransposedAsARelativeReduction)
{
    const ScopedValue client(programsettings->clientedition, true);
    programsettings->viewmode = 1;
    ComparativeOpening chains;
    chains.level = 3;
    chains.automatic = true;
    chains.reference = 0;
    Seen seen;
    readwhenshown(seen);
    showcomparativeanalysis(chains);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.visible, (std::vector<bool>{false, false, true, false, false}));
    EXPECT_TRUE(seen.referencefixed);
    EXPECT_EQ(seen.rows, (Rows{{"Label", "Name", "[C1] c1 (kg CO2-eq)"}, {"[A1]", "a1", "29"}, {"[A3]", "a3", "4"},
                               {"[A4]", "a4", "0"}}));

    // The indicator: against the current alternative, the value combo fixed on "Rel.change".
    ComparativeOpening indicator = chains;
    indicator.reference = 1;
    indicator.fixmode = true;
    Seen fixed;
    readwhenshown(fixed);
    showcomparativeanalysis(indicator);
    EXPECT_FALSE(fixed.modeenabled);
    EXPECT_EQ(fixed.rows, (Rows{{"Label", "Name", "[C1] c1 (%)"}, {"[A1]", "a1", "0"}, {"[A3]", "a3", "86"},
                                {"[A4]", "a4", "100"}}));
}

TEST_F(ComparativeWindow, ContributionsOpensAllAlternativesOnTheSelectedCategoryByItsPlaceAmongTheSelected)
{
    // The family selects C2 alone: its label says 2, the contribution window counts it 1.
    in.categories = 2;
    cm.setelement(2, 1, 1);
    in.categoryselected = {0, 1};
    in.familytotals = {10, 10};
    in.familyweights = {1, 1};
    const auto form = window();
    form->showpage(form->CharacterisationTabSheet);
    form->settings.transposedtable = true;
    form->FormClick();
    form->CalculateButton->click();
    ASSERT_TRUE(form->ContributionsButton->isEnabled());
    EXPECT_EQ(rows(*form)[0], (Row{"Label", "Name", "[C2] c2 (kg CO2-eq)"}));
    form->CharacterisationStringGrid->griddata().Col = 2;

    struct {
        bool shown = false;
        std::uint32_t alternative = 99, category = 0;
        bool alternativefixed = false, categoryfixed = false;
        std::vector<bool> visible;
    } seen;
    QTimer::singleShot(0, [&seen] {
        auto* contribution = qobject_cast<TContributionAnalysisForm*>(QApplication::activeModalWidget());
        if (contribution == nullptr) return;
        seen.shown = true;
        seen.alternative = contribution->alternative;
        seen.category = contribution->category;
        seen.alternativefixed = !contribution->AlternativeComboBox->isEnabled();
        seen.categoryfixed = !contribution->selector(3).combo->isEnabled();
        for (int level = 1; level <= 5; ++level) seen.visible.push_back(contribution->pagevisible(contribution->levelpage(level)));
        contribution->reject();
    });
    form->ContributionsButton->click();
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.alternative, 0U);
    EXPECT_EQ(seen.category, 1U);
    EXPECT_TRUE(seen.alternativefixed);
    EXPECT_TRUE(seen.categoryfixed);
    EXPECT_EQ(seen.visible, (std::vector<bool>{false, false, true, false, false}));
    EXPECT_EQ(form->store.comparisonlevel, 3);   // the comparative window keeps its own state
}

TEST_F(ComparativeWindow, CancelOfTheConstructionIsNoCalculation)
{
    const auto form = window();
    form->showpage(form->ScalingFactorsTabSheet);
    form->FormClick();
    {
        const ScopedHook<ProgressFactory> cancelling(setprogressfactory, [] { return std::make_unique<CancellingProgress>(); });
        form->CalculateButton->click();
    }
    EXPECT_EQ(str(form->CalculateButton->text()), "Calculate");
    EXPECT_EQ(form->store.comparisonlevel, 0);
    EXPECT_FALSE(form->PrintButton->isEnabled());
    EXPECT_FALSE(form->GraphButton->isEnabled());
    EXPECT_EQ(rows(*form)[1], (Row{"[P1]", "p1", "", "", "", "kg"}));
    // Another tab and back: the values are constructed anew.
    form->showpage(form->InventoryAnalysisTabSheet);
    form->FormClick();
    form->showpage(form->ScalingFactorsTabSheet);
    form->FormClick();
    form->CalculateButton->click();
    EXPECT_EQ(form->store.comparisonlevel, 1);
    EXPECT_EQ(str(form->CalculateButton->text()), "Recalculate");
    EXPECT_EQ(rows(*form)[2], (Row{"[P2]", "p2", "0.5", "1", "0", "kg"}));
    // Print names the reference before the table (without one, nothing is tabulated against it).
    EXPECT_EQ(printedtext([&form] { form->PrintButton->click(); }).substr(0, 23), "Reference = None\nLabel\t");
}

TEST_F(ComparativeWindow, AnAlternativeThatCannotBeSolvedReadsUndefinedAndItsBarCountsZero)
{
    const auto form = window();
    form->solvealternative = failsforA4;
    form->FormClick();
    form->CalculateButton->click();
    EXPECT_EQ(rows(*form), (Rows{{"Label", "Name", "[A1] a1", "[A3] a3", "[A4] a4", "Unit"},
                                {"[E1]", "e1", "4", "4", "undefined", "kg"},
                                {"[E2]", "e2", "1", "0", "undefined", "kg"}}));
    const Charts charts;
    form->InventoryAnalysisStringGrid->griddata().Row = 2;
    form->GraphButtonClick();
    ASSERT_EQ(charts.captions, (std::vector<std::string>{"Comparative analysis"}));
    EXPECT_TRUE(charts.drew(0, "[E2] e2 (kg)"));
    EXPECT_TRUE(user.texts(ScriptedUiServices::Shown::error).empty());

    // Against A1 by difference, E1 is 0 for every alternative: the chart has no range.
    form->ReferenceComboBox->setCurrentIndex(1);
    form->ValueComboBox->setCurrentIndex(1);
    form->FormClick();
    form->CalculateButton->click();
    form->InventoryAnalysisStringGrid->griddata().Row = 1;
    form->GraphButton->click();
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::error), std::vector<std::string>{"Invalid argument"});
}

// G3 kept in the system and used by P1 (1 per run) though nothing makes it: three rows, two
// columns, and "Try both" gives the least-squares solution. A1: s = (0.5, 0.25), E1 = 2, G1
// supplied 0.5 of 1 and G3 -0.5; A4, on G3 itself: s = (-0.5, -0.25), E1 = -2; A3 is met
// (s = (0, 1), E1 = 4). Calculate solves the three under its progress window, and one box names
// the two alternatives whose demand is not met.
TEST_F(ComparativeWindow, DemandsThatTheSolutionDoesNotMeetAreSaidInOneBox)
{
    in.flowcutoff = {1, 1, 1};
    tm.setelement(3, 1, -1);
    project.solutionmethod = 3;
    const auto form = window();
    form->FormClick();
    form->CalculateButton->click();
    EXPECT_EQ(rows(*form)[1], (Row{"[E1]", "e1", "2", "4", "-2", "kg"}));
    const std::vector<std::string> told = user.texts(ScriptedUiServices::Shown::warning);
    ASSERT_EQ(told.size(), 1U);
    EXPECT_EQ(told[0].rfind("The demands of 2 alternatives are not met: ", 0), 0U);
    EXPECT_NE(told[0].find("\n* alternative [A1] a1: economic flow [G1] g1: 0.5 supplied where 1 is demanded (0.5 "
                           "short, 50 % of the demand); economic flow [G3] g3: -0.5 supplied where 0 is demanded "
                           "(0.5 short)\n"),
              std::string::npos);
    EXPECT_NE(told[0].find("\n* alternative [A4] a4: "), std::string::npos);
    EXPECT_EQ(told[0].find("[A3]"), std::string::npos);
}

TEST_F(ComparativeWindow, TheSettingsDialogChangesTheTableAndPerUnitCostBuildsTheValuesAgain)
{
    const auto form = window();
    form->FormClick();
    form->CalculateButton->click();
    ASSERT_EQ(form->store.comparisonlevel, 2);
    const auto answer = [](bool ok) {
        QTimer::singleShot(0, [ok] {
            auto* dialog = qobject_cast<TComparativeAnalysisSettingsForm*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            dialog->PerUnitCostCheckBox->setChecked(true);
            (ok ? dialog->OKButton : dialog->CancelButton)->click();
        });
    };
    answer(false);
    form->SettingsButton->click();
    EXPECT_FALSE(form->settings.perunitcost);
    EXPECT_EQ(form->store.comparisonlevel, 2);
    answer(true);
    form->SettingsButton->click();
    EXPECT_TRUE(form->settings.perunitcost);
    EXPECT_EQ(form->store.comparisonlevel, 0);
    form->CalculateButton->click();
    // 4 kg of E1 for 12.5 EUR, for 0.1 EUR (a single) and nothing for 2 EUR.
    EXPECT_EQ(rows(*form)[1], (Row{"[E1]", "e1", "0.32", "40", "0", "kg/EUR"}));
    // Regression: their differences from A1 were headed "kg". Print names the reference and the
    // tabulation, per unit cost.
    form->ReferenceComboBox->setCurrentIndex(1);
    emit form->ReferenceComboBox->activated(1);
    form->ValueComboBox->setCurrentIndex(comparisonmode::difference);
    emit form->ValueComboBox->activated(comparisonmode::difference);
    form->CalculateButton->click();
    EXPECT_EQ(rows(*form)[1], (Row{"[E1]", "e1", "0", "39.7", "-0.32", "kg/EUR"}));
    const std::string printed = printedtext([&form] { form->PrintButton->click(); });
    EXPECT_EQ(printed.substr(0, printed.find("Label\t")), "Reference = [A1] a1\nTabulate = Val-Ref, Per unit cost\n");
}

// Per unit cost, an alternative that costs nothing has no value: "undefined", and under
// "Smallest" the other alternative is the reference.
TEST_F(ComparativeWindow, PerUnitCostAZeroCostIsUndefinedAndNeverTheSmallest)
{
    in.alternativeactive = {1, 0, 1, 0};   // A1 at no cost and A3, both with 4 kg of E1
    in.alternativecost = {0, 3, 0.1F, 2};
    const auto form = window();
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TComparativeAnalysisSettingsForm*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        dialog->PerUnitCostCheckBox->setChecked(true);
        dialog->OKButton->click();
    });
    form->SettingsButton->click();
    form->ReferenceComboBox->setCurrentIndex(3);   // "Smallest"
    emit form->ReferenceComboBox->activated(3);
    form->CalculateButton->click();
    EXPECT_EQ(rows(*form)[1], (Row{"[E1]", "e1", "undefined", "1", "-"}));   // 40 kg/EUR against itself
}

TEST_F(ComparativeWindow, WithAReferenceAndVarRefTheUserChoosesBetweenBarsAndRadar)
{
    const auto form = window();
    form->ReferenceComboBox->setCurrentIndex(1);
    form->FormClick();
    EXPECT_EQ(form->ValueComboBox->currentIndex(), comparisonmode::ratio);
    form->CalculateButton->click();
    const Charts charts;
    user.answerchoice(2);
    form->GraphButton->click();
    user.answercancel();
    form->GraphButton->click();
    ASSERT_EQ(charts.captions, (std::vector<std::string>{"Comparative analysis"}));
    EXPECT_TRUE(charts.drew(0, "Reference = [A1] a1"));
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::choice), (std::vector<std::string>{"Graph type", "Graph type"}));
}

TEST_F(ComparativeWindow, AScreenshotWithRealNamesShowsEveryNumberWhole)
{
    in.itemtext = [](char kind, std::int32_t item, ItemText text) {
        static const std::map<char, std::vector<std::string>> names{
            {'G', {"electricity, medium voltage", "hard coal, at mine", "uranium, enriched"}},
            {'P', {"electricity production, hard coal power plant", "hard coal mining, underground"}},
            {'A', {"1 kWh of electricity", "1 kg of hard coal (not calculated)", "1 kg of hard coal", "1 kg of uranium"}},
            {'C', {"climate change (GWP100)"}}};
        const std::string name = names.at(kind).at(static_cast<std::size_t>(item - 1));
        switch (text) {
        case ItemText::displayname: return std::string("[") + kind + std::to_string(item) + "] " + name;
        case ItemText::unitname: return std::string(kind == 'C' ? "kg CO2-eq" : "kWh");
        default: return name;
        }
    };
    TComparativeAnalysisForm form(nullptr, [](char kind, std::int32_t item) {
        ItemFacts f = ComparisonProject::facts(kind, item);
        if (kind == 'E') f.fullname = item == 1 ? "carbon dioxide, fossil (air)" : "methane, fossil (air)";
        return f;
    });
    ASSERT_FALSE(form.unsolved);
    form.ReferenceComboBox->setCurrentIndex(1);
    form.ValueComboBox->setCurrentIndex(comparisonmode::relativechange);
    form.screenshot();   // shown, and so refreshed
    // Before Calculate the alternatives' columns hold no number and still show their names whole.
    const StringGrid* grid = form.levelpage(2)->findChild<StringGrid*>();
    const QFontMetrics metrics(grid->font());
    ASSERT_GT(grid->gridcols(), 4);
    for (int col = 2; col < grid->gridcols() - 1; ++col) {   // the view's columns follow the fixed one
        const std::string heading = grid->celltext(col, 0);
        EXPECT_GE(grid->columnWidth(col - 1), metrics.horizontalAdvance(qt(heading))) << heading;
    }
    form.CalculateButton->click();
    EXPECT_EQ(rows(form)[1], (Row{"[E1]", "carbon dioxide, fossil (air)", "0", "0", "-100", "%"}));
    EXPECT_TRUE(form.screenshot().save(testpicture("comparativeanalysis.png"), "PNG"));
    EXPECT_TRUE(user.texts(ScriptedUiServices::Shown::error).empty());
}

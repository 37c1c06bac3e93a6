// The eco-efficiency window offscreen on the hand-solved system of comparisonfixture.h: the
// main window's opener, the student level, an inactive alternative and one whose solve fails,
// Cancel, the heading double-clicks, the chart and a screenshot.
#include "analysis/ecoefficiencyform.h"

#include "tests/analysis/comparisonfixture.h"
#include "tests/analysis/installedanalysis.h"
#include "tests/toolkit/helpkey.h"
#include "tests/toolkit/scopedhook.h"
#include "toolkit/plot.h"
#include "toolkit/progress.h"
#include "toolkit/scripteduiservices.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"
#include "tests/toolkit/testpictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

namespace {

// The window over four alternatives, of which A2 is inactive. Automatic calculation is off, so the
// value and cost columns stay blank until a test presses Calculate.
class EcoEfficiencyWindow : public ::testing::Test, public ComparisonProject {
protected:
    void SetUp() override
    {
        // Between the two ends: mode 0 hides the calculation box, and the tab of the scaling
        // factors is not shown at this level.
        programsettings->viewmode = 1;
        sessionsettings->automaticcalculation = false;
        // Shown in the heading "Costs (EUR)", so it is set before a window is built.
        project.costunit = "EUR";
        namelists();
    }
    // Starts on environmental flow 2, where A1 has 1 and A3 has 0, and refreshes so that the table
    // belongs to that flow. EXPECT is used because gtest's ASSERT macros need a function that
    // returns nothing.
    std::unique_ptr<TEcoEfficiencyAnalysisForm> window()
    {
        auto form = std::make_unique<TEcoEfficiencyAnalysisForm>(nullptr, ComparisonProject::facts);
        EXPECT_FALSE(form->unsolved);
        form->flow = 2;
        form->FormClick();
        return form;
    }
    // Reads the inventory page only; a test on another page takes that page's grid itself.
    static Rows rows(const TEcoEfficiencyAnalysisForm& form) { return gridrows(form.InventoryAnalysisStringGrid->griddata()); }
    // Must come before `scope`, which refers to it and is destroyed first.
    ScriptedUiServices user;
    ScopedUiServices scope{user};
};

}  // namespace

TEST_F(EcoEfficiencyWindow, TheMainWindowOpensTheInventoryTabOnTheFirstFlow)
{
    const InstalledAnalysis installed;
    // The start values are the opposite of what is expected, or at least differ from it, so a
    // field that was never read cannot pass.
    struct {
        bool shown = false;
        int level = 0;
        std::uint32_t flow = 0;
        bool scalingtab = true, calculation = false;
        Rows rows;
    } seen;
    // Set before the command, which blocks until the window closes: the timer fires inside the
    // modal loop, copies what the test needs and ends the loop with reject().
    QTimer::singleShot(0, [&seen] {
        auto* form = qobject_cast<TEcoEfficiencyAnalysisForm*>(QApplication::activeModalWidget());
        if (form == nullptr) return;
        seen.shown = true;
        seen.level = form->activelevel();
        seen.flow = form->flow;
        seen.scalingtab = form->pagevisible(form->ScalingFactorsTabSheet);
        seen.calculation = form->CalculationGroupBox->isVisible();
        seen.rows = gridrows(form->InventoryAnalysisStringGrid->griddata());
        form->reject();
    });
    ASSERT_TRUE(runcommandhook(Cmd::ecoefficiency, commandspec(Cmd::ecoefficiency).preset));
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.level, 2);
    EXPECT_EQ(seen.flow, 1U);
    EXPECT_FALSE(seen.scalingtab);   // scientists only
    EXPECT_TRUE(seen.calculation);
    // Every alternative has its row from the start, with blank cells. Blank means not yet
    // calculated, unlike the "-" of an alternative that has no value.
    EXPECT_EQ(seen.rows, (Rows{{"Label", "Name", "Value (kg)", "Costs (EUR)"},
                               {"[A1]", "a1", "", ""},
                               {"[A2]", "a2", "", ""},
                               {"[A3]", "a3", "", ""},
                               {"[A4]", "a4", "", ""}}));
}

// Return calculates (Calculate is the default button) and leaves the window open; Escape
// closes it.
TEST_F(EcoEfficiencyWindow, ReturnCalculates)
{
    const InstalledAnalysis installed;
    Rows calculated;
    EXPECT_TRUE(testfiles::returnkeepsopen<TEcoEfficiencyAnalysisForm>(
        [] { runcommandhook(Cmd::ecoefficiency, commandspec(Cmd::ecoefficiency).preset); },
        [&](TEcoEfficiencyAnalysisForm& form) {
            calculated = rows(form);
        }));
    // Guards the index below: without a calculated table `calculated` could be empty.
    ASSERT_EQ(calculated.size(), 5U);
    // The opener starts on flow 1, for which A1 has 4; the other tests here mostly use flow 2,
    // where it has 1.
    EXPECT_EQ(calculated[1], (Row{"[A1]", "a1", "4", "12.5"}));
}

// Only the calculation solves: a refresh (tab, item, any choice) opens no progress window.
TEST_F(EcoEfficiencyWindow, TheRefreshSolvesNothing)
{
    const auto form = window();
    // Created after the window, so that progress made while building it is not counted.
    const ProgressCount count;
    form->FormClick();
    form->showpage(form->CharacterisationTabSheet);
    form->FormClick();
    EXPECT_EQ(count.made, 0);
}

TEST_F(EcoEfficiencyWindow, AStudentSeesNoCalculateAndGetsTheTableAtEachRefresh)
{
    // Changed before the window is built, as the form decides then what a student sees.
    programsettings->viewmode = 0;
    const auto form = window();
    EXPECT_TRUE(form->CalculationGroupBox->isHidden());
    EXPECT_FALSE(sessionsettings->automaticcalculation);   // ticked for the window only
    // Filled without a press on Calculate: the refresh in window() did it.
    EXPECT_EQ(rows(*form)[1], (Row{"[A1]", "a1", "1", "12.5"}));
    EXPECT_FALSE(form->pagevisible(form->ScalingFactorsTabSheet));
}

TEST_F(EcoEfficiencyWindow, InactiveAndUnsolvableAlternativesShowADashAndCancelIsNoCalculation)
{
    const auto form = window();
    // Replaces the solver of this form by one that fails for A4, so its row gets "-" just as that
    // of the inactive A2.
    form->solvealternative = failsforA4;
    // Index 0 is "None (value)", so the index equals the number of the alternative in the full
    // list, inactive ones included.
    form->ReferenceComboBox->setCurrentIndex(3);   // A3, the second calculated alternative
    form->FormClick();
    form->CalculateButton->click();
    // Values and costs are differences from A3: A1 has 1 less 0 and 12.5 less 0.1, and A3 against
    // itself gives 0 and 0.
    EXPECT_EQ(rows(*form), (Rows{{"Label", "Name", "Value (kg)", "Costs (EUR)"},
                                 {"[A1]", "a1", "1", "12.4"},   // 12.5 less 0.1
                                 {"[A2]", "a2", "-", "-"},
                                 {"[A3]", "a3", "0", "0"},
                                 {"[A4]", "a4", "-", "-"}}));
    EXPECT_EQ(str(form->CalculateButton->text()), "Recalculate");
    EXPECT_TRUE(form->GraphButton->isEnabled());
    // Print names the item, not an alternative: the rows are the alternatives.
    const std::string printed = printedtext([&form] { form->PrintButton->click(); });
    // Compares only what is printed before the table, whose first heading is "Label".
    EXPECT_EQ(printed.substr(0, printed.find("Label\t")), "Environmental flow = [E2] e2\n");

    // Starts again from a refreshed table, so that the checks below concern the cancelled run and
    // not the results before it.
    form->FormClick();
    {
        // The block limits the cancelling progress to this one calculation.
        const ScopedHook<ProgressFactory> cancelling(setprogressfactory, [] { return std::make_unique<CancellingProgress>(); });
        form->CalculateButton->click();
    }
    // The run was cancelled before any row was filled, so the window is as if Calculate had not
    // been pressed: the caption is back and there is nothing to print or draw.
    EXPECT_EQ(str(form->CalculateButton->text()), "Calculate");
    EXPECT_FALSE(form->PrintButton->isEnabled());
    EXPECT_FALSE(form->GraphButton->isEnabled());
}

TEST_F(EcoEfficiencyWindow, HeadingDoubleClicksSortNamesDescendingOrRefresh)
{
    const auto form = window();
    form->CalculateButton->click();
    // Column 1 of row 0 is the heading "Name": a4 comes first. The solver is the normal one here,
    // so A4 has a value, 0, and not "-".
    form->griddoubleclick(form->InventoryAnalysisStringGrid, 1, 0);
    EXPECT_EQ(rows(*form)[1], (Row{"[A4]", "a4", "0", "2"}));
    // The heading of the costs brings A1 to the top, with 12.5 against the 2 of A4. The order is
    // by number: as text, "2" would come before "12.5".
    form->griddoubleclick(form->InventoryAnalysisStringGrid, 3, 0);
    EXPECT_EQ(rows(*form)[1], (Row{"[A1]", "a1", "1", "12.5"}));
    // The heading of the labels refreshes instead of sorting: the first row is A1 again and the
    // calculated values are gone, so Print is disabled.
    form->griddoubleclick(form->InventoryAnalysisStringGrid, 0, 0);
    EXPECT_EQ(rows(*form)[1], (Row{"[A1]", "a1", "", ""}));
    EXPECT_FALSE(form->PrintButton->isEnabled());
}

TEST_F(EcoEfficiencyWindow, AScreenshotWithRealNamesShowsEveryNumberWhole)
{
    in.itemtext = [](char kind, std::int32_t item, ItemText text) {
        static const std::map<char, std::vector<std::string>> names{
            {'G', {"electricity, medium voltage", "hard coal, at mine", "uranium, enriched"}},
            {'P', {"electricity production, hard coal power plant", "hard coal mining, underground"}},
            {'E', {"carbon dioxide, fossil (air)", "methane, fossil (air)"}},
            {'A', {"1 kWh of electricity", "1 kg of hard coal (not calculated)", "1 kg of hard coal", "1 kg of uranium"}},
            {'C', {"climate change (GWP100)"}}};
        const std::string name = names.at(kind).at(static_cast<std::size_t>(item - 1));
        switch (text) {
        case ItemText::displayname: return std::string("[") + kind + std::to_string(item) + "] " + name;
        case ItemText::unitname: return std::string(kind == 'C' ? "kg CO2-eq" : "kg");
        default: return name;
        }
    };
    // The table has separate columns for label and name, so the long text goes into `name` alone
    // and the label stays "[A1]".
    TEcoEfficiencyAnalysisForm form(nullptr, [](char kind, std::int32_t item) {
        static const std::vector<std::string> alternatives{"1 kWh of electricity", "1 kg of hard coal (not calculated)",
                                                           "1 kg of hard coal", "1 kg of uranium"};
        ItemFacts f = ComparisonProject::facts(kind, item);
        if (kind == 'A') f.name = alternatives.at(static_cast<std::size_t>(item - 1));
        return f;
    });
    ASSERT_FALSE(form.unsolved);
    form.showpage(form.CharacterisationTabSheet);
    // The picture is not kept: taking it shows the window, which refreshes it, and a refresh after
    // Calculate would empty the table again.
    form.screenshot();
    form.CalculateButton->click();
    // No reference is chosen, so these are A3's own figures: 4 for the category and its cost of
    // 0.1.
    EXPECT_EQ(gridrow(form.CharacterisationStringGrid->griddata(), 3), (Row{"[A3]", "1 kg of hard coal", "4", "0.1"}));
    EXPECT_TRUE(form.screenshot().save(testpicture("ecoefficiencyanalysis.png"), "PNG"));

    std::vector<std::string> charts;
    const ScopedHook<ChartWindow> plots(setchartwindow,
                                        [&charts](const std::string& caption, const ChartDrawing&) { charts.push_back(caption); });
    form.GraphButton->click();
    // A second kind of chart, from the ratio of value to costs. The changed choice needs a refresh
    // and a new calculation before Graph can draw it.
    form.TabulateComboBox->setCurrentIndex(ecotabulate::environmentalpereconomic);
    form.FormClick();
    form.CalculateButton->click();
    form.GraphButton->click();
    // Both presses reached the chart hook; a disabled Graph button would have ignored its click
    // and left the count short.
    EXPECT_EQ(charts.size(), 2U);
    EXPECT_TRUE(user.texts(ScriptedUiServices::Shown::error).empty());
}

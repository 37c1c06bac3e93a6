// What the user changes, in the window where it is changed, and what the windows that show
// results make of it: the flags of a family, the life-cycle costs of an alternative and every
// edit of data the calculation copies, each seen by the next calculation.
//
// The steel chain, worked out by hand: P1 "steel making" makes 1 kg steel from 2 kWh
// electricity and 1 kg coal and emits 1.5 kg carbon dioxide; P2 "power plant" makes 1 kWh
// electricity from 0.3 kg coal and emits 0.5 kg carbon dioxide and 0.01 kg sulphur dioxide; P3
// "coal mining" makes 1 kg coal and emits 0.1 kg carbon dioxide. Prices: steel 0.8,
// electricity 0.12, coal 0.25 EUR. A1 is 1 kg steel, A2 3 kg. For 1 kg: s = (1, 2, 1.6), carbon
// dioxide 2.66 kg, sulphur dioxide 0.02 kg. Climate change counts carbon dioxide, acidification
// 1.2 x sulphur dioxide: h = (2.66, 0.024). The family "method" selects both, normalises by the
// total set "reference" (carbon dioxide 40, sulphur dioxide 0.5, so N = (40, 0.6) and
// n = (0.0665, 0.04)) and weighs them 3 and 9: index 0.5595. Without normalisation the index is
// 3 x 2.66 + 9 x 0.024 = 8.196, with equal weights 0.0665 + 0.04 = 0.1065. Steel making pays
// 2 x 0.12 + 0.25 = 0.49 per kg of steel; the value added of the whole chain is what the steel
// is worth, 0.8 per kg.
#include "analysis/comparativeform.h"
#include "analysis/contributionanalysisform.h"
#include "analysis/ecoefficiencyform.h"
#include "calc/impactresultsform.h"
#include "calc/inventoryresultsform.h"
#include "editors/allocation.h"
#include "editors/dataform.h"
#include "editors/familiesform.h"
#include "editors/flowconnectionsform.h"
#include "editors/itemeditorcommandsform.h"
#include "model/allocationdata.h"
#include "model/projectreader.h"
#include "model/projectwriter.h"
#include "shell/copyitemforms.h"
#include "tests/editors/editorproject.h"
#include "tests/editors/flowwindows.h"
#include "toolkit/globals.h"
#include "toolkit/numtext.h"
#include "toolkit/scoped.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using editortest::addnames;

struct SteelChain : InstalledProject {
    SteelChain()
    {
        digits = 6;
        programsettings->includelabels = false;
        programsettings->separatecolumns = false;
        programsettings->viewmode = 2;
        programsettings->viewdetails = true;
        projectdata->financialeconomicflows = true;
        projectdata->financialalternatives = true;
        projectdata->costunit = "EUR";
        addnames(*units, {"kg", "kWh"});   // 2, 3
        addnames(*economicflows, {"steel", "electricity", "coal"});
        const float prices[] = {0.8F, 0.12F, 0.25F};
        for (std::int32_t e = 1; e <= 3; ++e) {
            economicflows->item(e).unit = e == 2 ? 3 : 2;
            economicflows->item(e).price = prices[e - 1];
        }
        addnames(*environmentalflows, {"carbon dioxide", "sulphur dioxide"});
        for (std::int32_t g = 1; g <= 2; ++g) environmentalflows->item(g).unit = 2;
        addnames(*processes, {"steel making", "power plant", "coal mining"});
        Tprocessdata& pd = *processdata;
        pd.tmatrix.setelement(1, 1, 1);
        pd.tmatrix.setelement(2, 1, -2);
        pd.tmatrix.setelement(3, 1, -1);
        pd.imatrix.setelement(1, 1, 1.5F);
        pd.tmatrix.setelement(2, 2, 1);
        pd.tmatrix.setelement(3, 2, -0.3F);
        pd.imatrix.setelement(1, 2, 0.5F);
        pd.imatrix.setelement(2, 2, 0.01F);
        pd.tmatrix.setelement(3, 3, 1);
        pd.imatrix.setelement(1, 3, 0.1F);
        addnames(*alternatives, {"1 kg steel", "3 kg steel"});
        alternativedata->fmatrix.setelement(1, 1, 1);
        alternativedata->fmatrix.setelement(1, 2, 3);
        addnames(*categories, {"climate change", "acidification"});
        categorydata->cmatrix.setelement(1, 1, 1);
        categorydata->cmatrix.setelement(2, 2, 1.2F);
        addnames(*totals, {"reference"});
        totaldata->totmatrix.setelement(1, 1, 40);
        totaldata->totmatrix.setelement(2, 1, 0.5F);
        addnames(*families, {"method"});
        Tfamilydata& fd = *familydata;
        for (std::uint32_t c = 1; c <= 2; ++c) fd.categoryselect.setelement(1, c, true);
        fd.weightmatrix.setelement(1, 1, 3);
        fd.weightmatrix.setelement(1, 2, 9);
        families->item(1).totalset = 1;
        fd.computenormalisationvalues(1);
        fd.currentfamily = 1;
        installflowconnections();
        installitemcommands();
        status->modified = false;
    }
};

// A cell read as a number; NaN for a text such as "undefined".
double number(const std::string& text)
{
    const std::optional<float> value = parse_num(text, DecimalSeparator);
    return value ? *value : std::nan("");
}

// The row of `grid` whose cell in `column` reads `text`; 0 when none does.
int rowof(const StringGrid* grid, int column, const std::string& text)
{
    for (int row = 1; row < grid->gridrows(); ++row)
        if (grid->celltext(column, row) == text) return row;
    return 0;
}

// What the impact assessment results window shows for alternative `a` on its weighting page:
// the weighted index; and on its normalisation page: the normalised result of climate change.
double shownindex(std::uint32_t a = 1)
{
    TImpactAssessmentResultsForm form;
    form.alternative = a;
    form.showpage(form.WeightingTabSheet);
    form.FormClick();
    return number(form.WeightingStringGrid->celltext(2, 1));
}
double shownnormalised(std::uint32_t a = 1)
{
    TImpactAssessmentResultsForm form;
    form.alternative = a;
    form.showpage(form.NormalisationTabSheet);
    form.FormClick();
    return number(form.NormalisationStringGrid->celltext(2, rowof(form.NormalisationStringGrid, 1, "climate change")));
}

// The carbon dioxide the inventory results window shows for alternative 1.
std::string showncarbondioxide()
{
    TInventoryResultsForm form;
    form.alternative = 1;
    form.showpage(form.InventoryTableTabSheet);
    form.FormClick();
    return form.InventoryTableStringGrid->celltext(2, rowof(form.InventoryTableStringGrid, 1, "carbon dioxide"));
}

// The eco-efficiency window on carbon dioxide after Calculate: per alternative its value and its
// costs, as numbers read back from the cells ("-" for an alternative that is not calculated).
std::string shownecoefficiency()
{
    TEcoEfficiencyAnalysisForm form;
    EXPECT_FALSE(form.unsolved);
    form.FormClick();
    form.CalculateButtonClick();
    const StringGrid* grid = form.InventoryAnalysisStringGrid;
    EXPECT_EQ(grid->celltext(3, 0), "Costs (EUR)");
    std::string text;
    for (int row = 1; row < grid->gridrows(); ++row) {
        const auto cell = [grid, row](int col) {
            const std::string shown = grid->celltext(col, row);
            return shown == "-" ? shown : numtostr(static_cast<float>(number(shown)));
        };
        text += (row > 1 ? "; " : "") + grid->celltext(0, row) + " " + cell(2) + " kg, " + cell(3) + " EUR";
    }
    return text;
}

std::unique_ptr<TDataForm> itemeditor(char kind, std::int32_t index)
{
    auto form = std::make_unique<TDataForm>();
    form->kind = kind;
    form->index() = index;
    form->FormClick();
    return form;
}

// Costs typed into the item editor's "Costs" field and left, as the user does.
void typecosts(TDataForm& form, const char* costs)
{
    form.CostsEdit->selectAll();
    QTest::keyClicks(form.CostsEdit, costs);
    form.CostsEditExit();
}

std::unique_ptr<TFamiliesForm> familieswindow(FamilyPage page)
{
    auto form = std::make_unique<TFamiliesForm>();
    form->family = 1;
    form->choosepage(page);
    form->FormShow();
    return form;
}

}  // namespace

// Regression: "Family without normalisation" left the total set in force (the window's refresh
// even computed the family's totals from it again), the calculation never read the flag, and a
// file with the flag and totals of 0 normalised to 0; "Family with equal weights" weighed by the
// stored weights, 0 in a copy made without its weights.
TEST(FamilyFlags, DecideTheNormalisationAndTheWeightsWhateverTheFamilyHolds)
{
    struct Case {
        const char* name;
        std::function<void(SteelChain&)> act;
        double index;
        double normalised;   // climate change
    };
    // What a project file written with these values and read again holds.
    const auto throughafile = [](SteelChain& project, const std::function<void()>& set) {
        set();
        const std::string file = (project.dir.path / "steel.lca").string();
        ASSERT_TRUE(writeproject(file, false, nullptr, "5.1"));
        ASSERT_TRUE(readproject(file, false));
    };
    const Case cases[] = {
        {"normalised by the set, weighed 3 and 9", {}, 0.5595, 0.0665},
        {"without normalisation ticked in the families window",
         [](SteelChain& project) {
             const auto window = familieswindow(FamilyPage::name);
             project.user.answerbutton(DialogButton::ok);   // the totals of every category become 1
             window->NormalisationCheckBox->click();
             window->FormClick();
             EXPECT_FLOAT_EQ(static_cast<float>(familydata->totalmatrix.getelement(1, 1)), 1.0F);
         },
         8.196, 2.66},
        {"without normalisation read from a file with totals of 0 and no set",
         [throughafile](SteelChain& project) {
             throughafile(project, [] {
                 families->item(1).withoutnormalisation = 1;
                 families->item(1).totalset = 0;
                 for (std::uint32_t c = 1; c <= 2; ++c) familydata->totalmatrix.setelement(1, c, 0);
             });
         },
         8.196, 2.66},
        {"equal weights read from a file with weights 3 and 9",
         [throughafile](SteelChain& project) { throughafile(project, [] { families->item(1).equalweights = 1; }); },
         0.1065, 0.0665},
        {"a copy with equal weights made without selection, totals and weights, then given its categories",
         [](SteelChain&) {
             families->item(1).equalweights = 1;
             const auto window = familieswindow(FamilyPage::name);
             whenmodal([](QWidget* modal) {
                 auto* dialog = qobject_cast<TCopyItemForm*>(modal);
                 ASSERT_NE(dialog, nullptr);
                 dialog->CopyCategoriesCheckBox->setChecked(false);
                 dialog->accept();
             });
             window->CopyItemButtonClick();
             ASSERT_EQ(window->family, 2);
             window->SelectFamilyCheckBox->click();
             window->choosepage(FamilyPage::selection);
             window->FormClick();
             window->SelectAllButton->click();
             ASSERT_EQ(familydata->currentfamily, 2);
         },
         0.1065, 0.0665},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SteelChain project;
        EXPECT_NEAR(shownindex(), 0.5595, 1e-5);   // solved before the change
        if (c.act) c.act(project);
        EXPECT_NEAR(shownindex(), c.index, c.index * 1e-5);
        EXPECT_NEAR(shownnormalised(), c.normalised, c.normalised * 1e-5);
    }
}

// Regression: the weighted index of a family without normalisation kept the unit of a value per
// year and was multiplied by 365 under "Day", though it weighs the characterised results, which
// are not per year: 3 x 2.66 + 9 x 0.024 = 8.196 Pt whatever the time unit. Normalised, it is
// 0.5595 Pt*year, 204.2 Pt*day. The analyses name the unit the results window names.
TEST(WeightedIndex, CarriesTheUnitItHasInTheResultsAndTheAnalyses)
{
    struct Case {
        bool normalised;
        int day;   // the unit radio button: 0 "Year", 1 "Day"
        double index;
        const char* unit;
    };
    const Case cases[] = {{true, 0, 0.5595, "Pt*year"}, {true, 1, 0.5595 * 365, "Pt*day"},
                          {false, 0, 8.196, "Pt"},      {false, 1, 8.196, "Pt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + (c.day != 0 ? " per day" : " per year"));
        SteelChain project;
        addnames(*units, {"Pt"});   // 4
        families->item(1).unit = 4;
        if (!c.normalised) {
            const auto window = familieswindow(FamilyPage::name);
            project.user.answerbutton(DialogButton::ok);
            window->NormalisationCheckBox->click();
        }
        const ScopedValue<std::int32_t> timeunit(sessionsettings->timeunit, sessionsettings->timeunit);
        TImpactAssessmentResultsForm results;
        results.alternative = 1;
        results.showpage(results.WeightingTabSheet);
        results.UnitRadioGroup->button(c.day)->click();
        results.FormClick();
        EXPECT_NEAR(number(results.WeightingStringGrid->celltext(2, 1)), c.index, c.index * 1e-5);
        EXPECT_EQ(results.WeightingStringGrid->celltext(3, 1), c.unit);
        if (c.day != 0) continue;   // the analyses show their values per year

        TContributionAnalysisForm contribution;
        contribution.alternative = 1;
        contribution.showpage(contribution.WeightingTabSheet);
        contribution.FormClick();
        EXPECT_EQ(contribution.WeightingStringGrid->celltext(1, 0), std::string("Value (") + c.unit + ")");
        TComparativeAnalysisForm comparison;
        comparison.showpage(comparison.WeightingTabSheet);
        comparison.FormClick();
        EXPECT_EQ(comparison.WeightingStringGrid->celltext(4, 1), c.unit);
    }
}

// Regression: the life-cycle costs were the delivering process's costs for one unit of its
// operation whatever the alternative asked for, and "Upload costs" stored that for 3 kg too;
// then they were those costs times the scaling factor of the delivering process, which also
// counts its runs for its own upstream: where the power plant takes 0.05 kg steel per kWh, steel
// making runs s = 1 / (1 - 2 x 0.05) = 1.11111 times for 1 kg (0.544444 EUR) while the kilogram
// asked for costs 0.49. Carbon dioxide there: 1.5 x 1.11111 + 0.5 x 2.22222 + 0.1 x 1.77778 =
// 2.95556 kg per kg.
// The input-output table: industry I1 buys 0.4 of I2 per unit and I2 0.25 of I1, at prices of 1,
// so a unit of I1 costs 0.4; 0.7 of it asked cost 0.28, where x1 = 0.7 / (1 - 0.4 x 0.25) = 0.777778
// gave 0.311111. Where I1 also takes 0.3 of its own output, a unit costs 0.7 and delivers 0.7 net:
// 0.7 asked are one run, 0.7 (the scaling factor 0.7 / 0.6 = 1.16667 gave 0.816667).
TEST(LifeCycleCosts, AreTheDeliveringItemsCostsForTheRunsTheDemandAsksOfItAndUploadStoresThem)
{
    const auto inputoutput = [](float ownuse) {
        return [ownuse](SteelChain&) {
            projectdata->blockA11 = false;
            projectdata->blockA22 = true;
            addnames(*industries, {"steel industry", "power industry"});
            for (std::int32_t i = 1; i <= 2; ++i) industries->item(i).price = 1;
            industrydata->tmatrix.setelement(2, 1, 0.4F);
            industrydata->tmatrix.setelement(1, 2, 0.25F);
            if (ownuse != 0) industrydata->tmatrix.setelement(1, 1, ownuse);
            alternativedata->ymatrix.setelement(1, 1, 0.7F);
            alternativedata->ymatrix.setelement(1, 2, 2.1F);
            alternatives->invalidatecalculation();
        };
    };
    struct Case {
        const char* name;
        std::function<void(SteelChain&)> setup;
        const char* valueadded[2];
        const char* lifecyclecosts[2];
        const char* ecoefficiency;   // after both uploads; empty: not asked
    };
    const Case cases[] = {
        {"the steel chain", {}, {"0.8", "2.4"}, {"0.49", "1.47"}, "[A1] 2.66 kg, 0.49 EUR; [A2] 7.98 kg, 1.47 EUR"},
        {"the power plant takes steel",
         [](SteelChain&) {
             processdata->tmatrix.setelement(1, 2, -0.05F);
             processes->invalidatecalculation();
         },
         {"0.8", "2.4"}, {"0.49", "1.47"}, "[A1] 2.95556 kg, 0.49 EUR; [A2] 8.86667 kg, 1.47 EUR"},
        {"an input-output table", inputoutput(0), {"0.7", "2.1"}, {"0.28", "0.84"}, ""},
        {"an input-output table with own use", inputoutput(0.3F), {"0.7", "2.1"}, {"0.7", "2.1"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SteelChain project;
        if (c.setup) c.setup(project);
        TInventoryResultsForm form;
        form.showpage(form.ValueAddedTabSheet);
        for (std::uint32_t a = 1; a <= 2; ++a) {
            SCOPED_TRACE(a);
            form.alternative = a;
            form.FormClick();
            EXPECT_EQ(str(form.ValueAddedLabel->text()), std::string("Value added:\r") + c.valueadded[a - 1]);
            EXPECT_EQ(str(form.LifeCycleCostsLabel->text()), std::string("Life-cycle costs:\r") + c.lifecyclecosts[a - 1]);
            form.UploadCostsButtonClick();
            EXPECT_EQ(str(form.CostsLabel->text()), std::string("Costs:\r") + c.lifecyclecosts[a - 1]);
        }
        EXPECT_FLOAT_EQ(alternatives->item(2).cost, 3 * alternatives->item(1).cost);
        EXPECT_TRUE(status->modified);
        // The eco-efficiency window takes the uploaded costs at once.
        if (*c.ecoefficiency != 0) { EXPECT_EQ(shownecoefficiency(), c.ecoefficiency); }
    }
}

// Regression: the calculation copies these when it sets the system up, and a cost typed in the
// item editor or uploaded did not make it set up again: eco-efficiency showed the old costs until
// something else did.
TEST(EditsTheCalculationCopies, ShowInTheNextCalculationOfTheWindowThatShowsThem)
{
    struct Case {
        const char* name;
        std::function<void(SteelChain&)> setup;   // before the first calculation
        std::function<void(SteelChain&)> edit;
        std::function<std::string()> shown;
        const char* before;
        const char* after;
    };
    const char* const nocosts = "[A1] 2.66 kg, 0 EUR; [A2] 7.98 kg, 0 EUR";
    const auto index = [] { return numtostr(static_cast<float>(shownindex())); };
    const Case cases[] = {
        {"costs typed in the item editor of the alternatives", {},
         [](SteelChain&) {
             const auto form = itemeditor('A', 1);
             typecosts(*form, "100");
             form->NextItemButtonClick();
             typecosts(*form, "50");
         },
         shownecoefficiency, nocosts, "[A1] 2.66 kg, 100 EUR; [A2] 7.98 kg, 50 EUR"},
        {"costs uploaded by the inventory results", {},
         [](SteelChain&) {
             TInventoryResultsForm form;
             form.alternative = 2;
             form.showpage(form.ValueAddedTabSheet);
             form.FormClick();
             form.UploadCostsButton->click();
         },
         shownecoefficiency, nocosts, "[A1] 2.66 kg, 0 EUR; [A2] 7.98 kg, 1.47 EUR"},
        {"an alternative unselected in its item editor", {},
         [](SteelChain&) { itemeditor('A', 1)->SelectAlternativeCheckBox->click(); },
         shownecoefficiency, nocosts, "[A1] - kg, - EUR; [A2] 7.98 kg, 0 EUR"},
        {"coal cut off in the item editor of steel making: coal mining leaves the chain", {},
         [](SteelChain&) {
             const auto form = itemeditor('P', 1);
             form->showpage(form->EconomicInflowsTabSheet);
             form->FormClick();
             StringGrid* grid = form->EconomicInflowsStringGrid;
             grid->setCurrentIndex(grid->model()->index(rowof(grid, 0, "[G3]") - 1, 0));
             form->CutInflowCheckBox->click();
         },
         showncarbondioxide, "2.66", "2.5"},
        // Heat of the power plant (0.5 kWh) stands in for coal at 0.2, then 0.4 kg per kWh: the
        // plant's net coal is -0.2, then -0.1 kg, and coal mining runs 1.4, then 1.2 kg.
        {"an exchange rate of the allocation window",
         [](SteelChain&) {
             addnames(*economicflows, {"heat"});
             processdata->tmatrix.setelement(4, 2, 0.5F);
             processes->item(2).allocationmethod = 3;
             allocationdata->equivalentflow.setelement(4, 2, 3);
             allocationdata->processexchange.setelement(4, 2, 0.2F);
         },
         [](SteelChain& project) {
             project.user.answertext("0.4");
             ASSERT_TRUE(editexchangerate(2, 4));
         },
         showncarbondioxide, "2.64", "2.62"},
        {"the weights added to 1 in the families window: 0.25 and 0.75", {},
         [](SteelChain&) { familieswindow(FamilyPage::weights)->AddTo1Button->click(); },
         index, "0.5595", "0.046625"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SteelChain project;
        if (c.setup) c.setup(project);
        EXPECT_EQ(c.shown(), c.before);
        c.edit(project);
        EXPECT_EQ(c.shown(), c.after);
    }
}

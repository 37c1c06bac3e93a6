// Merge and the flow conversions run from the item manager offscreen on the small steel project,
// the user played by a script and the dialogs driven once they are shown: the closing steps,
// the Adjust value dialog in the middle of a merge, the question before a conversion loses a
// function, the new compartment's name, and the warnings of Monetarize. A merge keeps the
// first-order uncertainty of the results, or says first which spread goes; so do the merges of
// compartments, whose twin flows add their amounts.
#include "shell/mergecommands.h"

#include "calc/results.h"
#include "model/allocationdata.h"
#include "model/projectwriter.h"
#include "model/status.h"
#include "shell/flowconversionforms.h"
#include "shell/manageitemsform.h"
#include "shell/mergeforms.h"
#include "tests/shell/itemmanagerfixture.h"
#include "tests/shell/itemmanagerwindow.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"
#include "uncertainty/propagation.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cmath>

namespace {

// Runs `act` on the modal window once the event loop of the next modal window runs.
template <class Form>
void whenmodal(std::function<void(Form&)> act)
{
    QTimer::singleShot(0, [act = std::move(act)] {
        auto* form = qobject_cast<Form*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        act(*form);
    });
}

struct MergeCommands : ItemManagerFixture {
    InstalledItemManagerHooks commands{installmergecommands};
    TManageItemsForm form;
    MergeCommands() { programsettings->includelabels = true; }

    void open(ItemKind kind, const char* label) { openon(form, kind, label); }
    std::vector<std::string> warnings() const { return user.texts(ScriptedUiServices::Shown::warning); }
};

TEST_F(MergeCommands, MergingAFlowAsksAboutDifferingFactorsOnTheWay)
{
    categorydata->cmatrix.setelement(1, 2, 3);   // lead counts 3 per kg: 1.5 per kg of CO2 at rate 2
    open(ItemKind::environmentalflows, "[E2]");
    whenmodal<TMergeFlowsForm>([](TMergeFlowsForm& dialog) {
        dialog.ParentComboBox->setCurrentIndex(0);
        dialog.ValueEdit->setText("2");
        whenmodal<TAdjustValueForm>([](TAdjustValueForm& adjust) {
            EXPECT_EQ(str(adjust.ChildValueEdit->text()), "1.5");
            adjust.ActionButtons->button(1)->click();
            adjust.CloseButton->click();
        });
        dialog.OKButton->click();
    });
    form.runcommand(ImCommand::merge);

    EXPECT_EQ(environmentalflows->count, 1);
    EXPECT_FLOAT_EQ(static_cast<float>(categorydata->cmatrix.getelement(1, 1)), 1.5F);
    EXPECT_FLOAT_EQ(static_cast<float>(processdata->imatrix.getelement(1, 3)), 0.02F);
    EXPECT_TRUE(status->modified);
    EXPECT_EQ(form.ItemsGrid->griddata().RowCount(), 2);   // refreshed: one flow left
}

// Cancel merged nothing: the window refreshes, but there is nothing to save.
TEST_F(MergeCommands, ACancelledMergeChangesNothingAndMarksNothing)
{
    open(ItemKind::units, "[U3]");
    whenmodal<TMergeFlowsForm>([](TMergeFlowsForm& dialog) { dialog.CancelButton->click(); });
    form.runcommand(ImCommand::merge);
    EXPECT_EQ(units->count, 3);
    EXPECT_FALSE(status->modified);
}

// A solar park [P4] makes solar electricity [G4], which the user merges into the power plant's
// electricity [G2]: the merged flow would have two producers. The question names them; Cancel
// merges nothing and leaves nothing to save, OK merges.
TEST_F(MergeCommands, AMergeThatGivesAFlowTwoProducersAsksFirst)
{
    economic("solar electricity", 0, 3, 3);
    process("solar park", 2, {{4, 1}}, {});
    const auto mergeintoelectricity = [this] {
        open(ItemKind::economicflows, "[G4]");
        whenmodal<TMergeFlowsForm>([](TMergeFlowsForm& dialog) {
            dialog.ParentComboBox->setCurrentIndex(1);
            dialog.OKButton->click();
        });
        form.runcommand(ImCommand::merge);
    };
    user.answerbutton(DialogButton::cancel);
    mergeintoelectricity();
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::question),
              std::vector<std::string>{"Merging [G4] solar electricity into [G2] electricity:\n[G2] electricity will "
                                       "have two producers, [P2] power plant and [P4] solar park: the normal inverse "
                                       "then solves no alternative that needs it, whose results need the "
                                       "pseudo-inverse or a cut-off or allocation that leaves one producer.\n"
                                       "Continue?"});
    EXPECT_EQ(economicflows->count, 4);
    EXPECT_FALSE(status->modified);

    user.answerbutton(DialogButton::ok);
    mergeintoelectricity();
    EXPECT_EQ(economicflows->count, 3);
    EXPECT_FLOAT_EQ(static_cast<float>(processdata->tmatrix.getelement(2, 4)), 1);
    EXPECT_TRUE(status->modified);
}

// The result of one item of a level for an alternative (its number among the active ones), with
// its first-order variance, as the uncertainty window computes them.
struct FirstOrder {
    double mean = -1, variance = -1;
};
FirstOrder firstorderof(int level, std::uint32_t item, std::uint32_t alternative)
{
    results->clear();
    results->solve(alternative);
    UncertaintyView view;
    view.level = level;
    view.alternative = alternative;
    view.items[static_cast<std::size_t>(level - 1)] = item;
    FirstOrderResult r;
    EXPECT_EQ(firstorder(view, r), PropagationEnd::done);
    if (r.variance.size() < item) return {};
    return {r.baseline[item - 1], r.variance[item - 1]};
}

// A combined heat and power plant [P4] makes 1 heat [G4] and 0.5 of its own electricity [G5]
// (normal, sd 0.2), which it counts as 2 of electricity [G2] each, and takes 0.5 electricity
// (normal, sd 0.05). 1 heat and 5 electricity [A3] (the second active alternative): the power plant [P2] runs
// 5 - (2 x 0.5 - 0.5) = 4.5 times, first-order variance 2^2 x 0.2^2 + 0.05^2 = 0.1625. Merged
// into electricity at the substitution's rate, the plant's 0.5 electricity is that sum: normal,
// sd sqrt(0.1625); the question says the results stay, and they do, their spread too.
TEST_F(MergeCommands, TheOwnElectricityMergedAtTheSubstitutionsRateKeepsTheSpreadOfTheResult)
{
    economic("heat", 0, 3, 3);
    economic("CHP electricity", 0, 3, 3);
    process("heat and power plant", 2, {{4, 1}, {5, 0.5F}, {2, -0.5F}}, {});
    for (const auto& [flow, sd] : {std::pair{5u, 0.2F}, std::pair{2u, 0.05F}}) {
        processdata->tmatrixdistr.setelement(flow, 4, 1);
        processdata->tmatrixunc.setelement(flow, 4, sd);
    }
    processes->item(4).allocationmethod = allocationsubstitution;
    allocationdata->equivalentflow.setelement(5, 4, 2);
    allocationdata->processexchange.setelement(5, 4, 2);
    alternative("heat and power", 4, 1);
    alternativedata->fmatrix.setelement(2, 3, 5);
    const FirstOrder before = firstorderof(1, 2, 2);
    EXPECT_NEAR(before.mean, 4.5, 1e-6);
    EXPECT_NEAR(before.variance, 0.1625, 1e-7);

    open(ItemKind::economicflows, "[G5]");
    whenmodal<TMergeFlowsForm>([](TMergeFlowsForm& dialog) {
        dialog.ParentComboBox->setCurrentIndex(1);
        dialog.ValueEdit->setText("2");
        dialog.OKButton->click();
    });
    user.answerbutton(DialogButton::ok);
    form.runcommand(ImCommand::merge);

    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::question),
              std::vector<std::string>{"Merging [G5] CHP electricity into [G2] electricity changes the allocation of "
                                       "these processes:\n[P4] heat and power plant (substitution): its substitution "
                                       "of [G5] by [G2] x 2 goes, as the two become one at that rate: the results "
                                       "stay.\nContinue?"});
    ASSERT_EQ(economicflows->count, 4);
    const FirstOrder after = firstorderof(1, 2, 2);
    EXPECT_NEAR(after.mean, 4.5, 1e-6);
    EXPECT_NEAR(after.variance, 0.1625, 1e-7);
}

// The steel production [P1] emits 0.5 CO2 [E1] (normal, sd 0.23) and 2.2 carbon dioxide [E3]
// (normal, sd 0.4), the power plant [P2] 0.3 CO2 (normal, sd 0.1) per MJ; both count 1 in
// climate change. The car [A1] runs [P1] once and [P2] twice: 0.5 + 2.2 + 2 x 0.3 = 3.3, first
// order 0.23^2 + 0.4^2 + 2^2 x 0.1^2 = 0.2529. Two normals merged: the variances add, nothing
// to ask, and the result keeps its spread.
struct CarbonDioxide : MergeCommands {
    CarbonDioxide()
    {
        environmental("carbon dioxide", 2);
        processdata->imatrix.setelement(3, 1, 2.2F);
        spread(3, 1, 1, 0.4F);
        spread(1, 1, 1, 0.23F);
        spread(1, 2, 1, 0.1F);
        categorydata->cmatrix.setelement(1, 3, 1);
        status->modified = false;
    }
    static void spread(std::uint32_t flow, std::uint32_t process, std::uint32_t distr, float unc)
    {
        processdata->imatrixdistr.setelement(flow, process, distr);
        processdata->imatrixunc.setelement(flow, process, unc);
    }
    void mergeintoco2()
    {
        open(ItemKind::environmentalflows, "[E3]");
        whenmodal<TMergeFlowsForm>([](TMergeFlowsForm& dialog) {
            dialog.ParentComboBox->setCurrentIndex(0);
            dialog.OKButton->click();
        });
        form.runcommand(ImCommand::merge);
    }
};

TEST_F(CarbonDioxide, TwoNormalAmountsMergedKeepTheSpreadOfTheResult)
{
    const FirstOrder before = firstorderof(3, 1, 1);
    EXPECT_NEAR(before.mean, 3.3, 1e-6);
    EXPECT_NEAR(before.variance, 0.2529, 1e-7);
    mergeintoco2();
    EXPECT_TRUE(user.texts(ScriptedUiServices::Shown::question).empty());
    ASSERT_EQ(environmentalflows->count, 2);
    const FirstOrder after = firstorderof(3, 1, 1);
    EXPECT_NEAR(after.mean, 3.3, 1e-6);
    EXPECT_NEAR(after.variance, 0.2529, 1e-7);
}

// The carbon dioxide uniform (width 1.2, variance 0.12) beside the normal CO2: no form holds the
// spread of their sum. The question names the spread that goes; Cancel merges nothing, OK merges
// with the CO2's: 0.0529 + 0.04 = 0.0929.
TEST_F(CarbonDioxide, AMergeWhoseSumNoFormOfSpreadHoldsNamesTheSpreadThatGoesFirst)
{
    spread(3, 1, 2, 1.2F);
    EXPECT_NEAR(firstorderof(3, 1, 1).variance, 0.0529 + 0.12 + 0.04, 1e-7);
    user.answerbutton(DialogButton::cancel);
    mergeintoco2();
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::question),
              std::vector<std::string>{"Merging [E3] carbon dioxide into [E1] CO2:\nWhere no form of spread holds the "
                                       "spread of the sum, the merged amount keeps the spread of [E1] CO2 and that of "
                                       "[E3] carbon dioxide goes:\n[P1] steel production: its uniform spread goes, "
                                       "the normal one stays.\nContinue?"});
    EXPECT_EQ(environmentalflows->count, 3);
    EXPECT_FALSE(status->modified);
    EXPECT_NEAR(firstorderof(3, 1, 1).variance, 0.0529 + 0.12 + 0.04, 1e-7);

    user.answerbutton(DialogButton::ok);
    mergeintoco2();
    ASSERT_EQ(environmentalflows->count, 2);
    EXPECT_TRUE(status->modified);
    const FirstOrder after = firstorderof(3, 1, 1);
    EXPECT_NEAR(after.mean, 3.3, 1e-6);
    EXPECT_NEAR(after.variance, 0.0929, 1e-7);
}

// Compartments of the steel project's air: [M4] air_urban holds [E3] CO2 and [M5] air_rural
// [E4] CO2, twins of [E1] CO2 in [M2] air, each counting 1 in climate change. The car [A1] runs
// the steel production [P1] once and the power plant [P2] twice.
struct AirCompartments : MergeCommands {
    AirCompartments()
    {
        named(*compartments, {"air_urban", "air_rural"});
        environmental("CO2", 4);
        environmental("CO2", 5);
        for (std::uint32_t g = 3; g <= 4; ++g) categorydata->cmatrix.setelement(1, g, 1);
        status->modified = false;
    }
    static void put(std::uint32_t flow, std::uint32_t process, float value, std::uint32_t distr, float unc)
    {
        processdata->imatrix.setelement(flow, process, value);
        processdata->imatrixdistr.setelement(flow, process, distr);
        processdata->imatrixunc.setelement(flow, process, unc);
    }
    // The project as Save would write it (a copy: the project's own file name stays).
    std::string saved() const
    {
        const std::string file = (dir.path / "copy.lca").string();
        EXPECT_TRUE(writeproject(file, true, nullptr, ""));
        return testfiles::slurp(file);
    }
    std::vector<std::string> questions() const { return user.texts(ScriptedUiServices::Shown::question); }
};

// [P1]: CO2 0.5 normal sd 0.23, the urban CO2 2.2 uniform of width 1.2 (variance 0.12); [P2]:
// 0.3 normal sd 0.1 and 0.2 normal sd 0.05. Climate change 0.5 + 2.2 + 2 x (0.3 + 0.2) = 3.7,
// first order 0.0529 + 0.12 + 4 x (0.01 + 0.0025) = 0.2229. Merging air_urban into air, no form
// holds the sum in [P1]: the question names the uniform spread that goes, Cancel leaves the
// project as it was, OK merges: 0.0529 + 4 x 0.0125 = 0.1029, the normals of [P2] added.
TEST_F(AirCompartments, MergingACompartmentNamesTheSpreadsOfTwinsThatGoFirst)
{
    put(1, 1, 0.5F, 1, 0.23F);
    put(3, 1, 2.2F, 2, 1.2F);
    put(1, 2, 0.3F, 1, 0.1F);
    put(3, 2, 0.2F, 1, 0.05F);
    const FirstOrder before = firstorderof(3, 1, 1);
    EXPECT_NEAR(before.mean, 3.7, 1e-6);
    EXPECT_NEAR(before.variance, 0.2229, 1e-7);
    const auto mergeintoair = [this] {
        open(ItemKind::compartments, "[M4]");
        whenmodal<TMergeFlowsForm>([](TMergeFlowsForm& dialog) {
            dialog.ParentComboBox->setCurrentIndex(1);
            dialog.OKButton->click();
        });
        form.runcommand(ImCommand::merge);
    };
    const std::string original = saved();

    user.answerbutton(DialogButton::cancel);
    mergeintoair();
    EXPECT_EQ(questions(), std::vector<std::string>{
                               "Merging [M4] air_urban into [M2] air:\nWhere no form of spread holds the spread of "
                               "the sum, the merged amount keeps the spread of the flow that receives it and that of "
                               "the twin emptied into it goes:\n[E3] into [E1] CO2, [P1] steel production: its "
                               "uniform spread goes, the normal one stays.\nContinue?"});
    EXPECT_EQ(saved(), original);
    EXPECT_FALSE(status->modified);

    user.answerbutton(DialogButton::ok);
    mergeintoair();
    ASSERT_EQ(compartments->count, 4);
    EXPECT_EQ(environmentalflows->item(3).compartment, 2);
    EXPECT_TRUE(status->modified);
    EXPECT_EQ(processdata->imatrixdistr.getelement(1, 2), 1u);
    EXPECT_NEAR(static_cast<double>(processdata->imatrixunc.getelement(1, 2)), std::sqrt(0.0125), 1e-7);
    const FirstOrder after = firstorderof(3, 1, 1);
    EXPECT_NEAR(after.mean, 3.7, 1e-6);
    EXPECT_NEAR(after.variance, 0.1029, 1e-7);
}

// Both air compartments go into air, the rural CO2 onto what the urban one left in [E1]. [P1]:
// 0.5 normal sd 0.23, 2.2 normal sd 0.4, 1 uniform of width 1.2; [P2]: 0.3 without spread, 0.2
// uniform of width 0.6 (variance 0.03), 0.1 uniform of width 0.3 (0.0075). Climate change 3.7 +
// 2 x 0.6 = 4.9, first order 0.0529 + 0.16 + 0.12 + 4 x (0.03 + 0.0075) = 0.4829. The urban
// amounts are carried (the normals add, the uniform beside none stays); the rural uniforms then
// meet a normal and a uniform, and go: 0.2129 + 4 x 0.03 = 0.3329.
TEST_F(AirCompartments, MergeSubcompartmentsNamesTheSpreadsThatGoOnTopOfEarlierTwins)
{
    put(1, 1, 0.5F, 1, 0.23F);
    put(3, 1, 2.2F, 1, 0.4F);
    put(4, 1, 1, 2, 1.2F);
    put(3, 2, 0.2F, 2, 0.6F);
    put(4, 2, 0.1F, 2, 0.3F);
    const FirstOrder before = firstorderof(3, 1, 1);
    EXPECT_NEAR(before.mean, 4.9, 1e-6);
    EXPECT_NEAR(before.variance, 0.4829, 1e-7);
    const std::string original = saved();

    open(ItemKind::compartments, "[M4]");
    user.answerbutton(DialogButton::cancel);
    form.runcommand(ImCommand::mergesubcompartments);
    EXPECT_EQ(questions(), std::vector<std::string>{
                               "This will merge all compartments like \"air_urban\" and \"air_rural\" into "
                               "\"air\".\nWhere no form of spread holds the spread of the sum, the merged amount "
                               "keeps the spread of the flow that receives it and that of the twin emptied into it "
                               "goes:\n[E4] into [E1] CO2, [P1] steel production: its uniform spread goes, the "
                               "normal one stays\n[E4] into [E1] CO2, [P2] power plant: its uniform spread goes, the "
                               "uniform one stays.\nContinue?"});
    EXPECT_EQ(saved(), original);
    EXPECT_FALSE(status->modified);

    user.answerbutton(DialogButton::ok);
    form.runcommand(ImCommand::mergesubcompartments);
    ASSERT_EQ(compartments->count, 3);
    EXPECT_EQ(processdata->imatrix.getelement(4, 1), 0);
    EXPECT_EQ(processdata->imatrixdistr.getelement(1, 2), 2u);
    EXPECT_NEAR(static_cast<double>(processdata->imatrixunc.getelement(1, 2)), 0.6, 1e-7);
    const FirstOrder after = firstorderof(3, 1, 1);
    EXPECT_NEAR(after.mean, 4.9, 1e-6);
    EXPECT_NEAR(after.variance, 0.3329, 1e-7);
}

TEST_F(MergeCommands, MergeSubclassesAsksFirst)
{
    named(*klasses, {"metals_cast"});
    economicflows->item(3).klass = 4;
    open(ItemKind::klasses, "[K4]");
    user.answerbutton(DialogButton::cancel);
    form.runcommand(ImCommand::mergesubclasses);
    EXPECT_EQ(klasses->count, 4);

    named(*klasses, {"metals"});   // [K5]: without "_" it goes into no other class
    user.answerbutton(DialogButton::ok);
    form.runcommand(ImCommand::mergesubclasses);
    std::vector<std::string> names;
    for (std::int32_t k = 1; k <= klasses->count; ++k) names.push_back(klasses->getname(k));
    EXPECT_EQ(names, (std::vector<std::string>{"-", "metals", "energy", "metals"}));
    EXPECT_EQ(economicflows->item(3).klass, 2);   // into the first "metals", which came before it
    EXPECT_TRUE(status->modified);
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::question).back(),
              "This will merge all classes like \"materials_plastics\" and \"materials_natural\" into \"materials\".");
}

TEST_F(MergeCommands, AnEconomicFlowMovesToANewCompartmentOnceTheLossOfItsFunctionIsAccepted)
{
    open(ItemKind::economicflows, "[G2]");
    whenmodal<TConvertEconomicFlowForm>([](TConvertEconomicFlowForm& dialog) {
        dialog.CompartmentComboBox->setCurrentIndex(3);   // "new compartment ..."
        dialog.IndustriesCheckBox->click();
        dialog.OKButton->click();
    });
    user.answerbutton(DialogButton::ok);   // its function in the power plant is lost
    user.answertext("soil");
    form.runcommand(ImCommand::converteconomic);

    ASSERT_EQ(environmentalflows->count, 3);
    EXPECT_EQ(environmentalflows->item(3).name, "electricity");
    EXPECT_EQ(compartments->getname(environmentalflows->item(3).compartment), "soil");
    EXPECT_FLOAT_EQ(static_cast<float>(processdata->imatrix.getelement(3, 2)), 1);
    EXPECT_FLOAT_EQ(static_cast<float>(processdata->imatrix.getelement(3, 1)), -2);
    EXPECT_EQ(economicflows->count, 2);
    EXPECT_TRUE(status->modified);
}

// Lead becomes a waste: its entries come along with their spreads and notes, the steel
// production's lead of 0 (a spread and a comment, as an import gives them) included.
TEST_F(MergeCommands, AnEnvironmentalFlowBecomesAWasteWithItsEntriesWhole)
{
    Tprocessdata& d = *processdata;
    d.imatrixdistr.setelement(2, 3, 1);
    d.imatrixunc.setelement(2, 3, 0.002F);
    d.imatrixinfo.setelement(2, 3, 1);
    d.imatrixcom.setelement(2, 3, "measured");
    d.imatrixdistr.setelement(2, 1, 1);
    d.imatrixunc.setelement(2, 1, 0.004F);
    d.imatrixcom.setelement(2, 1, "below detection");
    open(ItemKind::environmentalflows, "[E2]");
    whenmodal<TConvertEnvironmentalFlowForm>([](TConvertEnvironmentalFlowForm& dialog) { dialog.OKButton->click(); });
    form.runcommand(ImCommand::convertenvironmental);

    ASSERT_EQ(economicflows->count, 4);
    EXPECT_EQ(economicflows->getlabel(4), "[W4]");
    EXPECT_FLOAT_EQ(static_cast<float>(d.tmatrix.getelement(4, 3)), 0.01F);
    EXPECT_EQ(d.tmatrixdistr.getelement(4, 3), 1u);
    EXPECT_FLOAT_EQ(static_cast<float>(d.tmatrixunc.getelement(4, 3)), 0.002F);
    EXPECT_EQ(d.tmatrixinfo.getelement(4, 3), 1u);
    EXPECT_EQ(d.tmatrixcom.getelement(4, 3), "measured");
    EXPECT_EQ(d.tmatrix.getelement(4, 1), 0);
    EXPECT_EQ(d.tmatrixdistr.getelement(4, 1), 1u);
    EXPECT_FLOAT_EQ(static_cast<float>(d.tmatrixunc.getelement(4, 1)), 0.004F);
    EXPECT_EQ(d.tmatrixcom.getelement(4, 1), "below detection");
    EXPECT_EQ(environmentalflows->count, 1);
    EXPECT_TRUE(status->modified);
}

TEST_F(MergeCommands, MonetarizeNeedsACostUnitAndReportsWhatItSkipped)
{
    economicflows->item(1).price = 2;
    open(ItemKind::economicflows, "[G1]");
    project.costunit.clear();
    form.runcommand(ImCommand::monetarize);
    EXPECT_EQ(warnings().size(), 1u);
    EXPECT_EQ(economicflows->item(1).price, 2);

    project.costunit = "EUR";
    whenmodal<TMonetarizeEconomicFlowForm>([](TMonetarizeEconomicFlowForm& dialog) {
        dialog.FlowsButtons->button(0)->click();
        dialog.OKButton->click();
    });
    form.runcommand(ImCommand::monetarize);
    EXPECT_EQ(warnings().back(), "2 unpriced economic flows skipped");
    EXPECT_EQ(economicflows->item(1).price, 1);
    EXPECT_EQ(economicflows->getunitname(1), "EUR");
    EXPECT_FLOAT_EQ(static_cast<float>(processdata->tmatrix.getelement(1, 1)), 2);
    EXPECT_TRUE(status->modified);
}

TEST_F(MergeCommands, TheSelectedWasteBecomesItsTreatment)
{
    open(ItemKind::economicflows, "[W3]");
    whenmodal<TConvertWasteForm>([](TConvertWasteForm& dialog) {
        EXPECT_EQ(dialog.WastesButtons->checkedId(), 1);
        dialog.OKButton->click();
    });
    form.runcommand(ImCommand::convertwaste);
    EXPECT_EQ(economicflows->item(3).name, "Treatment of scrap");
    EXPECT_FLOAT_EQ(static_cast<float>(processdata->tmatrix.getelement(3, 3)), 1);
    EXPECT_TRUE(status->modified);
}

}  // namespace

// Merge and the flow conversions run from the item manager offscreen on the small steel project,
// the user played by a script and the dialogs driven once they are shown: the closing steps,
// the Adjust value dialog in the middle of a merge, the question before a conversion loses a
// function, the new compartment's name, and the warnings of Monetarize.
#include "shell/mergecommands.h"

#include "model/status.h"
#include "shell/flowconversionforms.h"
#include "shell/manageitemsform.h"
#include "shell/mergeforms.h"
#include "tests/shell/itemmanagerfixture.h"
#include "tests/shell/itemmanagerwindow.h"
#include "toolkit/stringgrid.h"
#include "toolkit/widgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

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
                                       "pseudo-inverse or a cut-off or allocation that leaves one producer\n"
                                       "Continue?"});
    EXPECT_EQ(economicflows->count, 4);
    EXPECT_FALSE(status->modified);

    user.answerbutton(DialogButton::ok);
    mergeintoelectricity();
    EXPECT_EQ(economicflows->count, 3);
    EXPECT_FLOAT_EQ(static_cast<float>(processdata->tmatrix.getelement(2, 4)), 1);
    EXPECT_TRUE(status->modified);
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

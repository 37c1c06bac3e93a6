// The Edit flow dialog offscreen, alone and as the flow lists' edit dialog: OK from every rule
// at each change, the waste question, Details that keep what was typed, the three-state cut-off
// box, new-item entries, the meta-information format, the attribute grid and Print.
#include "editors/editflowform.h"

#include "tests/editors/flowfixture.h"
#include "tests/editors/flowwindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "toolkit/stringgrid.h"
#include "tests/toolkit/helpfolder.h"
#include "tests/toolkit/helpkey.h"
#include "tests/toolkit/testpictures.h"

namespace {

// Sets the program settings before each test, so that the dialog starts with details open, at
// level 2 and without waste questions. A test that needs another setting changes it before it
// fills a form.
struct EditFlowWindow : FlowProject {
    testfiles::TempFolder folder;
    EditFlowWindow()
    {
        programsettings->includelabels = false;
        programsettings->viewdetails = true;
        programsettings->viewmode = 2;
        programsettings->notifywastes = false;
    }
    // Qt emits activated for a user's choice but not for setCurrentIndex, so the helper emits it
    // to run the handlers tied to a real choice. Combo entries count from 0 and project items from
    // 1: entry 2 of the regions is region 3.
    static void choose(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    // The dialog on a flow, filled as the list fills it.
    static void open(TEditFlowForm& form, char kind, std::int32_t index)
    {
        // Kind and index have to be set before FormClick, which fills the controls for the flow
        // they name.
        form.kind = kind;
        form.index = index;
        form.FormClick();
    }
};

}  // namespace

TEST_F(EditFlowWindow, TheListStoresWhatTheDialogHoldsAfterOk)
{
    const InstalledFlowDialogs dialogs;
    const std::int32_t flow = economic("steel", 0, 2, 2);
    // The handler is registered before edititem because the dialog is modal: edititem returns
    // after the dialog closes, so the user's part has to run from inside. A failed ASSERT in the
    // lambda leaves the lambda, not the test.
    whenmodal([](QWidget* modal) {
        auto* form = qobject_cast<TEditFlowForm*>(modal);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle().toStdString(), "Edit economic flow [G1]");
        // The focus follows the field name "code" that is passed to edititem below.
        EXPECT_EQ(form->focusWidget(), form->CodeEdit);
        form->NameEdit->setText("stainless steel");
        form->CodeEdit->setText("7439-89-6");
        choose(form->RegionComboBox, 2);   // DE
        form->InfraCheckBox->click();
        form->CutOffCheckBox->click();    // cut off by hand
        form->PriceEdit->setText("1.5");
        form->OKButton->click();
    });
    ASSERT_TRUE(economicflows->edititem(flow, false, "code"));
    // The item is read after the dialog is gone, so these are the stored values. The class was not
    // touched and must still be the 2 given at creation, while entry 2 of the region combo arrives
    // as region 3.
    const Teconomicflow& f = economicflows->item(flow);
    EXPECT_EQ(f.name, "stainless steel");
    EXPECT_EQ(f.code, "7439-89-6");
    EXPECT_EQ(f.region, 3);
    EXPECT_EQ(f.klass, 2);
    EXPECT_EQ(f.infra, 1);
    // The stored number runs against the box: 0 is cut off, and an unchecked box reads back as 1.
    EXPECT_EQ(f.cutoff, 0);
    EXPECT_FLOAT_EQ(f.price, 1.5F);
    EXPECT_TRUE(status->modified);
}

TEST_F(EditFlowWindow, AnEnvironmentalDuplicateDisablesOkUntilTheCompartmentDiffers)
{
    environmental("CO2", 2, 2);   // air, NL
    environmental("NOx", 2, 2);
    TEditFlowForm form;
    open(form, 'E', 2);
    EXPECT_TRUE(form.OKButton->isEnabled());
    // The text is set in two steps, as typing would do it, because OK has to be decided at each
    // change and not just when the field is left.
    form.NameEdit->setText("CO");
    EXPECT_TRUE(form.OKButton->isEnabled());
    form.NameEdit->setText("CO2");   // the keystroke that reproduces the other's name
    EXPECT_FALSE(form.OKButton->isEnabled());
    // Entry 2 is compartment 3, while the other CO2 is in compartment 2. Name and region still
    // agree, so the compartment alone lifts the clash.
    choose(form.CompartmentComboBox, 2);   // water
    EXPECT_TRUE(form.OKButton->isEnabled());
    // Details off: the compartment stays in view.
    form.DetailsButton->click();
    // The form is not shown here, so isVisible would be false for each control. isVisibleTo tells
    // whether the control would appear once the form does.
    EXPECT_TRUE(form.CompartmentComboBox->isVisibleTo(&form));
    EXPECT_FALSE(form.RegionComboBox->isVisibleTo(&form));
}

TEST_F(EditFlowWindow, APriceAgainstTheKindOrNotANumberKeepsOkDisabledAndStoresNothing)
{
    projectdata->financialeconomicflows = true;
    // The second argument makes the flow a waste, which is entry 1 of the kind combo, so a price
    // of 5 has the wrong sign.
    const std::int32_t flow = economic("scrap", 1);
    TEditFlowForm form;
    open(form, 'G', flow);
    form.PriceEdit->setText("5");
    EXPECT_FALSE(form.OKButton->isEnabled());
    // A plain setCurrentIndex is enough here, so the kind has to be followed by its index change
    // and not just by activated.
    form.KindComboBox->setCurrentIndex(0);   // good: every rule runs again
    EXPECT_TRUE(form.OKButton->isEnabled());
    form.PriceEdit->setText("5 EUR");
    EXPECT_FALSE(form.OKButton->isEnabled());
    form.KindComboBox->setCurrentIndex(1);
    EXPECT_FALSE(form.OKButton->isEnabled());   // a change of another field does not let it through
    // Calling accept goes past the disabled button, so accept has to apply the rules itself.
    form.accept();                              // Enter, or OK reached otherwise
    EXPECT_NE(form.result(), QDialog::Accepted);
}

TEST_F(EditFlowWindow, EachWasteKeywordInAGoodsNameAsksAndNoKeepsTheDialogOpen)
{
    programsettings->notifywastes = true;
    // The name now contains two listed keywords, and each brings its own question.
    programsettings->wastes.setelement(2, "water");
    const std::int32_t flow = economic("waste water");
    TEditFlowForm form;
    open(form, 'G', flow);
    // Answers are queued before the click because the questions come up while the click is being
    // handled.
    user.answerbutton(DialogButton::no);
    form.OKButton->click();
    EXPECT_NE(form.result(), QDialog::Accepted);
    // A "no" ends the round at once: one question was shown although two keywords match.
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::question),
              std::vector<std::string>{"Are you sure that the flow is not a waste?"});
    // The next click starts again from the first keyword, so it takes two answers, and the count
    // becomes 1 + 2 = 3.
    user.answerbutton(DialogButton::yes);
    user.answerbutton(DialogButton::yes);
    form.OKButton->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::question).size(), 3u);
    // A waste is not asked about.
    TEditFlowForm waste;
    open(waste, 'G', flow);
    // The stored flow is still a good with the same name. The waste question therefore has to
    // follow the kind in the combo, not the one in the project.
    waste.KindComboBox->setCurrentIndex(1);
    waste.OKButton->click();
    EXPECT_EQ(waste.result(), QDialog::Accepted);
    EXPECT_EQ(user.pending(), 0u);
}

TEST_F(EditFlowWindow, DetailsKeepWhatWasTypedAndTheStudentNeverSeesTheId)
{
    const std::int32_t flow = economic("steel");
    TEditFlowForm form;
    open(form, 'G', flow);
    form.NameEdit->setText("typed");
    // Details start open, so the first click closes them and the second opens them again. Neither
    // may refill the controls from the stored flow, or the typed name would be lost.
    form.DetailsButton->click();
    EXPECT_EQ(form.NameEdit->text().toStdString(), "typed");
    EXPECT_FALSE(form.CodeEdit->isVisibleTo(&form));
    EXPECT_EQ(form.DetailsButton->text().toStdString(), "v More");
    form.DetailsButton->click();
    EXPECT_TRUE(form.IDEdit->isVisibleTo(&form));

    // Details are open again at this point, so the group box shows and the absent ID comes from
    // level 0 alone.
    programsettings->viewmode = 0;
    TEditFlowForm student;
    open(student, 'G', flow);
    EXPECT_TRUE(student.MetaInformationGroupBox->isVisibleTo(&student));
    EXPECT_FALSE(student.IDEdit->isVisibleTo(&student));
}

TEST_F(EditFlowWindow, AClickCyclesTheCutOffBoxBetweenCheckedAndUncheckedOnly)
{
    const std::int32_t flow = economic("ore");
    // A stored 2 is the third state, shown as partially checked.
    economicflows->item(flow).cutoff = 2;
    TEditFlowForm form;
    open(form, 'G', flow);
    EXPECT_EQ(form.CutOffCheckBox->checkState(), Qt::PartiallyChecked);
    // By default a three-state box in Qt passes through partially checked on its way from
    // unchecked to checked. The dialog has to skip that step, so that a user can leave the third
    // state but not click back into it.
    const Qt::CheckState expected[] = {Qt::Checked, Qt::Unchecked, Qt::Checked, Qt::Unchecked};
    for (const Qt::CheckState state : expected) {
        form.CutOffCheckBox->click();
        EXPECT_EQ(form.CutOffCheckBox->checkState(), state);
    }
    EditFlowFields fields;
    form.readback(fields);
    // The last click left the box unchecked, which reads back as 1.
    EXPECT_EQ(fields.cutoffstate, 1);
}

TEST_F(EditFlowWindow, TheAttributesFieldOpensTheGridFirstOrJustTheDialog)
{
    const std::int32_t flow = economic("steel", 0, 2);
    {
        TEditFlowForm form;
        open(form, 'G', flow);
        form.focusfield("attributes");   // no attribute: nothing opens
        // With no attribute defined the button is disabled and no window opens, so the focus falls
        // back to the name.
        EXPECT_EQ(form.focusWidget(), form.NameEdit);
        EXPECT_FALSE(form.AttributesButton->isEnabled());
    }
    // The attribute is added before the second form is filled, so that its button is enabled.
    named(*attributes, {"mass"});
    TEditFlowForm form;
    open(form, 'G', flow);
    std::string caption;
    // Rejecting the attribute window lets focusfield return. Until then the call blocks, so
    // capturing caption by reference is sound.
    whenmodal([&caption](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        static_cast<QDialog*>(modal)->reject();
    });
    form.focusfield("attributes");
    EXPECT_EQ(caption, "Attributes - steel[NL]");
}

TEST_F(EditFlowWindow, ANewItemEntryAppendsANamedItemAtOnce)
{
    const std::int32_t flow = economic("steel");
    TEditFlowForm form;
    open(form, 'G', flow);
    user.answertext("t");
    // There are 4 units, at entries 0 to 3, so entry 4 is the extra "new unit ..." one. Afterwards
    // the new unit 5 sits at entry 4 and the extra entry moves to 5, which gives 6 entries.
    choose(form.UnitComboBox, units->count);   // "new unit ..."
    EXPECT_EQ(units->count, 5);
    EXPECT_EQ(units->getname(5), "t");
    EXPECT_EQ(form.UnitComboBox->currentIndex(), 4);
    EXPECT_EQ(form.UnitComboBox->count(), 6);
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::prompt), std::vector<std::string>{"Edit unit [U5]"});
    // Cancelled naming keeps the new region under its default name, selected.
    user.answercancel();
    // Cancelling the prompt cancels the name and not the new region. Items made this way enter the
    // project at once, so the project is marked although this dialog has not been accepted.
    choose(form.RegionComboBox, regions->count);
    EXPECT_EQ(regions->getname(5), "new region");
    EXPECT_EQ(form.RegionComboBox->currentIndex(), 4);
    EXPECT_TRUE(status->modified);
}

TEST_F(EditFlowWindow, AChosenFormatReplacesTheRecordAndNoneAsksFirst)
{
    const std::int32_t flow = environmental("CO2");
    environmentalflows->newmetainformation(flow, 2);
    TEditFlowForm form;
    open(form, 'E', flow);
    EXPECT_EQ(form.MetaInformationFormatComboBox->currentIndex(), 2);
    choose(form.MetaInformationFormatComboBox, 1);   // EcoSpold, silently
    // The reference is kept through the following choices, so each later check reads what the
    // project holds then.
    const Tenvironmentalflow& f = environmentalflows->item(flow);
    EXPECT_EQ(f.metaformat, 1);
    EXPECT_TRUE(static_cast<bool>(f.metainformation1));
    // Each format has a record of its own, and choosing format 1 has to create the first and drop
    // the second, so that a flow does not carry both.
    EXPECT_FALSE(static_cast<bool>(f.metainformation2));
    EXPECT_TRUE(user.texts(ScriptedUiServices::Shown::question).empty());
    user.answerbutton(DialogButton::cancel);
    choose(form.MetaInformationFormatComboBox, 0);
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::question),
              std::vector<std::string>{"This will delete the present meta-information for this environmental flow."});
    // The combo already stood at 0 when the question came up, so a cancel has to move it back to 1
    // as well as keep the record.
    EXPECT_EQ(form.MetaInformationFormatComboBox->currentIndex(), 1);
    EXPECT_EQ(f.metaformat, 1);
    user.answerbutton(DialogButton::ok);
    choose(form.MetaInformationFormatComboBox, 0);
    EXPECT_EQ(f.metaformat, 0);
    EXPECT_FALSE(form.ViewMetaInformationButton->isEnabled());
}

TEST_F(EditFlowWindow, AnAttributeEditIsStoredAtOnceAndMarksTheProject)
{
    named(*attributes, {"mass"});
    const std::int32_t flow = economic("steel");
    TAttributesForm grid;
    grid.kind = 'G';
    grid.index = flow;
    grid.FormClick();
    ASSERT_EQ(grid.AttributesStringGrid->gridrows(), 2);
    // Row 0 holds the headings, so row 1 selects attribute 1 for the Edit button.
    grid.AttributesStringGrid->griddata().Row = 1;
    user.answertext("7.85");
    grid.EditButton->click();
    // The value is read from the project with no OK in between: this window stores each edit as it
    // is made.
    EXPECT_FLOAT_EQ(economicflows->item(flow).attributevalues.getelement(1), 7.85F);
    EXPECT_EQ(grid.AttributesStringGrid->celltext(2, 1), "7.85");
    // The attribute has been given no unit, so a dash stands before the flow's unit.
    EXPECT_EQ(grid.AttributesStringGrid->celltext(3, 1), "-/kg");
    EXPECT_TRUE(status->modified);
    user.answercancel();   // a cancelled prompt changes nothing
    grid.EditButton->click();
    EXPECT_FLOAT_EQ(economicflows->item(flow).attributevalues.getelement(1), 7.85F);
}

// The prompt "Edit value" of an attribute belongs to the window of the flow's attributes: F1 in
// it opens the flows page, which tells of attributes, not the contents.
TEST_F(EditFlowWindow, F1InAnAttributesEditValueOpensTheFlowsPage)
{
    named(*attributes, {"mass"});
    const std::int32_t flow = economic("steel");
    const testfiles::HelpFolder help;
    testfiles::RealPrompts screen;
    // Puts real prompts in place of the scripted answers until the test ends, because F1 needs an
    // actual window to be pressed in.
    const ScopedUiServices prompts(screen);
    TEditFlowForm form;
    open(form, 'G', flow);
    std::vector<testfiles::SeenPrompt> seen;
    // Three modal windows are nested: the flow dialog, the attribute window and the prompt. Each
    // is opened from code that runs while the one outside it is still open.
    EXPECT_TRUE(testfiles::whilemodal<TEditFlowForm>([&] { form.exec(); }, [&](TEditFlowForm& dialog) {
        EXPECT_TRUE(testfiles::whilemodal<TAttributesForm>([&] { dialog.AttributesButton->click(); },
                                                           [&](TAttributesForm& values) {
                                                               values.AttributesStringGrid->griddata().Row = 1;
                                                               seen = testfiles::promptsseen(screen, [&] { values.EditButton->click(); });
                                                           }));
    }));
    EXPECT_EQ(seen, (std::vector<testfiles::SeenPrompt>{{formcaption("Edit value"), "Edit value", help.page("flows")}}));
    // Reaching the right page is not enough: the page must also have a section on attributes.
    EXPECT_NE(testfiles::manualpage("flows").find("## Attributes"), std::string::npos);
}

TEST_F(EditFlowWindow, PrintWritesTheVisibleFieldsAndTheScreenshotShowsThemWhole)
{
    projectdata->financialeconomicflows = true;
    projectdata->costunit = "EUR";
    const std::int32_t flow = economic("hot rolled steel coil", 0, 2, 2);
    economicflows->item(flow).price = 0.65F;
    TEditFlowForm form;
    open(form, 'G', flow);
    form.screenshot().save(testpicture("editflow.png"));
    // The price unit joins the project's cost unit and the flow's unit.
    EXPECT_EQ(form.PriceUnitEdit->text().toStdString(), "EUR/kg");
    // The list is compared whole, so order counts too. An empty code keeps its line, and choices
    // print by name, such as NL for region 2.
    EXPECT_EQ(printedlines([&form] { form.PrintButtonClick(); }, folder),
              (std::vector<std::string>{"Name = hot rolled steel coil", "Code = ", "ID = -", "Unit = kg",
                                        "Kind = good", "Cut off = no", "Infra = no", "Region = NL", "Class = metals",
                                        "Meta-information = None", "Price = 0.65 EUR/kg"}));
}

// The value and uncertainty editor, the conversion and the pedigree dialogs offscreen, with the
// user played by a script.
#include "editors/conversion.h"
#include "editors/conversionform.h"
#include "editors/valueeditor.h"
#include "editors/valueeditorform.h"

#include "model/flows.h"
#include "model/projectdata.h"
#include "toolkit/formlayout.h"
#include "toolkit/scripteduiservices.h"
#include "toolkit/widgets.h"
#include "tests/toolkit/testpictures.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Runs act on the modal dialog that the next call opens. The zero timer fires only once an event
// loop runs, and that is the dialog's own, so this has to be queued before the blocking call. act
// must close the dialog, otherwise that call does not return.
template <class Dialog, class Act>
void whenmodal(Act act)
{
    QTimer::singleShot(0, [act] {
        // Null when no modal window is up or it is of another type; the ASSERT then leaves the
        // lambda before act can use it.
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

// Gives each test a fresh project with one economic flow, steel, and a scripted user that answers
// the prompts. Tests queue the answers in user before the action that asks, and read the messages
// shown from it afterwards.
struct ValueEditor : ::testing::Test {
    ScriptedUiServices user;
    // Declared after user and so destroyed before it, which keeps the reference valid for the
    // whole life of the scope.
    ScopedUiServices scope{user};
    Tprojectdata project;

    ValueEditor()
    {
        project.newproject();
        // The label matters: it makes the flow text [G1] steel, and without one the form cannot
        // tell which flow to edit.
        programsettings->includelabels = true;
        programsettings->viewmode = 2;   // the scientist: Details on
        economicflows->insertitem(1);
        // insertitem counts from 1 and items from 0, so both lines mean the same flow.
        economicflows->items[0].name = "steel";
    }

    // A process coefficient as the item editor gives it.
    static void fill(TEditValueAndUncertaintyForm& form, float value, std::uint8_t distribution, float parameter)
    {
        form.flowtext = economicflows->getdisplayname(1);
        form.unittext = "kg";
        form.value = value;
        form.withuncertainty = true;
        form.withmetainformation = true;
        form.distribution = distribution;
        form.parameter = parameter;
        form.metainformationtext = "(1,2,-,-,5,3)measured";
        // FormShow brings the fields into the controls, so they have to be set first. It is called
        // directly because fill does not show the form on screen.
        form.FormShow();
    }
    // setText emits textChanged but not textEdited, which Qt keeps for the user's own typing; the
    // explicit signal makes the form react as if keys had been pressed.
    static void type(QLineEdit* edit, const char* text)
    {
        edit->setText(text);
        emit edit->textEdited(edit->text());
    }
    // activated is likewise sent by Qt only for a user's choice, so it is emitted by hand once the
    // index is set.
    static void choose(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
};

}  // namespace

TEST_F(ValueEditor, ShowsTheCoefficientWithItsPlotAndKeepsAnUneditedValueExactly)
{
    TEditValueAndUncertaintyForm form;
    const float stored = std::nextafter(2.5F, 3.0F);   // more digits than the edit shows
    fill(form, stored, 4, 0.5F);
    EXPECT_EQ(str(form.FlowEdit->text()), "[G1] steel");
    EXPECT_EQ(str(form.ValueEdit->text()), "2.5");
    EXPECT_EQ(str(form.DistributionComboBox->currentText()), "lognormal");
    EXPECT_EQ(str(form.ParameterLabel->text()), "&Phi");
    EXPECT_EQ(str(form.MetaInformationFormatComboBox->currentText()), "EcoSpold");
    EXPECT_TRUE(form.MetaInformationButton->isEnabled());
    EXPECT_TRUE(form.OKButton->isEnabled());
    EXPECT_FALSE(form.UncertaintyGroupBox->isHidden());
    EXPECT_FALSE(form.DistributionImage->isHidden());
    EXPECT_GE(form.width(), 634);
    EXPECT_GE(form.height(), 471);
    EXPECT_TRUE(form.screenshot().save(testpicture("valueeditor.png"), "PNG"));

    form.OKButtonClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Parsing the shown 2.5 would give a neighbouring single, so this passes only when the
    // untouched edit hands back the stored value.
    EXPECT_EQ(form.value, stored);
    EXPECT_EQ(form.distribution, 4);
    EXPECT_EQ(form.parameter, 0.5F);
    EXPECT_EQ(form.metainformationtext, "(1,2,-,-,5,3)measured");
}

TEST_F(ValueEditor, WithoutDetailsOnlyValueAndUnitShowAndOkKeepsTheUncertainty)
{
    // Set before fill, since the view mode decides whether the form opens with its details.
    programsettings->viewmode = 0;
    TEditValueAndUncertaintyForm form;
    fill(form, 3, 1, 0.25F);
    EXPECT_TRUE(form.UncertaintyGroupBox->isHidden());
    EXPECT_TRUE(form.MetaInformationGroupBox->isHidden());
    EXPECT_TRUE(form.FlowPropertiesGroupBox->isHidden());
    EXPECT_TRUE(form.DistributionImage->isHidden());
    EXPECT_EQ(str(form.DetailsButton->text()), "v More");
    EXPECT_LT(form.width(), 634);
    EXPECT_TRUE(form.screenshot().save(testpicture("valueeditor-small.png"), "PNG"));
    type(form.ValueEdit, "4");
    form.OKButtonClick();
    EXPECT_EQ(form.value, 4);
    // The distribution and its parameter were hidden but must still be stored as they came in.
    EXPECT_EQ(form.distribution, 1);
    EXPECT_EQ(form.parameter, 0.25F);

    // Details shows every group of a coefficient with uncertainty and a text.
    TEditValueAndUncertaintyForm other;
    fill(other, 3, 1, 0.25F);
    // The view mode is still 0, so this form also opens small until the button unfolds it.
    other.DetailsButtonClick();
    EXPECT_EQ(str(other.DetailsButton->text()), "^ Less");
    EXPECT_FALSE(other.UncertaintyGroupBox->isHidden());
    EXPECT_FALSE(other.MetaInformationGroupBox->isHidden());
    EXPECT_FALSE(other.FlowPropertiesGroupBox->isHidden());
}

// "v More" has no access key: Alt+M, or any Alt+letter no control of the window answers, must
// not type its letter into the value ("0.8" became "0.8mq" and OK greyed without a word), while
// the window's access keys still act.
TEST_F(ValueEditor, AnAltLetterThatIsNoAccessKeyTypesNothing)
{
    TEditValueAndUncertaintyForm form;
    fill(form, 3, 4, 0.5F);
    // Focus and access keys need a visible, active window, which fill alone does not give.
    form.show();
    QApplication::setActiveWindow(&form);
    form.ValueEdit->setFocus();
    form.ValueEdit->clear();
    QTest::keyClicks(form.ValueEdit, "0.8");
    QTest::keyClick(form.ValueEdit, Qt::Key_M, Qt::AltModifier);
    QTest::keyClick(form.ValueEdit, Qt::Key_Q, Qt::AltModifier);
    QTest::keyClick(form.ValueEdit, Qt::Key_5, Qt::AltModifier);
    EXPECT_EQ(str(form.ValueEdit->text()), "0.8");
    EXPECT_TRUE(form.OKButton->isEnabled());
    // One beep at least for each of the three refused keys.
    EXPECT_GE(user.beeps, 3);
    // P is the access key of the label shown for distribution 4, the one passed to fill. It moves
    // the focus to the parameter's edit and leaves the text there as it was.
    QTest::keyClick(form.ValueEdit, Qt::Key_P, Qt::AltModifier);   // "&Phi"
    EXPECT_TRUE(form.Parameter1Edit->hasFocus());
    EXPECT_EQ(str(form.Parameter1Edit->text()), "0.5");
    form.OKButtonClick();
    EXPECT_EQ(form.value, 0.8F);
}

TEST_F(ValueEditor, OkIsRefusedForValuesItCannotStore)
{
    TEditValueAndUncertaintyForm form;
    fill(form, 3, 2, 1);
    for (const char* bad : {"0", "-2", "abc", "inf", "nan", "1e40", ""}) {
        type(form.ValueEdit, bad);
        EXPECT_FALSE(form.OKButton->isEnabled()) << bad;
        // The sampled point must be white, as the picture carries no curve while the input is
        // invalid.
        EXPECT_TRUE(form.DistributionImage->pixmap().toImage().pixelColor(200, 200) == Qt::white) << bad;
    }
    // Made valid again so that the parameter alone decides: 0 is no spread for a uniform
    // distribution.
    type(form.ValueEdit, "3");
    type(form.Parameter1Edit, "0");
    EXPECT_FALSE(form.OKButton->isEnabled());
    type(form.Parameter1Edit, "2");
    EXPECT_TRUE(form.OKButton->isEnabled());
    form.OKButtonClick();   // an invalid OK would have raised; this one stores
    EXPECT_EQ(form.parameter, 2);

    // "-" takes the parameter away: its edit reads 0 and OK stores 0.
    TEditValueAndUncertaintyForm none;
    fill(none, 3, 2, 1);
    choose(none.DistributionComboBox, 0);
    EXPECT_FALSE(none.Parameter1Edit->isEnabled());
    EXPECT_FALSE(none.ConversionButton->isEnabled());
    EXPECT_EQ(str(none.ParameterLabel->text()), "&Parameter");
    none.OKButtonClick();
    EXPECT_EQ(none.distribution, 0);
    EXPECT_EQ(none.parameter, 0);
}

TEST_F(ValueEditor, TheFormatBoxAsksBeforeTheTextGoesAndNeverWipesIt)
{
    TEditValueAndUncertaintyForm form;
    fill(form, 3, 0, 0);
    choose(form.MetaInformationFormatComboBox, 2);   // ELCD: the pedigree stays
    EXPECT_EQ(form.metainformationtext, "(1,2,-,-,5,3)measured");
    // The answer is queued first, because choosing row 0 asks at once. Cancel has to undo the
    // choice in the box as well as keep the text.
    user.answerbutton(DialogButton::cancel);
    choose(form.MetaInformationFormatComboBox, 0);
    EXPECT_EQ(form.metainformationtext, "(1,2,-,-,5,3)measured");
    EXPECT_EQ(str(form.MetaInformationFormatComboBox->currentText()), "EcoSpold");
    user.answerbutton(DialogButton::ok);
    choose(form.MetaInformationFormatComboBox, 0);
    EXPECT_EQ(user.shown.back().text, "This will delete the present meta-information for this flow.");
    EXPECT_EQ(form.metainformationtext, "");
    EXPECT_FALSE(form.MetaInformationButton->isEnabled());
    // The text is empty now, so the format needs a single space to mark meta-information as
    // present, and the pedigree button is enabled with it.
    choose(form.MetaInformationFormatComboBox, 1);   // a coefficient without text gets one
    EXPECT_EQ(form.metainformationtext, " ");
    EXPECT_TRUE(form.MetaInformationButton->isEnabled());
    // Nothing left over means that both queued answers were really asked for.
    EXPECT_EQ(user.pending(), 0U);
}

TEST_F(ValueEditor, ThePedigreeDialogShowsTheScoresAndWritesTheSameTextBack)
{
    TEditValueAndUncertaintyForm form;
    fill(form, 3, 0, 0);
    // Queued before MetaInformationButtonClick, which blocks until the dialog closes. Box row
    // equals score, with row 0 for a dash.
    whenmodal<TDataMetaInformation1Form>([](TDataMetaInformation1Form& dialog) {
        const int expected[6] = {1, 2, 0, 0, 5, 3};
        for (int k = 0; k < 6; ++k) EXPECT_EQ(dialog.PedigreeComboBoxes[k]->currentIndex(), expected[k]);
        EXPECT_EQ(str(dialog.CommentEdit->text()), "measured");
        EXPECT_TRUE(dialog.screenshot().save(testpicture("pedigree.png"), "PNG"));
        dialog.OKButton->click();
    });
    form.MetaInformationButtonClick();
    EXPECT_EQ(form.metainformationtext, "(1,2,-,-,5,3)measured");

    whenmodal<TDataMetaInformation1Form>([](TDataMetaInformation1Form& dialog) {
        // This second opening starts from the text the first one wrote. The third score was a
        // dash, and row 4 makes it 4 in the text below.
        dialog.PedigreeComboBoxes[2]->setCurrentIndex(4);
        dialog.CommentEdit->setText("estimated");
        dialog.OKButton->click();
    });
    form.MetaInformationButtonClick();
    EXPECT_EQ(form.metainformationtext, "(1,2,4,-,5,3)estimated");
}

TEST_F(ValueEditor, ConversionRewritesValueAndParameterFromTheChosenRepresentation)
{
    TEditValueAndUncertaintyForm form;
    fill(form, 10, 1, 2);
    whenmodal<TConversionForm>([](TConversionForm& dialog) {
        // It opens on the coefficient as the program keeps it, its caption whole.
        EXPECT_EQ(str(dialog.RepresentationComboBox->currentText()), "KAVLA");
        EXPECT_EQ(str(dialog.Par1Label->text()), "&Value");
        EXPECT_EQ(str(dialog.Par2Label->text()), "&Sigma");
        EXPECT_EQ(str(dialog.Par1Edit->text()), "10");
        EXPECT_EQ(str(dialog.Par2Edit->text()), "2");
        EXPECT_GE(dialog.width(), captionwidth(&dialog));
        EXPECT_TRUE(dialog.screenshot().save(testpicture("conversion-open.png"), "PNG"));
        // Row 2 shows the spread as a range of two sigma: 2 x 2 = 4. The 6 typed there must come
        // back as 6 / 2 = 3.
        choose(dialog.RepresentationComboBox, 2);
        EXPECT_EQ(str(dialog.Par1Label->text()), "&MeanValue");
        EXPECT_EQ(str(dialog.Par2Edit->text()), "4");
        EXPECT_TRUE(dialog.screenshot().save(testpicture("conversion.png"), "PNG"));
        dialog.Par2Edit->setText("6");
        dialog.OKButton->click();
    });
    form.ConversionButtonClick();
    EXPECT_EQ(str(form.ValueEdit->text()), "10");
    EXPECT_EQ(str(form.Parameter1Edit->text()), "3");
    form.OKButtonClick();
    EXPECT_EQ(form.value, 10);
    EXPECT_EQ(form.parameter, 3);
}

TEST_F(ValueEditor, ConversionRefusesBoundsOutOfOrderAndKeepsTheDialogOpen)
{
    TConversionForm dialog;
    dialog.distribution = 2;
    dialog.value = 10;
    dialog.parameter = 4;
    // Row 1 gives a uniform distribution as its bounds: 10 - 4 / 2 = 8 and 10 + 4 / 2 = 12.
    choose(dialog.RepresentationComboBox, 1);
    EXPECT_EQ(str(dialog.Par1Edit->text()), "8");
    EXPECT_EQ(str(dialog.Par2Edit->text()), "12");
    dialog.Par1Edit->setText("14");
    dialog.Par2Edit->setText("6");
    // The bounds 14 and 6 are in the wrong order, so OK only warns: the dialog is not accepted and
    // value keeps 10.
    dialog.OKButtonClick();
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::warning).back(), "B must not be less than A");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.value, 10);
    dialog.Par1Edit->setText("6");
    dialog.Par2Edit->setText("14");
    dialog.OKButtonClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The midpoint (6 + 14) / 2 becomes the value and the width 14 - 6 the parameter.
    EXPECT_EQ(dialog.value, 10);
    EXPECT_EQ(dialog.parameter, 8);

    // A lognormal value of 0 has no mathematical form: the box returns to the program's own,
    // with its labels and numbers.
    TConversionForm lognormal;
    lognormal.distribution = 4;
    lognormal.value = 0;
    lognormal.parameter = 0.5F;
    // The mathematical form needs the logarithm of the value, which 0 does not have, so the choice
    // is refused with a warning and the box goes back to row 0.
    choose(lognormal.RepresentationComboBox, 1);
    EXPECT_EQ(lognormal.RepresentationComboBox->currentIndex(), 0);
    EXPECT_EQ(str(lognormal.Par1Label->text()), "&Value");
    EXPECT_EQ(str(lognormal.Par2Edit->text()), "0.5");
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::warning).back(),
              "The value of a lognormal distribution must be greater than 0");
    lognormal.OKButtonClick();   // the numbers as they were shown: nothing changes
    EXPECT_EQ(lognormal.value, 0);
    EXPECT_EQ(lognormal.parameter, 0.5F);
}

// The 95 % range of N(1, 0.1) is 0.2, not the single's 0.200000002980232239; OK on what the
// dialog shows gives the coefficient back unchanged.
TEST_F(ValueEditor, ConversionShowsTheDigitsAFigureHasAndOkWithoutChangesKeepsTheCoefficient)
{
    TEditValueAndUncertaintyForm form;
    fill(form, 1, 1, 0.1F);
    whenmodal<TConversionForm>([](TConversionForm& dialog) {
        choose(dialog.RepresentationComboBox, 2);
        // The range is twice sigma, shown with no more digits than a single can vouch for. OK must
        // still give back 0.1F itself, hence the exact comparison at the end.
        EXPECT_EQ(str(dialog.Par2Edit->text()), "0.2");
        dialog.OKButton->click();
    });
    form.ConversionButtonClick();
    EXPECT_EQ(str(form.Parameter1Edit->text()), "0.1");
    form.OKButtonClick();
    EXPECT_EQ(form.value, 1);
    EXPECT_EQ(form.parameter, 0.1F);
}

// The triangular EcoSpold form has no field for the most likely value: a triangle 8 / 10 / 14
// comes back centred on 11, and the dialog says so beside the fields; the other forms, whose
// fields keep the value where it is, say nothing.
TEST_F(ValueEditor, TheTriangularEcospoldFormSaysItMovesTheValueToTheMidpoint)
{
    TConversionForm dialog;
    dialog.distribution = 3;
    dialog.value = 10;
    dialog.parameter = 6;
    // Needed for isVisible, which is false for a child of a window that is not shown.
    dialog.show();
    choose(dialog.RepresentationComboBox, 2);
    EXPECT_TRUE(dialog.midpointnote->isVisible());
    EXPECT_EQ(str(dialog.midpointnote->text()),
              "No field for the most likely value: OK puts the value at the midpoint of MinValue and MaxValue.");
    EXPECT_TRUE(dialog.screenshot().save(testpicture("conversion-triangular.png"), "PNG"));
    // The dialog has grown to show the whole note, and takes its size again without it.
    EXPECT_GE(dialog.midpointnote->height(), dialog.midpointnote->heightForWidth(dialog.midpointnote->width()));
    // Measured with the note showing, to compare with the height after it has gone.
    const int tall = dialog.height();
    choose(dialog.RepresentationComboBox, 1);
    EXPECT_FALSE(dialog.midpointnote->isVisible());
    EXPECT_LT(dialog.height(), tall);
    choose(dialog.RepresentationComboBox, 2);
    dialog.Par1Edit->setText("8");
    dialog.Par2Edit->setText("14");
    dialog.OKButtonClick();
    // (8 + 14) / 2 = 11, while the width stays 14 - 8 = 6, so only the value moves.
    EXPECT_EQ(dialog.value, 11);
    EXPECT_EQ(dialog.parameter, 6);
    // Triangular, number 3, is left out as the one distribution with a note.
    for (const int distribution : {1, 2, 4}) EXPECT_EQ(conversionnote(distribution, Representation::ecospold), "");
}

TEST_F(ValueEditor, AfterEditingTheFlowTheCallerReloadsTheFields)
{
    TEditValueAndUncertaintyForm form;
    fill(form, 3, 0, 0);
    int reloads = 0;
    // Runs once the flow has been edited, so that the caller can put fresh numbers into the
    // fields; the form then shows them and drops what was typed before. A cancelled edit does not
    // call it.
    form.reload = [&reloads](ValueEditorFields& f) {
        ++reloads;
        f.value = 3000;   // a unit change from t to kg rescaled the stored entry
        f.unittext = "g";
    };
    type(form.ValueEdit, "7");   // typed, not confirmed
    user.answertext("hot rolled steel");   // the model's plain name prompt
    form.EditFlowPropertiesButtonClick();
    EXPECT_EQ(economicflows->items[0].name, "hot rolled steel");
    EXPECT_EQ(str(form.FlowEdit->text()), "[G1] hot rolled steel");
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(str(form.ValueEdit->text()), "3000");
    EXPECT_EQ(str(form.UnitEdit->text()), "g");
    form.OKButtonClick();
    EXPECT_EQ(form.value, 3000);

    // Cancelled: nothing to reload, and the typed value returns to the field's.
    type(form.ValueEdit, "7");
    user.answercancel();
    form.EditFlowPropertiesButtonClick();
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(str(form.ValueEdit->text()), "3000");

    // A flow text without a label names no flow to edit.
    TEditValueAndUncertaintyForm plain;
    plain.flowtext = "steel";
    plain.value = 1;
    plain.FormShow();
    EXPECT_FALSE(plain.EditFlowPropertiesButton->isEnabled());
}

TEST_F(ValueEditor, EditValueShowsTheFieldsAndGivesBackWhatOkStored)
{
    ValueEditorFields fields;
    fields.caption = "Edit economic inflow";
    fields.flowtext = economicflows->getdisplayname(1);
    fields.unittext = "t";
    fields.value = 2;
    fields.withuncertainty = true;
    fields.distribution = 1;
    fields.parameter = 0.5F;
    // Value and parameter scale together, 2 to 2000 and 0.5 to 500, so the relative spread stays
    // the same.
    fields.reload = [](ValueEditorFields& f) {
        f.value = 2000;   // the unit became kg
        f.parameter = 500;
        f.unittext = "kg";
    };
    whenmodal<TEditValueAndUncertaintyForm>([this](TEditValueAndUncertaintyForm& form) {
        EXPECT_EQ(str(form.windowTitle()), "Edit economic inflow");
        EXPECT_EQ(str(form.ValueEdit->text()), "2");
        user.answertext("steel");
        form.EditFlowPropertiesButtonClick();
        EXPECT_EQ(str(form.ValueEdit->text()), "2000");
        EXPECT_EQ(str(form.UnitEdit->text()), "kg");
        form.OKButton->click();
    });
    // True means that OK closed the form, and fields then hold what it stored, here the reloaded
    // figures since nothing was typed after them.
    ASSERT_TRUE(editvalue(fields));
    EXPECT_EQ(fields.value, 2000);
    EXPECT_EQ(fields.parameter, 500);
    EXPECT_EQ(fields.distribution, 1);

    whenmodal<TEditValueAndUncertaintyForm>([](TEditValueAndUncertaintyForm& form) { form.CancelButton->click(); });
    fields.value = 3;
    // Cancel gives false and leaves the caller's value as it was.
    EXPECT_FALSE(editvalue(fields));
    EXPECT_EQ(fields.value, 3);
}

// The small item dialogs offscreen, each opened as its caller opens it: Select item directly,
// Change unit, Edit attribute and Adjust name through the model's lists.
#include "editors/smalldialogsform.h"

#include "editors/editflowform.h"
#include "model/categories.h"
#include "model/itemdata.h"
#include "tests/editors/flowfixture.h"
#include "tests/editors/flowwindows.h"
#include "toolkit/imagelist.h"
#include "tests/toolkit/testpictures.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

struct SmallDialogWindows : FlowProject {
    InstalledFlowDialogs dialogs;
    SmallDialogWindows() { programsettings->includelabels = false; }
    // Plays a choice by the user. QComboBox emits activated only for user interaction, so
    // setCurrentIndex alone would leave a handler on that signal untouched. The index is set
    // first, so a handler that reads the box finds the new row.
    static void choose(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
};

}  // namespace

// A single entry is still not preselected: the box starts at -1 and OK stays grey until the index
// changes. Row 0 then gives selection 1, since items count from 1, and 0 is left to mean that
// nothing was chosen, as after Cancel.
TEST_F(SmallDialogWindows, SelectItemEnablesOkOnlyOnceAnEntryIsPicked)
{
    totals->insertitem(1);
    totals->item(1).name = "Europe 2000";
    {
        TSelectItemForm form;
        form.kind = 'T';
        form.FormShow();
        EXPECT_EQ(form.windowTitle().toStdString(), "Select total");
        EXPECT_EQ(form.ItemComboBox->count(), 1);
        EXPECT_EQ(form.ItemComboBox->currentIndex(), -1);
        EXPECT_FALSE(form.OKButton->isEnabled());
        form.ItemComboBox->setCurrentIndex(0);
        EXPECT_TRUE(form.OKButton->isEnabled());
        form.OKButton->click();
        EXPECT_EQ(form.selection, 1);
    }
    {
        TSelectItemForm form;   // no category yet: nothing to pick
        form.kind = 'C';
        form.FormShow();
        EXPECT_EQ(form.ItemLabel->text().toStdString(), "&Category");
        EXPECT_FALSE(form.OKButton->isEnabled());
        form.CancelButton->click();
        EXPECT_EQ(form.selection, 0);
    }
}

// Select item shows the picture of the kind of item it offers; an unknown kind shows none.
TEST_F(SmallDialogWindows, SelectItemShowsThePictureOfItsKind)
{
    // Each pair holds a kind letter and the image index expected on the form. X stands for a kind
    // outside the set, and its -1 also skips the window icon check below.
    const std::pair<char, int> cases[] = {{'G', 15}, {'E', 13}, {'A', 11}, {'P', 10}, {'C', 12},
                                          {'T', 20}, {'R', 19}, {'U', 22}, {'X', -1}};
    for (const auto& [kind, picture] : cases) {
        SCOPED_TRACE(kind);
        TSelectItemForm form;
        form.kind = kind;
        form.FormShow();
        EXPECT_EQ(imageindex(&form), picture);
        if (picture >= 0) {
            EXPECT_FALSE(form.windowIcon().isNull());
        }
    }
}

// A unit change of an existing flow asks for the factor; 0, -2 and text keep OK disabled, and
// the factor taken converts the flow's entries.
TEST_F(SmallDialogWindows, ChangeUnitTakesOnlyAFactorAboveZeroAndTheListConvertsByIt)
{
    const std::int32_t flow = economic("steel");   // kg
    processes->insertitem(1);
    // The entry the unit change must rescale: 2 before, and 2 x 1000 = 2000 at the end.
    processdata->tmatrix.setelement(1, 1, 2);
    std::vector<bool> enabled;
    // Both scripts are registered ahead of the call that opens their dialog, because a modal
    // dialog keeps its caller waiting until it closes. The inner one goes in just before the
    // editor's OK, whose click brings up the change of unit.
    whenmodal([&enabled](QWidget* modal) {
        auto* editor = qobject_cast<TEditFlowForm*>(modal);
        ASSERT_NE(editor, nullptr);
        choose(editor->UnitComboBox, 2);   // g
        whenmodal([&enabled](QWidget* next) {
            auto* form = qobject_cast<TChangeUnitForm*>(next);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->OldConversionLabel->text().toStdString(), "1 kg =");
            EXPECT_EQ(form->NewConversionLabel->text().toStdString(), "g");
            EXPECT_EQ(form->ConversionEdit->text().toStdString(), "1");
            // The factor typed as the dialog opens replaces the proposal.
            EXPECT_EQ(form->focusWidget(), form->ConversionEdit);
            // Keys appended to the proposed 1 would give 11000, so the exact text below shows that
            // the proposal was replaced. The null test is needed because a failed EXPECT does not
            // stop the script.
            if (QWidget* keys = form->focusWidget()) QTest::keyClicks(keys, "1000");
            EXPECT_EQ(form->ConversionEdit->text().toStdString(), "1000");
            // The order matters: 0.001 shows that a factor below 1 is accepted, and 1000 comes
            // last so that it is the text OK takes.
            for (const char* text : {"0", "-2", "abc", "0.001", "1000"}) {
                form->ConversionEdit->setText(text);
                enabled.push_back(form->OKButton->isEnabled());
            }
            form->OKButton->click();
        });
        editor->OKButton->click();
    });
    ASSERT_TRUE(economicflows->edititem(flow, false, "unit"));
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, true, true}));
    // Box rows count from 0 and units from 1, so row 2 is stored as unit 3.
    EXPECT_EQ(economicflows->item(flow).unit, 3);
    EXPECT_FLOAT_EQ(static_cast<float>(processdata->tmatrix.getelement(1, 1)), 2000.0F);
}

TEST_F(SmallDialogWindows, EditAttributeCanAppendAUnitThatStaysWhenItsNameIsCancelled)
{
    named(*attributes, {"mass"});
    std::string caption;
    whenmodal([&](QWidget* modal) {
        auto* form = qobject_cast<TEditAttributeForm*>(modal);
        ASSERT_NE(form, nullptr);
        caption = form->windowTitle().toStdString();
        EXPECT_EQ(form->NameEdit->text().toStdString(), "mass");
        EXPECT_EQ(form->UnitComboBox->currentIndex(), 0);
        // Queued before the choice, since choosing the last row is what raises the prompt.
        user.answercancel();   // the new unit's name prompt
        // The existing units fill rows 0 to count - 1, so row count is the extra one that appends.
        // The new unit gets number 5 in the checks below and keeps its default name although the
        // prompt was cancelled.
        choose(form->UnitComboBox, units->count);
        EXPECT_EQ(form->UnitComboBox->currentText().toStdString(), "new unit");
        form->NameEdit->setText("dry mass");
        form->OKButton->click();
    });
    ASSERT_TRUE(attributes->edititem(1));
    EXPECT_EQ(caption, "Edit attribute [B1]");
    EXPECT_EQ(attributes->item(1).name, "dry mass");
    EXPECT_EQ(attributes->item(1).unit, 5);
    EXPECT_EQ(units->getname(5), "new unit");
}

// The merge always goes into the flow the matching found: the dialog shows it and cannot be
// pointed at another.
TEST_F(SmallDialogWindows, AdjustNameShowsTheMatchedResidentFlowAndReturnsTheAction)
{
    // Iron comes first so that steel is flow 2 and box row 1; a dialog that simply showed its
    // first row would fail.
    economic("iron");
    const std::int32_t steel = economic("steel", 0, 2);
    economicflows->item(steel).code = "7439-89-6";
    Timportedflow imported;
    imported.name = "Steel, low-alloyed";
    imported.code = "7439-89-6";
    imported.kind = 0;
    imported.unit = 2;
    imported.region = 2;
    std::uint8_t choice = importchoice::ask;
    // Stands for the match already made: the flow number goes in and must come back unchanged.
    std::int32_t index = steel;
    whenmodal([](QWidget* modal) {
        auto* form = qobject_cast<TAdjustNameForm*>(modal);
        ASSERT_NE(form, nullptr);
        EXPECT_FALSE(form->ResidentFlowComboBox->isEnabled());
        EXPECT_EQ(form->ResidentFlowComboBox->currentIndex(), 1);
        EXPECT_EQ(form->ResidentNameEdit->text().toStdString(), "steel");
        EXPECT_EQ(form->ResidentRegionEdit->text().toStdString(), "NL");
        EXPECT_EQ(form->ResidentKindCompartmentLabel->text().toStdString(), "Kind");
        EXPECT_EQ(form->ResidentKindCompartmentEdit->text().toStdString(), "good");
        EXPECT_EQ(form->ImportedNameEdit->text().toStdString(), "Steel, low-alloyed");
        EXPECT_EQ(form->ImportedFlowEdit->text().toStdString(), "Steel, low-alloyed[NL]");
        form->ActionButtons->button(1)->click();   // merge, take the imported name
        form->NoRepeatCheckBox->click();
        form->screenshot().save(testpicture("adjustname.png"));
        form->CloseButton->click();
    });
    adjustimportedflowname(choice, 'G', index, imported);
    EXPECT_EQ(index, steel);
    EXPECT_EQ(economicflows->item(steel).name, "Steel, low-alloyed");
    EXPECT_EQ(economicflows->item(1).name, "iron");
    EXPECT_EQ(choice, importchoice::takeimportedname);
}

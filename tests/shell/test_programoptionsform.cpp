// The program options offscreen: filling does not count as a change, each control writes its
// setting, the waste keywords keep their first entry, the storage page reads both stores
// without switching, and the client edition has no user-interface page.
#include "shell/programoptionsform.h"

#include "model/settings.h"
#include "model/status.h"
#include "shell/kavlaform.h"
#include "tests/shell/shellfixture.h"
#include "toolkit/stringgrid.h"
#include "tests/toolkit/testpictures.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Fills the form from the settings, then works the controls one by one and reads the setting
// behind each.
TEST(TProgramOptionsForm, ShowsTheSettingsAndEachControlWritesItsOwn)
{
    InstalledProject p;
    // Set before the form is filled, and different from the default 0, so that a button checked by
    // default would not pass.
    programsettings->viewmode = 2;
    TProgramOptionsForm form;
    form.FormClick();
    EXPECT_EQ(form.UserSkillButtons->checkedId(), 2);
    EXPECT_EQ(form.activepage(), form.UserInterfacePage);
    EXPECT_TRUE(form.ShowLabelsCheckBox->isChecked());
    EXPECT_FALSE(form.AlternativeLabelCheckBox->isEnabled());

    form.UserSkillButtons->button(0)->click();
    EXPECT_EQ(programsettings->viewmode, 0);
    form.ShowLabelsCheckBox->click();
    EXPECT_FALSE(programsettings->includelabels);
    // This box also unlocks the alternative label box, which was disabled when the form was
    // filled.
    form.AlternativesNamesCheckBox->click();
    EXPECT_TRUE(programsettings->automaticalternativenames);
    EXPECT_TRUE(form.AlternativeLabelCheckBox->isEnabled());
    form.NoticeCheckBoxes[0]->click();   // Beep off
    // The flags start at 51, and Beep is the bit worth 2, so clearing it leaves 49.
    EXPECT_EQ(programsettings->noticeflags, 49);
    form.DigitsSpinEdit->setValue(9);
    // 9 is above the range, so the setting stops at its upper limit of 7.
    EXPECT_EQ(digits, 7);
    form.DecimalSignComboBoxChange(1);
    EXPECT_EQ(DecimalSeparator, ',');
    // These are settings of the program, so changing them must not make the project ask to be
    // saved.
    EXPECT_FALSE(status->modified);
}

// The first keyword is fixed, so its edit button is off. A second one is added, shown and deleted
// again.
TEST(TProgramOptionsForm, WasteKeywordsAddEditAndDeleteBehindTheFirst)
{
    InstalledProject p;
    TProgramOptionsForm form;
    form.showpage(form.WasteStringsPage);
    form.FormClick();
    EXPECT_FALSE(form.EditWasteStringButton->isEnabled());
    EXPECT_EQ(form.WasteStringGrid->celltext(0, 0), "String (1)");
    // The answer is queued before the click because the button asks for the text while the click
    // is being handled.
    p.user.answertext("scrap metal");
    form.AddWasteStringButton->click();
    EXPECT_EQ(programsettings->wastes.getelement(2), "scrap metal");
    // Row 0 is the heading with the number of keywords, so keyword 2 stands in row 2.
    EXPECT_EQ(form.WasteStringGrid->celltext(0, 2), "scrap metal");
    EXPECT_TRUE(form.DeleteWasteStringButton->isEnabled());
    EXPECT_FALSE(status->modified);
    form.DeleteWasteStringButton->click();
    EXPECT_EQ(programsettings->wastes.length, 1U);
    // Nothing is left in the queue, so the prepared answer was used.
    EXPECT_EQ(p.user.pending(), 0U);
}

// Mode 2 means that no store is in use. Looking at the page has to leave it so, and saving to the
// inifile then changes the source line from the defaults to that file.
TEST(TProgramOptionsForm, TheStoragePageLeavesTheStoreInUseAndSavesWhereAsked)
{
    InstalledProject p;
    TProgramOptionsForm form;
    form.showpage(form.StoragePage);
    form.FormClick();
    EXPECT_EQ(p.app.storemode, 2);
    EXPECT_EQ(form.RegistryLabel->text(), "Not saved");
    EXPECT_FALSE(form.OpenRegistryButton->isEnabled());
    EXPECT_EQ(form.SourceLabel->text(), "Source: defaults");
    form.SaveInifileButton->click();
    EXPECT_TRUE(form.OpenInifileButton->isEnabled());
    EXPECT_TRUE(form.InifileLabel->text().startsWith("Saved: "));
    EXPECT_TRUE(form.SourceLabel->text().startsWith("Source: inifile (Saved: "));
    // Reads the file itself, so the test does not rest on the labels alone.
    EXPECT_FALSE(p.inifile().readstring("viewmode", "").empty());
    // Pictures are taken only on request through the environment variable. Events are processed
    // before each grab so that the page just switched to is laid out and painted.
    if (std::getenv("KAVLA_SCREENSHOTS") != nullptr) {
        form.show();
        QApplication::processEvents();
        form.grab().save(testpicture("options-storage.png"));
        form.showpage(form.VisualSettingsPage);
        QApplication::processEvents();
        form.grab().save(testpicture("options-visual.png"));
        form.showpage(form.UserInterfacePage);
        QApplication::processEvents();
        form.grab().save(testpicture("options-user.png"));
    }
}

// The edition is set before the form is built. With the user interface page hidden, the form has
// to open on another page.
TEST(TProgramOptionsForm, TheClientEditionOpensOnVisualSettings)
{
    InstalledProject p;
    programsettings->clientedition = true;
    TProgramOptionsForm form;
    form.FormClick();
    EXPECT_EQ(form.activepage(), form.VisualSettingsPage);
    EXPECT_FALSE(form.pagevisible(form.UserInterfacePage));
}

}  // namespace

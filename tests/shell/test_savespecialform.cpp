// The Save special dialog offscreen: the overwrite protection of the name, the lists of a
// selection with their counts, and the choice it hands the writer.
#include "shell/savespecialform.h"

#include "model/processes.h"
#include "model/projectdata.h"
#include "model/status.h"
#include "tests/app/demoproject.h"
#include "shell/projectforms.h"
#include "tests/shell/projectfolder.h"
#include "tests/toolkit/testpictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

namespace fs = std::filesystem;

// A project of twelve processes and two alternatives, saved as own.lca in the project folder.
struct Saved : ProjectFolder {
    Saved()
    {
        // Tab captions show list sizes only with this setting on; the selection test relies on it
        // for "Processes (12)".
        programsettings->includesizes = true;
        programsettings->includelabels = false;
        for (std::int32_t k = 1; k <= 12; ++k) {
            // insertitem counts from 1 but the items vector from 0, hence the k - 1 on the next
            // line.
            processes->insertitem(k);
            processes->items[k - 1].name = "process " + std::to_string(k);
        }
        for (std::int32_t k = 1; k <= 2; ++k) alternatives->insertitem(k);
    }
};

// Plays the user typing. setText alone does not emit textEdited, which Qt keeps for edits by the
// user, so the signal is emitted by hand.
void type(TSaveSelectionForm& form, const char* text)
{
    form.FileEdit->setText(text);
    emit form.FileEdit->textEdited(text);
}

// Writes a picture only when the environment variable is set, whatever its value; an ordinary run
// leaves no files.
void savescreenshot(TSaveSelectionForm& form, const char* name)
{
    if (std::getenv("KAVLA_SCREENSHOTS") != nullptr)
        form.screenshot().save(testpicture(std::string(name) + ".png"));
}

TEST(TSaveSelectionForm, TheProjectsOwnFileIsWrittenOverOnlyWithOverwriteChecked)
{
    // The project must exist before the form, which takes its starting name and lists from it, and
    // being declared first it also outlives the form.
    Saved s;
    TSaveSelectionForm form;
    // The dialog starts on a file that exists with the box unchecked: OK is off, but the box is
    // enabled so that the user can allow the overwriting.
    EXPECT_EQ(form.FileEdit->text(), "own.lca");
    EXPECT_FALSE(form.OverwriteCheckBox->isChecked());
    EXPECT_TRUE(form.OverwriteCheckBox->isEnabled());
    EXPECT_FALSE(form.OKButton->isEnabled());
    savescreenshot(form, "savespecial");
    type(form, "fresh.lca");
    EXPECT_TRUE(form.OKButton->isEnabled());
    // There is no fresh.lca to write over, so the box has nothing to protect and is disabled.
    EXPECT_FALSE(form.OverwriteCheckBox->isEnabled());
    type(form, "own.lca");   // typed: the box checks itself, and the name is locked
    EXPECT_TRUE(form.OverwriteCheckBox->isChecked());
    EXPECT_FALSE(form.FileEdit->isEnabled());
    EXPECT_FALSE(form.BrowseButton->isEnabled());
    EXPECT_TRUE(form.OKButton->isEnabled());
    // Unchecking the box frees the name for editing, but the name is still that of an existing
    // file, so OK goes off with it.
    form.OverwriteCheckBox->click();
    EXPECT_TRUE(form.FileEdit->isEnabled());
    EXPECT_FALSE(form.OKButton->isEnabled());
    // The name of a new project is refused even though no such file is in the folder.
    type(form, "new project.lca");
    EXPECT_FALSE(form.OKButton->isEnabled());
}

TEST(TSaveSelectionForm, ShowsTheFolderOfTheFileAndTakesNoFolderForAnExistingFile)
{
    Saved s;
    TSaveSelectionForm form;
    // The label's text can hold zero-width spaces, which give a long path places to wrap; they are
    // removed before the comparison with the real path.
    const auto shownfolder = [&form] { return form.FolderLabel->text().remove(QChar(0x200b)).toStdString(); };
    EXPECT_EQ(shownfolder(), s.folder.string());
    // The form has not been shown yet, so isVisibleTo asks whether the label would be visible once
    // its form is.
    EXPECT_TRUE(form.FolderLabel->isVisibleTo(&form));
    // Typing an absolute name key by key passes through "/": the edit stays open.
    type(form, "/");
    // A folder exists too, but must not count as a file to write over: if the box checked itself
    // here, as it does for own.lca, the edit would lock after the first key of the path.
    EXPECT_FALSE(form.OverwriteCheckBox->isChecked());
    EXPECT_TRUE(form.FileEdit->isEnabled());
    EXPECT_TRUE(form.BrowseButton->isEnabled());
    EXPECT_FALSE(form.OKButton->isEnabled());
    // An absolute name brings its own folder, so the label leaves the project's folder for that of
    // the typed file.
    const std::string elsewhere = (s.dir.path / "part.lca").string();
    type(form, elsewhere.c_str());
    EXPECT_EQ(shownfolder(), s.dir.path.string());
    EXPECT_TRUE(form.OKButton->isEnabled());
    // However long the folder, the narrow dialog shows it whole.
    const std::string deep = s.dir.path.string() + "/a-rather-long-folder-name/and-another-one-below-it/x.lca";
    type(form, deep.c_str());
    // The label has its final size only after the form is shown and the pending layout events are
    // handled; the measurements below need both.
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(shownfolder(), s.dir.path.string() + "/a-rather-long-folder-name/and-another-one-below-it");
    // The first check says that no unbreakable piece of the path is wider than the label, the
    // second that the wrapped lines fit in its height.
    EXPECT_LE(form.FolderLabel->minimumSizeHint().width(), form.FolderLabel->width());
    EXPECT_LE(form.FolderLabel->heightForWidth(form.FolderLabel->width()), form.FolderLabel->height());
}

TEST(TSaveSelectionForm, ASelectionShowsTheListsWithTheirCountsAndNeedsOneChosenItem)
{
    Saved s;
    TSaveSelectionForm form;
    // The labels and pages of the lists are stored in the order of SelectionList, so its value
    // serves as the index.
    const auto at = [](SelectionList l) { return static_cast<std::size_t>(l); };
    EXPECT_EQ(form.PageControl->tabText(1), "Processes (12)");
    // An empty list shows its caption without a size.
    EXPECT_EQ(form.PageControl->tabText(2), "Categories");
    EXPECT_FALSE(form.PageControl->isVisibleTo(&form));
    // Kept for the end of the test, where turning the selection off must bring back exactly this
    // width.
    const int narrow = form.width();
    type(form, "part.lca");
    form.SelectionCheckBox->click();
    EXPECT_TRUE(form.PageControl->isVisibleTo(&form));
    EXPECT_GE(form.width(), 706);
    EXPECT_GT(form.width(), narrow);
    EXPECT_EQ(form.SelectedLabels[at(SelectionList::processes)]->text(), "Selected: 12");
    // Clearing the list and then ticking one row leaves 1 of 12 selected; the alternatives keep
    // their 2, as each list has its own choice. Rows count from 0, so row 4 is the fifth process.
    form.selectlist(SelectionList::processes, false);
    form.tick(SelectionList::processes, 4, true);
    EXPECT_EQ(form.SelectedLabels[at(SelectionList::processes)]->text(), "Selected: 1");
    EXPECT_EQ(form.SelectedLabels[at(SelectionList::alternatives)]->text(), "Selected: 2");
    form.showpage(form.Pages[at(SelectionList::processes)]);
    savescreenshot(form, "savespecial-selection");
    form.selectlist(SelectionList::processes, false);
    EXPECT_TRUE(form.OKButton->isEnabled());   // the alternatives are still chosen
    form.selectlist(SelectionList::alternatives, false);
    EXPECT_FALSE(form.OKButton->isEnabled());
    // Without a selection the whole project is saved, so OK comes back although both lists are
    // still cleared.
    form.SelectionCheckBox->click();
    EXPECT_EQ(form.width(), narrow);
    EXPECT_TRUE(form.OKButton->isEnabled());
}

TEST(TSaveSelectionForm, OKHandsTheWriterAnAbsoluteNameAndTheChosenItems)
{
    Saved s;
    WindowProjectDialogs dialogs(nullptr);
    // savespecial blocks in its modal dialog, so the script is queued first and runs from the
    // dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TSaveSelectionForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        type(*form, "part.lca");
        form->SelectionCheckBox->click();
        form->tick(SelectionList::processes, 0, false);
        form->OKButton->click();
    });
    const std::optional<SaveSpecialChoice> choice = dialogs.savespecial();
    ASSERT_TRUE(choice.has_value());
    // The typed name was relative; the choice holds it joined to the project's folder.
    EXPECT_EQ(choice->filename, (s.folder / "part.lca").string());
    EXPECT_TRUE(choice->selection);
    EXPECT_EQ(choice->version, "5.1");
    // Row 0 was unticked in the dialog, so the first flag is false and the other eleven keep their
    // starting true.
    std::vector<bool> processes(12, true);
    processes[0] = false;
    EXPECT_EQ(choice->chosen.processes, processes);
    EXPECT_EQ(projectdata->project.name, "own.lca");
}

// OK says, while the choice can still be changed, what the file will not hold: the processes a
// saved alternative needs (the electric shower takes the plant's electricity) and what an older
// version has no place for. Cancel of the question keeps the dialog open.
TEST(TSaveSelectionForm, OKNamesTheNeededProcessesLeftOutAndWhatTheVersionCannotHold)
{
    ProjectFolder s;
    demo::builddemoproject();
    // Sets the lock on industries, the third of the things that the question says version 3.0
    // cannot hold.
    protection.editindustries = false;
    TSaveSelectionForm form;
    type(form, "part.lca");
    const int old = form.VersionComboBox->findText("3.0");
    form.VersionComboBox->setCurrentIndex(old);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
    // form is told by hand.
    emit form.VersionComboBox->activated(old);
    form.SelectionCheckBox->click();
    form.tick(SelectionList::processes, 1, false);   // the combined heat and power plant
    // The answer must be waiting before the click, because OK asks at once.
    s.user.answerbutton(DialogButton::cancel);
    form.OKButton->click();
    EXPECT_NE(form.result(), QDialog::Accepted);
    const std::string question =
        "The selection leaves out processes or industries that its alternatives need; without them these "
        "alternatives give other results, or none:\n[A1] shower, electric boiler: [P2] combined heat and power plant\n\nA project file "
        "of version 3.0 cannot hold, and leaves out:\n- the cost unit \"EUR\"\n- the default author \"KAVLA demo\"\n- the lock on industries\n\nSave all "
        "the same?";
    // Both matters, the needed process and the limits of the version, come in a single question.
    EXPECT_EQ(s.user.texts(ScriptedUiServices::Shown::question), std::vector<std::string>{question});
    // Nothing was changed after Cancel, so the second click asks the same again, and this time OK
    // closes the dialog.
    s.user.answerbutton(DialogButton::ok);
    form.OKButton->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.choice().version, "3.0");

    // The whole project in the current version: nothing to say.
    TSaveSelectionForm whole;
    type(whole, "all.lca");
    whole.OKButton->click();
    EXPECT_EQ(whole.result(), QDialog::Accepted);
    // The two questions are those of the first form, and no answer is left in the queue, so the
    // second form asked nothing.
    EXPECT_EQ(s.user.texts(ScriptedUiServices::Shown::question).size(), 2U);
    EXPECT_EQ(s.user.pending(), 0U);
}

}  // namespace

// The Manage project window offscreen: the analysis method decides whether it closes, its
// printout of one page or all, what counts as a change of the project, the password guard of
// a permission box, the inventory window's view of it, and New through the Open project dialog.
#include "shell/manageprojectform.h"

#include "calc/results.h"
#include "model/projectwriter.h"
#include "model/status.h"
#include "shell/projectforms.h"
#include "shell/savespecialform.h"
#include "tests/app/demoproject.h"
#include "tests/shell/projectfolder.h"
#include "tests/shell/shellfixture.h"
#include "toolkit/outputform.h"
#include "toolkit/widgets.h"
#include "tests/toolkit/testpictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

namespace fs = std::filesystem;
using Shown = ScriptedUiServices::Shown;

// The zero timer fires as soon as an event loop runs, so this must be armed before the call that
// opens the dialog, since that call returns only when the dialog is closed. It looks once and does
// not retry: act gets whatever is modal at that moment, or null, and has to check the type itself.
template <class Act>
void whenmodal(Act act)
{
    QTimer::singleShot(0, [act] { act(QApplication::activeModalWidget()); });
}

// Acts on the next modal dialog of this class once it is up.
template <class Dialog>
void whenup(std::function<void(Dialog&)> act, int tries = 4000)
{
    // Polls every 5 ms, since the dialog may come up only after later key presses; each miss arms
    // a new timer with one try less, so 4000 tries last at least 20 seconds before the failure is
    // reported.
    QTimer::singleShot(5, [act, tries] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            // The user types once the dialog has the keyboard.
            const bool keyboard = QTest::qWaitFor([dialog] {
                const QWidget* focus = QApplication::focusWidget();
                return focus != nullptr && focus->window() == dialog;
            });
            // The failure is recorded but act still runs, because act is what closes the dialog
            // and lets the blocked call return.
            if (!keyboard) ADD_FAILURE() << "the dialog never had the keyboard";
            act(*dialog);
        } else if (tries > 0) {
            whenup<Dialog>(act, tries - 1);
        } else {
            ADD_FAILURE() << "no " << Dialog::staticMetaObject.className() << " came up";
            // Closes whatever other dialog is up, so that its event loop ends and the test fails
            // instead of hanging.
            if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) other->reject();
        }
    });
}

// A key as the user presses it, to the control that has the keyboard; an Alt letter clicks its
// button a moment later, so the user waits until what the key does has happened.
void press(int key, Qt::KeyboardModifiers modifiers, const std::function<bool()>& done)
{
    QWidget* focus = QApplication::focusWidget();
    // A fatal assertion leaves only this function, not the test that called it; callers check the
    // outcome themselves.
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
    // The wait runs the event loop, so a dialog that the key opens lives and closes inside this
    // call, and done is tested again between events for at most 10 seconds.
    EXPECT_TRUE(QTest::qWaitFor(done, 10000)) << "key " << key << " did nothing";
}

void savescreenshot(TZorForm& form, const char* name)
{
    // Without the environment variable no picture is made. The name comes without its extension.
    if (std::getenv("KAVLA_SCREENSHOTS") != nullptr)
        form.screenshot().save(testpicture(std::string(name) + ".png"));
}

// The demo project saved as shower.lca, with a scientist at the keyboard.
struct Demo : InstalledProject {
    Demo()
    {
        programsettings->viewmode = 2;
        programsettings->includelabels = false;
        demo::builddemoproject();
        project.project.description = "Hot water for a shower";
        project.costunit = "EUR";
        // Written last, so the file holds the description and the currency set above.
        EXPECT_TRUE(writeproject((dir.path / "shower.lca").string(), false, nullptr, ""));
    }
};

TEST(TManageProjectForm, ClosesOnlyOnADefinedAnalysisMethod)
{
    Demo p;
    TManageProjectForm form;
    form.showpage(form.SettingsTabSheet);
    form.FormClick();
    EXPECT_EQ(form.MethodLabel->text(), "Method: process analysis");
    EXPECT_TRUE(form.CloseButton->isEnabled());
    savescreenshot(form, "manageproject-settings");
    form.AnalysisMethodA11Button->click();
    EXPECT_EQ(form.AnalysisMethodA11Button->text(), "0");
    EXPECT_EQ(form.MethodLabel->text(), "Method: undefined");
    EXPECT_FALSE(form.CloseButton->isEnabled());
    EXPECT_TRUE(status->modified);
    // Leaves the settings page first, so that finding it active again after reject() shows that
    // the refusal itself led the user back there.
    form.showpage(form.NameTabSheet);
    form.show();
    form.reject();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.activepage(), form.SettingsTabSheet);
    EXPECT_EQ(p.user.texts(Shown::information), std::vector<std::string>{"Please set the analysis method"});
    // One click sets the whole method, the A22 block included, after which the same reject() is
    // let through.
    form.HybridAnalysisButton->click();
    EXPECT_EQ(form.MethodLabel->text(), "Method: hybrid analysis");
    EXPECT_EQ(form.AnalysisMethodA22Button->text(), "I-A22");
    form.reject();
    EXPECT_FALSE(form.isVisible());
}

TEST(TManageProjectForm, PrintsThePageShownOrEveryPageAndKeepsThePageShown)
{
    Demo p;
    // One permission differs from the rest, so the printout must show a "no" among the "yes"
    // lines.
    protection.editcategories = false;
    TManageProjectForm form;
    form.showpage(form.ProtectionTabSheet);
    form.FormClick();
    savescreenshot(form, "manageproject-protection");
    const fs::path target = p.dir.path / "print.txt";
    const auto print = [&](bool onlythispage) {
        // Removes the earlier printout, so the second call cannot read back what the first one
        // wrote.
        fs::remove(target);
        status->outputfilename = target.string();
        // Armed before PrintButtonClick, which opens the dialog. Capturing by reference works
        // because the dialog is over before print returns.
        whenmodal([&](QWidget* modal) {
            auto* dialog = qobject_cast<TOutputForm*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->OptionCheckBox->text(), "Only this page of the form");
            dialog->OptionCheckBox->setChecked(onlythispage);
            dialog->DestinationRadioGroupClick(3);
            dialog->FormatComboBox->setCurrentIndex(0);
            dialog->FileNameEdit->setText(qt(target.string()));
            dialog->FileNameEditChange();
            dialog->OKButtonClick();
        });
        form.PrintButtonClick();
        return testfiles::slurp(target);
    };
    // Compares the whole text, so a line from another page would fail it; the run over all pages
    // is checked only by its first line and one setting from elsewhere.
    EXPECT_EQ(print(true), "Edit alternatives = yes\nEdit processes = yes\nEdit industries = yes\n"
                           "Edit categories = no\nEdit families = yes\nEdit totals = yes\n"
                           "Password protected = no\nBackup frequency = Never\n");
    const std::string all = print(false);
    EXPECT_TRUE(all.starts_with("Project = shower.lca\n"));
    EXPECT_NE(all.find("Rescaling = Standardize each column"), std::string::npos);
    EXPECT_EQ(form.activepage(), form.ProtectionTabSheet);
}

TEST(TManageProjectForm, OnlyProjectDataCountAsChangesOfTheProject)
{
    Demo p;
    TManageProjectForm form;
    form.showpage(form.SettingsTabSheet);
    form.FormClick();
    form.DefaultProcessesCheckBox->click();
    EXPECT_FALSE(p.project.flowregionprocesses);
    EXPECT_FALSE(form.DefaultProcessesCheckBox->isChecked());
    form.showpage(form.ProtectionTabSheet);
    form.FormClick();
    form.SparseMatricesCheckBox->click();
    EXPECT_FALSE(p.project.sparsematrices);
    // Covers both clicks above: each switched a project field off, yet neither counts as a change
    // to save. The currency below is the contrast.
    EXPECT_FALSE(status->modified);
    form.showpage(form.SettingsTabSheet);
    form.FormClick();
    form.CurrencyComboBox->lineEdit()->setText("CHF");
    // Setting the text from code does not emit editingFinished, so the signal is sent by hand, as
    // if the user had left the field.
    emit form.CurrencyComboBox->lineEdit()->editingFinished();
    EXPECT_EQ(p.project.costunit, "CHF");
    EXPECT_TRUE(status->modified);
}

TEST(TManageProjectForm, APermissionBoxShowsThePermissionAsItStandsAfterThePasswordPrompt)
{
    Demo p;
    protection.password = "lock";
    TManageProjectForm form;
    form.showpage(form.ProtectionTabSheet);
    form.FormClick();
    EXPECT_EQ(form.PasswordStatusLabel->text(), "Password: on");
    EXPECT_TRUE(form.ClearPasswordButton->isEnabled());
    // The answer is queued before the click, because the click itself raises the prompt. Qt has
    // already toggled the box when the prompt is cancelled, so the form must set it back to the
    // unchanged permission.
    p.user.answercancel();
    form.EditCheckBoxes[1]->click();
    EXPECT_TRUE(form.EditCheckBoxes[1]->isChecked());
    EXPECT_TRUE(protection.editprocesses);
    p.user.answertext("lock");
    form.EditCheckBoxes[1]->click();
    EXPECT_FALSE(form.EditCheckBoxes[1]->isChecked());
    EXPECT_FALSE(protection.editprocesses);
    protection.clearpassword();
}

TEST(TManageProjectForm, TheInventoryWindowSeesOnlyTheAdvancedPage)
{
    Demo p;
    TManageProjectForm form;
    form.showadvancedonly();
    EXPECT_EQ(form.activepage(), form.AdvancedTabSheet);
    EXPECT_FALSE(form.pagevisible(form.NameTabSheet));
    EXPECT_FALSE(form.pagevisible(form.SettingsTabSheet));
    EXPECT_FALSE(form.pagevisible(form.ProtectionTabSheet));
    // The form is never shown here, so isVisible() would be false for every child; isHidden()
    // tells whether the group box was hidden on purpose.
    EXPECT_TRUE(form.ProjectGroupBox->isHidden());
    EXPECT_EQ(form.InversionPrecisionComboBox->currentText(), "Default (single)");
    EXPECT_EQ(form.CompletenessComboBox->currentIndex(), 1);
    savescreenshot(form, "manageproject-advanced");
    // Solves first, so that solved falling back to 0 below proves that the completeness choice
    // discards the results.
    results->solve(1);
    ASSERT_NE(results->solved, 0);
    form.CompletenessComboBox->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user. Entry 0
    // turns completeness on; the form started on entry 1.
    emit form.CompletenessComboBox->activated(0);
    EXPECT_TRUE(p.project.completeness);
    EXPECT_EQ(results->solved, 0);
    EXPECT_TRUE(status->modified);
}

TEST(TManageProjectForm, NewAsksThroughOpenProjectStartsANewProjectAndCloses)
{
    Demo p;
    // With unsaved changes the dialog offers its save box enabled and ticked, which the script
    // checks before clearing it.
    status->markmodified();
    TManageProjectForm form;
    savescreenshot(form, "manageproject-name");
    form.show();
    whenmodal([](QWidget* modal) {
        auto* dialog = qobject_cast<TOpenProjectForm*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->action(), 0);
        EXPECT_TRUE(dialog->SaveCheckBox->isChecked());
        EXPECT_TRUE(dialog->SaveCheckBox->isEnabled());
        dialog->SaveCheckBox->setChecked(false);   // drop the changes
        dialog->OKButton->click();
    });
    form.NewProjectButtonClick();
    EXPECT_EQ(p.project.project.name, "new project.lca");
    EXPECT_FALSE(status->modified);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// Opened from a folder other than the one the dialogs last started in, a project's Save special
// proposes the folder it came from, not a folder where a copy would land unnoticed.
TEST(TManageProjectForm, SaveSpecialAfterOpeningFromAnotherFolderProposesThatFolder)
{
    Demo p;
    const fs::path far = p.dir.path / "far";
    fs::create_directories(far);
    // The copy keeps its file name, so only the folder can tell the two projects apart in the
    // checks below.
    fs::copy_file(p.dir.path / "shower.lca", far / "shower.lca");
    // Also empties the project's file name, which the wait after Alt+O relies on to notice that a
    // file was opened.
    projectdata->newproject();   // as a fresh program run starts
    FolderNotingUser user;
    // From here the prompts go to this user, who also notes where each file dialog starts, and no
    // longer to p.user.
    const ScopedUiServices scope(user);
    TManageProjectForm form;
    form.show();
    // Key presses go to the widget that has the focus, so the window must be active before the
    // first one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    user.answertext((far / "shower.lca").string());
    press(Qt::Key_O, Qt::AltModifier, [] { return !projectdata->project.filename.empty(); });   // "&Open ..."
    ASSERT_EQ(projectdata->project.filename, (far / "shower.lca").string());
    std::string proposed;
    bool browsed = false;
    // The two scripts nest like the dialogs: this one is armed before Alt+S opens the save dialog,
    // and the inner one before Return leads on to the selection dialog. The locals captured by
    // reference stay alive because the last press waits until browsed is set and nothing is modal.
    whenup<TSaveProjectForm>([&](TSaveProjectForm& dialog) {
        press(Qt::Key_S, Qt::AltModifier, [&] { return dialog.action() == 1; });   // "Save &special ..."
        whenup<TSaveSelectionForm>([&](TSaveSelectionForm& special) {
            proposed = str(special.FolderLabel->toolTip()) + "/" + str(special.FileEdit->text());
            user.answercancel();
            // Opening the project noted the first start, so a count of 2 means that Browse has
            // asked as well.
            press(Qt::Key_B, Qt::AltModifier, [&] { return user.starts.size() == 2; });   // "&Browse ...", cancelled
            browsed = true;
            press(Qt::Key_Escape, Qt::NoModifier, [&] { return !special.isVisible(); });
        });
        press(Qt::Key_Return, Qt::NoModifier, [&] { return !dialog.isVisible(); });
    });
    // "&Save ..."
    press(Qt::Key_S, Qt::AltModifier, [&] { return browsed && QApplication::activeModalWidget() == nullptr; });
    ASSERT_TRUE(browsed);
    EXPECT_EQ(proposed, (far / "shower.lca").string());
    ASSERT_EQ(user.starts.size(), 2U);
    // Browse must start at the file in the far folder too, not merely show that folder in the
    // dialog.
    EXPECT_EQ(user.starts[1], (far / "shower.lca").string());
    // Both queued answers, the path to open and the cancelled Browse, were used up, so no prompt
    // was skipped.
    EXPECT_EQ(user.pending(), 0U);
    EXPECT_FALSE(status->modified);
}

}  // namespace

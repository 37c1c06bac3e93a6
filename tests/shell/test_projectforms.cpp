// The three small project dialogs offscreen, and the project windows joined to the main window:
// its commands run them and its close query asks through "Close project".
#include "shell/projectforms.h"

#include "calc/hooks.h"
#include "model/processes.h"
#include "model/projectwriter.h"
#include "model/status.h"
#include "shell/kavlaform.h"
#include "shell/manageprojectform.h"
#include "tests/app/demoproject.h"
#include "tests/shell/shellfixture.h"
#include "tests/toolkit/helpfolder.h"
#include "tests/toolkit/helpkey.h"
#include "tests/toolkit/testpictures.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

template <class Act>
void whenmodal(Act act)
{
    QTimer::singleShot(0, [act] { act(QApplication::activeModalWidget()); });
}

TEST(TProjectActionForm, EachDialogOffersWhatTheSequenceAllows)
{
    InstalledProject p;
    TOpenProjectForm open;
    EXPECT_EQ(open.windowTitle(), "Open project");
    EXPECT_EQ(open.action(), 1);
    EXPECT_FALSE(open.SaveCheckBox->isChecked());

    TSaveProjectForm inplace(nullptr, false);
    EXPECT_EQ(inplace.action(), 0);
    EXPECT_TRUE(inplace.ActionRadioGroup->isEnabled());
    TSaveProjectForm special(nullptr, true);
    EXPECT_EQ(special.action(), 1);
    EXPECT_FALSE(special.ActionRadioGroup->isEnabled());

    TCloseProjectForm unchanged(nullptr, false);
    EXPECT_EQ(unchanged.ActionRadioGroup->title(), "Project is unchanged");
    EXPECT_EQ(unchanged.action(), 1);
    EXPECT_FALSE(unchanged.ActionRadioGroup->isEnabled());
    TCloseProjectForm changed(nullptr, true);
    EXPECT_EQ(changed.ActionRadioGroup->title(), "Project has been changed");
    EXPECT_EQ(changed.action(), 0);
    if (std::getenv("KAVLA_SCREENSHOTS") != nullptr) {
        changed.screenshot().save(testpicture("closeproject.png"));
        open.screenshot().save(testpicture("openproject.png"));
    }
}

// The hooks of the project windows for one test, and the main window on the demo.
struct Joined : InstalledProject {
    std::array<CommandHook, 7> old;
    static constexpr std::array<Cmd, 7> commands{Cmd::manageproject,   Cmd::newproject,         Cmd::openproject,
                                                 Cmd::openlastproject, Cmd::saveproject,        Cmd::selectalternatives,
                                                 Cmd::functionalunit};
    ResultWindowHooks oldresults;
    std::unique_ptr<TKAVLAForm> form;
    Joined()
    {
        for (std::size_t k = 0; k < commands.size(); ++k) old[k] = setcommandhook(commands[k], {});
        oldresults = setresultwindowhooks({});
        installprojectwindows();
        programsettings->viewmode = 2;
        demo::builddemoproject();
        programsettings->lastproject = "/data/shower.lca";
        form = std::make_unique<TKAVLAForm>();
        form->FormClick();
    }
    ~Joined()
    {
        form.reset();
        for (std::size_t k = 0; k < commands.size(); ++k) setcommandhook(commands[k], old[k]);
        setresultwindowhooks(oldresults);
        setcloseprojectdialog({});
    }
};

TEST(installprojectwindows, TheMainWindowOffersTheProjectCommandsAndClosesThroughCloseProject)
{
    Joined j;
    for (const Cmd c : Joined::commands)
        EXPECT_TRUE(j.form->MenuItems[static_cast<std::size_t>(c)]->isEnabled()) << commandspec(c).caption;

    // Open through an unshown Manage project window: an unchanged project without a file goes
    // straight to the file dialog.
    j.user.answercancel();
    j.form->runcommand(Cmd::openproject);
    EXPECT_EQ(j.user.texts(ScriptedUiServices::Shown::filedialog), std::vector<std::string>{"Open project"});

    // The inventory window's "Options ...".
    whenmodal([](QWidget* modal) {
        auto* manage = qobject_cast<TManageProjectForm*>(modal);
        ASSERT_NE(manage, nullptr);
        EXPECT_EQ(manage->activepage(), manage->AdvancedTabSheet);
        EXPECT_FALSE(manage->pagevisible(manage->NameTabSheet));
        manage->CloseButton->click();
    });
    openmanageprojectadvanced();

    status->markmodified();
    whenmodal([](QWidget* modal) {
        auto* dialog = qobject_cast<TCloseProjectForm*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->action(), 0);
        dialog->CancelButton->click();
    });
    EXPECT_FALSE(j.form->FormCloseQuery());
    whenmodal([](QWidget* modal) {
        auto* dialog = qobject_cast<TCloseProjectForm*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->setaction(1);   // "&Don't save"
        dialog->OKButton->click();
    });
    EXPECT_TRUE(j.form->FormCloseQuery());
}

// "Append existing project" from the main window's Open: the combined project is a change, shown
// in the title, and closing offers to save it rather than calling it unchanged.
TEST(installprojectwindows, AnAppendedProjectIsMarkedChangedAndCloseOffersToSaveIt)
{
    Joined j;
    const std::string own = (j.dir.path / "own.lca").string(), other = (j.dir.path / "other.lca").string();
    ASSERT_TRUE(writeproject(other, true, nullptr, ""));
    ASSERT_TRUE(writeproject(own, false, nullptr, ""));
    j.form->FormClick();
    ASSERT_EQ(j.form->windowTitle(), "KAVLA - own.lca");
    const std::int32_t alternativesbefore = alternatives->count;

    whenmodal([](QWidget* modal) {
        auto* dialog = qobject_cast<TOpenProjectForm*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->ActionButtons->button(2)->click();   // "&Append existing project"
        dialog->OKButton->click();
    });
    j.user.answertext(other);
    j.form->MenuItems[static_cast<std::size_t>(Cmd::openproject)]->trigger();
    ASSERT_EQ(alternatives->count, 2 * alternativesbefore);
    EXPECT_EQ(j.form->windowTitle(), "KAVLA - [own.lca]");

    std::string asked;
    whenmodal([&asked](QWidget* modal) {
        auto* dialog = qobject_cast<TCloseProjectForm*>(modal);
        ASSERT_NE(dialog, nullptr);
        asked = dialog->ActionRadioGroup->title().toStdString();
        dialog->CancelButton->click();
    });
    EXPECT_FALSE(j.form->FormCloseQuery());
    EXPECT_EQ(asked, "Project has been changed");
}

// F1 in "Close project", as the main window's close query shows it, opens that window's page.
TEST(installprojectwindows, F1InCloseProjectOpensItsPage)
{
    Joined j;
    const testfiles::HelpFolder help;
    status->markmodified();
    std::string opened;
    whenmodal([&opened, &j](QWidget* modal) {
        auto* dialog = qobject_cast<TCloseProjectForm*>(modal);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        opened = testfiles::pressF1(j.user);
        dialog->CancelButton->click();
    });
    EXPECT_FALSE(j.form->FormCloseQuery());
    EXPECT_EQ(opened, help.page("closeproject"));
}

// Ctrl+S of the main window asks through "Save project" of a Manage project window it never
// shows; Escape closes the dialog, and the main window's keys work again: Ctrl+M opens Manage
// project.
TEST(installprojectwindows, AfterTheSaveDialogOfCtrlSTheMainWindowHasTheKeyboard)
{
    Joined j;
    j.form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(j.form.get()));
    bool asked = false;
    QTimer::singleShot(0, [&asked] {
        auto* dialog = qobject_cast<TSaveProjectForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        asked = true;
        ASSERT_TRUE(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(asked);
    EXPECT_TRUE(QTest::qWaitFor([&j] { return QApplication::activeWindow() == j.form.get(); }, 2000));
    bool managed = false;
    whenmodal([&managed](QWidget* modal) {
        managed = qobject_cast<TManageProjectForm*>(modal) != nullptr;
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    });
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(managed);
}

}  // namespace

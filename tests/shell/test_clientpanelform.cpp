// The client edition's panel of the main window offscreen: its buttons and their states, the
// picture's click, "Open existing data" on a changed project, and the documents beside the
// program.
#include "calc/results.h"
#include "model/flows.h"
#include "model/status.h"
#include "shell/kavlaform.h"
#include "shell/projectforms.h"
#include "tests/app/demoproject.h"
#include "tests/shell/shellfixture.h"
#include "tests/toolkit/scopedhook.h"
#include "tests/toolkit/tempfolder.h"
#include "tests/toolkit/testpictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

namespace fs = std::filesystem;
using Shown = ScriptedUiServices::Shown;
using B = ClientPanelButton;

// The demo project in the client edition, with its main window.
struct ClientWindow : InstalledProject {
    std::unique_ptr<TKAVLAForm> form;
    ClientWindow()
    {
        // The settings and the project come before the window, so that it is built for this
        // edition with its data in place.
        programsettings->clientedition = true;
        programsettings->includelabels = false;
        demo::builddemoproject();
        project.project.name = "chains.grb";
        form = std::make_unique<TKAVLAForm>();
        // Brings the captions and button states up to date; the tests call it again after changing
        // something behind the window's back.
        form->FormClick();
    }
    // The enumerator's value is the button's position in GREBEButtons, so the two orders must
    // agree.
    QPushButton* button(B b) const { return form->GREBEButtons[static_cast<std::size_t>(b)]; }
};

TEST(GREBEGroupBox, ShowsItsElevenButtonsWithTheStateTheProjectAndTheWindowsAllow)
{
    ClientWindow w;
    // The window is never shown, so isVisible would be false for everything in it. isVisibleTo
    // tells whether the panel would appear along with the form.
    EXPECT_TRUE(w.form->GREBEGroupBox->isVisibleTo(w.form.get()));
    EXPECT_FALSE(w.form->ClassicPanel->isVisibleTo(w.form.get()));
    EXPECT_EQ(w.form->windowTitle(), "GREBE - chains.grb");
    EXPECT_FALSE(w.form->windowIcon().isNull());   // the edition's picture: no GREBE.ico beside the tests
    // The expected captions and object names come from the table itself, so a button added there
    // is checked without a change here.
    for (const ClientButtonSpec& spec : clientbuttontable()) {
        EXPECT_EQ(w.button(spec.button)->text().toStdString(), spec.caption);
        EXPECT_EQ(w.button(spec.button)->objectName().toStdString(), spec.name);
    }
    EXPECT_FALSE(w.button(B::savedata)->isEnabled());   // nothing changed
    EXPECT_TRUE(w.button(B::calculateresults)->isEnabled());
    // The comparative analysis and the item editor are not there.
    EXPECT_FALSE(w.button(B::comparechains)->isEnabled());
    EXPECT_FALSE(w.button(B::editdata)->isEnabled());
    EXPECT_TRUE(w.button(B::openexisting)->isEnabled());
    // The picture is written only on request through the environment; an ordinary run leaves no
    // file.
    if (std::getenv("KAVLA_SCREENSHOTS") != nullptr)
        w.form->screenshot().save(testpicture("clientpanel.png"));

    // The hook does nothing: its mere presence enables the comparison button.
    const ScopedHook<CompareChains> compare(setcomparechains, [](std::uint32_t, bool) {});
    status->markmodified();
    w.form->FormClick();
    EXPECT_TRUE(w.button(B::savedata)->isEnabled());
    EXPECT_TRUE(w.button(B::comparechains)->isEnabled());
    EXPECT_FALSE(w.button(B::calculateindicator)->isEnabled());   // no current alternative
}

TEST(GREBEGroupBox, ThePictureDeletesTheFlowsPastTheFifthOnlyWhenTheUserAgrees)
{
    ClientWindow w;
    // The demo project brings three flows, so inserting at 4 to 7 makes seven, two past the limit.
    for (std::int32_t e = 4; e <= 7; ++e) environmentalflows->insertitem(e);
    status->modified = false;
    w.form->FormClick();
    // The picture is no button and has no click() to call, so a release of the left button is sent
    // to it. sendEvent doesn't take over the event, which lets one object serve twice.
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // Declining comes first, while there is still something to delete; the same click is then
    // agreed to.
    w.user.answerbutton(DialogButton::cancel);
    QApplication::sendEvent(w.form->GREBEImage, &click);
    EXPECT_EQ(environmentalflows->count, 7);
    w.user.answerbutton(DialogButton::ok);
    QApplication::sendEvent(w.form->GREBEImage, &click);
    EXPECT_EQ(environmentalflows->count, 5);
    EXPECT_EQ(w.form->StatusPanels[1]->text(), "5 environmental flows");
    // The brackets around the name show a changed project; the unchanged one above had none.
    EXPECT_EQ(w.form->windowTitle(), "GREBE - [chains.grb]");
}

TEST(GREBEGroupBox, OpenExistingDataAsksWhetherToSaveAChangedProject)
{
    ClientWindow w;
    status->markmodified();
    // Queued before the click, because the click doesn't return while the modal dialog is open.
    // The lambda runs in the dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TOpenProjectForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->SaveCheckBox->isChecked());
        // Closing the dialog lets the click below return; without it the test would hang.
        dialog->CancelButton->click();
    });
    w.button(B::openexisting)->click();
    // Cancelling leaves the project changed and never gets as far as choosing a file.
    EXPECT_TRUE(status->modified);
    EXPECT_EQ(w.user.texts(Shown::filedialog).size(), 0U);
}

// The documents are files of the program's folder, opened only while they are there.
TEST(GREBEGroupBox, TheManualOpensFromTheProgramsFolderOnlyWhenItIsThere)
{
    ClientWindow w;
    const fs::path manual = fs::path(programfolder()) / manualdocument;
    // A manual already there would make the first click open it, and the test would overwrite and
    // delete it.
    ASSERT_FALSE(fs::exists(manual));
    w.button(B::manual)->click();
    EXPECT_EQ(w.user.texts(Shown::information), std::vector<std::string>{"Can not open file \"" + manual.string() + "\""});
    // Only the file's presence matters here, so a first line is enough.
    testfiles::spit(manual, "%PDF-1.4\n");
    w.button(B::manual)->click();
    // Removed before the last check, so the folder is left as it was found whatever the outcome.
    fs::remove(manual);
    EXPECT_EQ(w.user.texts(Shown::opened).size(), 1U);
}

}  // namespace

/*
 * Answers real Qt dialogs without a user, and checks the clipboard and the installation of the Qt
 * services. A dialog call blocks until its window closes, so a test first queues the answer with
 * whenmodal and then makes the call, whose event loop runs it. The fixture scopes its QtUiServices
 * to one test; the last test installs the services itself.
 */
#include "toolkit/qtuiservices.h"

#include "toolkit/dialogs.h"
#include "toolkit/prog.h"
#include "toolkit/progressform.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// Runs `act` on the modal window as soon as it is up.
template <class Act>
void whenmodal(Act act)
{
    // The zero timer fires only once an event loop runs, here that of the dialog opened next, so
    // the dialog call must come after this one.
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        act(modal);
    });
}
}  // namespace

class QtUiServicesTest : public ::testing::Test {
protected:
    QtUiServices services;
    // Declared after services, so it is destroyed first, while the object it refers to still
    // exists.
    ScopedUiServices scope{services};
};

TEST_F(QtUiServicesTest, ClipboardTextRoundTrip)
{
    // Two lines of two tab-separated cells count as 2 rows and 2 columns, but pasting returns the
    // first line only.
    copytexttoclipboard("1\t2\r\n3\t4");
    EXPECT_TRUE(clipboardhastext());
    EXPECT_EQ(clipboardrowcount(), 2);
    EXPECT_EQ(clipboardcolumncount(), 2);
    EXPECT_EQ(pasteclipboardtext(), "1\t2");
}

TEST_F(QtUiServicesTest, NumberPromptRefusesBadTextAndStaysOpen)
{
    float value = 1;
    bool stayedopen = false;
    whenmodal([&stayedopen](QWidget* modal) {
        auto* form = qobject_cast<TInputForm*>(modal);
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(inputform, form);
        form->Edit->setText("-3");
        QTest::keyClick(form->Edit, Qt::Key_Return);  // OK is disabled: nothing happens
        stayedopen = form->isVisible();
        EXPECT_EQ(form->RefusalLabel->text(), "Enter a number greater than 0");
        form->Edit->setText("2.5");
        form->OKButton->click();
    });
    EXPECT_EQ(inputnumwithcheck(value, "Factor", InputCheck::positive), 1);
    EXPECT_TRUE(stayedopen);
    EXPECT_EQ(value, 2.5f);
    EXPECT_EQ(inputform, nullptr);
}

TEST_F(QtUiServicesTest, QuestionsAnswerWithTheButtonPressed)
{
    whenmodal([](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Could not solve inventory. Give diagnosis?");
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(ui().ask("Could not solve inventory. Give diagnosis?", ButtonSet::yesno), DialogButton::no);
    whenmodal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    EXPECT_FALSE(askconfirmation("Go on?"));
}

TEST(installqtuiservices, GivesTheApplicationObjectItsSplashWindow)
{
    installqtuiservices();
    EXPECT_NE(dynamic_cast<QtUiServices*>(&ui()), nullptr);
    prog.showsplash("https://example.org");
    ASSERT_NE(splashform, nullptr);
    EXPECT_TRUE(splashform->isVisible());
    prog.closesplash();
    EXPECT_EQ(splashform, nullptr);
    {
        ProgressTask task;
        EXPECT_NE(dynamic_cast<TProgressForm*>(progressform), nullptr);
    }
    // The task ended with its block; clearing both now keeps later tests from inheriting them.
    setprogressfactory(nullptr);
    setuiservices(nullptr);
}

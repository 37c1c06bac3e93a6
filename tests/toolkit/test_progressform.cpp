#include "toolkit/progressform.h"

#include "toolkit/scripteduiservices.h"
#include "toolkit/trayicon.h"
#include "toolkit/widgets.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TEST(TProgressForm, DrawsMessageBarAndPercentage)
{
    TProgressForm form;
    form.present();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowModality(), Qt::ApplicationModal);
    EXPECT_FALSE(form.ProgressBar->isVisible());
    form.setmessage("Status: reading sizes");
    EXPECT_EQ(form.MessageLabel->text(), "Status: reading sizes");
    form.startsteps(14);
    for (int i = 0; i < 7; ++i) form.step();
    EXPECT_TRUE(form.ProgressBar->isVisible());
    EXPECT_EQ(form.ProgressBar->maximum(), 14);
    EXPECT_EQ(form.ProgressBar->value(), 7);
    EXPECT_EQ(form.PercentLabel->text(), "50%");
    EXPECT_EQ(str(applicationtitle()), captionprogramname() + " [50%]");
    form.hidesteps();
    EXPECT_FALSE(form.ProgressBar->isVisible());
}

TEST(TProgressForm, CancelButtonAndEscapeCancel)
{
    TProgressForm form;
    form.present();
    form.showcancel();
    EXPECT_TRUE(form.CancelButton->isVisible());
    EXPECT_FALSE(form.cancelled());
    form.CancelButton->click();
    EXPECT_TRUE(form.cancelled());
    EXPECT_TRUE(form.isVisible());  // the task, not the button, ends the window
    form.showcancel();
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.cancelled());
    form.hidecancel();
    EXPECT_FALSE(form.cancelled());
    EXPECT_FALSE(form.CancelButton->isVisible());
}

TEST(TProgressForm, PutsBackTitleAndCursorAndTasksGetTheWindow)
{
    setapplicationtitle("before");
    const int cursors = QGuiApplication::overrideCursor() ? 1 : 0;
    installprogressform();
    {
        ProgressTask task("Status: opening file");
        auto* form = dynamic_cast<TProgressForm*>(progressform);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->MessageLabel->text(), "Status: opening file");
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        task->startsteps(2);
        task->step();
        task.finish();
    }
    setprogressfactory(nullptr);
    EXPECT_EQ(progressform, nullptr);
    EXPECT_EQ(applicationtitle(), "before");
    EXPECT_EQ(QGuiApplication::overrideCursor() ? 1 : 0, cursors);
}

TEST(TProgressForm, TimerAnimatesTheCaption)
{
    TProgressForm form;
    form.present();
    EXPECT_TRUE(form.Timer->isActive());
    EXPECT_EQ(form.Timer->interval(), 1000);
    // Two seconds of the timer, without waiting for them.
    ASSERT_TRUE(QMetaObject::invokeMethod(form.Timer, "timeout"));
    ASSERT_TRUE(QMetaObject::invokeMethod(form.Timer, "timeout"));
    EXPECT_EQ(str(form.windowTitle()), captionprogramname() + " ..");
}

TEST(TProgressForm, EndOfTaskNoticesOfTheWindow)
{
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    {
        TProgressForm form;
        form.present();
        form.noticedelay = 0;  // any task lasts longer than no time at all
        form.noticeflags = notice::balloon | notice::flash | notice::message;
        form.finish();
        EXPECT_NE(balloontrayicon, nullptr);  // lives on after the window
    }
    EXPECT_NE(balloontrayicon, nullptr);
    freeballoontrayicon();
    EXPECT_EQ(balloontrayicon, nullptr);
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::information), std::vector<std::string>{longtaskready});
}

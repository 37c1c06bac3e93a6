#include "toolkit/progressform.h"

#include "tests/numerics/numfixtures.h"
#include "tests/toolkit/scopedhook.h"
#include "toolkit/scripteduiservices.h"
#include "toolkit/trayicon.h"
#include "toolkit/widgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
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

namespace {
// A window of the program that counts the keys and clicks it is given, and its paints.
class InputCount : public QWidget {
public:
    int keys = 0;
    int clicks = 0;
    int paints = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
    void mousePressEvent(QMouseEvent*) override { ++clicks; }
    void paintEvent(QPaintEvent*) override { ++paints; }
};
}  // namespace

// No key or click can start other work in the middle of a step that cannot be cancelled: its
// keep-alive lets repaints run and nothing more. What the user typed or clicked meanwhile is not lost;
// it waits for the end of the step.
TEST(TProgressForm, KeysAndClicksWaitForTheEndOfAStepThatCannotBeCancelled)
{
    const SteppingKeepAliveClock clock;
    InputCount window;
    window.show();
    TProgressForm form;
    {
        const NoCancelStep step(&form);
        QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier));
        QCoreApplication::postEvent(&window, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                                             Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        numerics::keepalive();
        numerics::keepalive();
        EXPECT_EQ(clock.readings, 2);
        EXPECT_EQ(window.keys, 0);
        EXPECT_EQ(window.clicks, 0);
        const int paints = window.paints;
        window.update();
        numerics::keepalive();
        EXPECT_GT(window.paints, paints);   // repaints run
        EXPECT_EQ(window.keys, 0);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(window.keys, 1);
    EXPECT_EQ(window.clicks, 1);
}

namespace {
// What the screen holds of the widget's area: the window as last painted, not as it would paint now.
QImage onscreen(QWidget* widget)
{
    QWidget* window = widget->window();
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return window->screen()->grabWindow(window->winId()).toImage().copy(area);
}

bool blank(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first) return false;
    return true;
}
}  // namespace

// A long step that lets no event run begins right after the message is set: the message must
// be on the screen by then, not waiting for the window to be shown or for the event queue. A
// step that cannot be cancelled says so, in place of Cancel, and Escape asks nothing of it.
TEST(TProgressForm, TheMessageIsOnTheScreenBeforeAStepThatLetsNoEventRun)
{
    const ScopedHook<ProgressFactory> windows(setprogressfactory, [] { return std::make_unique<TProgressForm>(); });
    {
        ProgressTask task("Inverting technology matrix");
        auto* form = dynamic_cast<TProgressForm*>(progressform);
        ASSERT_NE(form, nullptr);
        EXPECT_FALSE(blank(onscreen(form->MessageLabel)));
        task->showcancel();
        task->shownocancel();
        EXPECT_FALSE(form->CancelButton->isVisible());
        EXPECT_EQ(form->NoCancelLabel->text(), "This step cannot be cancelled");
        EXPECT_FALSE(blank(onscreen(form->NoCancelLabel)));
        QTest::keyClick(form, Qt::Key_Escape);
        EXPECT_FALSE(task->cancelled());
        task->setmessage("Solving alternative [A2]");
        const QImage shown = onscreen(form->MessageLabel);
        EXPECT_EQ(shown, form->MessageLabel->grab().toImage().convertToFormat(shown.format()));
        task->hidecancel();
        EXPECT_FALSE(form->NoCancelLabel->isVisible());
    }
}

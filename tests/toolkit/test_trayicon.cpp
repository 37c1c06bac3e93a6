#include "toolkit/trayicon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPointer>

namespace {
// Runs the event loop until the condition holds or two seconds have passed.
template <class Condition>
bool waitfor(Condition done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}
}  // namespace

// The progress dialog's use: a balloon at the end of a long task, the icon freeing itself when
// the balloon times out. Offscreen there is no notification area: nothing may be raised and the
// icon must still go away.
TEST(TBalloonTrayIcon, WithoutATrayTheBalloonStillTimesOutAndTheIconCanFreeItself)
{
    auto* icon = new TBalloonTrayIcon;
    EXPECT_FALSE(icon->shown());
    bool shown = false;
    bool hidden = false;
    QPointer<TBalloonTrayIcon> watch(icon);
    icon->balloontimeout = 20;
    icon->OnBalloonShow = [&] { shown = true; };
    icon->OnBalloonHide = [&] { hidden = true; };
    icon->OnBalloonTimeOut = [&] { delete icon; };   // as freeballoontrayicon does
    icon->ShowBalloonTips("KAVLA", "Long task is ready");
    EXPECT_FALSE(shown);   // handlers run from the event loop, never inside the call
    EXPECT_TRUE(waitfor([&] { return watch.isNull(); }));
    EXPECT_TRUE(shown);
    QCoreApplication::processEvents();
    EXPECT_FALSE(hidden);   // the icon was gone before its hide event: nothing ran on it
}

TEST(TBalloonTrayIcon, HintIsTheApplicationNameCutTo127Characters)
{
    setapplicationtitle(QString(200, QChar('K')));
    TBalloonTrayIcon icon;
    EXPECT_EQ(icon.Hint(), QString(127, QChar('K')));
    icon.sethint("KAVLA [50%]");
    EXPECT_EQ(icon.Hint(), "KAVLA [50%]");
    EXPECT_FALSE(icon.Icon().isNull());   // a plain icon where the application has none
    QPixmap red(16, 16);
    red.fill(Qt::red);
    icon.seticon(QIcon(red));
    EXPECT_EQ(icon.Icon().pixmap(16, 16).toImage().pixelColor(0, 0), QColor(Qt::red));
    setapplicationtitle(QString());
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

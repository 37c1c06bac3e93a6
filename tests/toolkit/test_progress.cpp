#include "toolkit/progress.h"

#include "toolkit/scripteduiservices.h"
#include "tests/numerics/numfixtures.h"
#include "tests/toolkit/scopedhook.h"

#include <gtest/gtest.h>

namespace {
// A reporter whose task lasted as long as the test says.
class TimedProgress : public ProgressReporter {
public:
    explicit TimedProgress(double seconds) : m_seconds(seconds) {}
    std::vector<std::uint8_t> notices;

protected:
    double elapsedseconds() const override { return m_seconds; }
    void givenotice(std::uint8_t flag, const std::string&) override { notices.push_back(flag); }

private:
    double m_seconds;
};
}  // namespace

TEST(TProgressForm, FourteenStepsHalfDoneShowFiftyPercent)
{
    ProgressReporter p;
    p.startsteps(14);
    EXPECT_EQ(p.percenttext(), "0%");
    for (int i = 0; i < 7; ++i) p.step();
    EXPECT_EQ(p.barposition(), 7);
    EXPECT_EQ(p.barmaximum(), 14);
    EXPECT_EQ(p.percenttext(), "50%");
    EXPECT_EQ(p.applicationtitle(), captionprogramname() + " [50%]");
}

TEST(TProgressForm, ManyStepsMoveTheBarOncePerPercent)
{
    ProgressReporter p;
    p.startsteps(1000);
    EXPECT_EQ(p.barmaximum(), 100);
    for (int i = 0; i < 9; ++i) p.step();
    EXPECT_EQ(p.barposition(), 0);
    EXPECT_EQ(p.percenttext(), "0%");
    p.step();
    EXPECT_EQ(p.barposition(), 1);
    EXPECT_EQ(p.percenttext(), "1%");
    for (int i = 0; i < 5; ++i) p.step();
    EXPECT_EQ(p.barposition(), 1);
    EXPECT_EQ(p.percenttext(), "1%");
}

// A count of steps that the work outruns (430% was shown for the count of a large sparse block)
// leaves the bar full at 100%, whether the bar steps once per call or once per percent.
TEST(TProgressForm, StepsBeyondTheCountLeaveTheBarFullAtOneHundredPercent)
{
    for (const std::uint32_t count : {10u, 1000u}) {
        SCOPED_TRACE(count);
        ProgressReporter p;
        p.startsteps(count);
        for (std::uint32_t i = 0; i < count * 43 / 10; ++i) p.step();
        EXPECT_EQ(p.stepsdone(), count * 43 / 10);
        EXPECT_EQ(p.barposition(), p.barmaximum());
        EXPECT_EQ(p.percenttext(), "100%");
        EXPECT_EQ(p.applicationtitle(), captionprogramname() + " [100%]");
    }
}

TEST(TProgressForm, HugeStepCountsDoNotOverflowThePercentage)
{
    ProgressReporter p;
    p.startsteps(50'000'000);  // past 42,949,673 steps, stepsdone x 100 needs more than 32 bits
    for (int i = 0; i < 45'000'000; ++i) p.step();
    EXPECT_EQ(p.barposition(), 90);
    EXPECT_EQ(p.percenttext(), "90%");
}

TEST(TProgressForm, ZeroStepsCountButShowNoPercentage)
{
    ProgressReporter p;
    p.startsteps(0);
    p.step();
    p.step();
    EXPECT_EQ(p.stepsdone(), 2u);
    EXPECT_EQ(p.barposition(), 2);
    EXPECT_EQ(p.percenttext(), "");
}

TEST(TProgressForm, CaptionAnimatesAndAStepRestartsIt)
{
    ProgressReporter p;
    const std::string name = captionprogramname();
    p.tick();
    p.tick();
    EXPECT_EQ(p.caption(), name + " ..");
    p.tick();
    p.tick();
    EXPECT_EQ(p.caption(), name);
    p.tick();
    p.startsteps(2);
    p.step();
    EXPECT_EQ(p.animation(), 0);
    EXPECT_EQ(p.applicationtitle(), name + " [50%]");
}

TEST(TProgressForm, CancelledOnlyAfterCancelSinceLastShowOrHide)
{
    ProgressReporter p;
    p.showcancel();
    EXPECT_FALSE(p.cancelled());
    p.requestcancel();
    EXPECT_TRUE(p.cancelled());
    p.hidecancel();
    EXPECT_FALSE(p.cancelled());
    p.requestcancel();
    p.showcancel();
    EXPECT_FALSE(p.cancelled());
    EXPECT_TRUE(p.taskcancelled());
}

namespace {
// A reporter that counts which events it let run: all of them, or all but user input.
class PumpCount : public ProgressReporter {
public:
    int messages = 0;
    int repaints = 0;

protected:
    void processmessages() override { ++messages; }
    void processrepaints() override { ++repaints; }
};
}  // namespace

// A step that cannot be cancelled gives Cancel back as it found it: shown or hidden, and a
// Cancel pressed just before the step is still seen after it. While the step lasts the
// numerics' keep-alive repaints its window (and no other), no call of the window lets user
// input run, and Cancel asked for is not taken.
TEST(NoCancelStep, GivesBackCancelAsItFoundItAndKeepsItsWindowAliveMeanwhile)
{
    struct Case {
        bool visible, pressed;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(std::to_string(c.visible) + std::to_string(c.pressed));
        const SteppingKeepAliveClock clock;
        int outer = 0;
        const ScopedHook<numerics::KeepAlive> outerhook(numerics::setkeepalive, [&outer] { ++outer; });
        PumpCount p;
        if (c.visible) p.showcancel();
        if (c.pressed) p.requestcancel();
        const int messages = p.messages;
        {
            const NoCancelStep step(&p);
            EXPECT_TRUE(p.nocancel());
            EXPECT_FALSE(p.state().visible);
            numerics::keepalive();
            numerics::keepalive();
            EXPECT_EQ(p.repaints, 2);
            p.requestcancel();
            EXPECT_FALSE(p.cancelled());   // a poll inside the step does not stop it
            p.tick();
            EXPECT_EQ(p.messages, messages);
        }
        EXPECT_EQ(outer, 0);
        EXPECT_FALSE(p.nocancel());
        EXPECT_EQ(p.state().visible, c.visible);
        EXPECT_EQ(p.cancelled(), c.pressed);
        EXPECT_EQ(p.taskcancelled(), c.pressed);
        const int repaints = p.repaints;
        numerics::keepalive();
        EXPECT_EQ(outer, 1);
        EXPECT_EQ(p.repaints, repaints);
    }
    const NoCancelStep none(nullptr);   // no window, nothing to do
}

TEST(TProgressForm, NoticesAfterLongTasksOnlyAndInOrder)
{
    struct Case {
        double seconds;
        std::int32_t delay;
        std::uint8_t flags;
        int beeps;
        std::vector<std::string> messages;
        std::vector<std::uint8_t> notices;
    };
    const Case cases[] = {
        {5, 10, notice::beep | notice::message, 0, {}, {}},
        {12, 10, notice::beep | notice::message, 1, {longtaskready}, {}},
        {10, 10, notice::beep, 0, {}, {}},  // longer than the delay, not as long
        {99999, noticedelayforlevel(0), 63, 0, {}, {}},
        {12, noticedelayforlevel(1), 63, 1, {longtaskready},
         {notice::monitoron, notice::activate, notice::flash, notice::balloon}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        ScriptedUiServices user;
        const ScopedUiServices scope(user);
        TimedProgress p(c.seconds);
        p.noticedelay = c.delay;
        p.noticeflags = c.flags;
        p.finish();
        p.finish();  // the routine runs once
        EXPECT_EQ(user.beeps, c.beeps);
        EXPECT_EQ(user.texts(ScriptedUiServices::Shown::information), c.messages);
        EXPECT_EQ(p.notices, c.notices);
    }
}

TEST(TProgressForm, CancelledTaskIsNotReportedAsReady)
{
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    TimedProgress p(60);
    p.noticeflags = notice::message;
    p.showcancel();
    p.requestcancel();
    p.hidecancel();
    p.finish();
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::information),
              std::vector<std::string>{longtaskcancelled});
}

TEST(noticedelayforlevel, FollowsTheEightLevels)
{
    const std::int32_t expected[] = {-1, 10, 30, 60, 300, 600, 1800, 3600};
    for (int level = 0; level < 8; ++level) EXPECT_EQ(noticedelayforlevel(level), expected[level]);
    EXPECT_LT(noticedelayforlevel(8), 0);
}

TEST(ProgressTask, IsTheRunningReporterAndPutsBackTheOuterOne)
{
    EXPECT_EQ(progressform, nullptr);
    int made = 0;
    const ScopedHook<ProgressFactory> counted(setprogressfactory, [&] {
        ++made;
        return std::make_unique<ProgressReporter>();
    });
    {
        ProgressTask outer("Status: reading");
        ProgressReporter* outerreporter = progressform;
        EXPECT_EQ(&*outer, outerreporter);
        try {
            ProgressTask inner;
            EXPECT_NE(progressform, outerreporter);
            throw std::runtime_error("failed task");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(progressform, outerreporter);
    }
    EXPECT_EQ(progressform, nullptr);
    EXPECT_EQ(made, 2);
}

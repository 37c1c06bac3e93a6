#include "numerics/cancel.h"

#include "tests/numerics/numfixtures.h"
#include "tests/toolkit/scopedhook.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

// The keep-alive of a loop that cannot stop: the window repaints at the first call, then no
// more often than once per pause, however often the loop calls; a hook installed for a step
// within the step starts afresh, and the one before comes back after it.
TEST(keepalive, RunsAtTheFirstCallThenAtMostOncePerPause)
{
    std::chrono::milliseconds now{0};
    int clockreadings = 0;
    const ScopedHook<numerics::KeepAliveClock> clock(numerics::setkeepaliveclock, [&] {
        ++clockreadings;
        return std::chrono::steady_clock::time_point{} + now;
    });
    numerics::keepalive();
    EXPECT_EQ(clockreadings, 0);   // none installed: the call costs no clock reading

    int runs = 0;
    const ScopedHook<numerics::KeepAlive> hook(numerics::setkeepalive, [&runs] { ++runs; });
    struct Case {
        std::chrono::milliseconds at;
        int runs;
    };
    const Case calls[] = {{1000ms, 1}, {1000ms, 1}, {1049ms, 1}, {1050ms, 2}, {1060ms, 2},
                          {1099ms, 2}, {1100ms, 3}, {9000ms, 4}, {9001ms, 4}};
    for (const Case& c : calls) {
        SCOPED_TRACE(c.at.count());
        now = c.at;
        numerics::keepalive();
        EXPECT_EQ(runs, c.runs);
    }

    int inner = 0;
    {
        const ScopedHook<numerics::KeepAlive> step(numerics::setkeepalive, [&inner] { ++inner; });
        numerics::keepalive();
        EXPECT_EQ(inner, 1);
    }
    numerics::keepalive();
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(runs, 5);
}

// Whether the user stopped the task, as a pass between two polls reads it: without a query,
// never; a "go on" stands for a pause of the keep-alive's clock, a stop is read afresh at every
// call (so that it never outlives its task), and the query in force before comes back.
TEST(stopasked, AGoOnStandsForAPauseAndAStopIsReadAfresh)
{
    std::chrono::milliseconds now{1000};
    const ScopedHook<numerics::KeepAliveClock> clock(numerics::setkeepaliveclock,
                                                     [&now] { return std::chrono::steady_clock::time_point{} + now; });
    {
        const ScopedHook<numerics::CancelPoll> none(numerics::setstopquery, {});
        EXPECT_FALSE(numerics::stopasked());
    }
    bool stop = false;
    int asks = 0;
    const ScopedHook<numerics::CancelPoll> query(numerics::setstopquery, [&] {
        ++asks;
        return stop;
    });
    struct Case {
        std::chrono::milliseconds at;
        bool stop, said;
        int asks;
    };
    const Case calls[] = {{1000ms, false, false, 1}, {1049ms, true, false, 1}, {1050ms, true, true, 2},
                          {1051ms, true, true, 3},   {1052ms, false, false, 4}, {1060ms, true, false, 4},
                          {1102ms, true, true, 5}};
    for (const Case& c : calls) {
        SCOPED_TRACE(c.at.count());
        now = c.at;
        stop = c.stop;
        EXPECT_EQ(numerics::stopasked(), c.said);
        EXPECT_EQ(asks, c.asks);
    }
    {
        int inner = 0;
        const ScopedHook<numerics::CancelPoll> other(numerics::setstopquery, [&inner] { return ++inner > 0; });
        EXPECT_TRUE(numerics::stopasked());
        EXPECT_EQ(inner, 1);
    }
    stop = false;
    now += 1000ms;
    EXPECT_FALSE(numerics::stopasked());
    EXPECT_EQ(asks, 6);
}

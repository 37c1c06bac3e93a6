/*
 * Sleeps 60 ms, which processor time would hardly count, and lets the first stopwatch read 1 ms
 * short.
 */
#include "toolkit/stopwatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// Both count wall time, a pause included.
TEST(Telapsedtime, BothStopwatchesCountAPause)
{
    const Telapsedtime wall;
    const Tcputime fine;
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_GE(wall.seconds(), 0.059f);
    EXPECT_GE(fine.seconds(), 0.06f);
    EXPECT_LT(fine.seconds(), 60.0f);
}

#include "toolkit/stopwatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// The wall clock counts a pause; the processor clock does not.
TEST(Telapsedtime, CountsWallTimeWhereTcputimeCountsWork)
{
    const Telapsedtime wall;
    const Tcputime cpu;
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_GE(wall.seconds(), 0.059f);
    EXPECT_LT(cpu.seconds(), 0.03f);
}

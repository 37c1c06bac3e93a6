// toolkit/stopwatch.h: the two stopwatches that time calculations and Monte Carlo runs.
#pragma once

#include <cstdint>

// Wall-clock stopwatch started at creation, with millisecond ticks.
class Telapsedtime {
public:
    Telapsedtime();
    // Seconds since creation; the 32-bit tick count may wrap once without harm.
    float seconds() const;

private:
    std::uint32_t m_start;
};

// High-resolution stopwatch started at creation. Despite its name it measures elapsed time,
// at nanosecond resolution, for timing short stretches of work such as one solve.
class Tcputime {
public:
    Tcputime();
    float seconds() const;

private:
    std::int64_t m_start;   // nanoseconds
};

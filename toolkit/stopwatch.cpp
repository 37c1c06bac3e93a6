/*
 * Each stopwatch keeps a steady-clock reading from its construction and subtracts it from a fresh
 * one, so setting the system clock does not disturb it.
 */
#include "toolkit/stopwatch.h"

#include <chrono>

namespace {
std::uint32_t tick_count()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::int64_t nanoseconds()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
}
}  // namespace

Telapsedtime::Telapsedtime() : m_start(tick_count()) {}

float Telapsedtime::seconds() const
{
    // Modulo 2^32, a start of 4294967290 and a tick of 4 give 10 ms; past about 49.7 days the
    // result restarts from zero.
    return static_cast<float>(static_cast<std::uint32_t>(tick_count() - m_start)) * 0.001f;
}

Tcputime::Tcputime() : m_start(nanoseconds()) {}

float Tcputime::seconds() const
{
    // Subtracting as integers first keeps nanoseconds that large readings would lose in floating
    // point.
    return static_cast<float>(static_cast<double>(nanoseconds() - m_start) * 1e-9);
}

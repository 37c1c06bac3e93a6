#include "toolkit/stopwatch.h"

#include <chrono>
#include <ctime>

namespace {
std::uint32_t tick_count()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::int64_t cpu_nanoseconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}
}  // namespace

Telapsedtime::Telapsedtime() : m_start(tick_count()) {}

float Telapsedtime::seconds() const
{
    return static_cast<float>(static_cast<std::uint32_t>(tick_count() - m_start)) * 0.001f;
}

Tcputime::Tcputime() : m_start(cpu_nanoseconds()) {}

float Tcputime::seconds() const
{
    return static_cast<float>(static_cast<double>(cpu_nanoseconds() - m_start) * 1e-9);
}

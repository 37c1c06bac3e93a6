// uncertainty/sensitivity.h: what the perturbation, key issue and discernibility analyses share
// without a window: a Cancel that is asked often enough to answer at once but not so often
// that asking costs more than the work, and the heading lines of their Print.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class ProgressReporter;

// Steps of a long loop on the running task's progress window. Each step counts on the bar;
// Cancel is asked at the first step and then at most every 50 ms, since asking lets the window
// handle its events, which costs more than a step of a cheap loop.
class CancelPoll {
public:
    explicit CancelPoll(ProgressReporter& progress) : m_progress(progress) {}
    // The number of steps the bar counts.
    void startsteps(std::uint32_t n);
    // Counts one step; true when the user cancelled.
    bool step();

private:
    ProgressReporter& m_progress;
    std::chrono::steady_clock::time_point m_asked{};
};

// The lines Print writes before a sensitivity table: "Alternative = " + the alternative's name
// when `alternativename` is given (the discernibility window compares them all and names
// none), then the item of the level: "Process = ", "Flow = ", "Category = " (levels 3 and 4)
// and, with `indexline`, "Index = " on level 5; followed by the item combo's text.
std::vector<std::string> sensitivityprintheading(int level, const std::string* alternativename,
                                                 const std::string& itemtext, bool indexline);

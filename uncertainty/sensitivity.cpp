// uncertainty/sensitivity.cpp
#include "uncertainty/sensitivity.h"

#include "toolkit/progress.h"

void CancelPoll::startsteps(std::uint32_t n) { m_progress.startsteps(n); }

bool CancelPoll::step()
{
    m_progress.step();
    const auto now = std::chrono::steady_clock::now();
    // A default time point means Cancel was not asked yet, so the first step always asks. Within
    // 50 ms of the last question the step is counted but returns false unasked, so false does not
    // prove that nobody cancelled.
    if (m_asked != std::chrono::steady_clock::time_point{} && now - m_asked < std::chrono::milliseconds(50)) return false;
    m_asked = now;
    return m_progress.cancelled();
}

std::vector<std::string> sensitivityprintheading(int level, const std::string* alternativename,
                                                 const std::string& itemtext, bool indexline)
{
    std::vector<std::string> lines;
    if (alternativename != nullptr) lines.push_back("Alternative = " + *alternativename);
    static const char* const items[] = {"Process = ", "Flow = ", "Category = ", "Category = ", "Index = "};
    if (level >= 1 && level <= 4) lines.push_back(items[level - 1] + itemtext);
    // Level 5 stands apart because its line also depends on `indexline`; a level outside 1 to 5
    // adds no item line.
    if (level == 5 && indexline) lines.push_back(items[4] + itemtext);
    return lines;
}

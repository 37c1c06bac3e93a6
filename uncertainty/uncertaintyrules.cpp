// uncertainty/uncertaintyrules.cpp
#include "uncertainty/uncertaintyrules.h"

#include <charconv>

// Reads a run count strictly, picks the table layout from two numbers where 0 means "all", and
// tracks whether stored runs still fit what the window shows. In StoredRuns a level of 0 is the
// discarded state, which lasts until the next store().
std::optional<std::uint32_t> runcountoftext(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    const std::size_t last = text.find_last_not_of(' ');
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    std::uint64_t n = 0;
    const auto [stop, error] = std::from_chars(begin, end, n);
    // The 64-bit read keeps 4294967396 from wrapping to 100; stop != end rejects "100x" and "1
    // 000".
    if (error != std::errc() || stop != end || n < minimumruns || n > maximumruns) return std::nullopt;
    return static_cast<std::uint32_t>(n);
}

UncertaintyLayout layoutof(std::uint32_t alternative, std::uint32_t item)
{
    if (alternative == 0) return item == 0 ? UncertaintyLayout::none : UncertaintyLayout::alternatives;
    return item == 0 ? UncertaintyLayout::items : UncertaintyLayout::item;
}

void StoredRuns::store(const UncertaintyView& view)
{
    m_level = view.level;
    m_runs = view.runs;
    m_seen = view;
}

void StoredRuns::observe(const UncertaintyView& view)
{
    if (m_level != 0 && m_seen) {
        const bool alternative = view.alternative != m_seen->alternative;
        const bool item = view.alternative == 0 && view.items != m_seen->items;
        if (alternative || item || view.runs != m_runs) m_level = 0;
    }
    // Remembered after a discard too, so the next refresh compares with the latest view.
    m_seen = view;
}

bool StoredRuns::tabulates(const UncertaintyView& view) const { return m_level != 0 && m_level == view.level; }

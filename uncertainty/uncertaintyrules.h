// uncertainty/uncertaintyrules.h: the small rules of the uncertainty window that need no widget:
// what the window is looking at (level, alternative, items, run count), which of the four table
// layouts that gives, the run counts the settings accept, and when Monte Carlo runs kept from
// an earlier Calculate may be tabulated again and when they are discarded.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The forms of the sampling results, as the settings list them.
namespace samplingresults {
inline constexpr int parametric = 0;               // "Parametric, independent"
inline constexpr int nonparametric = 1;            // "Non-parametric, independent"
inline constexpr int parametricdependent = 2;      // "Parametric, dependent"
inline constexpr int nonparametricdependent = 3;   // "Non-parametric, dependent"
inline constexpr int runs = 4;                     // "Runs"
}  // namespace samplingresults

// The run counts the settings accept: below 2 no spread can be estimated, and above the upper
// bound the stored runs of a large system no longer fit in memory.
inline constexpr std::uint32_t minimumruns = 2;
inline constexpr std::uint32_t maximumruns = 100'000;

// The run count of a settings text: an integer from minimumruns to maximumruns, blanks around
// it allowed; nothing for any other text.
std::optional<std::uint32_t> runcountoftext(const std::string& text);

// What the window shows: the result level of the active tab (1..5), the alternative (0 all
// active alternatives), the item number of each level (0 all items; levels 3 and 4 share the
// category) and the run count of the settings.
struct UncertaintyView {
    int level = 2;
    std::uint32_t alternative = 1;
    std::array<std::uint32_t, 5> items{};
    std::uint32_t runs = 100;

    std::uint32_t item() const { return items[static_cast<std::size_t>(level - 1)]; }
    bool operator==(const UncertaintyView&) const = default;
};

// The four tables: A all alternatives and all items (nothing to tabulate), B one alternative
// and all items (a row per item), C all alternatives and one item (a column per alternative),
// D one alternative and one item (a column of values).
enum class UncertaintyLayout : std::uint8_t { none, items, alternatives, item };
UncertaintyLayout layoutof(std::uint32_t alternative, std::uint32_t item);

// The Monte Carlo runs kept for re-tabulation. Runs belong to one level and one alternative
// (for all alternatives also to one item, since they hold that item only) and were drawn with
// one run count. Every refresh shows this object what the window looks at: a change of the
// alternative, of any item while all alternatives are analysed, or of the run count discards
// the runs, even when a later refresh comes back to the old choice. A change of tab, of an item
// of one alternative, of the sampling-results form or of Details keeps them.
class StoredRuns {
public:
    // The level of the runs kept; 0 none.
    int level() const { return m_level; }
    // A complete set of runs was drawn for the view.
    void store(const UncertaintyView& view);
    // Calculate (before it draws anew), and the window's opening and closing.
    void discard() { m_level = 0; }
    // The view of a refresh, before it tabulates.
    void observe(const UncertaintyView& view);
    // The runs kept are those of the view's level (after observe).
    bool tabulates(const UncertaintyView& view) const;

private:
    int m_level = 0;
    std::uint32_t m_runs = 0;
    std::optional<UncertaintyView> m_seen;
};

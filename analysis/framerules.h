// analysis/framerules.h: the rules of the analysis windows that need no widget: how the
// selectors number and enable their entries, which level a refresh falls back to, the
// percentages of a contribution with the suppress limit, the table of kept rows with its
// closing "All" row, and the heading lines of Print. The windows (analysis/analysisform.h)
// read their controls, call these and fill their controls.
#pragma once

#include "toolkit/griddata.h"

#include <cstdint>
#include <string>
#include <vector>

// The result levels, numbered alike in every analysis: 1 scaling factors .. 5 weighting.
inline constexpr int levelcount = 5;

// The enabled state of a selector's Next and Previous buttons for item `number` among the
// numbers first..last. A disabled label (an opener fixed the choice) disables both.
struct SelectorButtons {
    bool next = false;
    bool previous = false;
};
SelectorButtons selectorbuttons(bool labelenabled, std::uint32_t number, std::uint32_t first, std::uint32_t last);

// What a refresh shows when the active level cannot be shown: tab 2 with one message. Without
// selected categories levels 3 to 5 fall back; a family without normalisation (or weighting)
// also level 4 (5) when the window checks for it.
struct LevelFallback {
    int level = 2;
    std::string message;   // empty: no fallback
};
struct FamilyState {
    std::uint32_t categories = 0;
    bool withoutnormalisation = false;
    bool withoutweighting = false;
};
LevelFallback levelfallback(int level, const FamilyState& family, bool checknormalisation, bool checkweighting);

// The key-press jump: the first entry after `current` (no wrap-around) whose name begins with
// `key`, compared case-sensitively (an empty name begins with a blank); `current` when none.
// Entries count from 0.
int nextbyinitial(const std::vector<std::string>& names, int current, char key);

// p = 100 x / T in single precision; 0 for T = 0, so that nothing divides by zero.
float contributionpercent(float x, float total);
// The nearest integer, a half to the even neighbour, as an integer text ("-0" reads "0").
std::string percenttext(float p);

// The rows of a one-alternative table, kept by the suppress rule, and the all-alternatives
// table, one column of percentages per alternative. Cells are addressed as in a string grid:
// row 0 holds the headings the caller gives; data rows follow.
class ContributionRows {
public:
    // `headings`: the label columns, then the value columns; `limit`: "Suppress below", percent.
    ContributionRows(std::vector<std::string> headings, int labelcolumns, int limit);

    // Key issue tables: the one-alternative rows are sorted by their rounded percentage,
    // largest first, whatever the sign of the sum.
    void sortbypercent() { m_bypercent = true; }
    // Contribution tables: the closing row "All" shows what its name says, the sum of every
    // contribution offered (kept or suppressed) and its percentage of the total, not the kept
    // rows alone.
    void closewithwhole() { m_whole = true; }
    // Counts x of T into the whole and returns whether it is kept (keeps).
    bool offer(float x, float total);

    // One alternative: whether a contribution x of T is kept: x != 0, T != 0 and |p| > limit
    // (a contribution exactly at the limit is left out).
    bool keeps(float x, float total) const;
    // A row of the labels, x (by the digits setting) and its rounded percentage, when kept.
    // Returns whether it was kept.
    bool addrow(const std::vector<std::string>& labels, float x, float total);
    // All alternatives: the rounded percentage of alternative `a` (1-based) into data row
    // `row` (1-based; a new row takes the labels), 0 when |p| < limit.
    void addcell(int row, const std::vector<std::string>& labels, std::uint32_t a, float x, float total);
    // A cell of a further value column (the "Category total"), as addcell.
    void addextracell(int row, int column, float p);

    // One alternative: the kept rows sorted by value (descending when the kept values sum
    // above 0) and the closing row "All" with the sums of the kept values and of the
    // unrounded kept percentages, or with closewithwhole those of every contribution offered.
    // All alternatives: rows whose value cells all read "0" go. Without data rows only the
    // heading row stays.
    GridData finish(bool allalternatives) const;

    int datarows() const { return static_cast<int>(m_rows.size()); }
    // No kept percentage is negative (a pie can show the table).
    bool drawable() const { return m_drawable; }
    float keptsum() const { return m_sum; }
    float keptpercent() const { return m_percentsum; }

private:
    std::vector<std::string> m_headings;
    int m_labels;
    int m_limit;
    std::vector<std::vector<std::string>> m_rows;
    std::vector<float> m_values;   // the kept x, by row, for the sort
    float m_sum = 0;
    float m_percentsum = 0;
    float m_wholesum = 0;
    float m_wholepercent = 0;
    bool m_drawable = true;
    bool m_bypercent = false;
    bool m_whole = false;
};

// Deletes the data rows whose cells in columns first..last all read "0" (later rows move up);
// a cell never written (the loop was stopped before its alternative) counts as no value.
void removezerorows(GridData& grid, int first, int last);

// The lines Print writes before a level's table: the alternative (all alternatives named as
// such, never by an inactive alternative) and, on levels 1 to 4, the item.
std::vector<std::string> printheading(int level, std::uint32_t alternative, const std::string& alternativename,
                                      const std::string& itemtext);

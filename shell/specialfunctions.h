// shell/specialfunctions.h: the five bulk operations of the main window's Special menu without
// a window. Each works on the project's lists and data, reports through a progress reporter
// (which also carries Cancel where an operation offers it), and on any change resets the
// calculation and marks the project modified. The questions before them and the windows after
// them belong to the handlers (shell/specialfunctionsform.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ProgressReporter;

// --- Create all alternatives: one for every economic flow and every industry

// "This will delete 2 alternatives and add 6 new alternatives" (no deletion part without any).
std::string createallalternativesquestion();
// Deletes every alternative, then makes "Output of " (a good, entry 1) or "Input of " (a
// waste, entry -1) for each economic flow and "Output of " for each industry. A cancel during
// the flows skips the industries; what was made stays. Returns the number made.
std::int32_t createallalternatives(ProgressReporter& progress);

// --- System expansion: the surplus that allocation truncates becomes part of each demand

inline constexpr const char* systemexpansionquestion = "This will add extra functions to the alternatives";
struct ExpansionResult {
    bool solved = false;              // false: nothing changed, the caller offers the diagnosis
    std::vector<std::string> lines;   // the report the caller shows
};
// Each active alternative (found by its active number, written at its place in the list) gets
// the non-zero truncated amount of every surplus flow as a reference flow; every surplus-
// allocated process that truncates one of those flows gets allocation method none. The normal
// inverse becomes "try both", since the expanded system may no longer be square. An amount
// written where the alternative demanded another amount of the flow replaces it; the report names
// each such demand under its alternative's line: "[A4]: own demand of [G2] naphtha replaced: 1 kg
// by 0.673912 kg".
ExpansionResult systemexpansion(ProgressReporter& progress);

// --- Aggregate process data: one process per row of the system with its cumulative interventions

inline constexpr const char* aggregatequestion = "This will replace all process data by their aggregated forms";
inline constexpr const char* aggregaterefusal =
    "Process data can only be aggregated for a square system of processes only (block A11), "
    "solved by the normal inverse.";
enum class AggregateEnd : std::uint8_t { done, refused, nosolution };
// Refused (nothing changed) unless only block A11 is on and the system is square and solved by
// the normal inverse. The intensity matrix comes from transposed solves on the factorisation of
// the solve, one environmental flow at a time; the inverse itself is never formed.
AggregateEnd aggregateprocessdata(ProgressReporter& progress);

// --- Standardize technology matrix: goods only, one functional flow per process on the diagonal

inline constexpr const char* standardizequestion = "This will transform the technology matrix into the standard form";
inline constexpr const char* unallocatedrefusal = "The system contains multi-functional processes that are not allocated.";
// Why the project cannot be standardized, one message; empty when it can. Looks ahead at what
// allocation will leave: every process must end with exactly one functional flow, no two with
// the same one, and there may be no more processes than economic flows.
std::string standardizerefusal();
// Converts wastes to goods, writes every allocation into the data, scales each process to one
// unit of its functional flow and moves the flows so that process j delivers flow j. Returns
// the refusal (nothing changed), or empty when done.
std::string standardizetechnologymatrix(ProgressReporter& progress);

// Puts the economic flows in a new order: flow order[j - 1] goes to place j, with everything
// bound to them, in one pass over the project. EInvalidArgument, with nothing moved, unless every
// flow is named once.
void permuteeconomicflows(const std::vector<std::int32_t>& order);

// --- Analyse total: a total set as a process and an alternative

inline constexpr const char* analysetotalquestion = "This will add an economic flow, a process and an alternative";
// Appends the flow "1 year of " + total name, a process with the total's name that makes one
// unit of it and emits the total set, and the alternative "1 year of " + total name that asks
// for one unit. Returns the new alternative's number.
std::int32_t analysetotal(std::int32_t total);

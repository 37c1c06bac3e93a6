// editors/cutoff.h: the cut-off window's rules without its window: which economic flows have a
// producer (found in one pass over the technology matrix), the counts it shows, every change of
// a flow's cut-off state it offers, which of its buttons may be pressed, the rows of its list,
// and the deletion of the missing flows.
#pragma once

#include "toolkit/griddata.h"

#include <cstdint>
#include <string>
#include <vector>

class ProgressReporter;

// Element e (1-based; element 0 unused): whether economic flow e has a producer, a process that
// has it as a functional flow (a good it delivers or a waste it treats).
std::vector<char> findproducers();

struct CutOffCounts {
    std::int32_t flows = 0;
    std::int32_t manual = 0;      // state 0
    std::int32_t automatic = 0;   // state 2
    std::int32_t missing = 0;     // flows without a producer
    std::int32_t infra = 0;       // infrastructure flows
    std::int32_t deletable = 0;   // cut off automatically and without a producer: what "Delete ..." deletes
};
CutOffCounts countcutoff(const std::vector<char>& producers);

// The missing flows, ascending.
std::vector<std::int32_t> missingflows(const std::vector<char>& producers);
// The missing flows that are cut off automatically (state 2), ascending: what "Delete ..." deletes.
// A missing flow still in the system, or cut by hand, stays; so does an automatic one that has
// found a producer since it was cut.
std::vector<std::int32_t> deletableflows(const std::vector<char>& producers);

enum class CutOffChange : std::uint8_t {
    cut,            // the flow: state 1 becomes 0
    uncut,          // the flow: state 0 becomes 1
    toggle,         // the flow: 1 becomes 0 and 0 becomes 1; 2 stays
    cutall,         // every flow in state 1 gets 0
    uncutall,       // every flow in state 0 gets 1
    cutmissing,     // every flow without a producer gets 2
    automaticoff,   // the automatic cut-off off: every flow in state 2 gets 0, still cut but by hand
    automaticon,    // on: every flow without a producer gets 2
    cutinfra,       // every infrastructure flow gets 0
};
// Makes the change (`flow` for the three single ones) and switches the project's automatic
// cut-off for the two that name it. When a state changed, or the switch was thrown, the
// economic flows' stages are invalidated and the project marked modified. Returns the number
// of flows changed.
std::int32_t changecutoff(CutOffChange change, std::int32_t flow = 0);

// Which controls may be used. `selected`: the state of the selected row's flow, -1 with none.
// `locked`: the project lock forbids editing processes, and with it every change here.
struct CutOffEnables {
    bool cut = false;            // the single flow's "Cut"
    bool uncut = false;
    bool toggle = false;         // the double click on a row
    bool cutall = false;
    bool uncutall = false;
    bool cutmissing = false;
    bool automatic = false;      // the "Automatic" box
    bool cutinfra = false;
    bool deletemissing = false;
};
CutOffEnables cutoffenables(const CutOffCounts& counts, int selected, bool automatic, bool locked);

// Row 0 the headings "Label", "Economic flow", ["Infra",] "Cut-off"; row i economic flow i.
std::string cutoffcell(int col, int row, bool details);
// The rows of Print: "Economic flow" tab "Cut off", then per flow its display name tab its state.
GridData cutoffprinttable();

// Deletes the flows (ascending) one at a time from the last, so that the earlier numbers stay
// valid, with one progress step per flow; a Cancel stops before the next flow and keeps what was
// deleted so far. The calculation is invalidated and the project marked modified when any went.
// Returns how many.
std::int32_t deleteflows(const std::vector<std::int32_t>& flows, ProgressReporter& progress);

// model/processconversions.h: the item manager's commands that rewrite processes in one step,
// without their dialogs: a process becomes an industry of the input-output tables, the
// multifunctional processes are allocated for good, and processes are rescaled to an amount of
// a flow. Each works on the project's lists and data directly, invalidates what it changed and
// leaves marking the project modified to its caller (which does it after every one of them).
#pragma once

#include "toolkit/progress.h"

#include <cstdint>
#include <string>
#include <vector>

// --- Convert process(es) to industry(ies)

// What a conversion did; the warnings are shown once, together, by the caller.
struct ConversionReport {
    std::int32_t converted = 0;
    bool cancelled = false;
    std::vector<std::string> warnings;   // "Process [P3] could not be converted", one per process
};

// Why process p cannot become an industry, or empty when it can: it needs exactly one
// functional flow, and no other process may produce that flow (deleting the flow would take
// their output with it).
std::string conversionrefusal(std::int32_t p);

// Every process, one step each with a cancel test: each convertible one becomes an industry and
// its functional flow goes; then the converted processes are deleted in one batch (those that
// could not be converted stay). The blocks of the input-output tables are switched on; the
// process block stays on while processes remain.
ConversionReport convertallprocesses(ProgressReporter* progress);
// Process p alone, with the same rules.
ConversionReport convertprocess(std::int32_t p);

// --- Allocate process(es)

// The processes the command allocates: at least one functional flow and the method surplus or
// one of the partitionings.
bool allocationeligible(std::int32_t p);
std::int32_t counteligibleprocesses();
// Every eligible process as the project stood at the start, one step each with a cancel test:
// a partitioned process is replaced by its parts at the end of the list, which get the method
// "none". Returns how many were allocated.
std::int32_t allocateallprocesses(ProgressReporter* progress);
// Process p alone; its parts get the method "none".
void allocateoneprocess(std::int32_t p);

// --- Rescale process(es)

// The economic flows with an entry in p, in flow order, and the one the dialog selects first:
// the single functional flow, else the first entry (0 without entries).
std::vector<std::int32_t> rescaleflows(std::int32_t p);
std::int32_t rescalestartflow(std::int32_t p);
// Whether a target may be applied to the current amount: both non-zero and of one sign.
bool rescaletargetvalid(long double current, long double target);
// Every process with a single functional flow d, one step each with a cancel test, scaled by
// |target / amount of d|: the flow ends at magnitude |target| with its sign kept. Returns how
// many were rescaled.
std::int32_t rescaleallprocesses(long double target, ProgressReporter* progress);
// Process p times target / current.
void rescaleoneprocess(std::int32_t p, long double current, long double target);

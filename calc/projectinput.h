// calc/projectinput.h: the open project as the calculation reads it. Fills the system input
// from the lists, the per-item data and the allocation fields, and installs the calculation
// into the project object and the lists' invalidation.
#pragma once

#include "calc/results.h"
#include "calc/systeminput.h"

// With the process block on, runs the automatic cut-off (when the project asks for it) and
// sets the exchange rates without an equivalent flow back to 1; then fills the record from the
// global lists and data objects; the data matrices are borrowed.
void fillsysteminput(SystemInput& input);
// Only the counts, flow kinds and cut-off states, allocation methods, the process, industry
// and alternative data the trees walk, and item texts and numbers, with no change to the
// project: what Ttrans::processfacts gives between calculations.
void fillprocessfacts(SystemInput& input);

// The project's calculation options, the program's notice settings and the unit texts of the
// session, the units list and the current family.
void fillresultinput(ResultInput& input);

// From now on every project object makes `trans` and `results` first and frees them last, the
// dimensioning reads the open project, and the lists' invalidation reaches the done flags.
void installcalculation();

// calc/coefficientcheck.h: the test every calculation passes first. A value that is not a
// finite number (NAN, INF) may stand in a project, since the project file keeps whatever it
// was given, but no calculation may run on it: it would spread through every result, or, where
// an algorithm skips it like a 0, give a plausible wrong one.
#pragma once

#include "calc/systeminput.h"

#include <string>

// The first coefficient the calculation would read that is not finite, as a message naming
// the item, the flow and the value; empty when there is none. Looks at the technology and
// industry tables, the interventions, the demands of every alternative, the characterisation
// factors, the normalisation totals of the total set in use and the current family's
// normalisation values and weights, within the counts of the lists. Costs one pass over the
// stored entries.
std::string find_nonfinite_coefficient(const SystemInput& in);

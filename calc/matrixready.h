// calc/matrixready.h: what a result window asks of the calculation before it shows a page,
// without a widget: the shown alternative solved under a progress window, the system dimensioned
// for the lists, and a matrix of the matrix page made ready in the variety chosen. The windows
// ask and show; the build steps of the calculation and the project options they need are
// driven here.
#pragma once

#include "calc/matrixpages.h"

#include <cstdint>
#include <string>

// Solves the alternative (active number; 0 only inverts) under a progress window with the
// solve message. True when solved; false leaves the results unsolved for the diagnosis. What
// the solve raises leaves the results unsolved and passes on. What the solve reports (an
// alternative whose demand drops out of the system) is told once the progress window is gone.
bool solvewithprogress(std::uint32_t alternative);
// Calculate: the results forgotten, then solved anew as solvewithprogress does.
bool recalculate(std::uint32_t alternative);

// The system dimensioned for the lists a window fills; `again` dimensions it anew even when it
// is (a window's creation), else only when it is not.
void dimensionsystem(bool again);
// The system dimensioned and its technology matrix built, for the Diagnosis page: the loops and
// proportional co-producers it lists are found in A.
void builddiagnosedsystem();

enum class MatrixReadiness : std::uint8_t {
    ready,        // the table can be built
    askfirst,     // the whole inverse of a large system: ask `question`, then call again confirmed
    nosolution,   // the system cannot be solved: show "Original" and offer the diagnosis
};

struct MatrixPreparation {
    MatrixReadiness readiness = MatrixReadiness::ready;
    std::string question;
};

// Makes `kind` in `variety` ready for `alternative` (active number; a scaled variety needs one,
// which the caller checks): solves for the scaled varieties, computes the whole inverse (under
// partial completeness too, the option left as it was) for the inverted and intensity
// varieties, builds the transformed matrices and the alternative's final demand. The original
// varieties read the project's data and need nothing.
MatrixPreparation makematrixready(MatrixKind kind, int variety, std::uint32_t alternative, bool confirmed = false);

// numerics/cancel.h: how the long loops of the numerics ask whether the user cancelled.
// The numerics sit below the application object, so they cannot call it; the application
// object installs its own poll here at start-up. Until then every poll answers "go on".
#pragma once

#include <functional>

namespace numerics {

using CancelPoll = std::function<bool()>;

// Installs the poll the long loops call once per column, row or iteration; an empty
// function puts back the default that never cancels.
void setcancelpoll(CancelPoll poll);

// True when the loop should stop now. The routine then stops and reports failure, so that
// nothing half-computed is ever taken for a result.
bool pollcancel();

}  // namespace numerics

// numerics/cancel.h: how the long loops of the numerics ask whether the user cancelled, and
// how the loops that cannot stop keep the user's window alive. The numerics sit below the
// application object, so they cannot call it; the application object installs its own poll
// here at start-up, the progress dialog its repaint. Until then every poll answers "go on" and
// keeping alive does nothing.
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

using KeepAlive = std::function<void()>;

// Installs what a loop that cannot be cancelled calls to let the window of the running task
// repaint; an empty function puts back the default that does nothing.
void setkeepalive(KeepAlive keepalive);

// Called as often as a loop likes (once per row or sweep); the installed function runs at most
// every 50 ms, so a call costs a clock reading.
void keepalive();

}  // namespace numerics

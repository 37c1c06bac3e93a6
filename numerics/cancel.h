// numerics/cancel.h: how the long loops of the numerics ask whether the user cancelled, and
// how the loops that cannot stop keep the user's window alive. The numerics sit below the
// application object, so they cannot call it; the application object installs its own poll
// here at start-up, a step of a task that cannot be cancelled its window's repaint for as long
// as the step lasts. Until then every poll answers "go on" and keeping alive does nothing.
#pragma once

#include <chrono>
#include <functional>

namespace numerics {

using CancelPoll = std::function<bool()>;

// Installs the poll the long loops call once per column, row or iteration, and returns the one
// in force before; an empty function puts back the default that never cancels.
CancelPoll setcancelpoll(CancelPoll poll);

// True when the loop should stop now. The routine then stops and reports failure, so that
// nothing half-computed is ever taken for a result.
bool pollcancel();

// Installs what stopasked() reads, whether the user asked the running task to stop, read without
// counting a step of its progress, and returns the one in force before; an empty function puts
// back the default that never stops.
CancelPoll setstopquery(CancelPoll query);

// True when the user asked the running task to stop. For a pass that counts no steps of a
// progress bar, one solve through large factors: it calls this every thousand rows or so and,
// when asked, ends at once with an answer that is not finite, which its caller, polling as
// always afterwards, drops. The installed query runs at most once per keepalivepause of the
// keep-alive's clock, so a call costs a clock reading; between two runs the last "go on" stands.
bool stopasked();

// In a child process that works for the program (toolkit/detail/childprocess.h calls it first
// thing): the poll, the stop query and the keep-alive installed reach the program's window,
// which is not the child's to touch; this puts back the defaults (the parent ends the child at a
// Cancel).
void leave_window_polls();

using KeepAlive = std::function<void()>;

// Installs what a loop that cannot be cancelled calls to let the window of the running task
// repaint, and returns the one in force before; an empty function is the default that does
// nothing.
KeepAlive setkeepalive(KeepAlive keepalive);

using KeepAliveClock = std::function<std::chrono::steady_clock::time_point()>;

// The clock of the pause between two keep-alives, and the one in force before; an empty
// function is the steady clock.
KeepAliveClock setkeepaliveclock(KeepAliveClock clock);

// The shortest pause between two runs of the installed keep-alive.
inline constexpr std::chrono::milliseconds keepalivepause{50};

// Called as often as a loop likes (once per row or sweep): the installed function runs at the
// first call after it (or the clock) was installed and then at most once per pause, so a call
// costs a clock reading. Without one installed a call costs nothing more than the test.
void keepalive();

}  // namespace numerics

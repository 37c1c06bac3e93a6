#include "numerics/cancel.h"

#include <optional>
#include <utility>

namespace numerics {
namespace {
CancelPoll& installed_poll()
{
    static CancelPoll poll;
    return poll;
}

struct KeepAliveState {
    KeepAlive keepalive;
    KeepAliveClock clock;
    // When the keep-alive last ran; none since it or the clock was installed.
    std::optional<std::chrono::steady_clock::time_point> last;
};

KeepAliveState& keepalivestate()
{
    static KeepAliveState state;
    return state;
}
}  // namespace

void setcancelpoll(CancelPoll poll) { installed_poll() = std::move(poll); }

bool pollcancel()
{
    const CancelPoll& poll = installed_poll();
    return poll ? poll() : false;
}

KeepAlive setkeepalive(KeepAlive keepalive)
{
    KeepAliveState& state = keepalivestate();
    state.last.reset();
    return std::exchange(state.keepalive, std::move(keepalive));
}

KeepAliveClock setkeepaliveclock(KeepAliveClock clock)
{
    KeepAliveState& state = keepalivestate();
    state.last.reset();
    return std::exchange(state.clock, std::move(clock));
}

void keepalive()
{
    KeepAliveState& state = keepalivestate();
    if (!state.keepalive) return;
    const std::chrono::steady_clock::time_point now = state.clock ? state.clock() : std::chrono::steady_clock::now();
    if (state.last && now - *state.last < keepalivepause) return;
    state.last = now;
    // A copy: the function may install another for its own steps.
    const KeepAlive alive = state.keepalive;
    alive();
}

}  // namespace numerics

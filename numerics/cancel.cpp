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

struct StopQueryState {
    CancelPoll query;
    std::optional<std::chrono::steady_clock::time_point> last;
    bool answer = false;
};

StopQueryState& stopquerystate()
{
    static StopQueryState state;
    return state;
}

KeepAliveState& keepalivestate()
{
    static KeepAliveState state;
    return state;
}
}  // namespace

CancelPoll setcancelpoll(CancelPoll poll) { return std::exchange(installed_poll(), std::move(poll)); }

bool pollcancel()
{
    const CancelPoll& poll = installed_poll();
    return poll ? poll() : false;
}

CancelPoll setstopquery(CancelPoll query)
{
    StopQueryState& state = stopquerystate();
    CancelPoll old = std::move(state.query);
    state = {};
    state.query = std::move(query);
    return old;
}

bool stopasked()
{
    StopQueryState& state = stopquerystate();
    if (!state.query) return false;
    const KeepAliveClock& clock = keepalivestate().clock;
    const auto now = clock ? clock() : std::chrono::steady_clock::now();
    // Only a "go on" stands for a pause: a stop is read afresh, so that it never outlives its task.
    if (state.last && !state.answer && now - *state.last < keepalivepause) return false;
    state.last = now;
    state.answer = state.query();
    return state.answer;
}

void leave_window_polls()
{
    setcancelpoll({});
    setstopquery({});
    setkeepalive({});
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

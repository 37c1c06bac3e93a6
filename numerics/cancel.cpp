#include "numerics/cancel.h"

#include <chrono>
#include <utility>

namespace numerics {
namespace {
CancelPoll& installed_poll()
{
    static CancelPoll poll;
    return poll;
}

KeepAlive& installed_keepalive()
{
    static KeepAlive keepalive;
    return keepalive;
}
}  // namespace

void setcancelpoll(CancelPoll poll) { installed_poll() = std::move(poll); }

bool pollcancel()
{
    const CancelPoll& poll = installed_poll();
    return poll ? poll() : false;
}

void setkeepalive(KeepAlive keepalive) { installed_keepalive() = std::move(keepalive); }

void keepalive()
{
    const KeepAlive& alive = installed_keepalive();
    if (!alive) return;
    using clock = std::chrono::steady_clock;
    static clock::time_point last;
    const clock::time_point now = clock::now();
    if (now - last < std::chrono::milliseconds(50)) return;
    last = now;
    alive();
}

}  // namespace numerics

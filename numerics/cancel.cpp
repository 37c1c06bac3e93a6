#include "numerics/cancel.h"

#include <utility>

namespace numerics {
namespace {
CancelPoll& installed_poll()
{
    static CancelPoll poll;
    return poll;
}
}  // namespace

void setcancelpoll(CancelPoll poll) { installed_poll() = std::move(poll); }

bool pollcancel()
{
    const CancelPoll& poll = installed_poll();
    return poll ? poll() : false;
}

}  // namespace numerics

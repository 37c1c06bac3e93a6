// shell/detail/shortprogress.h: the application object's short progress window (a message, no
// steps, no Cancel) for one scope, closed also when the work inside raises.
#pragma once

#include "toolkit/prog.h"

#include <string>

namespace detail {

class ShortProgress {
public:
    explicit ShortProgress(const std::string& message) { prog.startprogress(message); }
    ~ShortProgress() { prog.stopprogress(); }
    ShortProgress(const ShortProgress&) = delete;
    ShortProgress& operator=(const ShortProgress&) = delete;
};

}  // namespace detail

// analysis/analysishooks.cpp
#include "analysis/analysishooks.h"

#include <utility>

namespace {

// Keeps the functional-links callback in a function-local static, created at first use, so that
// installing, testing and running it reach the same object; an empty one is skipped.
FunctionalLinksHook& functionallinks()
{
    static FunctionalLinksHook hook;
    return hook;
}

}  // namespace

FunctionalLinksHook setfunctionallinkshook(FunctionalLinksHook hook) { return std::exchange(functionallinks(), std::move(hook)); }

bool hasfunctionallinks() { return static_cast<bool>(functionallinks()); }

void openfunctionallinks(const FunctionalLinksRequest& request)
{
    if (functionallinks()) functionallinks()(request);
}

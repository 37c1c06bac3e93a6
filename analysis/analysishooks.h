// analysis/analysishooks.h: the calls of the analysis windows into analysis windows built
// later: the functional-links view of the structural window, which the contribution window's
// Structure button opens. Each has a plain default; the window fills it in when it exists.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The structural window shown on its "&Functional links" page alone, its alternative chosen by
// the alternative's own active number and locked, and the process chosen by the text of its
// combo entry (empty: the first entry; a text it does not list changes nothing).
struct FunctionalLinksRequest {
    std::uint32_t alternative = 1;
    std::string process;
};
using FunctionalLinksHook = std::function<void(const FunctionalLinksRequest&)>;

// Installs the hook (empty: none); returns the one in force before.
FunctionalLinksHook setfunctionallinkshook(FunctionalLinksHook hook);
// A structural window is there to open.
bool hasfunctionallinks();
// Runs the hook; the default opens nothing.
void openfunctionallinks(const FunctionalLinksRequest& request);

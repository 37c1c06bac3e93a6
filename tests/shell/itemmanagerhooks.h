// tests/shell/itemmanagerhooks.h: every hook of the item manager's commands cleared for one test
// scope, so that the test installs only what it tries, and put back on exit, also when an
// assertion fails on the way.
#pragma once

#include "shell/manageitemsform.h"

#include <array>

class ScopedItemManagerHooks {
public:
    ScopedItemManagerHooks()
    {
        for (std::size_t c = 0; c < imcommandcount; ++c) m_old[c] = setitemmanagerhook(static_cast<ImCommand>(c), {});
    }
    ~ScopedItemManagerHooks()
    {
        for (std::size_t c = 0; c < imcommandcount; ++c) setitemmanagerhook(static_cast<ImCommand>(c), m_old[c]);
    }
    ScopedItemManagerHooks(const ScopedItemManagerHooks&) = delete;
    ScopedItemManagerHooks& operator=(const ScopedItemManagerHooks&) = delete;

private:
    std::array<ItemManagerHook, imcommandcount> m_old;
};

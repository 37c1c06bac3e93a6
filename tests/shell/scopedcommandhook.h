// tests/shell/scopedcommandhook.h: a main-window command's hook replaced for one test scope; the
// hook in force before comes back on exit, also when an assertion fails on the way.
#pragma once

#include "shell/commands.h"

#include <utility>

class ScopedCommandHook {
public:
    ScopedCommandHook(Cmd cmd, CommandHook hook) : m_cmd(cmd), m_old(setcommandhook(cmd, std::move(hook))) {}
    ~ScopedCommandHook() { setcommandhook(m_cmd, std::move(m_old)); }
    ScopedCommandHook(const ScopedCommandHook&) = delete;
    ScopedCommandHook& operator=(const ScopedCommandHook&) = delete;

private:
    Cmd m_cmd;
    CommandHook m_old;
};

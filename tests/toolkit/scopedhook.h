// tests/toolkit/scopedhook.h: a hook installed through its setter for one test scope; the hook in
// force before comes back on exit, also when an assertion fails on the way.
#pragma once

#include <utility>

template <class T>
class ScopedHook {
public:
    ScopedHook(T (*install)(T), T temp) : m_install(install), m_old(install(std::move(temp))) {}
    // A hook another routine installed: `old` is the one it returned.
    static ScopedHook adopt(T (*install)(T), T old) { return ScopedHook(install, std::move(old), 0); }
    ~ScopedHook() { m_install(std::move(m_old)); }
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;

private:
    ScopedHook(T (*install)(T), T old, int) : m_install(install), m_old(std::move(old)) {}
    T (*m_install)(T);
    T m_old;
};

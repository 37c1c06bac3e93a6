// toolkit/scoped.h: a variable takes a value for one scope; the old one comes back on exit, exception or not.
#pragma once

#include <utility>

template <class T> class ScopedValue {
public:
    ScopedValue(T& var, T temp) : m_var(var), m_old(std::exchange(var, std::move(temp))) {}
    ~ScopedValue() { m_var = std::move(m_old); }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;
private:
    T& m_var; T m_old;
};

// tests/numerics/numfixtures.h: small builders for the solver tests.
#pragma once

#include "numerics/cancel.h"
#include "numerics/detail/sparselu.h"
#include "numerics/nummatrix.h"
#include "numerics/numvector.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

using Rows = std::vector<std::vector<double>>;

inline Tnummatrix makematrix(const Rows& rows, std::uint8_t form = 1)
{
    const auto m = static_cast<std::uint32_t>(rows.size());
    const auto n = static_cast<std::uint32_t>(rows.empty() ? 0 : rows[0].size());
    Tnummatrix a(m, n);
    a.setstorageform(form);
    a.setsize(m, n);
    for (std::uint32_t i = 1; i <= m; ++i)
        for (std::uint32_t j = 1; j <= n; ++j) a.setelement(i, j, rows[i - 1][j - 1]);
    return a;
}

inline Tnumvector makevector(std::initializer_list<double> values)
{
    Tnumvector v(static_cast<std::uint32_t>(values.size()));
    std::uint32_t i = 0;
    for (double x : values) v.setelement(++i, x);
    return v;
}

inline Rows rowsof(const Tnummatrix& a)
{
    Rows rows(a.usedrows, std::vector<double>(a.usedcolumns));
    for (std::uint32_t i = 1; i <= a.usedrows; ++i)
        for (std::uint32_t j = 1; j <= a.usedcolumns; ++j) rows[i - 1][j - 1] = static_cast<double>(a.getelement(i, j));
    return rows;
}

inline std::vector<double> valuesof(const Tnumvector& v)
{
    std::vector<double> values;
    for (std::uint32_t i = 1; i <= v.length; ++i) values.push_back(static_cast<double>(v.getelement(i)));
    return values;
}

inline void expectnear(const Rows& actual, const Rows& expected, double tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(actual[i].size(), expected[i].size());
        for (std::size_t j = 0; j < expected[i].size(); ++j)
            EXPECT_NEAR(actual[i][j], expected[i][j], tolerance) << "at (" << i + 1 << ", " << j + 1 << ")";
    }
}

// Installs a cancel poll for one scope; the default that never cancels comes back on exit.
class ScopedCancel {
public:
    explicit ScopedCancel(numerics::CancelPoll poll) { numerics::setcancelpoll(std::move(poll)); }
    ~ScopedCancel() { numerics::setcancelpoll({}); }
    ScopedCancel(const ScopedCancel&) = delete;
    ScopedCancel& operator=(const ScopedCancel&) = delete;
};

// The keep-alive's clock for one scope, and the one in force before back on exit. It advances
// by the pause at every reading, so that every call of numerics::keepalive runs the installed
// function, and counts its readings: one per call while a keep-alive is installed.
class SteppingKeepAliveClock {
public:
    int readings = 0;

    SteppingKeepAliveClock()
        : m_old(numerics::setkeepaliveclock(
              [this] { return std::chrono::steady_clock::time_point{} + ++readings * numerics::keepalivepause; }))
    {
    }
    ~SteppingKeepAliveClock() { numerics::setkeepaliveclock(std::move(m_old)); }
    SteppingKeepAliveClock(const SteppingKeepAliveClock&) = delete;
    SteppingKeepAliveClock& operator=(const SteppingKeepAliveClock&) = delete;

private:
    numerics::KeepAliveClock m_old;
};

// A reproducible diagonally dominant n x n system in the given storage form.
inline Tnummatrix wellconditioned(std::uint32_t n, std::uint32_t seed, std::uint8_t form = 1)
{
    Rows rows(n, std::vector<double>(n, 0.0));
    std::uint32_t state = seed;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 16777216.0 - 0.5;   // in [-0.5, 0.5)
    };
    for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t j = 0; j < n; ++j)
            if (i != j && next() > 0.2) rows[i][j] = next();
        rows[i][i] = static_cast<double>(n) * 0.5 + 1.0;
    }
    return makematrix(rows, form);
}

// Rows as compressed columns; `assingles`: each entry rounded to single, as the technology matrix
// stores it.
inline numerics::detail::CscMatrix columnsof(const Rows& rows, bool assingles = true)
{
    numerics::detail::CscBuilder builder(static_cast<std::int64_t>(rows.size()),
                                         static_cast<std::int64_t>(rows.front().size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows[i].size(); ++j)
            if (rows[i][j] != 0)
                builder.add(static_cast<std::int64_t>(i), static_cast<std::int64_t>(j),
                            assingles ? static_cast<float>(rows[i][j]) : rows[i][j]);
    return builder.build();
}

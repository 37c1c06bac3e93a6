// tests/numerics/fixtures.h: small builders and checks shared by the numerics tests.
#pragma once

#include "numerics/errors.h"
#include "numerics/nummatrix.h"
#include "numerics/numvector.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace fixtures {

// The call must raise a KavlaError with exactly this text.
inline void expect_raises(const std::function<void()>& call, const std::string& text)
{
    try {
        call();
        ADD_FAILURE() << "nothing raised, expected " << text;
    } catch (const KavlaError& e) {
        EXPECT_EQ(e.what(), text);
    }
}

// A fixed vector holding exactly these values.
inline Tnumvector numbers(std::initializer_list<float> values)
{
    Tnumvector v(static_cast<std::uint32_t>(values.size()));
    std::uint32_t i = 0;
    for (float x : values) v.setelement(++i, x);
    return v;
}

inline std::vector<float> contents(const Tnumvector& v)
{
    std::vector<float> x;
    for (std::uint32_t i = 1; i <= v.length; ++i) x.push_back(static_cast<float>(v.getelement(i)));
    return x;
}

using Rows = std::vector<std::vector<float>>;

// A fixed matrix of exactly these rows in the given storage form.
inline Tnummatrix matrix(const Rows& rows, std::uint8_t form = 1)
{
    const auto r = static_cast<std::uint32_t>(rows.size());
    const auto c = static_cast<std::uint32_t>(rows.empty() ? 0 : rows[0].size());
    Tnummatrix m(r, c);
    m.setstorageform(form);
    m.setsize(r, c);
    for (std::uint32_t i = 1; i <= r; ++i)
        for (std::uint32_t j = 1; j <= c; ++j) m.setelement(i, j, rows[i - 1][j - 1]);
    return m;
}

}  // namespace fixtures

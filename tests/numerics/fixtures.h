// tests/numerics/fixtures.h: the check of raised texts shared by the numerics tests.
#pragma once

#include "numerics/errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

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

}  // namespace fixtures

/*
 * Checks that ScopedValue restores a variable on two early ways out of a scope: the return of a
 * fatal assertion and a thrown exception.
 */
#include "toolkit/scoped.h"

#include "toolkit/globals.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Not a local of the test, because EXPECT_FATAL_FAILURE runs its statement in a separate function.
std::string setting = "kept";

TEST(ScopedValue, PutsTheValueBackWhenAnAssertionFailsInItsScope)
{
    EXPECT_FATAL_FAILURE(
        {
            const ScopedValue temporary(setting, std::string("changed"));
            ASSERT_EQ(setting, "something else");
        },
        "something else");
    EXPECT_EQ(setting, "kept");
}

TEST(ScopedValue, PutsTheValueBackWhenAnExceptionLeavesItsScope)
{
    const int before = digits;
    EXPECT_THROW(
        {
            const ScopedValue nodigits(digits, 0);
            EXPECT_EQ(digits, 0);
            throw std::runtime_error("fails");
        },
        std::runtime_error);
    EXPECT_EQ(digits, before);
}

}  // namespace

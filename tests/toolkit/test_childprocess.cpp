#include "toolkit/detail/childprocess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

TEST(runinchild, GivesBackWhatTheChildMadeAndNothingWhenItFailsOrOverruns)
{
    ChildLimits tight;
    tight.memory = 64u << 20;
    tight.cpuseconds = 1;
    tight.wallseconds = 2;
    tight.output = 1000;
    struct Case {
        const char* what;
        std::function<std::string()> work;
        bool gives;
    };
    volatile bool forever = true;
    const Case cases[] = {
        {"a result", [] { return std::string("cells\0and more", 14); }, true},
        {"an empty result", [] { return std::string(); }, true},
        {"a library's assertion", []() -> std::string { std::abort(); }, false},
        {"a crash", []() -> std::string {
             std::raise(SIGSEGV);
             return "unreachable";
         },
         false},
        {"an exception", []() -> std::string { throw std::runtime_error("damaged"); }, false},
        {"a runaway allocation", [] {
             std::vector<std::string> hoard;
             for (;;) hoard.emplace_back(16u << 20, 'x');   // 64 MB runs out after four
             return std::string();
         },
         false},
        {"an endless loop", [&forever] {
             while (forever) {
             }
             return std::string();
         },
         false},
        {"a wait without end", [] {
             for (;;) ::pause();
             return std::string();
         },
         false},
        {"too much to send back", [] { return std::string(1001, 'x'); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bytes = runinchild(c.work, tight);
        EXPECT_EQ(bytes.has_value(), c.gives);
        if (bytes && c.gives) { EXPECT_EQ(*bytes, c.work()); }
    }
}

// A parent that is told to stop (a Cancel) ends a child that is still working within the pause
// between two asks, and hears nothing back.
TEST(runinchild, EndsTheChildWhenToldToStop)
{
    ChildLimits limits;
    limits.cpuseconds = 20;
    limits.wallseconds = 30;
    int asked = 0;
    limits.going = [&asked] { return ++asked < 3; };
    const auto bytes = runinchild(
        [] {
            for (;;) ::pause();
            return std::string();
        },
        limits);
    EXPECT_FALSE(bytes.has_value());
    EXPECT_EQ(asked, 3);
}

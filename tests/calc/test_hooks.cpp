// The calls from the calculation into windows built later.
#include "calc/hooks.h"

#include "toolkit/scripteduiservices.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(nosolution, AsksForTheDiagnosisUntilTheMainWindowInstallsItsOwn)
{
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    user.answerbutton(DialogButton::ok);
    nosolution();
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::question),
              (std::vector<std::string>{"Could not solve inventory. Give diagnosis?"}));

    int calls = 0;
    CalcHooks counting;
    counting.nosolution = [&calls] { ++calls; };
    const CalcHooks before = setcalchooks(counting);
    nosolution();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(user.shown.size(), 1U);   // the installed hook asked nothing here
    setcalchooks(before);
}

// A report in the middle of a solve waits until the progress window is gone and the page is
// filled: nested holders pass it out, a text that came twice is told once, and only a text the
// user was shown counts as told; an exception drops it, unseen, with the holder it passes.
TEST(tell_dropped_demands, IsHeldUntilTheOutermostHolderEndsAndCountsAsToldOnlyOnceShown)
{
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    int seen = 0;
    const auto count = [&seen] { ++seen; };
    tell_dropped_demands("at once", count);
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::warning), std::vector<std::string>{"at once"});
    EXPECT_EQ(seen, 1);

    {
        const HeldReports page;
        {
            const HeldReports progress;
            tell_dropped_demands("held", count);
            tell_dropped_demands("held", count);   // a second alternative of the same calculation
        }
        EXPECT_EQ(user.shown.size(), 1U);
        EXPECT_EQ(seen, 1);
    }
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::warning), (std::vector<std::string>{"at once", "held"}));
    EXPECT_EQ(seen, 3);

    try {
        const HeldReports failing;
        tell_dropped_demands("dropped", count);
        throw std::runtime_error("Singular matrix");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(user.shown.size(), 2U);
    EXPECT_EQ(seen, 3);
}

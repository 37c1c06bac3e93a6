// The calls from the calculation into windows built later.
#include "calc/hooks.h"

#include "tests/toolkit/scopedhook.h"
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

TEST(tell_no_producer, WarnsThroughTheUiServicesUntilAHandlerIsInstalled)
{
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    tell_no_producer("No process provides a flow that an alternative demands.");
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::warning),
              (std::vector<std::string>{"No process provides a flow that an alternative demands."}));

    std::vector<std::string> handled;
    CalcHooks handler;
    handler.no_producer = [&handled](const std::string& text) { handled.push_back(text); };
    const ScopedHook<CalcHooks> installed{setcalchooks, handler};
    tell_no_producer("text");
    EXPECT_EQ(handled, std::vector<std::string>{"text"});
    EXPECT_EQ(user.shown.size(), 1U);
}

// A report in the middle of a solve waits until the progress window is gone and the page is
// filled: nested holders pass it out, and an exception drops it with the holder it passes.
TEST(tell_no_producer, IsHeldUntilTheOutermostHolderEnds)
{
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    {
        const HeldReports page;
        {
            const HeldReports progress;
            tell_no_producer("held");
        }
        EXPECT_TRUE(user.shown.empty());
    }
    EXPECT_EQ(user.texts(ScriptedUiServices::Shown::warning), std::vector<std::string>{"held"});

    try {
        const HeldReports failing;
        tell_no_producer("dropped");
        throw std::runtime_error("Singular matrix");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(user.shown.size(), 1U);
}

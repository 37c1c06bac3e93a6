// The calls from the calculation into windows built later.
#include "calc/hooks.h"

#include "tests/toolkit/scopedhook.h"
#include "toolkit/scripteduiservices.h"

#include <gtest/gtest.h>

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

// The calls from the calculation into windows built later.
#include "calc/hooks.h"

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
    const CalcHooks before = setcalchooks(CalcHooks{[&calls] { ++calls; }});
    nosolution();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(user.shown.size(), 1U);   // the installed hook asked nothing here
    setcalchooks(before);
}

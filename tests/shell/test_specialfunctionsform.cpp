// The Special menu's handlers offscreen, run through the main window's command table with the
// user played by a script: what each asks, shows and leaves.
#include "shell/specialfunctionsform.h"

#include "calc/hooks.h"
#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "shell/commands.h"
#include "shell/specialfunctions.h"
#include "tests/calc/watchinguser.h"
#include "tests/shell/scopedcommandhook.h"
#include "tests/shell/shellfixture.h"
#include "tests/toolkit/scopedhook.h"
#include "toolkit/progress.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;
using Shown = ScriptedUiServices::Shown;

// The handlers installed for one test; the command table's hooks before come back after it.
struct SpecialMenu : ::testing::Test, InstalledProject {
    std::vector<CommandPreset> contributions;
    // The chooser reads this at the moment it is called, so a test sets it before the run; 0 means
    // no total was picked.
    std::int32_t chosen = 0;
    ScopedHook<TotalChooser> chooser{settotalchooser, [this] { return chosen; }};
    // These scopes start with empty handlers, and installspecialfunctions() in the constructor
    // body fills the table afterwards. That order matters: members are built before the body runs,
    // so what the scopes put back is the table from before the test.
    ScopedCommandHook createall{Cmd::createallalternatives, {}};
    ScopedCommandHook expansion{Cmd::systemexpansion, {}};
    ScopedCommandHook aggregate{Cmd::aggregateprocessdata, {}};
    ScopedCommandHook standardize{Cmd::standardize, {}};
    ScopedCommandHook total{Cmd::analysetotal, {}};
    ScopedCommandHook contribution{Cmd::contribution, [this](const CommandPreset& p) { contributions.push_back(p); }};

    SpecialMenu()
    {
        installspecialfunctions();
        // The smallest project with something to change: one flow, and one process that makes 2 of
        // it rather than 1, so that scaling to one unit shows.
        economicflows->insertitem(1);
        economicflows->item(1).name = "steel";
        processes->insertitem(1);
        processdata->tmatrix.setelement(1, 1, 2);
        // Cleared last, so that a true flag later on comes from the command and not from this
        // setup.
        status->modified = false;
    }
    void run(Cmd cmd, DialogButton answer)
    {
        // The answer is queued before the command runs, because the handler asks its question
        // during the call. An empty queue afterwards proves that the question came and took the
        // answer.
        user.answerbutton(answer);
        ASSERT_TRUE(runcommandhook(cmd, commandspec(cmd).preset));
        EXPECT_EQ(user.pending(), 0U);
    }
};

TEST_F(SpecialMenu, EveryCommandAsksFirstAndCancelChangesNothing)
{
    struct Case {
        Cmd cmd;
        const char* question;
    };
    // With one flow, no industries and no alternatives, the first question counts 1 new
    // alternative and speaks of no deletion.
    const Case cases[] = {
        {Cmd::createallalternatives, "This will add 1 new alternatives"},
        {Cmd::systemexpansion, systemexpansionquestion},
        {Cmd::aggregateprocessdata, aggregatequestion},
        {Cmd::standardize, standardizequestion},
        {Cmd::analysetotal, analysetotalquestion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        user.shown.clear();
        run(c.cmd, DialogButton::cancel);
        EXPECT_EQ(user.texts(Shown::question), Lines{c.question});
    }
    EXPECT_EQ(alternatives->count, 0);
    EXPECT_EQ(processdata->tmatrix.getelement(1, 1), 2);
    EXPECT_FALSE(status->modified);
}

TEST_F(SpecialMenu, OkRunsTheOperationAndShowsWhatItEndsWith)
{
    run(Cmd::createallalternatives, DialogButton::ok);
    EXPECT_EQ(alternatives->item(1).name, "Output of steel");

    // This builds on the step before: A1 asks for 1 steel, and with no surplus in the process
    // nothing is truncated, hence 0 flows.
    run(Cmd::systemexpansion, DialogButton::ok);
    ASSERT_EQ(user.texts(Shown::text), Lines{"System expansion"});
    EXPECT_EQ(user.shown.back().lines, (Lines{"Expanded systems", "[A1]: 0 flows", "Surplus allocation removed",
                                              "Inventory method changed from normal into normal+pseudo"}));

    // The process made 2 steel, so its column is halved and the entry becomes 1.
    run(Cmd::standardize, DialogButton::ok);
    EXPECT_EQ(processdata->tmatrix.getelement(1, 1), 1);
    EXPECT_TRUE(status->modified);
}

// An alternative on slag, which no process makes: the expansion's solve of that alternative drops
// its demand, and the warning comes once the progress window is gone, not over it in the middle
// of the loop.
TEST_F(SpecialMenu, SystemExpansionWarnsOfADemandThatDropsOutOnceItsProgressWindowIsGone)
{
    economicflows->insertitem(2);
    economicflows->item(2).name = "slag";
    alternatives->insertitem(1);
    alternatives->item(1).name = "slag heap";
    alternativedata->fmatrix.setelement(2, 1, 1);
    WatchingUser watching;
    // From here the questions go to this user and not to the fixture's, which is why the answer is
    // queued on it and run() is not used.
    const ScopedUiServices watched(watching);
    // The progress window exists as long as progressform is set, so this tells what the warning
    // appeared over.
    watching.look = [] { return std::string(progressform != nullptr ? "the progress window" : "the main window"); };
    watching.answerbutton(DialogButton::ok);
    ASSERT_TRUE(runcommandhook(Cmd::systemexpansion, commandspec(Cmd::systemexpansion).preset));
    EXPECT_EQ(watching.log, Lines{"warning over: the main window"});
    ASSERT_EQ(watching.shown.size(), 3U);   // the question, the warning, then the expansion's report
    EXPECT_NE(watching.shown[1].text.find("* alternative [A1] slag heap: economic flow [G2] slag comes from no process"),
              std::string::npos);
    EXPECT_EQ(watching.shown[2].text, "System expansion");
}

TEST_F(SpecialMenu, RefusalsAreWarnedAndAFailedSolveOffersTheDiagnosis)
{
    int diagnoses = 0;
    CalcHooks counting;
    counting.nosolution = [&diagnoses] { ++diagnoses; };
    const ScopedHook<CalcHooks> diagnosis{setcalchooks, counting};

    projectdata->blockA12 = true;
    run(Cmd::aggregateprocessdata, DialogButton::ok);
    EXPECT_EQ(user.texts(Shown::warning), Lines{aggregaterefusal});
    projectdata->blockA12 = false;

    processes->insertitem(2);
    // Two columns for one row is not square, so there is no normal inverse: the expansion and the
    // aggregation each end in the diagnosis, which makes 2. Standardize refuses with a warning
    // instead and adds no diagnosis.
    processdata->tmatrix.setelement(1, 2, 1);   // two processes make steel
    run(Cmd::systemexpansion, DialogButton::ok);
    run(Cmd::aggregateprocessdata, DialogButton::ok);
    EXPECT_EQ(diagnoses, 2);
    run(Cmd::standardize, DialogButton::ok);
    EXPECT_EQ(user.texts(Shown::warning).back(), "Processes [P1] and [P2] have the same functional flow [G1].");
    EXPECT_EQ(user.texts(Shown::text), Lines{});
    EXPECT_EQ(processes->count, 2);
    EXPECT_FALSE(status->modified);
}

TEST_F(SpecialMenu, AnalyseTotalOpensTheContributionAnalysisOnlyWithACurrentFamily)
{
    totals->insertitem(1);
    totals->item(1).name = "Europe 2000";
    run(Cmd::analysetotal, DialogButton::ok);   // Select item closed without a total
    EXPECT_EQ(alternatives->count, 0);

    chosen = 1;
    // The total is analysed without a family too; only the step to the contribution analysis is
    // left out.
    run(Cmd::analysetotal, DialogButton::ok);
    EXPECT_EQ(alternatives->item(1).name, "1 year of Europe 2000");
    EXPECT_TRUE(contributions.empty());

    families->insertitem(1);
    familydata->currentfamily = 1;
    // A second run on the same total adds another alternative rather than reusing the first, so
    // the count is 2.
    run(Cmd::analysetotal, DialogButton::ok);
    EXPECT_EQ(alternatives->count, 2);
    ASSERT_EQ(contributions.size(), 1U);
    EXPECT_EQ(contributions[0].kind, 'T');
    EXPECT_STREQ(contributions[0].tab, "&3: Characterisation");
}

}  // namespace

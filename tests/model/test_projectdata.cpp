/*
 * Exercises the life of the program's global project data: made at start-up, cleared, renewed and
 * freed, and then the automatic cut-off states of the economic flows. The start-up and project
 * tests hold a Program, whose constructor fills globals such as units, status and projectdata and
 * whose destructor frees them, so the checks read those globals directly while it lives. The last
 * test makes its own Tprojectdata instead. Since a second project object throws while one exists,
 * each test has to give up its own before the next begins.
 */
#include "model/projectdata.h"

#include "mainlistfixture.h"
#include "toolkit/scripteduiservices.h"

#include <gtest/gtest.h>

namespace {
// Start-up and shut-down around one test, as the program runs them.
struct Program {
    ScriptedUiServices user;
    // Declared after user because it refers to it. Both members exist before the constructor body
    // runs, so start-up already talks to the scripted services.
    ScopedUiServices scope{user};
    explicit Program(std::vector<std::string> arguments) { initializecommonunit(arguments); }
    // A destructor body runs before the members are destroyed, so the scripted services are still
    // in place during the shut-down.
    ~Program() { finalizecommonunit(); }
};
}  // namespace

TEST(isclienteditionprogram, OnlyTheExactProgramNameSelectsTheClientEdition)
{
    struct Case { const char* file; bool client; };
    // Only the last part of the path counts, with or without ".exe", and case matters in name and
    // extension alike. In "/opt/GREBE.exe/kavla" the matching part is a folder, so the answer is
    // false.
    const Case cases[] = {{"GREBE.exe", true},         {"GREBE", true},
                          {"/opt/zef/GREBE.exe", true}, {"grebe.exe", false},
                          {"GREBE.EXE", false},         {"kavla", false},
                          {"/opt/GREBE.exe/kavla", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(isclienteditionprogram(c.file), c.client);
    }
}

TEST(initializecommonunit, CreatesEveryGlobalAndANewProjectAndFinalizeFreesThem)
{
    {
        // The inner block ends this object's life early, so that the checks after it see the
        // globals as finalizecommonunit leaves them.
        Program program({"/usr/bin/kavla"});
        // ASSERT rather than EXPECT: the lines below dereference projectdata, and a null pointer
        // would crash the whole test run.
        ASSERT_NE(projectdata, nullptr);
        for (const void* global : {static_cast<const void*>(status), static_cast<const void*>(sessionsettings),
                                   static_cast<const void*>(programsettings), static_cast<const void*>(units),
                                   static_cast<const void*>(stages), static_cast<const void*>(klasses),
                                   static_cast<const void*>(compartments), static_cast<const void*>(regions),
                                   static_cast<const void*>(attributes)})
            EXPECT_NE(global, nullptr);
        EXPECT_FALSE(programsettings->clientedition);
        EXPECT_EQ(projectdata->project.name, "new project.lca");
        EXPECT_EQ(projectdata->project.author, "anonymous");
        EXPECT_FALSE(projectdata->project.date.empty());
        EXPECT_EQ(sessionsettings->montecarloruns, 100);
        EXPECT_TRUE(programsettings->includelabels);
        EXPECT_EQ(programsettings->inputtext, "input of ");
        EXPECT_FALSE(status->modified);
        EXPECT_TRUE(status->backedup);
        EXPECT_EQ(status->backuptime, "-");
        // A new project's unit list is not empty: it holds the entry "-".
        EXPECT_EQ(units->count, 1);
    }
    EXPECT_EQ(projectdata, nullptr);
    EXPECT_EQ(units, nullptr);
    EXPECT_EQ(status, nullptr);
    EXPECT_EQ(programsettings, nullptr);
}

TEST(initializecommonunit, TheClientEditionIsKnownBeforeTheNewProject)
{
    Program program({"/opt/zef/GREBE.exe", "first.lca", "second.lca"});
    EXPECT_TRUE(programsettings->clientedition);
    // The extension follows the edition, so clientedition must be set before the project is made;
    // in the other order the name would end in ".lca", as it does for kavla above.
    EXPECT_EQ(projectdata->project.name, "new project.grb");
    EXPECT_EQ(programsettings->mainscreen, 1);
    EXPECT_TRUE(programsettings->wizardnewprocess);
    EXPECT_TRUE(programsettings->wizardneweconomicflow);
    EXPECT_EQ(projectdata->defaultprocessallocation, 3);
    EXPECT_FALSE(projectdata->flowregionprocesses);
}

TEST(Tprojectdata, ClearKeepsTheLockAndStatusAndNewProjectResetsThem)
{
    Program program({"kavla"});
    // Every value set here differs from that of a new project (region 3 against 1, two units
    // against one), so a reset shows.
    protection.password = "secret";
    protection.editprocesses = false;
    status->markmodified();
    projectdata->blockA22 = true;
    projectdata->defaultregion = 3;
    projectdata->project.filename = "/home/a/steel.lca";
    units->findoradd("kg");

    projectdata->clearproject();
    EXPECT_EQ(protection.password, "secret");
    EXPECT_FALSE(protection.editprocesses);
    EXPECT_TRUE(status->modified);
    EXPECT_FALSE(projectdata->blockA22);
    EXPECT_EQ(projectdata->defaultregion, 1);
    EXPECT_EQ(projectdata->project.filename, "");
    EXPECT_EQ(units->count, 1);

    // Set only after clearproject, so the check below speaks for newproject alone.
    programsettings->wizardnewprocess = true;
    projectdata->newproject();
    EXPECT_EQ(protection.password, "");
    EXPECT_TRUE(protection.editprocesses);
    EXPECT_FALSE(status->modified);
    EXPECT_TRUE(status->backedup);
    EXPECT_FALSE(programsettings->wizardnewprocess);
}

TEST(Tprojectdata, OneProjectObjectAtATime)
{
    Program program({"kavla"});
    // No destructor runs for an object whose constructor throws, so the constructor has to refuse
    // before it touches any global.
    EXPECT_THROW(Tprojectdata second, std::logic_error);
    EXPECT_NE(units, nullptr);   // the failed second one took nothing of the first
    EXPECT_EQ(units->count, 1);
}

TEST(finalizecommonunit, WipesThePassword)
{
    {
        Program program({"kavla"});
        protection.password = "secret";
    }
    EXPECT_EQ(protection.password, "");
}

TEST(Tprojectdata, MemoryCheckReportsOnlyWhenAskedOrSet)
{
    Program program({"kavla"});
    // The silent call comes first because shown gathers messages from the whole test.
    projectdata->checkmemoryifset();
    EXPECT_TRUE(program.user.shown.empty());
    projectdata->checkmemory(true);
    EXPECT_EQ(program.user.texts(ScriptedUiServices::Shown::information),
              (std::vector<std::string>{"No memory allocation problems detected"}));
}

TEST(autocutoffstate, UserCutOffStaysAndOthersFollowTheirProducer)
{
    // State 0 stays 0 either way. States 1 and 2 are replaced: 2 when hasnoproducer is true,
    // otherwise 1, whichever of the two it was before.
    struct Case { std::uint8_t before; bool hasnoproducer; std::uint8_t after; };
    const Case cases[] = {{0, true, 0}, {0, false, 0}, {1, true, 2},
                          {1, false, 1}, {2, false, 1}, {2, true, 2}};
    for (const Case& c : cases) {
        // The cast makes the state print as a number; a std::uint8_t would be streamed as a
        // character.
        SCOPED_TRACE(testing::Message() << int(c.before) << c.hasnoproducer);
        EXPECT_EQ(autocutoffstate(c.before, c.hasnoproducer), c.after);
    }
}

// A window that recomputes the cut-off states must not leave a calculation built on the old
// ones: it invalidates the economic-flow stages exactly when a state changed.
TEST(autocutoffforview, InvalidatesTheEconomicFlowStagesOnlyWhenAStateChanged)
{
    ScriptedUiServices user;
    const ScopedUiServices scope(user);
    Tprojectdata project;
    project.newproject();
    for (std::int32_t k = 1; k <= 3; ++k) economicflows->insertitem(k);
    processes->insertitem(1);
    processdata->tmatrix.setelement(1, 1, 1);   // G1 produced; G2 and G3 missing
    economicflows->items[2].cutoff = 0;         // G3 cut by hand
    RecordedInvalidation calculation;
    EXPECT_TRUE(autocutoffforview());
    EXPECT_EQ(economicflows->items[0].cutoff, 1);
    EXPECT_EQ(economicflows->items[1].cutoff, 2);
    EXPECT_EQ(economicflows->items[2].cutoff, 0);
    const StageSet economic =
        stage::dimensioned | stage::technologybuilt | stage::technologyvariancebuilt | stage::demandset;
    // One call carrying all four stages together, not one call for each stage.
    EXPECT_EQ(calculation.cleared, std::vector<StageSet>{economic});
    EXPECT_FALSE(autocutoffforview());   // nothing changed the second time
    EXPECT_EQ(calculation.cleared.size(), 1u);
    processdata->tmatrix.setelement(2, 1, 1);   // G2 gets its producer
    // Emptied so that the last comparison sees only what the third call clears.
    calculation.cleared.clear();
    EXPECT_TRUE(autocutoffforview());
    EXPECT_EQ(economicflows->items[1].cutoff, 1);
    EXPECT_EQ(calculation.cleared, std::vector<StageSet>{economic});
}

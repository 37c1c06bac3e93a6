// The timed backup: the interval of each setting, and what a tick does to a project that has a
// file, has none, is busy, or cannot be written.
#include "shell/backuptimer.h"

#include "model/flows.h"
#include "model/projectreader.h"
#include "model/projectwriter.h"
#include "model/status.h"
#include "tests/shell/shellfixture.h"
#include "toolkit/progress.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

TEST(backupinterval, FollowsTheSettingAndIsOffOutsideIt)
{
    // Intervals are in milliseconds: setting 1 gives 300000, five minutes, and setting 5 gives an
    // hour. Zero, and settings above 5 up to the largest byte, switch the timer off.
    const std::pair<int, int> cases[] = {{0, 0},       {1, 300000},  {2, 600000}, {3, 900000},
                                         {4, 1800000}, {5, 3600000}, {6, 0},      {255, 0}};
    for (const auto& [setting, interval] : cases) EXPECT_EQ(backupinterval(std::uint8_t(setting)), interval);
}

// A saved project with one economic flow, changed since.
struct SavedProject : InstalledProject {
    fs::path file = dir.path / "shower.lca";
    fs::path backup = dir.path / "shower.LC!";
    SavedProject()
    {
        economicflows->insertitem(1);
        EXPECT_TRUE(writeproject(file.string(), false, nullptr, ""));
        status->backupfilename = backup.string();
        // The change comes after the save, so the first tick finds something to copy.
        status->markmodified();
    }
};

TEST(BackupKeeper, WritesOnceAChangedProjectWithAFileAndAgainAfterTheNextChange)
{
    SavedProject p;
    BackupKeeper keeper;
    EXPECT_EQ(keeper.tick(), BackupOutcome::written);
    EXPECT_TRUE(fs::exists(p.backup));
    EXPECT_TRUE(status->backedup);
    EXPECT_EQ(status->backuptime.size(), 8U);
    EXPECT_TRUE(status->modified);   // a copy saves nothing
    // With the copy removed, a second write would show as a new file. The project is still
    // modified here, so that flag alone doesn't cause another copy; it takes a new markmodified.
    fs::remove(p.backup);
    EXPECT_EQ(keeper.tick(), BackupOutcome::nothing);
    EXPECT_FALSE(fs::exists(p.backup));
    status->markmodified();
    EXPECT_EQ(keeper.tick(), BackupOutcome::written);
}

TEST(BackupKeeper, LeavesAProjectWithoutFileUnchangedOneAndBusyWork)
{
    SavedProject p;
    BackupKeeper keeper;
    {
        // Each kind of work is held only within its braces, so the checks after them run with
        // nothing busy.
        const BusyScope reading;
        EXPECT_EQ(keeper.tick(), BackupOutcome::busy);
    }
    {
        const ProgressTask solving("Solving");
        EXPECT_EQ(keeper.tick(), BackupOutcome::busy);
    }
    EXPECT_FALSE(status->backedup);
    // An empty backup name is how a project without a file looks to the keeper.
    status->backupfilename.clear();
    EXPECT_EQ(keeper.tick(), BackupOutcome::nothing);
    status->backupfilename = p.backup.string();
    status->modified = false;
    EXPECT_EQ(keeper.tick(), BackupOutcome::nothing);
    EXPECT_FALSE(fs::exists(p.backup));
    // Neither skipping nor being busy says anything to the user.
    EXPECT_TRUE(p.user.shown.empty());
}

TEST(BackupKeeper, AFailingCopyIsToldOncePerChangeAndNeverMarksTheProjectBackedUp)
{
    SavedProject p;
    // The folder is never created, so each write fails without any need to change permissions.
    status->backupfilename = (p.dir.path / "no such folder" / "shower.LC!").string();
    BackupKeeper keeper;
    EXPECT_EQ(keeper.tick(), BackupOutcome::failed);
    // The outcome is failed again, but the warning isn't repeated for the same change.
    EXPECT_EQ(keeper.tick(), BackupOutcome::failed);
    EXPECT_FALSE(status->backedup);
    EXPECT_EQ(status->backuptime, "-");
    EXPECT_EQ(p.user.texts(ScriptedUiServices::Shown::warning).size(), 1U);
    // A new change makes the keeper speak again: three failing ticks in all, two warnings.
    status->markmodified();
    EXPECT_EQ(keeper.tick(), BackupOutcome::failed);
    EXPECT_EQ(p.user.texts(ScriptedUiServices::Shown::warning).size(), 2U);
    // Once it works again the copy is written and the next failure is told again.
    status->backupfilename = p.backup.string();
    EXPECT_EQ(keeper.tick(), BackupOutcome::written);
}

}  // namespace

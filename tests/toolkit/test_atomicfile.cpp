#include "toolkit/atomicfile.h"

#include "numerics/errors.h"
#include "tests/toolkit/faultplan.h"
#include "tests/toolkit/ordinaryuser.h"
#include "tests/toolkit/tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;
using testfiles::slurp;
using testfiles::TempFolder;

TEST(AtomicFileWriter, ReplacesTargetOnlyOnCommitAndLeavesNoTemporaryFile)
{
    TempFolder dir;
    const fs::path target = dir.path / "project.lca";
    write_file_atomically(target, "old\r\n");
    {
        AtomicFileWriter w(target);
        w.write("half of the new");
        // no commit: an exception in the middle of a write must not touch the target
    }
    EXPECT_EQ(slurp(target), "old\r\n");
    write_file_atomically(target, "new\r\n");
    EXPECT_EQ(slurp(target), "new\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

// What the user protected stays as it is: a read-only file is not replaced through the rename
// that its folder would allow, and a read-only folder takes no new file.
TEST(AtomicFileWriter, AReadOnlyFileOrFolderIsRefusedAndKeepsItsBytesAndMode)
{
    struct Case {
        const char* name;
        fs::perms file;
        fs::perms folder;
    };
    const fs::perms r = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms rx = r | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    const Case cases[] = {{"a read-only file", r, rx | fs::perms::owner_write},
                          {"a read-only folder", r | fs::perms::owner_write, rx}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testfiles::TempFolder dir;
        const fs::path folder = dir.path / "kept";
        fs::create_directory(folder);
        const fs::path target = folder / "settings.conf";
        testfiles::spit(target, "kept");
        fs::permissions(target, c.file);
        testfiles::givetoordinaryuser(dir.path);
        fs::permissions(folder, c.folder);
        const std::optional<bool> refused = testfiles::asordinaryuser([&] {
            try {
                write_file_atomically(target, "lost");
            } catch (const EFileError&) {
                return true;
            }
            return false;
        });
        if (!refused) GTEST_SKIP() << "no ordinary user to run as here";
        EXPECT_TRUE(*refused);
        EXPECT_EQ(testfiles::slurp(target), "kept");
        EXPECT_EQ(fs::status(target).permissions(), c.file);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }
}

TEST(AtomicFileWriter, TheNewFileTakesTheModeOfTheOldOne)
{
    TempFolder dir;
    const fs::path target = dir.path / "shared.txt";
    write_file_atomically(target, "old");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    write_file_atomically(target, "new");
    EXPECT_EQ(testfiles::slurp(target), "new");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A fault at any call of a short write: the target holds its old bytes, or (past the rename)
// the new ones; a write the disk refused is never taken for a whole one.
TEST(AtomicFileWriter, AFaultAtAnyCallKeepsTheOldFileOrPutsTheWholeNewOne)
{
    TempFolder dir;
    const fs::path target = dir.path / "data.txt";
    const std::string fresh(3 << 20, 'n');   // more than one block: several writes
    const std::set<FileCall> kinds{FileCall::open, FileCall::write, FileCall::sync, FileCall::close, FileCall::rename};
    int calls = 0;
    {
        const FaultPlan count(kinds);
        write_file_atomically(target, "old");
        calls = count.calls();
    }
    for (const DiskFault& fault : diskfaults) {
        for (int at = 1; at <= calls; ++at) {
            SCOPED_TRACE(std::string(fault.name) + " at call " + std::to_string(at));
            write_file_atomically(target, "old");
            bool written = true;
            {
                const FaultPlan plan(kinds, at, fault);
                try {
                    write_file_atomically(target, fresh);
                } catch (const EFileError&) {
                    written = false;
                }
                EXPECT_EQ(written, plan.failures() == 0);
            }
            EXPECT_EQ(testfiles::slurp(target), written ? fresh : "old");
            EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
        }
    }
}

TEST(AtomicFileWriter, FailuresRaiseAndKeepTheTarget)
{
    TempFolder dir;
    const fs::path target = dir.path / "copy.txt";
    write_file_atomically(target, "kept");
    EXPECT_THROW(copy_file_atomically((dir.path / "missing").string(), target), EFileError);
    EXPECT_THROW(write_file_atomically(dir.path / "no-such-folder" / "x", "y"), EFileError);
    EXPECT_EQ(slurp(target), "kept");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(keep_file_as, KeepsTheOldBytesUnderTheSecondNameWhenTheFileIsReplaced)
{
    TempFolder dir;
    const fs::path target = dir.path / "project.lca";
    const fs::path kept = dir.path / "$$$project.lca";
    const fs::path backup = dir.path / "Backup of project.lca";
    write_file_atomically(target, "first\r\n");
    write_file_atomically(backup, "older backup\r\n");
    keep_file_as(target, kept);       // a new name
    keep_file_as(target, backup);     // over a file of that name
    keep_file_as(target, backup);     // over a name of the same file
    write_file_atomically(target, "second\r\n");
    EXPECT_EQ(slurp(target), "second\r\n");
    EXPECT_EQ(slurp(kept), "first\r\n");
    EXPECT_EQ(slurp(backup), "first\r\n");
    // No temporary name is left beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 3);
    EXPECT_THROW(keep_file_as((dir.path / "missing").string(), kept), EFileError);
    EXPECT_EQ(slurp(kept), "first\r\n");
}

// A set of files committed as one (the pages of an export), over two old files and beside a
// new name: whatever call fails, the names hold the whole old set or the whole new one.
TEST(commit_together, AFaultAtAnyCallLeavesTheOldSetOrTheNewSetWhole)
{
    TempFolder dir;
    const fs::path a = dir.path / "a.html";
    const fs::path b = dir.path / "b.html";
    const fs::path c = dir.path / "c.html";
    const auto commit = [&] {
        AtomicFileWriter wa(a.string()), wb(b.string()), wc(c.string());
        wa.write("new a");
        wb.write("new b");
        wc.write("new c");
        commit_together({&wa, &wb, &wc});
    };
    const auto reset = [&] {
        testfiles::spit(a, "old a");
        testfiles::spit(b, "old b");
        fs::remove(c);
    };
    const std::set<FileCall> kinds{FileCall::open,  FileCall::write,  FileCall::sync,
                                   FileCall::close, FileCall::rename, FileCall::link};
    int calls = 0;
    {
        reset();
        const FaultPlan count(kinds);
        commit();
        calls = count.calls();
    }
    for (const DiskFault& fault : diskfaults) {
        for (int at = 1; at <= calls; ++at) {
            SCOPED_TRACE(std::string(fault.name) + " at call " + std::to_string(at));
            reset();
            bool written = true;
            {
                const FaultPlan plan(kinds, at, fault);
                try {
                    commit();
                } catch (const EFileError&) {
                    written = false;
                }
                // Only a refused second name is made good, by a copy of the old file.
                if (plan.failedkind() != FileCall::link) { EXPECT_EQ(written, plan.failures() == 0); }
            }
            if (written) {
                EXPECT_EQ(slurp(a) + slurp(b) + slurp(c), "new anew bnew c");
            } else {
                EXPECT_EQ(slurp(a) + slurp(b), "old aold b");
                EXPECT_FALSE(fs::exists(c));
            }
            EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), written ? 3 : 2);
        }
    }
}

// A pair whose first file another writer puts in place (a project file and the file beside
// it): whatever call fails, the two names hold the old pair or the new one, never one of each,
// and the second is never dated before the first.
TEST(commit_after, AFaultAtAnyCallLeavesTheOldPairOrTheNewPairWhole)
{
    TempFolder dir;
    const fs::path a = dir.path / "study.lca";
    const fs::path b = dir.path / "study.lcm";
    const auto commit = [&] {
        AtomicFileWriter wa(a.string()), wb(b.string());
        wa.write("new a");
        wb.write("new b");
        commit_after(a.string(), [&] { wa.commit(); }, {&wb});
    };
    const std::set<FileCall> kinds{FileCall::open,  FileCall::write,  FileCall::sync,
                                   FileCall::close, FileCall::rename, FileCall::link};
    int calls = 0;
    {
        testfiles::spit(a, "old a");
        testfiles::spit(b, "old b");
        const FaultPlan count(kinds);
        commit();
        calls = count.calls();
    }
    for (const bool pairexisted : {true, false}) {
        for (const DiskFault& fault : diskfaults) {
            for (int at = 1; at <= calls; ++at) {
                SCOPED_TRACE(std::string(fault.name) + " at call " + std::to_string(at) +
                             (pairexisted ? "" : ", no old pair"));
                fs::remove(a);
                fs::remove(b);
                if (pairexisted) {
                    testfiles::spit(a, "old a");
                    testfiles::spit(b, "old b");
                }
                bool written = true;
                {
                    const FaultPlan plan(kinds, at, fault);
                    try {
                        commit();
                    } catch (const EFileError&) {
                        written = false;
                    }
                }
                if (written) {
                    EXPECT_EQ(slurp(a) + slurp(b), "new anew b");
                    EXPECT_GE(fs::last_write_time(b), fs::last_write_time(a));
                } else if (pairexisted) {
                    EXPECT_EQ(slurp(a) + slurp(b), "old aold b");
                } else {
                    EXPECT_FALSE(fs::exists(a));
                    EXPECT_FALSE(fs::exists(b));
                }
                EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()),
                          written || pairexisted ? 2 : 0);
            }
        }
    }
}

// What a killed save of "study.lca" and its pair left goes at the next save's cleanup; names of
// the user's that look alike stay, and so do the files of a save that still holds its lock.
TEST(SaveLock, RemovesOnlyWhatSavesOfItsTargetsLeftWhereNoSaveIsWriting)
{
    TempFolder dir;
    const std::string project = (dir.path / "study.lca").string(), side = (dir.path / "study.lcm").string();
    const std::set<std::string> leftovers{".study.lca.kavla-Ab3dE9", ".study.lcm.kavla-x1Y2z3",
                                          ".study.lcm.kavla-x1Y2z3.old", ".study.lcm.kavla-x1Y2z3.first.old"};
    const std::set<std::string> kept{"study.lca", "study.lcm",
                                     ".study.lcm.backup.old", ".study.lcm.backup",   // the user's
                                     ".study.lca.Ab3dE9",                            // no mark of ours
                                     ".other.lca.kavla-Ab3dE9",                      // another file's
                                     "study.lca.kavla-Ab3dE9.old",                   // not hidden
                                     ".study.lca.kavla-Ab3dE.old",                   // five characters
                                     ".study.lca.kavla-Ab3dE9.older", ".study.lca.kavla-Ab3d_9",
                                     ".study.lca.kavla-folder", ".study.lca.kavla-linked"};
    for (const std::string& name : leftovers) testfiles::spit(dir.path / name, "left");
    for (const std::string& name : kept)
        if (name != ".study.lca.kavla-folder" && name != ".study.lca.kavla-linked")
            testfiles::spit(dir.path / name, "mine");
    fs::create_directory(dir.path / ".study.lca.kavla-folder");
    fs::create_symlink("study.lca", dir.path / ".study.lca.kavla-linked");
    const auto names = [&dir] {
        std::set<std::string> found;
        for (const auto& e : fs::directory_iterator(dir.path)) found.insert(e.path().filename().string());
        return found;
    };
    std::set<std::string> all = kept;
    all.insert(leftovers.begin(), leftovers.end());
    {
        const SaveLock inflight({project, side});   // a second save, still writing
        SaveLock saving({project, side});
        saving.remove_leftovers();
        EXPECT_EQ(names(), all);
    }
    SaveLock saving({project, side});
    saving.remove_leftovers();
    EXPECT_EQ(names(), kept);
}

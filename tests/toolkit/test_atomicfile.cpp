#include "toolkit/atomicfile.h"

#include "numerics/errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct TempFolder {
    fs::path path = fs::temp_directory_path() / ("kavla-atomic-" + std::to_string(::getpid()));
    TempFolder() { fs::create_directories(path); }
    ~TempFolder()
    {
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(path);
    }
};
}  // namespace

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

TEST(AtomicFileWriter, ReadOnlyFolderRaisesAndKeepsOldFile)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    TempFolder dir;
    const fs::path target = dir.path / "settings.conf";
    write_file_atomically(target, "kept");
    fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(write_file_atomically(target, "lost"), EFileError);
    EXPECT_EQ(slurp(target), "kept");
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

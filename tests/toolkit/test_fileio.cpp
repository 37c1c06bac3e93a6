// The file layer's whole-file read under a failing disk: every byte or a failure that names the
// file and the system's error, never the bytes read before the failure taken for the file.
#include "toolkit/fileio.h"

#include "tests/toolkit/faultplan.h"
#include "tests/toolkit/tempfolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// A first run without a fault counts the open, read and close calls; the loops then repeat the
// read once per call and fault, failing a different call each time.
TEST(readwholefile, GivesEveryByteOrFailsNamingTheFileAndTheSystemsError)
{
    testfiles::TempFolder dir;
    const std::string file = (dir.path / "sheet.txt").string();
    std::string bytes;
    // The rows add up to 288890 bytes, and their CR LF endings would expose any translation of
    // line ends.
    for (int row = 0; row < 20000; ++row) bytes += "row " + std::to_string(row) + "\t1.5\r\n";
    testfiles::spit(file, bytes);
    const std::set<FileCall> kinds{FileCall::open, FileCall::read, FileCall::close};
    int calls = 0;
    {
        // The inner block ends this counting plan before the first failing plan is set up.
        const FaultPlan count(kinds);
        EXPECT_EQ(readwholefile(file), bytes);
        calls = count.calls();
    }
    for (const DiskFault& fault : {DiskFault{"EIO", EIO}, DiskFault{"EIO after half a read", EIO, true}}) {
        for (int at = 1; at <= calls; ++at) {
            SCOPED_TRACE(std::string(fault.name) + " at call " + std::to_string(at));
            const FaultPlan plan(kinds, at, fault);
            try {
                EXPECT_EQ(readwholefile(file), bytes);
                // Returning the full content is accepted only if no fault struck; a swallowed
                // error fails here.
                EXPECT_EQ(plan.failures(), 0);
            } catch (const EFileReadError& e) {
                EXPECT_GT(plan.failures(), 0);
                EXPECT_STREQ(e.what(), ("Can not read file \"" + file + "\": " + std::strerror(EIO)).c_str());
                // The flag is false only when the open call itself failed.
                EXPECT_EQ(e.opened, plan.failedkind() != FileCall::open);
            }
        }
    }
}

TEST(readwholefile, AMissingFileOrAFolderFailsAndALimitIsKept)
{
    testfiles::TempFolder dir;
    struct Case {
        std::string name;
        int error;
        bool opened;
    };
    testfiles::spit(dir.path / "big.txt", std::string(100, 'x'));
    // A folder can be opened but not read, hence opened is true beside EISDIR; the missing file
    // never gets that far.
    const Case cases[] = {{(dir.path / "missing.txt").string(), ENOENT, false},
                          {dir.path.string(), EISDIR, true},
                          {(dir.path / "big.txt").string(), EFBIG, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Only the 100-byte file exceeds this limit of 99; the other two fail before size
            // matters.
            readwholefile(c.name, 99);
            ADD_FAILURE() << "read";
        } catch (const EFileReadError& e) {
            EXPECT_EQ(e.error, c.error);
            EXPECT_EQ(e.opened, c.opened);
        }
    }
    // The limit is inclusive: 100 bytes pass at 100.
    EXPECT_EQ(readwholefile((dir.path / "big.txt").string(), 100).size(), 100U);
}

}  // namespace

/*
 * Checks how Ttextfile stores numbers, integers, booleans and texts one to a line, and how it
 * reads them back. Every test works in its own temporary folder: it writes through a writer or
 * lays down raw bytes with spit, then compares the bytes slurp returns or the values the typed
 * reads deliver. The two reading modes, createreader and createinmemory, agree on files the writer
 * made but differ on loosely formed ones and past the end. The later tests pin down the order
 * around a write: copies of the old file are made when the writer is created, and the old file
 * itself stays unchanged while lines are being written.
 */
#include "toolkit/textfile.h"

#include "numerics/errors.h"
#include "toolkit/globals.h"
#include "tests/toolkit/tempfolder.h"
#include "toolkit/scoped.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>

namespace fs = std::filesystem;

using testfiles::slurp;
using testfiles::spit;

namespace {
struct TempFolder : testfiles::TempFolder {
    std::string file(const std::string& name) const { return (path / name).string(); }
};

// Catches only the named Error, so an exception of another type escapes and fails the test. A call
// that throws nothing yields "no error", which then shows up in the failed comparison.
template <class Error> std::string message_of(auto&& call)
{
    try {
        call();
    } catch (const Error& e) {
        return e.what();
    }
    return "no error";
}

constexpr float infinity = std::numeric_limits<float>::infinity();
}  // namespace

TEST(Ttextfile, WritesNumbersAsIntegersOrTheFixedRealForm)
{
    struct Case { float x; const char* line; };
    // Whole values are written as integers while they fit a signed 64-bit integer, so 1e20f takes
    // the real form although it has no fraction. That form keeps a blank where a minus would
    // stand, 15 significant digits and a four-digit exponent. The digits are those of the stored
    // single, which is why 0.1f does not end in zeros. Negative zero loses its sign.
    const Case cases[] = {
        {2.0f, "2"},
        {-0.0f, "0"},
        {-3.0f, "-3"},
        {16777216.0f, "16777216"},
        {-9223372036854775808.0f, "-9223372036854775808"},   // -2^63 still fits
        {9223372036854775808.0f, " 9.22337203685478E+0018"},  // 2^63 does not
        {1e20f, " 1.00000002004088E+0020"},
        {2.5f, " 2.50000000000000E+0000"},
        {0.5f, " 5.00000000000000E-0001"},
        {-1.25f, "-1.25000000000000E+0000"},
        {0.1f, " 1.00000001490116E-0001"},
        {std::numeric_limits<float>::denorm_min(), " 1.40129846432482E-0045"},
        {infinity, "                    INF"},
        {-infinity, "                   -INF"},
        {std::nanf(""), "                    NAN"},
    };
    const TempFolder folder;
    const std::string name = folder.file("nums.txt");
    std::string expected;
    {
        Ttextfile file = Ttextfile::createwriter(name);
        for (const Case& c : cases) {
            file.writenum(c.x);
            expected += std::string(c.line) + "\r\n";
        }
        // The counter already includes each line written before close, here 15.
        EXPECT_EQ(file.linecounter(), std::size(cases));
        file.close();
    }
    EXPECT_EQ(slurp(name), expected);
}

// Every typed call reads back what it wrote, in both reading modes, whatever the separator.
TEST(Ttextfile, EveryTypedValueReadsBackInBothModes)
{
    // These are compared exactly on reading, so the written digits must identify each single.
    // FLT_MAX is a whole number but far above 2^63, so it also goes through the real form.
    const float nums[] = {0.1f, -1.0f / 3.0f, 1e-30f, FLT_MAX, -FLT_MAX, 7.0f,
                          std::numeric_limits<float>::denorm_min(), infinity, -infinity};
    const std::int32_t ints[] = {0, -1, INT32_MAX, INT32_MIN};
    // "TRUE" and "12" look like other types but must come back as plain text, and the outer blanks
    // and the tab must survive.
    const std::string texts[] = {"", "  blanks around  ", "tab\there", "\xC3\xA9t\xC3\xA9", "TRUE", "12"};
    const TempFolder folder;
    const std::string name = folder.file("values.txt");
    // Set before both writing and reading: neither may let the comma into the numbers or expect it
    // there.
    const ScopedValue comma(DecimalSeparator, ',');
    {
        Ttextfile file = Ttextfile::createwriter(name);
        for (float x : nums) file.writenum(x);
        // Kept out of the array because NaN never equals itself; it needs isnan instead of the
        // comparison in the loop.
        file.writenum(std::nanf(""));
        for (std::int32_t n : ints) file.writeint(n);
        for (const std::string& s : texts) file.writestring(s);
        file.writeboolean(true);
        file.writeboolean(false);
        file.close();
    }
    for (const bool in_memory : {false, true}) {
        SCOPED_TRACE(in_memory ? "in memory" : "reading");
        Ttextfile file = in_memory ? Ttextfile::createinmemory(name) : Ttextfile::createreader(name);
        for (float x : nums) {
            float back = 0;
            file.readnum(back);
            EXPECT_EQ(back, x);
        }
        float nan_back = 0;
        file.readnum(nan_back);
        EXPECT_TRUE(std::isnan(nan_back));
        for (std::int32_t n : ints) {
            // 7 is not among the values written, so a read that leaves the variable untouched is
            // noticed.
            std::int32_t back = 7;
            file.readint(back);
            EXPECT_EQ(back, n);
        }
        for (const std::string& s : texts) {
            std::string back;
            file.readstring(back);
            EXPECT_EQ(back, s);
        }
        bool b = false;
        file.readboolean(b);
        EXPECT_TRUE(b);
        // b is still true from the read before, so this shows that false is really stored.
        file.readboolean(b);
        EXPECT_FALSE(b);
        EXPECT_TRUE(file.eof());
        // 9 numbers, the NaN, 4 integers, 6 texts and 2 booleans make 22 lines.
        EXPECT_EQ(file.linecounter(), std::size(nums) + 1 + std::size(ints) + std::size(texts) + 2);
    }
}

TEST(Ttextfile, ReadingModesDifferOnLooseNumbersAndTheEnd)
{
    const TempFolder folder;
    const std::string name = folder.file("loose.txt");
    // Seven lines with mixed line ends; the last has none. The third is empty, and the sixth has a
    // blank after TRUE.
    spit(name, " 2.50000000000000E+0000\r\n2.5 kg\n\n  7\ntrue\nTRUE \nlast");
    {
        Ttextfile file = Ttextfile::createreader(name);
        float x = 0;
        std::int32_t n = 0;
        bool b = false;
        file.readnum(x);
        EXPECT_EQ(x, 2.5f);
        file.readnum(x);   // the rest of the line is skipped
        EXPECT_EQ(x, 2.5f);
        file.readint(n);   // so are empty lines before a number
        EXPECT_EQ(n, 7);
        file.readboolean(b);
        EXPECT_TRUE(b);
        EXPECT_EQ(message_of<EConvertError>([&] { file.readboolean(b); }),
                  "'TRUE ' is not a valid boolean value");
        EXPECT_EQ(message_of<EFileError>([&] { file.readnum(x); }),
                  "Invalid numeric input 'last' in line 7");
        std::string s = "x";
        file.readstring(s);   // past the end: empty texts and zeros
        EXPECT_EQ(s, "");
        file.readnum(x);
        EXPECT_EQ(x, 0.0f);
    }
    {
        Ttextfile file = Ttextfile::createinmemory(name);
        float x = 0;
        std::int32_t n = 0;
        file.readnum(x);
        EXPECT_EQ(x, 2.5f);
        EXPECT_EQ(message_of<EConvertError>([&] { file.readnum(x); }), "'2.5 kg' is not a valid num value");
        EXPECT_EQ(message_of<EConvertError>([&] { file.readint(n); }), "'' is not a valid integer value");
        file.readint(n);
        EXPECT_EQ(n, 7);
        // Stops behind the line it finds; as that is the last one, the reads below are past the
        // end. There a text is still empty, but numbers and booleans raise.
        file.skipto("last");
        std::string s = "x";
        file.readstring(s);
        EXPECT_EQ(s, "");
        EXPECT_THROW(file.readnum(x), ERangeError);
        bool b = false;
        EXPECT_THROW(file.readboolean(b), ERangeError);
    }
}

TEST(Ttextfile, SkiptoStartsFromTheFirstLineEachTime)
{
    const TempFolder folder;
    const std::string name = folder.file("sections.txt");
    // The last key is Windows-1252 in the file: it is found by its text, not by its bytes.
    spit(name, "head\r\n[processes]x\r\n[flows]\r\nf1\r\n[processes]\r\np1\r\n[caf\xE9]\r\nc1\r\n");
    for (const bool in_memory : {false, true}) {
        SCOPED_TRACE(in_memory ? "in memory" : "reading");
        Ttextfile file = in_memory ? Ttextfile::createinmemory(name) : Ttextfile::createreader(name);
        std::string s;
        file.skipto("[processes]");
        EXPECT_EQ(file.linecounter(), 5u);
        file.readstring(s);
        EXPECT_EQ(s, "p1");
        // The section lies before the current position, so it is found only because the search
        // goes back to the top.
        file.skipto("[flows]");
        file.readstring(s);
        EXPECT_EQ(s, "f1");
        file.skipto("[caf\xC3\xA9]");
        // The counter restarts with the search: 7 is the line's place in the file, not a running
        // total of lines read.
        EXPECT_EQ(file.linecounter(), 7u);
        file.readstring(s);
        EXPECT_EQ(s, "c1");
        // A key that is not there raises nothing; it leaves the file at its end.
        file.skipto("[absent]");
        EXPECT_TRUE(file.eof());
        file.readstring(s);
        EXPECT_EQ(s, "");
    }
}

TEST(Ttextfile, ReadsLineEndsByteOrderMarkAndWindowsText)
{
    const TempFolder folder;
    const std::string name = folder.file("mixed.txt");
    // Two lines end inside a character: their bytes read as Windows-1252 text.
    const std::string bytes = "\xEF\xBB\xBF" "a\r\nb\nc\xE9\r\nx\ry\n" "\xC3\r\n" "\xE2\x82\n" "z";
    spit(name, bytes);
    // From the file, and from its bytes read elsewhere.
    for (const bool from_bytes : {false, true}) {
        for (const bool in_memory : {false, true}) {
            Ttextfile file = from_bytes  ? Ttextfile::createreaderfrom(name, bytes, in_memory)
                             : in_memory ? Ttextfile::createinmemory(name)
                                         : Ttextfile::createreader(name);
            std::string s;
            // The byte order mark is dropped, and a lone carriage return stays inside its line.
            // Windows-1252 bytes come out as UTF-8: E9 becomes C3 A9, and the cut-off pair E2 82
            // becomes two characters, C3 A2 and E2 80 9A.
            for (const char* expected :
                 {"a", "b", "c\xC3\xA9", "x\ry", "\xC3\x83", "\xC3\xA2" "\xE2\x80\x9A", "z"}) {
                file.readstring(s);
                EXPECT_EQ(s, expected);
            }
        }
    }
    spit(name, "");
    Ttextfile empty = Ttextfile::createinmemory(name);
    EXPECT_FALSE(empty.eof());   // one empty line
    std::string s = "x";
    empty.readstring(s);
    EXPECT_EQ(s, "");
    EXPECT_TRUE(empty.eof());
}

TEST(Ttextfile, WrongModeAndFailedOpenRaiseFileErrors)
{
    const TempFolder folder;
    const std::string name = folder.file("a.txt");
    EXPECT_EQ(message_of<EFileError>([&] { Ttextfile::createreader(folder.file("missing.txt")); }),
              "Unspecified error (2)");
    EXPECT_EQ(message_of<EFileError>([&] { Ttextfile::createinmemory(folder.path.string()); }),
              "Unspecified error (5)");
    // The missing folder is reported when the writer is created, not at the first write or at
    // close.
    EXPECT_EQ(message_of<EFileError>([&] { Ttextfile::createwriter(folder.file("no/such.txt")); }),
              "Unspecified error (2)");
    Ttextfile writer = Ttextfile::createwriter(name);
    std::string s;
    EXPECT_EQ(message_of<EFileError>([&] { writer.readstring(s); }), "Error accessing a file");
    // The refused read has not harmed the writer: it still accepts lines.
    writer.writestring("x");
    writer.close();
    EXPECT_THROW(writer.writestring("y"), EFileError);   // closed
    Ttextfile reader = Ttextfile::createreader(name);
    EXPECT_EQ(message_of<EFileError>([&] { reader.writeint(1); }), "Error accessing a file");
}

// Regression: the old file was emptied at the start of a write, so a failure lost it.
TEST(Ttextfile, FailedWriteLeavesTheOldFileIntact)
{
    const TempFolder folder;
    const std::string name = folder.file("a.lca");
    spit(name, "old\r\n");
    try {
        // Declared inside the try block so that the writer is destroyed, without close, before the
        // checks after the handler run.
        Ttextfile file = Ttextfile::createwriter(name);
        file.writestring("new");
        EXPECT_EQ(slurp(name), "old\r\n");   // untouched while writing
        file.writestring("two\r\nlines");    // would shift every later value
        ADD_FAILURE() << "a line break was written";
    } catch (const EFileError& e) {
        EXPECT_NE(std::string(e.what()).find("line break"), std::string::npos);
    }
    EXPECT_EQ(slurp(name), "old\r\n");
    // Only a.lca is left, so the abandoned write leaves no working file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1);
}

TEST(Ttextfile, BackupOptionsCopyTheIntactOldFile)
{
    const TempFolder folder;
    const std::string name = folder.file("a.lca");
    spit(name, "old\r\n");
    spit(folder.file("Backup of a.lca"), "older\r\n");
    {
        // Both copies must exist as soon as the writer does, before any line is written. The
        // backup replaces the "older" one that was there.
        Ttextfile file = Ttextfile::createwriterwithbackup(name, textfile_backup | textfile_safety_copy);
        EXPECT_EQ(file.safetycopyname(), folder.file("$$$a.lca"));
        EXPECT_EQ(slurp(folder.file("$$$a.lca")), "old\r\n");
        EXPECT_EQ(slurp(folder.file("Backup of a.lca")), "old\r\n");
        EXPECT_EQ(slurp(name), "old\r\n");
        file.writestring("new");
        file.close();
        // The safety copy outlives close and goes only when the writer is destroyed at the end of
        // this block.
        EXPECT_TRUE(fs::exists(folder.file("$$$a.lca")));
    }
    EXPECT_FALSE(fs::exists(folder.file("$$$a.lca")));
    EXPECT_EQ(slurp(name), "new\r\n");
    EXPECT_EQ(slurp(folder.file("Backup of a.lca")), "old\r\n");

    // No old file: no copies, and a stale backup is not passed off as one of this file.
    const std::string fresh = folder.file("b.lca");
    spit(folder.file("Backup of b.lca"), "stale");
    Ttextfile file = Ttextfile::createwriterwithbackup(fresh, textfile_backup | textfile_safety_copy);
    EXPECT_EQ(file.safetycopyname(), "");
    EXPECT_FALSE(fs::exists(folder.file("Backup of b.lca")));
    EXPECT_FALSE(fs::exists(folder.file("$$$b.lca")));
}

// A block repeated past the writer's run size stays whole lines, counted line by line.
TEST(Ttextfile, RepeatedLinesAreWrittenWholeAndCounted)
{
    const TempFolder folder;
    const std::string name = folder.file("repeated.txt");
    // Three lines in 10 bytes, so the 70000 copies come to 700000 bytes and 210000 lines.
    const std::string block = "0\r\n12\r\n1\r\n";
    const std::uint32_t times = 70000;   // more than one run of copies
    {
        Ttextfile file = Ttextfile::createwriter(name);
        file.writeint(5);
        file.writerepeated(block, times);
        file.writerepeated(block, 0);
        EXPECT_EQ(file.linecounter(), 1 + 3 * times);
        // The block must end its last line, or copies would run together. The refused call leaves
        // nothing in the file, as the comparison below shows.
        EXPECT_THROW(file.writerepeated("no line end", 2), EInvalidArgument);
        file.close();
    }
    std::string expected = "5\r\n";
    for (std::uint32_t k = 0; k < times; ++k) expected += block;
    EXPECT_EQ(slurp(name), expected);
}

/*
 * Exercises the text and file helpers on in-memory streams and on real files in a temporary
 * folder. The text tests pin down how line ends and character encoding come out, the file tests
 * what is counted or copied. Failures show up in different ways: counttextlines returns -1,
 * countfiles returns 0, and filecopy raises EFileError, whose message has the same form as the
 * io_error_text results checked last.
 */
#include "toolkit/fileroutines.h"

#include "numerics/errors.h"
#include "tests/toolkit/tempfolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

using testfiles::slurp;
using testfiles::spit;
using testfiles::TempFolder;

// Only the carriage return ends a line, so after "a\r\n" the line feed opens the next result,
// "\nb". The last line ends with the stream.
TEST(readtextline, EndsAtCarriageReturnAndKeepsTheLineFeed)
{
    std::istringstream file("a\r\nb\rc");
    std::string line;
    for (const char* expected : {"a", "\nb", "c"}) {
        readtextline(file, line);
        EXPECT_EQ(line, expected);
    }
}

// Regression: the lines were joined with no separator, so the two lines of a description ran
// together ("steel" "from ore" became "steelfrom ore") and a tag broken over two lines lost
// the blank between its name and its first attribute.
TEST(readremainingtext, JoinsTheRemainingLinesKeepingTheLineBreaksBetweenThem)
{
    struct Case { const char* bytes; const char* text; };
    const Case cases[] = {
        {"first\n<a>\r\n <b>caf\xE9</b>\n</a>\r\n", "<a>\n <b>caf\xC3\xA9</b>\n</a>"},
        {"first\n<d>steel\r\nfrom ore</d>", "<d>steel\nfrom ore</d>"},   // no line end at the end
        {"first\n<e\nid=\"1\"/>\n\n", "<e\nid=\"1\"/>\n"},             // an empty last line stays
        {"first\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::istringstream file(c.bytes);
        std::string line, text = "old";
        // The first line is taken off beforehand, since the helper starts at the stream's current
        // position.
        std::getline(file, line);
        // The first case shows three steps at once: carriage returns go, the byte E9 becomes C3
        // A9, and the final line end is dropped.
        readremainingtext(file, text);
        EXPECT_EQ(text, c.text);
    }
}

// The choice falls per sequence, not per text: in the last case the valid pair C3 A9 is kept while
// the lone E9 further on is converted. A malformed sequence is converted byte by byte, so ED A0 80
// gives three characters, the last one the euro sign for 80.
TEST(file_text_to_utf8, KeepsUtf8AndReadsOtherBytesAsWindows1252)
{
    struct Case { const char* bytes; const char* text; };
    const Case cases[] = {
        {"plain", "plain"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8C\xB1", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8C\xB1"},   // e-acute, euro, 4 bytes
        {"\x80 \x93q\x94", "\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D"},                    // euro and quotes
        {"caf\xE9", "caf\xC3\xA9"},
        {"\xC3", "\xC3\x83"},                                                          // cut-off sequence
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                                              // overlong form
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},                              // a surrogate
        {"\x81", "\xC2\x81"},                                                          // unassigned
        // Long plain runs around them, each byte at another place among eight.
        {"plain text \xE9 more plain text\x80", "plain text \xC3\xA9 more plain text\xE2\x82\xAC"},
        {"0123456\xC3\xA9" "9abcdefgh\xE9", "0123456\xC3\xA9" "9abcdefgh\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(file_text_to_utf8(c.bytes), c.text);
        // The appending form must leave the text already in its target alone.
        std::string appended = "kept ";
        append_file_text_to_utf8(appended, c.bytes);
        EXPECT_EQ(appended, std::string("kept ") + c.text);
    }
}

TEST(counttextlines, CountsALastLineWithoutLineEnd)
{
    const TempFolder folder;
    const fs::path name = folder.path / "lines.txt";
    // Nothing has been written yet, so -1 marks a missing file, distinct from 0 for an empty one.
    EXPECT_EQ(counttextlines(name.string()), -1);
    // A line counts once it is ended or has any bytes: "a\nb" has one line feed and an unfinished
    // rest, giving 2.
    for (const auto& [bytes, lines] : {std::pair<std::string, int>{"", 0}, {"a", 1}, {"a\r\nb\r\n", 2},
                                       {"a\nb", 2}, {"\n\n", 2}}) {
        spit(name, bytes);
        EXPECT_EQ(counttextlines(name.string()), lines) << bytes;
    }
}

TEST(filecopy, CopiesAllBytesOrRaisesForAMissingSource)
{
    const TempFolder folder;
    const fs::path source = folder.path / "a.lca", copy = folder.path / "b.lca";
    std::string bytes(200000, 'x');
    // A zero byte near the start would cut the copy to 7 bytes if the content were handled as a C
    // string.
    bytes[7] = '\0';
    spit(source, bytes);
    filecopy(source.string(), copy.string());
    EXPECT_EQ(slurp(copy), bytes);
    // Known content in the target shows that a failed copy neither empties nor replaces it, which
    // requires the source to be opened first.
    spit(copy, "kept");
    try {
        filecopy((folder.path / "missing").string(), copy.string());
        ADD_FAILURE() << "no error";
    } catch (const EFileError& e) {
        EXPECT_STREQ(e.what(), "Unspecified error (2)");
    }
    EXPECT_EQ(slurp(copy), "kept");
}

TEST(countfiles, MatchesNamesInAnyCaseAndHonoursTheMask)
{
    const TempFolder folder;
    // The leading dot is what makes .hidden.xml count as hidden.
    for (const char* name : {"a.xml", "B.XML", "c.txt", ".hidden.xml"}) spit(folder.path / name, "");
    fs::create_directory(folder.path / "sub.xml");
    const std::string xml = (folder.path / "*.xml").string();
    // With mask 0 only plain files count, here a.xml and B.XML; each flag below adds its kind to
    // them, one more entry at a time.
    EXPECT_EQ(countfiles(xml, 0), 2);
    EXPECT_EQ(countfiles(xml, fileattr_hidden), 3);
    EXPECT_EQ(countfiles(xml, fileattr_hidden | fileattr_directory), 4);
    EXPECT_EQ(countfiles((folder.path / "*.*").string(), fileattr_any), 5);
    EXPECT_EQ(countfiles((folder.path / "?.txt").string(), fileattr_any), 1);
    // A folder that does not exist counts as empty instead of raising.
    EXPECT_EQ(countfiles((folder.path / "none" / "*").string(), fileattr_any), 0);
}

TEST(io_error_text, NamesTheFailureCode)
{
    EXPECT_EQ(io_error_text(100), "Disk read error");
    EXPECT_EQ(io_error_text(101), "Disk write error");
    EXPECT_EQ(io_error_text(102), "File not assigned");
    EXPECT_EQ(io_error_text(103), "File not open");
    EXPECT_EQ(io_error_text(104), "File not open for input");
    EXPECT_EQ(io_error_text(105), "File not open for output");
    // Codes without a text of their own are shown by number. The system's error is translated
    // first, so EACCES appears as 5, not as its errno value.
    EXPECT_EQ(io_error_text(io_result_code(ENOENT)), "Unspecified error (2)");
    EXPECT_EQ(io_error_text(io_result_code(EACCES)), "Unspecified error (5)");
}

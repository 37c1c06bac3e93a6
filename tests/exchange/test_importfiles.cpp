// Where the importers find their files: backslashes of old settings, names in any letter
// case, sorted listings, and the file lists of the files edits.
#include "exchange/importfiles.h"

#include "tests/toolkit/tempfolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(findignorecase, FindsAFixedNameInAnyCaseBehindAStoredBackslash)
{
    testfiles::TempFolder temp;
    fs::create_directories(temp.path / "ETH" / "ein");
    testfiles::spit(temp.path / "ETH" / "ein" / "EINKAT3.XLS", "x");
    // The stored folder mixes the temp path's own separators with backslashes, so the lookup must
    // take both as separators to reach ETH/ein.
    const std::string stored = temp.path.string() + "\\ETH\\ein";
    // A match returns the spelling found on disk, not the one asked for. With no match the asked
    // name comes back under the folder, so the result alone does not prove that a file exists.
    EXPECT_EQ(findignorecase(stored, "Einkat3.xls"), temp.path / "ETH" / "ein" / "EINKAT3.XLS");
    EXPECT_EQ(findignorecase(stored, "Einkat4.xls"), temp.path / "ETH" / "ein" / "Einkat4.xls");
}

TEST(listfiles, TheXmlFilesOfAFolderSortedByName)
{
    testfiles::TempFolder temp;
    for (const char* name : {"b.XML", "a.xml", "c.txt", "A.Xml"}) testfiles::spit(temp.path / name, "");
    // A folder whose name fits the extension must stay out of the list.
    fs::create_directory(temp.path / "d.xml");
    const std::vector<std::string> files = listfiles(temp.path.string(), ".xml");
    // The extension matches in any letter case, while the order goes by byte value: 'A' (0x41)
    // sorts before 'a' (0x61), then 'b'. The two names differing just in case need a file system
    // that keeps them apart.
    EXPECT_EQ(files, (std::vector<std::string>{(temp.path / "A.Xml").string(), (temp.path / "a.xml").string(),
                                               (temp.path / "b.XML").string()}));
    // A missing folder gives an empty list rather than an error.
    EXPECT_TRUE(listfiles((temp.path / "none").string(), ".xml").empty());
}

TEST(parsefilelist, ReadsBackWhatTheEditShowsAndATypedName)
{
    const std::vector<std::string> two{"/data/a b.xml", "/data/c.xml"};
    EXPECT_EQ(filelisttext(two), "\"/data/a b.xml\" \"/data/c.xml\"");
    EXPECT_EQ(parsefilelist(filelisttext(two)), two);
    // A single name is shown without quotes even when it holds a blank, so unquoted text must be
    // read back as one name, not split at blanks.
    EXPECT_EQ(filelisttext({"/data/a b.xml"}), "/data/a b.xml");
    EXPECT_EQ(parsefilelist("  /data/a b.xml "), std::vector<std::string>{"/data/a b.xml"});
    // A quote left open takes the rest of the text as the last name.
    EXPECT_EQ(parsefilelist("\"x.xml\" \"unclosed"), (std::vector<std::string>{"x.xml", "unclosed"}));
    EXPECT_TRUE(parsefilelist("  ").empty());
}

TEST(LineCursor, LinesEndInCrLfLfOrCrAlone)
{
    LineCursor cursor("a\r\nb\nc\rd");
    std::vector<std::string> lines;
    std::string_view line;
    while (cursor.next(line)) lines.emplace_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d"}));
    // A line end closes a line and opens no further one: this is "a" and one empty line, not three
    // lines.
    EXPECT_EQ(countlines("a\r\n\r\n"), 2U);
    EXPECT_EQ(countlines(""), 0U);
}

TEST(LineStream, TakesTheLinesLineCursorTakesWhereverThePiecesEnd)
{
    // Seven lines: a, b, c, d, two empty ones and a tab with e. After d, the first CR ends d, CR
    // LF ends an empty line and the lone LF another.
    const std::string text = "a\r\nb\nc\rd\r\r\n\n\te\r";
    std::vector<std::string> whole;
    LineCursor cursor(text);
    std::string_view line;
    while (cursor.next(line)) whole.emplace_back(line);
    // Steps 1 and 2 part the CR from its LF (step 2 reads "a\r", then "\nb"), which must still
    // count as one line end.
    for (const std::size_t step : {1, 2, 3}) {
        SCOPED_TRACE(step);
        // The closure keeps its position in at between calls, and returning 0 tells the stream
        // that the text is over.
        LineStream lines([&, at = std::size_t{0}](char* into, std::size_t size) mutable {
            const std::size_t n = std::min({step, size, text.size() - at});
            text.copy(into, n, at);
            at += n;
            return n;
        });
        std::vector<std::string> pulled;
        while (lines.next(line)) pulled.emplace_back(line);
        EXPECT_EQ(pulled, whole);
        EXPECT_EQ(lines.linenumber(), cursor.linenumber());
    }
}

TEST(TextFileStream, GivesTheTextReadtextfileGivesAlsoWhereACharacterSpansTwoReads)
{
    testfiles::TempFolder temp;
    // Characters of two, three and four bytes, and cut ones, in a unit of 13 bytes: repeated
    // over more than half a megabyte, every kind meets the end of some read; the file ends in a
    // cut character.
    const std::string unit = "\xC3\xB6\xE2\x82\xAC\xF0\x9F\x98\x80\xE2\x82x\xF6";
    std::string bytes = "\xEF\xBB\xBF";
    // As 13 is prime, reads of a fixed size that is no multiple of 13 end at a shifting place in
    // the unit.
    for (int k = 0; k < 50000; ++k) bytes += unit;
    bytes += "\xE2";
    const std::string file = (temp.path / "t.txt").string();
    testfiles::spit(file, bytes);
    TextFileStream stream;
    ASSERT_TRUE(stream.open(file));
    std::string text;
    char piece[5000];
    while (const std::size_t n = stream.read(piece, sizeof piece)) text.append(piece, n);
    EXPECT_EQ(std::optional<std::string>(text), readtextfile(file));

    TextFileStream folder;
    EXPECT_FALSE(folder.open(temp.path.string()));
}

TEST(TextFileStream, GivesTheTextReadtextfileGivesInPiecesOfEverySize)
{
    testfiles::TempFolder temp;
    // Plain UTF-8 is handed over where it was read: characters of every length cut by the ends of
    // reads, a byte-order mark, and Windows-1252 bytes first met deep in a file.
    std::string valid = "\xEF\xBB\xBF";
    std::string late;
    for (int k = 0; k < 3000; ++k) {
        valid += "ab \xC3\xB6\xE2\x82\xAC\xF0\x9F\x98\x80 ";
        late += "plain text ";
    }
    late += "K\xF6ln \xC3\xB6 and on";
    // In order: marked and unmarked UTF-8, a stray byte after 33000 plain ones, the same with a
    // cut end, a mark alone, a cut mark, a text shorter than a mark, and an empty file.
    const std::string files[] = {valid, valid.substr(3), late, late + "\xE2", "\xEF\xBB\xBF", "\xEF\xBB", "ab", ""};
    for (const std::string& bytes : files) {
        SCOPED_TRACE(bytes.substr(0, 12));
        const std::string file = (temp.path / "t.txt").string();
        testfiles::spit(file, bytes);
        // Sizes 1 to 3 cannot hold a four-byte character, so it must be handed out over several
        // reads, none returning 0 before the end; 100000 exceeds the longest file.
        for (const std::size_t size : {1, 2, 3, 4, 5, 7, 4096, 100000}) {
            SCOPED_TRACE(size);
            TextFileStream stream;
            ASSERT_TRUE(stream.open(file));
            std::string text;
            std::vector<char> piece(size);
            while (const std::size_t n = stream.read(piece.data(), size)) text.append(piece.data(), n);
            EXPECT_EQ(std::optional<std::string>(text), readtextfile(file));
        }
    }
}

TEST(readtextfile, TextThatIsNotUtf8ReadsAsWindows1252)
{
    testfiles::TempFolder temp;
    testfiles::spit(temp.path / "l.txt", "\xEF\xBB\xBFK\xF6ln\t\xE2\x82\xAC");
    // The mark is dropped and the stray F6 becomes C3 B6, but the valid euro sign E2 82 AC stays
    // as it is: the fallback works byte by byte, not on the whole text.
    EXPECT_EQ(readtextfile((temp.path / "l.txt").string()), std::optional<std::string>("K\xC3\xB6ln\t\xE2\x82\xAC"));
    EXPECT_FALSE(readtextfile((temp.path / "none.txt").string()));
    EXPECT_FALSE(readtextfile(temp.path.string()));
}

}  // namespace

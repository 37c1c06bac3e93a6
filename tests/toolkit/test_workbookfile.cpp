#include "toolkit/detail/workbookfile.h"

#include "tests/toolkit/tempfolder.h"
#include "tests/toolkit/zipbytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <xlsxwriter.h>

using testfiles::ZipMember;
using testfiles::zipbytes;

TEST(workbook, KindComesFromTheLeadingBytes)
{
    using workbook::Kind;
    const std::pair<std::string, Kind> cases[] = {
        {std::string("PK\x03\x04rest", 8), Kind::zip},
        {std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), Kind::compound},
        {"<?xml version=\"1.0\"?><Workbook/>", Kind::xml},
        {"\xEF\xBB\xBF \r\n\t<Workbook/>", Kind::xml},
        {"name\tvalue\n", Kind::none},
        {"PK\x05\x06", Kind::none},   // an empty archive holds no workbook
        {"", Kind::none},
    };
    for (const auto& [bytes, kind] : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(workbook::kindof(bytes), kind);
    }
}

TEST(workbook, ArchivesAreScreenedBeforeAnythingIsUnpacked)
{
    // A real .xlsx as libxlsxwriter writes it, with a data descriptor after each member.
    testfiles::TempFolder dir;
    const std::string name = (dir.path / "book.xlsx").string();
    lxw_workbook* book = workbook_new(name.c_str());
    worksheet_write_number(workbook_add_worksheet(book, "Factors"), 0, 0, 1, nullptr);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    const std::string xlsx = testfiles::slurp(name);
    ASSERT_TRUE(workbook::screenarchive(xlsx));
    EXPECT_EQ(workbook::screenarchive(xlsx)->format, workbook::ArchiveFormat::xlsx);
    const std::string factors = testfiles::slurp(KAVLA_TEST_DATA_DIR "/factors.ods");
    const auto ods = workbook::screenarchive(factors);
    ASSERT_TRUE(ods);
    EXPECT_EQ(ods->format, workbook::ArchiveFormat::ods);
    EXPECT_EQ(ods->unpacked, 46u + 373 + 1129);
    EXPECT_FALSE(workbook::screenarchive(testfiles::declaring(factors, 0xF0000000u)));

    const std::string content(400, 'x');
    // 16 MB plus a hundredfold the file's size is the ceiling of all members together (the
    // file's size does not depend on what its headers declare); a member of 20 kB could
    // declare up to 20 MB as far as deflate goes.
    const std::string packed(20000, 'x');
    const std::uint64_t size = zipbytes(testfiles::odsmembers(packed, 1)).size();
    const auto overceiling = static_cast<std::uint32_t>(workbook::unpackedceiling(size) - 46 + 1);   // 46: the mimetype
    struct Case {
        const char* what;
        std::vector<ZipMember> members;
        bool passes;
    };
    const Case cases[] = {
        {"a small .ods", testfiles::odsmembers(content), true},
        {"3 GB declared", testfiles::odsmembers(content, 3000000000u), false},
        {"just over the ceiling", testfiles::odsmembers(packed, overceiling), false},
        {"just under it", testfiles::odsmembers(packed, overceiling - 1), true},
        {"more than deflate can make", testfiles::odsmembers(std::string(10, 'x'), 20000), false},
        {"a stored member whose sizes differ", {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                                                {"content.xml", content, 500}}, false},
        {"a member's own header tells another size",
         {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content, 4000, 8, false}},
         false},
        {"no workbook inside", {{"readme.txt", "hello"}}, false},
        {"another mimetype", {{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", content}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(workbook::screenarchive(zipbytes(c.members)).has_value(), c.passes);
    }

    // Cut anywhere, the directory no longer fits: refused, never read beyond the bytes.
    const std::string whole = zipbytes(testfiles::odsmembers(content));
    for (std::size_t n = 0; n < whole.size(); ++n) EXPECT_FALSE(workbook::screenarchive(whole.substr(0, n))) << n;
}

TEST(workbook, CellsComeBackAsTheChildSentThemOrNotAtAll)
{
    workbook::Book book;
    book.sheets.resize(2);
    book.sheets[0].name = "Factors";
    book.sheets[0].put(0, 0, {false, 0, "CO2"});
    book.sheets[0].put(0, 1, {true, 0.1, {}});
    book.sheets[0].put(3, 6, {false, 0, std::string("far\0right", 9)});
    book.sheets[1].name = "empty";
    const std::string bytes = workbook::encode(book);
    const auto back = workbook::decode(bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->sheets.size(), 2u);
    EXPECT_EQ(back->sheets[0].name, "Factors");
    EXPECT_EQ(back->sheets[0].lastcolumn, 6);
    EXPECT_EQ(back->sheets[0].cells.size(), 3u);
    EXPECT_EQ(back->sheets[0].cells.at(workbook::cellkey(0, 1)).value, 0.1);
    EXPECT_EQ(back->sheets[0].cells.at(workbook::cellkey(3, 6)).text, std::string("far\0right", 9));
    EXPECT_EQ(back->sheets[1].lastcolumn, -1);

    // Every truncation, a trailing byte and counts larger than the bytes can hold are refused.
    for (std::size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(workbook::decode(bytes.substr(0, n))) << n;
    EXPECT_FALSE(workbook::decode(bytes + "x"));
    std::string huge = bytes;
    huge.replace(4, 4, "\xFF\xFF\xFF\x7F");   // two billion sheets
    EXPECT_FALSE(workbook::decode(huge));
    // A cell is a text (0) or a number (1): any other kind would not come back as it was sent.
    std::string kind = bytes;
    // magic, sheets, "Factors", last column, cells; the text cell "CO2"; row and column of 0.1
    const std::size_t second = 4 + 4 + (4 + 7) + 4 + 4 + (4 + 4 + 1 + 4 + 3) + 4 + 4;
    ASSERT_EQ(kind[second], '\x01');
    for (const char other : {'\x02', '\x60', '\xFF'}) {
        kind[second] = other;
        EXPECT_FALSE(workbook::decode(kind)) << int(static_cast<unsigned char>(other));
    }
}

// A merged range gives its first cell's value to the cells it covers up to the sheet's last row and
// column that hold values, never beyond, and no more cells than the budget allows: a range over a
// whole sheet costs what the values span, and ranges made to exhaust memory fail.
TEST(workbook, MergedRangesSpreadWithinTheValuesAndTheBudget)
{
    using workbook::Cell;
    using workbook::cellkey;
    using workbook::Sheet;
    using workbook::spreadmerged;
    Sheet sheet;
    sheet.put(0, 0, Cell{false, 0, "family"});
    sheet.put(2, 3, Cell{true, 7, {}});
    std::uint64_t budget = 100;
    EXPECT_TRUE(spreadmerged(sheet, {{0, 0, 1048575, 16383}, {1, 1, 1, 1}, {5, 5, 9, 9}}, budget));
    EXPECT_EQ(budget, 100U - 11);   // rows 0 to 2, columns 0 to 3, less the first cell
    EXPECT_EQ(sheet.cells.size(), 12U);
    EXPECT_EQ(sheet.cells.at(cellkey(2, 3)).text, "family");
    EXPECT_EQ(sheet.lastcolumn, 3);
    Sheet second;
    second.put(0, 0, Cell{false, 0, "x"});
    second.put(3, 3, Cell{false, 0, "y"});
    std::uint64_t little = 5;
    EXPECT_FALSE(spreadmerged(second, {{0, 0, 3, 3}}, little));
}

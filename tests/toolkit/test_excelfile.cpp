#include "toolkit/excelfile.h"

#include "tests/toolkit/tempfolder.h"
#include "tests/toolkit/zipbytes.h"

#include "numerics/errors.h"
#include "toolkit/atomicfile.h"
#include "toolkit/globals.h"
#include "toolkit/jpegfile.h"
#include "toolkit/scoped.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <xlsxwriter.h>

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {
using testfiles::slurp;

struct TempFolder : testfiles::TempFolder {
    std::string file(const char* name) const { return (path / name).string(); }
};

std::string messageof(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EFileError& e) {
        return e.what();
    }
    return "no EFileError";
}

// The importer's workbook as a spreadsheet program leaves it: a formula with its stored
// result, a used cell far to the right of the others, and an empty sheet.
void writefixture(const std::string& filename)
{
    lxw_workbook* book = workbook_new(filename.c_str());
    lxw_worksheet* factors = workbook_add_worksheet(book, "Factors");
    worksheet_write_string(factors, 0, 0, "CO2 \xE2\x80\x93 fossil", nullptr);
    worksheet_write_number(factors, 0, 1, 1, nullptr);
    worksheet_write_string(factors, 1, 0, "CH4", nullptr);
    worksheet_write_number(factors, 1, 1, 0.1, nullptr);
    worksheet_write_number(factors, 1, 2, 1e-5, nullptr);
    worksheet_write_number(factors, 1, 3, 123456789012345678.0, nullptr);
    worksheet_write_boolean(factors, 2, 0, 1, nullptr);
    worksheet_write_formula_num(factors, 2, 1, "=B1+B2", nullptr, 1.1);
    worksheet_write_string(factors, 4, 6, "far right", nullptr);
    worksheet_write_string(workbook_add_worksheet(book, "Normalisation"), 1, 1, "B2", nullptr);
    workbook_add_worksheet(book, "empty");
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}
}  // namespace

TEST(TExcelFile, ReadsSheetNamesCellsAndRowsOfAWorkbook)
{
    TempFolder dir;
    const std::string name = dir.file("factors.xlsx");
    writefixture(name);
    TExcelFile book(name);
    EXPECT_EQ(book.sheetnames(), (Lines{"Factors", "Normalisation", "empty"}));
    EXPECT_EQ(book.sheet(), 1);

    EXPECT_EQ(book.cell(1, 1), "CO2 \xE2\x80\x93 fossil");
    EXPECT_EQ(book.cell(1, 2), "1");
    EXPECT_EQ(book.cell(2, 2), "0.1");
    EXPECT_EQ(book.cell(2, 3), "1E-5");
    EXPECT_EQ(book.cell(2, 4), "1.23456789012346E17");
    EXPECT_EQ(book.cell(3, 1), "True");
    EXPECT_EQ(book.cell(3, 2), "1.1");   // the stored result, not the formula
    EXPECT_EQ(book.cell(4, 1), "");
    EXPECT_EQ(book.cell(2000000, 20000), "");
    EXPECT_THROW(book.cell(0, 1), ERangeError);

    // the last used column of the whole sheet, not of the row asked for
    EXPECT_EQ(book.lastcolumn(), 7);
    EXPECT_EQ(book.rowtext(1), "\tCO2 \xE2\x80\x93 fossil\t1\t\t\t\t\t");
    EXPECT_EQ(book.rowtext(2), "\tCH4\t0.1\t1E-5\t1.23456789012346E17\t\t\t");

    {
        const ScopedValue comma(DecimalSeparator, ',');
        EXPECT_EQ(book.cell(2, 2), "0,1");
    }

    book.selectsheet("Normalisation");
    EXPECT_EQ(book.sheet(), 2);
    EXPECT_EQ(book.cell(2, 2), "B2");
    book.selectsheet("empty");
    EXPECT_EQ(book.lastcolumn(), 1);
    EXPECT_EQ(book.rowtext(1), "\t");

    // letter case counts, and a failed selection keeps the sheet selected before
    EXPECT_EQ(messageof([&] { book.selectsheet("factors"); }), "Sheet \"factors\" not found");
    EXPECT_EQ(book.sheet(), 3);
}

TEST(TExcelFile, ReadsAnOpenDocumentSpreadsheet)
{
    TExcelFile book(KAVLA_TEST_DATA_DIR "/factors.ods");
    EXPECT_EQ(book.sheetnames(), (Lines{"factors", "Second"}));
    EXPECT_EQ(book.lastcolumn(), 4);
    EXPECT_EQ(book.rowtext(2), "\tCH4\t25.5\t\tnote");
}

TEST(TExcelFile, UnreadableWorkbooksCanNotBeOpened)
{
    TempFolder dir;
    const std::string good = dir.file("good.xlsx");
    writefixture(good);
    const std::string bytes = slurp(good);
    write_file_atomically(dir.file("truncated.xlsx"), bytes.substr(0, bytes.size() / 2));
    write_file_atomically(dir.file("text.xls"), "name\tvalue\n");
    write_file_atomically(dir.file("compound.xls"), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, 'x'));
    write_file_atomically(dir.file("empty.xlsx"), "");
    for (const char* name : {"missing.xlsx", "truncated.xlsx", "text.xls", "compound.xls", "empty.xlsx"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(messageof([&] { TExcelFile book(dir.file(name)); }), "Can not open file");
    }
}

TEST(OutputWorkbook, WritesTextCellsAsTextAndNumbersAsNumbers)
{
    TempFolder dir;
    const std::string name = dir.file("output.xlsx");
    OutputWorkbook workbook;
    workbook.addtextsheet("KAVLA1", {"=SUM(A1)\t2", "", "+cmd|' /C calc'!A0\t-x\t@SUM(1)\t-2,5E1\t", "a\t\tb"}, ',');
    const unsigned char pixel[3] = {255, 0, 0};
    workbook.addpicturesheet("KAVLA2", encodejpeg({pixel, 1, 1, 3}));
    workbook.addtextsheet("KAVLA3", {"x"}, ',');
    workbook.save(name);

    TExcelFile book(name);
    EXPECT_EQ(book.sheetnames(), (Lines{"KAVLA1", "KAVLA2", "KAVLA3"}));
    // a formula would read back as its result, which libxlsxwriter stores as 0
    EXPECT_EQ(book.cell(1, 1), "=SUM(A1)");
    EXPECT_EQ(book.cell(1, 2), "2");
    EXPECT_EQ(book.rowtext(2), "\t\t\t\t");
    EXPECT_EQ(book.rowtext(3), "\t+cmd|' /C calc'!A0\t-x\t@SUM(1)\t-25");
    EXPECT_EQ(book.rowtext(4), "\ta\t\tb\t");
}

// A field stays text where the caller says so (a grid's names) and where it is a name like a
// number, which the spreadsheet would shorten; every other number is a number.
TEST(OutputWorkbook, NamesLikeNumbersAndTheTextFieldsGivenStayText)
{
    TempFolder dir;
    const std::string name = dir.file("output.xlsx");
    OutputWorkbook workbook;
    workbook.addtextsheet("KAVLA1", {"0012\t+5\t-007\t1.50\t0\t-2E1", "1.50\t1.50", "1.50"}, '.', {{}, {true, false}});
    workbook.save(name);
    TExcelFile book(name);
    EXPECT_EQ(book.rowtext(1), "\t0012\t+5\t-007\t1.5\t0\t-20");
    EXPECT_EQ(book.rowtext(2), "\t1.50\t1.5\t\t\t\t");
    EXPECT_EQ(book.rowtext(3), "\t1.5\t\t\t\t\t");
}

TEST(OutputWorkbook, FailedSaveLeavesTheOldFile)
{
    TempFolder dir;
    const std::string name = dir.file("output.xlsx");
    write_file_atomically(name, "old");
    OutputWorkbook toolong;
    toolong.addtextsheet("KAVLA1", {std::string(40000, 'x')}, '.');
    EXPECT_NE(messageof([&] { toolong.save(name); }).find("Could not write the workbook"), std::string::npos);
    OutputWorkbook badname;
    badname.addtextsheet("a/b", {"x"}, '.');
    EXPECT_THROW(badname.save(name), EFileError);
    EXPECT_EQ(slurp(name), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

// Files an adversary could hand the importer: each ends in the message, never in the end of
// the program, a long wait or a huge allocation.
TEST(TExcelFile, HostileFilesEndInCanNotOpenFile)
{
    TempFolder dir;
    using testfiles::zipbytes;
    const std::string spreadsheetxml = "<a xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\">";
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        // the system's library asserts inside its format detection on these nine bytes
        {"ampersands.txt", "<a>&\n;&\n;"},
        // and inside its XML parser on these, which pass for a spreadsheet
        {"aborts.xml", spreadsheetxml + "&\n;&\n;"},
        // the 846 bytes of a good .ods whose headers declare 4 GB for each packed member:
        // refused before anything is unpacked (it cost gigabytes and seconds before)
        {"declares4gb.ods", testfiles::declaring(slurp(KAVLA_TEST_DATA_DIR "/factors.ods"), 0xF0000000u)},
        {"notaworkbook.zip", zipbytes({{"readme.txt", "hello"}})},
        {"html.xls", "<html><body>not a workbook</body></html>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file_atomically(dir.file(c.name), c.bytes);
        EXPECT_EQ(messageof([&] { TExcelFile book(dir.file(c.name)); }), "Can not open file");
    }
}

TEST(TExcelFile, ReadsExcelsXmlSpreadsheet)
{
    TempFolder dir;
    const std::string name = dir.file("factors.xml");
    write_file_atomically(name,
                          "<?xml version=\"1.0\"?>\n"
                          "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
                          " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
                          " <Worksheet ss:Name=\"Factors\"><Table>\n"
                          "  <Row><Cell><Data ss:Type=\"String\">CO2</Data></Cell>"
                          "<Cell><Data ss:Type=\"Number\">1</Data></Cell></Row>\n"
                          "  <Row><Cell><Data ss:Type=\"String\">CH4</Data></Cell>"
                          "<Cell><Data ss:Type=\"Number\">25.5</Data></Cell></Row>\n"
                          " </Table></Worksheet>\n"
                          " <Worksheet ss:Name=\"Second\"><Table/></Worksheet>\n"
                          "</Workbook>\n");
    TExcelFile book(name);
    EXPECT_EQ(book.sheetnames(), (Lines{"Factors", "Second"}));
    EXPECT_EQ(book.rowtext(2), "\tCH4\t25.5");
}

// Regression: text cells written as inline strings (t="inlineStr", the text in <is><t>), as
// several spreadsheet libraries write them, read as empty cells, so a workbook of them gave
// nothing at all.
TEST(TExcelFile, ReadsInlineStrings)
{
    TempFolder dir;
    const std::string name = dir.file("inline.xlsx");
    const std::string sheet =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>CO2 &amp; CH4</t></is></c><c r=\"B1\"><v>1.5</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><r><t>rich </t></r><r><rPr><b/></rPr><t>text</t></r></is></c>"
        "<c r=\"C2\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> kg </t></is></c></row>"
        "</sheetData></worksheet>";
    write_file_atomically(name, testfiles::zipbytes({
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
         "content-types\"><Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package."
         "relationships+xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/><Override PartName=\"/xl/"
         "workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-"
         "officedocument.spreadsheetml.worksheet+xml\"/></Types>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
         "2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
         "2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<workbook xmlns=\"http://schemas.openxmlformats.org/"
         "spreadsheetml/2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<sheets><sheet name=\"Factors\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
         "2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
         "2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", sheet},
    }));
    TExcelFile book(name);
    EXPECT_EQ(book.sheetnames(), (Lines{"Factors"}));
    EXPECT_EQ(book.cell(1, 1), "CO2 & CH4");
    EXPECT_EQ(book.cell(1, 2), "1.5");
    EXPECT_EQ(book.cell(2, 1), "rich text");
    EXPECT_EQ(book.cell(2, 3), " kg ");
    EXPECT_EQ(book.rowtext(2), "\trich text\t\t kg ");
}

// Regression: a merged range's value stood in its first cell alone, so a family header merged over
// its category columns read as one named column and empty ones. The value belongs to every cell the
// range covers, across (A1:C1) and down (A2:A3), in .xlsx, Excel's XML and .ods, which writes the
// covered cells of a range as cells of their own (the two of A1:C1 as one repeated). (libfreexl
// reads no merges of .xls.)
TEST(TExcelFile, AMergedRangesValueIsInEveryCellItCovers)
{
    TempFolder dir;
    const std::string xlsx = dir.file("merged.xlsx");
    {
        lxw_workbook* book = workbook_new(xlsx.c_str());
        lxw_worksheet* sheet = workbook_add_worksheet(book, "Factors");
        worksheet_merge_range(sheet, 0, 0, 0, 2, "family", nullptr);
        worksheet_write_string(sheet, 0, 3, "x", nullptr);
        worksheet_merge_range(sheet, 1, 0, 2, 0, "", nullptr);
        worksheet_write_number(sheet, 1, 0, 5, nullptr);
        worksheet_write_string(sheet, 1, 1, "b", nullptr);
        worksheet_write_string(sheet, 2, 1, "c", nullptr);
        ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    }
    const std::string xml = dir.file("merged.xml");
    write_file_atomically(xml, "<?xml version=\"1.0\"?>\n"
                               "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
                               " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
                               " <Worksheet ss:Name=\"Factors\"><Table>\n"
                               "  <Row><Cell ss:MergeAcross=\"2\"><Data ss:Type=\"String\">family</Data></Cell>"
                               "<Cell ss:Index=\"4\"><Data ss:Type=\"String\">x</Data></Cell></Row>\n"
                               "  <Row><Cell ss:MergeDown=\"1\"><Data ss:Type=\"Number\">5</Data></Cell>"
                               "<Cell><Data ss:Type=\"String\">b</Data></Cell></Row>\n"
                               "  <Row><Cell ss:Index=\"2\"><Data ss:Type=\"String\">c</Data></Cell></Row>\n"
                               " </Table></Worksheet>\n"
                               "</Workbook>\n");
    const std::string ods = dir.file("merged.ods");
    const std::string content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
        "<table:table table:name=\"Factors\"><table:table-row>"
        "<table:table-cell table:number-columns-spanned=\"3\" table:number-rows-spanned=\"1\" "
        "office:value-type=\"string\"><text:p>family</text:p></table:table-cell>"
        "<table:covered-table-cell table:number-columns-repeated=\"2\"/>"
        "<table:table-cell office:value-type=\"string\"><text:p>x</text:p></table:table-cell></table:table-row>"
        "<table:table-row><table:table-cell table:number-rows-spanned=\"2\" office:value-type=\"float\" "
        "office:value=\"5\"><text:p>5</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"string\"><text:p>b</text:p></table:table-cell></table:table-row>"
        "<table:table-row><table:covered-table-cell/>"
        "<table:table-cell office:value-type=\"string\"><text:p>c</text:p></table:table-cell></table:table-row>"
        "</table:table></office:spreadsheet></office:body></office:document-content>";
    write_file_atomically(ods, testfiles::zipbytes(testfiles::odsmembers(content)));
    for (const std::string& name : {xlsx, xml, ods}) {
        SCOPED_TRACE(name);
        TExcelFile book(name);
        EXPECT_EQ(book.rowtext(1), "\tfamily\tfamily\tfamily\tx");
        EXPECT_EQ(book.rowtext(2), "\t5\tb\t\t");
        EXPECT_EQ(book.rowtext(3), "\t5\tc\t\t");
    }
}

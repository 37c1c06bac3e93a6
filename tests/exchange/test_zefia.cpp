// The ZEF-IA readers: the categories text with families, resources negated and a placeholder
// cell, the totals text matched by source number, the same tables as a workbook, and the
// failures that leave the project as it was.
#include "exchange/zefia.h"

#include "calc/results.h"
#include "exchange/importfiles.h"
#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/simplelists.h"
#include "model/status.h"
#include "tests/exchange/exchangefixture.h"
#include "tests/exchange/exportfixture.h"
#include "tests/toolkit/zipbytes.h"
#include "toolkit/excelfile.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <utility>

#include <xlsxwriter.h>

namespace {

using Shown = ScriptedUiServices::Shown;

float at(const Tnummatrix& m, std::uint32_t i, std::uint32_t j)
{
    return i <= m.usedrows && j <= m.usedcolumns ? static_cast<float>(m.getelement(i, j)) : 0.0F;
}

std::vector<std::string> filelines(const std::string& filename)
{
    std::vector<std::string> lines;
    std::string text = testfiles::slurp(filename);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find("\r\n", pos);
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

bool importzef(ExchangeProject& p, const std::string& filename, int format, int tabdata = 0)
{
    p.options.zefia.filename = filename;
    p.options.zefia.format = format;
    p.options.zefia.tabdata = tabdata;
    return p.run(ImportPage::zefia);
}

// What the categories file of the test data gives in an empty project.
void expectcategories()
{
    ASSERT_EQ(categories->count, 3);
    EXPECT_EQ(categories->getname(1), "GWP100");
    EXPECT_EQ(categories->items[0].description, "global warming 100 years");
    EXPECT_EQ(categories->items[0].author, "ZEF, 2002");
    EXPECT_EQ(categories->getunitname(3), "kg 1,4-DB eq");
    ASSERT_EQ(families->count, 2);
    EXPECT_EQ(families->getname(1), "climate");
    EXPECT_TRUE(familydata->categoryselect.getelement(1, 2));
    EXPECT_FALSE(familydata->categoryselect.getelement(1, 3));
    EXPECT_TRUE(familydata->categoryselect.getelement(2, 3));
    ASSERT_EQ(environmentalflows->count, 4);   // the line after the empty one is not read
    EXPECT_EQ(environmentalflows->items[2].name, "crude oil");
    EXPECT_EQ(environmentalflows->items[0].sourceid.number, 17);
    EXPECT_EQ(environmentalflows->items[0].sourceid.kind, 1);
    const Tnummatrix& c = categorydata->cmatrix;
    EXPECT_EQ(at(c, 1, 1), 1.0F);
    EXPECT_EQ(at(c, 2, 2), 72.0F);
    EXPECT_EQ(at(c, 3, 2), 0.0F);    // "n/a"
    EXPECT_EQ(at(c, 3, 3), -2.0F);   // "resources": a resource
    EXPECT_EQ(at(c, 3, 4), -2.0F);   // "Resources" too, in the same compartment
    EXPECT_EQ(environmentalflows->items[3].compartment, environmentalflows->items[2].compartment);
    EXPECT_EQ(c.countnonzero(), 6U);
}

TEST(ImportZEFIATabData, CategoriesWithFamiliesThenTotalsMatchedBySourceNumber)
{
    ExchangeProject p;
    ASSERT_TRUE(importzef(p, exchangedata("zefia-categories.txt"), zefformat::text));
    expectcategories();
    EXPECT_TRUE(status->modified);

    ASSERT_TRUE(importzef(p, exchangedata("zefia-totals.txt"), zefformat::text, 1));
    ASSERT_EQ(totals->count, 2);
    EXPECT_EQ(totals->getname(2), "Europe 2000");
    // Carbon dioxide is found by its source number; crude oil, without code or number, by its name
    // and compartment.
    EXPECT_EQ(environmentalflows->count, 4);
    EXPECT_EQ(at(totaldata->totmatrix, 1, 1), 4.2e13F);
    EXPECT_EQ(at(totaldata->totmatrix, 3, 1), -3.5e12F);
    EXPECT_EQ(at(totaldata->totmatrix, 3, 2), 0.0F);
    EXPECT_EQ(p.namequestions, 0);
}

// Regression: the second row on one flow ended the table at "Non-unique code, compartment and
// unit" (after asking about its name), and every row after it was lost.
TEST(ImportZEFIATabData, ASecondRowOnOneFlowIsRefusedAloneAndTheRestIsRead)
{
    ExchangeProject p;
    const std::string file = p.write("twice.txt",
                                     "\n\n\t\t\t\t\t\t\t\tGWP\n\n\n\n"
                                     "CO2\t124-38-9\t\t\t\t\tair\tkg\t1\n"
                                     "carbon dioxide\t124-38-9\t\t\t\t\tair\tkg\t2\n"
                                     "CH4\t74-82-8\t\t\t\t\tair\tkg\t25\n");
    ASSERT_TRUE(importzef(p, file, zefformat::text));
    EXPECT_TRUE(p.user.texts(Shown::information).empty());
    EXPECT_EQ(p.notes(), std::vector<std::string>{"Non-unique code, compartment and unit: rows refused, an earlier "
                                                  "row of the table gives their flow a value in the same column: 1 "
                                                  "(line 8 carbon dioxide ([E1], as line 7))"});
    EXPECT_EQ(p.namequestions, 0);
    ASSERT_EQ(environmentalflows->count, 2);
    EXPECT_EQ(environmentalflows->items[0].name, "CO2");
    EXPECT_EQ(at(categorydata->cmatrix, 1, 1), 1.0F);
    EXPECT_EQ(at(categorydata->cmatrix, 1, 2), 25.0F);
    EXPECT_EQ(categories->items[0].unit, 1);   // no unit line: "-"
}

TEST(ImportZEFIATabData, AValueThatDoesNotConvertChangesNothing)
{
    ExchangeProject p;
    const std::string file = p.write("bad.txt",
                                     "\n\n\t\t\t\t\t\t\t\tGWP\n\n\n\n"
                                     "CO2\t124-38-9\t\t\t\t\tair\tkg\t1\n"
                                     "CH4\t74-82-8\t\t\t\t\tair\tkg\t2,5\n");
    ASSERT_TRUE(importzef(p, file, zefformat::text));
    EXPECT_EQ(p.user.texts(Shown::error),
              std::vector<std::string>{"'2,5' is not a valid floating point value\nFile: " + file + "\nLine: 8"});
    EXPECT_EQ(categories->count, 0);
    EXPECT_EQ(environmentalflows->count, 0);
    EXPECT_EQ(units->count, 1);
    EXPECT_FALSE(status->modified);
}

// The two test tables as the two sheets of a workbook; numbers become number cells.
std::string writeworkbook(ExchangeProject& p, bool withtotals)
{
    OutputWorkbook workbook;
    std::vector<std::string> factors = filelines(exchangedata("zefia-categories.txt"));
    factors[6] = "carbon dioxide\t124-38-9\t17\t\t\t\tair\tkg\t0.25\t1\t0";   // the source in column 3
    workbook.addtextsheet(zefcategoriessheet, factors, '.');
    if (withtotals) workbook.addtextsheet(zeftotalssheet, filelines(exchangedata("zefia-totals.txt")), '.');
    const std::string file = p.file(withtotals ? "zefia.xlsx" : "factors.xlsx");
    workbook.save(file);
    return file;
}

TEST(ImportZEFIAXLSData, BothSheetsOfAWorkbookWithNumbersInAnySeparator)
{
    ExchangeProject p;
    p.rules.decimalseparator = ',';
    ASSERT_TRUE(importzef(p, writeworkbook(p, true), zefformat::workbook));
    ASSERT_EQ(categories->count, 3);
    EXPECT_EQ(at(categorydata->cmatrix, 1, 1), 0.25F);
    EXPECT_EQ(at(categorydata->cmatrix, 3, 3), -2.0F);
    EXPECT_EQ(environmentalflows->items[0].sourceid.number, 17);
    ASSERT_EQ(totals->count, 2);
    EXPECT_EQ(totals->items[0].description, "world 2000");
    EXPECT_EQ(environmentalflows->count, 4);
    EXPECT_EQ(at(totaldata->totmatrix, 1, 1), 4.2e13F);
    EXPECT_EQ(at(totaldata->totmatrix, 3, 1), -3.5e12F);
    EXPECT_EQ(DecimalSeparator, '.');
    EXPECT_EQ(p.user.texts(Shown::information), std::vector<std::string>{});
}

TEST(ImportZEFIAXLSData, AMissingSheetIsNamedAndSkipped)
{
    ExchangeProject p;
    const std::string file = writeworkbook(p, false);
    ASSERT_TRUE(importzef(p, file, zefformat::workbook));
    EXPECT_EQ(p.user.texts(Shown::information),
              std::vector<std::string>{"Sheet \"normalisation data\" not found\nFile: " + file +
                                       "\nSheet: normalisation data"});
    EXPECT_EQ(categories->count, 3);
    EXPECT_EQ(totals->count, 0);
}

TEST(ImportZEFIAXLSData, AFileThatIsNoWorkbookCannotBeOpened)
{
    ExchangeProject p;
    ASSERT_TRUE(importzef(p, exchangedata("zefia-totals.txt"), zefformat::workbook));
    EXPECT_EQ(p.user.beeps, 1);
    EXPECT_EQ(p.user.texts(Shown::information),
              std::vector<std::string>{"Can not open file\nFile: " + exchangedata("zefia-totals.txt")});
    EXPECT_EQ(environmentalflows->count, 0);
}

// --- a method over the inventory it describes

std::string methoddata(const std::string& name) { return exchangedata("methods/" + name); }

// The coal power system of the test data: electricity made from hard coal, the coal mined with
// electricity, ten elementary flows with their CAS numbers, compartments and units as an
// inventory has them (Lead in g, three flows without a code), and the alternative of 10 kWh.
struct CoalPower : CalculationInstalled, ExchangeProject {
    CoalPower()
    {
        EXPECT_TRUE(importsheet(methoddata("coalpower-processes.txt"), sheetkind::processes, false));
        EXPECT_TRUE(importsheet(methoddata("coalpower-alternatives.txt"), sheetkind::alternatives));
        EXPECT_EQ(environmentalflows->count, 10);
    }

    // 10 kWh in the method's family, normalised by its total set and weighed 0.4, 0.2, 0.3, 0.1:
    // the characterised, normalised and weighted results as numpy gives them for the factors and
    // totals the files mean (s = (10.2040816, 4.0816327) by A = [[1, -0.05], [-0.4, 1]]). Lead
    // has no factor: the method's is per kg, the inventory's Lead in g.
    static void expectresults()
    {
        families->items[0].totalset = 1;
        const float weights[] = {0.4F, 0.2F, 0.3F, 0.1F};
        for (std::uint32_t c = 1; c <= 4; ++c) familydata->weightmatrix.setelement(1, c, weights[c - 1]);
        familydata->currentfamily = 1;
        families->invalidatecalculation();
        results->solve(1);
        ASSERT_EQ(results->solved, 1);
        const double characterised[] = {11.20178571, 0.02018367347, 0.0175722449, 0.0557877551};
        const double normalised[] = {2.046735924e-13, 1.024551953e-13, 1.532605786e-14, 9.25170068e-13};
        for (std::uint32_t c = 1; c <= 4; ++c) {
            SCOPED_TRACE(categories->getname(static_cast<std::int32_t>(c)));
            EXPECT_NEAR(results->characterised.getelement(c), characterised[c - 1], 1e-6 * characterised[c - 1]);
            EXPECT_NEAR(results->normalised.getelement(c), normalised[c - 1], 1e-6 * normalised[c - 1]);
        }
        EXPECT_NEAR(results->weightedindex, 1.994753002e-13, 1e-6 * 1.994753002e-13);
    }
};

const std::string refusedline = "Non-unique code, compartment and unit: rows refused, an earlier row of the table "
                                "gives their flow a value in the same column: ";
const std::string missedline = "Flows added for the values of a method beside a flow of the same name and "
                               "compartment that the project holds, which the values do not reach: its unit, region or "
                               "code differs: ";

// Regression: rows without a code (Particulates, hard coal) became flows of their own, hard coal
// under "Resources" a second compartment and no resource; the second sulphur dioxide row ended
// the table, so Lead, Mercury and both codeless rows were never read; and Lead per kg said nothing
// of the inventory's Lead in g it missed. Each fault changed the results without a word.
TEST(ImportZEFIATabData, AMethodLandsOnTheFlowsOfTheInventoryItDescribes)
{
    CoalPower p;
    ASSERT_TRUE(importzef(p, methoddata("method-factors.txt"), zefformat::text));
    EXPECT_EQ(p.namequestions, 0);
    EXPECT_EQ(p.notes(), (std::vector<std::string>{refusedline + "1 (line 12 Sulphur dioxide ([E4], as line 10))",
                                                   missedline + "1 ([E11] Lead (in kg) beside [E6] (in g))"}));
    ASSERT_EQ(categories->count, 4);
    ASSERT_EQ(environmentalflows->count, 11);
    EXPECT_EQ(compartments->count, 3);   // "-", air, resources
    const Tnummatrix& c = categorydata->cmatrix;
    EXPECT_EQ(at(c, 2, 4), 1.2F);        // the first sulphur dioxide row's
    EXPECT_EQ(at(c, 3, 8), 0.82F);       // Particulates, by name and compartment
    EXPECT_EQ(at(c, 4, 9), -0.0134F);    // hard coal under "Resources": a resource
    EXPECT_EQ(at(c, 3, 6), 0.0F);        // Lead in g
    EXPECT_EQ(at(c, 3, 11), 467.0F);     // the method's Lead per kg
    EXPECT_EQ(c.countnonzero(), 11U);

    ASSERT_TRUE(importzef(p, methoddata("method-normalisation.txt"), zefformat::text, 1));
    EXPECT_EQ(p.notes(), std::vector<std::string>{refusedline + "1 (line 11 Sulphur dioxide ([E4], as line 10))"});
    EXPECT_EQ(environmentalflows->count, 11);
    EXPECT_EQ(at(totaldata->totmatrix, 4, 1), 1.1e11F);
    EXPECT_EQ(at(totaldata->totmatrix, 8, 1), 4e10F);
    EXPECT_EQ(at(totaldata->totmatrix, 9, 1), -4.5e12F);
    EXPECT_EQ(at(totaldata->totmatrix, 11, 1), 2e9F);
    EXPECT_EQ(totaldata->totmatrix.countnonzero(), 9U);
    CoalPower::expectresults();

    // Read again, the method adds no flow, and the report says that its family holds each of its
    // categories twice now, and that its factors still miss the inventory's Lead in g.
    ASSERT_TRUE(importzef(p, methoddata("method-factors.txt"), zefformat::text));
    EXPECT_EQ(environmentalflows->count, 11);
    ASSERT_EQ(categories->count, 8);
    EXPECT_EQ(p.notes(), (std::vector<std::string>{
                             "Categories a family now holds twice under one name (the method read again?), so that "
                             "its weighting counts both: 4 ([F1] baseline: [C5] GWP100 beside [C1]; [F1] baseline: "
                             "[C6] AP beside [C2]; [F1] baseline: [C7] HTP beside [C3]; [F1] baseline: [C8] ADP "
                             "beside [C4])",
                             refusedline + "1 (line 12 Sulphur dioxide ([E4], as line 10))",
                             "Flows beside a flow of the same name and compartment that carries the factors of a "
                             "method, which the factors do not reach: its unit, region or code differs: 1 ([E6] Lead "
                             "(in g) beside [E11] (in kg))"}));
}

// Regression: a row found by its source number met that flow whatever its unit or compartment, so
// that a factor per kg landed on a flow in g unconverted. A number now meets a flow of its unit and
// compartment only.
TEST(ImportZEFIATabData, ASourceNumberMeetsAFlowOfItsUnitAndCompartmentOnly)
{
    ExchangeProject p;
    ASSERT_TRUE(importzef(p, p.write("totals.txt", "\n\n\n\t\t\t\t\t\t\t\tworld\n\n\n"
                                                    "Lead\t7439-92-1\t\t25\t\t\tair\tg\t2e12\n"),
                          zefformat::text, 1));
    ASSERT_EQ(environmentalflows->count, 1);
    ASSERT_TRUE(importzef(p, p.write("factors.txt", "\n\n\t\t\t\t\t\t\t\tHTP\n\n\n\n"
                                                     "Lead\t7439-92-1\t\t25\t\t\tair\tkg\t467\n"
                                                     "Lead\t\t\t25\t\t\twater\tg\t2\n"
                                                     "Lead, ion\t\t\t25\t\t\tair\tg\t3\n"),
                          zefformat::text));
    EXPECT_EQ(p.namequestions, 1);   // Lead, ion: the number in g in air, under another name
    ASSERT_EQ(environmentalflows->count, 3);
    EXPECT_EQ(units->getname(environmentalflows->items[1].unit), "kg");
    EXPECT_EQ(compartments->getname(environmentalflows->items[2].compartment), "water");
    EXPECT_EQ(at(categorydata->cmatrix, 1, 1), 3.0F);
    EXPECT_EQ(at(categorydata->cmatrix, 1, 2), 467.0F);
    EXPECT_EQ(at(categorydata->cmatrix, 1, 3), 2.0F);
    EXPECT_EQ(p.notes(), std::vector<std::string>{missedline + "1 ([E2] Lead (in kg) beside [E1] (in g))"});
}

// A workbook whose every text cell is an inline string (t="inlineStr"), as several spreadsheet
// libraries write them; a cell that reads as a number is a number cell.
std::string inlineworkbook(const std::vector<std::pair<std::string, std::vector<std::string>>>& sheets)
{
    const auto escaped = [](const std::string& text) {
        std::string out;
        for (const char c : text) {
            if (c == '&') out += "&amp;";
            else if (c == '<') out += "&lt;";
            else if (c == '>') out += "&gt;";
            else out += c;
        }
        return out;
    };
    const auto column = [](std::size_t k) {
        std::string letters;
        for (++k; k > 0; k = (k - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (k - 1) % 26));
        return letters;
    };
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const std::string rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::string types = head + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                               "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package."
                               "relationships+xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                               "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd."
                               "openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    std::string book = head + "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                              "xmlns:r=\"" + rels + "\"><sheets>";
    std::string bookrels = head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                  "relationships\">";
    std::vector<testfiles::ZipMember> members;
    for (std::size_t k = 1; k <= sheets.size(); ++k) {
        const std::string n = std::to_string(k);
        types += "<Override PartName=\"/xl/worksheets/sheet" + n + ".xml\" ContentType=\"application/vnd."
                 "openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        book += "<sheet name=\"" + sheets[k - 1].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        bookrels += "<Relationship Id=\"rId" + n + "\" Type=\"" + rels + "/worksheet\" Target=\"worksheets/sheet" + n +
                    ".xml\"/>";
        std::string xml = head + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                 "<sheetData>";
        const std::vector<std::string>& lines = sheets[k - 1].second;
        for (std::size_t r = 0; r < lines.size(); ++r) {
            const TabCells cells(lines[r]);
            std::string row;
            for (std::size_t c = 1; c <= cells.size(); ++c) {
                const std::string text(cells[c]);
                if (text.empty()) continue;
                const std::string at = column(c - 1) + std::to_string(r + 1);
                double x = 0;
                const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), x);
                if (error == std::errc() && end == text.data() + text.size())
                    row += "<c r=\"" + at + "\"><v>" + text + "</v></c>";
                else
                    row += "<c r=\"" + at + "\" t=\"inlineStr\"><is><t>" + escaped(text) + "</t></is></c>";
            }
            if (!row.empty()) xml += "<row r=\"" + std::to_string(r + 1) + "\">" + row + "</row>";
        }
        members.push_back({"xl/worksheets/sheet" + n + ".xml", xml + "</sheetData></worksheet>"});
    }
    members.insert(members.begin(),
                   {{"[Content_Types].xml", types + "</Types>"},
                    {"_rels/.rels", head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                           "relationships\"><Relationship Id=\"rId1\" Type=\"" + rels +
                                        "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
                     {"xl/workbook.xml", book + "</sheets></workbook>"},
                     {"xl/_rels/workbook.xml.rels", bookrels + "</Relationships>"}});
    return testfiles::zipbytes(members);
}

// Regression: a workbook of inline strings imported nothing and said "no items added or removed".
// Its two sheets, the tables of the text files (the source number in column 3), give what the
// text files give.
TEST(ImportZEFIAXLSData, AWorkbookOfInlineStringsIsReadWhole)
{
    CoalPower p;
    const std::string file =
        p.write("method.xlsx", inlineworkbook({{zefcategoriessheet, filelines(methoddata("method-factors.txt"))},
                                               {zeftotalssheet, filelines(methoddata("method-normalisation.txt"))}}));
    ASSERT_TRUE(importzef(p, file, zefformat::workbook));
    EXPECT_TRUE(p.user.texts(Shown::information).empty());
    ASSERT_EQ(categories->count, 4);
    EXPECT_EQ(categories->getname(4), "ADP");
    EXPECT_EQ(categories->getunitname(3), "kg 1,4-DB eq");
    EXPECT_EQ(families->getname(1), "baseline");
    ASSERT_EQ(totals->count, 1);
    EXPECT_EQ(environmentalflows->count, 11);
    EXPECT_EQ(p.notes(), (std::vector<std::string>{refusedline + "2 (row 12 Sulphur dioxide ([E4], as row 10); row 11 "
                                                                 "Sulphur dioxide ([E4], as row 10))",
                                                   missedline + "1 ([E11] Lead (in kg) beside [E6] (in g))"}));
    CoalPower::expectresults();
}

// Regression: a family header laid out as published tables lay it, one merged cell over the
// category columns, put the categories under the merge's later cells into a family with an empty
// name ("2 families added"), which changed the single score without a word. The merge's value
// belongs to every cell it covers: one family of four, and the single score of the same table
// read as text.
TEST(ImportZEFIAXLSData, AFamilyHeaderMergedOverItsCategoriesNamesTheFamilyOfEach)
{
    CoalPower p;
    const std::string file = p.file("merged.xlsx");
    lxw_workbook* book = workbook_new(file.c_str());
    for (const auto& [sheet, name] : {std::pair{zefcategoriessheet, "method-factors.txt"},
                                      std::pair{zeftotalssheet, "method-normalisation.txt"}}) {
        lxw_worksheet* worksheet = workbook_add_worksheet(book, sheet);
        const std::vector<std::string> lines = filelines(methoddata(name));
        const bool factors = std::string(sheet) == zefcategoriessheet;
        for (std::size_t r = 0; r < lines.size(); ++r) {
            const TabCells cells(lines[r]);
            for (std::size_t c = 1; c <= cells.size(); ++c) {
                const std::string text(cells[c]);
                if (text.empty() || (factors && r == 1 && c >= 9)) continue;   // the family row: merged below
                double x = 0;
                const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), x);
                const auto row = static_cast<lxw_row_t>(r);
                const auto column = static_cast<lxw_col_t>(c - 1);
                if (error == std::errc() && end == text.data() + text.size())
                    worksheet_write_number(worksheet, row, column, x, nullptr);
                else
                    worksheet_write_string(worksheet, row, column, text.c_str(), nullptr);
            }
        }
        if (factors) {
            ASSERT_EQ(worksheet_merge_range(worksheet, 1, 8, 1, 11, "baseline", nullptr), LXW_NO_ERROR);
        }
    }
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    ASSERT_TRUE(importzef(p, file, zefformat::workbook));
    ASSERT_EQ(categories->count, 4);
    ASSERT_EQ(families->count, 1);
    EXPECT_EQ(families->getname(1), "baseline");
    for (std::uint32_t c = 1; c <= 4; ++c) EXPECT_TRUE(familydata->categoryselect.getelement(1, c)) << c;
    CoalPower::expectresults();
}

// The sheets as an OpenDocument spreadsheet (.ods) of stored members, each line a row and each tab
// a cell, a number where the text is one. A merged range (rows and columns from 0, first to last)
// is written as the format writes it: its first cell spans it, each other cell is a covered one.
struct OdsMerge {
    std::size_t sheet, firstrow, firstcolumn, lastrow, lastcolumn;
};
std::string odsworkbook(const std::vector<std::pair<std::string, std::vector<std::string>>>& sheets,
                        const std::vector<OdsMerge>& merges)
{
    const auto escaped = [](const std::string& text) {
        std::string out;
        for (const char c : text) {
            if (c == '&') out += "&amp;";
            else if (c == '<') out += "&lt;";
            else if (c == '>') out += "&gt;";
            else if (c == '"') out += "&quot;";
            else out += c;
        }
        return out;
    };
    std::string content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
                          "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                          "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                          "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
                          "<office:body><office:spreadsheet>";
    for (std::size_t k = 0; k < sheets.size(); ++k) {
        content += "<table:table table:name=\"" + escaped(sheets[k].first) + "\">";
        const std::vector<std::string>& lines = sheets[k].second;
        for (std::size_t r = 0; r < lines.size(); ++r) {
            const TabCells cells(lines[r]);
            content += "<table:table-row>";
            for (std::size_t c = 0; c < cells.size(); ++c) {
                const OdsMerge* merge = nullptr;
                bool covered = false;
                for (const OdsMerge& m : merges)
                    if (m.sheet == k && r >= m.firstrow && r <= m.lastrow && c >= m.firstcolumn && c <= m.lastcolumn) {
                        if (r == m.firstrow && c == m.firstcolumn)
                            merge = &m;
                        else
                            covered = true;
                    }
                if (covered) {
                    content += "<table:covered-table-cell/>";
                    continue;
                }
                std::string spans;
                if (merge != nullptr)
                    spans = " table:number-columns-spanned=\"" + std::to_string(merge->lastcolumn - merge->firstcolumn + 1) +
                            "\" table:number-rows-spanned=\"" + std::to_string(merge->lastrow - merge->firstrow + 1) + "\"";
                const std::string text(cells[c + 1]);
                double x = 0;
                const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), x);
                if (text.empty())
                    content += "<table:table-cell" + spans + "/>";
                else if (error == std::errc() && end == text.data() + text.size())
                    content += "<table:table-cell" + spans + " office:value-type=\"float\" office:value=\"" + text +
                               "\"><text:p>" + text + "</text:p></table:table-cell>";
                else
                    content += "<table:table-cell" + spans + " office:value-type=\"string\"><text:p>" + escaped(text) +
                               "</text:p></table:table-cell>";
            }
            content += "</table:table-row>";
        }
        content += "</table:table>";
    }
    content += "</office:spreadsheet></office:body></office:document-content>";
    const std::string manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest "
        "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\"><manifest:file-entry "
        "manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/></manifest:manifest>";
    return testfiles::zipbytes({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                                {"META-INF/manifest.xml", manifest},
                                {"content.xml", content}});
}

// Regression: the same table saved as .ods, whose format records a family header merged over the
// first three categories as a first cell spanning three columns and two covered cells, put the
// second and third categories into a family with an empty name, and lost the fourth's family cell
// after the covered ones, so that the fourth joined them ("2 families added"): the single score
// counted the first category alone. The merge's value belongs to every cell it covers, and the
// cells after it keep their places, as in the .xlsx.
TEST(ImportZEFIAXLSData, AFamilyHeaderMergedInAnOdsWorkbookNamesTheFamilyOfEach)
{
    CoalPower p;
    std::vector<std::string> factors = filelines(methoddata("method-factors.txt"));
    factors[1] = "\t\t\t\t\t\t\t\tbaseline\t\t\tbaseline";   // I2:K2 merged below, L2 a cell of its own
    const std::string file = p.write(
        "merged.ods", odsworkbook({{zefcategoriessheet, factors},
                                   {zeftotalssheet, filelines(methoddata("method-normalisation.txt"))}},
                                  {{0, 1, 8, 1, 10}}));
    ASSERT_TRUE(importzef(p, file, zefformat::workbook));
    ASSERT_EQ(categories->count, 4);
    ASSERT_EQ(families->count, 1);
    EXPECT_EQ(families->getname(1), "baseline");
    for (std::uint32_t c = 1; c <= 4; ++c) EXPECT_TRUE(familydata->categoryselect.getelement(1, c)) << c;
    CoalPower::expectresults();
}

// Regression: read after an inventory that has CO2 without a region and CO2 located DE, a method's
// factor reached the first and said nothing of the second, which it misses (GWP 2 where the flows
// mean 5). The DE flow is named, as it is where the method comes first.
TEST(ImportZEFIATabData, AFlowLocatedApartFromTheFactorsIsNamed)
{
    ExchangeProject p;
    p.rules.ignoreregions = false;
    ASSERT_TRUE(p.importsheet(p.write("inventory.txt", "\t\t\t\tplant\r\n\r\n"
                                                       "electricity\tEL\tenergy\tkWh\t1\r\n\r\n"
                                                       "Carbon dioxide, fossil\t124-38-9\tair\tkg\t2\r\n"
                                                       "Carbon dioxide, fossil[DE]\t124-38-9\tair\tkg\t3\r\n"),
                              sheetkind::processes, false));
    ASSERT_EQ(environmentalflows->count, 2);
    p.options.tab.append = true;
    ASSERT_TRUE(importzef(p, p.write("factors.txt", "\n\n\t\t\t\t\t\t\t\tGWP\n\n\n\t\t\t\t\t\t\t\tkg CO2-eq\n"
                                                     "Carbon dioxide, fossil\t124-38-9\t\t\t\t\tair\tkg\t1\n"),
                          zefformat::text));
    EXPECT_EQ(environmentalflows->count, 2);
    EXPECT_EQ(at(categorydata->cmatrix, 1, 1), 1.0F);
    EXPECT_EQ(p.notes(), std::vector<std::string>{"Flows beside a flow of the same name and compartment that carries "
                                                  "the factors of a method, which the factors do not reach: its unit, "
                                                  "region or code differs: 1 ([E2] Carbon dioxide, fossil (region DE) "
                                                  "beside [E1] (no region))"});
}

// A family header merged over its categories in a workbook whose merges are not read (.xls) leaves
// the family cells after the first empty: the categories go to a family without a name, as the
// format says, and the report names them. Read here from text, whose cells are the same.
TEST(ImportZEFIATabData, EmptyFamilyCellsBesideANamedOneAreNamedInTheReport)
{
    ExchangeProject p;
    std::vector<std::string> lines = filelines(methoddata("method-factors.txt"));
    lines[1] = "\t\t\t\t\t\t\t\tbaseline\t\t\t";
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    ASSERT_TRUE(importzef(p, p.write("factors.txt", text), zefformat::text));
    EXPECT_EQ(families->count, 2);
    const std::vector<std::string> notes = p.notes();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.front(), "Categories whose family cell is empty beside one that names a family, put into a family "
                             "without a name (a family header merged over several columns?): 3 ([C2] AP; [C3] HTP; "
                             "[C4] ADP)");
}

// A workbook of which nothing is read says why, sheet by sheet.
TEST(ImportZEFIAXLSData, ATableOfWhichNothingIsReadIsNamedWithWhy)
{
    ExchangeProject p;
    // The names in the row of the units, where row 3 holds headings only.
    const std::vector<std::string> factors{"characterisation factors", "", "name\tCAS", "", "",
                                           "\t\t\t\t\t\t\t\tGWP100", "CO2\t124-38-9\t\t\t\t\tair\tkg\t1"};
    std::vector<std::string> normalisation = filelines(methoddata("method-normalisation.txt"));
    normalisation.insert(normalisation.begin() + 6, "");   // the flows from row 8
    const std::string file =
        p.write("shifted.xlsx", inlineworkbook({{zefcategoriessheet, factors}, {zeftotalssheet, normalisation}}));
    ASSERT_TRUE(importzef(p, file, zefformat::workbook));
    EXPECT_EQ(p.notes(), (std::vector<std::string>{
                             "Nothing read of shifted.xlsx, sheet \"characterisation factors\": row 3 names no "
                             "category from column 9 (I3) on",
                             "Nothing read of shifted.xlsx, sheet \"normalisation data\": no flow, the first cell of "
                             "row 7 (A7) is empty"}));
    EXPECT_EQ(categories->count, 0);
    EXPECT_EQ(totals->count, 1);
    EXPECT_EQ(environmentalflows->count, 0);
}

}  // namespace

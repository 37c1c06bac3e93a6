// The ZEF-IA readers: the categories text with families, resources negated and a placeholder
// cell, the totals text matched by source number, the same tables as a workbook, and the
// failures that leave the project as it was.
#include "exchange/zefia.h"

#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/simplelists.h"
#include "model/status.h"
#include "tests/exchange/exchangefixture.h"
#include "toolkit/excelfile.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(at(c, 3, 4), 2.0F);    // "Resources" is not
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
    // Carbon dioxide is found by its source number; crude oil, without code or number, is not.
    EXPECT_EQ(environmentalflows->count, 5);
    EXPECT_EQ(at(totaldata->totmatrix, 1, 1), 4.2e13F);
    EXPECT_EQ(at(totaldata->totmatrix, 5, 1), -3.5e12F);
    EXPECT_EQ(at(totaldata->totmatrix, 5, 2), 0.0F);
    EXPECT_EQ(p.namequestions, 0);
}

TEST(ImportZEFIATabData, TwoRowsOnOneFlowEndTheTable)
{
    ExchangeProject p;
    const std::string file = p.write("twice.txt",
                                     "\n\n\t\t\t\t\t\t\t\tGWP\n\n\n\n"
                                     "CO2\t124-38-9\t\t\t\t\tair\tkg\t1\n"
                                     "carbon dioxide\t124-38-9\t\t\t\t\tair\tkg\t2\n"
                                     "CH4\t74-82-8\t\t\t\t\tair\tkg\t25\n");
    ASSERT_TRUE(importzef(p, file, zefformat::text));
    EXPECT_EQ(p.user.texts(Shown::information),
              std::vector<std::string>{"Non-unique code, compartment and unit: carbon dioxide"});
    EXPECT_EQ(p.namequestions, 1);
    EXPECT_EQ(environmentalflows->count, 1);
    EXPECT_EQ(at(categorydata->cmatrix, 1, 1), 1.0F);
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
    EXPECT_EQ(environmentalflows->count, 5);
    EXPECT_EQ(at(totaldata->totmatrix, 1, 1), 4.2e13F);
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

}  // namespace

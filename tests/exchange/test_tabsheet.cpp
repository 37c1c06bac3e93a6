// The tab-delimited sheet: the five sample sheets into an empty project, the processes sheet
// appended again with matching, the rows of each kind, and broken sheets that leave the
// project as it was.
#include "exchange/tabsheet.h"

#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/projectwriter.h"
#include "model/simplelists.h"
#include "model/status.h"
#include "tests/exchange/exchangefixture.h"
#include "toolkit/griddata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace {

using Shown = ScriptedUiServices::Shown;

float at(const Tnummatrix& m, std::uint32_t i, std::uint32_t j)
{
    return i <= m.usedrows && j <= m.usedcolumns ? static_cast<float>(m.getelement(i, j)) : 0.0F;
}

std::string sample(int kind)
{
    static const char* names[] = {"alternatives", "processes", "categories", "totals", "industries"};
    return exchangedata(std::string("sample-") + names[kind] + ".txt");
}

TEST(samplesheet, TheSampleWindowShowsTheSampleFiles)
{
    for (int kind = 0; kind <= 4; ++kind) {
        SCOPED_TRACE(kind);
        std::string text;
        for (const std::string& line : samplesheetlines(kind)) text += line + "\r\n";
        EXPECT_EQ(text, testfiles::slurp(sample(kind)));
        const GridData grid = samplesheet(kind);
        EXPECT_EQ(grid.FixedRows, 0);
        EXPECT_EQ(grid.FixedCols, 0);
    }
    EXPECT_EQ(samplesheet(sheetkind::processes).ColCount(), 7);
    EXPECT_EQ(samplesheet(sheetkind::processes).RowCount(), 7);
    EXPECT_EQ(samplesheet(sheetkind::totals).ColCount(), 6);
    EXPECT_EQ(samplesheet(sheetkind::industries).RowCount(), 8);
}

TEST(ImportTabDelimitedData, TheProcessesSampleIntoAnEmptyProjectAndAgainWithMatching)
{
    ExchangeProject p;
    p.options.tab.author = "J. Doe";
    ASSERT_TRUE(p.importsheet(sample(sheetkind::processes), sheetkind::processes, false));
    ASSERT_EQ(processes->count, 3);
    EXPECT_EQ(processes->getname(2), "electricity generation");
    EXPECT_EQ(processes->items[0].author, "J. Doe");
    EXPECT_EQ(processes->items[0].unit, 0);
    ASSERT_EQ(economicflows->count, 2);
    ASSERT_EQ(environmentalflows->count, 2);
    EXPECT_EQ(economicflows->items[1].code, "23-de/x");
    EXPECT_EQ(klasses->getname(economicflows->items[0].klass), "energy");
    EXPECT_EQ(units->getname(environmentalflows->items[1].unit), "tonne");
    EXPECT_EQ(compartments->getname(environmentalflows->items[0].compartment), "to air");
    const Tnummatrix& t = processdata->tmatrix;
    const Tnummatrix& b = processdata->imatrix;
    EXPECT_EQ(at(t, 1, 1), -213.0F);
    EXPECT_EQ(at(t, 1, 2), 1000.0F);
    EXPECT_EQ(at(t, 1, 3), -48.3F);
    EXPECT_EQ(at(t, 2, 1), 1e6F);
    EXPECT_EQ(at(t, 2, 2), 0.0F);
    EXPECT_EQ(at(t, 2, 3), -5.3F);
    EXPECT_EQ(t.countnonzero(), 5U);
    EXPECT_EQ(at(b, 1, 1), 12.0F);
    EXPECT_EQ(at(b, 1, 2), 17000.0F);
    EXPECT_EQ(at(b, 2, 2), -2300.0F);
    EXPECT_EQ(b.countnonzero(), 3U);
    EXPECT_EQ(p.user.texts(Shown::text), std::vector<std::string>{"Changes in data"});
    EXPECT_TRUE(status->modified);

    // Again, appended with matching: the flows with codes are found by them, iron ore, which
    // has none, by its name and compartment.
    ASSERT_TRUE(p.importsheet(sample(sheetkind::processes), sheetkind::processes, true));
    EXPECT_EQ(processes->count, 6);
    EXPECT_EQ(economicflows->count, 2);
    EXPECT_EQ(environmentalflows->count, 2);
    EXPECT_EQ(at(t, 1, 1), -213.0F);
    EXPECT_EQ(at(t, 2, 1), 1e6F);
    EXPECT_EQ(at(t, 1, 4), -213.0F);
    EXPECT_EQ(at(t, 2, 6), -5.3F);
    EXPECT_EQ(at(b, 2, 2), -2300.0F);
    EXPECT_EQ(at(b, 2, 5), -2300.0F);
    EXPECT_EQ(t.countnonzero(), 10U);
    EXPECT_EQ(b.countnonzero(), 6U);
    EXPECT_EQ(p.namequestions, 0);
    EXPECT_EQ(p.user.shown.back().lines, std::vector<std::string>{"3 processes added"});
}

// The processes, categories and totals samples read one after another: the factors and totals
// sit on the flows the processes emit. Iron ore has no code and the totals' CO2 no unit.
TEST(ImportTabDelimitedData, TheSamplesReadInTurnMeetOnTheirFlows)
{
    ExchangeProject p;
    ASSERT_TRUE(p.importsheet(sample(sheetkind::processes), sheetkind::processes, false));
    ASSERT_TRUE(p.importsheet(sample(sheetkind::categories), sheetkind::categories, true));
    ASSERT_TRUE(p.importsheet(sample(sheetkind::totals), sheetkind::totals, true));
    EXPECT_EQ(p.namequestions, 0);
    ASSERT_EQ(environmentalflows->count, 3);   // CO2, iron ore and the categories' Hg
    EXPECT_EQ(environmentalflows->items[0].name, "CO2");
    EXPECT_EQ(units->getname(environmentalflows->items[0].unit), "kg");   // kept: the totals gave none
    EXPECT_EQ(environmentalflows->items[1].name, "iron ore");
    EXPECT_EQ(environmentalflows->items[2].name, "Hg");
    EXPECT_TRUE(p.notes().empty());

    // A category's score of a process's own emissions: the sum over flows of factor times amount.
    const auto score = [](std::uint32_t c, std::uint32_t process) {
        double sum = 0;
        for (std::uint32_t g = 1; g <= 3; ++g)
            sum += double(at(categorydata->cmatrix, c, g)) * at(processdata->imatrix, g, process);
        return sum;
    };
    EXPECT_EQ(score(3, 2), 345000.0);   // resource scarcity of electricity generation: -150 x -2300
    EXPECT_EQ(score(1, 1), 12.0);       // global warming of steel production: 1 x 12 kg CO2
    EXPECT_EQ(score(1, 2), 17000.0);
    EXPECT_EQ(at(totaldata->totmatrix, 1, 1), 1e15F);   // CO2
    EXPECT_EQ(at(totaldata->totmatrix, 1, 2), 2e14F);
    EXPECT_EQ(at(totaldata->totmatrix, 2, 1), -1e7F);   // iron ore
    EXPECT_EQ(at(totaldata->totmatrix, 3, 2), 3e6F);    // Hg
}

// A row without a code is the flow of its name, compartment (an economic row: class) and region, in
// its unit where it gives one; without a unit, only the one flow that fits, as a row with a code
// and no unit joins only the one flow of its code that fits. A row that still becomes a flow
// beside one of its name, or of its code, is named in the report.
TEST(ImportTabDelimitedData, ARowWithoutACodeMeetsTheFlowOfItsNameAndTheReportNamesNewNamesakes)
{
    const std::string beside = "Flows added beside a flow of the same name that the project holds, which has another "
                               "code, unit, compartment, region or kind (good or waste): ";
    struct Cell {
        char table;   // 't' technology, 'i' interventions of the processes, 'T' totals
        std::uint32_t i, j;
        float value;
    };
    struct Case {
        const char* name;
        std::string resident;   // a processes sheet, read into the empty project
        int kind;               // of the sheet appended after it
        std::string sheet;
        std::vector<std::string> economicunits, environmentalunits;   // of every flow afterwards
        std::vector<Cell> cells;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {"the processes sample", testfiles::slurp(sample(sheetkind::processes)), sheetkind::processes,
         "\t\t\t\tnew process\n\n"
         "steel\t\tmaterial\t\t4\n"           // steel, 23-de/x, in kg
         "electricity\t#1\tenergy\tkWh\t5\n"   // no code (#), but not in MJ
         "\n"
         "iron ore\t\tresource\ttonne\t7\n"
         "iron ore\t\tto water\ttonne\t8\n"   // another compartment
         "CO2\t11-11\tto air\t\t9\n",         // another code
         {"MJ", "kg", "kWh"},
         {"kg", "tonne", "tonne", "-"},
         {{'t', 2, 4, 4}, {'t', 3, 4, 5}, {'i', 2, 4, 7}, {'i', 3, 4, 8}, {'i', 4, 4, 9}},
         {beside + "3 ([G3] electricity beside [G1]; [E3] iron ore beside [E2]; [E4] CO2 beside [E1])"}},
        // Regression: both rows went to the first steel, the second ended the section as
        // "Non-unique code, compartment and unit" and iron was never read.
        {"one name in two classes",
         "\t\t\t\tmaking\n\n"
         "steel\t\tmaterial\tkg\t1\n"
         "steel\t\tscrap\tkg\t-1\n",
         sheetkind::processes,
         "\t\t\t\tsorting\n\n"
         "steel\t\tmaterial\tkg\t3\n"
         "steel\t\tscrap\tkg\t-4\n"
         "iron\t\tmaterial\tkg\t5\n",
         {"kg", "kg", "kg"},
         {},
         {{'t', 1, 2, 3}, {'t', 2, 2, -4}, {'t', 3, 2, 5}},
         {}},
        // Regression: rows without a unit joined the first CO2 (kg), on a totals sheet the second
        // silently over the first. Of two that fit, neither is the row's.
        {"one name in two units",
         "\t\t\t\tburning\n\n\n"
         "CO2\t\tto air\tkg\t1\n"
         "CO2\t\tto air\tt\t0.001\n",
         sheetkind::totals,
         "\t\t\t\tworld\n\t\t\t\tkg\n"
         "CO2\t\tto air\t\t5\n"
         "CO2\t\tto air\t\t6\n",
         {},
         {"kg", "t", "-", "-"},
         {{'i', 1, 1, 1}, {'i', 2, 1, 0.001F}, {'T', 3, 1, 5}, {'T', 4, 1, 6}},
         {beside + "2 ([E3] CO2 beside [E1]; [E4] CO2 beside [E1])"}},
        // Regression: a row with a code but no unit joined the first flow of its code, whatever
        // its unit. It joins the one that fits (methane) and of two (CO2 in kg and in t) neither.
        {"one code in two units",
         "\t\t\t\tburning\n\n\n"
         "CO2\t124-38-9\tto air\tkg\t1\n"
         "CO2\t124-38-9\tto air\tt\t0.001\n"
         "methane\t74-82-8\tto air\tkg\t0.5\n",
         sheetkind::totals,
         "\t\t\t\tworld\n\t\t\t\tkg\n"
         "CO2\t124-38-9\tto air\t\t5\n"
         "methane\t74-82-8\tto air\t\t7\n",
         {},
         {"kg", "t", "kg", "-"},
         {{'T', 3, 1, 7}, {'T', 4, 1, 5}, {'T', 1, 1, 0}, {'T', 2, 1, 0}},
         {"Rows with a code but no unit that more than one flow of that code fits, added as flows of their own: 1 "
          "([E4] CO2 beside [E1])"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExchangeProject p;
        ASSERT_TRUE(p.importsheet(p.write("resident.txt", c.resident), sheetkind::processes, false));
        ASSERT_TRUE(p.importsheet(p.write("appended.txt", c.sheet), c.kind));
        EXPECT_EQ(p.namequestions, 0);
        EXPECT_TRUE(p.user.texts(Shown::information).empty());
        std::vector<std::string> economic, environmental;
        for (std::int32_t k = 1; k <= economicflows->count; ++k)
            economic.push_back(units->getname(economicflows->items[k - 1].unit));
        for (std::int32_t k = 1; k <= environmentalflows->count; ++k)
            environmental.push_back(units->getname(environmentalflows->items[k - 1].unit));
        EXPECT_EQ(economic, c.economicunits);
        EXPECT_EQ(environmental, c.environmentalunits);
        for (const Cell& cell : c.cells) {
            const Tnummatrix& m = cell.table == 't'   ? processdata->tmatrix
                                  : cell.table == 'i' ? processdata->imatrix
                                                      : totaldata->totmatrix;
            EXPECT_EQ(at(m, cell.i, cell.j), cell.value) << cell.table << " " << cell.i << " " << cell.j;
        }
        EXPECT_EQ(p.notes(), c.notes);
    }
}

// Regression: a flow renamed to the imported name stayed under its old name in the matcher's
// index for the rest of the sheet. A codeless row of the new name became a second flow, and one
// of the old name found the renamed flow (and asked again).
TEST(ImportTabDelimitedData, AFlowRenamedToTheImportedNameIsFoundByItsNewNameForTheRestOfTheSheet)
{
    ExchangeProject p;
    ASSERT_TRUE(p.importsheet(sample(sheetkind::processes), sheetkind::processes, false));
    const std::string file = p.write("renamed.txt",
                                     "\t\t\t\tA\tB\tC\n\t\t\t\tkg\tkg\tkg\n"
                                     "carbon dioxide\t32-45-98\tto air\tkg\t5\t0\t0\n"   // CO2 by its code
                                     "carbon dioxide\t\tto air\tkg\t0\t6\t0\n"
                                     "CO2\t\tto air\tkg\t0\t0\t7\n");
    p.nameanswers = {1};   // the resident CO2 takes the imported name
    ASSERT_TRUE(p.importsheet(file, sheetkind::totals));
    EXPECT_EQ(p.namequestions, 1);
    ASSERT_EQ(environmentalflows->count, 3);
    EXPECT_EQ(environmentalflows->items[0].name, "carbon dioxide");
    EXPECT_EQ(environmentalflows->items[2].name, "CO2");
    EXPECT_EQ(at(totaldata->totmatrix, 1, 1), 5.0F);
    EXPECT_EQ(at(totaldata->totmatrix, 1, 2), 6.0F);
    EXPECT_EQ(at(totaldata->totmatrix, 1, 3), 0.0F);
    EXPECT_EQ(at(totaldata->totmatrix, 3, 3), 7.0F);
}

TEST(ImportTabDelimitedData, TheOtherSamplesIntoAnEmptyProject)
{
    ExchangeProject p;
    ASSERT_TRUE(p.importsheet(sample(sheetkind::alternatives), sheetkind::alternatives, false));
    EXPECT_EQ(alternatives->count, 3);
    EXPECT_EQ(economicflows->count, 2);
    EXPECT_EQ(at(alternativedata->fmatrix, 1, 2), 1000.0F);
    EXPECT_EQ(at(alternativedata->fmatrix, 2, 1), 1000.0F);

    p.user.answerbutton(DialogButton::ok);   // "Loose changes?"
    ASSERT_TRUE(p.importsheet(sample(sheetkind::categories), sheetkind::categories, false));
    ASSERT_EQ(categories->count, 3);
    EXPECT_EQ(categories->getunitname(2), "kg BW");
    EXPECT_EQ(categories->items[2].unit, 1);   // "-"
    EXPECT_EQ(environmentalflows->count, 3);
    EXPECT_EQ(at(categorydata->cmatrix, 2, 2), 12000.0F);
    EXPECT_EQ(at(categorydata->cmatrix, 3, 3), -150.0F);
    EXPECT_EQ(at(categorydata->cmatrix, 1, 1), 1.0F);

    p.user.answerbutton(DialogButton::ok);   // "Loose changes?"
    ASSERT_TRUE(p.importsheet(sample(sheetkind::totals), sheetkind::totals, false));
    EXPECT_EQ(totals->count, 2);
    EXPECT_EQ(units->getname(environmentalflows->items[0].unit), "-");   // an empty unit cell
    EXPECT_EQ(at(totaldata->totmatrix, 1, 1), 1e15F);
    EXPECT_EQ(at(totaldata->totmatrix, 3, 2), -2e6F);

    EXPECT_EQ(p.user.texts(Shown::information), std::vector<std::string>{});
}

// An input-output table is square: the rows of the industries sample are the industries of its
// columns, whose codes, stages and units they give. Read again, they are the same three.
TEST(ImportTabDelimitedData, TheIndustriesSampleIsASquareTableAndReadAgainStaysSo)
{
    ExchangeProject p;
    ASSERT_TRUE(p.importsheet(sample(sheetkind::industries), sheetkind::industries, false));
    const auto table = [](std::uint32_t row) {
        const Tnummatrix& a = industrydata->tmatrix;
        return std::vector<float>{at(a, row, 1), at(a, row, 2), at(a, row, 3)};
    };
    for (int read = 1; read <= 2; ++read) {
        SCOPED_TRACE(read);
        ASSERT_EQ(industries->count, 3);
        EXPECT_EQ(industries->getname(1), "steel production");
        EXPECT_EQ(industries->items[0].code, "QW-12-b");
        EXPECT_EQ(stages->getname(industries->items[0].stage), "basic materials");
        EXPECT_EQ(units->getname(industries->items[2].unit), "euro");
        EXPECT_EQ(industries->items[2].code, "13459");
        // steel production under steel, electricity and mining
        EXPECT_EQ(table(1), (std::vector<float>{0.1F, 0.3F, 0.6F}));
        EXPECT_EQ(table(2), (std::vector<float>{0.2F, 0.4F, 0.4F}));
        EXPECT_EQ(table(3), (std::vector<float>{0.1F, 0.7F, 0.2F}));
        EXPECT_EQ(at(industrydata->imatrix, 1, 2), 17000.0F);
        EXPECT_EQ(at(industrydata->imatrix, 2, 2), -2300.0F);
        EXPECT_EQ(p.user.texts(Shown::information), std::vector<std::string>{});
        p.options.tab.insertindustries = true;
        ASSERT_TRUE(p.importsheet(sample(sheetkind::industries), sheetkind::industries, true));
    }
}

TEST(ImportTabDelimitedData, InsertMissingIndustriesWritesIntoTheIndustryOfTheSameName)
{
    ExchangeProject p;
    industries->insertitem(1);
    industries->items[0].name = "electricity generation";
    const std::string file = p.write("io.txt",
                                     "\t\t\t\telectricity generation\tsteel production\n"
                                     "\t\t\t\tE1\tS1\n"
                                     "electricity generation\t\tenergy\teuro\t0.5\t0.25\n");
    p.options.tab.insertindustries = true;
    ASSERT_TRUE(p.importsheet(file, sheetkind::industries));
    // The row is the resident "electricity generation" of the first column; its values go into
    // the columns of that industry and of the new "steel production".
    ASSERT_EQ(industries->count, 2);
    EXPECT_EQ(at(industrydata->tmatrix, 1, 1), 0.5F);
    EXPECT_EQ(at(industrydata->tmatrix, 1, 2), 0.25F);
    EXPECT_EQ(stages->getname(industries->items[0].stage), "energy");
    EXPECT_EQ(industries->items[1].code, "");   // line 2 is not used with the option

    // Unticked, the columns are new industries with the codes of line 2; the row, of an empty
    // code, is the first of them, which keeps its own code and stage.
    p.options.tab.insertindustries = false;
    ASSERT_TRUE(p.importsheet(file, sheetkind::industries));
    ASSERT_EQ(industries->count, 4);
    EXPECT_EQ(industries->items[2].code, "E1");
    EXPECT_EQ(industries->items[3].code, "S1");
    EXPECT_EQ(industries->items[2].stage, 1);
    EXPECT_EQ(at(industrydata->tmatrix, 3, 3), 0.5F);
    EXPECT_EQ(at(industrydata->tmatrix, 3, 4), 0.25F);
    // A row whose name heads no column is found by name and code, or added.
    ASSERT_TRUE(p.importsheet(p.write("other.txt", "\t\t\t\tsteel production\n\n"
                                                   "electricity generation\tE1\tpower\teuro\t0.125\n"
                                                   "coal mining\tC1\tmining\teuro\t0.0625\n"),
                              sheetkind::industries));
    ASSERT_EQ(industries->count, 6);
    EXPECT_EQ(at(industrydata->tmatrix, 3, 5), 0.125F);
    EXPECT_EQ(stages->getname(industries->items[2].stage), "power");
    EXPECT_EQ(industries->getname(6), "coal mining");
    EXPECT_EQ(at(industrydata->tmatrix, 6, 5), 0.0625F);
}

// Regression: a multi-regional table heads two columns "agriculture", of DE01 and of FR01. Every
// row went to the first column of its name: the FR01 row landed on DE01, and the section stopped
// at "Non-unique code, compartment and unit" before the rows after it. A row takes the column of
// its name and code; one whose code no column of its name has is an industry of its own, named.
TEST(ImportTabDelimitedData, ARegionalTablePutsEachRowInTheColumnOfItsNameAndCode)
{
    ExchangeProject p;
    const std::string file = p.write("regional.txt",
                                     "\t\t\t\tagriculture\tagriculture\tmanufacturing\n"
                                     "\t\t\t\tDE01\tFR01\tDE02\n"
                                     "agriculture\tDE01\tfarming\teuro\t0.1\t0.2\t0.3\n"
                                     "agriculture\tFR01\tfarming\teuro\t0.4\t0.5\t0.6\n"
                                     "manufacturing\tDE02\tindustry\teuro\t0.7\t0.8\t0.9\n"
                                     "\n"
                                     "CO2\t\tto air\tkg\t1\t2\t3\n");
    const auto expecttable = [] {
        ASSERT_GE(industries->count, 3);
        EXPECT_EQ(industries->items[0].code, "DE01");
        EXPECT_EQ(industries->items[1].code, "FR01");
        EXPECT_EQ(industries->items[2].code, "DE02");
        const float table[3][3] = {{0.1F, 0.2F, 0.3F}, {0.4F, 0.5F, 0.6F}, {0.7F, 0.8F, 0.9F}};
        for (std::uint32_t r = 1; r <= 3; ++r)
            for (std::uint32_t c = 1; c <= 3; ++c) EXPECT_EQ(at(industrydata->tmatrix, r, c), table[r - 1][c - 1]) << r << c;
        for (std::uint32_t c = 1; c <= 3; ++c) EXPECT_EQ(at(industrydata->imatrix, 1, c), static_cast<float>(c));
    };
    ASSERT_TRUE(p.importsheet(file, sheetkind::industries, false));
    EXPECT_TRUE(p.user.texts(Shown::information).empty());
    EXPECT_EQ(industries->count, 3);
    EXPECT_EQ(stages->getname(industries->items[1].stage), "farming");
    expecttable();
    EXPECT_TRUE(p.notes().empty());

    // Read again with "Insert missing industries": each column finds its industry by name and
    // code, and nothing is added. A row of a code no column of its name has is an industry of
    // its own, and the report names it.
    p.options.tab.insertindustries = true;
    ASSERT_TRUE(p.importsheet(file, sheetkind::industries));
    EXPECT_EQ(industries->count, 3);
    expecttable();
    ASSERT_TRUE(p.importsheet(p.write("italy.txt", "\t\t\t\tagriculture\tagriculture\n\t\t\t\tDE01\tFR01\n"
                                                   "agriculture\tIT01\tfarming\teuro\t0.25\t0.5\n"),
                              sheetkind::industries));
    ASSERT_EQ(industries->count, 4);
    EXPECT_EQ(industries->items[3].code, "IT01");
    EXPECT_EQ(at(industrydata->tmatrix, 4, 1), 0.25F);
    EXPECT_EQ(at(industrydata->tmatrix, 4, 2), 0.5F);
    EXPECT_EQ(p.notes(), std::vector<std::string>{"Industry rows whose name heads more than one column, none of them "
                                                  "of the row's code, added as industries of their own: 1 "
                                                  "(agriculture IT01)"});
}

TEST(ImportTabDelimitedData, RowsKeepTheirRulesUnitsRegionsWastesAndSourceNumbers)
{
    ExchangeProject p;
    const std::string file = p.write("rules.txt",
                                     "\t\t\t\t\"quoted process\"\tsecond\tthird\t\tignored\n"
                                     "\t\t\t\tyear\tfortnight\t\n"
                                     "scrap [EU]\t#77\twaste treatment\tkg\t1\t-\tx\tn/a\n"
                                     "\x1a\n"
                                     "CO2\t<EI-ID-17>\tair\tkg\t\t2,5\t\n");
    p.rules.ignoreregions = false;
    p.rules.decimalseparator = ',';
    ASSERT_TRUE(p.importsheet(file, sheetkind::processes, false));
    ASSERT_EQ(processes->count, 3);
    EXPECT_EQ(processes->getname(1), "quoted process");
    EXPECT_EQ(processes->items[0].unit, 1);   // year
    EXPECT_EQ(processes->items[1].unit, 0);   // no such unit
    EXPECT_EQ(processes->items[2].unit, 0);   // empty: "-"
    ASSERT_EQ(economicflows->count, 1);
    const Teconomicflow& scrap = economicflows->items[0];
    EXPECT_EQ(scrap.name, "scrap ");
    EXPECT_EQ(regions->getname(scrap.region), "EU");
    EXPECT_EQ(scrap.code, "");
    EXPECT_EQ(scrap.kind, 1);
    EXPECT_EQ(environmentalflows->items[0].code, "<EI-ID-17>");
    EXPECT_EQ(at(processdata->imatrix, 1, 2), 2.5F);
    EXPECT_EQ(processdata->tmatrix.countnonzero(), 1U);
}

TEST(ImportTabDelimitedData, WithoutMatchingTheKthRowStandsForTheKthFlow)
{
    ExchangeProject p;
    ASSERT_TRUE(p.importsheet(sample(sheetkind::processes), sheetkind::processes, false));
    environmentalflows->items[1].name = "resident ore";
    p.rules.matchcodes = false;
    const std::string file = p.write("three.txt",
                                     "\t\t\t\tnew process\n\n\n"
                                     "first\t\tair\tkg\t1\n"
                                     "second\t\tair\tkg\t2\n"
                                     "third\t\tair\tkg\t3\n");
    ASSERT_TRUE(p.importsheet(file, sheetkind::processes));
    ASSERT_EQ(environmentalflows->count, 3);
    EXPECT_EQ(environmentalflows->items[1].name, "resident ore");   // keeps its name
    EXPECT_EQ(environmentalflows->items[2].name, "third");
    EXPECT_EQ(at(processdata->imatrix, 2, 4), 2.0F);
    EXPECT_EQ(at(processdata->imatrix, 3, 4), 3.0F);
    EXPECT_EQ(p.namequestions, 0);
}

TEST(ImportTabDelimitedData, AMatchOfAnotherNameIsAskedAndListedInTheProblemReport)
{
    ExchangeProject p;
    ASSERT_TRUE(p.importsheet(sample(sheetkind::processes), sheetkind::processes, false));
    const std::string file = p.write("renamed.txt",
                                     "\t\t\t\tnew process\n\n"
                                     "power\tqw 12 B\tenergy\tMJ\t5\n"
                                     "\n"
                                     "carbon dioxide\t32-45-98\tto air\tkg\t7\n");
    p.nameanswers = {1, 2};   // rename the resident flow; keep the imported one separate
    ASSERT_TRUE(p.importsheet(file, sheetkind::processes));
    EXPECT_EQ(p.namequestions, 2);
    EXPECT_EQ(economicflows->count, 2);
    EXPECT_EQ(economicflows->items[0].name, "power");
    EXPECT_EQ(at(processdata->tmatrix, 1, 4), 5.0F);
    ASSERT_EQ(environmentalflows->count, 3);
    EXPECT_EQ(environmentalflows->items[2].name, "carbon dioxide");
    EXPECT_EQ(at(processdata->imatrix, 3, 4), 7.0F);
    const auto tables = p.user.texts(Shown::table);
    ASSERT_EQ(tables.size(), 1U);
    EXPECT_EQ(tables.front(), "Detected problems in matching flows");
    const std::vector<std::string> rows = p.user.shown[p.user.shown.size() - 2].lines;
    EXPECT_EQ(rows, (std::vector<std::string>{"Label\tName\tImported", "[G1]\telectricity\tpower",
                                              "[E1]\tCO2[to air]\tcarbon dioxide"}));
}

// Regression: a second row on one flow (same code, compartment and unit) of a sheet of processes,
// alternatives or industries showed "Non-unique code, compartment and unit" and ended its section,
// so that every row after it was left out, unsaid. The row is refused alone, named with its line,
// before its name is asked about, and the rest is read; a stored zero is no reason to refuse.
TEST(ImportTabDelimitedData, ASecondRowOnOneFlowOfAProcessesAlternativesOrIndustriesSheetIsRefusedAlone)
{
    const std::string refused = "Non-unique code, compartment and unit: rows refused, an earlier row of the table "
                                "gives their flow a value in the same column: ";
    struct Cell {
        const Tnummatrix& (*table)();
        std::uint32_t i, j;
        float value;
    };
    struct Case {
        int kind;
        std::string sheet;
        std::vector<Cell> cells;
        std::string note;
        std::int32_t environmental;   // flows afterwards
    };
    const auto technology = []() -> const Tnummatrix& { return processdata->tmatrix; };
    const auto interventions = []() -> const Tnummatrix& { return processdata->imatrix; };
    const auto demands = []() -> const Tnummatrix& { return alternativedata->fmatrix; };
    const auto industrytable = []() -> const Tnummatrix& { return industrydata->tmatrix; };
    const Case cases[] = {
        {sheetkind::processes,
         "\t\t\t\tnew process\n\n"
         "steel\t23-de/x\tmaterial\tkg\t4\n"
         "steel again\t23-de/x\tmaterial\tkg\t6\n"
         "electricity\tQW-12-b\tenergy\tMJ\t-2\n"
         "\n"
         "CO2\t32-45-98\tto air\tkg\t1\n"
         "CO2 again\t32 45 98\tto air\tkg\t2\n"
         "NOx\t11-22\tto air\tkg\t3\n",
         {{technology, 2, 4, 4}, {technology, 1, 4, -2}, {interventions, 1, 4, 1}, {interventions, 3, 4, 3}},
         refused + "2 (line 4 steel again ([G2], as line 3); line 8 CO2 again ([E1], as line 7))",
         3},
        {sheetkind::alternatives,
         "\t\t\t\tmore steel\n\n"
         "steel\t23-de/x\tmaterial\tkg\t1\n"
         "steel\t23-de/x\tmaterial\tkg\t2\n"
         "electricity\tQW-12-b\tenergy\tMJ\t3\n",
         {{demands, 2, 1, 1}, {demands, 1, 1, 3}},
         refused + "1 (line 4 steel ([G2], as line 3))",
         2},
        {sheetkind::industries,
         "\t\t\t\tgrid\tfuel\n\n"
         "grid\tG1\tpower\teuro\t0.5\t0.1\n"
         "grid\tG1\tpower\teuro\t0.7\t0.2\n"
         "fuel\tF1\tpower\teuro\t0.25\t0.3\n",
         {{industrytable, 1, 1, 0.5F}, {industrytable, 1, 2, 0.1F}, {industrytable, 2, 1, 0.25F},
          {industrytable, 2, 2, 0.3F}},
         refused + "1 (line 4 grid ([I1], as line 3))",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ExchangeProject p;
        ASSERT_TRUE(p.importsheet(sample(sheetkind::processes), sheetkind::processes, false));
        processdata->imatrix.setelement(2, 1, 0);   // a stored zero
        ASSERT_TRUE(p.importsheet(p.write("twice.txt", c.sheet), c.kind));
        EXPECT_EQ(p.namequestions, 0);
        EXPECT_TRUE(p.user.texts(Shown::information).empty());
        EXPECT_EQ(p.notes(), std::vector<std::string>{c.note});
        for (const Cell& cell : c.cells) EXPECT_EQ(at(cell.table(), cell.i, cell.j), cell.value) << cell.i << " " << cell.j;
        EXPECT_EQ(environmentalflows->count, c.environmental);
        EXPECT_EQ(at(processdata->tmatrix, 2, 1), 1e6F);   // the sample's own values stand
    }
}

// A data-set number names a flow in one unit, and imports make two flows of one number in two
// units: a row with the number and no unit joins only the one that fits (coal, methane); of two
// (steel and CO2, each in kg and in t) it joins neither and becomes a flow of its own, named.
// Regression: it joined the first flow of its number in any unit.
TEST(ImportTabDelimitedData, ARowWithADataSetNumberAndNoUnitJoinsOnlyTheOneFlowOfItsNumberThatFits)
{
    ExchangeProject p;
    ASSERT_TRUE(p.importsheet(p.write("resident.txt",
                                      "\t\t\t\tburning\n\n"
                                      "steel\tS\tmaterial\tkg\t1\n"
                                      "steel\tS\tmaterial\tt\t0.001\n"
                                      "coal\tC\tfuel\tkg\t-2\n"
                                      "\n"
                                      "CO2\tX\tto air\tkg\t1\n"
                                      "CO2\tX\tto air\tt\t0.001\n"
                                      "methane\tM\tto air\tkg\t0.5\n"),
                              sheetkind::processes, false));
    for (const auto& [list, k, number] :
         {std::tuple{'G', 1, 5}, std::tuple{'G', 2, 5}, std::tuple{'G', 3, 6}, std::tuple{'E', 1, 17},
          std::tuple{'E', 2, 17}, std::tuple{'E', 3, 18}}) {
        Tsourceid& id = list == 'G' ? economicflows->items[k - 1].sourceid : environmentalflows->items[k - 1].sourceid;
        id.kind = 1;
        id.number = number;
    }
    ASSERT_TRUE(p.importsheet(p.write("numbered.txt",
                                      "\t\t\t\tsorting\n\n"
                                      "steel\t<EI-ID-5>\tmaterial\t\t3\n"
                                      "coal\t<EI-ID-6>\tfuel\t\t-4\n"
                                      "\n"
                                      "CO2\t<EI-ID-17>\tto air\t\t5\n"
                                      "methane\t<EI-ID-18>\tto air\t\t7\n"),
                              sheetkind::processes));
    ASSERT_EQ(economicflows->count, 4);
    ASSERT_EQ(environmentalflows->count, 4);
    EXPECT_EQ(at(processdata->tmatrix, 3, 2), -4.0F);   // coal, the one flow of number 6
    EXPECT_EQ(at(processdata->tmatrix, 4, 2), 3.0F);    // a steel of its own
    EXPECT_EQ(at(processdata->tmatrix, 1, 2), 0.0F);
    EXPECT_EQ(at(processdata->imatrix, 3, 2), 7.0F);    // methane
    EXPECT_EQ(at(processdata->imatrix, 4, 2), 5.0F);    // a CO2 of its own
    EXPECT_EQ(at(processdata->imatrix, 1, 2), 0.0F);
    EXPECT_EQ(p.notes(), std::vector<std::string>{"Rows with a code but no unit that more than one flow of that code "
                                                  "fits, added as flows of their own: 2 ([G4] steel beside [G1]; [E4] "
                                                  "CO2 beside [E1])"});
}

// Regression: a second row on one flow ended a categories sheet at "Non-unique code, compartment
// and unit", so every row after it was lost, and on a totals sheet replaced the first row's value
// without a word. Both sheets refuse such a row alone, name it and read the rest; a second row that
// fills other columns of its flow is read.
TEST(ImportTabDelimitedData, ASecondRowOnOneFlowOfAFactorsOrTotalsSheetIsRefusedAlone)
{
    struct Case {
        int kind;
        std::string sheet;
        const Tnummatrix& (*table)();
        std::vector<std::pair<std::uint32_t, std::uint32_t>> cells;   // flow and column
        std::vector<float> values;
    };
    const Case cases[] = {
        {sheetkind::categories,
         "\t\t\t\tAP\tHTP\n\t\t\t\tkg SO2 eq\tkg 1,4-DB eq\n"
         "Sulfur dioxide\t7446-09-5\tair\tkg\t1.2\t0.096\n"
         "Sulphur dioxide\t7446-09-5\tair\tkg\t1\t0.1\n"
         "Nitrogen oxides\t11104-93-1\tair\tkg\t0.5\t1.2\n",
         []() -> const Tnummatrix& { return categorydata->cmatrix; },
         {{4, 1}, {4, 2}, {5, 1}, {5, 2}},
         {1.2F, 0.096F, 0.5F, 1.2F}},
        {sheetkind::totals,
         "\t\t\t\tworld\tEurope\n\n"
         "Sulfur dioxide\t7446-09-5\tair\tkg\t1.1e11\t0\n"
         "Sulphur dioxide\t7446-09-5\tair\tkg\t1.2e10\t0\n"
         "Nitrogen oxides\t11104-93-1\tair\tkg\t1.3e11\t0\n"
         "Sulfur dioxide\t7446-09-5\tair\tkg\t0\t1.6e10\n",
         []() -> const Tnummatrix& { return totaldata->totmatrix; },
         {{4, 1}, {4, 2}, {5, 1}},
         {1.1e11F, 1.6e10F, 1.3e11F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ExchangeProject p;
        ASSERT_TRUE(p.importsheet(exchangedata("methods/coalpower-processes.txt"), sheetkind::processes, false));
        ASSERT_TRUE(p.importsheet(p.write("method.txt", c.sheet), c.kind));
        EXPECT_EQ(p.namequestions, 0);
        EXPECT_TRUE(p.user.texts(Shown::information).empty());
        EXPECT_EQ(environmentalflows->count, 10);
        EXPECT_EQ(p.notes(), std::vector<std::string>{"Non-unique code, compartment and unit: rows refused, an "
                                                      "earlier row of the table gives their flow a value in the same "
                                                      "column: 1 (line 4 Sulphur dioxide ([E4], as line 3))"});
        const Tnummatrix& m = c.table();
        for (std::size_t k = 0; k < c.cells.size(); ++k) {
            const auto [flow, column] = c.cells[k];
            const bool byrow = c.kind == sheetkind::categories;
            EXPECT_EQ(at(m, byrow ? column : flow, byrow ? flow : column), c.values[k]) << flow << " " << column;
        }
        EXPECT_EQ(m.countnonzero(), c.cells.size());
    }
}

TEST(ImportTabDelimitedData, OverrideNeverKeepsAValueAndFillsAZero)
{
    ExchangeProject p;
    industries->insertitem(1);
    industries->items[0].name = "grid";
    p.options.tab.insertindustries = true;
    ASSERT_TRUE(p.importsheet(p.write("grid.txt", "\t\t\t\tgrid\n\ngrid\tG1\tpower\teuro\t0.75\n"),
                              sheetkind::industries));
    ASSERT_EQ(industries->count, 1);
    EXPECT_EQ(industries->items[0].code, "G1");
    p.rules.override = overridemode::never;
    const std::string again = p.write("again.txt",
                                      "\t\t\t\tgrid\n\n"
                                      "grid\tG1\tpower\teuro\t0.5\n"
                                      "fuel\tF1\tpower\teuro\t0.25\n");
    ASSERT_TRUE(p.importsheet(again, sheetkind::industries));
    ASSERT_EQ(industries->count, 2);
    EXPECT_EQ(at(industrydata->tmatrix, 1, 1), 0.75F);
    EXPECT_EQ(at(industrydata->tmatrix, 2, 1), 0.25F);
}

// The project file of the project now, for byte comparisons.
std::string projectbytes(ExchangeProject& p, const std::string& name)
{
    const std::string file = p.file(name);
    EXPECT_TRUE(writeproject(file, true, nullptr, ""));
    return testfiles::slurp(file);
}

// A broken sheet changes nothing and is told once. Regression: the report after the message
// repeated it ("Not read, it failed ...").
TEST(ImportTabDelimitedData, ABrokenSheetLeavesTheProjectExactlyAsItWas)
{
    ExchangeProject p;
    ASSERT_TRUE(p.importsheet(sample(sheetkind::processes), sheetkind::processes, false));
    status->modified = false;
    const std::string before = projectbytes(p, "before.lca");
    const std::string comma = exchangedata("decimal-comma.txt");
    const std::string empty = p.write("empty.txt", "");
    const std::string eiid = p.write("eiid.txt", "\t\t\t\tp\n\nsteel\t<EI-ID-x>\tm\tkg\t1\n");
    struct Case { std::string file; bool append; std::string message; };
    const Case cases[] = {
        {comma, true, "'1,5' is not a valid floating point value\nFile: " + comma + "\nLine: 3"},
        {comma, false, "'1,5' is not a valid floating point value\nFile: " + comma + "\nLine: 3"},
        {empty, false, "The file holds no data\nFile: " + empty},
        {eiid, true, "'x' is not a valid integer value\nFile: " + eiid + "\nLine: 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        p.user.shown.clear();
        // Not appending, "Loose changes?" is asked and accepted: the project is not cleared.
        status->modified = !c.append;
        if (!c.append) p.user.answerbutton(DialogButton::ok);
        ASSERT_TRUE(p.importsheet(c.file, sheetkind::processes, c.append));
        EXPECT_EQ(p.user.pending(), 0U);
        // Told once: the message names the file and line, and the report does not repeat it.
        EXPECT_EQ(p.user.texts(Shown::error), std::vector<std::string>{c.message});
        EXPECT_EQ(p.user.shown.back().lines, std::vector<std::string>{"no items added or removed"});
        EXPECT_EQ(status->modified, !c.append);
        EXPECT_EQ(projectbytes(p, "after.lca"), before);
    }
    EXPECT_EQ(DecimalSeparator, '.');
}

// An XML file chosen on the page by mistake names no item in its line 1: for every kind of sheet
// it is refused before the project changes, and the message says what a sheet's line 1 holds.
TEST(ImportTabDelimitedData, AFileWhoseLine1NamesNoItemIsRefusedForEveryKind)
{
    ExchangeProject p;
    ASSERT_TRUE(p.importsheet(sample(sheetkind::processes), sheetkind::processes, false));
    industries->insertitem(1);
    status->modified = false;
    const std::string before = projectbytes(p, "before.lca");
    const std::string xml = exchangedata("ecospold/multioutput.xml");
    for (int kind = sheetkind::alternatives; kind <= sheetkind::industries; ++kind) {
        for (const bool append : {true, false}) {
            SCOPED_TRACE(std::to_string(kind) + (append ? " appended" : " new"));
            p.user.shown.clear();
            p.options.tab.insertindustries = append;
            ASSERT_TRUE(p.importsheet(xml, kind, append));
            EXPECT_EQ(p.user.texts(Shown::error),
                      std::vector<std::string>{
                          "Line 1 names no item: the file is no tab-delimited sheet\n"
                          "Line 1 of a sheet holds four cells of headings and then the name of each item, one a "
                          "cell, the cells separated by tabs. An XML file (EcoSpold or ILCD) is read on its own "
                          "page, \"Ecospold\" or \"ELCD\".\nFile: " + xml + "\nLine: 1"});
            EXPECT_EQ(p.report(), std::vector<std::string>{"no items added or removed"});
            EXPECT_FALSE(status->modified);
            EXPECT_EQ(projectbytes(p, "after.lca"), before);
        }
    }
}

TEST(ImportTabDelimitedData, AMissingFileIsReportedAndChangesNothing)
{
    ExchangeProject p;
    const std::string missing = p.file("missing.txt");
    ASSERT_TRUE(p.importsheet(missing, sheetkind::processes, false));
    EXPECT_EQ(p.user.beeps, 1);
    EXPECT_EQ(p.user.texts(Shown::information), std::vector<std::string>{"Can not open file\nFile: " + missing});
    EXPECT_EQ(p.user.shown.back().lines, std::vector<std::string>{"no items added or removed"});
    // The run reached its report: the project counts as modified, as after every import.
    EXPECT_TRUE(status->modified);
}

TEST(ImportTabDelimitedData, DecliningLooseChangesReadsNothing)
{
    ExchangeProject p;
    ASSERT_TRUE(p.importsheet(sample(sheetkind::processes), sheetkind::processes, false));
    p.user.shown.clear();
    p.user.answercancel();
    EXPECT_FALSE(p.importsheet(sample(sheetkind::categories), sheetkind::categories, false));
    EXPECT_EQ(p.user.texts(Shown::question), std::vector<std::string>{"Loose changes?"});
    EXPECT_EQ(p.user.shown.size(), 1U);
    EXPECT_EQ(processes->count, 3);
    EXPECT_EQ(categories->count, 0);
}

TEST(ImportTabDelimitedData, CancelKeepsWhatWasReadAndStillReports)
{
    ExchangeProject p;
    p.progress.cancelafter = 3;   // the item line, the attribute line and the first row
    ASSERT_TRUE(p.importsheet(sample(sheetkind::processes), sheetkind::processes, false));
    EXPECT_EQ(processes->count, 3);
    EXPECT_EQ(economicflows->count, 1);
    EXPECT_EQ(environmentalflows->count, 0);
    EXPECT_EQ(p.user.shown.back().lines, (std::vector<std::string>{"3 processes added", "1 economic flows added",
                                                                   "1 units added", "1 classes added"}));
    EXPECT_TRUE(status->modified);
}

}  // namespace

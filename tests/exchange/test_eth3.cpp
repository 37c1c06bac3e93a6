// The ETH-3 readers through the run of the page: a category file of two processes with every kind
// of row, an aggregated file of 45 rows, the translation list, each into an empty project and
// into one that already holds items; the air flows merged; the line ends and encodings the files
// come in; the first file missing; and broken cells that fail the run naming file and line.
#include "exchange/eth3.h"

#include "model/allocationdata.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/simplelists.h"
#include "model/status.h"
#include "tests/exchange/ecospoldfixture.h"
#include "tests/toolkit/faultplan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using Shown = ScriptedUiServices::Shown;

struct ETH3Project : ExchangeProject {
    ETH3Readers installed = seteth3readers(
        {checkimportfile, readeth3categoryfile, readeth3resemisfile, readeth3translationlist, note_eth3_purchases});
    ~ETH3Project() { seteth3readers(installed); }

    // The run over a folder holding the one data file given, as it is or with other bytes.
    bool import(const std::string& name, const std::string& bytes, bool aggregated)
    {
        fs::create_directories(dir.path / "data");
        write("data/" + name, bytes);
        options.eth3.path = file("data");
        options.eth3.aggregated = aggregated;
        return run(ImportPage::eth3);
    }
    bool import(bool aggregated)
    {
        const std::string name = aggregated ? "Resemis1.xls" : "Einkat3.xls";
        return import(name, testfiles::slurp(exchangedata(std::string("eth3/") + (aggregated ? "RES/" : "EIN/") + name)),
                      aggregated);
    }
    // A project that already holds items of every list the readers file data under.
    void populate()
    {
        for (const char* name : {"air", "water"}) compartments->findoradd(name);
        for (const char* name : {"production", "use"}) stages->findoradd(name);
        klasses->findoradd("materials");
        units->findoradd("t");
        for (int k = 1; k <= 10; ++k) {
            environmentalflows->insertitem(environmentalflows->count + 1);
            environmentalflows->items[environmentalflows->count - 1].name = "resident " + std::to_string(k);
        }
        processes->insertitem(1);
    }
};

template <class List>
std::int32_t named(const List* list, const std::string& name, std::int32_t after = 0)
{
    for (std::int32_t k = after + 1; k <= list->count; ++k)
        if (list->items[k - 1].name == name) return k;
    return 0;
}

float value(const Tnummatrix& m, std::int32_t i, std::int32_t j) { return static_cast<float>(at(m, i, j)); }

std::string compartmentof(std::int32_t g) { return compartments->getname(environmentalflows->items[g - 1].compartment); }

TEST(readeth3categoryfile, SignsSuffixesAndInfrastructureUnderTheRunsOwnItems)
{
    for (const bool populated : {false, true}) {
        SCOPED_TRACE(populated);
        ETH3Project p;
        if (populated) p.populate();
        const std::int32_t before = processes->count;
        ASSERT_TRUE(p.import(false));
        // Five columns would be five processes: the empty cell ends the line, the 9 after it is not read.
        ASSERT_EQ(processes->count, before + 2);
        const std::int32_t oil = before + 1, steel = before + 2;
        EXPECT_EQ(processes->items[oil - 1].name, "Heizoel EL");   // quotes removed
        EXPECT_EQ(processes->items[oil - 1].author, "ETH, 1996");
        EXPECT_EQ(stages->getname(processes->items[oil - 1].stage), "Energietraeger");
        EXPECT_EQ(stages->getname(processes->items[steel - 1].stage), "Basismaterialien");
        // The run's own stages, not the fixed numbers of a new project.
        EXPECT_EQ(processes->items[oil - 1].stage, populated ? 4 : 2);

        const std::int32_t heating = named(economicflows, "Heizoel EL");
        const std::int32_t waste = named(economicflows, "Altoel");
        const std::int32_t concrete = named(economicflows, "Beton");
        ASSERT_NE(heating * waste * concrete, 0);
        EXPECT_EQ(klasses->getname(economicflows->items[heating - 1].klass), "Energietraeger");
        EXPECT_FLOAT_EQ(value(processdata->tmatrix, heating, oil), 1.0F);
        EXPECT_FLOAT_EQ(value(processdata->tmatrix, heating, steel), -3.0F);   // a good input
        EXPECT_EQ(economicflows->items[waste - 1].kind, 1);
        EXPECT_FLOAT_EQ(value(processdata->tmatrix, waste, oil), 3.0F);        // a waste input
        EXPECT_EQ(economicflows->items[concrete - 1].infra, 1);                // "3 i"
        EXPECT_FLOAT_EQ(value(processdata->tmatrix, concrete, steel), -3.0F);

        struct Row {
            const char* name;
            const char* compartment;
            float oil, steel;
        };
        const Row rows[] = {{"Erdoel roh", "Nichten. Ressourcen", -5, 0},   // a resource enters negated
                            {"Erdgas roh", "En. Ressourcen", 0, -10},
                            {"Kohlendioxid s", "Emissionen Luft", 5, 1},    // an emission as it is
                            {"Kohlendioxid p", "Emissionen Luft", 2, 0},
                            {"Phosphat", "Emissionen Wasser", 0.1F, 0},     // "Phosphat f"
                            {"Chlorid", "-", 1, 0},                         // category 19 without ending
                            {"Abw\xC3\xA4rme", "Emissionen Luft", 0, 4}};   // Windows-1252 read
        for (const Row& r : rows) {
            SCOPED_TRACE(r.name);
            const std::int32_t g = named(environmentalflows, r.name);
            ASSERT_NE(g, 0);
            EXPECT_EQ(compartmentof(g), r.compartment);
            EXPECT_EQ(environmentalflows->items[g - 1].code, r.name);
            EXPECT_FLOAT_EQ(value(processdata->imatrix, g, oil), r.oil);
            EXPECT_FLOAT_EQ(value(processdata->imatrix, g, steel), r.steel);
        }
        const std::int32_t sea = named(environmentalflows, "Phosphat", named(environmentalflows, "Phosphat"));
        ASSERT_NE(sea, 0);
        EXPECT_EQ(compartmentof(sea), "Emissionen Meer");   // "Phosphat s"
        EXPECT_FLOAT_EQ(value(processdata->imatrix, sea, steel), 0.2F);
        EXPECT_EQ(named(environmentalflows, "nach dem Ende"), 0);
    }
}

TEST(readeth3categoryfile, MergedAirFlowsAddUpAndTheTranslationRenamesTheRunsCompartments)
{
    for (const bool populated : {false, true}) {
        SCOPED_TRACE(populated);
        ETH3Project p;
        if (populated) p.populate();
        fs::copy_file(exchangedata("eth3/ETH3_CAS.txt"), p.dir.path / "bin" / "ETH3_CAS.txt");
        p.options.eth3.merge = true;
        p.options.eth3.translate = true;
        ASSERT_TRUE(p.import(false));
        const std::int32_t oil = processes->count - 1;
        const std::int32_t co2 = named(environmentalflows, "Kohlendioxid");
        ASSERT_NE(co2, 0);
        EXPECT_FLOAT_EQ(value(processdata->imatrix, co2, oil), 7.0F);   // " s" 5 and " p" 2
        EXPECT_EQ(environmentalflows->items[co2 - 1].code, "124-38-9");
        // The energy resources joined the others; the run's compartments took English names,
        // those of the project before stayed.
        const std::int32_t gas = named(environmentalflows, "Erdgas roh");
        EXPECT_EQ(compartmentof(gas), "resources");
        EXPECT_EQ(environmentalflows->items[gas - 1].code, "8006-14-2");
        const std::vector<std::string> expected =
            populated ? std::vector<std::string>{"-", "air", "water", "resources", "air", "fresh water", "indus. soil", "marine water"}
                      : std::vector<std::string>{"-", "resources", "air", "fresh water", "indus. soil", "marine water"};
        std::vector<std::string> all;
        for (std::int32_t k = 1; k <= compartments->count; ++k) all.push_back(compartments->getname(k));
        EXPECT_EQ(all, expected);
        // One line per flow of a name: the two phosphates are coded one after the other.
        const std::int32_t water = named(environmentalflows, "Phosphat");
        const std::int32_t sea = named(environmentalflows, "Phosphat", water);
        EXPECT_EQ(environmentalflows->items[water - 1].code, "14265-44-2");
        EXPECT_EQ(environmentalflows->items[sea - 1].code, "14265-44-2");
        EXPECT_EQ(compartmentof(sea), "marine water");
        EXPECT_EQ(environmentalflows->items[named(environmentalflows, "Chlorid") - 1].code, "Chlorid");
    }
}

// Regression: without "Merge air flows with p/s/m" the list never coded a water or sea flow, whose
// name always loses its ending " f" or " s" while the list names it with the ending. An air flow
// keeps its ending, and the list codes it as written.
TEST(readeth3translationlist, WithoutMergingTheListCodesWaterAndSeaFlowsToo)
{
    ETH3Project p;
    fs::copy_file(exchangedata("eth3/ETH3_CAS.txt"), p.dir.path / "bin" / "ETH3_CAS.txt");
    p.options.eth3.translate = true;
    ASSERT_TRUE(p.import(false));
    const std::int32_t water = named(environmentalflows, "Phosphat");
    const std::int32_t sea = named(environmentalflows, "Phosphat", water);
    ASSERT_NE(water * sea, 0);
    EXPECT_EQ(compartmentof(water), "fresh water");
    EXPECT_EQ(environmentalflows->items[water - 1].code, "14265-44-2");
    EXPECT_EQ(compartmentof(sea), "marine water");
    EXPECT_EQ(environmentalflows->items[sea - 1].code, "14265-44-2");
    EXPECT_EQ(environmentalflows->items[named(environmentalflows, "Kohlendioxid s") - 1].code, "124-38-9");
    EXPECT_EQ(environmentalflows->items[named(environmentalflows, "Kohlendioxid p") - 1].code, "Kohlendioxid p");
}

// A process that takes in some of its own product keeps its output, net: steel makes 1 kg and
// takes 0.05 kg back, 0.95 (the input overwrote the output, which left -0.05). Electricity bought
// in MJ where the data make it in kWh is a flow no process makes: the report names it beside the
// flow it does not reach. So is steel given off in t where it is made in kg, as given off, not
// taken in.
TEST(readeth3categoryfile, AnOwnProductTakenInNetsAndAPurchaseInAnotherUnitIsNamed)
{
    ETH3Project p;
    ASSERT_TRUE(p.import("Einkat3.xls",
                         "Kategorie\t\t\t4\t7\r"
                         "Prozess\t\t\tStahl\tStrom\r"
                         "Einheit\t\t\tkg\tkWh\r"
                         "4\tStahl\tkg\t0.05\t\r"
                         "7\tStrom\tMJ\t3.6\t\r"
                         "4\tStahl\tt\t\t-0.001\r"
                         "18\tKohlendioxid\tkg\t1\t\r"
                         "18\tKohlendioxid\tkg\t0.5\t\r",
                         false));
    ASSERT_EQ(processes->count, 2);
    ASSERT_EQ(economicflows->count, 4);
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, 1, 1), 0.95F);
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, 4, 2), 0.001F);   // an output of the electricity
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, 2, 2), 1.0F);
    EXPECT_EQ(units->getname(economicflows->items[2].unit), "MJ");
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, 3, 1), -3.6F);
    // Two rows of one flow add up as well.
    EXPECT_FLOAT_EQ(value(processdata->imatrix, named(environmentalflows, "Kohlendioxid"), 1), 1.5F);
    const std::vector<std::string> notes = p.notes();
    EXPECT_NE(std::find(notes.begin(), notes.end(),
                        "Flows taken in that no process makes, beside a flow of the same name in another unit, which "
                        "they do not reach: 1 ([G3] Strom in MJ beside [G2] in kWh)"),
              notes.end());
    EXPECT_NE(std::find(notes.begin(), notes.end(),
                        "Flows given off that no process makes as its product, beside a flow of the same name in "
                        "another unit, which they do not reach: 1 ([G4] Stahl in t beside [G1] in kg)"),
              notes.end());
}

// Regression: on a folder that holds the first file only, each of the 18 files missing opened a
// box "Can not open file" in turn. The run tells them in its report, once.
TEST(readeth3categoryfile, TheFilesAFolderLacksAreNamedInTheReportAlone)
{
    ETH3Project p;
    ASSERT_TRUE(p.import(false));
    EXPECT_TRUE(p.user.texts(Shown::information).empty());
    EXPECT_EQ(p.user.beeps, 0);
    const std::vector<std::string> notes = p.notes();
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(),
                            [](const std::string& line) { return line.starts_with("Not read, it can not be opened: "); }),
              18);
    EXPECT_NE(std::find(notes.begin(), notes.end(),
                        "Not read, it can not be opened: " + (fs::path(p.file("data")) / "Einkat24.xls").string()),
              notes.end());
}

TEST(readeth3resemisfile, TheRunsFirst42FlowsAreResourcesTheRestEmissions)
{
    for (const bool populated : {false, true}) {
        SCOPED_TRACE(populated);
        ETH3Project p;
        if (populated) p.populate();
        fs::copy_file(exchangedata("eth3/ETH3_CAS.txt"), p.dir.path / "bin" / "ETH3_CAS.txt");
        p.options.eth3.translate = true;
        const std::int32_t before = processes->count;
        ASSERT_TRUE(p.import(true));
        ASSERT_EQ(processes->count, before + 2);
        const std::int32_t power = before + 1, heat = before + 2;
        const std::int32_t product = named(economicflows, "Strom CH");
        EXPECT_EQ(units->getname(economicflows->items[product - 1].unit), "kWh");
        EXPECT_FLOAT_EQ(value(processdata->tmatrix, product, power), 1.0F);
        EXPECT_FLOAT_EQ(value(processdata->tmatrix, named(economicflows, "Waerme"), heat), 1.0F);
        for (const int k : {1, 42, 43, 45}) {
            SCOPED_TRACE(k);
            const std::int32_t g = named(environmentalflows, "Stoff " + std::to_string(k));
            ASSERT_NE(g, 0);
            const float sign = k <= 42 ? -1.0F : 1.0F;
            EXPECT_EQ(compartmentof(g), k <= 42 ? "Resource" : "Emission");
            EXPECT_FLOAT_EQ(value(processdata->imatrix, g, power), sign * static_cast<float>(k));
            EXPECT_FLOAT_EQ(value(processdata->imatrix, g, heat), sign * static_cast<float>(2 * k));
        }
        // The translation codes the flows but leaves compartments it did not make.
        EXPECT_EQ(environmentalflows->items[named(environmentalflows, "Stoff 43") - 1].code, "7439-92-1");
        EXPECT_EQ(environmentalflows->items[named(environmentalflows, "Stoff 44") - 1].code, "Stoff 44");   // after the end
        EXPECT_EQ(compartments->getname(compartments->count), "Emission");
        const std::vector<std::string> report = p.user.shown.back().lines;
        EXPECT_NE(std::find(report.begin(), report.end(),
                            "The compartments were left as they are: this run did not add those of the unaggregated data"),
                  report.end());
    }
}

TEST(readeth3resemisfile, ProcessesPerFileAreLimitedByTheCapacityOfTheProcessList)
{
    // Columns of one process name: they share one product, so that only the process limit counts.
    const auto resemis = [](int columns) {
        std::string names = "Name\tEinheit", units = "\t\t";
        for (int k = 0; k < columns; ++k) {
            names += "\tStrom";
            units += "\tkWh";
        }
        return names + "\r" + units + "\rStoff 1\tkg\r";
    };
    struct Case {
        std::int32_t capacity;   // of the process list before the run
        int columns;
        std::int32_t read;
        bool restricted;
    };
    const Case cases[] = {{10, 1201, 1200, true},       // raised to 1200
                          {1300, 1250, 1250, false}};   // never lowered
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        ETH3Project p;
        processes->setcapacity(c.capacity);
        ASSERT_TRUE(p.import("Resemis1.xls", resemis(c.columns), true));
        EXPECT_EQ(processes->count, c.read);
        const std::vector<std::string> told = p.user.texts(Shown::information);
        EXPECT_EQ(std::count(told.begin(), told.end(), "Number of processes restricted to 1200"), c.restricted ? 1 : 0);
        EXPECT_EQ(economicflows->count, 1);
    }
}

TEST(readeth3categoryfile, EveryLineEndAndEncodingReadsTheSame)
{
    const std::string cr = testfiles::slurp(exchangedata("eth3/EIN/Einkat3.xls"));
    std::string crlf, lf, utf8;
    for (const char c : cr) {
        crlf += c == '\r' ? std::string("\r\n") : std::string(1, c);
        lf += c == '\r' ? '\n' : c;
    }
    utf8 = lf;
    utf8.replace(utf8.find('\xE4'), 1, "\xC3\xA4");
    for (const auto& [name, bytes] : {std::pair{"cr lf", crlf}, {"lf", lf}, {"utf-8", utf8}}) {
        SCOPED_TRACE(name);
        ETH3Project p;
        ASSERT_TRUE(p.import("Einkat3.xls", bytes, false));
        EXPECT_EQ(processes->count, 2);
        EXPECT_EQ(environmentalflows->count, 8);
        EXPECT_FLOAT_EQ(value(processdata->imatrix, named(environmentalflows, "Abw\xC3\xA4rme"), 2), 4.0F);
    }
}

TEST(readeth3categoryfile, CategoriesNotInTheTableGiveStageAndClassNone)
{
    // Category 99 heads the first column (no column before it to take a stage from), and the
    // product row "Beton" is moved to category 99 as well.
    const std::string good = testfiles::slurp(exchangedata("eth3/EIN/Einkat3.xls"));
    const std::string bytes =
        replacedonce(replacedonce(good, "Kategorie\t\t\t3\t4", "Kategorie\t\t\t99\t4"), "\r4\tBeton", "\r99\tBeton");
    ETH3Project p;
    ASSERT_TRUE(p.import("Einkat3.xls", bytes, false));
    ASSERT_EQ(processes->count, 2);
    EXPECT_EQ(processes->items[0].stage, 1);
    EXPECT_EQ(stages->getname(processes->items[1].stage), "Basismaterialien");
    const std::int32_t concrete = named(economicflows, "Beton");
    ASSERT_NE(concrete, 0);
    EXPECT_EQ(economicflows->items[concrete - 1].klass, 1);
}

// The allocation step at the end of an unaggregated run sets the partition factors of the run's
// own processes of more than one product to 0 and names them in the report: they come in "not
// allocated". A process the project had, partitioned by hand, keeps its factors.
TEST(readeth3categoryfile, TheAllocationStepClearsOnlyTheRunsProcessesAndNamesThoseNotAllocated)
{
    ETH3Project p;
    // The project's sawmill: boards and chips from 2 m3 of logs, with 0.5 kg of dust; its
    // factors typed, 0.8 and 0.2 of the logs and 0.6 and 0.4 of the dust.
    for (const char* name : {"boards", "chips", "logs"}) {
        economicflows->insertitem(economicflows->count + 1);
        economicflows->items[economicflows->count - 1].name = name;
    }
    environmentalflows->insertitem(1);
    environmentalflows->items[0].name = "dust";
    processes->insertitem(1);
    processes->items[0].name = "sawmill";
    processes->items[0].allocationmethod = allocationpartitioning1;
    processdata->tmatrix.setelement(1, 1, 1);
    processdata->tmatrix.setelement(2, 1, 1);
    processdata->tmatrix.setelement(3, 1, -2);
    processdata->imatrix.setelement(1, 1, 0.5F);
    const Tallocationdata::Stores typed = allocationdata->stores(1);
    const float logs[] = {0.8F, 0.2F}, dust[] = {0.6F, 0.4F};
    for (std::int32_t k = 1; k <= 2; ++k) {
        writefactor(typed.economic, 3, 1, k, logs[k - 1]);
        writefactor(typed.environmental, 1, 1, k, dust[k - 1]);
    }

    // The fixture's steel mill also delivers 3 kg of heating oil (an output: -3 of a good):
    // two products.
    const std::string good = testfiles::slurp(exchangedata("eth3/EIN/Einkat3.xls"));
    ASSERT_TRUE(p.import("Einkat3.xls", replacedonce(good, "Heizoel EL\tkg\t\t3", "Heizoel EL\tkg\t\t-3"), false));
    ASSERT_EQ(processes->count, 3);
    const std::int32_t steel = 3, concrete = named(economicflows, "Beton"), heat = named(environmentalflows, "Abw\xC3\xA4rme");
    ASSERT_EQ(processes->items[steel - 1].name, "Stahl");
    ASSERT_EQ(processdata->countfunctionalflows(steel), 2);

    for (std::int32_t k = 1; k <= 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(readfactor(allocationfields->tmatrixall1, 3, 1, k), logs[k - 1]);
        EXPECT_FLOAT_EQ(readfactor(allocationfields->imatrixall1, 1, 1, k), dust[k - 1]);
        EXPECT_EQ(readfactor(allocationfields->tmatrixall1, concrete, steel, k), 0.0F);
        EXPECT_EQ(readfactor(allocationfields->imatrixall1, heat, steel, k), 0.0F);
    }
    EXPECT_EQ(processes->items[0].allocationmethod, allocationpartitioning1);
    EXPECT_EQ(processes->items[steel - 1].allocationmethod, allocationnone);
    // Named: the run's process of two products, not the sawmill the project had.
    EXPECT_TRUE(p.reported("Processes of more than one product and no allocation, \"not allocated\", which need an "
                           "allocation before the system can be solved with the normal inverse: 1 ([P3] Stahl)"))
        << ::testing::PrintToString(p.notes());
}

TEST(readeth3categoryfile, BrokenCellsFailNamingFileAndLineAndLeaveNothingOfTheFile)
{
    const std::string good = testfiles::slurp(exchangedata("eth3/EIN/Einkat3.xls"));
    const auto replaced = [&](const std::string& from, const std::string& to) { return replacedonce(good, from, to); };
    struct Case {
        const char* name;
        std::string bytes;
        std::string told;
    };
    const Case cases[] = {
        {"category", replaced("Kategorie\t\t\t3", "Kategorie\t\t\tx3"), "'x3' is not a valid integer value"},
        {"amount", replaced("Erdoel roh\tkg\t5", "Erdoel roh\tkg\t1,5"), "'1,5' is not a valid num value"},
        {"row", replaced("\r17\tAltoel", "\rx\tAltoel"), "'x' is not a valid integer value"},
    };
    const std::int64_t lines[] = {1, 4, 13};
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        ETH3Project p;
        fs::create_directories(p.dir.path / "data");
        p.write("data/Einkat3.xls", good);   // read before the broken file: it stays
        p.import("Einkat4.xls", c.bytes, false);
        const std::vector<std::string> errors = p.user.texts(Shown::error);
        ASSERT_EQ(errors.size(), 1U);
        EXPECT_NE(errors[0].find(c.told), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("File: " + p.file("data/Einkat4.xls")), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("Line: " + std::to_string(lines[k])), std::string::npos) << errors[0];
        EXPECT_EQ(processes->count, 2);
        EXPECT_EQ(environmentalflows->count, 8);
    }
}

TEST(readeth3categoryfile, AReadFailingInTheSecondReadingOfALargeFileLeavesTheMarksOfFlowsItFound)
{
    // Over 8 MB, so that the file is read twice: checked, then imported. Its Beton row marks a
    // flow the project holds as infrastructure; a read of the second reading fails after that.
    const std::string good = testfiles::slurp(exchangedata("eth3/EIN/Einkat3.xls"));
    const std::size_t end = good.find("\t\t\t\t\r");
    ASSERT_NE(end, std::string::npos);
    const std::string row = "18\tKohlendioxid " + std::string(1000, 'x') + "\tkg\t1\t1\r";
    std::string large = good.substr(0, end);
    while (large.size() <= (std::size_t{8} << 20) + 4096) large += row;
    large += good.substr(end);

    // The project's flow, found as ETH-3 finds flows: by its name as code, unit and region.
    const auto holdbeton = [] {
        economicflows->insertitem(1);
        Teconomicflow& beton = economicflows->items[0];
        beton.name = "Beton";
        beton.code = "Beton";
        beton.unit = units->findoradd("kg");
        beton.region = 1;
    };
    int reads = 0;
    {
        // Read without the fault, the file marks the flow; its reads are counted.
        ETH3Project whole;
        holdbeton();
        const FaultPlan plan({FileCall::read});
        whole.import("Einkat3.xls", large, false);
        ASSERT_TRUE(whole.user.texts(Shown::error).empty());
        ASSERT_EQ(economicflows->items[0].infra, 1);
        reads = plan.calls();
    }
    ETH3Project p;
    holdbeton();
    const FaultPlan plan({FileCall::read}, reads * 3 / 4, diskfaults[0]);
    p.import("Einkat3.xls", large, false);
    ASSERT_EQ(plan.failures(), 1);
    ASSERT_EQ(p.user.texts(Shown::error).size(), 1U);
    EXPECT_EQ(processes->count, 0);
    ASSERT_EQ(economicflows->count, 1);
    EXPECT_EQ(economicflows->items[0].infra, 0);
}

TEST(checkimportfile, AMissingFirstFileEndsTheRunWithNothingChanged)
{
    ETH3Project p;
    p.options.eth3.path = p.file("nowhere");
    Titemcounts before;
    status->countitems(before);
    EXPECT_FALSE(p.run(ImportPage::eth3));
    EXPECT_EQ(p.user.beeps, 1);
    EXPECT_EQ(p.user.texts(Shown::information), std::vector<std::string>{"Can not locate files"});
    Titemcounts after;
    status->countitems(after);
    EXPECT_EQ(after.compartments, before.compartments);
    EXPECT_EQ(after.stages, before.stages);
}

}  // namespace

// The tab-delimited export: the files byte for byte, the values at the precision stored, the
// calculated options on a built and solved system, the alternative's own inventory, the
// preview's rows and labels, the round trip through the import sheet, and a failed write.
#include "exchange/tabexport.h"

#include "calc/results.h"
#include "calc/trans.h"
#include "exchange/tabsheet.h"
#include "model/allocationdata.h"
#include "model/projectdata.h"
#include "model/settings.h"
#include "numerics/errors.h"
#include "tests/exchange/exportfixture.h"
#include "toolkit/numtext.h"
#include "toolkit/scoped.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

using Shown = ScriptedUiServices::Shown;

std::string exported(const TabExportChoice& choice)
{
    EXPECT_TRUE(tabexportready(choice));
    EXPECT_TRUE(preparetabexport(choice));
    std::string bytes;
    writetabexport(TabExportTable(choice), [&bytes](std::string_view b) { bytes += b; });
    return bytes;
}

TEST(writetabexport, WritesTheFilesOfEachMatrixByteForByte)
{
    struct Case {
        const char* file;
        TabData data;
        TabOption option = TabOption::unallocated;
        bool codes = true;
        bool chain = false;
        std::int32_t alternative = 0;
    };
    const Case cases[] = {
        {"technology.txt", TabData::technology},
        {"technology-nocodes.txt", TabData::technology, TabOption::unallocated, false},
        {"intervention.txt", TabData::intervention},   // ends without a line end
        {"process.txt", TabData::process},
        {"characterisation.txt", TabData::characterisation},   // transposed; no TAB after the last category
        // Built before it is read, although nothing was solved.
        {"transformed-technology.txt", TabData::technology, TabOption::transformed, true, true, 1},
        // q is not scaled (s = 0): its cells are "0" whatever its coefficients.
        {"scaled-process.txt", TabData::process, TabOption::scaled, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ExportProject p;
        p.steel(c.chain);
        EXPECT_EQ(exported({c.data, c.option, c.codes, c.alternative, 0}),
                  testfiles::slurp(exchangedata(std::string("export/") + c.file)));
    }
}

TEST(writetabexport, SelectionEntryKExportsColumnKAloneWithTheTabRuleOfTheLastCategory)
{
    ExportProject p;
    p.steel(true);
    EXPECT_EQ(exported({TabData::technology, TabOption::unallocated, false, 0, 2}),
              "\t\t\tq\t\r\n\t\t\t-\t\r\nsteel\tmetal\tkg\t0\t\r\nscrap\tmetal\tkg\t1\t\r\n");
    // Category 1 is not the last of the list: its value keeps its TAB; category 2 is.
    EXPECT_EQ(exported({TabData::characterisation, TabOption::unallocated, false, 0, 1}),
              "\t\t\tGWP\t\r\n\t\t\tkg CO2-eq\t\r\nSO2\tair\tkg\t0\t\r\nCO2\tair\tkg\t1\t");
    EXPECT_EQ(exported({TabData::characterisation, TabOption::transformed, false, 1, 2}),
              "\t\t\tacid\t\r\n\t\t\tkg SO2-eq\t\r\nSO2\tair\tkg\t1\r\nCO2\tair\tkg\t0");
    EXPECT_EQ(tabselectionentries(TabData::process, TabOption::unallocated),
              (std::vector<std::string>{"[P1] p", "[P2] q"}));
    EXPECT_EQ(tabselectionentries(TabData::characterisation, TabOption::scaled),
              (std::vector<std::string>{"[C1] GWP", "[C2] acid"}));
}

TEST(storedtext, IsTheShortestTextThatReadsBackToTheSameSingle)
{
    const float values[] = {2.5F, 0.1F, 1.0F / 3.0F, 123456789.0F, 1e-7F, -4.2e20F, 16777217.0F};
    for (const float x : values) {
        SCOPED_TRACE(x);
        const std::string text = storedtext(x);
        EXPECT_EQ(parse_num(text, '.'), x);
        EXPECT_LT(text.size(), 15U);
    }
    EXPECT_EQ(storedtext(1.0F / 3.0F), "0.33333334");
    EXPECT_EQ(storedtext(0.0F), "0");
    EXPECT_EQ(storedtext(-0.0F), "0");
}

TEST(writetabexport, TheFileKeepsEveryDigitStoredWhereThePreviewShowsTheDisplayDigits)
{
    ExportProject p;
    p.steel(false);
    processdata->tmatrix.setelement(1, 1, 1.0L / 3.0L);
    const TabExportChoice choice{TabData::technology, TabOption::unallocated, true, 0, 0};
    EXPECT_NE(exported(choice).find("steel\tS1\tmetal\tkg\t0.33333334\t\r\n"), std::string::npos);
    const TabExportTable table(choice);
    EXPECT_EQ(TabExportPreview(table).cell(5, 3), "0.333");
}

TEST(tabexportready, ScaledNeedsAnAlternativeThatTakesPartInTheCalculation)
{
    ExportProject p;
    p.steel(true);
    const std::int32_t idle = ExportProject::alternative("idle");
    alternatives->items[static_cast<std::size_t>(idle - 1)].active = 0;
    struct Case {
        TabOption option;
        std::int32_t alternative;
        bool ready;
    };
    const Case cases[] = {{TabOption::scaled, 0, false}, {TabOption::scaled, 1, true}, {TabOption::scaled, idle, false},
                          {TabOption::transformed, 0, true}, {TabOption::unallocated, idle, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alternative);
        EXPECT_EQ(tabexportready({TabData::process, c.option, true, c.alternative, 0}), c.ready);
    }
}

// The alternative's column once read whatever inventory the results held last, that of
// another alternative among them.
TEST(TabExportTable, TheAlternativeColumnHoldsTheInventoryOfTheChosenAlternative)
{
    ExportProject p;
    p.steel(true);
    const std::int32_t scrap = ExportProject::alternative("scrap only");
    alternativedata->fmatrix.setelement(2, scrap, 1);   // s = (0, 1): 3 CO2
    const std::int32_t idle = ExportProject::alternative("idle");
    alternativedata->fmatrix.setelement(1, idle, 1);
    alternatives->items[static_cast<std::size_t>(idle - 1)].active = 0;
    trans->dimension();
    results->solve(2);   // the results hold "scrap only"
    ASSERT_EQ(results->solvedalternative, 2U);

    for (const TabOption option : {TabOption::unallocated, TabOption::transformed}) {
        const TabExportChoice choice{TabData::intervention, option, true, 1, 0};
        ASSERT_TRUE(preparetabexport(choice));
        const TabExportTable table(choice);
        EXPECT_EQ(table.alternativevalue(TabExportTable::Block::environmental, 2), 1.0F);   // 0.5 x 2
    }
    // An alternative outside the calculation has no inventory: its cells stay empty.
    const TabExportChoice inactive{TabData::process, TabOption::unallocated, true, idle, 0};
    ASSERT_TRUE(preparetabexport(inactive));
    const TabExportTable table(inactive);
    EXPECT_EQ(table.alternativevalue(TabExportTable::Block::economic, 1), 1.0F);   // the stored demand
    EXPECT_EQ(table.alternativevalue(TabExportTable::Block::environmental, 2), std::nullopt);
    std::string bytes;
    writetabexport(table, [&bytes](std::string_view b) { bytes += b; });
    EXPECT_TRUE(bytes.ends_with("CO2\t\tair\tkg\t0.5\t3\t"));
}

TEST(writetabexport, WithoutProcessesOnlyTheDescriptionsAndTheAlternativeAreWritten)
{
    ExportProject p;
    const std::int32_t steel = ExportProject::economic("steel", "S1");
    ExportProject::environmental("CO2");
    alternativedata->fmatrix.setelement(steel, ExportProject::alternative("two steel"), 4);
    EXPECT_EQ(exported({TabData::process, TabOption::unallocated, true, 1, 0}),
              "\t\t\t\ttwo steel\r\n\t\t\t\t-\r\nsteel\tS1\tmetal\tkg\t4\t\r\n\r\nCO2\t\tair\tkg\t");
    // Nothing to solve: the solve says so, once, and the inventory stays empty.
    EXPECT_EQ(p.user.texts(Shown::information), (std::vector<std::string>{"No processes/industries defined"}));
    EXPECT_EQ(p.user.texts(Shown::question), std::vector<std::string>{});
}

TEST(preparetabexport, ASystemThatCannotBeSolvedOffersTheDiagnosisAndScaledWritesNothing)
{
    ExportProject p;
    p.steel(true);
    processdata->tmatrix.setelement(2, 1, 1);   // q makes twice what p makes: A is singular
    processdata->tmatrix.setelement(1, 2, 4);
    processdata->tmatrix.setelement(2, 2, 2);
    p.user.answercancel();
    EXPECT_FALSE(preparetabexport({TabData::process, TabOption::scaled, true, 1, 0}));
    p.user.answercancel();
    const TabExportChoice unallocated{TabData::intervention, TabOption::unallocated, true, 1, 0};
    ASSERT_TRUE(preparetabexport(unallocated));
    EXPECT_EQ(TabExportTable(unallocated).alternativevalue(TabExportTable::Block::environmental, 2), std::nullopt);
    EXPECT_EQ(p.user.texts(Shown::question),
              (std::vector<std::string>(2, "Could not solve inventory. What keeps it from being solved:\n"
                                           "* flows that come from more than one process: economic flow [G1] steel "
                                           "([P1] and [P2]) and economic flow [G2] scrap ([P1] and [P2])\n"
                                           "* processes that make several products in one column: process [P1] p ([G1] "
                                           "and [G2], none) and process [P2] q ([G1] and [G2], none)\n"
                                           "* processes that make the same products in the same proportions: [P1] and "
                                           "[P2] ([G1] and [G2])\n"
                                           "Give diagnosis?")));
}

TEST(TabExportPreview, LabelsTheRowsAndLeavesTheEmptyRowsOfEachMatrix)
{
    ExportProject p;
    p.steel(true);
    struct Case {
        TabData data;
        int rows;
        std::vector<std::string> labels;   // column 0 from row 3
        std::string heading;               // row 0 of the class column
    };
    const Case cases[] = {
        {TabData::technology, 6, {"[G/W1]", "[G/W2]", ""}, "Class/Compartment"},
        {TabData::intervention, 6, {"", "[E1]", "[E2]"}, "Class/Compartment"},
        {TabData::process, 8, {"[G/W1]", "[G/W2]", "", "[E1]", "[E2]"}, "Class/Compartment"},
        {TabData::characterisation, 5, {"[E1]", "[E2]"}, "Compartment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.data));
        const TabExportChoice choice{c.data, TabOption::unallocated, true, 1, 0};
        ASSERT_TRUE(preparetabexport(choice));
        const TabExportTable table(choice);
        const TabExportPreview preview(table);
        EXPECT_EQ(preview.rows(), c.rows);
        const bool alternative = c.data != TabData::characterisation;
        EXPECT_EQ(preview.cols(), 7 + (alternative ? 1 : 0));
        for (std::size_t k = 0; k < c.labels.size(); ++k)
            EXPECT_EQ(preview.cell(0, 3 + static_cast<int>(k)), c.labels[k]);
        EXPECT_EQ(preview.cell(3, 0), c.heading);
        EXPECT_EQ(
            (std::vector<std::string>{preview.cell(0, 1), preview.cell(0, 2), preview.cell(1, 0), preview.cell(2, 0)}),
            (std::vector<std::string>{"Name", "Unit", "Name", "Code"}));
        if (alternative) {
            EXPECT_EQ((std::vector<std::string>{preview.cell(7, 0), preview.cell(7, 1), preview.cell(7, 2)}),
                      (std::vector<std::string>{"alternative", "two steel", "-"}));
        }
    }
    const TabExportTable table({TabData::process, TabOption::unallocated, true, 1, 0});
    const TabExportPreview preview(table);
    EXPECT_EQ((std::vector<std::string>{preview.cell(1, 3), preview.cell(2, 3), preview.cell(3, 3), preview.cell(4, 3),
                                        preview.cell(5, 3), preview.cell(6, 3), preview.cell(7, 3)}),
              (std::vector<std::string>{"steel", "S1", "metal", "kg", "2", "0", "4"}));
    EXPECT_EQ((std::vector<std::string>{preview.cell(5, 0), preview.cell(5, 1), preview.cell(5, 2)}),
              (std::vector<std::string>{"[P1]", "p", "-"}));
    EXPECT_EQ(preview.cell(7, 7), "1");   // the inventory of two steel: 0.5 x 2 CO2
}

TEST(writetabexport, TheProcessMatrixReadsBackAsAProcessesSheet)
{
    ExportProject p;
    p.steel(true);
    processdata->tmatrix.setelement(2, 1, -1.0L / 7.0L);   // p takes scrap
    processdata->imatrix.setelement(1, 2, 6.02e23L);
    processes->items[1].unit = 3;   // per hour
    environmentalflows->items[1].code = "124-38-9";
    const std::string file = p.file("processes.txt");
    ASSERT_TRUE(preparetabexport({TabData::process, TabOption::unallocated, true, 0, 0}));
    ASSERT_TRUE(writetabexportfile(TabExportTable({TabData::process, TabOption::unallocated, true, 0, 0}), file));

    // What the import should give: every entry by the texts of its flow and process.
    using Entries = std::vector<std::tuple<std::string, std::string, float>>;
    const auto economic = [](std::int32_t e) {
        const Teconomicflow& f = economicflows->item(e);
        return f.name + "/" + f.code + "/" + klasses->getname(f.klass) + "/" + units->getname(f.unit);
    };
    const auto environmental = [](std::int32_t e) {
        const Tenvironmentalflow& f = environmentalflows->item(e);
        return f.name + "/" + f.code + "/" + compartments->getname(f.compartment) + "/" + units->getname(f.unit);
    };
    const auto entries = [&] {
        Entries all;
        const auto add = [&all](const std::string& flow, std::uint32_t p, long double v) {
            const auto process = static_cast<std::int32_t>(p);
            all.emplace_back(flow, processes->getname(process) + "/" + processes->getunitname(process),
                             static_cast<float>(v));
        };
        processdata->tmatrix.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double v) {
            add(economic(static_cast<std::int32_t>(i)), j, v);
        });
        processdata->imatrix.forEachEntry([&](std::uint32_t i, std::uint32_t j, long double v) {
            add(environmental(static_cast<std::int32_t>(i)), j, v);
        });
        std::sort(all.begin(), all.end());
        return all;
    };
    const Entries before = entries();
    p.project.newproject();
    ASSERT_TRUE(p.importsheet(file, sheetkind::processes));
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(processes->count, 2);
    EXPECT_EQ(economicflows->count, 2);
    EXPECT_EQ(environmentalflows->count, 2);
}

// The import reads a flow as a waste where its class cell begins with "waste" or, with "Contain a
// waste string", holds one: the sheet carries the kind there for either box and both, so that
// wastes come back wastes, goods of the classes "waste management" and "recycled waste paper"
// goods, and with them the cut-off states and the results. By hand, 10 steel: p 10 times makes 2
// scrap, which t treats twice, taking 0.6 landfill from l: CO2 20 + 2 x 0.5 + 0.6 x 0.1 = 21.06.
// Regression: with "Contain a waste string" the paper came back a waste.
TEST(writetabexport, TheSheetCarriesEachFlowsKindSoThatItReadsBackWithItsCutOffAndResults)
{
    ExportProject p;
    const std::int32_t steel = ExportProject::economic("steel", "S1");
    const std::int32_t scrap = ExportProject::economic("scrap", "S2");
    const std::int32_t landfill = ExportProject::economic("landfill volume", "S3");
    const std::int32_t water = ExportProject::economic("water", "S4");   // made by no process
    const std::int32_t paper = ExportProject::economic("paper", "S5");   // in no process
    economicflows->items[static_cast<std::size_t>(paper - 1)].klass = klasses->findoradd("recycled waste paper");
    economicflows->items[static_cast<std::size_t>(scrap - 1)].kind = 1;
    economicflows->items[static_cast<std::size_t>(landfill - 1)].klass = klasses->findoradd("waste management");
    economicflows->items[static_cast<std::size_t>(water - 1)].klass = 1;   // "-"
    const std::int32_t co2 = ExportProject::environmental("CO2");
    const std::int32_t making = ExportProject::process("p");
    const std::int32_t treating = ExportProject::process("t");
    const std::int32_t filling = ExportProject::process("l");
    Tprocessdata& d = *processdata;
    d.tmatrix.setelement(steel, making, 1);
    d.tmatrix.setelement(scrap, making, 0.2F);
    d.tmatrix.setelement(water, making, -3);
    d.imatrix.setelement(co2, making, 2);
    d.tmatrix.setelement(scrap, treating, -1);
    d.tmatrix.setelement(landfill, treating, -0.3F);
    d.imatrix.setelement(co2, treating, 0.5F);
    d.tmatrix.setelement(landfill, filling, 1);
    d.imatrix.setelement(co2, filling, 0.1F);

    struct Flow {
        std::string name, klass;
        std::uint8_t kind, cutoff;
        bool operator==(const Flow&) const = default;
    };
    const auto flows = [] {
        projectdata->autocutoff();
        std::vector<Flow> all;
        for (std::int32_t e = 1; e <= economicflows->count; ++e) {
            const Teconomicflow& f = economicflows->item(e);
            all.push_back({f.name, klasses->getname(f.klass), f.kind, f.cutoff});
        }
        return all;
    };
    const auto inventory = [](const std::string& product, float amount) {
        std::int32_t a = ExportProject::alternative("ten " + product);
        for (std::int32_t e = 1; e <= economicflows->count; ++e)
            if (economicflows->item(e).name == product) alternativedata->fmatrix.setelement(e, a, amount);
        results->solve(static_cast<std::uint32_t>(a));
        EXPECT_TRUE(results->solved);
        return static_cast<float>(results->inventory.getelement(1));
    };
    const std::vector<Flow> before = flows();
    const float co2before = inventory("steel", 10);
    EXPECT_NEAR(co2before, 21.06F, 1e-5F);

    const TabExportChoice choice{TabData::process, TabOption::unallocated, true, 0, 0};
    const std::string file = p.file("kinds.txt");
    ASSERT_TRUE(preparetabexport(choice));
    ASSERT_TRUE(writetabexportfile(TabExportTable(choice), file));
    const std::string sheet = testfiles::slurp(file);
    for (const char* row : {"steel\tS1\tmetal\tkg\t", "scrap\tS2\twaste (metal)\tkg\t",
                            "landfill volume\tS3\tWaste management\tkg\t", "water\tS4\t-\tkg\t",
                            "paper\tS5\trecycled Waste paper\tkg\t"})
        EXPECT_NE(sheet.find(std::string("\r\n") + row), std::string::npos) << row;
    EXPECT_EQ(p.user.texts(Shown::information), std::vector<std::string>{});   // nothing left out

    struct Boxes {
        bool begin, contain;
    };
    for (const Boxes boxes : {Boxes{true, false}, Boxes{false, true}, Boxes{true, true}}) {
        SCOPED_TRACE(std::to_string(boxes.begin) + std::to_string(boxes.contain));
        p.rules.wastebegin = boxes.begin;
        p.rules.wastecontains = boxes.contain;
        p.project.newproject();
        ASSERT_TRUE(p.importsheet(file, sheetkind::processes, false));
        const std::vector<Flow> after = flows();
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t k = 0; k < after.size(); ++k) {
            SCOPED_TRACE(before[k].name);
            EXPECT_EQ(after[k].name, before[k].name);
            EXPECT_EQ(after[k].kind, before[k].kind);
            EXPECT_EQ(after[k].cutoff, before[k].cutoff);
        }
        EXPECT_EQ(after[3].cutoff, 2);   // water: cut off automatically, as before
        EXPECT_EQ(inventory("steel", 10), co2before);
    }

    // Read back and written again, the classes no longer change.
    const std::string again = p.file("again.txt");
    ASSERT_TRUE(writetabexportfile(TabExportTable(choice), again));
    EXPECT_EQ(testfiles::slurp(again), sheet);
}

// The program's own waste strings mark the class cells as "Contain a waste string" reads them: a
// waste's names the first where it holds none, a good's loses each by a letter's case.
TEST(writetabexport, TheClassCellsFollowTheProgramsWasteStrings)
{
    ExportProject p;
    ScopedValue<Tstrvector> words{programsettings->wastes, Tstrvector::createempty()};
    programsettings->wastes.setelement(1, "scrap");
    programsettings->wastes.setelement(2, "");
    const std::int32_t slag = ExportProject::economic("slag", "W1");
    const std::int32_t metal = ExportProject::economic("metal", "G1");
    economicflows->items[static_cast<std::size_t>(slag - 1)].kind = 1;
    economicflows->items[static_cast<std::size_t>(slag - 1)].klass = klasses->findoradd("residues");
    economicflows->items[static_cast<std::size_t>(metal - 1)].klass = klasses->findoradd("scrap metal");
    const std::int32_t making = ExportProject::process("p");
    processdata->tmatrix.setelement(metal, making, 1);
    processdata->tmatrix.setelement(slag, making, 0.5F);
    const TabExportChoice choice{TabData::technology, TabOption::unallocated, true, 0, 0};
    const std::string file = p.file("words.txt");
    ASSERT_TRUE(preparetabexport(choice));
    ASSERT_TRUE(writetabexportfile(TabExportTable(choice), file));
    const std::string sheet = testfiles::slurp(file);
    for (const char* row : {"slag\tW1\twaste scrap (residues)\tkg\t", "metal\tG1\tScrap metal\tkg\t"})
        EXPECT_NE(sheet.find(std::string("\r\n") + row), std::string::npos) << row << "\n" << sheet;
    p.rules.wastebegin = false;
    p.rules.wastecontains = true;
    p.project.newproject();
    ASSERT_TRUE(p.importsheet(file, sheetkind::processes, false));
    ASSERT_EQ(economicflows->count, 2);
    EXPECT_EQ(economicflows->items[0].kind, 1);
    EXPECT_EQ(economicflows->items[1].kind, 0);
}

// Regression: goods came back as wastes where the waste strings differ in letter case only ("Scrap"
// and "scrap"), are one capital letter ("W") or hold no letter. Every flow of each class and kind,
// exported under each set of waste strings and read back under each box of "Mark as waste", keeps
// its kind, or the export's message names it, and then the flow does change kind: 7 sets of strings
// x 17 classes x 2 kinds x 3 boxes = 714 cases, under three export choices. Only a waste string
// without a letter, and a settings without one, leave flows that no cell can mark.
TEST(writetabexportfile, EveryClassCellReadsBackWithItsKindOrIsNamed)
{
    const std::vector<std::string> classes{"metal",         "-",      "waste",      "waste management",
                                           "Waste management", "wastewater", "recycled waste paper",
                                           "scrap",         "scrap metal", "Scrap metal", "SCRAP", "Wood",
                                           "wAste",         "steel-making", "type 1", "lab glass", "w"};
    struct Strings {
        const char* what;
        std::vector<std::string> words;
        std::vector<std::string> unmarkedgoods;   // classes of the goods no cell can mark
        bool wastesunmarked;
    };
    const Strings sets[] = {
        {"the default", {"waste"}, {}, false},
        {"none", {}, {}, true},
        {"two cases of one", {"Scrap", "scrap"}, {}, false},
        {"one capital", {"W"}, {}, false},
        {"no letter", {"-"}, {"-", "steel-making"}, false},
        {"the mark in both cases", {"waste", "Waste", "scrap"}, {}, false},
        {"a digit, and three cases of two letters", {"1", "ab", "Ab", "aB"}, {"type 1"}, false},
    };
    const TabExportChoice choices[] = {{TabData::technology, TabOption::unallocated, true, 0, 0},
                                       {TabData::process, TabOption::unallocated, true, 0, 0},
                                       {TabData::technology, TabOption::transformed, true, 0, 0}};
    ExportProject p;
    // Flow k is made (or treated, a waste) by process k alone: every flow is a row of the system.
    struct Flow {
        std::string name, klass;
        std::uint8_t kind;
    };
    std::vector<Flow> flows;
    for (const std::string& klass : classes)
        for (const std::uint8_t kind : {0, 1})
            flows.push_back({"flow " + std::to_string(flows.size() + 1), klass, kind});
    const auto build = [&] {
        p.project.newproject();
        for (const Flow& f : flows) {
            const std::int32_t e = ExportProject::economic(f.name, "");
            economicflows->items[static_cast<std::size_t>(e - 1)].klass = klasses->findoradd(f.klass);
            economicflows->items[static_cast<std::size_t>(e - 1)].kind = f.kind;
            processdata->tmatrix.setelement(e, ExportProject::process("p" + std::to_string(e)), f.kind != 0 ? -1 : 1);
        }
    };
    // The names of the flows a paragraph of the message lists, by its heading's start.
    const auto named = [](const std::string& message, const std::string& heading) {
        std::vector<std::string> names;
        std::size_t at = message.find(heading);
        if (at == std::string::npos) return names;
        for (at = message.find('\n', at); at != std::string::npos && message.compare(at, 2, "\n\n") != 0;
             at = message.find('\n', at + 1)) {
            const std::size_t from = message.find("] ", at) + 2;
            names.push_back(message.substr(from, message.find(" (class", from) - from));
        }
        return names;
    };
    const std::string goodsheading = "Read back with \"Contain a waste string\" ticked, these goods";
    const std::string wastesheading = "Read back with \"Contain a waste string\" alone, these wastes";
    const std::string file = p.file("kinds.txt");
    // A new project has the waste string "waste": the strings are set after it.
    const ScopedValue<Tstrvector> keep{programsettings->wastes, Tstrvector::createempty()};
    const auto setwords = [](const std::vector<std::string>& words) {
        programsettings->wastes = Tstrvector::createempty();
        for (std::size_t k = 0; k < words.size(); ++k)
            programsettings->wastes.setelement(static_cast<std::uint32_t>(k + 1), words[k]);
    };
    for (const Strings& set : sets) {
        std::vector<std::string> goodsexpected, wastesexpected;
        for (const Flow& f : flows) {
            if (f.kind == 0 && std::find(set.unmarkedgoods.begin(), set.unmarkedgoods.end(), f.klass) !=
                                   set.unmarkedgoods.end())
                goodsexpected.push_back(f.name);
            if (f.kind != 0 && set.wastesunmarked) wastesexpected.push_back(f.name);
        }
        for (const TabExportChoice& choice : choices) {
            SCOPED_TRACE(std::string(set.what) + ", choice " + std::to_string(static_cast<int>(choice.data)) +
                         std::to_string(static_cast<int>(choice.option)));
            build();
            setwords(set.words);
            p.user.shown.clear();
            ASSERT_TRUE(preparetabexport(choice));
            ASSERT_TRUE(writetabexportfile(TabExportTable(choice), file));
            const std::vector<std::string> shown = p.user.texts(Shown::information);
            const std::string message = shown.empty() ? std::string() : shown.front();
            const std::vector<std::string> goods = named(message, goodsheading);
            const std::vector<std::string> wastes = named(message, wastesheading);
            EXPECT_EQ(goods, goodsexpected);
            EXPECT_EQ(wastes, wastesexpected);
            // Read into a new project, whose waste string is "waste", and appended to an empty project
            // that holds the strings of the export.
            for (const bool append : {false, true})
                for (const auto& [begin, contain] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
                    SCOPED_TRACE(std::string(append ? "appended, " : "new project, ") + (begin ? "begin " : "") +
                                 (contain ? "contain" : ""));
                    p.rules.wastebegin = begin;
                    p.rules.wastecontains = contain;
                    p.project.newproject();
                    setwords(set.words);
                    ASSERT_TRUE(p.importsheet(file, sheetkind::processes, append));
                    ASSERT_EQ(economicflows->count, static_cast<std::int32_t>(flows.size()));
                    for (std::int32_t e = 1; e <= economicflows->count; ++e) {
                        const Teconomicflow& back = economicflows->item(e);
                        const auto f = std::find_if(flows.begin(), flows.end(),
                                                    [&](const Flow& x) { return x.name == back.name; });
                        ASSERT_NE(f, flows.end()) << back.name;
                        const bool listed = std::find(goods.begin(), goods.end(), f->name) != goods.end() ||
                                            std::find(wastes.begin(), wastes.end(), f->name) != wastes.end();
                        const bool changes = append && listed && contain && (f->kind == 0 || !begin);
                        EXPECT_EQ(back.kind, changes ? 1 - f->kind : f->kind)
                            << f->name << " of class " << f->klass << ": " << klasses->getname(back.klass);
                    }
                }
        }
    }
}

// What the sheet cannot hold of the processes it shows is said after the export: their
// allocation and the flows cut off by hand, which come back into the system.
TEST(writetabexportfile, NamesTheAllocationsAndTheHandMadeCutOffsTheSheetLeavesOut)
{
    ExportProject p;
    p.steel(true);
    const std::int32_t heat = ExportProject::economic("heat", "H1");
    processdata->tmatrix.setelement(heat, 1, 4);   // p makes steel and heat
    processes->items[0].allocationmethod = allocationpartitioning1;
    allocationdata->descr1.setelement(1, "by energy");
    economicflows->items[static_cast<std::size_t>(heat - 1)].cutoff = 0;
    const std::string file = p.file("leftout.txt");
    const TabExportChoice unallocated{TabData::technology, TabOption::unallocated, true, 0, 0};
    ASSERT_TRUE(writetabexportfile(TabExportTable(unallocated), file));
    EXPECT_EQ(p.user.texts(Shown::information),
              std::vector<std::string>{"Written without their allocation, which a tab-delimited sheet does not hold; "
                                       "read back, each of their products is a product of the process:\n"
                                       "[P1] p: partitioning1 (by energy)\n\n"
                                       "Cut off by hand in the project, which the sheet cannot say; read back, these "
                                       "flows are in the system:\n[G3] heat"});
    // The second column alone shows q, which has neither.
    p.user.shown.clear();
    ASSERT_TRUE(writetabexportfile(TabExportTable({TabData::technology, TabOption::unallocated, true, 0, 2}), file));
    EXPECT_EQ(p.user.texts(Shown::information), std::vector<std::string>{});
}

// A process's purchases from industries have no row in an unallocated sheet of flows: after the
// technology and the process matrix the message names each process shown that buys from one.
// The intervention matrix has no economic rows to miss them, and the transformed system holds the
// industries' rows itself.
TEST(writetabexportfile, NamesTheProcessesWhosePurchasesFromIndustriesTheSheetLeavesOut)
{
    ExportProject p;
    p.steel(true);
    industries->insertitem(1);
    industries->items[0].name = "grid";
    processdata->hmatrix.setelement(1, 1, -1.5F);   // p buys from the grid
    const std::string named = "Written without their purchases from industries, which the sheet has no rows for; "
                              "read back, these processes buy nothing from industries:\n[P1] p: [I1] grid";
    struct Case {
        TabData data;
        TabOption option;
        std::int32_t selection;
        bool told;
    };
    for (const Case& c : {Case{TabData::technology, TabOption::unallocated, 0, true},
                          Case{TabData::process, TabOption::unallocated, 1, true},
                          Case{TabData::process, TabOption::unallocated, 2, false},   // q alone
                          Case{TabData::intervention, TabOption::unallocated, 0, false},
                          Case{TabData::technology, TabOption::transformed, 0, false}}) {
        SCOPED_TRACE(static_cast<int>(c.data) * 10 + static_cast<int>(c.option));
        p.user.shown.clear();
        const TabExportChoice choice{c.data, c.option, true, 0, c.selection};
        ASSERT_TRUE(preparetabexport(choice));
        ASSERT_TRUE(writetabexportfile(TabExportTable(choice), p.file("purchases.txt")));
        EXPECT_EQ(p.user.texts(Shown::information), c.told ? std::vector<std::string>{named} : std::vector<std::string>{});
    }
}

// Names with letters beyond ASCII reach the file as UTF-8, each line ended by CR LF.
TEST(writetabexportfile, NamesBeyondAsciiAreWrittenAsUtf8)
{
    ExportProject p;
    p.steel(false);
    economicflows->items[0].name = "W\u00e4rme, Fernw\u00e4rme \u2013 \u00d8 50 mm";
    processes->items[0].name = "Fernw\u00e4rme \u2013 \u00d8";
    const std::string file = (p.dir.path / "Data.txt").string();
    ASSERT_TRUE(writetabexportfile(TabExportTable({TabData::technology, TabOption::unallocated, false, 0, 0}), file));
    EXPECT_EQ(testfiles::slurp(file), "\t\t\tFernw\xC3\xA4rme \xE2\x80\x93 \xC3\x98\t\r\n"
                                      "\t\t\t-\t\r\n"
                                      "W\xC3\xA4rme, Fernw\xC3\xA4rme \xE2\x80\x93 \xC3\x98 50 mm\tmetal\tkg\t2\t\r\n");
}

// A write that fails on its way: the folder refuses a new file, or the disk takes no more.
TEST(writetabexportfile, AFailedWriteLeavesTheOldFileAsItWasAndSaysSo)
{
    ExportProject p;
    p.steel(true);
    const std::string old = "an older export\r\n";
    const TabExportTable table({TabData::process, TabOption::unallocated, true, 0, 0});

    {
        SCOPED_TRACE("a file-size limit below the table");
        const std::string file = p.write("limited.txt", old);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit before{};
        ::getrlimit(RLIMIT_FSIZE, &before);
        rlimit small = before;
        small.rlim_cur = 16;
        ::setrlimit(RLIMIT_FSIZE, &small);
        const bool written = writetabexportfile(table, file);
        ::setrlimit(RLIMIT_FSIZE, &before);
        EXPECT_FALSE(written);
        EXPECT_EQ(testfiles::slurp(file), old);
    }
    if (::geteuid() != 0) {
        SCOPED_TRACE("a read-only folder");
        std::filesystem::create_directory(p.dir.path / "locked");
        const std::string file = p.write("locked/Data.txt", old);
        std::filesystem::permissions(p.dir.path / "locked", std::filesystem::perms::owner_read |
                                                                std::filesystem::perms::owner_exec);
        EXPECT_FALSE(writetabexportfile(table, file));
        EXPECT_EQ(testfiles::slurp(file), old);
    }
    for (const std::string& text : p.user.texts(Shown::information)) EXPECT_EQ(text, "File could not be exported");
    EXPECT_FALSE(p.user.texts(Shown::information).empty());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(p.dir.path))
        EXPECT_NE(entry.path().filename().string().front(), '.') << "a temporary file was left behind";
}

}  // namespace

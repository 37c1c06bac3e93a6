// The ILCD readers on the team's ELCD folder: locations and categories in both modes, unit groups
// and flow properties through the bulk reading, the flows of each type with their units and
// meta-information, the process data set with its double entries and "&Replace existing data",
// references that are refused or missing, broken files that leave the project as it was, and the
// same process in each shape published files have (1.0 and 1.1 names, prefixes, references
// without ".xml", versioned files, empty uris, only refObjectId) importing alike.
#include "exchange/ilcd.h"

#include "exchange/detail/ilcdstate.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/simplelists.h"
#include "model/status.h"
#include "tests/exchange/elcdfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using Shown = ScriptedUiServices::Shown;

const char* const co2uuid = "08a91e70-3ddc-11dd-96a5-0050c2490048";
const char* const missingflow = "../flows/b6c7d8e9-fa0b-4c12-9345-f60718293041.xml";

template <class List>
std::vector<std::string> names(const List* list)
{
    std::vector<std::string> all;
    for (std::int32_t k = 1; k <= list->count; ++k) all.push_back(list->items[k - 1].name);
    return all;
}

template <class List>
std::int32_t named(const List* list, const std::string& name)
{
    for (std::int32_t k = 1; k <= list->count; ++k)
        if (list->items[k - 1].name == name) return k;
    return 0;
}

float value(const Tnummatrix& m, std::int32_t i, std::int32_t j) { return static_cast<float>(at(m, i, j)); }

TEST(readelcdcategories, ListsInBothModesAndLocationsByValueOrFullName)
{
    struct Case {
        bool full;
        std::vector<std::string> stages, classes, regions;
    };
    const Case cases[] = {
        {false, {"-", "Materials", "Energy carriers"}, {"-", "Intermediate products"}, {"-", "FR", "DE"}},
        // Only the subcategories, joined to their category; the empty location gives no region.
        {true, {"-", "Materials_inorganic chemicals", "Materials_metals"}, {"-", "Intermediate products_metals"},
         {"-", "France", "Germany"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.full);
        ElcdProject p;
        p.options.elcd.importunits = true;
        p.options.elcd.fullstagenames = c.full;
        p.options.elcd.fullregionnames = c.full;
        ASSERT_TRUE(p.run(ImportPage::elcd));
        EXPECT_EQ(names(stages), c.stages);
        EXPECT_EQ(names(klasses), c.classes);
        EXPECT_EQ(names(regions), c.regions);
        // "Emi" and "Res" categories and their subcategories, the media, are compartments in both modes.
        EXPECT_EQ(names(compartments),
                  (std::vector<std::string>{"-", "Emissions", "Emissions to air", "Resources", "in ground"}));
        // The unit group of g, kg and t with the second as its reference brings kg alone.
        EXPECT_EQ(names(units), (std::vector<std::string>{"-", "kg"}));
        EXPECT_TRUE(p.user.texts(Shown::error).empty());
    }
}

// Regression: the list gave "Emissions" and "Resources" alone while the flows that followed were
// filed under their media, so ticking the box listed compartments no flow used.
TEST(readelcdcategories, TheFlowsThatFollowMeetTheListedMediaOnceEach)
{
    ElcdProject p;
    p.options.elcd.importunits = true;
    p.options.elcd.importenvironmentalflows = true;
    const std::string air = testfiles::slurp(p.folder + "/flows/" + co2uuid + ".xml");
    struct Flow {
        const char* uuid;
        const char* name;
        std::string from, to;   // its category path
        const char* compartment;
    };
    const Flow flows[] = {
        {co2uuid, "carbon dioxide", "", "", "Emissions to air"},
        // Listed, but spelt in another letter case: the listed one.
        {"aaaaaaaa-1111-4222-8333-444444444444", "sulphur dioxide", ">Emissions to air<", ">emissions to AIR<",
         "Emissions to air"},
        // Not listed: added once.
        {"bbbbbbbb-1111-4222-8333-444444444444", "ammonia", ">Emissions to air<", ">Emissions to fresh water<",
         "Emissions to fresh water"},
        // The category alone, without a medium.
        {"cccccccc-1111-4222-8333-444444444444", "noise", "<common:category level=\"1\">Emissions to air</common:category>",
         "", "Emissions"},
    };
    for (const Flow& f : flows) {
        if (f.from.empty()) continue;
        testfiles::spit(p.folder + "/flows/" + f.uuid + ".xml",
                        replacedonce(replacedonce(replacedonce(air, co2uuid, f.uuid), "carbon dioxide", f.name), f.from, f.to));
    }
    ASSERT_TRUE(p.run(ImportPage::elcd));
    EXPECT_EQ(names(compartments), (std::vector<std::string>{"-", "Emissions", "Emissions to air", "Resources",
                                                             "in ground", "Emissions to fresh water"}));
    for (const Flow& f : flows) {
        SCOPED_TRACE(f.name);
        const std::int32_t k = named(environmentalflows, f.name);
        ASSERT_NE(k, 0);
        EXPECT_EQ(compartments->getname(environmentalflows->items[k - 1].compartment), f.compartment);
    }
}

TEST(readelcdflow, EachTypeWithItsUnitClassAndMetaInformation)
{
    ElcdProject p;
    p.options.elcd.importeconomicflows = true;
    p.options.elcd.importenvironmentalflows = true;
    // Another emission whose category differs in letter case only: one compartment, as first
    // spelt (the files are read in the order of their names).
    std::string sulphur = testfiles::slurp(p.folder + "/flows/" + co2uuid + ".xml");
    for (const auto& [from, to] : {std::pair{co2uuid, "aaaaaaaa-1111-4222-8333-444444444444"},
                                   {"carbon dioxide", "sulphur dioxide"},
                                   {"Emissions to air", "emissions to Air"}})
        sulphur = replacedonce(sulphur, from, to);
    testfiles::spit(p.folder + "/flows/aaaaaaaa-1111-4222-8333-444444444444.xml", sulphur);
    ASSERT_TRUE(p.run(ImportPage::elcd));
    EXPECT_EQ(environmentalflows->items[named(environmentalflows, "sulphur dioxide") - 1].compartment,
              environmentalflows->items[named(environmentalflows, "carbon dioxide") - 1].compartment);

    // carbon dioxide, steel, slag, nitrogen oxides, methane; the "Other flow" adds nothing.
    EXPECT_EQ(named(environmentalflows, "heat, unspecified") + named(economicflows, "heat, unspecified"), 0);
    const std::int32_t co2 = named(environmentalflows, "carbon dioxide");
    ASSERT_NE(co2, 0);
    const Tenvironmentalflow& f = environmentalflows->items[co2 - 1];
    EXPECT_EQ(f.code, "124-38-9");
    EXPECT_EQ(compartments->getname(f.compartment), "Emissions to air");
    EXPECT_EQ(units->getname(f.unit), "kg");
    EXPECT_EQ(f.sourceid.kind, 2);
    EXPECT_EQ(guidtostr(f.sourceid.uuid), "08A91E70-3DDC-11DD-96A5-0050C2490048");
    ASSERT_EQ(f.metaformat, metaformat_elcd);
    const TFlowMetaInformation2& m = *f.metainformation2;
    EXPECT_EQ(m.baseName, "carbon dioxide");   // stored without its xml:lang
    EXPECT_EQ(m.category1, "Emissions to air");
    EXPECT_EQ(m.typeOfDataSet, "Elementary flow");
    EXPECT_EQ(m.dateAndTimeCompleted, "2008-06-18T12:00:00");
    ASSERT_EQ(m.flowPropertiesList.size(), 1U);
    EXPECT_EQ(m.flowPropertiesList[0].meanValue, "1.0");
    EXPECT_EQ(m.flowPropertiesList[0].referenceToFlowPropertyDataSet.shortDescription, "Mass");

    const std::int32_t steel = named(economicflows, "steel, hot rolled");
    ASSERT_NE(steel, 0);
    EXPECT_EQ(economicflows->items[steel - 1].kind, 0);
    EXPECT_EQ(klasses->getname(economicflows->items[steel - 1].klass), "Intermediate products");
    EXPECT_EQ(economicflows->items[steel - 1].metainformation2->treatmentStandardsRoutes, "EN 10025");
    const std::int32_t slag = named(economicflows, "slag");
    ASSERT_NE(slag, 0);
    EXPECT_EQ(economicflows->items[slag - 1].kind, 1);

    // A property uri that climbs out of the folder is refused; a property file that is missing is
    // missing: both flows get "-", never unit 0, and the report names them once.
    for (const char* name : {"nitrogen oxides", "methane"}) {
        SCOPED_TRACE(name);
        const std::int32_t k = named(environmentalflows, name);
        ASSERT_NE(k, 0);
        EXPECT_EQ(environmentalflows->items[k - 1].unit, 1);
        EXPECT_TRUE(p.reported(std::string("Without a unit, given \"-\": the flow ") + name));
    }
    EXPECT_TRUE(p.reported("Can not open file ../../outside/secret.xml (referred to by "));
    // Where the file was looked for: the folder its uri names, below the ELCD folder.
    EXPECT_TRUE(p.reported("Can not open file ../flowproperties/a5b6c7d8-e9fa-4b01-8234-e5f607182930.xml (referred "
                           "to by d2e3f4a5-b6c7-4d8e-9f01-b2c3d4e5f607.xml), looked for in " + p.folder +
                           "/flowproperties"));
    EXPECT_TRUE(p.user.texts(Shown::information).empty());

    // Read again: the flows are found by their UUID, the one without a UUID is added again.
    const std::int32_t environmental = environmentalflows->count;
    const std::int32_t economic = economicflows->count;
    ASSERT_TRUE(p.run(ImportPage::elcd));
    EXPECT_EQ(environmentalflows->count, environmental);
    EXPECT_EQ(economicflows->count, economic + 1);
}

// Regression: every elementary flow was filed under the top level of its category path, so
// carbon dioxide to air and to fresh water were two flows alike in name, code, compartment and
// unit. The medium, the second level, is the compartment; a flow with the top level alone keeps it.
TEST(readelcdflow, AnElementaryFlowIsFiledUnderItsMedium)
{
    ElcdProject p;
    p.options.elcd.importenvironmentalflows = true;
    const std::string air = testfiles::slurp(p.folder + "/flows/" + co2uuid + ".xml");
    const char* const water = "bbbbbbbb-1111-4222-8333-444444444444";
    testfiles::spit(p.folder + "/flows/" + water + ".xml",
                    replacedonce(replacedonce(air, co2uuid, water), ">Emissions to air<", ">Emissions to fresh water<"));
    const char* const top = "cccccccc-1111-4222-8333-444444444444";
    testfiles::spit(p.folder + "/flows/" + top + ".xml",
                    replacedonce(replacedonce(replacedonce(air, co2uuid, top), "carbon dioxide", "noise"),
                                 "<common:category level=\"1\">Emissions to air</common:category>", ""));
    ASSERT_TRUE(p.run(ImportPage::elcd));
    std::vector<std::string> media;
    for (std::int32_t g = 1; g <= environmentalflows->count; ++g)
        if (environmentalflows->items[g - 1].name == "carbon dioxide")
            media.push_back(compartments->getname(environmentalflows->items[g - 1].compartment));
    std::sort(media.begin(), media.end());
    EXPECT_EQ(media, (std::vector<std::string>{"Emissions to air", "Emissions to fresh water"}));
    EXPECT_EQ(compartments->getname(environmentalflows->items[named(environmentalflows, "noise") - 1].compartment),
              "Emissions");
}

TEST(readelcdflow, AFlowOfAKindNotImportedIsLeftAndFullClassNames)
{
    ElcdProject p;
    p.options.elcd.fullclassnames = true;
    ImportRun run(p.options, p.rules, p.progress, {}, p.user);
    const std::string co2 = p.folder + "/flows/" + co2uuid + ".xml";
    EXPECT_EQ(readelcdflow(run, co2, true, false, false).kind, ' ');
    EXPECT_EQ(environmentalflows->count, 0);
    const Titemlabel steel = readelcdflow(run, p.folder + "/flows/0b8c1b4e-4f2d-4c5e-9a61-2f1d3c4b5a69.xml", true, true, true);
    ASSERT_EQ(steel.kind, 'G');
    EXPECT_EQ(klasses->getname(economicflows->items[steel.number - 1].klass), "Intermediate products_metals");
}

TEST(readelcdprocess, ProcessRecordMetaInformationAndTheDefaultDoubleEntryAnswer)
{
    ElcdProject p;
    p.user.answercancel();   // the double-entry question closed at once: net value
    ASSERT_TRUE(p.import(p.process("steel.xml")));
    ASSERT_EQ(processes->count, 1);
    const Tprocess& process = processes->items[0];
    EXPECT_EQ(process.name, "steel; at plant");
    EXPECT_EQ(process.code, "C24");
    EXPECT_EQ(regions->getname(process.region), "DE");
    EXPECT_EQ(stages->getname(process.stage), "Materials");
    EXPECT_EQ(process.sourceid.kind, 2);
    EXPECT_EQ(guidtostr(process.sourceid.uuid), "7C1E8A2B-3D4F-4A5B-8C6D-9E0F1A2B3C4D");
    EXPECT_EQ(process.author, "J\xC3\xB6rg M\xC3\xBCller");
    EXPECT_EQ(process.date, "2008-06-18T12:00:00");
    EXPECT_EQ(process.description, "Crude steel from the blast furnace.");
    ASSERT_EQ(process.metaformat, metaformat_elcd);
    const TProcessMetaInformation2& m = *process.metainformation2;
    EXPECT_EQ(m.synonyms, "crude steel");
    EXPECT_EQ(m.quantitativeReferenceType, "Reference flow(s)");
    EXPECT_EQ(m.referenceYear, "2005");
    EXPECT_EQ(m.descriptionOfRestrictions, "German average");
    EXPECT_EQ(m.approvalOfOverallConformity, "Fully compliant");
    ASSERT_EQ(m.referenceToDataSource.size(), 2U);
    EXPECT_EQ(m.referenceToDataSource[1].shortDescription, "Plant records");
    EXPECT_EQ(m.copyright, "true");

    // Output 2 and input 0.5 of one flow: the question, answered with its preselected action.
    const std::vector<std::string> questions = p.user.texts(Shown::doubleentry);
    ASSERT_EQ(questions.size(), 1U);
    EXPECT_EQ(p.user.shown.back().kind, Shown::text);
    const auto& asked = std::find_if(p.user.shown.begin(), p.user.shown.end(),
                                     [](const auto& r) { return r.kind == Shown::doubleentry; })->lines;
    EXPECT_EQ(asked[0], "Process: [P1] steel; at plant[DE]");
    EXPECT_EQ(asked[1], "Environmental flow: [E1] carbon dioxide[Emissions to air]");
    EXPECT_EQ(asked[2], "Existing value: 2 kg");
    EXPECT_EQ(asked[3], "Imported value: -0.5 kg");
    const std::int32_t co2 = named(environmentalflows, "carbon dioxide");
    EXPECT_FLOAT_EQ(value(processdata->imatrix, co2, 1), 1.5F);
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, named(economicflows, "steel, hot rolled"), 1), 1.0F);
    // The exchange whose flow file is missing is left out, and the report says so and where the
    // file was looked for; the rest is read.
    EXPECT_EQ(p.notes(), std::vector<std::string>{"Exchanges left out, the flow data set they name not found: 1 (" +
                                                  std::string(missingflow) + " (named by steel.xml), looked for in " +
                                                  p.folder + "/flows)"});
    EXPECT_TRUE(p.user.texts(Shown::information).empty());
    EXPECT_EQ(economicflows->count, 1);
    EXPECT_EQ(environmentalflows->count, 1);
}

TEST(readelcdprocess, EveryTextIsReadWithoutTheLineBreaksAndTabsAroundIt)
{
    ElcdProject p;
    p.user.answercancel();
    const std::string around = "\n\t\t\t\t";
    std::string text = testfiles::slurp(p.process("steel.xml"));
    for (const char* inner : {"J\xC3\xB6rg M\xC3\xBCller", "Crude steel from the blast furnace.", "2008-06-18T12:00:00",
                              "crude steel", "2005", "Blast furnace route", "Attributional", "true", "Plant records"})
        text = replacedonce(text, std::string(">") + inner + "<", ">" + around + inner + around + "<");
    text = replacedonce(text, "location=\"DE\"", "location=\" DE\t\"");
    text = replacedonce(text, "type=\"Reference flow(s)\"", "type=\"Reference flow(s) \"");
    std::string flow = testfiles::slurp(p.folder + "/flows/" + co2uuid + ".xml");
    flow = replacedonce(flow, ">Written for the tests.<", ">" + around + "Written for the tests." + around + "<");
    flow = replacedonce(flow, ">Emissions to air<", ">" + around + "Emissions to air<");
    testfiles::spit(p.folder + "/flows/" + co2uuid + ".xml", flow);
    ASSERT_TRUE(p.import(p.write("padded.xml", text)));
    ASSERT_EQ(processes->count, 1);
    const Tprocess& process = processes->items[0];
    const TProcessMetaInformation2& m = *process.metainformation2;
    const TFlowMetaInformation2& f = *environmentalflows->items[named(environmentalflows, "carbon dioxide") - 1].metainformation2;
    const std::pair<std::string, const char*> read[] = {
        {process.author, "J\xC3\xB6rg M\xC3\xBCller"},
        {process.description, "Crude steel from the blast furnace."},
        {process.date, "2008-06-18T12:00:00"},
        {regions->getname(process.region), "DE"},
        {m.synonyms, "crude steel"},
        {m.referenceYear, "2005"},
        {m.technologyDescriptionAndIncludedProcessesAndLCIResults, "Blast furnace route"},
        {m.LCIMethodPrinciple, "Attributional"},
        {m.copyright, "true"},
        {m.location, "DE"},
        {m.quantitativeReferenceType, "Reference flow(s)"},
        {m.referenceToDataSource.at(1).shortDescription, "Plant records"},
        {m.referenceToPersonOrEntityEnteringTheData.shortDescription, "J\xC3\xB6rg M\xC3\xBCller"},
        {f.generalComment, "Written for the tests."},
        {f.category1, "Emissions to air"}};
    for (const auto& [got, expected] : read) EXPECT_EQ(got, expected);
}

TEST(readelcdprocess, AnExchangeWhoseReferenceNamesNoFileIsNamedInTheReport)
{
    const std::string good = testfiles::slurp(elcddata("processes/steel.xml"));
    const std::string reference =
        "<referenceToFlowDataSet type=\"flow data set\" refObjectId=\"0b8c1b4e-4f2d-4c5e-9a61-2f1d3c4b5a69\" "
        "version=\"02.00.000\" uri=\"../flows/0b8c1b4e-4f2d-4c5e-9a61-2f1d3c4b5a69.xml\">";
    struct Case {
        const char* name;
        std::string attributes;   // of the steel exchange's reference
    };
    const Case cases[] = {{"empty", "uri=\"\" refObjectId=\"\""},
                          {"absent", "type=\"flow data set\""},
                          {"no uuid", "uri=\" \" refObjectId=\"steel\""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElcdProject p;
        p.user.answercancel();
        const std::string file =
            p.write("nothing.xml", replacedonce(good, reference, "<referenceToFlowDataSet " + c.attributes + ">"));
        ASSERT_TRUE(p.import(file));
        ASSERT_EQ(processes->count, 1);
        EXPECT_EQ(economicflows->count, 0);
        EXPECT_TRUE(p.reported("Not read, its flow reference names no data set: exchange 2 of " + file +
                               " (steel, hot rolled)"));
        // The exchanges that name their flows are read, the missing file named as before.
        EXPECT_FLOAT_EQ(value(processdata->imatrix, named(environmentalflows, "carbon dioxide"), 1), 1.5F);
        EXPECT_TRUE(p.reported(std::string("Exchanges left out, the flow data set they name not found: 1 (") +
                               missingflow));
    }
}

TEST(readelcdprocess, DontAskAgainHoldsForItsFileOnly)
{
    ElcdProject p;
    // carbon dioxide three times in one file: output 2, input 0.5, output 4.
    std::string text = testfiles::slurp(p.process("steel.xml"));
    const std::size_t first = text.find("<exchange dataSetInternalID=\"0\"");
    const std::size_t end = text.find("</exchange>", first) + 11;
    std::string third = text.substr(first, end - first);
    third.replace(third.find("<meanAmount>2</meanAmount>"), 26, "<meanAmount>4</meanAmount>");
    third.replace(third.find("<resultingAmount>2</resultingAmount>"), 36, "<resultingAmount>4</resultingAmount>");
    text.insert(text.find("<exchange dataSetInternalID=\"2\""), third + "\r\n    ");
    const std::string thrice = p.write("thrice.xml", text);
    const std::string again = p.write("thrice-again.xml", text);
    p.user.answerdoubleentry(1, true);   // "Use &imported value", "&Don't ask again"
    p.user.answercancel();               // the next file asks again: net value
    p.user.answercancel();
    ASSERT_TRUE(p.import({thrice, again}));
    EXPECT_EQ(p.user.texts(Shown::doubleentry).size(), 3U);
    const std::int32_t co2 = named(environmentalflows, "carbon dioxide");
    EXPECT_FLOAT_EQ(value(processdata->imatrix, co2, 1), 4.0F);         // -0.5, then 4 silently
    EXPECT_FLOAT_EQ(value(processdata->imatrix, co2, 2), 2 - 0.5F + 4);  // asked twice, summed
    EXPECT_EQ(p.user.pending(), 0U);
}

TEST(readelcdprocess, ReplaceClearsTheProcessSoAReimportNeverAddsUp)
{
    ElcdProject p;
    p.user.answercancel();
    ASSERT_TRUE(p.import(p.process("steel.xml")));
    const std::int32_t co2 = named(environmentalflows, "carbon dioxide");
    processdata->imatrixdistr.setelement(static_cast<std::uint32_t>(co2), 1, 1);
    p.options.ecospold.replace = true;
    ASSERT_TRUE(p.import(p.process("steel-again.xml")));
    ASSERT_EQ(processes->count, 1);
    EXPECT_EQ(processes->items[0].description, "Crude steel, revised.");
    EXPECT_FLOAT_EQ(value(processdata->imatrix, co2, 1), 3.0F);
    EXPECT_EQ(at(processdata->imatrixdistr, co2, 1), 0U);
    EXPECT_EQ(p.user.texts(Shown::doubleentry).size(), 1U);   // the first import's only
    EXPECT_EQ(p.report(), std::vector<std::string>{"1 processes replaced"});   // not "no items added or removed"
    // Without Replace the same file gives a process of its own.
    p.options.ecospold.replace = false;
    ASSERT_TRUE(p.import(p.process("steel-again.xml")));
    EXPECT_EQ(processes->count, 2);
}

TEST(readelcdprocess, EachFlowFileIsReadOnceInARun)
{
    // Without meta-information no flow is found by its meta UUID: the second data set finds its
    // flows only because the run kept them. The flow files are gone once the first is read.
    ElcdProject p;
    p.options.elcd.withmetainformation = false;
    p.user.answercancel();
    int read = 0;
    ELCDReaders readers = setelcdreaders({});
    readers.readelcddataset = [&](ImportRun& run, const std::string& file) {
        readelcddataset(run, file);
        if (++read == 1) std::filesystem::remove_all(p.folder + "/flows");
    };
    setelcdreaders(readers);
    ASSERT_TRUE(p.import({p.process("steel.xml"), p.process("steel-again.xml")}));
    ASSERT_EQ(processes->count, 2);
    EXPECT_EQ(economicflows->count, 1);
    EXPECT_EQ(environmentalflows->count, 1);
    const std::int32_t again = processes->items[0].description == "Crude steel, revised." ? 1 : 2;
    EXPECT_FLOAT_EQ(value(processdata->imatrix, named(environmentalflows, "carbon dioxide"), again), 3.0F);
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, named(economicflows, "steel, hot rolled"), again), 1.0F);
    EXPECT_FALSE(p.reported(co2uuid));
    EXPECT_FALSE(p.reported("0b8c1b4e-4f2d-4c5e-9a61-2f1d3c4b5a69"));
}

TEST(readelcdprocess, BrokenFilesFailNamingWhereAndLeaveNothingOfThemselves)
{
    const std::string good = testfiles::slurp(elcddata("processes/steel.xml"));
    const auto replaced = [&](const std::string& from, const std::string& to) { return replacedonce(good, from, to); };
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"emptyamount", replaced("<meanAmount>0.5</meanAmount>", "<meanAmount></meanAmount>"),
         {"'' is not a valid num value", "Exchange: 1"}},
        {"comma", replaced("<meanAmount>0.5</meanAmount>", "<meanAmount>1,5</meanAmount>"),
         {"'1,5' is not a valid num value", "Exchange: 1"}},
        {"cutoff", good.substr(0, good.find("<exchange dataSetInternalID=\"2\"")), {"is not closed", "(line "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElcdProject p;
        p.user.answercancel();
        const std::string before = p.write("before.xml", good);
        const std::string broken = p.write(std::string(c.name) + ".xml", c.bytes);
        p.import({before, broken});   // sorted: "before.xml" is read first
        const std::vector<std::string> errors = p.user.texts(Shown::error);
        ASSERT_EQ(errors.size(), 1U);
        EXPECT_NE(errors[0].find("File: " + broken), std::string::npos) << errors[0];
        for (const std::string& part : c.told) EXPECT_NE(errors[0].find(part), std::string::npos) << errors[0];
        EXPECT_EQ(processes->count, 1);   // the file read before stays
        EXPECT_EQ(regions->count, 2);
    }
}

TEST(readelcddataset, ARootOfNoDataSetIsNamedInTheReport)
{
    ElcdProject p;
    const std::string contact =
        p.write("contact.xml", "<?xml version=\"1.0\"?>\n<contactDataSet xmlns=\"http://lca.jrc.it/ILCD/Contact\"/>\n");
    ASSERT_TRUE(p.import(contact));
    EXPECT_TRUE(p.reported("Not read, its root element <contactDataSet> is not the one expected: " + contact));
    EXPECT_EQ(processes->count, 0);
}

TEST(readelcdprocess, EveryPublishedShapeImportsAlike)
{
    // The Part's own shape first; then 1.1 names with LF ends; prefixed element names with CR LF;
    // references without ".xml", with empty uris or only refObjectId, to versioned files, texts
    // followed by line breaks and tabs, and start and end tags for empty elements.
    for (const char* shape : {"part", "v11", "prefixed", "references"}) {
        SCOPED_TRACE(shape);
        ElcdProject p;
        const std::string folder = exchangedata(std::string("ilcdshapes/") + shape);
        p.options.elcd.path = folder;
        ASSERT_TRUE(p.import(listfiles(folder + "/processes", ".xml")));
        EXPECT_TRUE(p.user.texts(Shown::error).empty());
        EXPECT_EQ(p.notes(), std::vector<std::string>{});
        ASSERT_EQ(processes->count, 1);
        EXPECT_EQ(processes->items[0].name, "steel, hot rolled; at plant");
        EXPECT_EQ(regions->getname(processes->items[0].region), "DE");
        EXPECT_EQ(stages->getname(processes->items[0].stage), "Materials production");
        ASSERT_EQ(economicflows->count, 2);
        ASSERT_EQ(environmentalflows->count, 1);
        struct Exchange {
            char letter;
            const char* name;
            const char* classification;
            const char* unit;
            float amount;
        };
        const Exchange expected[] = {{'G', "steel, hot rolled", "Materials production", "kg", 1.0F},
                                     {'G', "electricity, medium voltage", "Energy carriers and technologies", "kWh", -2.5F},
                                     {'E', "carbon dioxide", "Emissions to air", "kg", 0.8F}};
        for (const Exchange& x : expected) {
            SCOPED_TRACE(x.name);
            if (x.letter == 'G') {
                const std::int32_t e = named(economicflows, x.name);
                ASSERT_NE(e, 0);
                EXPECT_EQ(klasses->getname(economicflows->items[e - 1].klass), x.classification);
                EXPECT_EQ(units->getname(economicflows->items[e - 1].unit), x.unit);
                EXPECT_FLOAT_EQ(value(processdata->tmatrix, e, 1), x.amount);
            } else {
                const std::int32_t g = named(environmentalflows, x.name);
                ASSERT_NE(g, 0);
                EXPECT_EQ(compartments->getname(environmentalflows->items[g - 1].compartment), x.classification);
                EXPECT_EQ(units->getname(environmentalflows->items[g - 1].unit), x.unit);
                EXPECT_FLOAT_EQ(value(processdata->imatrix, g, 1), x.amount);
            }
        }
    }
}

// A process data set in the 1.1 layout with the exchanges given (their elements after the flow
// reference and direction) and the variables of its mathematical relations.
std::string processdataset(const std::string& name, const std::vector<std::pair<std::string, std::string>>& exchanges,
                           const std::string& variables = "")
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<processDataSet xmlns=\"http://lca.jrc.it/ILCD/Process\" "
                       "xmlns:common=\"http://lca.jrc.it/ILCD/Common\" version=\"1.1\">\n"
                       "  <processInformation>\n    <dataSetInformation>\n"
                       "      <name><baseName>" + name + "</baseName></name>\n    </dataSetInformation>\n"
                       "    <mathematicalRelations>" + variables + "</mathematicalRelations>\n"
                       "  </processInformation>\n  <exchanges>\n";
    int id = 0;
    for (const auto& [flow, rest] : exchanges) {
        const bool input = rest.starts_with("Input");
        text += "    <exchange dataSetInternalID=\"" + std::to_string(id++) +
                "\"><referenceToFlowDataSet type=\"flow data set\" refObjectId=\"" + flow + "\" uri=\"../flows/" +
                flow + ".xml\"/><exchangeDirection>" + (input ? "Input" : "Output") + "</exchangeDirection>" +
                rest.substr(input ? 5 : 0) + "</exchange>\n";
    }
    return text + "  </exchanges>\n</processDataSet>\n";
}

const char* const steeluuid = "0b8c1b4e-4f2d-4c5e-9a61-2f1d3c4b5a69";
const char* const slaguuid = "e3f4a5b6-c7d8-4e9f-8012-c3d4e5f60718";

// Regression: an exchange with a variable entered its mean amount, 2, where the format's resulting
// amount, 6 (the mean times the variable), is the one to calculate with. Without a resulting
// amount the variable's value gives it; a variable that is not there leaves the mean amount, said.
TEST(readelcdprocess, AnExchangeWithAVariableEntersItsResultingAmount)
{
    ElcdProject p;
    const std::string file = p.write(
        "varied.xml",
        processdataset("varied",
                       {{co2uuid, "<referenceToVariable>x</referenceToVariable><meanAmount>2</meanAmount>"
                                  "<resultingAmount>6</resultingAmount>"},
                        {steeluuid, "<referenceToVariable>x</referenceToVariable><meanAmount>2</meanAmount>"},
                        {slaguuid, "<referenceToVariable>y</referenceToVariable><meanAmount>2</meanAmount>"}},
                       "<variableParameter name=\"x\"><formula>3</formula><meanValue>3</meanValue></variableParameter>"));
    ASSERT_TRUE(p.import(file));
    ASSERT_EQ(processes->count, 1);
    EXPECT_FLOAT_EQ(value(processdata->imatrix, named(environmentalflows, "carbon dioxide"), 1), 6.0F);
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, named(economicflows, "steel, hot rolled"), 1), 6.0F);
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, named(economicflows, "slag"), 1), 2.0F);
    EXPECT_EQ(p.notes(), std::vector<std::string>{"Exchanges with a variable whose resulting amount is not given and "
                                                  "whose variable is not found, entered with their mean amount: 1 "
                                                  "(exchange 2 of " + file + " (y))"});
}

// Regression: every ILCD exchange came in exact. Each distribution is read into the program's of
// its kind: a lognormal by its squared geometric standard deviation (sigma = ln 1.5 / 2), a normal
// by its 95 % range in percent of the amount (twice the standard deviation: 10 % of 2 is 0.2, so
// 0.1), a triangular and a uniform one by their width about the amount, which goes with the
// amount a variable makes. A range not centred on the amount is kept at its width and named, as
// is a distribution the program has no kind for.
TEST(readelcdprocess, UncertaintyIsReadIntoTheProgramsDistributionOfItsKind)
{
    ElcdProject p;
    const std::string air = testfiles::slurp(p.folder + "/flows/" + co2uuid + ".xml");
    struct Case {
        const char* exchange;
        float amount;
        std::uint32_t distr;
        float parameter;
    };
    const Case cases[] = {
        {"<meanAmount>2</meanAmount><uncertaintyDistributionType>log-normal</uncertaintyDistributionType>"
         "<relativeStandardDeviation95In>1.5</relativeStandardDeviation95In>", 2, 4, 0.2027325541F},
        {"<meanAmount>2</meanAmount><uncertaintyDistributionType>normal</uncertaintyDistributionType>"
         "<relativeStandardDeviation95In>10</relativeStandardDeviation95In>", 2, 1, 0.1F},
        {"Input<meanAmount>4</meanAmount><uncertaintyDistributionType>normal</uncertaintyDistributionType>"
         "<relativeStandardDeviation95In>5</relativeStandardDeviation95In>", -4, 1, 0.1F},
        {"<meanAmount>2</meanAmount><minimumAmount>1</minimumAmount><maximumAmount>3</maximumAmount>"
         "<uncertaintyDistributionType>triangular</uncertaintyDistributionType>", 2, 3, 2},
        {"<meanAmount>2</meanAmount><minimumAmount>1.5</minimumAmount><maximumAmount>2.5</maximumAmount>"
         "<uncertaintyDistributionType>uniform</uncertaintyDistributionType>", 2, 2, 1},
        {"<referenceToVariable>x</referenceToVariable><meanAmount>1</meanAmount><resultingAmount>3</resultingAmount>"
         "<minimumAmount>0.5</minimumAmount><maximumAmount>1.5</maximumAmount>"
         "<uncertaintyDistributionType>uniform</uncertaintyDistributionType>", 3, 2, 3},
        {"<meanAmount>2</meanAmount><minimumAmount>1</minimumAmount><maximumAmount>5</maximumAmount>"
         "<uncertaintyDistributionType>uniform</uncertaintyDistributionType>", 2, 2, 4},
        {"<meanAmount>2</meanAmount><uncertaintyDistributionType>beta</uncertaintyDistributionType>", 2, 0, 0},
        {"<meanAmount>2</meanAmount><uncertaintyDistributionType>log-normal</uncertaintyDistributionType>"
         "<relativeStandardDeviation95In>1</relativeStandardDeviation95In>", 2, 0, 0},
        {"<meanAmount>2</meanAmount><uncertaintyDistributionType>undefined</uncertaintyDistributionType>", 2, 0, 0},
    };
    std::vector<std::pair<std::string, std::string>> exchanges;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        char uuid[40];
        std::snprintf(uuid, sizeof uuid, "%08x-1111-4222-8333-444444444444", static_cast<unsigned>(k + 1));
        testfiles::spit(p.folder + "/flows/" + uuid + ".xml",
                        replacedonce(replacedonce(air, co2uuid, uuid), "carbon dioxide", "substance " + std::to_string(k)));
        exchanges.emplace_back(uuid, cases[k].exchange);
    }
    const std::string file = p.write("uncertain.xml", processdataset("uncertain", exchanges));
    ASSERT_TRUE(p.import(file));
    ASSERT_EQ(environmentalflows->count, static_cast<std::int32_t>(std::size(cases)));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].exchange);
        const std::int32_t g = named(environmentalflows, "substance " + std::to_string(k));
        ASSERT_NE(g, 0);
        EXPECT_FLOAT_EQ(value(processdata->imatrix, g, 1), cases[k].amount);
        EXPECT_EQ(at(processdata->imatrixdistr, g, 1), cases[k].distr);
        EXPECT_FLOAT_EQ(at(processdata->imatrixunc, g, 1), cases[k].parameter);
    }
    EXPECT_EQ(p.notes(),
              (std::vector<std::string>{
                  "Uniform and triangular ranges not centred on the amount, kept as the range of the same width "
                  "centred on it, which the runs draw from: 1 (exchange 6 of " + file + ": file 1 to 5, drawn 0 to 4)",
                  "Exchanges whose uncertainty the program can not hold, entered without a distribution: 1 (exchange 7 "
                  "of " + file + ": distribution \"beta\")",
                  "Lognormal exchanges without spread, entered without a distribution: 1"}));
}

// Regression: a flow the project holds in kg, met again through a second ELCD package whose unit
// group makes g its reference unit, took 1500 g as 1500 kg. The group converts: 1.5 kg, and a
// standard deviation of 75 g, 0.075 kg. A package whose group does not hold kg (volume) gives a
// flow of its own. Found by the UUID of its meta-information or of its source id alike.
TEST(readelcdprocess, AFlowFoundAgainInAnotherUnitIsConvertedOrKeptApart)
{
    for (const bool meta : {true, false}) {
        SCOPED_TRACE(meta);
        ElcdProject p;
        p.options.elcd.withmetainformation = meta;
        p.user.answercancel();
        ASSERT_TRUE(p.import(p.process("steel.xml")));
        const std::int32_t co2 = named(environmentalflows, "carbon dioxide");
        ASSERT_EQ(units->getname(environmentalflows->items[co2 - 1].unit), "kg");
        const std::string burner = processdataset(
            "burner", {{co2uuid, "<meanAmount>1500</meanAmount><uncertaintyDistributionType>normal"
                                 "</uncertaintyDistributionType><relativeStandardDeviation95In>10"
                                 "</relativeStandardDeviation95In>"}});
        const std::string group = "/unitgroups/93a60a57-a4c8-11da-a746-0800200c9a66.xml";
        const auto package = [&](const std::string& name, const std::string& units) {
            const std::string folder = p.file(name);
            fs::copy(p.folder, folder, fs::copy_options::recursive);
            std::string text = testfiles::slurp(folder + group);
            text = text.substr(0, text.find("<units>")) + units + "</unitGroupDataSet>\n";
            testfiles::spit(folder + group, replacedonce(text, "<referenceToReferenceUnit>0<", "<referenceToReferenceUnit>1<"));
            testfiles::spit(folder + "/processes/burner.xml", burner);
            p.options.elcd.path = folder;
            return folder + "/processes/burner.xml";
        };
        const std::string grams = package("grams", "<units><unit dataSetInternalID=\"0\"><name>kg</name><meanValue>1000"
                                                   "</meanValue></unit><unit dataSetInternalID=\"1\"><name>g</name>"
                                                   "<meanValue>1</meanValue></unit></units>");
        ASSERT_TRUE(p.import(grams));
        ASSERT_EQ(processes->count, 2);
        EXPECT_EQ(environmentalflows->count, 1);
        EXPECT_FLOAT_EQ(value(processdata->imatrix, co2, 2), 1.5F);
        EXPECT_EQ(at(processdata->imatrixdistr, co2, 2), 1U);
        EXPECT_FLOAT_EQ(at(processdata->imatrixunc, co2, 2), 0.075F);
        EXPECT_EQ(p.notes(), std::vector<std::string>{"Flows the project holds in another unit than the unit group of the "
                                                      "ELCD data gives, their amounts converted through the group: 1 "
                                                      "([E1] carbon dioxide: 1 g = 0.001 kg)"});

        const std::string volume = package("volume", "<units><unit dataSetInternalID=\"0\"><name>l</name><meanValue>"
                                                     "0.001</meanValue></unit><unit dataSetInternalID=\"1\"><name>m3"
                                                     "</name><meanValue>1</meanValue></unit></units>");
        for (int again = 0; again < 2; ++again) {
            SCOPED_TRACE(again);
            ASSERT_TRUE(p.import(volume));
            ASSERT_EQ(environmentalflows->count, 2);
            EXPECT_EQ(units->getname(environmentalflows->items[1].unit), "m3");
            EXPECT_EQ(environmentalflows->items[1].name, "carbon dioxide");
            EXPECT_FLOAT_EQ(value(processdata->imatrix, 2, 3 + again), 1500.0F);
            EXPECT_FLOAT_EQ(value(processdata->imatrix, co2, 3 + again), 0.0F);
            EXPECT_EQ(p.notes(), std::vector<std::string>{"Flows the project holds in a unit the unit group of the ELCD "
                                                          "data does not hold, kept apart as flows of their own: 1 "
                                                          "([E2] carbon dioxide in m3 beside [E1] in kg)"});
        }
    }
}

// Regression: the class list matched names exactly while the flow reader ignores letter case: a
// flow read first under "intermediate PRODUCTS" and the list's "Intermediate products" were two
// classes.
TEST(readelcdcategories, TheClassListMeetsAClassWhateverItsLetterCase)
{
    ElcdProject p;
    const std::string steel = p.folder + "/flows/" + steeluuid + ".xml";
    testfiles::spit(steel, replacedonce(testfiles::slurp(steel), ">Intermediate products<", ">intermediate PRODUCTS<"));
    p.options.elcd.importeconomicflows = true;
    ASSERT_TRUE(p.run(ImportPage::elcd));
    p.options.elcd.importeconomicflows = false;
    p.options.elcd.importunits = true;
    ASSERT_TRUE(p.run(ImportPage::elcd));
    EXPECT_EQ(names(klasses), (std::vector<std::string>{"-", "intermediate PRODUCTS"}));
}

// The flows found by the UUID of their records: enough counted UUIDs, alike but for a few bytes,
// to make the index grow several times; the first flow of a list in list order; an economic
// flow before an environmental one; a flow that no longer carries the record is not taken.
TEST(MetaUuids, FindsTheFirstFlowCarryingTheRecord)
{
    ExchangeProject project;
    const auto counted = [](int k) {
        char text[40];
        std::snprintf(text, sizeof text, "00000002-0000-4000-8000-%012x", static_cast<unsigned>(k));
        return strtoguid(text);
    };
    const auto give = [](auto* list, const Guid& uuid) {
        list->insertitem(list->count + 1);
        TFlowMetaInformation2 record;
        record.UUID = uuid;
        list->newmetainformation(list->count, std::move(record));
        return list->count;
    };
    const std::int32_t before = economicflows->count;
    for (int k = 0; k < 300; ++k) give(economicflows, counted(k));
    const std::int32_t twin = give(economicflows, counted(7));
    const std::int32_t both = give(environmentalflows, counted(8));
    const std::int32_t air = give(environmentalflows, counted(1000));
    economicflows->items[before + 9].kind = 1;

    ilcd::MetaUuids index;   // what the project holds when the run starts
    ilcd::MetaUuids grown;   // what the run learns one flow after another, twin first
    grown.add('G', twin, counted(7));
    for (int k = 0; k < 300; ++k) grown.add('G', before + 1 + k, counted(k));
    grown.add('E', air, counted(1000));
    grown.add('E', both, counted(8));
    for (const ilcd::MetaUuids* u : {&index, &grown}) {
        for (int k = 0; k < 300; ++k) {
            const Titemlabel found = u->find(counted(k));
            EXPECT_EQ(found.kind, k == 9 ? 'W' : 'G') << k;
            EXPECT_EQ(found.number, before + 1 + k) << k;
        }
        EXPECT_EQ(u->find(counted(1000)).kind, 'E');
        EXPECT_EQ(u->find(counted(1000)).number, air);
        EXPECT_EQ(u->find(counted(5000)).kind, ' ');
        EXPECT_EQ(u->find(Guid{}).kind, ' ');
    }

    // The flow of UUID 8 carries another record now, and the last two flows are gone.
    TFlowMetaInformation2 other;
    other.UUID = counted(4000);
    economicflows->newmetainformation(before + 9, std::move(other));
    economicflows->deleteitem(economicflows->count);
    economicflows->deleteitem(economicflows->count);
    for (const ilcd::MetaUuids* u : {&index, &grown}) {
        EXPECT_EQ(u->find(counted(8)).kind, 'E');
        EXPECT_EQ(u->find(counted(8)).number, both);
        EXPECT_EQ(u->find(counted(299)).kind, ' ');
        EXPECT_EQ(u->find(counted(7)).number, before + 8);
    }
}

TEST(plainuri, OnlyOneFolderDownFromTheDataFolderWithPlainNames)
{
    struct Case {
        const char* uri;
        bool followed;
    };
    const Case cases[] = {{"../flows/a.xml", true},         {"..\\flows\\a", true},
                          {"../../outside/secret.xml", false}, {"../flows/../../x.xml", false},
                          {"/etc/passwd", false},             {"flows/a.xml", false},
                          {"http://example.org/a.xml", false}, {"../C:/a.xml", false},
                          {"../flows/", false},               {"../flows/./a.xml", false},
                          {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(ilcd::plainuri(c.uri).has_value(), c.followed);
    }
    EXPECT_FALSE(ilcd::plainuri(std::string("../flows/a.xml\0b", 16)).has_value());
}

TEST(ElcdFolder, ResolvesInsideTheFolderOnlyAndNeverThroughALinkOut)
{
    ElcdProject p;
    // A flow file that is a link to a file outside the folder is not followed, by uri or UUID.
    const std::string outside = p.write("outside/flow.xml", "<flowDataSet/>");
    const std::string linked = "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";
    fs::create_symlink(outside, p.folder + "/flows/" + linked + ".xml");
    ilcd::ElcdFolder folder(p.folder);
    Treference2 reference;
    reference.uri = "../flows/" + std::string(linked) + ".xml";
    EXPECT_EQ(folder.resolve(reference, "flows"), "");
    reference.uri.clear();
    reference.refObjectId = strtoguid(linked);
    EXPECT_EQ(folder.resolve(reference, "flows"), "");
    // A versioned file is found from the uri without its version, and by its UUID alone.
    const std::string versioned = p.folder + "/flows/" + co2uuid + "_03.00.000.xml";
    fs::rename(p.folder + "/flows/" + co2uuid + ".xml", versioned);
    ilcd::ElcdFolder again(p.folder);
    reference.refObjectId = Guid{};
    reference.uri = std::string("../FLOWS/") + co2uuid;
    EXPECT_EQ(fs::path(again.resolve(reference, "flows")), fs::path(versioned));
    reference.uri.clear();
    reference.refObjectId = strtoguid(co2uuid);
    EXPECT_EQ(fs::path(again.resolve(reference, "flows")), fs::path(versioned));
}

TEST(ElcdFolder, AnAnswerGivenBeforeTheFilesNamedOtherwiseWereLookedIntoIsNotKept)
{
    // The first answer comes from the file names alone; looking into "zz-other.xml" for another
    // UUID then finds a later version of the same flow, which the same reference must now give.
    ElcdProject p;
    const std::string other = p.write("elcd/flows/zz-other.xml", std::string("<flowDataSet><common:UUID>") + co2uuid +
                                                                 "</common:UUID></flowDataSet>");
    ilcd::ElcdFolder folder(p.folder);
    Treference2 reference;
    reference.refObjectId = strtoguid(co2uuid);
    EXPECT_EQ(fs::path(folder.resolve(reference, "flows")), fs::path(p.folder + "/flows/" + co2uuid + ".xml"));
    Treference2 absent;
    absent.refObjectId = strtoguid("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee");
    EXPECT_EQ(folder.resolve(absent, "flows"), "");
    EXPECT_EQ(fs::path(folder.resolve(reference, "flows")), fs::path(other));
}

TEST(elcdscantext, ProcessDataSetsOfBothLayoutsAndEmptyCellsForTheRest)
{
    EXPECT_EQ(elcdscancells(elcddata("processes/steel.xml")),
              (std::vector<std::string>{"7c1e8a2b-3d4f-4a5b-8c6d-9e0f1a2b3c4d", "steel", "Materials",
                                        "inorganic chemicals", "DE", "Unit process, single operation"}));
    const std::vector<std::string> v11 =
        elcdscancells(exchangedata("ilcdshapes/prefixed/processes/9e3a0c4d-5f6b-4c7d-8e9f-1a2b3c4d5e6f.xml"));
    EXPECT_EQ(v11[1], "steel, hot rolled");
    EXPECT_EQ(v11[3], "Metals and semimetals");
    const std::vector<std::string> empty(6);
    EXPECT_EQ(elcdscancells(elcddata(std::string("flows/") + co2uuid + ".xml")), empty);
    EXPECT_EQ(elcdscancells(elcddata("nothing-here.xml")), empty);
    EXPECT_EQ(elcdscantext("<processDataSet><processInformation>"), empty);
}

}  // namespace

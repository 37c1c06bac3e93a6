// The EcoSpold 1 writer: groups, signs, number forms and uncertainty of the exchanges, wastes,
// one number per flow in the document, compartments, codes and the reference unit, the
// generator, the selection text, escaping, the records made for the export and taken back, a
// file that cannot be written, and a write-read round trip with partitioning (whole projects go
// through export and import in test_ecospoldroundtrip.cpp).
#include "exchange/ecospoldwriter.h"

#include "calc/trans.h"
#include "model/allocationdata.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/simplelists.h"
#include "numerics/errors.h"
#include "tests/exchange/ecospoldfixture.h"
#include "tests/toolkit/scopedhook.h"
#include "toolkit/progress.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

namespace {

using Shown = ScriptedUiServices::Shown;

const EcospoldStamp stamp{"2024-05-06T07:08:09", "KAVLA 1.0"};

// Steel (G1) from electricity (G2) with an emission (E1) and a resource (E2); a second process
// makes electricity; a third makes steel and slag (G3), partitioned 60/40 and 75/25.
void buildproject()
{
    const std::int32_t kg = units->findoradd("kg");
    const std::int32_t kwh = units->findoradd("kWh");
    for (const auto& [name, unit] : {std::pair{"steel", kg}, {"electricity", kwh}, {"slag", kg}}) {
        const std::int32_t g = append(economicflows, name);
        economicflows->items[g - 1].unit = unit;
    }
    const std::int32_t air = compartments->findoradd("air");
    const std::int32_t resources = compartments->findoradd("resources");
    append(environmentalflows, "CO2 <fossil> & more");
    environmentalflows->items[0].compartment = air;
    environmentalflows->items[0].unit = kg;
    append(environmentalflows, "Iron");
    environmentalflows->items[1].compartment = resources;
    environmentalflows->items[1].unit = kg;
    append(processes, "steel & <alloy>");
    append(processes, "power plant");
    append(processes, "blast furnace");
    Tprocessdata& d = *processdata;
    setentry(d.tmatrix, 1, 1, 1);
    setentry(d.tmatrix, 2, 1, -2);
    d.tmatrixcom.setelement(2, 1, "line one\nline two & more");
    setentry(d.imatrix, 1, 1, 4);
    d.imatrixdistr.setelement(1, 1, 1);   // normal
    setentry(d.imatrixunc, 1, 1, 0.1F);
    setentry(d.imatrix, 2, 1, -4);
    d.imatrixdistr.setelement(2, 1, 2);   // uniform
    setentry(d.imatrixunc, 2, 1, 1);
    setentry(d.tmatrix, 2, 2, 1);
    setentry(d.tmatrix, 1, 3, 2);
    setentry(d.tmatrix, 3, 3, 1);
    setentry(d.tmatrix, 2, 3, -5);
    d.tmatrixdistr.setelement(2, 3, 4);   // lognormal
    setentry(d.tmatrixunc, 2, 3, 0.5F);
    setentry(d.imatrix, 1, 3, 0.4F);
    d.imatrixdistr.setelement(1, 3, 3);   // triangular
    setentry(d.imatrixunc, 1, 3, 0.2F);
    processes->items[2].allocationmethod = allocationpartitioning1;
    processes->items[2].basis1 = basisflexible;   // the factors below are typed
    Tallocationfields& a = *allocationfields;
    writefactor(a.tmatrixall1, 1, 3, 1, 1);
    writefactor(a.tmatrixall1, 3, 3, 2, 1);
    writefactor(a.tmatrixall1, 2, 3, 1, 0.6F);
    writefactor(a.tmatrixall1, 2, 3, 2, 0.4F);
    writefactor(a.imatrixall1, 1, 3, 1, 0.75F);
    writefactor(a.imatrixall1, 1, 3, 2, 0.25F);
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(ecospolddocument, WritesGroupsAbsoluteValuesAndUncertainty)
{
    EcospoldProject p;
    buildproject();
    EcospoldReport report;
    const std::string doc = ecospolddocument("[P1],,[P2]", stamp, report);
    EXPECT_TRUE(report.notes.empty());
    EXPECT_EQ(report.mendedtexts, 0);
    EXPECT_TRUE(doc.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<ecoSpold xmlns:xsi="));
    EXPECT_TRUE(doc.ends_with("</ecoSpold>\r\n"));
    EXPECT_EQ(occurrences(doc, "\r\n"), 2U);
    EXPECT_EQ(occurrences(doc, "<dataset "), 1U);   // the empty label ends the selection
    // A process without a number of its own: one above the places of the three processes.
    EXPECT_NE(doc.find("<dataset validCompanyCodes=\"CompanyCodes.xml\" validRegionalCodes=\"RegionalCodes.xml\" "
                       "validCategories=\"Categories.xml\" validUnits=\"Units.xml\" number=\"4\" "
                       "timestamp=\"2024-05-06T07:08:09\" generator=\"KAVLA 1.0\" internalSchemaVersion=\"1.0\">"),
              std::string::npos);
    EXPECT_NE(doc.find("name=\"steel &amp; &lt;alloy&gt;\""), std::string::npos);
    // Exchange numbers: the flows' indices, a number taken twice moved above the others.
    EXPECT_NE(doc.find("<exchange number=\"1\" category=\"-\" subCategory=\"\" localCategory=\"\" localSubCategory=\"\" "
                       "CASNumber=\"\" name=\"steel\" location=\"-\" unit=\"kg\" uncertaintyType=\"0\" meanValue=\"1\" "
                       "formula=\"\" generalComment=\"\" localName=\"\" infrastructureProcess=\"false\">"
                       "<outputGroup>0</outputGroup></exchange>"),
              std::string::npos);
    EXPECT_NE(doc.find("number=\"2\"") , std::string::npos);
    EXPECT_NE(doc.find("uncertaintyType=\"0\" meanValue=\"2\" formula=\"\" "
                       "generalComment=\"line one&#10;line two &amp; more\""),
              std::string::npos);
    EXPECT_NE(doc.find("<inputGroup>5</inputGroup>"), std::string::npos);
    EXPECT_NE(doc.find("number=\"3\" category=\"air\""), std::string::npos);
    EXPECT_NE(doc.find("name=\"CO2 &lt;fossil&gt; &amp; more\""), std::string::npos);
    EXPECT_NE(doc.find("uncertaintyType=\"2\" meanValue=\"4\" standardDeviation95=\"0.2\""), std::string::npos);
    EXPECT_NE(doc.find("number=\"4\" category=\"resources\""), std::string::npos);
    EXPECT_NE(doc.find("uncertaintyType=\"4\" meanValue=\"4\" minValue=\"3.5\" maxValue=\"4.5\""), std::string::npos);
    EXPECT_NE(doc.find("<inputGroup>4</inputGroup>"), std::string::npos);
    EXPECT_NE(doc.find("<outputGroup>4</outputGroup>"), std::string::npos);
    EXPECT_EQ(doc.find("allocation"), std::string::npos);
    EXPECT_EQ(doc.find("TRUE"), std::string::npos);
    EXPECT_EQ(doc.find("FALSE"), std::string::npos);

    // The records made for the export are gone again.
    for (std::int32_t k = 1; k <= 3; ++k) EXPECT_EQ(processes->items[k - 1].metaformat, 0);
    EXPECT_FALSE(processes->items[0].metainformation1);
    EXPECT_FALSE(economicflows->items[0].metainformation1);
    EXPECT_EQ(environmentalflows->items[1].metaformat, 0);
}

// Regression: the file held the single-precision noise of what was typed: 0.004 went out as
// 0.00400000018998980522, a uniform 1.05 of width 0.1 as 0.99999994 to 1.0999999, the shares 0.3 and
// 0.7 as 30.0000011920928955 and 69.9999988079071045 percent. The texts below are the decimals
// typed, or worked by hand from them: 1.05 -+ 0.05, 2 x 0.1, e^(2 x 0.5) = 2.7182818.. (its nearest
// single 2.7182817), shares 0.03 / (0.03 + 0.07) and 0.07 / 0.1 of a product's amount or value.
TEST(ecospolddocument, WritesTheDecimalsTypedAndFiguresWorkedFromThem)
{
    EcospoldProject p;
    buildproject();
    Tprocessdata& d = *processdata;
    setentry(d.tmatrix, 2, 1, -0.004F);
    setentry(d.imatrix, 1, 1, 0.85F);   // normal, 0.1
    setentry(d.imatrix, 2, 1, -1.05F);
    setentry(d.imatrixunc, 2, 1, 0.1F);   // uniform
    EcospoldReport report;
    const std::string steel = ecospolddocument("[P1],[P3]", stamp, report);
    for (const char* written : {"uncertaintyType=\"0\" meanValue=\"0.004\"",
                                "uncertaintyType=\"2\" meanValue=\"0.85\" standardDeviation95=\"0.2\"",
                                "uncertaintyType=\"4\" meanValue=\"1.05\" minValue=\"1\" maxValue=\"1.1\"",
                                "uncertaintyType=\"1\" meanValue=\"5\" standardDeviation95=\"2.7182817\"",
                                "uncertaintyType=\"3\" meanValue=\"0.4\" minValue=\"0.3\" maxValue=\"0.5\""}) {
        SCOPED_TRACE(written);
        EXPECT_NE(steel.find(written), std::string::npos);
    }

    // The blast furnace shares the electricity it takes (exchange 2) between steel (1) and slag
    // (3): typed, and by each basis that computes the shares.
    struct Case {
        const char* what;
        std::uint8_t basis;
        float steel, slag;             // amounts, kg
        float steelprice, slagprice;
        const char* steelshare;
        const char* slagshare;
    };
    const Case cases[] = {{"typed", basisflexible, 2, 1, 0, 0, "30", "70"},
                          {"physical", basisphysical, 0.03F, 0.07F, 0, 0, "30", "70"},
                          {"economic", basiseconomic, 1, 1, 0.03F, 0.07F, "30", "70"},
                          {"equal", basisequal, 2, 1, 0, 0, "50", "50"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        processes->items[2].basis1 = c.basis;
        setentry(d.tmatrix, 1, 3, c.steel);
        setentry(d.tmatrix, 3, 3, c.slag);
        economicflows->items[0].price = c.steelprice;
        economicflows->items[2].price = c.slagprice;
        writefactor(allocationfields->tmatrixall1, 2, 3, 1, 0.3F);
        writefactor(allocationfields->tmatrixall1, 2, 3, 2, 0.7F);
        const std::string doc = ecospolddocument("[P3]", stamp, report);
        const auto written = [&doc](int product) {
            const std::string head = "<allocation referenceToCoProduct=\"" + std::to_string(product) +
                                     "\" allocationMethod=\"-1\" fraction=\"";
            for (std::size_t at = doc.find(head); at != std::string::npos; at = doc.find(head, at + 1)) {
                const std::size_t from = at + head.size(), to = doc.find('"', from);
                const std::string_view tail = "><referenceToInputOutput>2</referenceToInputOutput>";
                if (doc.compare(doc.find('>', to), tail.size(), tail) == 0)
                    return doc.substr(from, to - from);
            }
            return std::string("none");
        };
        EXPECT_EQ(written(1), c.steelshare);
        EXPECT_EQ(written(3), c.slagshare);
    }
}

// Cancel stops the export between two data sets: the file the user named keeps its bytes (or is
// not made), nothing is left beside it, and the message says so. Without Cancel the window counts
// one step per data set.
TEST(ExportEcospoldData, CancelLeavesTheFileAsItWasAndSaysSo)
{
    EcospoldProject p;
    buildproject();
    struct Progress : ProgressReporter {
        std::uint32_t cancelat = 0;
        std::uint32_t* steps = nullptr;
        std::uint32_t* count = nullptr;
        void processmessages() override
        {
            *steps = stepsdone();
            *count = stepcount();
            if (cancelat != 0 && stepsdone() >= cancelat) requestcancel();
        }
    };
    std::uint32_t cancelat = 0, steps = 0, count = 0;
    const ScopedHook<ProgressFactory> progress(setprogressfactory, [&] {
        auto reporter = std::make_unique<Progress>();
        reporter->cancelat = cancelat;
        reporter->steps = &steps;
        reporter->count = &count;
        return reporter;
    });
    testfiles::TempFolder keep;
    const std::string old = (keep.path / "Old.xml").string(), fresh = (keep.path / "New.xml").string();
    testfiles::spit(old, "the file of last week");
    cancelat = 2;
    EXPECT_FALSE(ExportEcospoldData(old, "[P1],[P2],[P3],[E1]"));
    EXPECT_EQ(steps, 2U);
    EXPECT_FALSE(ExportEcospoldData(fresh, "[P1],[P2],[P3],[E1]"));
    EXPECT_EQ(p.user.texts(Shown::information),
              (std::vector<std::string>{"Export was cancelled: \"" + old + "\" is as it was.",
                                        "Export was cancelled: \"" + fresh + "\" was not written."}));
    EXPECT_EQ(testfiles::slurp(old), "the file of last week");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(keep.path), std::filesystem::directory_iterator()), 1);

    cancelat = 0;
    p.user.shown.clear();
    EXPECT_TRUE(ExportEcospoldData(old, "[P1],[P2],[P3],[E1]"));
    EXPECT_EQ(count, 4U);
    EXPECT_EQ(steps, 4U);
    EXPECT_EQ(occurrences(testfiles::slurp(old), "<dataset "), 4U);
    EXPECT_TRUE(p.user.shown.empty());
}

// The flows' own records: a number 0 writes the flow's index, a number another exchange already
// took gives way to one above all others, and booleans written in any case come out lower case.
TEST(ecospolddocument, RecordNumbersGiveWayAndBooleansAreLowerCase)
{
    EcospoldProject p;
    buildproject();
    struct Row {
        bool economic;
        std::int32_t flow;
        std::int32_t number;
        const char* infrastructure;
        const char* written;   // the exchange element up to its name
        const char* flag;
    };
    const Row rows[] = {
        {true, 1, 0, "TRUE", "<exchange number=\"1\" category=\"-\" subCategory=\"\" localCategory=\"\" "
                             "localSubCategory=\"\" CASNumber=\"\" name=\"steel\"", "infrastructureProcess=\"true\""},
        {true, 2, 7, "1", "<exchange number=\"7\" category=\"-\" subCategory=\"\" localCategory=\"\" "
                          "localSubCategory=\"\" CASNumber=\"\" name=\"electricity\"", "infrastructureProcess=\"true\""},
        // 7 is electricity's already: CO2 moves above the highest number.
        {false, 1, 7, "FALSE", "<exchange number=\"8\" category=\"air\" subCategory=\"\" localCategory=\"\" "
                               "localSubCategory=\"\" CASNumber=\"\" name=\"CO2 &lt;fossil&gt; &amp; more\"",
         "infrastructureProcess=\"false\""},
        {false, 2, 0, "0", "<exchange number=\"2\" category=\"resources\" subCategory=\"\" localCategory=\"\" "
                           "localSubCategory=\"\" CASNumber=\"\" name=\"Iron\"", "infrastructureProcess=\"false\""},
    };
    for (const Row& r : rows) {
        auto fill = [&r](auto* list) {
            list->newmetainformation(r.flow, metaformat_ecospold);
            list->fillmetainformation(r.flow);
            list->items[r.flow - 1].metainformation1->number = r.number;
            list->items[r.flow - 1].metainformation1->infrastructureProcess = r.infrastructure;
        };
        if (r.economic)
            fill(economicflows);
        else
            fill(environmentalflows);
    }
    EcospoldReport report;
    const std::string doc = ecospolddocument("[P1]", stamp, report);
    EXPECT_EQ(occurrences(doc, "<exchange "), 4U);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.written);
        const std::size_t at = doc.find(r.written);
        ASSERT_NE(at, std::string::npos);
        EXPECT_NE(doc.substr(at, doc.find("</exchange>", at) - at).find(r.flag), std::string::npos);
    }
}

// A waste stands in the group of wastes with its sign: given off, it is no product; taken in, it
// is the treatment's function. Each flow has one number in all data sets, the flow data set's
// too, and a number is never shared by an economic and an environmental flow.
TEST(ecospolddocument, WastesKeepTheirGroupAndSignAndAFlowHasOneNumberInTheDocument)
{
    EcospoldProject p;
    buildproject();
    economicflows->items[2].kind = 1;   // slag: a waste the furnace gives off
    const std::int32_t landfill = append(processes, "landfill");
    setentry(processdata->tmatrix, 3, landfill, -0.5F);
    processdata->tmatrixdistr.setelement(3, static_cast<std::uint32_t>(landfill), 2);
    setentry(processdata->tmatrixunc, 3, landfill, 0.2F);
    setentry(processdata->imatrix, 2, landfill, -1);
    EcospoldReport report;
    const std::string doc = ecospolddocument("[P3],[P4],[E1],[E2]", stamp, report);
    const std::string slag = "<exchange number=\"3\" category=\"-\" subCategory=\"\" localCategory=\"\" "
                             "localSubCategory=\"\" CASNumber=\"\" name=\"slag\"";
    EXPECT_NE(doc.find(slag + " location=\"-\" unit=\"kg\" uncertaintyType=\"0\" meanValue=\"1\""), std::string::npos);
    EXPECT_NE(doc.find(slag + " location=\"-\" unit=\"kg\" uncertaintyType=\"4\" meanValue=\"-0.5\" minValue=\"-0.6\" "
                              "maxValue=\"-0.4\""),
              std::string::npos);
    EXPECT_EQ(occurrences(doc, "<outputGroup>3</outputGroup>"), 2U);
    EXPECT_EQ(occurrences(doc, "<outputGroup>0</outputGroup>"), 1U);   // steel; slag is no co-product
    // Steel 1, electricity 2, slag 3 in both processes; CO2 and iron, whose indices the goods
    // hold, above them, in their exchanges and their own data sets alike.
    EXPECT_EQ(occurrences(doc, "<exchange number=\"3\""), 2U);
    EXPECT_NE(doc.find("<exchange number=\"4\" category=\"air\""), std::string::npos);
    EXPECT_NE(doc.find("<exchange number=\"5\" category=\"resources\""), std::string::npos);
    EXPECT_NE(doc.find("validUnits=\"Units.xml\" number=\"4\""), std::string::npos);
    EXPECT_NE(doc.find("validUnits=\"Units.xml\" number=\"5\""), std::string::npos);
}

// A compartment goes out as the category and subcategory the reader joins again, a code of CAS
// form (usual or padded) as the CAS number and any other as formula, and the reference function
// has the unit of the process's product.
TEST(ecospolddocument, CompartmentsCodesAndTheReferenceUnitGoWhereTheyAreReadFrom)
{
    EcospoldProject p;
    buildproject();
    struct Case {
        const char* compartment;
        const char* code;
        const char* written;
    };
    const Case cases[] = {
        {"air_low population density", "124-38-9",
         "category=\"air\" subCategory=\"low population density\" localCategory=\"\" localSubCategory=\"\" "
         "CASNumber=\"124-38-9\""},
        {"air_", "000074-82-8", "category=\"air_\" subCategory=\"\" localCategory=\"\" localSubCategory=\"\" CASNumber=\"000074-82-8\""},
    };
    for (std::int32_t g = 1; g <= 2; ++g) {
        environmentalflows->items[g - 1].compartment = compartments->findoradd(cases[g - 1].compartment);
        environmentalflows->items[g - 1].code = cases[g - 1].code;
    }
    economicflows->items[1].code = "EL-1";
    EcospoldReport report;
    const std::string doc = ecospolddocument("[P1],[E1]", stamp, report);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compartment);
        EXPECT_NE(doc.find(c.written), std::string::npos);
    }
    EXPECT_NE(doc.find("CASNumber=\"\" name=\"electricity\""), std::string::npos);
    EXPECT_NE(doc.find("formula=\"EL-1\""), std::string::npos);
    EXPECT_NE(doc.find("<referenceFunction name=\"steel &amp; &lt;alloy&gt;\" localName=\"\" infrastructureProcess=\"false\" "
                       "unit=\"kg\""),
              std::string::npos);
    // The flow's own data set with its code and region.
    EXPECT_NE(doc.find("amount=\"1\" formula=\"\" CASNumber=\"124-38-9\" infrastructureIncluded=\"false\" "
                       "datasetRelatesToProduct=\"false\" /><geography location=\"-\" />"),
              std::string::npos);
}

// The generator names this build's version, as the About window does, also where no splash
// has shown it.
TEST(ecospolddocument, TheGeneratorIsTheProgramAndItsVersion)
{
    EcospoldProject p;
    const std::string generator = ecospoldgenerator();
    p.app.versionresource = buildversionresource();
    p.app.showsplash("");
    EXPECT_EQ(generator, p.app.namever);
    EXPECT_NE(generator, "KAVLA 0");
}

TEST(ecospolddocument, SkipsLabelsOfNoItemAndWritesEnvironmentalFlows)
{
    EcospoldProject p;
    buildproject();
    EcospoldReport report;
    const std::string doc = ecospolddocument(" [P9] ,[C1],[E2], x", stamp, report);
    EXPECT_EQ(report.notes, (std::vector<std::string>{"[P9]: no such item", "[C1]: only processes and environmental flows are written",
                                               "x: only processes and environmental flows are written"}));
    EXPECT_EQ(occurrences(doc, "<dataset "), 1U);
    EXPECT_NE(doc.find("<referenceFunction name=\"Iron\" localName=\"\" infrastructureProcess=\"false\" unit=\"kg\" "
                       "category=\"resources\""),
              std::string::npos);
    EXPECT_NE(doc.find("<dataSetInformation type=\"3\" impactAssessmentResult=\"false\" timestamp=\"2024-05-06T07:08:09\" "
                       "version=\"0.0\" internalVersion=\"0.0\" energyValues=\"0\" languageCode=\"en\" "
                       "localLanguageCode=\"de\" />"),
              std::string::npos);
    EXPECT_EQ(doc.find("flowData"), std::string::npos);

    // A process named twice is written once: two data sets of one number could not be told apart.
    EcospoldReport twice;
    EXPECT_EQ(occurrences(ecospolddocument("[P1],[P1]", stamp, twice), "<dataset "), 1U);
    EXPECT_TRUE(twice.notes.empty());
}

// The fraction of the allocation element of co-product `product` for exchange `exchange`, as
// written; none when there is no such element.
std::optional<double> fraction(const std::string& doc, std::int32_t product, std::int32_t exchange)
{
    const std::string head = "<allocation referenceToCoProduct=\"" + std::to_string(product) + "\"";
    for (std::size_t at = doc.find(head); at != std::string::npos; at = doc.find(head, at + 1)) {
        const std::size_t end = doc.find("</allocation>", at);
        const std::string element = doc.substr(at, end - at);
        if (!element.ends_with("<referenceToInputOutput>" + std::to_string(exchange) + "</referenceToInputOutput>")) continue;
        const std::size_t value = element.find("fraction=\"") + 10;
        return std::stod(element.substr(value, element.find('"', value) - value));
    }
    return std::nullopt;
}

// Regression: the writer took the stored factors, while the calculation applies the basis again
// first: after a price edit the file said 66.67 % where the calculation uses 80 %. The blast
// furnace makes 2 steel at price 2 and 1 slag at price 1 (economic basis): by hand steel carries
// 4 / 5 = 80 % of the electricity, slag 20 %. The factors stored before the edit (prices 1 and
// 1: 2/3 and 1/3) stay in the project, which the export does not change.
TEST(ecospolddocument, TheAllocationWrittenIsTheOneTheCalculationUses)
{
    CalculatedEcospoldProject p;
    buildproject();
    processes->items[2].basis1 = basiseconomic;
    economicflows->items[0].price = 1;
    economicflows->items[2].price = 1;
    allocationdata->applybasis(3, 1);
    const float stored = readfactor(allocationfields->tmatrixall1, 2, 3, 1);
    ASSERT_NEAR(stored, 2.0 / 3.0, 1e-6);
    economicflows->items[0].price = 2;   // the edit; no calculation since
    EcospoldReport report;
    const std::string doc = ecospolddocument("[P3]", stamp, report);
    const std::optional<double> steel = fraction(doc, 1, 2), slag = fraction(doc, 3, 2);
    ASSERT_TRUE(steel && slag);
    EXPECT_NEAR(*steel, 80, 1e-4);
    EXPECT_NEAR(*slag, 20, 1e-4);
    EXPECT_EQ(readfactor(allocationfields->tmatrixall1, 2, 3, 1), stored);
    EXPECT_EQ(allocationfields->descr1.getelement(3), "Economic basis");

    // The calculation builds its technology matrix with the factors the file holds.
    trans->dimension();
    trans->buildtechnologymatrix();
    EXPECT_NEAR(readfactor(allocationfields->tmatrixall1, 2, 3, 1) * 100, *steel, 1e-4);
    EXPECT_NEAR(readfactor(allocationfields->tmatrixall1, 2, 3, 2) * 100, *slag, 1e-4);
}

// Regression: the bases were applied while the object that puts the stored factors back was still
// being made, so a basis that failed half way left the factors (and description) of the processes
// applied before it as the export had them: an export that failed left a trace in the project.
// Here the description store, cut short after process 3, makes the basis of process 4 fail once
// its factors are written (80 : 20 by the prices); both keep their stored 60 : 40.
TEST(ecospolddocument, AnExportThatFailsWhileApplyingTheBasesLeavesTheProjectAsItWas)
{
    EcospoldProject p;
    buildproject();
    const std::int32_t second = append(processes, "second furnace");
    ASSERT_EQ(second, 4);
    setentry(processdata->tmatrix, 1, second, 2);
    setentry(processdata->tmatrix, 3, second, 1);
    setentry(processdata->tmatrix, 2, second, -5);
    Tallocationfields& a = *allocationfields;
    writefactor(a.tmatrixall1, 1, second, 1, 1);
    writefactor(a.tmatrixall1, 3, second, 2, 1);
    writefactor(a.tmatrixall1, 2, second, 1, 0.6F);
    writefactor(a.tmatrixall1, 2, second, 2, 0.4F);
    for (const std::int32_t q : {3, second}) {
        processes->items[q - 1].allocationmethod = allocationpartitioning1;
        processes->items[q - 1].basis1 = basiseconomic;
    }
    economicflows->items[0].price = 2;
    economicflows->items[2].price = 1;
    a.descr1.setelement(3, "typed");
    a.descr1.deleteelement(second);
    a.descr1.autogrow = false;
    a.descr1.setcapacity(3);
    EcospoldReport report;
    EXPECT_THROW(ecospolddocument("[P3],[P4]", stamp, report), ERangeError);
    for (const std::int32_t q : {3, second}) {
        SCOPED_TRACE(q);
        EXPECT_FLOAT_EQ(readfactor(a.tmatrixall1, 2, q, 1), 0.6F);
        EXPECT_FLOAT_EQ(readfactor(a.tmatrixall1, 2, q, 2), 0.4F);
    }
    EXPECT_EQ(a.descr1.getelement(3), "typed");
}

// The reference function states how much of the reference exchange the data set describes: that
// of the function's name, else the first product, a waste treated by its amount taken in.
TEST(ecospolddocument, TheReferenceAmountIsTheReferenceExchangesAmount)
{
    EcospoldProject p;
    buildproject();
    setentry(processdata->tmatrix, 2, 2, 2.5F);   // the power plant makes 2.5 kWh
    processes->items[2].name = "slag";            // the function of the blast furnace's name
    const std::int32_t waste = append(economicflows, "ash");
    economicflows->items[waste - 1].kind = 1;
    const std::int32_t landfill = append(processes, "landfill");
    setentry(processdata->tmatrix, waste, landfill, -4);
    struct Case { const char* label; const char* reference; };
    const Case cases[] = {{"[P1]", "name=\"steel &amp; &lt;alloy&gt;\" localName=\"\" infrastructureProcess=\"false\" "
                                   "unit=\"kg\" category=\"-\" subCategory=\"\" localCategory=\"\" localSubCategory=\"\" "
                                   "amount=\"1\""},
                          {"[P2]", "unit=\"kWh\" category=\"-\" subCategory=\"\" localCategory=\"\" localSubCategory=\"\" "
                                   "amount=\"2.5\""},
                          {"[P3]", "localSubCategory=\"\" amount=\"1\""},
                          {"[P4]", "localSubCategory=\"\" amount=\"4\""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EcospoldReport report;
        const std::string doc = ecospolddocument(c.label, stamp, report);
        EXPECT_NE(doc.find("<referenceFunction name=\""), std::string::npos);
        EXPECT_NE(doc.find(c.reference), std::string::npos) << doc.substr(doc.find("<referenceFunction"), 400);
    }
}

// Surplus, substitution and partitioning2 have no place in the file: the process goes out without
// allocation, each product a product of the data set, and the message after the export says
// which allocation the file leaves out. A rate never typed is the calculation's 1 (it read 0).
TEST(ExportEcospoldData, TellsTheAllocationTheFileCannotHold)
{
    EcospoldProject p;
    buildproject();
    Tallocationfields& a = *allocationfields;
    struct Case {
        std::uint8_t method;
        float rate;   // 0: never typed
        const char* line;
    };
    const Case cases[] = {{allocationsurplus, 0.5F, "[P3] blast furnace: surplus (slag a surplus)"},
                          {allocationsubstitution, 0.5F, "[P3] blast furnace: substitution (slag counted as steel x 0.5)"},
                          {allocationsubstitution, 0, "[P3] blast furnace: substitution (slag counted as steel x 1)"},
                          {allocationpartitioning2, 0.5F, "[P3] blast furnace: partitioning2 (by mass)"},
                          {allocationpartitioning1, 0.5F, nullptr}};
    testfiles::TempFolder keep;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.method));
        processes->items[2].allocationmethod = c.method;
        a.truncate.setelement(3, 3, 1);
        a.equivalentflow.setelement(3, 3, 1);
        a.processexchange.clear();
        if (c.rate != 0) a.processexchange.setelement(3, 3, c.rate);
        a.descr2.setelement(3, "by mass");
        p.user.shown.clear();
        ASSERT_TRUE(ExportEcospoldData((keep.path / "Data.xml").string(), "[P1],[P3]"));
        const std::string doc = testfiles::slurp(keep.path / "Data.xml");
        if (c.line == nullptr) {
            EXPECT_TRUE(p.user.shown.empty());
            EXPECT_NE(doc.find("<allocation "), std::string::npos);
            continue;
        }
        EXPECT_EQ(doc.find("<allocation "), std::string::npos);
        EXPECT_EQ(p.user.texts(Shown::information),
                  std::vector<std::string>{"Written without their allocation, which an EcoSpold 1 file holds only as "
                                           "the factors of partitioning1; each of their products stands in the file "
                                           "as a product of the data set:\n" + std::string(c.line)});
    }
}

// The file has no place for a cut-off mark: a flow cut off by hand comes back in the system,
// which changes the results. The message after the export names it, once however many processes
// exchange it, and only for the processes written.
TEST(ExportEcospoldData, NamesTheFlowsCutOffByHandWhichComeBackIntoTheSystem)
{
    std::string file;
    testfiles::TempFolder keep;
    {
        EcospoldProject p;
        buildproject();
        economicflows->items[1].cutoff = 0;   // electricity
        file = (keep.path / "Data.xml").string();
        ASSERT_TRUE(ExportEcospoldData(file, "[P1],[P3]"));
        EXPECT_EQ(p.user.texts(Shown::information),
                  std::vector<std::string>{"Cut off by hand in the project, which an EcoSpold file cannot say; read "
                                           "back, these flows are in the system:\n[G2] electricity"});
        p.user.shown.clear();
        ASSERT_TRUE(ExportEcospoldData((keep.path / "power.xml").string(), "[E1]"));
        EXPECT_TRUE(p.user.shown.empty());
    }
    EcospoldProject q;
    ASSERT_TRUE(q.import(file));
    ASSERT_EQ(economicflows->count, 3);
    EXPECT_EQ(economicflows->items[1].name, "electricity");
    EXPECT_EQ(economicflows->items[1].cutoff, 1);
}

// The file has no exchange with an industry of the input-output table: a process that buys from
// one goes out without the purchase, and read back a hybrid analysis of it gives other results.
// The message after the export names each such process written, with the industries it buys
// from; a process that buys nothing, or one not written, is not named.
TEST(ExportEcospoldData, NamesTheProcessesWhosePurchasesFromIndustriesItLeavesOut)
{
    EcospoldProject p;
    buildproject();
    append(industries, "grid");
    append(industries, "rail transport");
    processdata->hmatrix.setelement(1, 1, -3);
    processdata->hmatrix.setelement(2, 1, -0.5F);
    processdata->hmatrix.setelement(2, 3, -1);
    testfiles::TempFolder keep;
    ASSERT_TRUE(ExportEcospoldData((keep.path / "Data.xml").string(), "[P1],[P2]"));
    EXPECT_EQ(testfiles::slurp(keep.path / "Data.xml").find("grid"), std::string::npos);
    EXPECT_EQ(p.user.texts(Shown::information),
              std::vector<std::string>{"Written without their purchases from industries, which an EcoSpold file "
                                       "cannot hold; read back, these processes buy nothing from industries:\n"
                                       "[P1] steel & <alloy>: [I1] grid, [I2] rail transport"});
}

TEST(ExportEcospoldData, RoundTripKeepsProcessesFlowsValuesUncertaintyAndPartitioning)
{
    std::string file;
    testfiles::TempFolder keep;
    {
        EcospoldProject p;
        buildproject();
        file = (keep.path / "Data.xml").string();
        ASSERT_TRUE(ExportEcospoldData(file, "[P1],[P2],[P3]"));
        EXPECT_TRUE(p.user.shown.empty());
        // A file that cannot be made is told and nothing else happens.
        EXPECT_FALSE(ExportEcospoldData((keep.path / "missing" / "Data.xml").string(), "[P1]"));
        EXPECT_EQ(p.user.texts(Shown::information), std::vector<std::string>{"File could not be exported"});
    }
    EcospoldProject q;
    ASSERT_TRUE(q.import(file));
    EXPECT_TRUE(q.user.texts(Shown::error).empty());
    ASSERT_EQ(processes->count, 3);
    EXPECT_EQ(processes->items[0].name, "steel & <alloy>");
    EXPECT_EQ(processes->items[2].name, "blast furnace");
    ASSERT_EQ(economicflows->count, 3);
    EXPECT_EQ(economicflows->items[2].name, "slag");
    ASSERT_EQ(environmentalflows->count, 2);
    EXPECT_EQ(environmentalflows->items[0].name, "CO2 <fossil> & more");
    EXPECT_EQ(compartments->getname(environmentalflows->items[1].compartment), "resources");
    const Tprocessdata& d = *processdata;
    EXPECT_FLOAT_EQ(static_cast<float>(at(d.tmatrix, 2, 1)), -2.0F);
    EXPECT_EQ(at(d.tmatrixcom, 2, 1), "line one\nline two & more");
    EXPECT_FLOAT_EQ(static_cast<float>(at(d.imatrix, 2, 1)), -4.0F);
    EXPECT_FLOAT_EQ(static_cast<float>(at(d.tmatrix, 2, 2)), 1.0F);
    EXPECT_FLOAT_EQ(static_cast<float>(at(d.tmatrix, 3, 3)), 1.0F);
    struct Case {
        bool economic;
        std::int32_t flow, process;
        std::uint32_t distr;
        float parameter;
    };
    for (const Case& c : {Case{false, 1, 1, 1, 0.1F}, Case{false, 2, 1, 2, 1}, Case{true, 2, 3, 4, 0.5F},
                          Case{false, 1, 3, 3, 0.2F}}) {
        SCOPED_TRACE(std::to_string(c.flow) + " " + std::to_string(c.process));
        EXPECT_EQ(at(c.economic ? d.tmatrixdistr : d.imatrixdistr, c.flow, c.process), c.distr);
        EXPECT_NEAR(static_cast<float>(at(c.economic ? d.tmatrixunc : d.imatrixunc, c.flow, c.process)), c.parameter,
                    1e-6);
    }
    EXPECT_EQ(processes->items[2].allocationmethod, allocationpartitioning1);
    const Tallocationfields& a = *allocationfields;
    EXPECT_FLOAT_EQ(readfactor(a.tmatrixall1, 1, 3, 1), 1.0F);
    EXPECT_FLOAT_EQ(readfactor(a.tmatrixall1, 3, 3, 1), 0.0F);
    EXPECT_FLOAT_EQ(readfactor(a.tmatrixall1, 3, 3, 2), 1.0F);
    EXPECT_FLOAT_EQ(readfactor(a.tmatrixall1, 2, 3, 1), 0.6F);
    EXPECT_FLOAT_EQ(readfactor(a.tmatrixall1, 2, 3, 2), 0.4F);
    EXPECT_FLOAT_EQ(readfactor(a.imatrixall1, 1, 3, 1), 0.75F);
    EXPECT_FLOAT_EQ(readfactor(a.imatrixall1, 1, 3, 2), 0.25F);
}

// Regression: a name or comment holding a control character went into the document as it
// stood, and no XML reader read the file, ours included.
TEST(ExportEcospoldData, LeavesOutControlCharactersAndCountsTheTextsThatHeldThem)
{
    std::string file;
    testfiles::TempFolder keep;
    {
        EcospoldProject p;
        buildproject();
        processes->items[0].name = "steel\x01 & <alloy>";
        processes->items[0].description = "one\x0B heat";                           // the process's comment
        processdata->tmatrixcom.setelement(2, 1, "line one\nline two\x1F & more");   // an exchange's
        // In the exchanges of two processes and in its own data set: one text all the same.
        environmentalflows->items[0].name = "CO2 <fossil>\x02 & more";
        file = (keep.path / "Data.xml").string();
        ASSERT_TRUE(ExportEcospoldData(file, "[P1],[P2],[P3],[E1],[C1]"));
        EXPECT_EQ(p.user.texts(Shown::information),
                  std::vector<std::string>{"Not exported:\n[C1]: only processes and environmental flows are written\n\n"
                                           "4 texts held control characters, which XML does not allow; they are "
                                           "written without them."});
        EXPECT_EQ(processes->items[0].name, "steel\x01 & <alloy>");   // the project keeps its texts

        // Items whose texts are clean: nothing to tell.
        p.user.shown.clear();
        ASSERT_TRUE(ExportEcospoldData((keep.path / "Clean.xml").string(), "[P2],[E2]"));
        EXPECT_TRUE(p.user.shown.empty());
    }
    const std::string doc = testfiles::slurp(file);
    EXPECT_EQ(std::count_if(doc.begin(), doc.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n'; }),
              0);
    EXPECT_NE(doc.find("<referenceFunction name=\"steel &amp; &lt;alloy&gt;\""), std::string::npos);
    // A reader that is not ours takes it as well-formed.
    xmlDocPtr parsed = xmlReadMemory(doc.data(), static_cast<int>(doc.size()), "Data.xml", nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    EXPECT_NE(parsed, nullptr);
    xmlFreeDoc(parsed);

    EcospoldProject q;
    ASSERT_TRUE(q.import(file));
    EXPECT_TRUE(q.user.texts(Shown::error).empty());
    ASSERT_EQ(processes->count, 3);
    EXPECT_EQ(processes->items[0].name, "steel & <alloy>");
    EXPECT_EQ(processes->items[0].description, "one heat");
    EXPECT_EQ(at(processdata->tmatrixcom, 2, 1), "line one\nline two & more");
    ASSERT_EQ(environmentalflows->count, 2);
    EXPECT_EQ(environmentalflows->items[0].name, "CO2 <fossil> & more");
}

TEST(ExportEcospoldData, KeepsTheRecordsOfImportedItemsAndAnIlcdRecord)
{
    EcospoldProject p;
    ASSERT_TRUE(p.import(ecospolddata("unitprocess.xml")));
    // Written from its record, element content escaped as attribute values are.
    processes->items[0].metainformation1->startYear = "2000 & <later>";
    EcospoldReport report;
    const std::string own = ecospolddocument("[P1]", stamp, report);
    EXPECT_NE(own.find("<geography location=\"RER\" text=\"European production\" />"), std::string::npos);
    EXPECT_NE(own.find("<startYear>2000 &amp; &lt;later&gt;</startYear>"), std::string::npos);

    processes->items[0].metaformat = metaformat_elcd;   // a second format beside the first
    processes->items[0].metainformation2.create(newprocessmetainformation2());
    const std::string doc = ecospolddocument("[P1]", stamp, report);
    // Written from a record of the process's fields, the imported one left alone.
    EXPECT_NE(doc.find("<geography location=\"RER\" text=\"\" />"), std::string::npos);
    EXPECT_EQ(processes->items[0].metaformat, metaformat_elcd);
    EXPECT_TRUE(processes->items[0].metainformation2);
    EXPECT_EQ(processes->items[0].metainformation1->geographyText, "European production");
    // The flows' imported records give their numbers and categories.
    EXPECT_NE(doc.find("<exchange number=\"2\" category=\"electricity\" subCategory=\"supply mix\""), std::string::npos);
}

}  // namespace

// The EcoSpold 1 reader: a unit process with every meta attribute and the same without optional
// attributes, on one line, with LF ends, tabs after names or prefixed names; waste outputs and a
// foreign root; data sets of each type; the uncertainty table; flows listed more than once in a
// data set, their report, their allocation and products that so net to nothing; the merge
// options; flows shared between files; numbers of flows of other units; replacing; the
// translation list; and broken files that leave the project as it was.
#include "exchange/ecospold.h"

#include "calc/results.h"
#include "model/allocationdata.h"
#include "model/categories.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/processes.h"
#include "model/simplelists.h"
#include "tests/exchange/ecospoldfixture.h"
#include "tests/toolkit/faultplan.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using Shown = ScriptedUiServices::Shown;

float value(const Tnummatrix& m, std::int32_t i, std::int32_t j) { return static_cast<float>(at(m, i, j)); }

// The environmental flow of that name and compartment, 0 when none.
std::int32_t envflow(const std::string& name, const std::string& compartment)
{
    for (std::int32_t g = 1; g <= environmentalflows->count; ++g) {
        const Tenvironmentalflow& f = environmentalflows->items[g - 1];
        if (f.name == name && compartments->getname(f.compartment) == compartment) return g;
    }
    return 0;
}

// What the steel data set gives in an empty project, whether or not its optional attributes are
// there.
void expectsteel(bool full)
{
    ASSERT_EQ(processes->count, 1);
    const Tprocess& p = processes->items[0];
    EXPECT_EQ(p.name, "steel, low-alloyed, at plant");
    EXPECT_EQ(p.code, "1107");
    EXPECT_EQ(p.description, "a & b");
    EXPECT_EQ(regions->getname(p.region), "RER");
    EXPECT_EQ(stages->getname(p.stage), "metals");
    EXPECT_EQ(p.sourceid.kind, 0);
    ASSERT_EQ(economicflows->count, 2);
    EXPECT_EQ(economicflows->items[0].name, "steel, low-alloyed, at plant");
    EXPECT_EQ(economicflows->items[1].name, "electricity, medium voltage, at grid");
    EXPECT_EQ(regions->getname(economicflows->items[1].region), "UCTE");
    EXPECT_EQ(units->getname(economicflows->items[1].unit), "kWh");
    EXPECT_EQ(klasses->getname(economicflows->items[1].klass), "electricity");
    EXPECT_EQ(economicflows->items[0].infra, 0);
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, 1, 1), 1.0F);
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, 2, 1), -2.5F);
    // The exchange without a group brings no flow.
    ASSERT_EQ(environmentalflows->count, 2);
    const std::int32_t co2 = envflow("Carbon dioxide, fossil", "air_high population density");
    const std::int32_t iron = envflow("Iron, 46% in ore, 25% in crude ore, in ground", "resource_in ground");
    ASSERT_NE(co2, 0);
    ASSERT_NE(iron, 0);
    EXPECT_FLOAT_EQ(value(processdata->imatrix, co2, 1), 0.7F);
    EXPECT_FLOAT_EQ(value(processdata->imatrix, iron, 1), -3.0F);
    EXPECT_EQ(environmentalflows->items[co2 - 1].code, full ? "000124-38-9" : "");
}

TEST(readecospoldfile, UnitProcessWithEveryMetaAttribute)
{
    EcospoldProject p;
    ASSERT_TRUE(p.import(ecospolddata("unitprocess.xml")));
    expectsteel(true);
    const Tprocess& process = processes->items[0];
    EXPECT_EQ(process.date, "2007-07-12T16:32:51");
    EXPECT_EQ(process.author, "Anonymous");
    ASSERT_EQ(process.metaformat, metaformat_ecospold);
    const TProcessMetaInformation1& m = *process.metainformation1;
    // The record holds the data set's number whether or not the data come from ecoinvent.
    EXPECT_EQ(m.number, 1107);
    EXPECT_EQ(m.localName, "acier faiblement alli\xC3\xA9, ab Werk");
    EXPECT_EQ(m.infrastructureIncluded, 1);
    EXPECT_EQ(m.datasetRelatesToProduct, 1);
    EXPECT_EQ(m.includedProcesses, "Converter and electric arc furnace routes");
    EXPECT_EQ(m.statisticalClassification, "2710");
    ASSERT_EQ(m.synonyms.length, 2U);
    EXPECT_EQ(m.synonyms.getelement(2), "low-alloy steel");
    EXPECT_EQ(m.geographyText, "European production");
    EXPECT_EQ(m.technologyText, "Average technology in 2000");
    EXPECT_EQ(m.dataValidForEntirePeriod, 1);
    EXPECT_EQ(m.startYear, "2000");
    EXPECT_EQ(m.endYear, "2005");
    EXPECT_EQ(m.datasetinformation.type, 1);
    EXPECT_EQ(m.datasetinformation.internalVersion, "1.3");
    EXPECT_EQ(m.percent, "60");
    EXPECT_EQ(m.productionVolume, "46 Mt in 2000");
    ASSERT_EQ(m.sources.size(), 2U);
    EXPECT_EQ(m.sources[0].year, 2007);
    EXPECT_EQ(m.sources[0].issueNo, "2");
    EXPECT_EQ(m.sources[1].firstAuthor, "IISI");
    EXPECT_EQ(m.proofReadingValidator, "3");
    EXPECT_EQ(m.dataEntryByPerson, 1);
    EXPECT_EQ(m.referenceToPublishedSource, 1);
    EXPECT_EQ(m.copyright, 1);
    ASSERT_EQ(m.persons.size(), 2U);
    EXPECT_EQ(m.persons[1].number, 3);
    EXPECT_EQ(m.persons[1].email, "roland.hischier@empa.ch");
    // Every further text the file gives reaches its field, the timestamp as written.
    const std::pair<std::string, const char*> texts[] = {
        {m.name, "steel, low-alloyed, at plant"}, {m.unit, "kg"}, {m.category, "metals"},
        {m.subCategory, "extraction"}, {m.localCategory, "Metalle"}, {m.localSubCategory, "Gewinnung"},
        {m.generalComment, "a & b"}, {m.formula, "Fe"}, {m.CASNumber, "007439-89-6"}, {m.location, "RER"},
        {m.timePeriodText, "Data from 2000 to 2005"}, {m.datasetinformation.timestamp, "2007-07-12T16:32:51"},
        {m.datasetinformation.version, "2.0"}, {m.datasetinformation.languageCode, "en"},
        {m.datasetinformation.localLanguageCode, "de"}, {m.samplingProcedure, "Literature"},
        {m.extrapolations, "none"}, {m.uncertaintyAdjustments, "none"}, {m.proofReadingDetails, "Passed"},
        {m.accessRestrictedTo, "0"}, {m.pageNumbers, "steel"}, {m.sources[0].title, "Life Cycle Inventories of Metals"},
        {m.sources[0].publisher, "Swiss Centre for LCI"}, {m.persons[0].companyCode, "EMPA"}};
    for (const auto& [read, expected] : texts) EXPECT_EQ(read, expected);
    EXPECT_EQ(m.amount, 1.0F);
    EXPECT_EQ(m.infrastructureProcess, 0);
    EXPECT_EQ(m.sources[0].sourceType, 2);
    EXPECT_EQ(m.qualityNetwork, 1);
    EXPECT_EQ(m.dataGeneratorPerson, 1);
    EXPECT_EQ(m.dataPublishedIn, 2);

    // Uncertainty and comments of the entries.
    EXPECT_EQ(at(processdata->tmatrixdistr, 1, 1), 0U);   // standardDeviation95 "1": none
    EXPECT_EQ(at(processdata->tmatrixdistr, 2, 1), 4U);
    EXPECT_NEAR(static_cast<float>(at(processdata->tmatrixunc, 2, 1)), std::log(1.22) / 2, 1e-6);
    EXPECT_EQ(at(processdata->tmatrixinfo, 2, 1), 1U);
    EXPECT_EQ(at(processdata->tmatrixcom, 2, 1), "from the 2003 survey");
    const std::int32_t co2 = envflow("Carbon dioxide, fossil", "air_high population density");
    EXPECT_EQ(at(processdata->imatrixdistr, co2, 1), 1U);
    EXPECT_FLOAT_EQ(static_cast<float>(at(processdata->imatrixunc, co2, 1)), 0.05F);

    // The flows it added carry the exchange's record.
    const Teconomicflow& steel = economicflows->items[0];
    ASSERT_EQ(steel.metaformat, metaformat_ecospold);
    EXPECT_EQ(steel.metainformation1->number, 1);
    EXPECT_EQ(steel.metainformation1->localName, "Stahl");
    EXPECT_EQ(steel.metainformation1->referenceToSource, "1");
    EXPECT_EQ(steel.metainformation1->infrastructureProcess, "false");
    EXPECT_EQ(environmentalflows->items[co2 - 1].metainformation1->formula, "CO2");
}

TEST(readecospoldfile, WithoutOptionalAttributesOnOneLineOrWithLfEndsReadsTheSame)
{
    const std::string full = testfiles::slurp(ecospolddata("unitprocess.xml"));
    std::string lf, oneline;
    for (std::size_t k = 0; k < full.size(); ++k) {
        if (full[k] == '\r') continue;
        lf += full[k];
        if (full[k] != '\n') oneline += full[k];
    }
    struct Case {
        const char* name;
        std::string bytes;
        bool full;
    };
    // The minimal file as export tools write it: a tab, or a line break and a tab, after each
    // element name, and every element under a namespace prefix.
    const std::string minimal = testfiles::slurp(ecospolddata("unitprocess-minimal.xml"));
    std::string tabbed, prefixed;
    bool alternate = false;
    for (std::size_t k = 0; k < minimal.size(); ++k) {
        const bool starttag = minimal[k] == '<' && k + 1 < minimal.size() && std::isalpha(static_cast<unsigned char>(minimal[k + 1]));
        const bool endtag = minimal.compare(k, 2, "</") == 0;
        tabbed += endtag ? "</" : std::string(1, minimal[k]);
        prefixed += endtag ? "</es:" : starttag ? "<es:" : std::string(1, minimal[k]);
        if (endtag) ++k;
        if (!starttag) continue;
        const std::size_t end = minimal.find_first_of(" />", k);
        tabbed += minimal.substr(k + 1, end - k - 1);
        prefixed += minimal.substr(k + 1, end - k - 1);
        k = end - 1;
        if (minimal[end] == ' ') {
            tabbed += (alternate = !alternate) ? "\t" : "\n\t";
            prefixed += ' ';
            ++k;
        }
    }
    prefixed.replace(prefixed.find("xmlns="), 6, "xmlns:es=");
    const Case cases[] = {{"minimal", minimal, false},
                          {"tabbed", tabbed, false},
                          {"prefixed", prefixed, false},
                          {"lf", lf, true},
                          {"oneline", oneline, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EcospoldProject p;
        ASSERT_TRUE(p.import(p.write(std::string(c.name) + ".xml", c.bytes)));
        expectsteel(c.full);
        EXPECT_EQ(p.user.texts(Shown::error), std::vector<std::string>{});
        if (!c.full) {
            EXPECT_EQ(at(processdata->tmatrixdistr, 2, 1), 0U);
            EXPECT_EQ(at(processdata->imatrixdistr, 1, 1), 0U);
            EXPECT_EQ(processes->items[0].metainformation1->amount, 0.0F);   // absent: 0
        }
    }
}

TEST(readecospoldfile, WasteToTreatmentIsAWasteOutputAndAForeignRootIsNamed)
{
    EcospoldProject p;
    const std::string kiln = p.write(
        "kiln.xml",
        "<ecoSpold><dataset number='3'><metaInformation><processInformation><referenceFunction name='lime' unit='kg'/>"
        "<dataSetInformation type='1'/></processInformation></metaInformation><flowData>"
        "<exchange number='1' name='lime' unit='kg' meanValue='1'><outputGroup>0</outputGroup></exchange>"
        "<exchange number='2' name='dust' unit='kg' meanValue='0.2'><outputGroup>3</outputGroup></exchange>"
        "<exchange number='3' name='slag' unit='kg' meanValue='0.5'>\n\t<outputGroup>\n\t\t3\n\t</outputGroup></exchange>"
        "</flowData></dataset></ecoSpold>");
    const std::string other = p.write("other.xml", "<?xml version='1.0'?>\n<ecoSpold2><dataset number='4'/></ecoSpold2>");
    ASSERT_TRUE(p.import(std::vector<std::string>{kiln, other}));
    ASSERT_EQ(processes->count, 1);
    ASSERT_EQ(economicflows->count, 3);
    // One functional flow, the good; the two wastes go out to treatment, as positive outputs.
    const std::uint8_t kinds[] = {0, 1, 1};
    const float amounts[] = {1.0F, 0.2F, 0.5F};
    for (std::int32_t k = 1; k <= 3; ++k) {
        SCOPED_TRACE(economicflows->items[k - 1].name);
        EXPECT_EQ(economicflows->items[k - 1].kind, kinds[k - 1]);
        EXPECT_FLOAT_EQ(value(processdata->tmatrix, k, 1), amounts[k - 1]);
    }
    EXPECT_TRUE(p.reported("Not read, its root element is not <ecoSpold>: " + other));
}

TEST(readecospoldfile, DataSetsOfEachTypeAnUnknownTypeSkipped)
{
    EcospoldProject p;
    ASSERT_TRUE(p.import({ecospolddata("mixed.xml"), ecospolddata("impactcategory.xml"), ecospolddata("elementaryflow.xml")}));
    EXPECT_TRUE(p.user.texts(Shown::error).empty());

    // Types 1 and 2 around a type 7, whose malformed amount is never read.
    ASSERT_EQ(processes->count, 2);
    EXPECT_EQ(processes->items[0].name, "transport, lorry >28t, fleet average");
    EXPECT_EQ(processes->items[1].name, "electricity, production mix UCTE");
    EXPECT_EQ(processes->items[1].metainformation1->datasetinformation.type, 2);
    EXPECT_EQ(processes->items[0].metainformation1->datasetRelatesToProduct, 1);   // "1"

    // The impact category: named subcategory "_" name, in the family of its category; the factor
    // in a resource compartment negated.
    ASSERT_EQ(categories->count, 1);
    const Tcategory& c = categories->items[0];
    EXPECT_EQ(c.name, "GWP_climate");
    EXPECT_EQ(c.code, "1401");
    EXPECT_EQ(units->getname(c.unit), "kg CO2-Eq");
    EXPECT_EQ(c.description, "100 year horizon");
    EXPECT_EQ(c.metainformation1->name, "climate");
    ASSERT_EQ(families->count, 1);
    EXPECT_EQ(families->getname(1), "method A");
    EXPECT_TRUE(familydata->categoryselect.getelement(1, 1));
    const std::int32_t fossil = envflow("Carbon dioxide, fossil", "air_low population density");
    const std::int32_t inair = envflow("Carbon dioxide, in air", "resource_in air");
    ASSERT_NE(fossil, 0);
    ASSERT_NE(inair, 0);
    EXPECT_FLOAT_EQ(value(categorydata->cmatrix, 1, fossil), 1.0F);
    EXPECT_FLOAT_EQ(value(categorydata->cmatrix, 1, inair), -2.0F);
    EXPECT_EQ(at(categorydata->cmatrixcom, 1, inair), "uptake");

    // The elementary flow.
    const std::int32_t methane = envflow("Methane, fossil", "air_high population density");
    ASSERT_NE(methane, 0);
    const Tenvironmentalflow& f = environmentalflows->items[methane - 1];
    EXPECT_EQ(f.code, "000074-82-8");
    EXPECT_EQ(regions->getname(f.region), "GLO");
    EXPECT_EQ(f.metainformation1->formula, "CH4");
    EXPECT_EQ(f.metainformation1->localName, "Methan, fossil");

    // Read again with "Replace existing data": the processes and the category are read anew, and
    // the report counts them.
    p.options.ecospold.replace = true;
    ASSERT_TRUE(p.import({ecospolddata("mixed.xml"), ecospolddata("impactcategory.xml")}));
    EXPECT_EQ(processes->count, 2);
    EXPECT_EQ(categories->count, 1);
    EXPECT_EQ(p.report(), (std::vector<std::string>{"2 processes replaced", "1 categories replaced"}));
}

TEST(readecospoldfile, CompartmentsAndClassesDifferingInLetterCaseOnlyAreOne)
{
    // Two processes emit carbon dioxide to "Air" and "air"; the impact category's factor, given
    // for "AIR", must reach both emissions. Its category attribute is empty, and one factor has
    // no value.
    const auto process = [](int number, const char* compartment, const char* product, const char* klass) {
        return "<dataset number='" + std::to_string(number) +
               "'><metaInformation><processInformation><referenceFunction name='p' unit='kg' category='c'/>"
               "<dataSetInformation type='1'/></processInformation></metaInformation><flowData>"
               "<exchange number='1' name='" + product + "' category='" + klass + "' unit='kg' meanValue='1'>"
               "<outputGroup>0</outputGroup></exchange><exchange number='2' name='Carbon dioxide' category='" +
               compartment + "' subCategory='unspecified' unit='kg' meanValue='" + std::to_string(number) +
               "'><outputGroup>4</outputGroup></exchange></flowData></dataset>";
    };
    EcospoldProject p;
    const std::string file = p.write(
        "cases.xml",
        "<ecoSpold>" + process(2, "Air", "steel", "Metals") + process(3, "air", "iron", "metals") +
            "<dataset number='7'><metaInformation><processInformation><referenceFunction name='climate' unit='kg' "
            "category='' subCategory='GWP'/><dataSetInformation type='4'/></processInformation></metaInformation>"
            "<flowData><exchange number='1' name='Carbon dioxide' category='AIR' subCategory='unspecified' unit='kg' "
            "meanValue='1'/><exchange number='2' name='Methane' category='air' subCategory='unspecified' unit='kg' "
            "meanValue='' uncertaintyType='2' standardDeviation95='0.5' generalComment='later'/></flowData>"
            "</dataset></ecoSpold>");
    ASSERT_TRUE(p.import(file));
    ASSERT_EQ(processes->count, 2);
    const std::int32_t co2 = envflow("Carbon dioxide", "Air_unspecified");   // as first spelt
    ASSERT_NE(co2, 0);
    EXPECT_EQ(envflow("Carbon dioxide", "air_unspecified"), 0);
    EXPECT_EQ(compartments->count, 2);   // "-" and "Air_unspecified"
    EXPECT_FLOAT_EQ(value(processdata->imatrix, co2, 1), 2.0F);
    EXPECT_FLOAT_EQ(value(processdata->imatrix, co2, 2), 3.0F);
    ASSERT_EQ(categories->count, 1);
    EXPECT_FLOAT_EQ(value(categorydata->cmatrix, 1, co2), 1.0F);
    EXPECT_EQ(klasses->count, 2);   // "-" and "Metals"
    EXPECT_EQ(klasses->getname(economicflows->items[1].klass), "Metals");
    // The empty category attribute names the family without a name.
    ASSERT_EQ(families->count, 1);
    EXPECT_EQ(families->getname(1), "");
    EXPECT_TRUE(familydata->categoryselect.getelement(1, 1));
    // The category's record holds the data set's number; the category's own number is ecoinvent's.
    EXPECT_EQ(categories->items[0].metainformation1->number, 7);
    EXPECT_EQ(categories->items[0].number, 0);
    // The factor without a value: no comment, no uncertainty.
    const std::int32_t methane = envflow("Methane", "Air_unspecified");
    ASSERT_NE(methane, 0);
    EXPECT_FLOAT_EQ(value(categorydata->cmatrix, 1, methane), 0.0F);
    EXPECT_EQ(at(categorydata->cmatrixcom, 1, methane), "");
    EXPECT_EQ(at(categorydata->cmatrixdistr, 1, methane), 0U);
}

// A category without subcategory is one compartment wherever a file names it: a process's
// exchange, an impact category's factor and an elementary flow's data set give one flow "air",
// not "air" beside "air_".
TEST(readecospoldfile, ACategoryWithoutSubcategoryIsOneCompartmentInEveryKindOfDataSet)
{
    EcospoldProject p;
    const std::string file = p.write(
        "air.xml",
        "<ecoSpold><dataset number='1'><metaInformation><processInformation><referenceFunction name='p' unit='kg'/>"
        "<dataSetInformation type='1'/></processInformation></metaInformation><flowData>"
        "<exchange number='1' name='steel' unit='kg' meanValue='1'><outputGroup>0</outputGroup></exchange>"
        "<exchange number='2' name='carbon dioxide' category='air' subCategory='' unit='kg' meanValue='2'>"
        "<outputGroup>4</outputGroup></exchange></flowData></dataset>"
        "<dataset number='2'><metaInformation><processInformation><referenceFunction name='carbon dioxide' "
        "unit='kg' category='air' subCategory='' CASNumber='124-38-9'/><dataSetInformation type='3'/>"
        "</processInformation></metaInformation></dataset>"
        "<dataset number='3'><metaInformation><processInformation><referenceFunction name='GWP' unit='kg' "
        "category='method' subCategory='climate'/><dataSetInformation type='4'/></processInformation>"
        "</metaInformation><flowData><exchange number='2' name='carbon dioxide' category='air' unit='kg' "
        "meanValue='1'/></flowData></dataset></ecoSpold>");
    ASSERT_TRUE(p.import(file));
    ASSERT_EQ(environmentalflows->count, 1);
    EXPECT_EQ(compartments->getname(environmentalflows->items[0].compartment), "air");
    EXPECT_EQ(environmentalflows->items[0].code, "124-38-9");   // the data set's CAS number fills it
    EXPECT_FLOAT_EQ(value(processdata->imatrix, 1, 1), 2.0F);
    EXPECT_FLOAT_EQ(value(categorydata->cmatrix, 1, 1), 1.0F);
}

// Regression: the factors of an impact category located GLO went to new GLO flows beside the
// inventory's flows without a region (GWP of 10 kWh 0), and with "Merge subcompartments" the
// factors of the subcompartments that merge were added (carbon dioxide 1 + 1 + 1). The coal power
// system of the ZEF-IA test data as EcoSpold data sets, its elementary exchanges without a
// location: GWP of 10 kWh is 11.2017857 (numpy: s = (10.2040816, 4.0816327), 9.7755102 kg CO2,
// 0.0494898 kg methane x 28, 1.5306122e-4 kg N2O x 265) with the subcompartments apart or merged,
// and as much where the inventory is located GLO and the factors have no location. A factor
// located RER is not the inventory's, and merged factors that differ keep the first: the report
// names both. A second read of the method is named too.
TEST(readecospoldfile, FactorsLocatedGLOMeetTheInventoryWithoutRegionsOneFactorPerMergedFlow)
{
    struct Case {
        bool merge;
        bool swapped;   // the inventory located GLO, the factors without a location
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(std::to_string(c.merge) + std::to_string(c.swapped));
        CalculatedEcospoldProject p;
        p.write("bin/EIID.txt", "Name\tCompartment\tUnit\tID\n");
        p.options.ecospold.mergesubcompartments = c.merge;
        std::string inventory = testfiles::slurp(exchangedata("methods/coalpower.xml"));
        std::string method = testfiles::slurp(exchangedata("methods/gwp-glo.xml"));
        if (c.swapped) {
            for (const char* from : {"category=\"air\"", "category=\"resource\""})
                for (std::size_t at = inventory.find(from); at != std::string::npos;
                     at = inventory.find(from, at + std::strlen(from) + 15))
                    inventory.insert(at, "location=\"GLO\" ");
            for (std::size_t at = method.find(" location=\"GLO\""); at != std::string::npos; at = method.find(" location=\"GLO\""))
                method.erase(at, 15);
        }
        ASSERT_TRUE(p.import(p.write("coalpower.xml", inventory)));
        const std::int32_t resident = environmentalflows->count;
        ASSERT_EQ(resident, c.merge ? 4 : 6);
        const std::string gwp = p.write("gwp.xml", method);
        ASSERT_TRUE(p.import(gwp));
        std::vector<std::string> notes{
            "Flows added for the values of a method beside a flow of the same name and compartment that the project "
            "holds, which the values do not reach: its unit, region or code differs: 1 (" +
            environmentalflows->getlabel(environmentalflows->count) + " Dinitrogen monoxide (region RER) beside [E3] (" +
            (c.swapped ? "region GLO" : "no region") + "))"};
        if (c.merge)
            notes.insert(notes.begin(), "Factors of one flow that differ, in subcompartments merged into it or listed "
                                        "twice in a data set: the first kept: 1 ([C1] climate change_GWP 100a, [E2] "
                                        "Methane, fossil: 28, not 25)");
        EXPECT_EQ(p.notes(), notes);
        for (std::int32_t g = 1; g <= resident; ++g)
            EXPECT_EQ(regions->getname(environmentalflows->items[g - 1].region), c.swapped ? "GLO" : "-");
        const std::int32_t co2 = envflow("Carbon dioxide, fossil", c.merge ? "air" : "air_high population density");
        EXPECT_FLOAT_EQ(value(categorydata->cmatrix, 1, co2), 1.0F);

        append(alternatives, "10 kWh");
        alternativedata->fmatrix.setelement(1, 1, 10);
        familydata->currentfamily = 1;
        results->solve(1);
        ASSERT_EQ(results->solved, 1);
        EXPECT_NEAR(results->characterised.getelement(1), 11.2017857, 1e-6);

        // Read again without "Replace": a second category of the name in the family, said.
        ASSERT_TRUE(p.import(gwp));
        EXPECT_EQ(categories->count, 2);
        EXPECT_EQ(p.notes().front(), "Categories a family now holds twice under one name (the method read again?), "
                                     "so that its weighting counts both: 1 ([F1] IPCC 2007: [C2] climate "
                                     "change_GWP 100a beside [C1])");
    }
}

// Regression: read before its inventory (as a file of its own, or as the first data set of one
// file), a method's factors located GLO made flows of region GLO, and the inventory's exchanges,
// which have no location, made new flows without a region beside them: GWP 0, with and without
// "Merge subcompartments", for an inventory located RER too, and nothing said. The two regions are
// one flow whichever comes first. A flow that stays apart (sulfur hexafluoride: the factor per kg,
// the exchange in g) is named whichever comes first, also in one run. By hand, 10 kWh of the grid
// mix: 5 kg CO2 x 1 + 0.02 kg methane x 23 + 1e-4 kg N2O x 296 = 5.4896 kg CO2-Eq.
TEST(readecospoldfile, AMethodLocatedGLOMeetsTheInventoryWhicheverIsReadFirst)
{
    const std::string inventoryfile = exchangedata("methods/electricity-rer.xml");
    const std::string methodfile = exchangedata("methods/gwp2001-glo.xml");
    const std::string apartbyexchange = "Flows added for the exchanges of a data set beside a flow of the same name and "
                                        "compartment that carries the factors of a method, which the factors do not "
                                        "reach: its unit, region or code differs: 1 ";
    const std::string apartbyfactor = "Flows added for the values of a method beside a flow of the same name and "
                                      "compartment that the project holds, which the values do not reach: its unit, "
                                      "region or code differs: 1 ";
    enum class Order { methodrunfirst, methoddatasetfirst, inventoryfirstinonerun };
    struct Case {
        const char* name;
        Order order;
        bool merge;
        std::int32_t flows;
        std::string note;
    };
    const Case cases[] = {
        {"method, then inventory", Order::methodrunfirst, false, 11,
         apartbyexchange + "([E11] Sulfur hexafluoride (in g, no region) beside [E10] (in kg, region GLO))"},
        {"method, then inventory, merged", Order::methodrunfirst, true, 5,
         apartbyexchange + "([E5] Sulfur hexafluoride (in g, no region) beside [E4] (in kg, region GLO))"},
        {"one file, method first", Order::methoddatasetfirst, false, 11,
         apartbyexchange + "([E11] Sulfur hexafluoride (in g, no region) beside [E10] (in kg, region GLO))"},
        {"inventory, then method, one run", Order::inventoryfirstinonerun, false, 11,
         apartbyfactor + "([E11] Sulfur hexafluoride (in kg, region GLO) beside [E4] (in g, no region))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalculatedEcospoldProject p;
        p.write("bin/EIID.txt", "Name\tCompartment\tUnit\tID\n");
        p.options.ecospold.mergesubcompartments = c.merge;
        switch (c.order) {
        case Order::methodrunfirst:
            ASSERT_TRUE(p.import(methodfile));
            EXPECT_EQ(p.notes(), std::vector<std::string>{});
            ASSERT_TRUE(p.import(inventoryfile));
            break;
        case Order::methoddatasetfirst: {
            std::string onefile = testfiles::slurp(methodfile);
            const std::string inventory = testfiles::slurp(inventoryfile);
            const std::size_t from = inventory.find("  <dataset"), to = inventory.find("</ecoSpold>");
            onefile.insert(onefile.find("</ecoSpold>"), inventory.substr(from, to - from));
            ASSERT_TRUE(p.import(p.write("both.xml", onefile)));
            break;
        }
        case Order::inventoryfirstinonerun: ASSERT_TRUE(p.import({inventoryfile, methodfile})); break;
        }
        EXPECT_EQ(p.notes(), std::vector<std::string>{c.note});
        ASSERT_EQ(environmentalflows->count, c.flows);
        ASSERT_EQ(economicflows->count, 1);
        EXPECT_EQ(regions->getname(processes->items[0].region), "RER");
        // The inventory's CO2 is the flow of the factor, in whichever region came first.
        const std::int32_t co2 = envflow("Carbon dioxide, fossil", c.merge ? "air" : "air_high population density");
        EXPECT_FLOAT_EQ(at(processdata->imatrix, co2, 1), 0.5F);
        EXPECT_FLOAT_EQ(at(categorydata->cmatrix, 1, co2), 1.0F);

        append(alternatives, "10 kWh");
        alternativedata->fmatrix.setelement(1, 1, 10);
        familydata->currentfamily = 1;
        results->solve(1);
        ASSERT_EQ(results->solved, 1);
        EXPECT_NEAR(results->characterised.getelement(1), 5.4896, 1e-6);
    }
}

// The two files as one document, the data sets of the first first.
std::string onedocument(const std::string& first, const std::string& second)
{
    std::string text = testfiles::slurp(first);
    const std::string more = testfiles::slurp(second);
    const std::size_t from = more.find("  <dataset"), to = more.find("</ecoSpold>");
    text.insert(text.find("</ecoSpold>"), more.substr(from, to - from));
    return text;
}

// Regression: an inventory with CO2 and SO2 located DE beside the same flows without a location, and
// a method whose factors are located GLO. The factors reach the flows without a region; those
// located DE stay apart, and were named only when the method was read first: read after the
// inventory, in the same file or run or in a later run, the method said nothing while GWP came to
// 2 where the flows mean 5 (acidification 0.035 for 0.045). Each DE flow is named once whatever the
// order. By hand, 1 kWh: GWP 2 x 1 = 2, acidification 0.035 x 1.
TEST(readecospoldfile, FlowsLocatedApartFromAMethodsFactorsAreNamedInEveryOrder)
{
    const std::string inventory = exchangedata("methods/regional-inventory.xml");
    const std::string method = exchangedata("methods/regional-method.xml");
    enum class Order { methodrun, inventoryrun, methodfile, inventoryfile, methoddataset, inventorydataset };
    const std::pair<Order, const char*> orders[] = {
        {Order::methodrun, "method, then inventory in a second run"},
        {Order::inventoryrun, "inventory, then method in a second run"},
        {Order::methodfile, "method file, then inventory file, one run"},
        {Order::inventoryfile, "inventory file, then method file, one run"},
        {Order::methoddataset, "one file, method first"},
        {Order::inventorydataset, "one file, inventory first"},
    };
    for (const auto& [order, what] : orders) {
        SCOPED_TRACE(what);
        CalculatedEcospoldProject p;
        std::vector<std::string> notes;
        const auto read = [&](const std::vector<std::string>& files) {
            ASSERT_TRUE(p.import(files));
            for (const std::string& line : p.notes()) notes.push_back(line);
        };
        switch (order) {
        case Order::methodrun: read({method}); read({inventory}); break;
        case Order::inventoryrun: read({inventory}); read({method}); break;
        case Order::methodfile: read({method, inventory}); break;
        case Order::inventoryfile: read({inventory, method}); break;
        case Order::methoddataset: read({p.write("both.xml", onedocument(method, inventory))}); break;
        case Order::inventorydataset: read({p.write("both.xml", onedocument(inventory, method))}); break;
        }
        ASSERT_EQ(environmentalflows->count, 4);
        std::size_t named = 0;
        for (std::int32_t g = 1; g <= environmentalflows->count; ++g) {
            const Tenvironmentalflow& f = environmentalflows->items[g - 1];
            if (regions->getname(f.region) != "DE") continue;
            const std::string entry = environmentalflows->getlabel(g) + " " + f.name + " (region DE) beside ";
            for (const std::string& line : notes)
                for (std::size_t at = line.find(entry); at != std::string::npos; at = line.find(entry, at + 1)) ++named;
        }
        EXPECT_EQ(named, 2U) << testing::PrintToString(notes);

        append(alternatives, "1 kWh");
        alternativedata->fmatrix.setelement(1, 1, 1);
        familydata->currentfamily = 1;
        results->solve(1);
        ASSERT_EQ(results->solved, 1);
        EXPECT_NEAR(results->characterised.getelement(1), 2.0, 1e-6);
        EXPECT_NEAR(results->characterised.getelement(2), 0.035, 1e-8);
    }
}

// Regression: steel takes in electricity located GLO, and the electricity's producer gives it off
// without a location: the input became a flow nobody makes, cut off with the producer's CO2, and
// GWP came to 2 where the system means 2.3, with nothing said at import or at the solve. The link
// located GLO meets its producer whichever is read first, in one run or two. Taken in located DE
// instead, the input stays apart, and the report names it beside the producer's flow. By hand, 1 kg
// steel: A = [[1, 0], [-1, 1]] (steel, electricity) gives s = (1, 1), CO2 2 + 0.3 = 2.3.
TEST(readecospoldfile, AProductLinkLocatedGLOMeetsItsProducerWithoutALocationOrIsNamed)
{
    const std::string producer = exchangedata("methods/glo-producer.xml");
    const std::string consumer = exchangedata("methods/glo-consumer.xml");
    const std::string method = exchangedata("methods/regional-method.xml");
    const std::string apartline = "Products and wastes that data sets take in and no process makes, beside one of the "
                                  "same name, unit and kind that a process makes in another region, which the "
                                  "exchanges do not reach: cut off, what its process emits is left out: 1 ";
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> runs;   // files, run by run
        bool located;                                 // the consumer's input located DE, not GLO
        double gwp;
        std::string note;
    };
    const Case cases[] = {
        {"producer, then consumer, one run", {{method, producer, consumer}}, false, 2.3, {}},
        {"consumer, then producer, one run", {{method, consumer, producer}}, false, 2.3, {}},
        {"consumer, then producer, two runs", {{method, consumer}, {producer}}, false, 2.3, {}},
        {"producer, then consumer, two runs", {{method, producer}, {consumer}}, false, 2.3, {}},
        {"located DE, consumer first", {{method, consumer, producer}}, true, 2.0,
         apartline + "([G2] electricity, at plant (region DE) beside [G3] (no region))"},
        {"located DE, consumer in a second run", {{method, producer}, {consumer}}, true, 2.0,
         apartline + "([G3] electricity, at plant (region DE) beside [G1] (no region))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CalculatedEcospoldProject p;
        const std::string located =
            p.write("consumer-de.xml", replacedonce(testfiles::slurp(consumer), "location=\"GLO\" unit=\"kWh\"",
                                                    "location=\"DE\" unit=\"kWh\""));
        std::vector<std::string> notes;
        for (std::vector<std::string> files : c.runs) {
            // A run reads its files in the order of their paths: copied beside each other under names
            // that keep the case's order, the order is the case's wherever the checkout lies.
            for (std::size_t i = 0; i < files.size(); ++i) {
                const std::string& from = c.located && files[i] == consumer ? located : files[i];
                files[i] = p.write(std::to_string(i) + "-" + std::filesystem::path(from).filename().string(),
                                   testfiles::slurp(from));
            }
            ASSERT_TRUE(p.import(files));
            for (const std::string& line : p.notes()) notes.push_back(line);
        }
        EXPECT_EQ(notes, c.note.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.note});
        ASSERT_EQ(economicflows->count, c.located ? 3 : 2);
        std::int32_t steel = 0;
        for (std::int32_t e = 1; e <= economicflows->count; ++e)
            if (economicflows->items[e - 1].name == "steel, at plant") steel = e;
        ASSERT_NE(steel, 0);
        append(alternatives, "1 kg steel");
        alternativedata->fmatrix.setelement(static_cast<std::uint32_t>(steel), 1, 1);
        familydata->currentfamily = 1;
        results->solve(1);
        ASSERT_EQ(results->solved, 1);
        EXPECT_NEAR(results->characterised.getelement(1), c.gwp, 1e-6);
    }
}

TEST(readecospoldfile, MultioutputDataSetIsPartitionedByItsAllocation)
{
    EcospoldProject p;
    ASSERT_TRUE(p.import(ecospolddata("multioutput.xml")));
    ASSERT_EQ(processes->count, 1);
    const Tprocess& process = processes->items[0];
    EXPECT_EQ(process.allocationmethod, allocationpartitioning1);
    EXPECT_EQ(process.basis1, basisflexible);
    EXPECT_EQ(allocationfields->descr1.getelement(1), "ecoinvent");
    ASSERT_EQ(economicflows->count, 3);   // chlorine, sodium hydroxide, electricity
    const Tnummatrix3& t = allocationfields->tmatrixall1;
    EXPECT_FLOAT_EQ(readfactor(t, 1, 1, 1), 1.0F);
    EXPECT_FLOAT_EQ(readfactor(t, 2, 1, 1), 0.0F);
    EXPECT_FLOAT_EQ(readfactor(t, 2, 1, 2), 1.0F);
    EXPECT_FLOAT_EQ(readfactor(t, 3, 1, 1), 0.7F);
    EXPECT_FLOAT_EQ(readfactor(t, 3, 1, 2), 0.3F);
    EXPECT_FLOAT_EQ(readfactor(allocationfields->imatrixall1, 1, 1, 1), 0.7F);
    EXPECT_FLOAT_EQ(readfactor(allocationfields->imatrixall1, 1, 1, 2), 0.3F);
    EXPECT_FLOAT_EQ(readfactor(t, 3, 1, 3), 0.0F);
    // A reference to an exchange the data set does not have, a co-product number no exchange
    // has (77) and one of an input (13) set nothing and are told.
    const std::vector<std::string> told = p.user.texts(Shown::information);
    ASSERT_EQ(told.size(), 1U);
    EXPECT_NE(told[0].find("exchange 99"), std::string::npos);
    EXPECT_NE(told[0].find("the co-product 77 is no product of the data set; its allocation is not read"),
              std::string::npos)
        << told[0];
    EXPECT_NE(told[0].find("the co-product 13 is no product of the data set"), std::string::npos) << told[0];
}

// A flow listed more than once in one data set: its entry is the signed sum of the exchanges,
// whatever the merge options, and not doubled by replacing. Electricity comes in twice and goes
// out once, the product goes out and comes back in; the sum keeps the spread of its exchanges as
// merges keep it: a normal beside certain amounts as it is, a lognormal (0.1, GSD 1.5) beside a
// certain 0.2 as the lognormal of the sum 0.3 with the same variance (sigma 0.068198, worked out
// apart), and two uniform ones, whose sum no one distribution holds, not at all: named, with them.
TEST(readecospoldfile, AFlowListedMoreThanOnceInADataSetGetsTheSumOfItsExchanges)
{
    struct Case { bool mergesub, mergebiogenic; };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(std::to_string(c.mergesub) + std::to_string(c.mergebiogenic));
        EcospoldProject p;
        p.write("bin/EIID.txt", "Name\tCompartment\tUnit\tID\n");
        p.options.ecospold.mergesubcompartments = c.mergesub;
        p.options.ecospold.mergebiogenic = c.mergebiogenic;
        for (const bool replace : {false, true}) {
            p.options.ecospold.replace = replace;
            ASSERT_TRUE(p.import(ecospolddata("repeatedflows.xml")));
            ASSERT_EQ(processes->count, 2);
            ASSERT_EQ(economicflows->count, 4);   // gas, electricity, diesel, heat
            ASSERT_EQ(environmentalflows->count, 1);
            EXPECT_FLOAT_EQ(value(processdata->tmatrix, 1, 1), 0.98F);
            EXPECT_FLOAT_EQ(value(processdata->tmatrix, 2, 1), -111.69F);
            EXPECT_EQ(at(processdata->tmatrixdistr, 2, 1), 1U);
            EXPECT_FLOAT_EQ(static_cast<float>(at(processdata->tmatrixunc, 2, 1)), 1.0F);
            EXPECT_FLOAT_EQ(value(processdata->tmatrix, 3, 1), -0.8F);
            EXPECT_EQ(at(processdata->tmatrixdistr, 3, 1), 0U);
            EXPECT_FLOAT_EQ(value(processdata->imatrix, 1, 1), 0.3F);
            EXPECT_EQ(at(processdata->imatrixdistr, 1, 1), 4U);
            EXPECT_NEAR(static_cast<double>(at(processdata->imatrixunc, 1, 1)), 0.0681985, 1e-6);
            // The other data set lists each flow once: as before.
            EXPECT_FLOAT_EQ(value(processdata->tmatrix, 1, 2), -0.03F);
            EXPECT_EQ(at(processdata->tmatrixdistr, 1, 2), 4U);
            EXPECT_FLOAT_EQ(value(processdata->imatrix, 1, 2), 0.004F);
            EXPECT_EQ(p.notes(), (std::vector<std::string>{
                                     "Exchanges added to others of the same flow in one data set: 5",
                                     "Data sets that list a flow more than once: 1",
                                     "Entries summed from exchanges whose distributions no one distribution of "
                                     "the sum holds, stored without a distribution, in [P1] natural gas, at plant "
                                     "(data set 101 of repeatedflows.xml): [G3] diesel, at regional storage (U(0.2) "
                                     "and U(0.2))"}));
        }
    }
}

// The report counts what the file lists: an exchange added to others of a flow the file names
// alike repeats that flow (n - 1 of an entry of n); the merge options that join fossil and
// biogenic carbon dioxide make no data set list a flow twice, their join has a line of its own.
TEST(readecospoldfile, TheReportCountsTheFlowsAFileListsMoreThanOnceApartFromThoseTheImportJoins)
{
    const std::string threetimes =
        "<?xml version=\"1.0\"?>\n<ecoSpold xmlns=\"http://www.EcoInvent.org/EcoSpold01\">\n"
        "<dataset number=\"1\"><metaInformation><processInformation><referenceFunction name=\"steel\" unit=\"kg\"/>"
        "<dataSetInformation type=\"1\"/></processInformation></metaInformation><flowData>\n"
        "<exchange number=\"1\" name=\"steel\" unit=\"kg\" meanValue=\"1\" infrastructureProcess=\"false\">"
        "<outputGroup>0</outputGroup></exchange>\n"
        "<exchange number=\"2\" name=\"power\" unit=\"kWh\" meanValue=\"1\"><inputGroup>5</inputGroup></exchange>\n"
        "<exchange number=\"3\" name=\"power\" unit=\"kWh\" meanValue=\"2\"><inputGroup>5</inputGroup></exchange>\n"
        "<exchange number=\"4\" name=\"power\" unit=\"kWh\" meanValue=\"4\"><inputGroup>5</inputGroup></exchange>\n"
        "</flowData></dataset></ecoSpold>\n";
    struct Case {
        const char* name;
        bool merge;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {"carbondioxide.xml", true,
         {"Exchanges added to others of another flow in one data set, as the import joins the flows: 1"}},
        {"carbondioxide.xml", false, {}},
        {"threetimes.xml", false,
         {"Exchanges added to others of the same flow in one data set: 2", "Data sets that list a flow more than once: 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(c.merge ? " merged" : ""));
        EcospoldProject p;
        p.write("bin/EIID.txt", "Name\tCompartment\tUnit\tID\n");
        p.options.ecospold.mergebiogenic = c.merge;
        p.options.ecospold.mergesubcompartments = c.merge;
        const std::string file = c.name == std::string("threetimes.xml") ? p.write(c.name, threetimes) : ecospolddata(c.name);
        ASSERT_TRUE(p.import(file));
        EXPECT_EQ(p.notes(), c.notes);
    }
}

// The partition factors of process 1 for heat (slot 1) and steam (slot 2), flow by flow.
struct Factor {
    const Tnummatrix3* store;
    std::int32_t flow;
    float heat, steam;
};

void expectfactors(std::initializer_list<Factor> factors)
{
    for (const Factor& f : factors) {
        SCOPED_TRACE(f.flow);
        EXPECT_FLOAT_EQ(readfactor(*f.store, f.flow, 1, 1), f.heat);
        EXPECT_FLOAT_EQ(readfactor(*f.store, f.flow, 1, 2), f.steam);
    }
}

// A multioutput data set that lists electricity and an emission twice, each exchange allocated
// to another co-product: the summed entry carries each co-product's share of the amounts, 10 of
// 40 kWh and 1 of 4 kg to heat, 30 of 40 and 3 of 4 to steam. Water in and out nets to 0: its
// allocation is not kept, and the report says so. A flow listed once keeps its fraction.
TEST(readecospoldfile, AnEntrySummedFromExchangesOfOtherFractionsIsAllocatedByTheirAmounts)
{
    EcospoldProject p;
    ASSERT_TRUE(p.import(ecospolddata("allocatedsums.xml")));
    ASSERT_EQ(economicflows->count, 5);   // heat, steam, electricity, water, lubricating oil
    ASSERT_EQ(environmentalflows->count, 1);
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, 3, 1), -40.0F);
    EXPECT_FLOAT_EQ(value(processdata->imatrix, 1, 1), 4.0F);
    const Tnummatrix3& t = allocationfields->tmatrixall1;
    expectfactors({{&t, 1, 1, 0}, {&t, 2, 0, 1}, {&t, 3, 0.25F, 0.75F},
                   {&allocationfields->imatrixall1, 1, 0.25F, 0.75F}, {&t, 4, 0, 0}, {&t, 5, 0.6F, 0.4F}});
    EXPECT_EQ(p.notes(), (std::vector<std::string>{
                             "Exchanges added to others of the same flow in one data set: 3",
                             "Data sets that list a flow more than once: 1",
                             "Allocation of an entry not kept, its exchanges net to zero: [P1] combined heat and "
                             "power (data set 300 of allocatedsums.xml), water, deionised"}));
}

// Regression: published multi-output data sets name only the inputs and emissions in their
// allocations, not the co-products; each co-product came in with 0 in its own slot, the
// partitioning invalid, the system unsolvable with the normal inverse, and the report called the
// products "in no result". Acetic acid (1 kg) and formic acid (0.5 kg) share 2 kg CO2 and 4 m3
// water 80 : 20. By hand: 1 kg acetic acid runs slot a once, 1.6 kg CO2 and 3.2 m3 water; 1 kg
// formic acid runs slot b twice, 2 x 0.2 x 2 = 0.8 kg CO2.
TEST(readecospoldfile, ACoProductNoAllocationNamesKeepsItsOwnOutput)
{
    CalculatedEcospoldProject p;
    ASSERT_TRUE(p.import(ecospolddata("coproducts.xml")));
    ASSERT_EQ(processes->count, 1);
    const std::int32_t acetic = 1, formic = 2;
    ASSERT_EQ(economicflows->items[acetic - 1].name, "acetic acid, at plant");
    ASSERT_EQ(economicflows->items[formic - 1].name, "formic acid, at plant");
    const std::int32_t co2 = envflow("Carbon dioxide, fossil", "air_unspecified");
    const std::int32_t water = envflow("Water, cooling", "resource_in water");
    const Tnummatrix3& t = allocationfields->tmatrixall1;
    const Tnummatrix3& i = allocationfields->imatrixall1;
    expectfactors({{&t, acetic, 1, 0}, {&t, formic, 0, 1}, {&i, co2, 0.8F, 0.2F}, {&i, water, 0.8F, 0.2F}});
    std::string status;
    allocationdata->getstatustext(1, allocationpartitioning1, status, true);
    EXPECT_EQ(status, "-");
    EXPECT_EQ(p.notes(), std::vector<std::string>{});

    append(alternatives, "1 kg acetic acid");
    append(alternatives, "1 kg formic acid");
    alternativedata->fmatrix.setelement(acetic, 1, 1);
    alternativedata->fmatrix.setelement(formic, 2, 1);
    struct Case { std::uint32_t alternative; double co2, water; };
    for (const Case c : {Case{1, 1.6, -3.2}, Case{2, 0.8, -1.6}}) {
        SCOPED_TRACE(c.alternative);
        results->solve(c.alternative);
        ASSERT_EQ(results->solved, 1);   // the normal inverse
        EXPECT_NEAR(results->inventory.getelement(static_cast<std::uint32_t>(co2)), c.co2, 1e-6);
        EXPECT_NEAR(results->inventory.getelement(static_cast<std::uint32_t>(water)), c.water, 1e-6);
    }
}

// Regression: a co-product taken in again (acetic acid 1 kg out as #3, named by no allocation, and
// 0.032 kg in as #5, allocated 80 : 20 like the CO2) lost its own output: #5 put its flow among the
// named ones, its entry of 0.968 kept only #5's share, -0.0264 and -0.0066, and acetic acid made
// nothing. #3 goes whole to acetic acid's slot: by hand (1 - 0.8 x 0.032) / 0.968 = 1.00661157 and
// -0.2 x 0.032 / 0.968 = -0.00661157, factors outside 0..1 that the report names. Solved by the
// normal inverse (numpy on the same allocated columns): 1 kg acetic acid 1.642036 kg CO2, 1 kg
// formic acid 0.8210181 kg (its column takes 0.0064 kg acetic acid in).
TEST(readecospoldfile, ACoProductTakenInAgainKeepsTheOutputNoAllocationNames)
{
    CalculatedEcospoldProject p;
    ASSERT_TRUE(p.import(ecospolddata("coproducttakenin.xml")));
    const std::int32_t acetic = 1, formic = 2;
    ASSERT_EQ(economicflows->items[acetic - 1].name, "acetic acid, at plant");
    ASSERT_EQ(economicflows->items[formic - 1].name, "formic acid, at plant");
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, acetic, 1), 0.968F);
    const std::int32_t co2 = envflow("Carbon dioxide, fossil", "air_unspecified");
    const Tnummatrix3& t = allocationfields->tmatrixall1;
    expectfactors({{&t, acetic, 1.00661157F, -0.00661157F}, {&t, formic, 0, 1},
                   {&allocationfields->imatrixall1, co2, 0.8F, 0.2F}});
    EXPECT_EQ(p.notes(), (std::vector<std::string>{
                             "Exchanges added to others of the same flow in one data set: 1",
                             "Data sets that list a flow more than once: 1",
                             "Allocation factors outside 0 to 1 that carry the amounts the file allocates; the "
                             "Allocation window's check calls them invalid: [P1] acetic acid and formic acid, at "
                             "plant (data set 702 of coproducttakenin.xml), acetic acid, at plant"}));

    append(alternatives, "1 kg acetic acid");
    append(alternatives, "1 kg formic acid");
    alternativedata->fmatrix.setelement(acetic, 1, 1);
    alternativedata->fmatrix.setelement(formic, 2, 1);
    for (const auto& [alternative, kg] : {std::pair{1U, 1.642036}, std::pair{2U, 0.8210181}}) {
        SCOPED_TRACE(alternative);
        results->solve(alternative);
        ASSERT_EQ(results->solved, 1);   // the normal inverse
        EXPECT_NEAR(results->inventory.getelement(static_cast<std::uint32_t>(co2)), kg, 1e-5);
    }
}

// Regression: a published acetic-acid data set gives its two co-products the fractions 1.0 and
// 0.0, shares where the format asks for percent. Read as percent, every allocated exchange kept 1 %
// and 1 kg of acetic acid carried 1.76e-5 kg CO2. Every exchange's fractions add up to 1 and none
// to 100: they are shares, said in the report; by hand 1 kg acetic acid carries 1.76e-3 kg CO2 and
// takes 0.05 m3 of water, formic acid nothing.
TEST(readecospoldfile, FractionsThatAddUpToOneAreReadAsShares)
{
    CalculatedEcospoldProject p;
    ASSERT_TRUE(p.import(ecospolddata("shares.xml")));
    const std::int32_t acetic = 1, formic = 2;
    ASSERT_EQ(economicflows->items[acetic - 1].name, "acetic acid, at plant");
    const std::int32_t co2 = envflow("Carbon dioxide, fossil", "air_unspecified");
    const std::int32_t water = envflow("Water, cooling", "resource_in water");
    const Tnummatrix3& i = allocationfields->imatrixall1;
    expectfactors({{&allocationfields->tmatrixall1, acetic, 1, 0}, {&i, co2, 1, 0}, {&i, water, 1, 0}});
    EXPECT_EQ(p.notes(), std::vector<std::string>{"Data sets whose allocation fractions of every exchange add up to 1, "
                                                  "not 100: read as shares of the exchange, not as percent, as the "
                                                  "format defines them: 1 ([P1] acetic acid, from butane, at plant "
                                                  "(data set 703 of shares.xml))"});
    append(alternatives, "1 kg acetic acid");
    append(alternatives, "1 kg formic acid");
    alternativedata->fmatrix.setelement(acetic, 1, 1);
    alternativedata->fmatrix.setelement(formic, 2, 1);
    struct Case { std::uint32_t alternative; double co2, water; };
    for (const Case c : {Case{1, 1.76e-3, -0.05}, Case{2, 0, 0}}) {
        SCOPED_TRACE(c.alternative);
        results->solve(c.alternative);
        ASSERT_EQ(results->solved, 1);
        EXPECT_NEAR(results->inventory.getelement(static_cast<std::uint32_t>(co2)), c.co2, 1e-9);
        EXPECT_NEAR(results->inventory.getelement(static_cast<std::uint32_t>(water)), c.water, 1e-8);
    }
}

// Heat is listed twice, 60 MJ as the reference product (#1) and 40 MJ as a co-product (#5): both
// fall on heat's output slot, which takes the fractions of both. Electricity and CO2 are
// allocated 50 % to #1, 25 % to #5 and 25 % to steam: heat 0.5 + 0.25 = 0.75, steam 0.25. Gas,
// listed twice too, 30 MJ (50 %, 30 %, 20 %) and 10 MJ (all to steam): heat (0.8 x 30) / 40 = 0.6,
// steam (0.2 x 30 + 10) / 40 = 0.4. Heat itself: (60 + 40) / 100 = 1 in its own slot.
TEST(readecospoldfile, ACoProductListedTwiceTakesTheFractionsOfBothItsExchanges)
{
    EcospoldProject p;
    ASSERT_TRUE(p.import(ecospolddata("heatsteam.xml")));
    ASSERT_EQ(economicflows->count, 4);   // heat, steam, electricity, gas
    ASSERT_EQ(environmentalflows->count, 1);
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, 1, 1), 100.0F);
    const Tnummatrix3& t = allocationfields->tmatrixall1;
    expectfactors({{&t, 1, 1, 0}, {&t, 2, 0, 1}, {&t, 3, 0.75F, 0.25F},
                   {&allocationfields->imatrixall1, 1, 0.75F, 0.25F}, {&t, 4, 0.6F, 0.4F}});
    std::string status;
    allocationdata->getstatustext(1, allocationpartitioning1, status, true);
    EXPECT_EQ(status, "-");
    EXPECT_EQ(p.notes(), (std::vector<std::string>{"Exchanges added to others of the same flow in one data set: 2",
                                                   "Data sets that list a flow more than once: 1"}));
}

// What the allocation leaves out or reads otherwise than the file may mean is named: the data
// sets of two products that come in "not allocated" (two multioutput ones without allocation, a
// unit process with a co-product), the water that no allocation of "cleaning" names (factor 0
// for both products), and acetone, 5 kg in allocated to the part and 3 kg out to the solvent:
// its entry of -2 carries -5 and +3 only with the factors -5 / -2 = 2.5 and 3 / -2 = -1.5, kept,
// which the window's check calls invalid. "blending" allocates its one electricity exchange
// 120 % and -20 %: kept as 1.2 and -0.2, and said once for the data set. "pressing" gives its
// fractions as shares, 1.0 and 0.0: read as shares, 1 and 0, and said (they were read as percent,
// 0.01 and 0).
TEST(readecospoldfile, TheReportNamesWhatTheAllocationLeavesOut)
{
    EcospoldProject p;
    ASSERT_TRUE(p.import(ecospolddata("allocationgaps.xml")));
    ASSERT_EQ(processes->count, 6);
    for (std::int32_t k = 1; k <= 3; ++k) EXPECT_EQ(processes->items[k - 1].allocationmethod, allocationnone);
    const std::int32_t acetone = 10;
    ASSERT_EQ(economicflows->items[acetone - 1].name, "acetone");
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, acetone, 4), -2.0F);
    EXPECT_FLOAT_EQ(readfactor(allocationfields->tmatrixall1, acetone, 4, 1), 2.5F);
    EXPECT_FLOAT_EQ(readfactor(allocationfields->tmatrixall1, acetone, 4, 2), -1.5F);
    std::string status;
    allocationdata->getstatustext(4, allocationpartitioning1, status, true);
    EXPECT_EQ(status, "invalid partitioning");
    const std::int32_t electricity = 3;
    ASSERT_EQ(economicflows->items[electricity - 1].name, "electricity, at grid");
    struct Factors { std::int32_t process; float first, second; };
    for (const Factors f : {Factors{5, 1.2F, -0.2F}, Factors{6, 1, 0}}) {
        SCOPED_TRACE(f.process);
        EXPECT_FLOAT_EQ(readfactor(allocationfields->tmatrixall1, electricity, f.process, 1), f.first);
        EXPECT_FLOAT_EQ(readfactor(allocationfields->tmatrixall1, electricity, f.process, 2), f.second);
    }
    const std::string file = " of allocationgaps.xml)";
    EXPECT_EQ(p.notes(),
              (std::vector<std::string>{
                  "Data sets of more than one product and no allocation, \"not allocated\", which need an allocation "
                  "before the system can be solved with the normal inverse: 3 ([P1] sawing (data set 601" + file +
                      "; [P2] refinery (data set 602" + file + "; [P3] dairy (data set 603" + file + ")",
                  "Exchanges added to others of the same flow in one data set: 1",
                  "Data sets that list a flow more than once: 1",
                  "Allocation factors outside 0 to 1 that carry the amounts the file allocates; the Allocation "
                  "window's check calls them invalid: [P4] cleaning (data set 604" + file + ", acetone",
                  "In no result, no allocation of its data set names the exchange: [P4] cleaning (data set 604" +
                      file + ", Water, well, in ground (exchange 4)",
                  "Allocation factors outside 0 to 1 as the file's fractions give them, kept; the Allocation window's "
                  "check calls them invalid: [P5] blending (data set 605" + file + ", electricity, at grid",
                  "Data sets whose allocation fractions of every exchange add up to 1, not 100: read as shares of the "
                  "exchange, not as percent, as the format defines them: 1 ([P6] pressing (data set 606" + file + ")"}));
}

// Published data sets list their product again as an input: 1 out and 1.032 in, or as much in
// as out. The entry keeps the sum, and the report names each data set that so makes nothing.
TEST(readecospoldfile, ADataSetWhoseProductNetsToZeroOrLessIsNamed)
{
    EcospoldProject p;
    ASSERT_TRUE(p.import(ecospolddata("productagain.xml")));
    ASSERT_EQ(processes->count, 3);
    EXPECT_NEAR(value(processdata->tmatrix, 1, 1), -0.032F, 1e-6);
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, 3, 2), 0.0F);
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, 4, 3), 0.99F);
    EXPECT_EQ(p.notes(), (std::vector<std::string>{
                             "Exchanges added to others of the same flow in one data set: 3",
                             "Data sets that list a flow more than once: 3",
                             "Makes nothing, its reference product nets to zero or less: [P1] limestone, milled, "
                             "loose, at plant (data set 401 of productagain.xml)",
                             "Makes nothing, its reference product nets to zero or less: [P2] sand, at mine (data "
                             "set 402 of productagain.xml)"}));
}

// With "Data from ecoinvent" a number names a flow only in its unit and kind: electricity in MJ
// and cooling water in kg get flows of their own beside those in kWh and m3, the waste output of
// aluminium one beside the product; the amounts never go to the flow of the other unit.
TEST(readecospoldfile, ANumberOfAFlowOfAnotherUnitOrKindGivesAFlowOfItsOwn)
{
    EcospoldProject p;
    p.options.ecospold.genuineecoinvent = true;
    ASSERT_TRUE(p.import(ecospolddata("numberedunits.xml")));
    struct Flow { const char* name; const char* unit; std::uint8_t kind; std::int32_t number; };
    const Flow economic[] = {{"aluminium, primary", "kg", 0, 1}, {"electricity, at grid", "kWh", 0, 7},
                             {"copper, primary", "kg", 0, 2}, {"electricity, at grid", "MJ", 0, 7},
                             {"aluminium, primary", "kg", 1, 1}};
    ASSERT_EQ(economicflows->count, 5);
    for (std::int32_t e = 1; e <= 5; ++e) {
        SCOPED_TRACE(e);
        const Teconomicflow& f = economicflows->items[e - 1];
        EXPECT_EQ(f.name, economic[e - 1].name);
        EXPECT_EQ(units->getname(f.unit), economic[e - 1].unit);
        EXPECT_EQ(f.kind, economic[e - 1].kind);
        EXPECT_EQ(f.sourceid.number, economic[e - 1].number);
    }
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, 2, 1), -10.0F);
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, 2, 2), 0.0F);
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, 4, 2), -39.6F);
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, 1, 2), 0.0F);
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, 5, 2), 0.1F);
    ASSERT_EQ(environmentalflows->count, 2);
    EXPECT_EQ(units->getname(environmentalflows->items[0].unit), "m3");
    EXPECT_EQ(units->getname(environmentalflows->items[1].unit), "kg");
    EXPECT_EQ(environmentalflows->items[1].sourceid.number, 30);
    EXPECT_FLOAT_EQ(value(processdata->imatrix, 1, 1), -0.5F);
    EXPECT_FLOAT_EQ(value(processdata->imatrix, 1, 2), 0.0F);
    EXPECT_FLOAT_EQ(value(processdata->imatrix, 2, 2), -200.0F);
    EXPECT_TRUE(p.reported("Economic exchanges whose number names a flow of another unit or kind, kept on a flow of "
                           "their own: 3"));
    EXPECT_TRUE(p.reported("Environmental exchanges whose number names a flow of another unit, kept on a flow of "
                           "their own: 1"));
    EXPECT_EQ(p.namequestions, 0);

    // Read again, every exchange finds the flow of its own unit and kind by its number.
    ASSERT_TRUE(p.import(ecospolddata("numberedunits.xml")));
    EXPECT_EQ(economicflows->count, 5);
    EXPECT_EQ(environmentalflows->count, 2);
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, 4, 4), -39.6F);
    EXPECT_FLOAT_EQ(value(processdata->imatrix, 2, 4), -200.0F);
}

TEST(uncertaintyfromecospold, MapsEachTypeAndKeepsTheMeanValue)
{
    EcospoldProject p;
    ASSERT_TRUE(p.import(ecospolddata("uncertainty.xml")));
    struct Case {
        const char* name;
        std::uint32_t distr;
        float parameter;
        float mean = 2;
    };
    // A lognormal of geometric deviation 1 or less, 0 as published files write it, spreads
    // nothing: it is stored without a distribution, and counted in the report. An exchange
    // without a value writes neither its uncertainty nor its comment.
    const Case cases[] = {{"lognormal one", 0, 0},        {"lognormal one point zero", 0, 0},
                          {"lognormal zero", 0, 0},       {"lognormal two", 4, 0.34657F}, {"normal", 1, 0.25F},
                          {"triangular", 3, 2},           {"uniform", 2, 2},
                          {"undefined", 0, 0},            {"no value", 0, 0, 0},
                          // Drawn about the mean value, never beyond the file's range: as far as its
                          // nearer bound, and without a distribution where no range about it lies
                          // within (a mean value on a bound, or outside).
                          {"uniform off centre", 0, 0, 0.2676F}, {"triangle asymmetric", 3, 4, 10},
                          {"uniform from zero", 2, 0.48F, -0.24F},
                          // The bounds in order: a negative width, which no run could draw, was stored.
                          {"triangle reversed", 3, 2},   {"uniform reversed", 2, 1},
                          {"triangle reversed outside", 0, 0, 0.00136F},
                          {"uniform point", 2, 0}, {"uniform point apart", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t g = envflow(c.name, "air");
        ASSERT_NE(g, 0);
        EXPECT_FLOAT_EQ(value(processdata->imatrix, g, 1), c.mean);
        EXPECT_EQ(at(processdata->imatrixdistr, g, 1), c.distr);
        EXPECT_NEAR(static_cast<float>(at(processdata->imatrixunc, g, 1)), c.parameter, 1e-5);
        EXPECT_EQ(at(processdata->imatrixinfo, g, 1), 0U);
        EXPECT_EQ(at(processdata->imatrixcom, g, 1), "");
    }
    EXPECT_TRUE(p.reported("Lognormal exchanges without spread, stored without a distribution: 3"));
    // A range not centred on the mean value keeps the value, is drawn within the file's range and
    // is said; an asymmetric triangle is drawn symmetric about its mean value. The centred ones
    // above are not named. (A range from 0 about 0.24 had been drawn from -1.06, 41 % below 0.)
    const std::string dataset = " in [P1] uncertainty cases (data set 77 of uncertainty.xml): ";
    EXPECT_TRUE(p.reported("Uniform and triangular ranges not centred on the mean value, drawn symmetric about it "
                           "within the file's range: 2 (triangle asymmetric" + dataset +
                           "file 8 to 14, most likely 10, drawn 8 to 12; uniform from zero" + dataset +
                           "file 0 to 2.6, drawn 0 to 0.48)"))
        << ::testing::PrintToString(p.notes());
    // Each range whose minimum is above its maximum is named, by its data set, and so is each
    // whose mean value no range within it can be the centre of.
    EXPECT_TRUE(p.reported("Ranges whose minimum is above their maximum, read with their bounds in order, in [P1] "
                           "uncertainty cases (data set 77 of uncertainty.xml): triangle reversed (minValue 3, maxValue 1); "
                           "uniform reversed (minValue 2.5, maxValue 1.5); triangle reversed outside (minValue 0.0068, "
                           "maxValue 0.0021)"))
        << ::testing::PrintToString(p.notes());
    EXPECT_TRUE(p.reported("Ranges whose mean value lies outside them or on a bound, so that no range about it lies "
                           "within the file's: stored without a distribution, the runs taking the mean value as it is, "
                           "in [P1] uncertainty cases (data set 77 of uncertainty.xml): uniform off centre (mean "
                           "0.2676, range 0.0726 to 0.2676); triangle reversed outside (mean 0.00136, range 0.0068 to "
                           "0.0021); uniform point apart (mean 2, range 3 to 3)"))
        << ::testing::PrintToString(p.notes());
}

TEST(readecospoldfile, BothMergeOptionsJoinBiogenicAndFossilCarbonDioxide)
{
    EcospoldProject p;
    p.write("bin/EIID.txt", "Name\tCompartment\tUnit\tID\n");
    p.options.ecospold.mergebiogenic = true;
    p.options.ecospold.mergesubcompartments = true;
    ASSERT_TRUE(p.import(ecospolddata("carbondioxide.xml")));
    ASSERT_EQ(environmentalflows->count, 1);
    const Tenvironmentalflow& f = environmentalflows->items[0];
    EXPECT_EQ(f.name, "Carbon dioxide");
    EXPECT_EQ(compartments->getname(f.compartment), "air");
    EXPECT_EQ(f.sourceid.number, 2698);
    EXPECT_FLOAT_EQ(value(processdata->imatrix, 1, 1), 0.5F);

    // Replacing re-uses the process and clears it first: the merged entry is not doubled.
    p.options.ecospold.replace = true;
    ASSERT_TRUE(p.import(ecospolddata("carbondioxide.xml")));
    EXPECT_EQ(processes->count, 1);
    EXPECT_EQ(environmentalflows->count, 1);
    EXPECT_FLOAT_EQ(value(processdata->imatrix, 1, 1), 0.5F);
}

TEST(readecospoldfile, FlowsAreSharedAcrossFilesWithoutSourceNumbers)
{
    EcospoldProject p;
    ASSERT_TRUE(p.import(ecospolddata("unitprocess.xml")));
    ASSERT_TRUE(p.import(ecospolddata("mixed.xml")));
    ASSERT_TRUE(p.import(ecospolddata("unitprocess-minimal.xml")));
    EXPECT_EQ(processes->count, 4);
    // Steel, electricity, transport, diesel and the UCTE mix; the UCTE carbon dioxide has
    // another region, so it is a flow of its own.
    EXPECT_EQ(economicflows->count, 5);
    EXPECT_EQ(environmentalflows->count, 3);
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, 2, 4), -2.5F);
    // Only the flows the first file added carry a record; re-used flows keep theirs.
    EXPECT_EQ(economicflows->items[0].metainformation1->localName, "Stahl");
}

TEST(readecospoldfile, EcoinventNumbersIdentifyFlowsAndGiveMissingCodes)
{
    EcospoldProject p;
    p.options.ecospold.genuineecoinvent = true;
    ASSERT_TRUE(p.import(ecospolddata("unitprocess.xml")));
    EXPECT_EQ(processes->items[0].sourceid.kind, 1);
    EXPECT_EQ(processes->items[0].sourceid.number, 1107);
    EXPECT_EQ(economicflows->items[1].sourceid.number, 2);
    EXPECT_EQ(economicflows->items[1].code, "<EI-ID-2>");
    // The other file's economic exchanges 1, 2 and 1 carry numbers of flows of other units:
    // they are other flows, kept apart without a question.
    ASSERT_TRUE(p.import(ecospolddata("mixed.xml")));
    EXPECT_EQ(p.namequestions, 0);
    EXPECT_EQ(economicflows->count, 5);
    EXPECT_TRUE(p.reported("Economic exchanges whose number names a flow of another unit or kind, kept on a flow of "
                           "their own: 3"));
    EXPECT_EQ(economicflows->items[0].name, "steel, low-alloyed, at plant");
}

TEST(readecoinventtranslationlist, AddsTheListedFlowsTheProjectLacks)
{
    EcospoldProject p;
    p.options.ecospold.mergesubcompartments = true;
    p.write("bin/EIID.txt",
            "Name\tCategory\tUnit\tID\tRemark\r\n"
            "\"Carbon dioxide, fossil\"\tair\tkg\t2694\tx\r\n"
            "Methane\tair\tkg\t3153\r\n"
            "\"Carbon dioxide, fossil\"\tair\tkg\t2694\r\n"
            "\r\n"
            "Lead\tair\tkg\t4100\r\n");
    ASSERT_TRUE(p.import(ecospolddata("carbondioxide.xml")));
    // The list's two flows, then the exchanges: the fossil one finds its listed flow.
    ASSERT_GE(environmentalflows->count, 2);
    EXPECT_EQ(environmentalflows->items[0].name, "Carbon dioxide, fossil");
    EXPECT_EQ(environmentalflows->items[0].sourceid.number, 2694);
    EXPECT_EQ(environmentalflows->items[1].name, "Methane");
    EXPECT_EQ(envflow("Lead", "air"), 0);
    EXPECT_FLOAT_EQ(value(processdata->imatrix, 1, 1), 0.3F);
    EXPECT_EQ(environmentalflows->count, 3);   // and "Carbon dioxide" from the biogenic one
}

TEST(readecospoldfile, BrokenFilesLeaveTheProjectAsItWas)
{
    const std::string good = testfiles::slurp(ecospolddata("unitprocess-minimal.xml"));
    const auto replaced = [&](const std::string& from, const std::string& to) { return replacedonce(good, from, to); };
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"number", replaced("dataset number=\"1107\"", "dataset number=\"1a\""),
         {"'1a' is not a valid integer value", "Data set: 1a", "Attribute: number of dataset"}},
        {"meanvalue", replaced("meanValue=\"0.7\"", "meanValue=\"abc\""),
         {"'abc' is not a valid floating point value", "Data set: 1107", "Attribute: meanValue of exchange"}},
        {"cutoff", good.substr(0, good.find("<exchange number=\"3\"")), {"not closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EcospoldProject p;
        ASSERT_TRUE(p.import(ecospolddata("mixed.xml")));
        Titemcounts before;
        status->countitems(before);
        const std::string file = p.write(std::string(c.name) + ".xml", c.bytes);
        p.import(file);
        Titemcounts after;
        status->countitems(after);
        EXPECT_EQ(after.processes, before.processes);
        EXPECT_EQ(after.economicflows, before.economicflows);
        EXPECT_EQ(after.regions, before.regions);
        const std::vector<std::string> errors = p.user.texts(Shown::error);
        ASSERT_EQ(errors.size(), 1U);
        EXPECT_NE(errors[0].find(file), std::string::npos);
        for (const std::string& part : c.told) EXPECT_NE(errors[0].find(part), std::string::npos) << errors[0];
    }
}

// The whole project as a text: the items the readers add or change and every entry of the data
// matrices, so that two ways of reading can be compared and a failed file shown to leave nothing.
std::string projecttext()
{
    std::string t;
    const auto line = [&t](auto... parts) {
        ((t += parts, t += '|'), ...);
        t += '\n';
    };
    const auto num = [](auto x) { return std::to_string(x); };
    for (std::int32_t k = 1; k <= processes->count; ++k) {
        const Tprocess& p = processes->items[k - 1];
        line("P", p.name, p.code, stages->getname(p.stage), regions->getname(p.region), p.description, p.date,
             num(p.allocationmethod));
    }
    for (std::int32_t k = 1; k <= economicflows->count; ++k) {
        const Teconomicflow& f = economicflows->items[k - 1];
        line("G", f.name, f.code, num(f.infra), num(f.kind), units->getname(f.unit), regions->getname(f.region),
             klasses->getname(f.klass), num(f.sourceid.number));
    }
    for (std::int32_t k = 1; k <= environmentalflows->count; ++k) {
        const Tenvironmentalflow& f = environmentalflows->items[k - 1];
        line("E", f.name, f.code, units->getname(f.unit), compartments->getname(f.compartment),
             regions->getname(f.region), num(f.sourceid.number));
    }
    for (std::int32_t k = 1; k <= categories->count; ++k) line("C", categories->items[k - 1].name, categories->items[k - 1].code);
    const auto cells = [&](const char* name, const Tnummatrix& values, const Tcountmatrix& distr, const Tnummatrix& unc,
                           const Tstrmatrix& com, std::int32_t columns) {
        for (std::int32_t j = 1; j <= columns; ++j)
            for (std::int32_t i = 1; i <= static_cast<std::int32_t>(values.usedrows); ++i)
                if (at(values, i, j) != 0 || at(distr, i, j) != 0 || !at(com, i, j).empty())
                    line(name, num(i), num(j), num(static_cast<float>(at(values, i, j))), num(at(distr, i, j)),
                         num(static_cast<float>(at(unc, i, j))), at(com, i, j));
    };
    const Tprocessdata& d = *processdata;
    cells("t", d.tmatrix, d.tmatrixdistr, d.tmatrixunc, d.tmatrixcom, processes->count);
    cells("i", d.imatrix, d.imatrixdistr, d.imatrixunc, d.imatrixcom, processes->count);
    const Tcategorydata& c = *categorydata;
    cells("c", c.cmatrix, c.cmatrixdistr, c.cmatrixunc, c.cmatrixcom, environmentalflows->count);
    return t;
}

// The data sets of a file: from its first "<dataset" to the end of its last.
std::string datasetsof(const std::string& file)
{
    const std::string text = testfiles::slurp(file);
    const std::size_t from = text.find("<dataset");
    const std::size_t to = text.rfind("</dataset>");
    return text.substr(from, to + 10 - from);
}

// A generated unit process of 600 exchanges with uncertainty, on pools of products and substances.
std::string generated(int k)
{
    std::string text = "<dataset number=\"" + std::to_string(k) + "\"><metaInformation><processInformation>"
                       "<referenceFunction name=\"process " + std::to_string(k) + "\" unit=\"kg\" category=\"c" +
                       std::to_string(k % 3) + "\"/><geography location=\"GLO\"/><dataSetInformation type=\"1\"/>"
                       "</processInformation></metaInformation><flowData>\n";
    for (int x = 1; x <= 600; ++x) {
        const bool product = x <= 400;
        text += "<exchange number=\"" + std::to_string(x) + "\" name=\"" + (product ? "product " : "substance ") +
                std::to_string((k * 7 + x) % (product ? 500 : 300)) + "\" category=\"" + (product ? "goods" : "air") +
                "\" unit=\"kg\" meanValue=\"" + std::to_string(x) + ".5\" uncertaintyType=\"2\" standardDeviation95=\"" +
                std::to_string(x % 7) + "\" generalComment=\"comment " + std::to_string(x % 11) + "\"><" +
                (x == 1 ? "outputGroup>0</outputGroup>" : product ? "inputGroup>5</inputGroup>" : "outputGroup>4</outputGroup>") +
                "</exchange>\n";
    }
    return text + "</flowData></dataset>\n";
}

const char* const ecospoldroot = "<?xml version=\"1.0\"?>\n<ecoSpold xmlns=\"http://www.EcoInvent.org/EcoSpold01\">\n";

TEST(readecospoldfile, ManyDataSetsInOneFileGiveTheProjectTheyGiveEachInAFileOfItsOwn)
{
    // The team's fixtures, and then 72 generated data sets (over 8 MB, so that the checked
    // reading with "Replace existing data" takes the file twice).
    struct Source {
        const char* name;
        std::vector<std::string> datasets;
    };
    std::vector<std::string> fixtures;
    for (const char* name : {"unitprocess.xml", "multioutput.xml", "mixed.xml", "impactcategory.xml",
                             "elementaryflow.xml", "uncertainty.xml", "carbondioxide.xml"})
        fixtures.push_back(datasetsof(ecospolddata(name)));
    std::vector<std::string> many;
    for (int k = 1; k <= 72; ++k) many.push_back(generated(k));
    for (const Source& source : {Source{"fixtures", fixtures}, Source{"generated", many}}) {
        SCOPED_TRACE(source.name);
        std::string onefile = ecospoldroot;
        for (const std::string& d : source.datasets) onefile += d;
        onefile += "</ecoSpold>\n";
        if (source.datasets.size() == many.size()) { ASSERT_GT(onefile.size(), std::size_t{8} << 20); }
        std::string expected;
        {
            EcospoldProject p;
            std::vector<std::string> files;
            for (std::size_t k = 0; k < source.datasets.size(); ++k)
                files.push_back(p.write("d" + std::to_string(100 + k) + ".xml",
                                        ecospoldroot + source.datasets[k] + "</ecoSpold>\n"));
            ASSERT_TRUE(p.import(files));
            ASSERT_TRUE(p.user.texts(Shown::error).empty());
            expected = projecttext();
        }
        for (const bool replace : {false, true}) {
            SCOPED_TRACE(replace);
            EcospoldProject p;
            p.options.ecospold.replace = replace;
            ASSERT_TRUE(p.import(p.write("all.xml", onefile)));
            ASSERT_TRUE(p.user.texts(Shown::error).empty());
            EXPECT_EQ(projecttext(), expected);
        }
    }
    // Worked out from the generator: process 40's first input, product (40 * 7 + 2) % 500.
    EcospoldProject p;
    ASSERT_TRUE(p.import(p.write("all.xml", ecospoldroot + many[39] + "</ecoSpold>\n")));
    std::int32_t product = 0;
    for (std::int32_t e = 1; e <= economicflows->count; ++e)
        if (economicflows->items[e - 1].name == "product 282") product = e;
    ASSERT_NE(product, 0);
    EXPECT_FLOAT_EQ(value(processdata->tmatrix, product, 1), -2.5F);
    EXPECT_EQ(at(processdata->tmatrixdistr, product, 1), 1U);   // normal
    EXPECT_FLOAT_EQ(static_cast<float>(at(processdata->tmatrixunc, product, 1)), 1.0F);   // 2 / 2
}

TEST(readecospoldfile, AFailureInTheLastDataSetLeavesTheProjectAsItWasValuesOfFlowsFoundIncluded)
{
    EcospoldProject p;
    p.options.ecospold.genuineecoinvent = true;
    const std::string head = std::string(ecospoldroot) +
                             "<dataset number=\"1\"><metaInformation><processInformation>"
                             "<referenceFunction name=\"steel\" unit=\"kg\"/><dataSetInformation type=\"1\"/>"
                             "</processInformation></metaInformation><flowData>\n";
    ASSERT_TRUE(p.import(p.write("first.xml",
                                 head + "<exchange number=\"1\" name=\"steel\" unit=\"kg\" meanValue=\"1\" "
                                        "infrastructureProcess=\"false\"><outputGroup>0</outputGroup></exchange>\n"
                                        "<exchange number=\"2\" name=\"power\" unit=\"kWh\" meanValue=\"2\">"
                                        "<inputGroup>5</inputGroup></exchange>\n"
                                        "<exchange number=\"3\" name=\"CO2\" category=\"air\" unit=\"kg\" meanValue=\"3\">"
                                        "<outputGroup>4</outputGroup></exchange>\n</flowData></dataset></ecoSpold>\n")));
    environmentalflows->items[0].code.clear();   // as a flow listed in "EIID.txt" has none
    const std::string before = projecttext();
    std::vector<std::string> notesbefore = p.notes();

    // The first data set marks steel as infrastructure, renames power (the user takes the
    // imported name), gives CO2 (found by name) a code and tallies a lognormal without spread;
    // the last one does not convert.
    p.nameanswers = {1};
    const std::string second =
        std::string(ecospoldroot) +
        "<dataset number=\"2\"><metaInformation><processInformation><referenceFunction name=\"frame\" unit=\"kg\"/>"
        "<dataSetInformation type=\"1\"/></processInformation></metaInformation><flowData>\n"
        "<exchange number=\"1\" name=\"steel\" unit=\"kg\" meanValue=\"1\" infrastructureProcess=\"true\">"
        "<outputGroup>0</outputGroup></exchange>\n"
        "<exchange number=\"2\" name=\"electric power\" unit=\"kWh\" meanValue=\"2\" uncertaintyType=\"1\" "
        "standardDeviation95=\"1\"><inputGroup>5</inputGroup></exchange>\n"
        "<exchange number=\"99\" name=\"CO2\" category=\"air\" unit=\"kg\" meanValue=\"3\">"
        "<outputGroup>4</outputGroup></exchange>\n</flowData></dataset>\n"
        "<dataset number=\"3\"><metaInformation><processInformation><referenceFunction name=\"bad\" unit=\"kg\"/>"
        "<dataSetInformation type=\"1\"/></processInformation></metaInformation><flowData>\n"
        "<exchange number=\"1\" name=\"bad\" unit=\"kg\" meanValue=\"abc\"><outputGroup>0</outputGroup></exchange>\n"
        "</flowData></dataset></ecoSpold>\n";
    p.import(p.write("second.xml", second));
    ASSERT_EQ(p.namequestions, 1);
    ASSERT_EQ(p.user.texts(Shown::error).size(), 1U);
    EXPECT_EQ(projecttext(), before);
    for (const std::string& note : p.notes()) EXPECT_EQ(note.find("without spread"), std::string::npos) << note;

    // Read without the fault, the same data set changes all three.
    p.user.shown.clear();
    p.nameanswers = {1};
    ASSERT_TRUE(p.import(p.write("third.xml", second.substr(0, second.find("<dataset number=\"3\"")) + "</ecoSpold>\n")));
    EXPECT_EQ(economicflows->items[0].infra, 1);
    EXPECT_EQ(economicflows->items[1].name, "electric power");
    EXPECT_EQ(environmentalflows->items[0].code, "<EI-ID-99>");
}

// What projecttext leaves out and "Replace existing data" writes over: the processes'
// records and descriptions, their allocation details and every partitioning factor.
std::string replacedtext()
{
    std::string t;
    const auto num = [](auto x) { return std::to_string(static_cast<double>(x)); };
    const Tallocationdata& a = *allocationdata;
    for (std::int32_t k = 1; k <= processes->count; ++k) {
        const Tprocess& p = processes->items[k - 1];
        t += "P|" + p.description + "|" + num(p.basis1) + "|" + num(p.metaformat) + "|";
        if (p.metainformation1) t += p.metainformation1->name + "|" + p.metainformation1->generalComment + "|";
        if (static_cast<std::uint32_t>(k) <= a.descr1.length) t += a.descr1.getelement(static_cast<std::uint32_t>(k));
        t += "\n";
    }
    for (const Tnummatrix3* store : {&a.tmatrixall1, &a.hmatrixall1, &a.imatrixall1, &a.tmatrixall2, &a.hmatrixall2,
                                     &a.imatrixall2})
        store->forEachEntry([&](std::uint32_t i, std::uint32_t j, std::uint32_t k, long double x) {
            t += "f|" + num(i) + "|" + num(j) + "|" + num(k) + "|" + num(static_cast<float>(x)) + "\n";
        });
    a.truncate.forEachEntry([&](std::uint32_t i, std::uint32_t j, std::uint32_t x) { t += "s|" + num(i) + num(j) + num(x) + "\n"; });
    for (std::int32_t k = 1; k <= categories->count; ++k) t += "C|" + categories->items[k - 1].description + "\n";
    return t;
}

// The economic flow of that name, its meta-information taken away: a flow the project holds
// without one, which a file read with "Replace existing data" gives the record of its exchange.
std::int32_t withoutrecord(const std::string& name)
{
    for (std::int32_t k = 1; k <= economicflows->count; ++k) {
        if (economicflows->items[k - 1].name != name) continue;
        economicflows->disposemetainformation(k);
        return k;
    }
    return 0;
}

TEST(readecospoldfile, WithReplaceExistingDataAReadFailingInTheSecondReadingPutsBackTheItemsItReplaced)
{
    // Processes with uncertainty and allocation, a category with factors, steel (no
    // infrastructure) and CO2 (no code); then a file over 8 MB that replaces each item with other
    // values, comments and fractions, marks steel as infrastructure and gives CO2 a code and
    // steel, which has lost its meta-information, a record: read twice, checked and then
    // imported, and a read of its second reading fails after all that.
    const std::string exchanges =
        "<exchange number=\"1\" name=\"steel\" unit=\"kg\" meanValue=\"1\" infrastructureProcess=\"%\">"
        "<outputGroup>0</outputGroup></exchange>\n"
        "<exchange number=\"2\" name=\"CO2\" category=\"air\" unit=\"kg\" meanValue=\"3\"%>"
        "<outputGroup>4</outputGroup></exchange>\n";
    const auto steel = [&](const char* number, const char* name, const char* infra, const char* cas) {
        std::string text = exchanges;
        text.replace(text.find('%'), 1, infra);
        text.replace(text.find('%'), 1, cas);
        return std::string("<dataset number=\"") + number + "\"><metaInformation><processInformation>"
               "<referenceFunction name=\"" + name + "\" unit=\"kg\"/><dataSetInformation type=\"1\"/>"
               "</processInformation></metaInformation><flowData>\n" + text + "</flowData></dataset>\n";
    };
    const std::vector<std::string> fixtures{ecospolddata("multioutput.xml"), ecospolddata("uncertainty.xml"),
                                            ecospolddata("impactcategory.xml")};
    const std::string first = ecospoldroot + steel("1", "steel", "false", "") + "</ecoSpold>\n";
    std::string large = ecospoldroot + steel("2", "frame", "true", " CASNumber=\"124-38-9\"");
    for (const std::string& file : fixtures) {
        std::string changed = datasetsof(file);
        for (const char* attribute : {"meanValue=\"", "fraction=\"", "generalComment=\""})
            for (std::size_t at = changed.find(attribute); at != std::string::npos; at = changed.find(attribute, at + 1))
                changed.insert(at + std::strlen(attribute), "1");
        large += changed;
    }
    for (int k = 3; large.size() <= (std::size_t{8} << 20) + 4096; ++k) large += generated(k);
    large += "</ecoSpold>\n";

    int reads = 0;
    {
        // Read without the fault, the file changes all of them; its reads are counted.
        EcospoldProject whole;
        whole.options.ecospold.replace = true;
        ASSERT_TRUE(whole.import(fixtures));
        ASSERT_TRUE(whole.import(whole.write("first.xml", first)));
        const std::int32_t plain = withoutrecord("steel");
        ASSERT_NE(plain, 0);
        const std::string before = projecttext() + replacedtext();
        const FaultPlan plan({FileCall::read});
        ASSERT_TRUE(whole.import(whole.write("large.xml", large)));
        ASSERT_TRUE(whole.user.texts(Shown::error).empty());
        ASSERT_NE(projecttext() + replacedtext(), before);
        const auto named = [](const auto& list, const std::string& name) {
            for (std::int32_t k = 1; k <= list.count; ++k)
                if (list.items[k - 1].name == name) return k;
            return 0;
        };
        ASSERT_EQ(economicflows->items[named(*economicflows, "steel") - 1].infra, 1);
        ASSERT_EQ(environmentalflows->items[named(*environmentalflows, "CO2") - 1].code, "124-38-9");
        ASSERT_EQ(economicflows->items[plain - 1].metaformat, metaformat_ecospold);   // the file's record
        reads = plan.calls();
    }
    EcospoldProject p;
    p.options.ecospold.replace = true;
    ASSERT_TRUE(p.import(fixtures));
    ASSERT_TRUE(p.import(p.write("first.xml", first)));
    const std::int32_t plain = withoutrecord("steel");
    ASSERT_NE(plain, 0);
    const std::string before = projecttext();
    const std::string replacedbefore = replacedtext();
    const FaultPlan plan({FileCall::read}, reads * 3 / 4, diskfaults[0]);
    p.import(p.write("large.xml", large));
    ASSERT_EQ(plan.failures(), 1);
    ASSERT_EQ(p.user.texts(Shown::error).size(), 1U);
    EXPECT_EQ(projecttext(), before);
    EXPECT_EQ(replacedtext(), replacedbefore);
    EXPECT_EQ(economicflows->items[plain - 1].metaformat, 0);
    EXPECT_FALSE(economicflows->items[plain - 1].metainformation1);
    EXPECT_EQ(p.report(), std::vector<std::string>{"no items added or removed"});   // nothing replaced stays
}

TEST(readecospoldfile, AFileCutShortAnywhereIsRefusedAndLeavesTheProjectAsItWas)
{
    EcospoldProject p;
    ASSERT_TRUE(p.import(ecospolddata("unitprocess.xml")));
    const std::string before = projecttext();
    // Two data sets, so that a cut in the second comes after the first was taken in.
    const std::string whole = std::string(ecospoldroot) + datasetsof(ecospolddata("mixed.xml")) +
                              datasetsof(ecospolddata("uncertainty.xml")) + "</ecoSpold>";
    for (std::size_t cut = 0; cut < whole.size(); cut += 5) {
        SCOPED_TRACE(cut);
        p.user.shown.clear();
        p.import(p.write("cut.xml", whole.substr(0, cut)));
        ASSERT_EQ(p.user.texts(Shown::error).size(), 1U);
        ASSERT_EQ(projecttext(), before);
    }
}

TEST(readecospoldfile, FileWithoutDataSetOrTooLargeIsToldByName)
{
    EcospoldProject p;
    const std::string empty = p.write("empty.xml", "<?xml version=\"1.0\"?>\n<ecoSpold xmlns=\"x\"/>\n");
    ASSERT_TRUE(p.import(empty));
    EXPECT_EQ(p.user.texts(Shown::information).front(), "No complete data set found\nFile: " + empty);

    // A sparse file just over the cap is refused before it is read.
    const std::string large = p.file("large.xml");
    testfiles::spit(large, "<");
    std::filesystem::resize_file(large, ecospoldmaxbytes + 1);
    p.import(large);
    const std::vector<std::string> errors = p.user.texts(Shown::error);
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_NE(errors[0].find("larger than 1 GB"), std::string::npos);
    EXPECT_EQ(processes->count, 0);
}

TEST(summariseecospoldtext, JoinsTheDataSetsAndShowsOddValuesAsWritten)
{
    const std::string two =
        "<ecoSpold><dataset number='4'><processInformation><referenceFunction name='a' category='c' subCategory='s' "
        "infrastructureProcess='maybe'/><geography location='CH'/><dataSetInformation type='1'/></processInformation>"
        "</dataset><dataset number='5'><processInformation><referenceFunction name='b' infrastructureProcess='TRUE'/>"
        "<dataSetInformation type='5'/></processInformation></dataset></ecoSpold>";
    const EcospoldFileSummary s = summariseecospoldtext(two);
    EXPECT_EQ(s.count, "2");
    EXPECT_EQ(s.ids, "4; 5");
    EXPECT_EQ(s.names, "a; b");
    EXPECT_EQ(s.locations, "CH; ");
    EXPECT_EQ(s.type, "mixed");
    EXPECT_EQ(s.infrastructure, "+");   // the last data set's

    const EcospoldFileSummary odd = summariseecospoldtext(
        "<ecoSpold><dataset number='x'><processInformation><referenceFunction infrastructureProcess='maybe'/>"
        "<dataSetInformation type='9'/></processInformation></dataset></ecoSpold>");
    EXPECT_EQ(odd.ids, "x");
    EXPECT_EQ(odd.type, "");
    EXPECT_EQ(odd.infrastructure, "maybe");
    EXPECT_EQ(summariseecospoldtext("<ecoSpold><dataset>").count, "");   // not a document
}

}  // namespace

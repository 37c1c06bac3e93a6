// What the EcoSpold 1 export writes reads back as it was: the example project with wastes, a
// treatment, CAS codes, every distribution and awkward names, and a generated project of a few
// hundred processes, each exported whole and imported into an empty project, then compared item
// by item and value by value. What the file does not hold is left out of the comparison (see
// `held`): alternatives, categories, families and totals are not written; a code that is no CAS
// number travels as formula; a process's code (unless it is a whole number, the data set's
// number then), author, time unit and partitioning description are not written. Read back with
// "Replace existing data" into the project it came from, an export replaces the processes it holds,
// each found by its number, or by its name and location where no number tells it apart, also
// after the list was sorted or cut.
#include "exchange/ecospoldwriter.h"

#include "calc/results.h"
#include "editors/itemeditorfields.h"
#include "shell/itemmanagercommands.h"
#include "model/allocationdata.h"
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/itemoperations.h"
#include "model/metainfo.h"
#include "model/processes.h"
#include "model/rearrange.h"
#include "model/status.h"
#include "model/projectreader.h"
#include "model/simplelists.h"
#include "tests/exchange/ecospoldfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <regex>

namespace {

// An entry as the comparison sees it: value, distribution and parameter, comment.
struct Entry {
    float value = 0;
    std::uint32_t distr = 0;
    float parameter = 0;
    std::string comment;
};

// The project as named things, so that two projects whose lists are in another order compare.
// Economic flows are tagged "G:", environmental ones "E:".
struct Snapshot {
    std::map<std::string, std::string> flows;       // tag: class, code, infrastructure
    std::int32_t environmental = 0;                 // how many, the names alike included
    std::map<std::string, std::string> processes;   // name: stage, region, description, date, allocation
    std::map<std::pair<std::string, std::string>, Entry> entries;      // process, flow tag
    std::map<std::string, float> factors;           // process / product tag / flow tag: partitioning1 factor
};

// A flow by what tells it from others of its name, as the reader finds it.
std::string tag(bool economic, std::int32_t k)
{
    if (economic) {
        const Teconomicflow& f = economicflows->items[k - 1];
        return "G:" + f.name + " (" + (f.kind == 0 ? "good" : "waste") + ", " + units->getname(f.unit) + ", " +
               regions->getname(f.region) + ")";
    }
    const Tenvironmentalflow& f = environmentalflows->items[k - 1];
    return "E:" + f.name + " (" + compartments->getname(f.compartment) + ", " + units->getname(f.unit) + ", " +
           regions->getname(f.region) + ")";
}

// What the file holds of the project: flows that an exported process uses or that are exported
// themselves (every environmental flow here), with codes of CAS form only.
Snapshot held()
{
    Snapshot s;
    const auto code = [](const std::string& c) { return iscasnumber(c) ? c : std::string(); };
    s.environmental = environmentalflows->count;
    for (std::int32_t g = 1; g <= environmentalflows->count; ++g) {
        const Tenvironmentalflow& f = environmentalflows->items[g - 1];
        s.flows[tag(false, g)] = "code " + code(f.code);
    }
    const Tprocessdata& d = *processdata;
    for (std::int32_t p = 1; p <= processes->count; ++p) {
        const Tprocess& process = processes->items[p - 1];
        std::string text = "stage " + stages->getname(process.stage) + ", region " + regions->getname(process.region) +
                           ", date " + process.date + ", description " + process.description + ", functional " +
                           std::to_string(processdata->countfunctionalflows(p));
        const bool partitioned = process.allocationmethod == allocationpartitioning1;
        if (partitioned) text += ", partitioning1 on basis " + std::to_string(process.basis1);
        s.processes[process.name] = text;
        const std::vector<std::int32_t> functional = functionalflowsof(p);
        for (const bool economic : {true, false}) {
            const Tnummatrix& m = economic ? d.tmatrix : d.imatrix;
            if (static_cast<std::uint32_t>(p) > m.usedcolumns) continue;
            m.forEachInColumn(static_cast<std::uint32_t>(p), [&](std::uint32_t i, std::uint32_t, long double v) {
                if (v == 0) return;
                const auto k = static_cast<std::int32_t>(i);
                if (economic) {
                    const Teconomicflow& f = economicflows->items[k - 1];
                    s.flows[tag(true, k)] = "class " + klasses->getname(f.klass) + ", code " + code(f.code) +
                                            (f.infra != 0 ? ", infrastructure" : "");
                }
                s.entries[{process.name, tag(economic, k)}] =
                    Entry{static_cast<float>(v), at(economic ? d.tmatrixdistr : d.imatrixdistr, k, p),
                          static_cast<float>(at(economic ? d.tmatrixunc : d.imatrixunc, k, p)),
                          at(economic ? d.tmatrixcom : d.imatrixcom, k, p)};
                if (!partitioned) return;
                const Tnummatrix3& store = economic ? allocationfields->tmatrixall1 : allocationfields->imatrixall1;
                for (std::size_t slot = 0; slot < functional.size(); ++slot)
                    s.factors[process.name + " / " + tag(true, functional[slot]) + " / " + tag(economic, k)] =
                        static_cast<float>(readfactor(store, k, p, static_cast<std::int32_t>(slot) + 1));
            });
        }
    }
    return s;
}

// The gap between x and the next single above it.
float spacing(float x) { return std::nextafter(std::fabs(x), INFINITY) - std::fabs(x); }

// Values and distributions come back as they were. A parameter that the file carries as bounds
// or as a geometric deviation is read back in single precision: a width within a step of its
// bounds, a lognormal within a step of its deviation.
void expectsame(const Snapshot& was, const Snapshot& is)
{
    EXPECT_EQ(is.environmental, was.environmental);
    EXPECT_EQ(is.flows, was.flows);
    EXPECT_EQ(is.processes, was.processes);
    ASSERT_EQ(is.entries.size(), was.entries.size());
    for (const auto& [key, e] : was.entries) {
        SCOPED_TRACE(key.first + " / " + key.second);
        const auto found = is.entries.find(key);
        ASSERT_NE(found, is.entries.end());
        const Entry& back = found->second;
        EXPECT_EQ(back.value, e.value);
        EXPECT_EQ(back.comment, e.comment);
        EXPECT_EQ(back.distr, e.distr);
        switch (e.distr) {
        case 1: EXPECT_EQ(back.parameter, e.parameter); break;
        case 2:
        case 3:
            EXPECT_LE(std::fabs(back.parameter - e.parameter), 2 * spacing(std::fabs(e.value) + e.parameter / 2));
            // A range that does not reach below 0 does not come back reaching below it.
            if (e.parameter / 2 <= std::fabs(e.value)) {
                EXPECT_LE(back.parameter / 2, std::fabs(back.value));
            }
            break;
        case 4: EXPECT_LE(std::fabs(back.parameter - e.parameter), 2 * spacing(std::exp(2 * e.parameter))); break;
        default: break;
        }
    }
    ASSERT_EQ(is.factors.size(), was.factors.size());
    for (const auto& [key, factor] : was.factors) {
        SCOPED_TRACE(key);
        const auto found = is.factors.find(key);
        ASSERT_NE(found, is.factors.end());
        EXPECT_FLOAT_EQ(found->second, factor);   // the file holds percent
    }
}

// Every process and every environmental flow, as "All processes" and "All env. flows" name them.
std::string everything()
{
    std::string selection;
    for (std::int32_t p = 1; p <= processes->count; ++p) selection += "[P" + std::to_string(p) + "],";
    for (std::int32_t g = 1; g <= environmentalflows->count; ++g) selection += "[E" + std::to_string(g) + "],";
    selection.pop_back();
    return selection;
}

// An entry with a distribution and, where given, a comment.
void putentry(bool economic, std::int32_t k, std::int32_t p, float v, std::uint32_t distr = 0, float parameter = 0,
              const std::string& comment = {})
{
    Tprocessdata& d = *processdata;
    setentry(economic ? d.tmatrix : d.imatrix, k, p, v);
    if (distr != 0) {
        (economic ? d.tmatrixdistr : d.imatrixdistr).setelement(static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(p), distr);
        setentry(economic ? d.tmatrixunc : d.imatrixunc, k, p, parameter);
    }
    if (!comment.empty()) {
        (economic ? d.tmatrixinfo : d.imatrixinfo).setelement(static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(p), 1);
        (economic ? d.tmatrixcom : d.imatrixcom).setelement(static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(p), comment);
    }
}

std::int32_t environmental(const std::string& name, const std::string& compartment, const std::string& unit,
                           const std::string& code)
{
    const std::int32_t g = append(environmentalflows, name);
    Tenvironmentalflow& f = environmentalflows->items[g - 1];
    f.compartment = compartments->findoradd(compartment);
    f.unit = units->findoradd(unit);
    f.code = code;
    return g;
}

std::int32_t economic(const std::string& name, std::uint8_t kind, const std::string& unit, const std::string& code)
{
    const std::int32_t k = append(economicflows, name);
    Teconomicflow& f = economicflows->items[k - 1];
    f.kind = kind;
    f.unit = units->findoradd(unit);
    f.code = code;
    return k;
}

// The example project, read from its file, with more of what practitioners hand on: the plant's
// ash (a waste) goes to a landfill, whose function is to take it; the boilers give off waste
// heat that nobody treats; a boiler is an infrastructure good; flows in subcompartments, in a
// compartment whose name ends in "_", a resource taken in, codes of CAS form with and without
// leading zeros and codes of no CAS form; names with quotes, markup, non-ASCII letters and commas;
// each distribution, a range narrow beside its amount, one that reaches down to 0, and one on
// the waste taken in.
void buildteamproject()
{
    readproject(KAVLA_TEST_DATA_DIR "/../../examples/demo.lca", false);
    ASSERT_EQ(processes->count, 4);
    const std::int32_t ash = economic("ash & <slag>, \"fly\"", 1, "kg", "");
    const std::int32_t heat = economic("waste heat", 1, "MJ", "WH-1");
    const std::int32_t boiler = economic("boiler 'Ökotherm', 24 kW", 0, "p", "");
    economicflows->items[boiler - 1].infra = 1;
    economicflows->items[boiler - 1].region = regions->findoradd("CH");
    const std::int32_t acid = economic("sulphuric acid", 0, "kg", "7664-93-9");
    economicflows->items[acid - 1].klass = klasses->findoradd("chemicals, inorganic");
    const std::int32_t water = environmental("Kühlwasser, Typ <A> & B", "water_ground-, long-term", "m3", "007732-18-5");
    const std::int32_t iron = environmental("Iron, 46% in ore", "resource_in ground", "kg", "7439-89-6");
    const std::int32_t zinc = environmental("zinc", "soil", "kg", "Zn");
    const std::int32_t dust = environmental("dust", "air_", "kg", "");
    environmentalflows->items[zinc - 1].region = regions->findoradd("RER");
    environmental("noise, unused", "air_urban", "dB", "");   // in no process: its data set alone carries it

    const std::int32_t landfill = append(processes, "landfill \"Deponie Süd\"");
    Tprocess& l = processes->items[landfill - 1];
    l.region = regions->findoradd("CH");
    l.stage = stages->findoradd("waste & disposal");
    l.description = "sanitary landfill\nwith gas collection";
    l.date = "2024-02-29";
    const std::int32_t factory = append(processes, "boiler factory");

    putentry(true, ash, 2, 0.02F, 3, 0.004F, "measured, <2 %>");           // waste given off, triangular
    putentry(true, ash, landfill, -1, 2, 0.2F);                            // waste taken in: the function
    putentry(false, 2, landfill, 0.05F, 2, 0.1F, "range down to 0");       // uniform reaching 0
    putentry(false, dust, landfill, 2.5F, 2, 2.9e-6F);                     // uniform, narrow beside 2.5
    putentry(false, water, landfill, -0.3F, 1, 0.05F, "line one\nline\ttwo");
    putentry(false, zinc, landfill, 1e-6F, 4, 0.35F);
    putentry(true, heat, 3, 0.1F);
    putentry(true, heat, 4, 0.12F, 4, 0.02F);
    putentry(true, boiler, factory, 1);
    putentry(false, iron, factory, -350, 3, 50);
    putentry(true, acid, factory, -2.5F, 1, 0.25F);
    putentry(true, boiler, 4, -6.7e-6F);
}

// A project of a few hundred processes, the same each time: each process makes its own good,
// some a second one (partitioned), some give off a waste that a treatment takes; inputs of other
// goods, emissions and resources in compartments with and without subcompartments, with every
// distribution.
void buildgeneratedproject(std::int32_t count)
{
    std::mt19937 random(63);
    const auto pick = [&random](std::uint32_t n) { return static_cast<std::int32_t>(random() % n); };
    const auto amount = [&random]() {
        return static_cast<float>(std::ldexp(static_cast<double>(random() % 1000000 + 1), -static_cast<int>(random() % 30)));
    };
    const char* compartmentnames[] = {"air", "air_low population density", "water_river", "soil_agricultural", "resource_in ground"};
    std::vector<std::int32_t> elementary;
    for (std::int32_t g = 1; g <= count / 4; ++g) {
        const std::string code = g % 3 == 0 ? std::to_string(100 + g) + "-" + std::to_string(10 + g % 90) + "-" + std::to_string(g % 10)
                                            : "";
        elementary.push_back(environmental("substance " + std::to_string(g), compartmentnames[g % 5], "kg", code));
    }
    const std::int32_t kg = units->findoradd("kg");
    for (std::int32_t p = 1; p <= count; ++p) {
        append(processes, "process " + std::to_string(p) + (p % 7 == 0 ? " & <co>" : ""));
        processes->items[p - 1].stage = stages->findoradd("stage " + std::to_string(p % 5));
        const std::int32_t good = economic("good " + std::to_string(p), 0, p % 2 == 0 ? "kg" : "MJ", "");
        putentry(true, good, p, amount());
        if (p % 10 == 5) {   // a treatment of the waste of the process before
            const std::int32_t waste = economic("waste of " + std::to_string(p - 1), 1, "kg", "");
            putentry(true, waste, p - 1, amount(), 3, 0.01F);
            putentry(true, waste, p, -amount(), 2, 0.5F);
        }
        if (p % 6 == 0) {    // a co-product, partitioned 60/40
            const std::int32_t second = economic("by-product " + std::to_string(p), 0, "kg", "");
            economicflows->items[second - 1].unit = kg;
            putentry(true, second, p, amount());
            Tprocess& process = processes->items[p - 1];
            process.allocationmethod = allocationpartitioning1;
            process.basis1 = basisflexible;
        }
        for (std::int32_t n = 0; n < 4 && p > 1; ++n) {
            const std::int32_t input = 1 + pick(static_cast<std::uint32_t>(economicflows->count));
            if (economicflows->items[input - 1].kind == 0 && at(processdata->tmatrix, input, p) == 0)
                putentry(true, input, p, -amount(), static_cast<std::uint32_t>(pick(5)), 0.01F * static_cast<float>(1 + pick(50)));
        }
        for (std::int32_t n = 0; n < 6; ++n) {
            const std::int32_t g = elementary[static_cast<std::size_t>(pick(static_cast<std::uint32_t>(elementary.size())))];
            const bool resource = compartments->getname(environmentalflows->items[g - 1].compartment).starts_with("resource");
            putentry(false, g, p, resource ? -amount() : amount(), static_cast<std::uint32_t>(pick(5)),
                     0.001F * static_cast<float>(1 + pick(500)));
        }
    }
    for (std::int32_t p = 6; p <= count; p += 6) {
        const std::vector<std::int32_t> functional = functionalflowsof(p);
        ASSERT_EQ(functional.size(), 2U);
        for (const bool economic : {true, false}) {
            const Tnummatrix& m = economic ? processdata->tmatrix : processdata->imatrix;
            Tnummatrix3& store = economic ? allocationfields->tmatrixall1 : allocationfields->imatrixall1;
            m.forEachInColumn(static_cast<std::uint32_t>(p), [&](std::uint32_t i, std::uint32_t, long double) {
                const auto k = static_cast<std::int32_t>(i);
                const bool product = economic && (k == functional[0] || k == functional[1]);
                writefactor(store, k, p, 1, product ? (k == functional[0] ? 1.0F : 0.0F) : 0.6F);
                writefactor(store, k, p, 2, product ? (k == functional[1] ? 1.0F : 0.0F) : 0.4F);
            });
        }
    }
}

struct Options {
    const char* what;
    bool ecoinvent;
};

// Exports the project that `build` makes into a file, and imports it into an empty project under
// each set of options; the project that comes back is the one that left.
template <class Build>
void roundtrip(const Build& build)
{
    testfiles::TempFolder keep;
    const std::string file = (keep.path / "Data.xml").string();
    Snapshot was;
    {
        EcospoldProject p;
        build(p);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        was = held();
        ASSERT_TRUE(ExportEcospoldData(file, everything()));
        EXPECT_TRUE(p.user.shown.empty());
    }
    for (const Options& o : {Options{"as the page starts", false}, Options{"Data from ecoinvent", true}}) {
        SCOPED_TRACE(o.what);
        EcospoldProject q;
        q.options.ecospold.genuineecoinvent = o.ecoinvent;
        q.options.ecospold.assigncas = false;   // else a flow without code gets an ID as its code
        ASSERT_TRUE(q.import(file));
        EXPECT_TRUE(q.user.texts(ScriptedUiServices::Shown::error).empty());
        EXPECT_EQ(q.namequestions, 0);   // one number names one flow
        expectsame(was, held());
    }
}

TEST(ExportEcospoldData, TheExampleProjectWithWastesAndEveryDistributionReadsBackAsItWas)
{
    roundtrip([](EcospoldProject&) { buildteamproject(); });
}

TEST(ExportEcospoldData, AGeneratedProjectOfHundredsOfProcessesReadsBackAsItWas)
{
    roundtrip([](EcospoldProject&) { buildgeneratedproject(300); });
}

// Data sets as published, with records of their own: written from those records, they come back
// as they were read.
TEST(ExportEcospoldData, ImportedDataSetsReadBackAsTheyWereRead)
{
    roundtrip([](EcospoldProject& p) {
        ASSERT_TRUE(p.import({ecospolddata("unitprocess.xml"), ecospolddata("multioutput.xml"),
                              ecospolddata("repeatedflows.xml"), ecospolddata("uncertainty.xml"),
                              ecospolddata("elementaryflow.xml"), ecospolddata("mixed.xml")}));
        p.user.shown.clear();
    });
}

// Regression: read back into the project it came from with "&Replace existing data", the program's
// own export added every process a second time (a data set's number was the process's place and
// its code empty, so nothing was found again): each product had two producers, and the flows
// already there got no record. The example project, exported with "All processes" and read back:
// the same processes, each with the record written (one typed before), its own code kept, the
// flows with records, the partitioning 70/30 as typed, and the inventories worked by hand from
// the example. Alternative 1, 40 kg of electrically heated water: 2 kWh, whose 70 % share of the
// plant takes 4.48 MJ gas and gives 0.252 kg CO2 and 0.00028 kg NOx; the gas gives 0.004 x 4.48 kg
// CO2 and 0.0003 x 4.48 kg CH4. Alternative 2, gas-heated: 7.6 MJ gas, 0.424 kg CO2 and 0.0004 kg
// NOx at the boiler.
TEST(ExportEcospoldData, ReadBackWithReplaceIntoItsProjectReplacesEveryProcess)
{
    CalculatedEcospoldProject p;
    readproject(KAVLA_TEST_DATA_DIR "/../../examples/demo.lca", false);
    ASSERT_EQ(processes->count, 4);
    processes->items[2].code = "EB-1";   // the file has no place for it
    processes->newmetainformation(2, metaformat_ecospold);
    processes->fillmetainformation(2, 0);
    processes->items[1].metainformation1->technologyText = "gas engine, 50 kW";
    const std::string file = p.file("Data.xml");
    ASSERT_TRUE(ExportEcospoldData(file, "[P1],[P2],[P3],[P4]"));
    EXPECT_TRUE(p.user.shown.empty());

    p.options.ecospold.replace = true;
    ASSERT_TRUE(p.import(file));
    EXPECT_TRUE(p.user.texts(ScriptedUiServices::Shown::error).empty());
    ASSERT_EQ(processes->count, 4);
    EXPECT_EQ(economicflows->count, 5);
    EXPECT_EQ(environmentalflows->count, 3);
    for (std::int32_t k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const Tprocess& process = processes->items[k - 1];
        ASSERT_EQ(process.metaformat, metaformat_ecospold);
        EXPECT_EQ(process.metainformation1->name, process.name);
        EXPECT_EQ(stages->getname(process.stage), k <= 2 ? "energy supply" : "-");
    }
    EXPECT_EQ(processes->items[1].metainformation1->technologyText, "gas engine, 50 kW");
    EXPECT_EQ(processes->items[2].code, "EB-1");
    for (std::int32_t g = 1; g <= 5; ++g) EXPECT_EQ(economicflows->items[g - 1].metaformat, metaformat_ecospold) << g;
    for (std::int32_t e = 1; e <= 3; ++e)
        EXPECT_EQ(environmentalflows->items[e - 1].metaformat, metaformat_ecospold) << e;
    EXPECT_EQ(readfactor(allocationfields->tmatrixall1, 1, 2, 1), 0.7F);
    EXPECT_EQ(readfactor(allocationfields->imatrixall1, 1, 2, 2), 0.3F);

    struct Case {
        std::int32_t alternative;
        double co2, ch4, nox;
    };
    for (const Case& c : {Case{1, 0.252 + 0.004 * 4.48, 0.0003 * 4.48, 0.00028},
                          Case{2, 0.424 + 0.004 * 7.6, 0.0003 * 7.6, 0.0004}}) {
        SCOPED_TRACE(c.alternative);
        results->solve(c.alternative);
        ASSERT_EQ(results->solved, 1);
        ASSERT_GE(results->inventory.length, 3U);
        EXPECT_NEAR(results->inventory.getelement(1), c.co2, 1e-6 * c.co2);
        EXPECT_NEAR(results->inventory.getelement(2), c.ch4, 1e-6 * c.ch4);
        EXPECT_NEAR(results->inventory.getelement(3), c.nox, 1e-6 * c.nox);
    }
}

// A process that came in from another program's file carries that file's number as its code: it
// goes out under that number and is found again by name and number. A data set of another program
// that names no process of the project by name and number comes in beside the processes, as it
// always did, even under a name the project has.
TEST(ExportEcospoldData, ProcessesOfOtherFilesAreFoundByTheirNumberAsBefore)
{
    EcospoldProject p;
    p.options.ecospold.replace = true;
    ASSERT_TRUE(p.import(ecospolddata("unitprocess.xml")));
    ASSERT_EQ(processes->count, 1);
    ASSERT_EQ(processes->items[0].code, "1107");
    const std::string file = p.file("Data.xml");
    ASSERT_TRUE(ExportEcospoldData(file, "[P1]"));
    EXPECT_NE(testfiles::slurp(file).find("number=\"1107\" timestamp="), std::string::npos);
    ASSERT_TRUE(p.import(file));
    EXPECT_EQ(processes->count, 1);
    EXPECT_EQ(processes->items[0].code, "1107");

    // Another program's data set 1 of the same name and location as process 1, which has a number
    // of its own: not the process the file was written of.
    processes->items[0].code = "2";
    const std::string other =
        replacedonce(testfiles::slurp(ecospolddata("unitprocess.xml")), "number=\"1107\"", "number=\"1\"");
    ASSERT_TRUE(p.import(p.write("other.xml", other)));
    EXPECT_EQ(processes->count, 2);
    EXPECT_EQ(processes->items[0].code, "2");
}

// A process of its own product (a flow of its name and region) giving off CO2.
std::int32_t emitter(const std::string& name, const std::string& code, const std::string& region, float co2)
{
    const std::int32_t p = append(processes, name);
    Tprocess& process = processes->items[p - 1];
    process.code = code;
    process.region = regions->findoradd(region);
    const std::int32_t product = economic(name, 0, "MJ", "");
    economicflows->items[product - 1].region = process.region;
    std::int32_t co2flow = 1;
    while (co2flow <= environmentalflows->count && environmentalflows->items[co2flow - 1].name != "CO2") ++co2flow;
    if (co2flow > environmentalflows->count) co2flow = environmental("CO2", "air", "kg", "");
    putentry(true, product, p, 1);
    putentry(false, co2flow, p, co2);
    return p;
}

float co2of(std::int32_t p)
{
    std::int32_t co2 = 1;
    while (co2 < environmentalflows->count && environmentalflows->items[co2 - 1].name != "CO2") ++co2;
    return static_cast<float>(at(processdata->imatrix, co2, p));
}

// Every process's CO2 set to 99, so that a process the file does not read anew shows.
void spoil()
{
    for (std::int32_t p = 1; p <= processes->count; ++p) putentry(false, 1, p, 99);
}

// A "steel" process of that code making a product of that name and giving off CO2.
std::int32_t steel(const std::string& code, const std::string& product, float co2)
{
    const std::int32_t k = emitter("steel", code, "-", co2);
    economicflows->items[economicflows->count - 1].name = product;
    return k;
}

// The name of what process p makes.
std::string makes(std::int32_t p) { return economicflows->items[processdata->getsinglefunctionalflow(p) - 1].name; }

// The two processes exported, process `gone` deleted, every CO2 spoilt, and the file read back with
// "Replace existing data".
void readbackwithout(EcospoldProject& p, std::int32_t gone)
{
    const std::string file = p.file("Data.xml");
    ASSERT_TRUE(ExportEcospoldData(file, "[P1],[P2]"));
    deletemainitem('P', gone);
    spoil();
    p.options.ecospold.replace = true;
    ASSERT_TRUE(p.import(file));
    ASSERT_EQ(processes->count, 2);
}

// The numbers of a document's data sets, in order.
std::vector<std::int32_t> datasetnumbers(const std::string& document)
{
    std::vector<std::int32_t> numbers;
    const std::regex number("<dataset [^>]*number=\"(-?[0-9]+)\"");
    for (auto m = std::sregex_iterator(document.begin(), document.end(), number); m != std::sregex_iterator(); ++m)
        numbers.push_back(std::stoi((*m)[1]));
    return numbers;
}

// The source ids of the processes, as a save writes them.
std::vector<std::string> sourceids()
{
    std::vector<std::string> ids;
    for (std::int32_t p = 1; p <= processes->count; ++p) ids.push_back(processes->getsourceid(p));
    return ids;
}

// Regression: a process coded "2" and an uncoded process of its name at place 2 (another location)
// went out under the same number 2; read back, the coded one took the other's exchanges (the
// first of the name and code, location ignored) and the other kept what it had. Now the uncoded
// one goes out under a number no process has, and is found by its name and location; the export
// changes nothing in the project.
TEST(ExportEcospoldData, ACodedProcessAndAnUncodedOneAtThePlaceOfItsNumberEachReadBackTheirOwn)
{
    EcospoldProject p;
    emitter("heat", "2", "DE", 0.2F);
    emitter("heat", "", "FR", 0.05F);
    const std::string file = p.file("Data.xml");
    status->modified = false;
    const std::vector<std::string> ids = sourceids();
    ASSERT_TRUE(ExportEcospoldData(file, "[P1],[P2]"));
    EXPECT_EQ(datasetnumbers(testfiles::slurp(file)), (std::vector<std::int32_t>{2, 3}));
    EXPECT_FALSE(status->modified);
    EXPECT_EQ(sourceids(), ids);
    EXPECT_EQ(processes->items[1].code, "");

    spoil();
    p.options.ecospold.replace = true;
    ASSERT_TRUE(p.import(file));
    ASSERT_EQ(processes->count, 2);
    EXPECT_EQ(co2of(1), 0.2F);
    EXPECT_EQ(co2of(2), 0.05F);
    EXPECT_EQ(processes->items[0].code, "2");
    EXPECT_EQ(processes->items[1].code, "");
    EXPECT_EQ(sourceids(), ids);
    EXPECT_EQ(p.report(), std::vector<std::string>{"2 processes replaced"});
}

// Regression: sorted or cut between export and read-back, processes were found by their place,
// so that another process of the name got the data of the one deleted and processes came in a
// second time. Each process left reads its own data set wherever it stands now: those without a
// number by their name and location, "f" by its name and location too, as the export gave its
// code 7 to "d"; the ones deleted come in anew and are named, and nothing else takes their data.
TEST(ExportEcospoldData, SortedAndCutBeforeTheReadBackEachProcessReadsItsOwnDataSet)
{
    EcospoldProject p;
    emitter("c", "", "US", 1);
    emitter("a", "", "US", 2);
    emitter("b", "", "US", 3);
    emitter("b", "", "DE", 4);
    emitter("d", "7", "US", 5);
    emitter("f", "7", "US", 6);
    const std::string file = p.file("Data.xml");
    ASSERT_TRUE(ExportEcospoldData(file, "[P1],[P2],[P3],[P4],[P5],[P6]"));
    EXPECT_EQ(datasetnumbers(testfiles::slurp(file)), (std::vector<std::int32_t>{8, 9, 10, 11, 7, 12}));

    ASSERT_TRUE(sortitems(*processes, false, nullptr));   // a, b (US), b (DE), c, d, f
    ASSERT_EQ(processes->items[1].name + regions->getname(processes->items[1].region), "bUS");
    deletemainitem('P', 5);   // d, whose code f shares
    deletemainitem('P', 2);   // b in the US
    ASSERT_EQ(processes->count, 4);
    spoil();
    p.options.ecospold.replace = true;
    ASSERT_TRUE(p.import(file));
    ASSERT_EQ(processes->count, 6);
    const std::vector<std::pair<std::string, float>> read{{"a", 2}, {"b", 4}, {"c", 1}, {"f", 6}, {"b", 3}, {"d", 5}};
    for (std::int32_t k = 1; k <= 6; ++k) {
        EXPECT_EQ(processes->items[k - 1].name, read[k - 1].first) << k;
        EXPECT_EQ(co2of(k), read[k - 1].second) << k;
    }
    EXPECT_EQ(processes->items[3].code, "7");
    EXPECT_EQ(p.report(),
              (std::vector<std::string>{
                  "2 processes added", "4 processes replaced", "",
                  "Data sets that find no process of their number, name and location, nor one of their name, "
                  "location and products without a number of its own, read as new processes: 2 ([P5] b[US] (data set 10 of "
                  "Data.xml); [P6] d[US] (data set 7 of Data.xml))"}));
}

// Regression: "steel" with a number of its own and "steel" without one, the numbered one deleted
// after the export. Both data sets found the unnumbered one by its name: in one list order it took
// the deleted one's product and amounts (its own data set read into nothing), in the other the
// deleted one was neither added back nor named. The unnumbered one reads the data set of what it
// makes; the other comes back as a new process and is named, in either order.
TEST(ExportEcospoldData, ADeletedNamesakeComesBackAndTheUnnumberedOneKeepsItsOwnData)
{
    for (const bool numberedfirst : {true, false}) {
        SCOPED_TRACE(numberedfirst ? "the numbered one first" : "the unnumbered one first");
        EcospoldProject p;
        const std::int32_t numbered = numberedfirst ? steel("5", "steel, converter", 1) : 0;
        steel("", "steel, electric", 2);
        const std::int32_t gone = numberedfirst ? numbered : steel("5", "steel, converter", 1);
        readbackwithout(p, gone);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        EXPECT_EQ(processes->items[0].code, "");
        EXPECT_EQ(co2of(1), 2);
        EXPECT_EQ(makes(1), "steel, electric");
        EXPECT_EQ(processes->items[1].code, "5");
        EXPECT_EQ(co2of(2), 1);
        EXPECT_EQ(makes(2), "steel, converter");
        EXPECT_EQ(p.report(), (std::vector<std::string>{
                                  "1 processes added", "1 processes replaced", "",
                                  "Data sets that find no process of their number, name and location, nor one of "
                                  "their name, location and products without a number of its own, read as new "
                                  "processes: 1 ([P2] steel (data set 5 of Data.xml))"}));
    }
}

// Regression: two "steel" processes without a number, one making prod3 (CO2 1.1) and buying 2 tkm
// of an industry's transport (CO2 0.1 per tkm), the other making prod4 (CO2 1.2); the second
// deleted after the export. The remaining one took the data set the export numbered higher, its
// twin's: 1 prod3 gave 1.1 and the deleted twin came back making prod3. Each twin is told by what
// it makes: the one left reads its own data set, keeping its transport, which the file cannot
// hold (1.3 / 1.2), and the deleted one comes back named, whichever is deleted.
TEST(ExportEcospoldData, TwinsWithoutANumberEachReadTheirOwnDataSetWhicheverIsDeleted)
{
    for (const std::int32_t gone : {1, 2}) {
        SCOPED_TRACE(gone);
        CalculatedEcospoldProject p;
        for (const auto& [product, co2] : {std::pair{"prod3", 1.1F}, std::pair{"prod4", 1.2F}}) {
            steel("", product, co2);
            alternativedata->fmatrix.setelement(static_cast<std::uint32_t>(economicflows->count),
                                                static_cast<std::uint32_t>(append(alternatives, product)), 1);
        }
        append(industries, "transport");
        industrydata->imatrix.setelement(1, 1, 0.1F);
        processdata->hmatrix.setelement(1, 1, -2);
        projectdata->blockA11 = projectdata->blockA12 = projectdata->blockA21 = projectdata->blockA22 = true;
        readbackwithout(p, gone);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        EXPECT_EQ(makes(1), gone == 1 ? "prod4" : "prod3");
        EXPECT_EQ(makes(2), gone == 1 ? "prod3" : "prod4");
        EXPECT_EQ(co2of(1), gone == 1 ? 1.2F : 1.1F);
        EXPECT_EQ(co2of(2), gone == 1 ? 1.1F : 1.2F);
        EXPECT_EQ(p.report(), (std::vector<std::string>{
                                  "1 processes added", "1 processes replaced", "",
                                  "Data sets that find no process of their number, name and location, nor one of "
                                  "their name, location and products without a number of its own, read as new "
                                  "processes: 1 ([P2] steel (data set " + std::to_string(2 + gone) + " of Data.xml))"}));
        // The deleted one's purchases are gone with it; the one left buys what it bought.
        for (const auto& [alternative, co2] : {std::pair{1U, gone == 1 ? 1.1 : 1.3}, std::pair{2U, 1.2}}) {
            SCOPED_TRACE(alternative);
            results->solve(alternative);
            ASSERT_EQ(results->solved, 1);
            EXPECT_NEAR(results->inventory.getelement(1), co2, 1e-6);
        }
    }
}

// Regression: "steel" coded 3 (prod3, CO2 1.1) exported, then deleted, and a "steel" of the user's
// own added without a code (prod5, CO2 5.5), asked for by an alternative. Read back, the user's
// steel took the data set (its product and the alternative's demand lost). It makes something
// else: it keeps its data, and steel 3 comes back beside it, named.
TEST(ExportEcospoldData, ANamesakeTheUserAddedKeepsItsDataAndTheDeletedProcessComesBack)
{
    CalculatedEcospoldProject p;
    steel("3", "prod3", 1.1F);
    const std::string file = p.file("Data.xml");
    ASSERT_TRUE(ExportEcospoldData(file, "[P1]"));
    deletemainitem('P', 1);
    steel("", "prod5", 5.5F);
    alternativedata->fmatrix.setelement(static_cast<std::uint32_t>(economicflows->count),
                                        static_cast<std::uint32_t>(append(alternatives, "five")), 1);
    p.options.ecospold.replace = true;
    ASSERT_TRUE(p.import(file));
    ASSERT_EQ(processes->count, 2);
    EXPECT_EQ(makes(1), "prod5");
    EXPECT_EQ(co2of(1), 5.5F);
    EXPECT_EQ(processes->items[1].code, "3");
    EXPECT_EQ(makes(2), "prod3");
    EXPECT_EQ(co2of(2), 1.1F);
    EXPECT_EQ(p.report(), (std::vector<std::string>{
                              "1 processes added", "",
                              "Data sets that find no process of their number, name and location, nor one of their "
                              "name, location and products without a number of its own, read as new processes: 1 "
                              "([P2] steel (data set 3 of Data.xml))"}));
    results->solve(1);
    ASSERT_EQ(results->solved, 1);
    EXPECT_NEAR(results->inventory.getelement(1), 5.5, 1e-6);
}

// Twins of one name and product, both without a number, one deleted: the file holds two data sets
// either of which could be the one left's. It keeps its data; both come in as new processes, and
// the report says why, and that the product now has more producers.
TEST(ExportEcospoldData, TwinsOfOneProductTheFileCannotTellApartAreReadAsNewBesideTheOneLeft)
{
    EcospoldProject p;
    emitter("steel", "", "-", 1.1F);
    emitter("steel", "", "-", 1.2F);
    const std::string file = p.file("Data.xml");
    ASSERT_TRUE(ExportEcospoldData(file, "[P1],[P2]"));
    deletemainitem('P', 2);
    putentry(false, 1, 1, 9);
    p.options.ecospold.replace = true;
    ASSERT_TRUE(p.import(file));
    ASSERT_EQ(processes->count, 3);
    EXPECT_EQ(co2of(1), 9);
    EXPECT_EQ(co2of(2), 1.1F);
    EXPECT_EQ(co2of(3), 1.2F);
    const std::vector<std::string> report = p.report();
    ASSERT_EQ(report.size(), 4U);
    EXPECT_EQ(report[0], "2 processes added");
    EXPECT_EQ(report[2],
              "Data sets read as new processes beside a process of their name, location and products without a "
              "number of its own: the file holds more than one such data set and cannot tell which was written of it, "
              "which keeps its data: 2 ([P2] steel (data set 3 of Data.xml): [P1] steel; [P3] steel (data set 4 of "
              "Data.xml): [P1] steel)");
    EXPECT_EQ(report[3].substr(0, 40), "Data sets read as new processes that mak");
}

// Regression: a process renamed after the export was found by the name its EcoSpold record still
// gave and took the file's name back without a word. Renamed in the item editor, the record
// follows: the data set finds no process, comes back as a new one, and the report names it and
// the process that makes its product too. Renamed where the record stays (Remove quotation
// marks), or a copy left where its source was deleted: the process is read anew, keeps the name
// the list shows, and the report says so.
TEST(ExportEcospoldData, AProcessRenamedAfterTheExportIsNeverRenamedBackWithoutAWord)
{
    struct Case {
        const char* what;
        std::function<void()> change;
        std::string name;                     // of [P1] after the read-back
        std::vector<std::string> report;
    };
    const std::string steel = "\"green steel\"";
    const Case cases[] = {
        {"renamed in the item editor",
         [] {
             ItemEditorPosition at;
             at.kind = 'P';
             at.processindex = 1;
             ASSERT_TRUE(storetextfield(at, TextField::name, "steel, recycled"));
         },
         "steel, recycled",
         {"1 processes added", "1 processes replaced", "",
          "Data sets that find no process of their number, name and location, nor one of their name, location and "
          "products without a number of its own, read as new processes: 1 ([P3] \"green steel\"[RER] (data set 1 of "
          "Data.xml))",
          "Data sets read as new processes that make what a process of the project makes, so that it now has more "
          "than one producer: 1 ([P3] \"green steel\"[RER] (data set 1 of Data.xml): [G1] \"green steel\"[RER], also "
          "made by [P1] steel, recycled[RER])"}},
        {"quotation marks removed",
         [] { EXPECT_EQ(removequotationmarks(ItemKind::processes), 1); },
         "green steel",
         {"2 processes replaced", "",
          "Processes read anew that keep the name and location they have in the project, where their data set gives "
          "others: 1 ([P1] green steel[RER] (data set 1 \"green steel\"[RER] of Data.xml))"}},
        {"a copy left where its source was deleted",
         [] {
             copymainitem('P', 1, copyitempreset('P', 1), {});
             deletemainitem('P', 1);
             processes->moveitem(2, 1);
         },
         "Copy of \"green steel\"",
         {"2 processes replaced", "",
          "Processes read anew that keep the name and location they have in the project, where their data set gives "
          "others: 1 ([P1] Copy of \"green steel\"[RER] (data set 1 \"green steel\"[RER] of Data.xml))"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EcospoldProject p;
        emitter(steel, "1", "RER", 0.5F);
        emitter("iron", "2", "RER", 0.3F);
        for (std::int32_t k = 1; k <= 2; ++k) {
            processes->newmetainformation(k, metaformat_ecospold);
            processes->fillmetainformation(k, 0);
        }
        const std::string file = p.file("Data.xml");
        ASSERT_TRUE(ExportEcospoldData(file, "[P1],[P2]"));
        c.change();
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        putentry(false, 1, 1, 9);
        p.options.ecospold.replace = true;
        ASSERT_TRUE(p.import(file));
        EXPECT_EQ(processes->items[0].name, c.name);
        EXPECT_EQ(regions->getname(processes->items[0].region), "RER");
        // Read anew where it was found, as it was where it was not.
        EXPECT_EQ(co2of(1), c.report[0] == "1 processes added" ? 9 : 0.5F);
        EXPECT_EQ(p.report(), c.report);
    }
}

// Processes that no number tells apart: two of one name and location without a number, and a
// process copied with its descriptive data, whose copy keeps its code and EcoSpold record (the
// name the file writes). Read back, their data sets could be either: they are not read, and the
// report names the processes as the list shows them, which keep what they had.
TEST(ExportEcospoldData, TwinsTheFileCannotTellApartAreNamedAndNotRead)
{
    EcospoldProject p;
    ASSERT_TRUE(p.import(ecospolddata("unitprocess.xml")));
    ASSERT_EQ(processes->items[0].code, "1107");
    copymainitem('P', 1, copyitempreset('P', 1), {});
    emitter("x", "", "US", 1);
    emitter("x", "", "US", 2);
    emitter("y", "", "US", 3);
    const std::string file = p.file("Data.xml");
    ASSERT_TRUE(ExportEcospoldData(file, "[P1],[P2],[P3],[P4],[P5]"));
    EXPECT_EQ(datasetnumbers(testfiles::slurp(file)), (std::vector<std::int32_t>{1108, 1109, 1110, 1111, 1112}));

    const std::string steel = processes->getfullname(1);
    for (std::int32_t k = 1; k <= 5; ++k) putentry(false, 1, k, 99);
    p.options.ecospold.replace = true;
    ASSERT_TRUE(p.import(file));
    ASSERT_EQ(processes->count, 5);
    for (std::int32_t k = 1; k <= 4; ++k) EXPECT_EQ(at(processdata->imatrix, 1, k), 99) << k;
    EXPECT_EQ(co2of(5), 3);
    const std::vector<std::string> report = p.report();
    ASSERT_EQ(report.size(), 3U);
    EXPECT_EQ(report[0], "1 processes replaced");
    EXPECT_EQ(report[2],
              "Data sets not read: processes of their name and location that the file cannot tell apart (none has a "
              "number of its own, or they share one): 4 (data set 1108 " + steel + " of Data.xml: [P1] " + steel +
                  ", [P2] Copy of " + steel + "; data set 1109 " + steel + " of Data.xml: [P1] " + steel +
                  ", [P2] Copy of " + steel + "; data set 1110 x[US] of Data.xml: [P3] x[US], [P4] x[US]; data set "
                  "1111 x[US] of Data.xml: [P3] x[US], [P4] x[US])");
}

// What the export does not write (the time-period text, formula, CAS number, classification,
// synonyms, percent, and a source's pages, editors, journal and issue) the read-back kept no
// more: the process's record took the file's, empty there. A published data set exported and
// read back keeps them, and what the file does hold it takes.
TEST(ExportEcospoldData, ReadBackWithReplaceKeepsWhatTheFileDoesNotHold)
{
    EcospoldProject p;
    ASSERT_TRUE(p.import(ecospolddata("unitprocess.xml")));
    processes->items[0].metainformation1->technologyText = "electric arc";
    // An entry of amount 0 is no exchange, and the file holds none for it: its note on why, which
    // the read-back erased, stays.
    ASSERT_GE(environmentalflows->count, 1);
    processdata->imatrix.setelement(1, 1, 0);
    processdata->imatrixcom.setelement(1, 1, "biogenic, not counted");
    const std::string file = p.file("Data.xml");
    ASSERT_TRUE(ExportEcospoldData(file, "[P1]"));
    processes->items[0].metainformation1->technologyText = "converter";
    p.options.ecospold.replace = true;
    ASSERT_TRUE(p.import(file));
    ASSERT_EQ(processes->count, 1);
    EXPECT_EQ(at(processdata->imatrix, 1, 1), 0);
    EXPECT_EQ(at(processdata->imatrixcom, 1, 1), "biogenic, not counted");
    const TProcessMetaInformation1& m = *processes->items[0].metainformation1;
    EXPECT_EQ(m.technologyText, "electric arc");
    EXPECT_EQ(m.timePeriodText, "Data from 2000 to 2005");
    EXPECT_EQ(m.formula, "Fe");
    EXPECT_EQ(m.CASNumber, "007439-89-6");
    EXPECT_EQ(m.statisticalClassification, "2710");
    EXPECT_EQ(m.percent, "60");
    ASSERT_EQ(m.synonyms.length, 2U);
    EXPECT_EQ(m.synonyms.getelement(2), "low-alloy steel");
    ASSERT_EQ(m.sources.size(), 2U);
    EXPECT_EQ(m.sources[0].pageNumbers, "1-20");
    EXPECT_EQ(m.sources[0].nameOfEditors, "Frischknecht R.");
    EXPECT_EQ(m.sources[0].journal, "none");
    EXPECT_EQ(m.sources[0].issueNo, "2");
    EXPECT_EQ(m.sources[1].title, "World steel in figures");
}

// Older exports numbered a process without a number of its own by its place in the list. Read
// with "Replace existing data" a data set finds the process of its number, name and location,
// else the one process of its name and location without a number, wherever it stands; a place is
// not trusted, not even between twins. Two data sets of one number, name and location (a process
// coded 2 and its twin at place 2) cannot be told apart: neither is read.
TEST(readecospoldfile, AnOlderExportFindsAProcessByItsNameAndLocationNotByItsPlace)
{
    const auto dataset = [](int number, const std::string& name, const std::string& location, const std::string& co2) {
        return "<dataset number=\"" + std::to_string(number) + "\"><metaInformation><processInformation>"
               "<referenceFunction name=\"" + name + "\" unit=\"MJ\"/><geography location=\"" + location + "\"/>"
               "<dataSetInformation type=\"1\"/></processInformation></metaInformation><flowData>"
               "<exchange number=\"1\" name=\"" + name + "\" location=\"" + location + "\" unit=\"MJ\" meanValue=\"1\" "
               "infrastructureProcess=\"false\"><outputGroup>0</outputGroup></exchange>"
               "<exchange number=\"2\" name=\"CO2\" category=\"air\" unit=\"kg\" meanValue=\"" + co2 +
               "\"><outputGroup>4</outputGroup></exchange></flowData></dataset>";
    };
    const auto document = [](const std::string& datasets) {
        return "<?xml version=\"1.0\"?>\n<ecoSpold xmlns=\"http://www.EcoInvent.org/EcoSpold01\">" + datasets +
               "</ecoSpold>\n";
    };
    {
        SCOPED_TRACE("a process coded 2 and another of its name at place 2");
        EcospoldProject p;
        emitter("heat", "2", "DE", 9);
        emitter("heat", "", "FR", 9);
        p.options.ecospold.replace = true;
        const std::string old = document(dataset(2, "heat", "FR", "0.05") + dataset(2, "heat", "DE", "0.2"));
        ASSERT_TRUE(p.import(p.write("old.xml", old)));
        ASSERT_EQ(processes->count, 2);
        EXPECT_EQ(co2of(1), 0.2F);
        EXPECT_EQ(co2of(2), 0.05F);
        EXPECT_EQ(p.report(), std::vector<std::string>{"2 processes replaced"});
    }
    {
        SCOPED_TRACE("moved since: x at place 2, twins b at places 1 and 3");
        EcospoldProject p;
        emitter("b", "", "US", 9);
        emitter("x", "", "US", 9);
        emitter("b", "", "US", 9);
        p.options.ecospold.replace = true;
        ASSERT_TRUE(p.import(p.write("old.xml", document(dataset(1, "x", "US", "1") + dataset(3, "b", "US", "2")))));
        ASSERT_EQ(processes->count, 3);
        EXPECT_EQ(co2of(1), 9);
        EXPECT_EQ(co2of(2), 1);
        EXPECT_EQ(co2of(3), 9);
        EXPECT_EQ(p.report(), (std::vector<std::string>{
                                  "1 processes replaced", "",
                                  "Data sets not read: processes of their name and location that the file cannot tell "
                                  "apart (none has a number of its own, or they share one): 1 (data set 3 b[US] of "
                                  "old.xml: [P1] b[US], [P3] b[US])"}));
    }
    {
        SCOPED_TRACE("twins, one coded 2, the other at place 2");
        EcospoldProject p;
        emitter("heat", "2", "DE", 9);
        emitter("heat", "", "DE", 9);
        p.options.ecospold.replace = true;
        const std::string old = document(dataset(2, "heat", "DE", "0.2") + dataset(2, "heat", "DE", "0.05"));
        ASSERT_TRUE(p.import(p.write("old.xml", old)));
        ASSERT_EQ(processes->count, 2);
        EXPECT_EQ(co2of(1), 9);
        EXPECT_EQ(co2of(2), 9);
        EXPECT_EQ(p.report(), (std::vector<std::string>{
                                  "no items added or removed", "",
                                  "Data sets not read: the file holds more than one of their number, name and "
                                  "location, and cannot tell which process each was written of: 1 (data set 2 "
                                  "heat[DE] of old.xml (2 in the file))"}));
    }
}

}  // namespace

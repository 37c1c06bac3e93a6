// bench/bench_ilcd.cpp: an ELCD folder of 500 generated process data sets with 40 exchanges each
// (20,000 in all) on 5,000 flow files (4,000 product flows, 1,000 elementary flows), one flow
// property and one unit group, imported through the whole ELCD run with meta-information (each
// data set read, its flows found by meta UUID or read from their files once, values written,
// report), into an empty project and into the tech20k project.
#include "bench/benchproject.h"
#include "exchange/ilcd.h"
#include "exchange/importfiles.h"
#include "exchange/importrun.h"
#include "model/flows.h"
#include "model/processes.h"
#include "toolkit/progress.h"
#include "toolkit/uiservices.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// 500 data sets of 40 exchanges give the 20,000 exchanges of the run.
constexpr int processcount = 500;
constexpr int exchangesperprocess = 40;
// The flow number alone decides the kind: 0 to 3999 are product flows, 4000 to 4999 elementary
// flows. Must stay below flowcount for both kinds to occur.
constexpr int productflows = 4000;
constexpr int flowcount = 5000;

// Serves as file name and as reference, so the link from the flow property to its unit group
// resolves; the next constant does the same between flows and the property.
const char* const unitgroupuuid = "93a60a57-a4c8-11da-a746-0800200c9a66";
const char* const propertyuuid = "93a60a56-a3c8-11da-a746-0800200b9a66";

// Makes a repeatable identifier from a kind (2 for flows, 3 for processes) and a number, so a
// process file can refer to a flow file without a lookup table.
std::string uuid(unsigned kind, int k)
{
    char text[40];
    // The number is written in hexadecimal: uuid(2, 255) starts with 00000002 and ends with
    // 0000000000ff. The text is 36 characters plus the closing null, which fits the 40 of the
    // buffer.
    std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012x", kind, static_cast<unsigned>(k));
    return text;
}

const char* const declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// Starts with a space and ends with the closing bracket of the tag, so it must come last in each
// root element, right after the element's own xmlns.
const char* const namespaces = " xmlns:common=\"http://lca.jrc.it/ILCD/Common\" version=\"1.1\">\n";

// Product and elementary flows differ in base name, classification block and type of data set; the
// flow property they refer to is the same for all, so every flow is counted in the one unit.
std::string flowfile(int k)
{
    const bool product = k < productflows;
    // The conversion to std::string makes the following plus signs join text; two plain character
    // pointers cannot be added.
    return std::string(declaration) + "<flowDataSet xmlns=\"http://lca.jrc.it/ILCD/Flow\"" + namespaces +
           "  <flowInformation>\n    <dataSetInformation>\n      <common:UUID>" + uuid(2, k) +
           "</common:UUID>\n      <name>\n        <baseName xml:lang=\"en\">" + (product ? "product " : "substance ") +
           std::to_string(k) + "</baseName>\n      </name>\n      <classificationInformation>\n" +
           (product ? "        <common:classification>\n          <common:class level=\"0\">Materials</common:class>\n"
                      "        </common:classification>\n"
                    : "        <common:elementaryFlowCategorization>\n"
                      "          <common:category level=\"0\">Emissions</common:category>\n"
                      "          <common:category level=\"1\">to air</common:category>\n"
                      "        </common:elementaryFlowCategorization>\n") +
           "      </classificationInformation>\n    </dataSetInformation>\n    <quantitativeReference>\n"
           "      <referenceToReferenceFlowProperty>0</referenceToReferenceFlowProperty>\n    </quantitativeReference>\n"
           "  </flowInformation>\n  <modellingAndValidation>\n    <LCIMethod>\n      <typeOfDataSet>" +
           (product ? "Product flow" : "Elementary flow") +
           "</typeOfDataSet>\n    </LCIMethod>\n  </modellingAndValidation>\n  <flowProperties>\n"
           "    <flowProperty dataSetInternalID=\"0\">\n      <referenceToFlowPropertyDataSet type=\"flow property data set\" "
           "refObjectId=\"" + propertyuuid + "\" uri=\"../flowproperties/" + propertyuuid + ".xml\"/>\n"
           "      <meanValue>1.0</meanValue>\n    </flowProperty>\n  </flowProperties>\n</flowDataSet>\n";
}

// Only the flows, the UUID and the number in the name change with k; all data sets share class,
// location and amounts.
std::string processfile(int k)
{
    std::string text = std::string(declaration) + "<processDataSet xmlns=\"http://lca.jrc.it/ILCD/Process\"" + namespaces +
                       "  <processInformation>\n    <dataSetInformation>\n      <common:UUID>" + uuid(3, k) +
                       "</common:UUID>\n      <name>\n        <baseName xml:lang=\"en\">process " + std::to_string(k) +
                       "</baseName>\n        <mixAndLocationTypes xml:lang=\"en\">at plant</mixAndLocationTypes>\n"
                       "      </name>\n      <classificationInformation>\n        <common:classification>\n"
                       "          <common:class level=\"0\">Materials</common:class>\n        </common:classification>\n"
                       "      </classificationInformation>\n    </dataSetInformation>\n    <geography>\n"
                       "      <locationOfOperationSupplyOrProduction location=\"DE\"/>\n    </geography>\n"
                       "  </processInformation>\n  <exchanges>\n";
    // 101 * 39 < 5000: the flows of one data set differ, so no double entry is asked.
    for (int i = 0; i < exchangesperprocess; ++i) {
        // For k = 499 and i = 39 this is (18463 + 3939) % 5000 = 2402. Data sets overlap: exchange
        // 37 of data set 0 and exchange 0 of data set 101 both give flow 3737, so the import meets
        // flows it already knows. Results from 4000 up name elementary flows.
        const int flow = (k * 37 + i * 101) % flowcount;
        // The uri is relative to the processes folder and must match the folder and file name
        // under which benchfolder writes the flow. Only the first exchange is an output. Amounts
        // run from 0.25 to 10, so none is zero.
        text += "    <exchange dataSetInternalID=\"" + std::to_string(i) +
                "\">\n      <referenceToFlowDataSet type=\"flow data set\" refObjectId=\"" + uuid(2, flow) +
                "\" uri=\"../flows/" + uuid(2, flow) + ".xml\"/>\n      <exchangeDirection>" +
                (i == 0 ? "Output" : "Input") + "</exchangeDirection>\n      <meanAmount>" +
                std::to_string(0.25 * (i + 1)) + "</meanAmount>\n    </exchange>\n";
    }
    return text + "  </exchanges>\n</processDataSet>\n";
}

// The folder, written once for the run of the program and removed at its end.
struct BenchFolder {
    // The process id keeps runs at the same time apart. The folder also holds the flow, property
    // and unit group files.
    fs::path folder = fs::temp_directory_path() / ("kavla-bench-ilcd-" + std::to_string(::getpid()));
    // Paths of the process files only, as these are what the import is told to read. Not to be
    // confused with the project's global processes, used in the benchmark below.
    std::vector<std::string> processes;
    ~BenchFolder()
    {
        // With an error code the removal does not throw on a file system error, so nothing escapes
        // the destructor at program exit.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

const BenchFolder& benchfolder()
{
    static BenchFolder bench;
    // The list is filled last, after all other files are written, so a filled list stands for a
    // complete folder. The second benchmark size returns here.
    if (!bench.processes.empty()) return bench;
    const fs::path& folder = bench.folder;
    // Creates the parent folder along with the first subfolder. It has to come first, since an
    // output stream does not create directories.
    for (const char* sub : {"unitgroups", "flowproperties", "flows", "processes"}) fs::create_directories(folder / sub);
    // End of the reference chain: a flow points to the flow property, that to this unit group, and
    // its reference unit 0 is kg.
    std::ofstream(folder / "unitgroups" / (std::string(unitgroupuuid) + ".xml"), std::ios::binary)
        << declaration << "<unitGroupDataSet xmlns=\"http://lca.jrc.it/ILCD/UnitGroup\"" << namespaces
        << "  <unitGroupInformation>\n    <quantitativeReference>\n"
           "      <referenceToReferenceUnit>0</referenceToReferenceUnit>\n    </quantitativeReference>\n"
           "  </unitGroupInformation>\n  <units>\n    <unit dataSetInternalID=\"0\">\n      <name>kg</name>\n"
           "      <meanValue>1.0</meanValue>\n    </unit>\n  </units>\n</unitGroupDataSet>\n";
    std::ofstream(folder / "flowproperties" / (std::string(propertyuuid) + ".xml"), std::ios::binary)
        << declaration << "<flowPropertyDataSet xmlns=\"http://lca.jrc.it/ILCD/FlowProperty\"" << namespaces
        << "  <flowPropertiesInformation>\n    <quantitativeReference>\n"
           "      <referenceToReferenceUnitGroup type=\"unit group data set\" refObjectId=\""
        << unitgroupuuid << "\" uri=\"../unitgroups/" << unitgroupuuid
        << ".xml\"/>\n    </quantitativeReference>\n  </flowPropertiesInformation>\n</flowPropertyDataSet>\n";
    // All 5,000 flows are written, under the names that the exchanges build with the same uuid
    // call.
    for (int k = 0; k < flowcount; ++k)
        std::ofstream(folder / "flows" / (uuid(2, k) + ".xml"), std::ios::binary) << flowfile(k);
    for (int k = 0; k < processcount; ++k) {
        const fs::path file = folder / "processes" / (uuid(3, k) + ".xml");
        // The stream is a temporary and closes with the statement, so the file is complete before
        // the import reads it.
        std::ofstream(file, std::ios::binary) << processfile(k);
        bench.processes.push_back(file.string());
    }
    return bench;
}

void BM_ImportElcdFolder(benchmark::State& state)
{
    const BenchFolder& bench = benchfolder();
    // The readers are given by position, so their order must follow the fields of ELCDReaders. The
    // lambda gives the unit group reader the form of a call that takes run and file and returns
    // nothing. What was set before is kept and put back at the end.
    const ELCDReaders installed = setelcdreaders(
        {[](ImportRun& run, const std::string& file) { readelcdunitgroup(run, file); }, readelcdcategories,
         readelcdlocations, readelcdflowfile, readelcddataset, {}});
    std::unique_ptr<Tprojectdata> project;
    for (auto _ : state) {
        state.PauseTiming();
        // Ends the old project before the next is built; the assignment alone would keep both
        // alive for a while.
        project.reset();
        // Argument 0 imports into a new, empty project, any larger one into a generated project of
        // that size.
        if (state.range(0) > 0) {
            project = buildbenchproject(state.range(0), false);
        } else {
            project = std::make_unique<Tprojectdata>();
            project->newproject();
        }
        // Both counts are taken after the project is ready, so what it already holds is left out
        // of the check and of the added flows.
        const std::int32_t before = processes->count;
        const std::int32_t flowsbefore = economicflows->count + environmentalflows->count;
        ImportPageOptions options;
        options.page = ImportPage::elcd;
        // The folder gives the import its base path, while the files below name the data sets to
        // read.
        options.elcd.path = bench.folder.string();
        options.elcd.withmetainformation = true;
        options.elcd.files = filelisttext(bench.processes);
        ImportOptions rules;
        ProgressReporter progress;
        state.ResumeTiming();

        // Building the run is timed along with running it; options and progress were made while
        // the clock stood still.
        ImportRun run(options, rules, progress, {}, ui());
        run.run();

        state.PauseTiming();
        // Each file holds one process data set, so exactly 500 new processes are expected; any
        // other number marks the result as an error.
        if (processes->count != before + processcount) state.SkipWithError("the data sets were not read");
        state.counters["processes"] = processcount;
        state.counters["exchanges"] = processcount * exchangesperprocess;
        // Growth of both flow lists together. The 20,000 exchanges name at most 5,000 different
        // flows, so this stays far below the number of exchanges when known flows are found again.
        state.counters["flowsadded"] = economicflows->count + environmentalflows->count - flowsbefore;
        state.ResumeTiming();
    }
    // Puts back the earlier readers, so the setting does not outlast this benchmark.
    setelcdreaders(installed);
}
// One iteration for each size, as a single run already covers all 500 data sets.
BENCHMARK(BM_ImportElcdFolder)->Arg(0)->Arg(20000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

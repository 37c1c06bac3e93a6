// bench/bench_streamimport.cpp: the streamed readers end to end (read, match, append, values,
// report) on generated data, beside a plain pass of libxml2's xmlReader over the same bytes in
// the same run:
// - one EcoSpold 1 file of 100 or 1,000 unit processes, 600 exchanges each with uncertainty
//   (about 16 or 160 MB), on pools of 2,000 products and 1,000 elementary flows;
// - a folder of 1,000 or 10,000 EcoSpold files of one data set with 20 exchanges each;
// - an ILCD package of 1,000 or 10,000 processes (40 exchanges each) with their flows (half as
//   many as processes), one flow property and one unit group.
// Times are the processor time of the one thread. Each reports MB/s, data sets/s, the peak of the process's memory and that peak above what the
// process holds once the import is done (the imported project and the program), and "x plain",
// the import's time over the plain pass's. The data are written into a temporary folder, removed
// at the end. Run one benchmark at a time: the figures are for one core.
#include "bench/measure.h"
#include "exchange/ecospold.h"
#include "exchange/ilcd.h"
#include "exchange/importfiles.h"
#include "exchange/importrun.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "toolkit/progress.h"
#include "toolkit/uiservices.h"

#include <benchmark/benchmark.h>
#include <libxml/xmlreader.h>

#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A folder of generated data for one size, written once for the run and removed at its end.
struct BenchData {
    // The maps in the functions below own these objects for the life of the program, so the
    // destructor runs after main returns and deletes the folder then. A process that is killed
    // leaves its folder behind.
    fs::path folder;
    std::vector<std::string> files;   // what the import is given
    std::vector<std::string> read;    // every file the import reads, for the plain pass
    std::uintmax_t bytes = 0;         // their size
    ~BenchData()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor, and
        // the empty check keeps remove_all away from a folder that was never named.
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }
};

// Names a folder after the kind, the size and the process id, so two runs at the same time don't
// write into or delete each other's data. The caller fills files and read, then calls countbytes.
std::unique_ptr<BenchData> newdata(const std::string& kind, std::int64_t size)
{
    auto data = std::make_unique<BenchData>();
    data->folder = fs::temp_directory_path() /
                   ("kavla-bench-" + kind + "-" + std::to_string(size) + "-" + std::to_string(::getpid()));
    fs::create_directories(data->folder);
    return data;
}

// Sums the sizes on disk of the files in read. Each of them must be closed first, since bytes
// still in a stream's buffer would be missing from the sum. file_size throws if a file isn't
// there.
void countbytes(BenchData& data)
{
    data.bytes = 0;
    for (const std::string& file : data.read) data.bytes += fs::file_size(file);
}

// --- EcoSpold

constexpr int products = 2000;
// The pool sizes bound the name indexes in writedataset. Its steps of 37 through 2,000 and 13
// through 1,000 share no factor with the pool, so names don't recur within a data set of up to 600
// exchanges.
constexpr int substances = 1000;

// Writes one exchange element. The parameter group is the name of the child element, inputGroup or
// outputGroup, and code is its text. The name goes into the attribute unescaped, so callers must
// keep it free of quotes, ampersands and angle brackets.
void writeexchange(std::ostream& out, int number, const std::string& name, const char* category, double mean,
                   const char* group, int code)
{
    out << "<exchange number=\"" << number << "\" category=\"" << category << "\" subCategory=\"general\" name=\""
        << name << "\" location=\"GLO\" unit=\"kg\" uncertaintyType=\"1\" meanValue=\"" << mean
        << "\" standardDeviation95=\"1.24\" infrastructureProcess=\"false\" generalComment=\"estimated\">\n<" << group
        << ">" << code << "</" << group << ">\n</exchange>\n";
}

// A data set of 600 exchanges: its product, 399 products in, 200 substances out.
void writedataset(std::ostream& out, int k, int exchanges)
{
    // The data set's own product carries k as a suffix: k = 2005 gives "product 5 2005". The
    // reference function and exchange 1 must spell it alike. The inputs use the bare pool names
    // such as "product 5", so a data set's product never has the name of an input.
    const std::string product = "product " + std::to_string(k % products);
    out << "  <dataset number=\"" << k + 1 << "\">\n    <metaInformation>\n      <processInformation>\n"
        << "        <referenceFunction name=\"" << product << " " << k << "\" unit=\"kg\" category=\"materials\" "
        << "subCategory=\"general\" amount=\"1\" infrastructureProcess=\"false\" generalComment=\"generated\"/>\n"
        << "        <geography location=\"GLO\"/>\n        <dataSetInformation type=\"1\" "
        << "timestamp=\"2024-01-01T00:00:00\"/>\n      </processInformation>\n    </metaInformation>\n    <flowData>\n";
    // Two thirds of the exchanges, less the product itself, are inputs; the division is in
    // integers. For 600 that is 399 inputs and 200 substances after the product; for 20 it is 13 -
    // 1 = 12 inputs and 7 substances.
    const int inputs = exchanges * 2 / 3 - 1;
    int number = 1;
    writeexchange(out, number++, product + " " + std::to_string(k), "materials", 1, "outputGroup", 0);
    // For k = 0 the inputs are products 37, 74, 111 and so on, wrapping round at 2,000.
    for (int i = 1; i <= inputs; ++i)
        writeexchange(out, number++, "product " + std::to_string((k + 37 * i) % products), "materials", 0.01 * i,
                      "inputGroup", 5);
    // Continues from the number the inputs stopped at, so the exchanges stay numbered from 1
    // without a gap. The comma raises number only after the call has used it for the name, the
    // amount and the attribute.
    while (number <= exchanges)
        writeexchange(out, number, "substance " + std::to_string((k * 7 + number * 13) % substances), "air",
                      0.0001 * number, "outputGroup", 4), ++number;
    out << "    </flowData>\n  </dataset>\n";
}

// Opens the root element; whoever writes it must also write the closing ecoSpold tag after the
// last data set.
const char* const ecospoldhead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<ecoSpold xmlns=\"http://www.EcoInvent.org/EcoSpold01\">\n";

// Returns the single file of that many data sets, writing it on the first call for a size and
// reusing it afterwards. The reference stays valid while other sizes are added, because the object
// lives on the heap behind the map's pointer.
const BenchData& ecospoldfile(std::int64_t datasets)
{
    static std::map<std::int64_t, std::unique_ptr<BenchData>> made;
    std::unique_ptr<BenchData>& data = made[datasets];
    if (data) return *data;
    data = newdata("ecospoldfile", datasets);
    const std::string file = (data->folder / "processes.xml").string();
    {
        // The inner block closes the stream, and so flushes it, before countbytes asks for the
        // file's size.
        std::ofstream out(file, std::ios::binary);
        out << ecospoldhead;
        for (int k = 0; k < datasets; ++k) writedataset(out, k, 600);
        out << "</ecoSpold>\n";
    }
    data->files = data->read = {file};
    countbytes(*data);
    return *data;
}

// Spreads the data sets over one file each, with k running as in the single file, so names and
// product suffixes follow the same pattern. Made once for each count, like ecospoldfile.
const BenchData& ecospoldfolder(std::int64_t count)
{
    static std::map<std::int64_t, std::unique_ptr<BenchData>> made;
    std::unique_ptr<BenchData>& data = made[count];
    if (data) return *data;
    data = newdata("ecospoldfolder", count);
    for (int k = 0; k < count; ++k) {
        const fs::path file = data->folder / ("process" + std::to_string(k) + ".xml");
        // The stream is closed at the end of each pass, so one file is open at a time and all are
        // complete when countbytes runs.
        std::ofstream out(file, std::ios::binary);
        out << ecospoldhead;
        writedataset(out, k, 20);
        out << "</ecoSpold>\n";
        data->files.push_back(file.string());
    }
    data->read = data->files;
    countbytes(*data);
    return *data;
}

// --- ILCD

const char* const unitgroupuuid = "93a60a57-a4c8-11da-a746-0800200c9a66";
// Used as the property file's name and in every flow's reference to it; the two must agree for the
// reference to lead to the file.
const char* const propertyuuid = "93a60a56-a3c8-11da-a746-0800200b9a66";
constexpr int exchangesperprocess = 40;

// Builds an identifier from a kind (2 for flows, 3 for processes) and an index in hexadecimal:
// uuid(2, 255) is 00000002-0000-4000-8000-0000000000ff. The kind keeps flow k and process k apart.
// The 36 characters and the terminator fit the buffer.
std::string uuid(unsigned kind, int k)
{
    char text[40];
    std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012x", kind, static_cast<unsigned>(k));
    return text;
}

const char* const declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// Finishes the root's start tag, closing bracket included, so it must directly follow the default
// xmlns attribute.
const char* const namespaces = " xmlns:common=\"http://lca.jrc.it/ILCD/Common\" version=\"1.1\">\n";

// Writes flow k, whose identifier is also its file name in ilcdpackage. The flag product switches
// the name, the classification and the type of data set together, so a flow's parts agree on what
// it is.
void writeflow(std::ostream& out, int k, bool product)
{
    out << declaration << "<flowDataSet xmlns=\"http://lca.jrc.it/ILCD/Flow\"" << namespaces
        << "  <flowInformation>\n    <dataSetInformation>\n      <common:UUID>" << uuid(2, k)
        << "</common:UUID>\n      <name>\n        <baseName xml:lang=\"en\">" << (product ? "product " : "substance ")
        << k << "</baseName>\n      </name>\n      <classificationInformation>\n"
        << (product ? "        <common:classification>\n          <common:class level=\"0\">Materials</common:class>\n"
                      "        </common:classification>\n"
                    : "        <common:elementaryFlowCategorization>\n"
                      "          <common:category level=\"0\">Emissions</common:category>\n"
                      "          <common:category level=\"1\">to air</common:category>\n"
                      "        </common:elementaryFlowCategorization>\n")
        << "      </classificationInformation>\n    </dataSetInformation>\n    <quantitativeReference>\n"
           "      <referenceToReferenceFlowProperty>0</referenceToReferenceFlowProperty>\n    </quantitativeReference>\n"
           "  </flowInformation>\n  <modellingAndValidation>\n    <LCIMethod>\n      <typeOfDataSet>"
        << (product ? "Product flow" : "Elementary flow")
        << "</typeOfDataSet>\n    </LCIMethod>\n  </modellingAndValidation>\n  <flowProperties>\n"
           "    <flowProperty dataSetInternalID=\"0\">\n      <referenceToFlowPropertyDataSet type=\"flow property data set\" "
           "refObjectId=\""
        << propertyuuid << "\" uri=\"../flowproperties/" << propertyuuid
        << ".xml\"/>\n      <meanValue>1.0</meanValue>\n    </flowProperty>\n  </flowProperties>\n</flowDataSet>\n";
}

// Writes process k with its first exchange as the output and the other 39 as inputs, in amounts
// from 0.25 to 10. The parameter flows must be the number of flow files written: the modulo keeps
// each index below it, so every reference has its file. Zero would divide by zero.
void writeprocess(std::ostream& out, int k, int flows)
{
    out << declaration << "<processDataSet xmlns=\"http://lca.jrc.it/ILCD/Process\"" << namespaces
        << "  <processInformation>\n    <dataSetInformation>\n      <common:UUID>" << uuid(3, k)
        << "</common:UUID>\n      <name>\n        <baseName xml:lang=\"en\">process " << k
        << "</baseName>\n        <mixAndLocationTypes xml:lang=\"en\">at plant</mixAndLocationTypes>\n"
           "      </name>\n      <classificationInformation>\n        <common:classification>\n"
           "          <common:class level=\"0\">Materials</common:class>\n        </common:classification>\n"
           "      </classificationInformation>\n    </dataSetInformation>\n    <geography>\n"
           "      <locationOfOperationSupplyOrProduction location=\"DE\"/>\n    </geography>\n"
           "  </processInformation>\n  <exchanges>\n";
    for (int i = 0; i < exchangesperprocess; ++i) {
        // 101 steps through the pool: the flows of one data set differ, so no double entry is asked.
        const int flow = (k * 37 + i * 101) % flows;
        // With 500 flows, process 1 refers to flows 37, 138, 239, 340, 441, 42 and so on. The step
        // 101 is prime and divides neither 500 nor 5,000, so 40 exchanges can't come back to the
        // same flow.
        out << "    <exchange dataSetInternalID=\"" << i
            << "\">\n      <referenceToFlowDataSet type=\"flow data set\" refObjectId=\"" << uuid(2, flow)
            << "\" uri=\"../flows/" << uuid(2, flow) << ".xml\"/>\n      <exchangeDirection>"
            << (i == 0 ? "Output" : "Input") << "</exchangeDirection>\n      <meanAmount>" << 0.25 * (i + 1)
            << "</meanAmount>\n    </exchange>\n";
    }
    out << "  </exchanges>\n</processDataSet>\n";
}

// Writes the package in the order of its references: unit group, flow property, flows, processes.
// Made once for each count, like the EcoSpold data.
const BenchData& ilcdpackage(std::int64_t count)
{
    static std::map<std::int64_t, std::unique_ptr<BenchData>> made;
    std::unique_ptr<BenchData>& data = made[count];
    if (data) return *data;
    data = newdata("ilcd", count);
    const fs::path& folder = data->folder;
    // The data sets refer to each other by relative paths such as ../flows/, so these folder names
    // must match the ones written into the files.
    for (const char* sub : {"unitgroups", "flowproperties", "flows", "processes"}) fs::create_directories(folder / sub);
    const fs::path group = folder / "unitgroups" / (std::string(unitgroupuuid) + ".xml");
    // The stream is a temporary: it is flushed and closed at the end of the statement, before
    // countbytes measures the file. The flow property below is written the same way.
    std::ofstream(group, std::ios::binary)
        << declaration << "<unitGroupDataSet xmlns=\"http://lca.jrc.it/ILCD/UnitGroup\"" << namespaces
        << "  <unitGroupInformation>\n    <quantitativeReference>\n"
           "      <referenceToReferenceUnit>0</referenceToReferenceUnit>\n    </quantitativeReference>\n"
           "  </unitGroupInformation>\n  <units>\n    <unit dataSetInternalID=\"0\">\n      <name>kg</name>\n"
           "      <meanValue>1.0</meanValue>\n    </unit>\n  </units>\n</unitGroupDataSet>\n";
    const fs::path property = folder / "flowproperties" / (std::string(propertyuuid) + ".xml");
    std::ofstream(property, std::ios::binary)
        << declaration << "<flowPropertyDataSet xmlns=\"http://lca.jrc.it/ILCD/FlowProperty\"" << namespaces
        << "  <flowPropertiesInformation>\n    <quantitativeReference>\n"
           "      <referenceToReferenceUnitGroup type=\"unit group data set\" refObjectId=\""
        << unitgroupuuid << "\" uri=\"../unitgroups/" << unitgroupuuid
        << ".xml\"/>\n    </quantitativeReference>\n  </flowPropertiesInformation>\n</flowPropertyDataSet>\n";
    // These two go into read alone: the import is handed the process files and the folder, while
    // the plain pass needs every file by name.
    data->read = {group.string(), property.string()};
    const int flows = static_cast<int>(count / 2);
    for (int k = 0; k < flows; ++k) {
        const fs::path file = folder / "flows" / (uuid(2, k) + ".xml");
        std::ofstream out(file, std::ios::binary);
        // The first four fifths are products and the rest elementary flows: of 500 flows, 0 to 399
        // are products and 400 to 499 substances.
        writeflow(out, k, k < flows * 4 / 5);
        data->read.push_back(file.string());
    }
    for (int k = 0; k < count; ++k) {
        const fs::path file = folder / "processes" / (uuid(3, k) + ".xml");
        std::ofstream out(file, std::ios::binary);
        writeprocess(out, k, flows);
        data->files.push_back(file.string());
        data->read.push_back(file.string());
    }
    countbytes(*data);
    return *data;
}

// --- measuring

// The processor time the work takes on this thread: what one core does, whatever else the machine
// runs meanwhile.
double seconds(const std::function<void()>& work)
{
    // This clock stands still while the thread waits, for the disk for instance, and doesn't count
    // work done on other threads. An import that handed work to other threads would look faster
    // here than it is.
    const auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    const double start = now();
    work();
    return now() - start;
}

// libxml2's reader over every file, node by node, doing nothing with them.
double plainpass(const std::vector<std::string>& files)
{
    // The node count is handed to DoNotOptimize so that the loop has a result the compiler must
    // keep.
    return seconds([&] {
        long nodes = 0;
        for (const std::string& file : files) {
            // XML_PARSE_NONET keeps the parser off the network. A file that can't be opened gives
            // a null reader and is passed over. The read loop ends on 0, the end of the document,
            // as well as on -1, a parse error.
            xmlTextReaderPtr reader = xmlReaderForFile(file.c_str(), nullptr, XML_PARSE_NONET);
            if (reader == nullptr) continue;
            while (xmlTextReaderRead(reader) == 1) ++nodes;
            xmlFreeTextReader(reader);
        }
        benchmark::DoNotOptimize(nodes);
    });
}

// Writing 5 to clear_refs makes Linux set the peak resident size (VmHWM) back to the current one.
// If the file can't be opened the write does nothing, and the peak still covers whatever ran
// before.
void resetpeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// One import into an empty project, timed, with the counters of the file's header.
void benchimport(benchmark::State& state, const BenchData& data, std::int64_t datasets, ImportPageOptions options,
                 const std::function<void()>& install)
{
    // The readers are set once, before the loop, so this stays outside the measured time.
    install();
    for (auto _ : state) {
        state.PauseTiming();
        auto project = std::make_unique<Tprojectdata>();
        project->newproject();
        ImportOptions rules;
        ProgressReporter progress;
        // Trimming comes before the reset: it hands freed heap pages back to the system, so memory
        // left from earlier work doesn't raise the starting point of the new peak.
        malloc_trim(0);
        resetpeak();
        double took = 0;
        {
            // Only run() is timed, not the construction. The block destroys the run before memory
            // is read below, so what it held isn't counted as part of the imported project.
            ImportRun run(options, rules, progress, {}, ui());
            took = seconds([&] { run.run(); });
        }
        malloc_trim(0);
        // Both figures are read before the plain pass, whose reader would add its own memory, and
        // while project is still alive, so that VmRSS includes it. The trim above keeps freed
        // pages out of VmRSS.
        const double peak = statusmegabytes("VmHWM");
        const double after = statusmegabytes("VmRSS");
        // Guards the rates: an import that dropped or merged data sets would otherwise be reported
        // as a fast one.
        if (processes->count != datasets) state.SkipWithError("the data sets were not all read");
        const double plain = plainpass(data.read);
        // Hands the thread's processor time to the library as the iteration's time, which is why
        // every registration below asks for UseManualTime.
        state.SetIterationTime(took);
        const double megabytes = static_cast<double>(data.bytes) / 1e6;
        state.counters["MB"] = megabytes;
        state.counters["MB/s"] = megabytes / took;
        state.counters["datasets/s"] = static_cast<double>(datasets) / took;
        state.counters["peak MB"] = peak;
        // Memory the import needed only for a while: a peak of 300 with 220 left afterwards gives
        // 80.
        state.counters["peak over project MB"] = peak - after;
        state.counters["plain MB/s"] = megabytes / plain;
        // Both times cover the same bytes, so 3 means the import took three times as long as
        // merely parsing them.
        state.counters["x plain"] = took / plain;
        state.ResumeTiming();
    }
}

// The file and the folder are imported the same way: only how their data sets are spread differs.
void benchecospold(benchmark::State& state, const BenchData& data)
{
    // The same file list goes in as a vector and as text, and the text also serves as the chosen
    // files. The benchmark's argument is the expected number of data sets in both layouts, as each
    // file of the folder holds one.
    ImportPageOptions options;
    options.page = ImportPage::ecospold;
    options.ecospoldscanned = data.files;
    options.ecospoldscannedtext = filelisttext(data.files);
    options.ecospold.files = options.ecospoldscannedtext;
    benchimport(state, data, state.range(0), options,
                [] { setecospoldreaders({readecoinventtranslationlist, readecospoldfile, {}, {}}); });
}

// The data are generated while the argument is evaluated, before the measured loop starts.
void BM_EcospoldFile(benchmark::State& state) { benchecospold(state, ecospoldfile(state.range(0))); }
// One iteration is enough for the counters too: they are assigned in the loop, not added up, so
// with more iterations the last would stand.
BENCHMARK(BM_EcospoldFile)->Arg(100)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_EcospoldFolder(benchmark::State& state) { benchecospold(state, ecospoldfolder(state.range(0))); }
BENCHMARK(BM_EcospoldFolder)->Arg(1000)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_IlcdPackage(benchmark::State& state)
{
    const BenchData& data = ilcdpackage(state.range(0));
    ImportPageOptions options;
    options.page = ImportPage::elcd;
    // The path is the package's root, while files lists the processes alone; the flows, the
    // property and the unit group are in sibling folders below that root.
    options.elcd.path = data.folder.string();
    options.elcd.withmetainformation = true;
    options.elcd.files = filelisttext(data.files);
    benchimport(state, data, state.range(0), options, [] {
        // The lambda fits readelcdunitgroup to a slot that is called with the run and a file; the
        // other readers are passed as they are, and the last slot is left empty.
        setelcdreaders({[](ImportRun& run, const std::string& file) { readelcdunitgroup(run, file); },
                        readelcdcategories, readelcdlocations, readelcdflowfile, readelcddataset, {}});
    });
}
BENCHMARK(BM_IlcdPackage)->Arg(1000)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

// Supplies main. The static maps are destroyed after it returns, and that is when the generated
// folders are deleted.
BENCHMARK_MAIN();

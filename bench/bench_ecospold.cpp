// bench/bench_ecospold.cpp: a folder of 1,000 generated unit-process files, 20 exchanges each
// (20,000 in all), imported through the whole EcoSpold run (files read and converted, processes
// appended, flows found by name through the hashed index or appended, values, uncertainty and
// meta-information written, report), into an empty project and into the tech20k project. The
// files share a pool of 1,000 products and 400 elementary flows, as a database's files do.
#include "bench/benchproject.h"
#include "exchange/ecospold.h"
#include "exchange/importfiles.h"
#include "exchange/importrun.h"
#include "toolkit/progress.h"
#include "toolkit/uiservices.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Also the modulus for product names, so the economic inputs of a file name the reference products
// of other files in the folder.
constexpr int filecount = 1000;
// Steps of 37 reach at most 333, below the 1,000 products, so the nine inputs of a file differ
// from each other and from its own product.
constexpr int economicinputs = 9;
constexpr int elementary = 10;
// Steps of 13 reach at most 117, below 400, so one file never names the same substance twice,
// while different files share them.
constexpr int elementarypool = 400;

// Builds one exchange element; group is the tag name, written in both the opening and the closing
// tag. Texts go in unescaped, so name, category and unit must hold no XML special characters.
std::string exchange(int number, const std::string& name, const std::string& category, const std::string& unit,
                     double mean, const char* group, int code)
{
    return "    <exchange number=\"" + std::to_string(number) + "\" category=\"" + category +
           "\" subCategory=\"general\" name=\"" + name + "\" location=\"GLO\" unit=\"" + unit +
           "\" uncertaintyType=\"1\" meanValue=\"" + std::to_string(mean) +
           "\" standardDeviation95=\"1.24\" infrastructureProcess=\"false\" generalComment=\"estimated\">\n"
           "      <" + group + ">" + std::to_string(code) + "</" + group + ">\n    </exchange>\n";
}

// The folder, written once for the run of the program and removed at its end.
struct BenchFolder {
    // The process id keeps two runs at the same time out of each other's folder.
    fs::path folder = fs::temp_directory_path() / ("kavla-bench-ecospold-" + std::to_string(::getpid()));
    std::vector<std::string> files;
    ~BenchFolder()
    {
        // The overload with an error code does not throw on a file system error, which must not
        // leave a destructor.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

const std::vector<std::string>& benchfiles()
{
    // Built on the first call and destroyed at program exit, which is when the folder goes.
    static BenchFolder bench;
    std::vector<std::string>& files = bench.files;
    // A filled list means the folder is written, so the second benchmark size reuses the files of
    // the first.
    if (!files.empty()) return files;
    const fs::path& folder = bench.folder;
    fs::create_directories(folder);
    for (int k = 0; k < filecount; ++k) {
        const std::string product = "product " + std::to_string(k);
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ecoSpold xmlns=\"http://www.EcoInvent.org/EcoSpold01\">\n"
                           "<dataset number=\"" + std::to_string(k + 1) + "\">\n<metaInformation><processInformation>\n"
                           "  <referenceFunction name=\"" + product + "\" unit=\"kg\" category=\"materials\" "
                           "subCategory=\"general\" amount=\"1\" infrastructureProcess=\"false\" generalComment=\"generated\"/>\n"
                           "  <geography location=\"GLO\"/>\n  <dataSetInformation type=\"1\" timestamp=\"2024-01-01T00:00:00\"/>\n"
                           "</processInformation></metaInformation>\n<flowData>\n";
        int number = 1;
        text += exchange(number++, product, "materials", "kg", 1, "outputGroup", 0);
        // For k = 990 and i = 1 this gives (990 + 37) % 1000 = 27, so file 990 takes "product 27",
        // the reference product of file 27.
        for (int i = 1; i <= economicinputs; ++i)
            text += exchange(number++, "product " + std::to_string((k + 37 * i) % filecount), "materials", "kg",
                             0.1 * i, "inputGroup", 5);
        // For k = 100 and i = 9 this gives (700 + 117) % 400 = 17, so "substance 17".
        for (int i = 0; i < elementary; ++i)
            text += exchange(number++, "substance " + std::to_string((k * 7 + i * 13) % elementarypool), "air", "kg",
                             0.001 * (i + 1), "outputGroup", 4);
        text += "</flowData>\n</dataset>\n</ecoSpold>\n";
        const fs::path file = folder / ("process" + std::to_string(k) + ".xml");
        // The temporary stream closes at the end of the statement, so the text is flushed before
        // an import opens the file.
        std::ofstream(file, std::ios::binary) << text;
        files.push_back(file.string());
    }
    return files;
}

void BM_ImportEcospoldFolder(benchmark::State& state)
{
    const std::vector<std::string>& files = benchfiles();
    // Keeps the readers that were set before, to put them back after the loop.
    const EcospoldReaders installed = setecospoldreaders({readecoinventtranslationlist, readecospoldfile, {}, {}});
    std::unique_ptr<Tprojectdata> project;
    for (auto _ : state) {
        state.PauseTiming();
        // Assignment alone would build the new project while the old one still lives; the reset
        // ends the old one first.
        project.reset();
        if (state.range(0) > 0) {
            project = buildbenchproject(state.range(0), false);
        } else {
            project = std::make_unique<Tprojectdata>();
            project->newproject();
        }
        // Taken after the project is set up, so the check below counts only what the import adds.
        const std::int32_t before = processes->count;
        ImportPageOptions options;
        options.page = ImportPage::ecospold;
        // The folder counts as scanned already: the paths, their text form and the chosen files
        // all come from the same list.
        options.ecospoldscanned = files;
        options.ecospoldscannedtext = filelisttext(files);
        options.ecospold.files = options.ecospoldscannedtext;
        ImportOptions rules;
        ProgressReporter progress;
        state.ResumeTiming();

        ImportRun run(options, rules, progress, {}, ui());
        run.run();

        state.PauseTiming();
        // Each file holds one dataset, so a good run adds exactly 1,000 processes; with any other
        // number the time is reported as an error.
        if (processes->count != before + filecount) state.SkipWithError("the files were not read");
        state.counters["files"] = filecount;
        // 1000 * (1 + 9 + 10) = 20,000, the one being the file's own product.
        state.counters["exchanges"] = filecount * (1 + economicinputs + elementary);
        state.counters["processes"] = processes->count;
        state.counters["economicflows"] = economicflows->count;
        state.counters["environmentalflows"] = environmentalflows->count;
        state.ResumeTiming();
    }
    setecospoldreaders(installed);
}
// Argument 0 takes the branch with a new, empty project; 20000 is the size of the generated one.
// One iteration each, since a run is a whole import.
BENCHMARK(BM_ImportEcospoldFolder)->Arg(0)->Arg(20000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

// bench/bench_metainfofile.cpp: the meta-information file of a project whose n processes and n
// economic flows all carry EcoSpold meta-information as an import gives it (some twenty texts, a
// source and a person per process), with a pedigree comment on one entry of each process: the
// file's text made for a save, and the text taken back into the project at an open.
#include "model/flows.h"
#include "model/itemdata.h"
#include "model/metainfofile.h"
#include "model/processes.h"
#include "model/projectdata.h"
#include "model/projectreader.h"
#include "model/projectwriter.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <unistd.h>

namespace {

struct Project {
    std::unique_ptr<Tprojectdata> project = std::make_unique<Tprojectdata>();
    MetaFileItems all;
    MetaFileTarget target;

    explicit Project(std::int32_t n)
    {
        project->newproject();
        economicflows->setcapacity(n);
        processes->setcapacity(n);
        for (std::int32_t k = 1; k <= n; ++k) {
            economicflows->insertitem(k);
            processes->insertitem(k);
            const std::string name = "product " + std::to_string(k);
            economicflows->items[static_cast<std::size_t>(k - 1)].name = name;
            processes->items[static_cast<std::size_t>(k - 1)].name = "making " + name;
            processdata->tmatrix.setelement(static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(k), 1);
            processdata->tmatrixcom.setelement(static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(k),
                                               "(1,2,1,1,3,2)measured at the plant");

            economicflows->newmetainformation(k, 1);
            TFlowMetaInformation1& f = *economicflows->items[static_cast<std::size_t>(k - 1)].metainformation1;
            f.name = name;
            f.category = "chemicals";
            f.subCategory = "organic";
            f.location = "RER";
            f.unit = "kg";
            f.CASNumber = "000050-00-0";

            processes->newmetainformation(k, 1);
            TProcessMetaInformation1& p = *processes->items[static_cast<std::size_t>(k - 1)].metainformation1;
            p.name = "making " + name;
            p.category = "chemicals";
            p.subCategory = "organic";
            p.generalComment = "Average European production, gate to gate, including the treatment of the "
                               "process water and the emissions to air from the stacks.";
            p.location = "RER";
            p.unit = "kg";
            p.geographyText = "Europe";
            p.technologyText = "Continuous process with heat recovery.";
            p.timePeriodText = "Data of the years 2015 to 2019.";
            p.startYear = "2015";
            p.endYear = "2019";
            p.productionVolume = "1.2 Mt";
            p.samplingProcedure = "Questionnaires of four producers.";
            p.number = k;
            p.synonyms.setelement(1, "product " + std::to_string(k) + ", technical grade");
            p.sources.resize(1);
            p.sources[0].number = 1;
            p.sources[0].firstAuthor = "Author A.";
            p.sources[0].title = "Life cycle inventories of chemicals";
            p.sources[0].year = 2020;
            p.persons.resize(1);
            p.persons[0].number = 1;
            p.persons[0].name = "Person P.";
            p.persons[0].email = "p@example.org";
            p.datasetinformation.timestamp = "2020-06-30T12:00:00";
        }
        all.economicflows.resize(static_cast<std::size_t>(n));
        std::iota(all.economicflows.begin(), all.economicflows.end(), 1);
        all.processes = all.economicflows;
        target.taken = all;
        for (const Teconomicflow& f : economicflows->items) target.economicnames.push_back(f.name);
        for (const Tprocess& p : processes->items) target.processnames.push_back(p.name);
    }
};

void BM_MetaInformationText(benchmark::State& state)
{
    Project p(static_cast<std::int32_t>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = metainformationtext(p.all, true);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["processes"] = processes->count;
    state.counters["flows"] = economicflows->count;
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MetaInformationText)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_ApplyMetaInformation(benchmark::State& state)
{
    Project p(static_cast<std::int32_t>(state.range(0)));
    const std::string text = metainformationtext(p.all, true);
    for (auto _ : state) {
        const std::vector<std::string> said = applymetainformation(text, p.target);
        if (!said.empty()) state.SkipWithError(said.front().c_str());
    }
    state.counters["processes"] = processes->count;
    state.counters["flows"] = economicflows->count;
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ApplyMetaInformation)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Opening a project whose meta-information file is `kilobytes` of nested lists: one block that
// names n elements of an outer list and n elements in each of the n inner lists, a line each
// (n about 4,300 in 243 KB). An open takes the lists that the block's lines can hold; the time
// and memory must grow with the file, not with its lines squared.
void BM_OpenNestedSideFile(benchmark::State& state)
{
    Tprojectdata project;
    project.newproject();
    for (const char* name : {"steel", "electricity"}) {
        economicflows->insertitem(economicflows->count + 1);
        economicflows->items[static_cast<std::size_t>(economicflows->count - 1)].name = name;
    }
    processes->insertitem(1);
    processes->items[0].name = "steel production";
    processdata->tmatrix.setelement(1, 1, 1);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kavla-bench-nested-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "nested.lca").string();
    writeproject(file, false, nullptr, "");
    const auto bytes = static_cast<std::size_t>(state.range(0)) * 1024;
    std::uint32_t n = 0;
    std::string side;
    // The line of the outer list's element n comes first, so n is fixed by the size wanted.
    while (side.size() < bytes) {
        ++n;
        side += "elcd.statisticalClassification." + std::to_string(n) + ".referenceToSource.0000\r\n";
    }
    std::string lines;
    for (std::uint32_t k = 1; k <= n; ++k)
        lines += "elcd.statisticalClassification." + std::to_string(k) + ".referenceToSource." + std::to_string(n) +
                 "\r\n";
    side = "KAVLA meta-information 1\r\n[G1]\tsteel\r\nformat\t2\r\nelcd\r\nelcd.statisticalClassification." +
           std::to_string(n) + "\r\n" + lines + "[end]\r\n";
    std::ofstream(metainformationfilename(file), std::ios::binary) << side;
    std::size_t elements = 0;
    for (auto _ : state) {
        readproject(file, false);
        elements = 0;
        if (const auto& record = economicflows->items[0].metainformation2)
            for (const auto& c : record->statisticalClassification) elements += 1 + c.referenceToSource.size();
    }
    std::filesystem::remove_all(folder);
    state.counters["bytes"] = static_cast<double>(side.size());
    state.counters["lines"] = n + 5;
    state.counters["elements"] = static_cast<double>(elements);
}
BENCHMARK(BM_OpenNestedSideFile)->Arg(243)->Arg(500)->Unit(benchmark::kMillisecond);

// The stamp of a project file, which a save with meta-information and an open of such a pair
// take: one more pass over the project file's bytes (here from the page cache), `megabytes` of
// them.
void BM_ProjectFileStamp(benchmark::State& state)
{
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("kavla-bench-stamp-" + std::to_string(::getpid()) + ".lca");
    const auto bytes = static_cast<std::size_t>(state.range(0)) << 20;
    {
        std::string block;
        for (std::uint32_t k = 0; block.size() < (std::size_t{1} << 20); ++k) block += std::to_string(k % 977) + "\r\n";
        block.resize(std::size_t{1} << 20);
        std::ofstream out(file, std::ios::binary);
        for (std::size_t done = 0; done < bytes; done += block.size()) out << block;
    }
    std::string stamp;
    for (auto _ : state) {
        stamp = projectfilestamp(file.string());
        benchmark::DoNotOptimize(stamp.data());
    }
    std::filesystem::remove(file);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
    state.counters["megabytes"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ProjectFileStamp)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

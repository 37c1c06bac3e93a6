// bench/bench_xml.cpp: taking apart a large exchange-data document, as the importers do.
#include "toolkit/xml.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {
// An EcoSpold-like data set: a short head, then `bytes` worth of exchanges, each an empty
// element with attributes followed by an element with content.
std::string exchange_document(std::size_t bytes)
{
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><ecoSpold><dataset number=\"1\">"
                      "<metaInformation><name>Steel &amp; iron</name></metaInformation><flowData>";
    // The size is tested before each append, so the document ends past `bytes` by at most one
    // exchange with its allocation, plus the closing tags.
    for (std::size_t i = 0; doc.size() < bytes; ++i) {
        const std::string n = std::to_string(i);
        doc += "<exchange number=\"" + n + "\" name=\"flow &amp; " + n +
               "\" unit=\"kg\" meanValue=\"1.5E-3\" category=\"air\" />"
               "<allocation><share>0.5</share><reference>" + n + "</reference></allocation>";
    }
    return doc + "</flowData></dataset></ecoSpold>";
}

void BM_TakeAllExchanges(benchmark::State& state)
{
    // The argument counts units of 2^20 bytes: 5 gives 5 << 20 = 5,242,880.
    const std::string doc = exchange_document(static_cast<std::size_t>(state.range(0)) << 20);
    std::size_t taken = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The loops below use the buffer up, so each iteration needs a new one, built while the
        // clock is stopped.
        XmlBuffer buffer(doc);
        state.ResumeTiming();
        std::string attributes, name, content;
        // Reset here so that the counter reports the exchanges of one iteration, not their sum.
        taken = 0;
        // Empty attributes end the loop, which works because every generated exchange has some.
        for (Txml::takeemptyelement(buffer, "exchange", attributes); !attributes.empty();
             Txml::takeemptyelement(buffer, "exchange", attributes)) {
            Txml::takeattribute(attributes, "name", name);
            ++taken;
        }
        // The allocations lie between the exchanges, so this pass relies on the first one leaving
        // them in the buffer.
        for (Txml::takeelement(buffer, "allocation", content); !content.empty();
             Txml::takeelement(buffer, "allocation", content))
            benchmark::DoNotOptimize(content.data());
    }
    state.counters["MB"] = static_cast<double>(doc.size()) / (1 << 20);
    state.counters["exchanges"] = static_cast<double>(taken);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_TakeAllExchanges)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();

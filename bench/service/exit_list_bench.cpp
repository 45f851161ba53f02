// Reading a list of 10,000 exits: our reader (records included) against nlohmann-json's DOM
// parser (a tree only), in the same run.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "service/exit_records.h"

namespace {

std::string exit_list_body(int count) {
    nlohmann::json list = nlohmann::json::array();
    const char* countries[][3] = {{"France", "fr", "Paris"}, {"Japan", "jp", "Tokyo"}, {"Brazil", "br", "São Paulo"},
                                  {"Canada", "ca", "Montréal"}, {"United States", "us", "New York"}};
    for (int i = 0; i < count; ++i) {
        const auto& c = countries[i % 5];
        // Entry 7, for example, is in Brazil, provisioning, with 7 peers, not residential,
        // AS13007, at latitude -59.3 and longitude -179.3. The remainders keep latitude within -60
        // to 59.9 and longitude within -180 to 179.9, whatever the count.
        nlohmann::json e = {{"id", 100000 + i},
                            {"country", c[0]},
                            {"country_code", c[1]},
                            {"city", c[2]},
                            {"moniker", "node-" + std::to_string(i)},
                            {"state", i % 7 == 0 ? "provisioning" : "provisioned"},
                            {"peers", i % 40},
                            {"residential", i % 3 == 0},
                            {"asn", "AS" + std::to_string(13000 + i % 500)},
                            {"lat", -60.0 + (i % 1200) * 0.1},
                            {"lon", -180.0 + (i % 3600) * 0.1}};
        // Entries 0, 4, 8 and so on carry a null in place of the string, so the reader has to
        // accept both.
        if (i % 4 == 0) e["asn"] = nullptr;
        list.push_back(e);
    }
    return list.dump();
}

// Built on the first call and kept until the program ends, so both benchmarks can hold a reference
// to one identical text.
const std::string& body() {
    static const std::string text = exit_list_body(10000);
    return text;
}

// The body is built before the timed loop (code ahead of the loop is not timed).
void ExitList_OurReader(benchmark::State& state) {
    const std::string& text = body();
    for (auto _ : state) {
        auto exits = ostrel::parse_exit_list(text);
        // The count must match the one body() asks for. The emptiness test comes first because
        // size() may only be read from a present result.
        if (!exits || exits->size() != 10000) state.SkipWithError("the list was not read");
        benchmark::DoNotOptimize(exits);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void ExitList_NlohmannDom(benchmark::State& state) {
    const std::string& text = body();
    for (auto _ : state) {
        auto tree = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(tree);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(ExitList_OurReader)->Unit(benchmark::kMillisecond);
BENCHMARK(ExitList_NlohmannDom)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

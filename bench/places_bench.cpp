// Place-name lookups as the exit list makes them, against copying and ASCII-lower-casing the
// same text (the reference the figures are read against).
#include <benchmark/benchmark.h>

#include <string>

#include "catalogue/places.h"
#include "flags/flag_image.h"

namespace {

void reference_ascii_lower(benchmark::State& state) {
    const std::string text = "  São Paulo ";
    for (auto _ : state) {
        std::string copy = text;
        for (char& c : copy) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(reference_ascii_lower);

void normalize_place_name(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ostrel::normalize_place_name("  São Paulo "));
}
BENCHMARK(normalize_place_name);

// A name that no line matches: the whole table is compared.
void resolve_country_code_by_missing_name(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ostrel::resolve_country_code("", "Great Britain"));
}
BENCHMARK(resolve_country_code_by_missing_name);

void map_position_of_a_city(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ostrel::map_position("NL", "The Hague"));
}
BENCHMARK(map_position_of_a_city);

// A header row asking for its flag again: served from the cache.
void flag_for_code_cached(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ostrel::flag_for_code("de"));
}
BENCHMARK(flag_for_code_cached);

}  // namespace

BENCHMARK_MAIN();

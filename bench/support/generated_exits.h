#pragma once
// Generated exit lists for the benchmarks.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "service/records.h"

namespace ostrel {

inline constexpr int COUNTRIES = 120;
inline constexpr int CITIES_PER_COUNTRY = 8;

// Exits spread over 120 countries: most carry coordinates near their city, some only a
// country code, a few only a country name; most are in service; kinds are mixed.
inline std::vector<Exit> generate_exits(int count) {
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> country_of(0, COUNTRIES - 1);
    std::uniform_int_distribution<int> city_of(0, CITIES_PER_COUNTRY - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    std::normal_distribution<double> jitter(0.0, 0.05);
    std::vector<Exit> exits;
    exits.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int c = country_of(random);
        const int city = city_of(random);
        Exit e;
        e.id = (std::int64_t{1} << 32) + i;
        const char code[] = {static_cast<char>('a' + c / 26), static_cast<char>('a' + c % 26), 0};
        const int form = percent(random);
        if (form < 85) e.country_code = code;
        e.country = "Country " + std::to_string(c) + (c % 3 == 0 ? "é" : "");
        e.city = "City " + std::to_string(c) + "-" + std::to_string(city);
        e.moniker = std::string(code) + "-" + std::to_string(city) + "-" + std::to_string(i);
        e.state = percent(random) < 90 ? "provisioned" : "pending";
        const int kind = percent(random);
        if (kind < 40) e.residential = true;
        else if (kind < 80) e.residential = false;
        if (form < 80) {
            e.coords.latitude = -50.0 + (c % 12) * 10.0 + city + jitter(random);
            e.coords.longitude = -170.0 + (c / 12) * 34.0 + city * 2.0 + jitter(random);
        }
        exits.push_back(std::move(e));
    }
    return exits;
}

}  // namespace ostrel

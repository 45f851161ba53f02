#pragma once
// The built-in place tables, embedded from data/ by the build.

#include <span>
#include <string_view>

namespace ostrel {

struct CityPosition {
    std::string_view code;  // two lower-case letters
    std::string_view city;  // lower case, without accents
    double latitude;        // degrees, north positive
    double longitude;       // degrees, east positive
};

struct CountryCentroid {
    std::string_view code;
    double latitude;
    double longitude;
};

// "code<TAB>name<CR><LF>" lines, in ascending byte order of the code (data/country_names.tsv).
std::string_view country_name_table();

// Every (code, city) pair at most once (data/city_positions.tsv).
std::span<const CityPosition> city_position_table();

// In ascending code order, each code once (data/country_centroids.tsv).
std::span<const CountryCentroid> country_centroid_table();

}  // namespace ostrel

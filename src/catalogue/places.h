#pragma once
// Place names: normalisation, country codes and names, and positions on the world map.
// Pure functions over the built-in tables of place_tables.h.

#include <optional>
#include <string>
#include <string_view>

#include "map_view/projection.h"

namespace ostrel {

// Trimmed, fully lower-cased (Unicode default case mapping) and with the accented Latin-1
// small letters folded to their base letter: the form every comparison of place texts uses.
std::string normalize_place_name(std::string_view text);

// The name that the country-name table gives a code (the first of two), else none.
std::optional<std::string_view> country_name(std::string_view code);

// A two-letter code given as such, else the code whose name matches the country text.
std::optional<std::string> resolve_country_code(std::string_view country_code, std::string_view country);

// The country's name for a group key, or the fallback unchanged when the key names no country.
std::string display_country_name(std::string_view key, std::string_view fallback);

// The city's position, else the country's centre, in unit map coordinates clamped to [0, 1].
std::optional<MapPoint> map_position(std::string_view code, std::string_view city);

}  // namespace ostrel

#pragma once
// Place names: normalisation, country codes and display names.

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// Trimmed, lower-cased, accents folded: the form every comparison of place texts uses.
std::string normalize_place_name(std::string_view text);

// The two-letter code of an exit's country, from its code or else its country name.
std::optional<std::string> resolve_country_code(std::string_view country_code, std::string_view country);

// The country's display name for a group key, or the fallback when the key names no country.
std::string display_country_name(std::string_view key, std::string_view fallback);

}  // namespace ostrel

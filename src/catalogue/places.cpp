#include "catalogue/places.h"

#include <cctype>

// Interim forms: ASCII only and no country table yet.
namespace ostrel {

std::string normalize_place_name(std::string_view text) {
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    std::string out(text.substr(b, e - b));
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::optional<std::string> resolve_country_code(std::string_view country_code, std::string_view) {
    std::string code = normalize_place_name(country_code);
    if (code.size() != 2) return std::nullopt;
    return code;
}

std::string display_country_name(std::string_view, std::string_view fallback) { return std::string(fallback); }

}  // namespace ostrel

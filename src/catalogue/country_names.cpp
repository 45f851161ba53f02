/*
 * Parses the tab-separated country table once, then scans its rows from code to name or from
 * normalised name to code. Both searches run in table order and the first match wins. Input is
 * trimmed and lower-cased, or normalised, before it is compared, so callers can pass raw text.
 */
#include <vector>

#include "catalogue/place_tables.h"
#include "catalogue/places.h"
#include "common/utf8.h"

namespace ostrel {
namespace {

struct CountryNameRow {
    std::string_view code;
    std::string_view name;
    std::string normalized_name;
};

// The table's lines in order, each with its name normalised once per process.
const std::vector<CountryNameRow>& country_name_rows() {
    // The code and name views point into the table's text, so that text must stay in place as long
    // as these static rows do.
    static const std::vector<CountryNameRow> rows = [] {
        std::vector<CountryNameRow> parsed;
        std::string_view rest = country_name_table();
        while (!rest.empty()) {
            const std::size_t lf = rest.find('\n');
            std::string_view line = rest.substr(0, lf);
            // Without the npos case, lf + 1 would wrap to 0 and a last line without a line feed
            // would be read forever.
            rest = lf == std::string_view::npos ? std::string_view{} : rest.substr(lf + 1);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            const std::size_t tab = line.find('\t');
            if (tab == std::string_view::npos) continue;
            const std::string_view name = line.substr(tab + 1);
            parsed.push_back({line.substr(0, tab), name, normalize_place_name(name)});
        }
        return parsed;
    }();
    return rows;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::optional<std::string_view> country_name(std::string_view code) {
    const std::string key = ascii_lower(trim_white_space(code));
    for (const CountryNameRow& row : country_name_rows()) {
        if (row.code == key) return row.name;
    }
    return std::nullopt;
}

std::optional<std::string> resolve_country_code(std::string_view country_code, std::string_view country) {
    std::string code = ascii_lower(trim_white_space(country_code));
    // Two ASCII letters are taken as a code without a table check: "DE" gives "de", and "zz" gives
    // "zz" even if no row has it. Other input, such as "DEU", falls through to the name.
    if (code.size() == 2 && is_ascii_letter(code[0]) && is_ascii_letter(code[1])) return code;
    const std::string name = normalize_place_name(country);
    if (name.empty()) return std::nullopt;
    for (const CountryNameRow& row : country_name_rows()) {
        if (row.normalized_name == name) return ascii_lower(row.code);
    }
    return std::nullopt;
}

std::string display_country_name(std::string_view key, std::string_view fallback) {
    return std::string(country_name(key).value_or(fallback));
}

}  // namespace ostrel

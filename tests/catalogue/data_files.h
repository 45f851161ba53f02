#pragma once
// Reading the committed data files and splitting the country-name table, for the data tests.

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::test {

inline std::string read_data_file(std::string_view name) {
    std::ifstream in(std::string(OSTREL_DATA_DIR) + "/" + std::string(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lines without their terminator; `terminator` is "\r\n" or "\n". A final piece without the
// terminator is returned as a line too, so that the caller sees it.
inline std::vector<std::string> split_lines(std::string_view text, std::string_view terminator) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find(terminator);
        lines.emplace_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + terminator.size());
    }
    return lines;
}

inline std::vector<std::string> split_fields(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string_view::npos; start = tab + 1) {
        fields.emplace_back(line.substr(start, tab - start));
    }
    fields.emplace_back(line.substr(start));
    return fields;
}

// The distinct two-letter codes of the country-name table, ascending.
inline std::set<std::string> two_letter_country_codes() {
    std::set<std::string> codes;
    for (const std::string& line : split_lines(read_data_file("country_names.tsv"), "\r\n")) {
        const std::string code = split_fields(line).front();
        if (code.size() == 2) codes.insert(code);
    }
    return codes;
}

}  // namespace ostrel::test

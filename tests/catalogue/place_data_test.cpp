// The committed place tables: sizes, order, the invariants lookups rely on, and that the
// build embedded them unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "catalogue/data_files.h"
#include "catalogue/place_tables.h"
#include "catalogue/places.h"

namespace ostrel {
namespace {

using test::read_data_file;
using test::split_fields;
using test::split_lines;

// An empty code has to be turned away first, since all_of is true for no characters. Small letters
// and hyphens pass, as in "gb-sct"; digits, capitals and spaces do not.
bool is_lower_code(const std::string& code) {
    return !code.empty() && std::all_of(code.begin(), code.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; });
}

TEST(CountryNameTable, HasItsSizeLineEndsAndOrder) {
    const std::string text = read_data_file("country_names.tsv");
    EXPECT_EQ(text.size(), 4408u);
    // The embedded table must equal the file byte for byte, line ends included.
    EXPECT_EQ(text, country_name_table());
    ASSERT_TRUE(text.ends_with("\r\n"));
    const auto lines = split_lines(text, "\r\n");
    ASSERT_EQ(lines.size(), 281u);

    std::string previous;
    std::set<std::string> codes;
    for (const std::string& line : lines) {
        // The split takes only the CR LF pair, so a lone CR or LF would be left inside a line and
        // is caught here.
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        const auto fields = split_fields(line);
        ASSERT_EQ(fields.size(), 2u) << line;
        EXPECT_TRUE(is_lower_code(fields[0])) << line;
        EXPECT_FALSE(fields[1].empty()) << line;
        EXPECT_LE(previous, fields[0]) << line;  // byte order; a code's two lines are adjacent
        // A code seen before must be the one on the line just above: "gb", "gb" passes, "gb",
        // "ge", "gb" does not.
        EXPECT_TRUE(fields[0] == previous || !codes.contains(fields[0])) << line;
        previous = fields[0];
        codes.insert(fields[0]);
    }
    // 281 lines with 271 codes leave ten lines that give a further name to a code already seen.
    EXPECT_EQ(codes.size(), 271u);
    // Taking away the 14 longer codes, such as "gb-sct", leaves 257, as many as the flag code list
    // holds.
    EXPECT_EQ(std::count_if(codes.begin(), codes.end(), [](const std::string& c) { return c.size() > 2; }), 14);
}

TEST(CountryNameTable, NoTwoCodesShareANormalisedName) {
    std::map<std::string, std::string> code_of_name;
    for (const std::string& line : split_lines(read_data_file("country_names.tsv"), "\r\n")) {
        const auto fields = split_fields(line);
        // emplace keeps the first code stored for a name and returns that entry on a repeat. Two
        // names of one code may therefore normalise alike, but a name shared by two codes would
        // make the way from name to code ambiguous.
        const auto [it, inserted] = code_of_name.emplace(normalize_place_name(fields[1]), fields[0]);
        EXPECT_TRUE(inserted || it->second == fields[0]) << fields[1] << " names " << it->second << " and " << fields[0];
    }
}

TEST(CityPositionTable, HoldsNormalisedUniqueCitiesOnTheMap) {
    const std::string text = read_data_file("city_positions.tsv");
    const auto lines = split_lines(text, "\n");
    ASSERT_EQ(lines.size(), 111u);
    // The sizes must agree before the loop uses one index for both the lines and the table.
    ASSERT_EQ(city_position_table().size(), lines.size());
    // The set holds views, not copies, so the table's texts must outlive it.
    std::set<std::pair<std::string_view, std::string_view>> pairs;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const CityPosition& row = city_position_table()[i];
        const auto fields = split_fields(lines[i]);
        ASSERT_EQ(fields.size(), 4u) << lines[i];
        EXPECT_EQ(row.code, fields[0]);
        EXPECT_EQ(row.city, fields[1]);
        // No tolerance: parsing the file's text must give exactly the embedded number.
        EXPECT_EQ(row.latitude, std::stod(fields[2])) << lines[i];
        EXPECT_EQ(row.longitude, std::stod(fields[3])) << lines[i];
        EXPECT_EQ(row.code.size(), 2u);
        // A stored city must already be in normalised form, as "zurich" is and "Zürich" is not. An
        // input that has been normalised could never equal a row that is not.
        EXPECT_EQ(normalize_place_name(row.city), row.city);
        EXPECT_TRUE(pairs.emplace(row.code, row.city).second) << lines[i];
        // The unclamped projection is used on purpose: clamping would move a row outside the map
        // to its edge and hide the mistake.
        const MapPoint raw = project_lon_lat(row.longitude, row.latitude);
        EXPECT_TRUE(raw.x >= 0 && raw.x <= 1 && raw.y >= 0 && raw.y <= 1) << lines[i];
    }
}

TEST(CountryCentroidTable, IsAscendingWithEachCodeOnce) {
    const auto lines = split_lines(read_data_file("country_centroids.tsv"), "\n");
    ASSERT_EQ(lines.size(), 92u);
    const auto table = country_centroid_table();
    ASSERT_EQ(table.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto fields = split_fields(lines[i]);
        ASSERT_EQ(fields.size(), 3u) << lines[i];
        EXPECT_EQ(table[i].code, fields[0]);
        EXPECT_EQ(table[i].latitude, std::stod(fields[1]));
        EXPECT_EQ(table[i].longitude, std::stod(fields[2]));
        EXPECT_EQ(table[i].code.size(), 2u);
        if (i > 0) {
            // Strictly less checks order and uniqueness at once, since a repeated code would
            // compare equal to its neighbour.
            EXPECT_LT(table[i - 1].code, table[i].code);
        }
    }
}

// Every code with a position has a name, so its group shows a country.
TEST(PlaceTables, EveryPositionedCodeIsNamed) {
    for (const CityPosition& row : city_position_table()) EXPECT_TRUE(country_name(row.code)) << row.code;
    for (const CountryCentroid& row : country_centroid_table()) EXPECT_TRUE(country_name(row.code)) << row.code;
}

}  // namespace
}  // namespace ostrel

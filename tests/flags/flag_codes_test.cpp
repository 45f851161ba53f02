/*
 * Checks that a country code, its place in the code list and its picture in the atlas belong
 * together. flag_index turns a code into a position and flag_bitmap takes that same position, so
 * list and atlas must keep one order. The embedded data is compared with the committed files and
 * with the country names, and sample pixels then show that well-known flags are found under their
 * codes.
 */
#include "flags/flag_codes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "catalogue/data_files.h"

namespace ostrel {
namespace {

struct Rgba {
    int r, g, b, a;
};

// An unknown code fails the test but then reads bitmap 0, so the empty optional is never
// dereferenced.
Rgba pixel(std::string_view code, int row, int column) {
    const auto index = flag_index(code);
    EXPECT_TRUE(index) << code;
    const auto bitmap = flag_bitmap(index.value_or(0));
    // Pixels lie row by row with four bytes each. In a flag 32 pixels wide, row 12, column 4
    // starts at (12 * 32 + 4) * 4 = 1552.
    const std::size_t at = (std::size_t(row) * FLAG_WIDTH + std::size_t(column)) * 4;
    return {bitmap[at], bitmap[at + 1], bitmap[at + 2], bitmap[at + 3]};
}

TEST(FlagData, CodeListAndAtlasHaveTheirSizesAndOrder) {
    const std::string list = test::read_data_file("flag_codes.txt");
    // Two letters a code with no separators: 514 bytes are 257 codes, at positions 0 to 256.
    EXPECT_EQ(list.size(), 514u);
    EXPECT_EQ(list, flag_code_list());
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_TRUE(list[i] >= 'a' && list[i] <= 'z') << i;
    // Strictly ascending neighbours mean that the list is sorted and holds no code twice.
    for (std::size_t i = 1; i < FLAG_COUNT; ++i) EXPECT_LT(list.substr((i - 1) * 2, 2), list.substr(i * 2, 2)) << i;

    const std::string atlas = test::read_data_file("flag_atlas.rgba");
    // 257 flags of 32 by 24 pixels with four bytes each: 257 * 3072.
    EXPECT_EQ(atlas.size(), 789504u);
    // std::equal below takes no end for the second range, so the sizes must match before it runs.
    ASSERT_EQ(flag_atlas().size(), atlas.size());
    EXPECT_TRUE(std::equal(atlas.begin(), atlas.end(), flag_atlas().begin(),
                           [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }));
}

TEST(FlagData, CodesAreTheTwoLetterCodesOfTheCountryNames) {
    std::string expected;
    // The codes are joined in the order given, so a missing flag, a surplus one or a different
    // order all break the equality.
    for (const std::string& code : test::two_letter_country_codes()) expected += code;
    EXPECT_EQ(flag_code_list(), expected);
}

struct IndexCase {
    std::string text;
    std::optional<std::size_t> expected;
};

// A plain linear search, independent of flag_index, to give the expected position. It returns
// FLAG_COUNT if the code is not in the list, which the caller has to rule out.
std::size_t position_in_list(std::string_view code) {
    std::size_t i = 0;
    while (i < FLAG_COUNT && flag_code_list().substr(i * 2, 2) != code) ++i;
    return i;
}

// White space around a code and its case do not matter. Two letters are not enough, though: "aa"
// and "zz" are not in the list and give nothing.
TEST(FlagIndex, FindsTwoLetterCodesOnly) {
    const std::size_t gb = position_in_list("gb");
    ASSERT_LT(gb, FLAG_COUNT);
    const IndexCase cases[] = {
        {"ad", 0},      {"zw", 256},    {"ZW", 256},    {"xx", 251},         {" GB ", gb},
        {"\u00a0gb\u3000", gb},         {"gb-sct", {}}, {"arab", {}},        {"s3", {}},
        {"1a", {}},     {"a", {}},      {"é", {}},      {"", {}},            {"aa", {}},
        {"zz", {}},     {"g b", {}},
    };
    for (const IndexCase& c : cases) EXPECT_EQ(flag_index(c.text), c.expected) << c.text;
}

TEST(FlagIndex, FindsEveryListedCodeAtItsPosition) {
    // Going through the whole list includes the first and last entries, where a search most easily
    // goes wrong.
    for (std::size_t i = 0; i < FLAG_COUNT; ++i) {
        EXPECT_EQ(flag_index(flag_code_list().substr(i * 2, 2)), i) << i;
    }
}

TEST(FlagBitmaps, ShowTheirFlags) {
    const Rgba de_top = pixel("de", 0, 0);
    // Black with some room: the three channels together stay below 48, an average of 16.
    EXPECT_LT(de_top.r + de_top.g + de_top.b, 48);
    EXPECT_EQ(de_top.a, 255);
    const Rgba de_bottom = pixel("de", 23, 0);  // gold #FFCC00
    EXPECT_GT(de_bottom.r, 230);
    EXPECT_NEAR(de_bottom.g, 0xCC, 20);
    EXPECT_LT(de_bottom.b, 30);
    // The four corners of the 32 by 24 field, all red and opaque.
    for (const auto& [row, column] : {std::pair{0, 0}, {0, 31}, {23, 0}, {23, 31}}) {
        const Rgba ch = pixel("ch", row, column);
        EXPECT_GT(ch.r, 200) << row << "," << column;
        EXPECT_LT(ch.g, 40) << row << "," << column;
        EXPECT_LT(ch.b, 40) << row << "," << column;
        EXPECT_EQ(ch.a, 255) << row << "," << column;
    }
    const Rgba ch_centre = pixel("ch", 12, 16);  // the white cross
    EXPECT_GT(ch_centre.r + ch_centre.g + ch_centre.b, 3 * 240);
    // Nepal's flag is not a rectangle, so the rest of its field is transparent.
    EXPECT_EQ(pixel("np", 0, 31).a, 0);  // beside the pennants
    EXPECT_EQ(pixel("np", 12, 4).a, 255);
}

TEST(FlagBitmaps, UnknownIsAPlainLightGreyField) {
    const auto bitmap = flag_bitmap(*flag_index("xx"));
    // Each pixel is compared with the first one and its channels with each other, so the field has
    // one shade and no hue.
    for (std::size_t at = 0; at < bitmap.size(); at += 4) {
        EXPECT_EQ(bitmap[at], bitmap[at + 1]);
        EXPECT_EQ(bitmap[at], bitmap[at + 2]);
        EXPECT_EQ(bitmap[at], bitmap[0]);
        EXPECT_EQ(bitmap[at + 3], 255);
    }
    EXPECT_GT(bitmap[0], 192);
    EXPECT_LT(bitmap[0], 240);
}

}  // namespace
}  // namespace ostrel

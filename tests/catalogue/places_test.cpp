/*
 * Checks the way from a country code or name and a city to a display name and a point on the map,
 * mostly through lists of inputs with their expected results. Inputs are trimmed and lower-cased
 * before they are matched, so the normalising tests come first and the lookups build on them. A
 * position comes from the city's row if there is one, else from the country's centre, and is
 * scaled to the range 0 to 1 on both axes. The expected values quote rows of the place tables, so
 * a change to that data can fail these tests too.
 */
#include "catalogue/places.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {
namespace {

struct NormalizeCase {
    std::string input;
    std::string expected;
};

// Lower-casing has to come before the fold, which is defined on small letters: Ü becomes ü and
// then u. Only white space at the two ends is removed.
TEST(NormalizePlaceName, TrimsLowerCasesAndFoldsLatin1Accents) {
    const NormalizeCase cases[] = {
        {" São Paulo ", "sao paulo"},
        {"ZÜRICH", "zurich"},
        {"Malmö", "malmo"},
        {"Chișinău", "chișinău"},  // ș and ă lie outside Latin-1
        {"Straße", "straße"},
        {"\u00a0\u3000\u2003Oslo\t\r\n\u0085\u2029", "oslo"},  // Unicode White_Space, not only ASCII
        {"New  York", "new  york"},                               // inner white space stays
        {"\u200bOslo", "\u200boslo"},                             // a zero-width space is no White_Space
        {"ÆRØ ÞÓRSHÖFN", "ærø þorshofn"},                         // æ, ø, þ are kept, ó and ö folded
        {"\u0178", "y"},                                          // Ÿ lower-cases into Latin-1, then folds
        {"İstanbul", "i\u0307stanbul"},                           // full mapping: one code point, two
        {"ΑΘΗΝΑΣ", "αθηνας"},                                    // final sigma
        {"ÀÉÎÕÜÝÇÑ", "aeiouycn"},
        {"", ""},
        {" \t ", ""},
        {"a\xff", "a\uFFFD"},  // ill-formed UTF-8 comes out well-formed
    };
    for (const NormalizeCase& c : cases) {
        EXPECT_EQ(normalize_place_name(c.input), c.expected) << c.input;
    }
}

// The fold covers exactly the code points of mask 0xBE7EFFBF (bit i for U+00E0 + i).
TEST(NormalizePlaceName, FoldsExactlyTheMaskedLatin1SmallLetters) {
    // Collects one bit for each code point that the function changes, so a letter folded by
    // mistake shows up as clearly as one left out.
    std::uint32_t mask = 0;
    for (char32_t c = 0xE0; c <= 0xFF; ++c) {
        // Builds the two-byte UTF-8 form by hand. For é, U+00E9, the top bits give 0xC3 and the
        // low six bits give 0xA9.
        const std::string utf8 = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        const std::string folded = normalize_place_name(utf8);
        // These characters are neither capitals nor white space, so a change can only come from
        // the fold.
        if (folded != utf8) {
            // A folded letter must come out as a single ASCII byte.
            EXPECT_EQ(folded.size(), 1u) << std::hex << std::uint32_t(c);
            mask |= std::uint32_t{1} << (c - 0xE0);
        }
    }
    // The clear bits are 6, 16, 23, 24 and 30, which stand for æ, ð, ÷, ø and þ: these keep their
    // form.
    EXPECT_EQ(mask, 0xBE7EFFBFu);
}

struct CountryNameCase {
    std::string code;
    std::optional<std::string> expected;
};

// Where a code has two names, the first line in the table wins: "gb" gives UK and "tr" gives
// Turkey, although United Kingdom and Türkiye also lead to those codes. The code is trimmed and
// lower-cased before the lookup.
TEST(CountryName, FindsTheFirstNameOfTheCode) {
    const CountryNameCase cases[] = {
        {" GB ", "UK"},
        {"gb-sct", "Scotland"},
        {"GB-SCT", "Scotland"},
        {"us", "United States"},
        {"cz", "Czech Republic"},
        {"nl", "Netherlands"},
        {"tr", "Turkey"},
        {"ci", "Côte d'Ivoire"},
        {"ad", "Andorra"},
        {"zw", "Zimbabwe"},
        {"xx", "Unknown"},
        {"zz", std::nullopt},
        {"", std::nullopt},
        {"g", std::nullopt},
        {"gb\t", "UK"},
        {"United Kingdom", std::nullopt},  // names are not codes
    };
    for (const CountryNameCase& c : cases) {
        const auto name = country_name(c.code);
        // The name is copied into an optional string so that a missing name and a found one can be
        // compared in one expression.
        EXPECT_EQ(name ? std::optional<std::string>(*name) : std::nullopt, c.expected) << c.code;
    }
}

struct ResolveCase {
    std::string code;
    std::string country;
    std::optional<std::string> expected;
};

// Two ASCII letters are returned in lower case without asking the table. Any other code is ignored
// and the country name decides, so "usa" with no name gives nothing. The name may be any the table
// lists for a code, and the result may be longer than two letters, as with Scotland.
TEST(ResolveCountryCode, TakesATwoLetterCodeElseMatchesTheName) {
    const ResolveCase cases[] = {
        {"SE", "Norway", "se"},  // a two-letter code wins over the name
        {" Zz ", "", "zz"},      // ... even one the table does not know
        {"s3", "Sweden", "se"},
        {"", "United Kingdom", "gb"},
        {"", "UK", "gb"},
        {"", "Great Britain", std::nullopt},
        {"", "", std::nullopt},
        {"", " \u00a0", std::nullopt},
        {"usa", "", std::nullopt},
        {"", "Türkiye", "tr"},
        {"", "TÜRKIYE", "tr"},
        {"", "Turkey", "tr"},
        {"", "Scotland", "gb-sct"},
        {"", " côte d'ivoire ", "ci"},
        {"", "COTE D'IVOIRE", "ci"},
        {"", "Curacao", "cw"},
        {"", "the netherlands", "nl"},
        {"é", "Czechia", "cz"},  // two bytes, but not two ASCII letters
    };
    for (const ResolveCase& c : cases) {
        EXPECT_EQ(resolve_country_code(c.code, c.country), c.expected) << c.code << " / " << c.country;
    }
}

// A known key overrides the fallback. For an unknown key the fallback comes back byte for byte,
// with its accents, capitals and spaces, because it is text to show and not a key.
TEST(DisplayCountryName, NamesKnownKeysAndKeepsTheFallbackOtherwise) {
    EXPECT_EQ(display_country_name("xx", "whatever"), "Unknown");
    EXPECT_EQ(display_country_name("gb", "Britain"), "UK");
    EXPECT_EQ(display_country_name("gb-sct", "scotland"), "Scotland");
    EXPECT_EQ(display_country_name("atlantis", " Ätlantis  Ünïon "), " Ätlantis  Ünïon ");
    EXPECT_EQ(display_country_name("", ""), "");
}

struct PositionCase {
    std::string code;
    std::string city;
    double latitude;
    double longitude;
};

// Latitude and longitude are in degrees, north and east positive. The two "md" cases tell the
// sources apart: the folded spelling finds the city row, the other falls back to the centre.
TEST(MapPosition, UsesTheCityElseTheCountryCentre) {
    const PositionCase cases[] = {
        {"NL", "The Hague", 52.08, 4.31},
        {"nl", "Utrecht", 52.13, 5.29},  // no city row: the Dutch centre
        {"ru", "Moscow", 55.75, 37.62},
        {"ru", "", 55.75, 37.62},
        {" CH ", "ZÜRICH", 47.38, 8.54},
        {"br", " São Paulo", -23.55, -46.63},
        {"md", "Chisinau", 47.01, 28.86},
        {"md", "Chișinău", 47.41, 28.37},  // not folded, so not the city row
        {"se", "Malmö", 55.6, 13},
        {"ae", "Dubai", 25.2, 55.27},
    };
    for (const PositionCase& c : cases) {
        const auto position = map_position(c.code, c.city);
        ASSERT_TRUE(position) << c.code << " / " << c.city;
        // The expected value is worked out in double and narrowed to float once, then compared
        // exactly, so extra rounding on the way would show.
        EXPECT_EQ(position->x, static_cast<float>((c.longitude + 180) / 360)) << c.code << " / " << c.city;
        // The map runs from 83 degrees north down to 56 south, 139 degrees in all, and y grows
        // downwards.
        EXPECT_EQ(position->y, static_cast<float>((83 - c.latitude) / 139)) << c.code << " / " << c.city;
    }
}

TEST(MapPosition, TheHagueLiesWhereExpected) {
    const auto position = map_position("NL", "The Hague");
    ASSERT_TRUE(position);
    // Fixed numbers check the formula itself: (4.31 + 180) / 360 is 0.5119722 and (83 - 52.08) /
    // 139 is 0.2224460. The tolerance leaves room for rounding to float.
    EXPECT_NEAR(position->x, 0.5119722, 1e-7);
    EXPECT_NEAR(position->y, 0.2224460, 1e-7);
}

// A city without a country code is not searched for, and "gb-sct" is not shortened to "gb" to find
// a position.
TEST(MapPosition, UnknownPlacesHaveNone) {
    EXPECT_FALSE(map_position("jm", "Kingston"));
    EXPECT_FALSE(map_position("jm", ""));
    EXPECT_FALSE(map_position("", "london"));
    EXPECT_FALSE(map_position("gb-sct", "glasgow"));
}

// The plain projection may leave the range: latitude 84 gives -1 / 139. The clamped one stops at
// the edge, so longitude 200 becomes 1 and is not wrapped round to the western side.
TEST(Projection, SpansTheMapAndClampsOnlyPositions) {
    EXPECT_EQ(project_lon_lat(180, 0).x, 1.0f);
    EXPECT_EQ(project_lon_lat(-180, 0).x, 0.0f);
    EXPECT_EQ(project_lon_lat(0, 83).y, 0.0f);
    EXPECT_EQ(project_lon_lat(0, -56).y, 1.0f);
    EXPECT_LT(project_lon_lat(0, 84).y, 0.0f);
    EXPECT_EQ(project_clamped(0, 84).y, 0.0f);
    EXPECT_EQ(project_clamped(0, -80).y, 1.0f);
    EXPECT_EQ(project_clamped(200, 0).x, 1.0f);
    EXPECT_EQ(project_clamped(-200, 0).x, 0.0f);
}

}  // namespace
}  // namespace ostrel

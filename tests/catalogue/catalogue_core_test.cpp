/*
 * Tests the catalogue's functions without a window: grouping keys, text queries, the prepared
 * index, marker clustering, map projection, the route line and the placing of a relay. Exits made
 * by make_exit go through index_catalogue, and the index then feeds the query and clustering
 * functions. Two tests work out the answer again by a slow, direct method and require agreement.
 * Where floats are compared exactly, the expected value has to be computed with the same steps and
 * precision as the tested code.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "catalogue/catalogue_index.h"
#include "catalogue/exit_query.h"
#include "catalogue/exit_rows.h"
#include "catalogue/map_markers.h"
#include "catalogue/exit_builders.h"

namespace ostrel {
namespace {

using test::ExitFields;
using test::make_exit;

// A two-letter code decides the key before the name is considered, so SE with the name Whatever
// gives se. A code such as s3 is passed over for the name; a known name maps to its code (Scotland
// to gb-sct), and an unknown one is folded, so Pérou becomes perou. With usa and no name nothing
// is left and the key is empty.
TEST(ExitGroupKey, CodesAndNamesOfOneCountryShareAKey) {
    struct Case {
        const char* code;
        const char* country;
        const char* key;
    };
    const Case cases[] = {
        {"SE", "Whatever", "se"},  {"se", "", "se"},         {" se ", "", "se"},       {"", "Sweden", "se"},
        {"", "SWEDEN", "se"},      {"s3", "sweden", "se"},   {"", "Scotland", "gb-sct"}, {"", "Pérou", "perou"},
        {"", " PÉROU ", "perou"},  {"", "Perou", "perou"},   {"usa", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(exit_group_key(make_exit({.country_code = c.code, .country = c.country})), c.key)
            << "code '" << c.code << "' country '" << c.country << "'";
    }
}

TEST(ExitQuery, MatchesAnyFieldAfterNormalisingBothSides) {
    const Exit zurich = make_exit({.country_code = "ch", .country = "Switzerland", .city = "Zürich", .moniker = "ch-zrh-1"});
    // The country text is empty, so the match on germany can only come from the name that belongs
    // to the code de.
    const Exit german = make_exit({.country_code = "de", .country = "", .city = "Berlin", .moniker = "de-ber-7"});
    struct Case {
        const Exit* exit;
        const char* search_text;
        bool matches;
    };
    const Case cases[] = {
        {&zurich, "ZURICH", true}, {&zurich, "zurich", true},  {&zurich, "Zurich", true},   {&zurich, "Zür", true},
        {&zurich, "  ", true},     {&zurich, "zrh-1", true},   {&zurich, "CH", true},       {&zurich, "swiss", false},
        {&zurich, "switz", true},  {&german, "germany", true}, {&german, "GERMAN", true},   {&german, "de-ber", true},
        {&german, "france", false}, {&german, "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(exit_matches_query(*c.exit, exit_query(c.search_text)), c.matches)
            << c.exit->city << " / '" << c.search_text << "'";
    }
}

// The catalogue's prepared texts give the same answers as matching each exit afresh.
TEST(ExitQuery, PreparedIndexAgreesWithTheDirectTest) {
    const std::vector<Exit> exits = {
        make_exit({.id = 1, .country_code = "ch", .country = "Switzerland", .city = "Zürich", .residential = true}),
        make_exit({.id = 2, .country_code = "de", .city = "Berlin", .residential = false}),
        make_exit({.id = 3, .country = "Pérou", .city = "Lima"}),
        make_exit({.id = 4, .country_code = "SE", .country = "Sverige", .city = "Malmö", .residential = false}),
    };
    const CatalogueIndex index = index_catalogue(exits);
    for (const char* text : {"", "zur", "germany", "PEROU", "malmo", "sweden", "e", "nothing here"}) {
        const std::string query = exit_query(text);
        std::vector<std::size_t> expected;
        for (std::size_t i = 0; i < exits.size(); ++i) {
            if (exit_matches_query(exits[i], query)) expected.push_back(i);
        }
        EXPECT_EQ(collect_query_matches(index, query), expected) << text;
        std::vector<std::size_t> datacenter;
        for (std::size_t i : expected) {
            // An unknown kind is an empty optional, which does not equal false, so Lima drops out
            // here. Negating the optional itself would pick only the unknown ones.
            if (exits[i].residential == false) datacenter.push_back(i);
        }
        EXPECT_EQ(collect_filtered_exits(index, query, 2), datacenter) << text;
    }
}

// Exits that share a code and country text share their prepared key; no other exits do,
// whatever bytes the texts hold.
TEST(CatalogueIndex, KeysEveryExitByItsOwnTexts) {
    using namespace std::string_literals;
    // The s suffix keeps the zero byte inside the strings. Joined with a zero byte between them,
    // the texts of the first two exits would both read x, 0, y, 0, z, so a lookup key made that
    // way would mistake one for the other.
    const std::vector<Exit> exits = {
        make_exit({.country_code = "x", .country = "y\0z"s}),
        make_exit({.country_code = "x\0y"s, .country = "z"}),
        make_exit({.country_code = "", .country = "Sweden"}),
        make_exit({.country_code = "SE", .country = ""}),
        make_exit({.country_code = "", .country = "Sweden"}),
    };
    const CatalogueIndex index = index_catalogue(exits);
    for (std::size_t i = 0; i < exits.size(); ++i) EXPECT_EQ(index.group_of(i).key, exit_group_key(exits[i])) << i;
    // A place stands for one exact pair of code and country text, and several places can lead to
    // one group. Exit 3 says SE where exit 2 says Sweden, so their places differ but both land in
    // the group se.
    EXPECT_EQ(index.exits[2].place, index.exits[4].place);
    EXPECT_NE(index.exits[2].place, index.exits[3].place);
    EXPECT_EQ(index.place_of(2).group, index.place_of(3).group);
}

// An index whose exits stand at the given map points (none: off the map).
CatalogueIndex index_at(const std::vector<std::optional<MapPoint>>& points, const std::vector<bool>& in_service = {}) {
    std::vector<Exit> exits;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // An empty in_service puts all the exits in service; otherwise it needs an entry for each
        // point, as the subscript is not checked.
        const bool in = in_service.empty() || in_service[i];
        exits.push_back(make_exit({.id = static_cast<std::int64_t>(i), .country_code = "zz", .state = in ? "provisioned" : "pending"}));
    }
    CatalogueIndex index = index_catalogue(exits);
    for (std::size_t i = 0; i < points.size(); ++i) index.exits[i].position = points[i];
    return index;
}

// Clustering depends on the order of this list, because the first exit of a cluster fixes its
// position; the expected results assume ascending order.
std::vector<std::size_t> all_of(const CatalogueIndex& index) {
    std::vector<std::size_t> shown(index.exits.size());
    for (std::size_t i = 0; i < shown.size(); ++i) shown[i] = i;
    return shown;
}

TEST(MapMarkerClustering, MergesStrictlyInsideTheThresholdOnBothAxes) {
    struct Case {
        float dx;
        float dy;
        float zoom;
        std::size_t markers;
    };
    const Case cases[] = {
        {0.0029f, 0.0029f, 1.0f, 1}, {0.003f, 0.0f, 1.0f, 2},     {0.0f, 0.003f, 1.0f, 2},
        {0.0029f, 0.003f, 1.0f, 2},  {0.0014f, 0.0014f, 2.0f, 1}, {0.0015f, 0.0f, 2.0f, 2},
        {0.0029f, 0.0f, 2.0f, 2},    {0.0f, 0.0f, 1000.0f, 1},
    };
    for (const Case& c : cases) {
        const CatalogueIndex index = index_at({MapPoint{0, 0}, MapPoint{c.dx, c.dy}});
        EXPECT_EQ(cluster_map_markers(index, all_of(index), c.zoom).clusters.size(), c.markers)
            << c.dx << ", " << c.dy << " at zoom " << c.zoom;
    }
}

TEST(MapMarkerClustering, ClustersKeepTheirFirstPositionAndTakeTheFirstThatQualifies) {
    // Chained: B is near A, C near B but not A.
    CatalogueIndex chained = index_at({MapPoint{0.1f, 0.1f}, MapPoint{0.102f, 0.1f}, MapPoint{0.104f, 0.1f}});
    MapMarkers markers = cluster_map_markers(chained, all_of(chained), 1.0f);
    // B joins A, but the cluster stays at 0.1. C is measured against 0.1 and not against B, and at
    // a distance of 0.004 it starts a second cluster.
    ASSERT_EQ(markers.clusters.size(), 2u);
    EXPECT_EQ(markers.clusters[0].count, 2);
    EXPECT_EQ(markers.clusters[0].position.x, 0.1f);
    EXPECT_EQ(markers.clusters[1].count, 1);

    // C lies within reach of both A and B: it joins A, made first.
    CatalogueIndex between = index_at({MapPoint{0.1f, 0.1f}, MapPoint{0.104f, 0.1f}, MapPoint{0.102f, 0.1f}});
    markers = cluster_map_markers(between, all_of(between), 1.0f);
    ASSERT_EQ(markers.clusters.size(), 2u);
    EXPECT_EQ(markers.clusters[0].count, 2);
    EXPECT_EQ(markers.clusters[1].count, 1);
}

// Position and representative follow different rules: exit 0 comes first and fixes the position,
// but it is out of service, so exit 1 represents the cluster. All three still count.
TEST(MapMarkerClustering, RepresentativeIsTheFirstExitInService) {
    const CatalogueIndex index =
        index_at({MapPoint{0.3f, 0.3f}, MapPoint{0.301f, 0.3f}, MapPoint{0.3f, 0.301f}}, {false, true, true});
    const MapMarkers markers = cluster_map_markers(index, all_of(index), 1.0f);
    ASSERT_EQ(markers.clusters.size(), 1u);
    EXPECT_EQ(markers.clusters[0].representative, 1u);
    EXPECT_EQ(markers.clusters[0].count, 3);
    EXPECT_TRUE(markers.clusters[0].in_service);
    EXPECT_EQ(markers.clusters[0].position.x, 0.3f);
    EXPECT_EQ(markers.clusters[0].position.y, 0.3f);

    const CatalogueIndex idle = index_at({MapPoint{0.3f, 0.3f}, MapPoint{0.301f, 0.3f}}, {false, false});
    const MapMarkers none_in_service = cluster_map_markers(idle, all_of(idle), 1.0f);
    // With no exit in service, the first one of the cluster represents it.
    EXPECT_EQ(none_in_service.clusters[0].representative, 0u);
    EXPECT_FALSE(none_in_service.clusters[0].in_service);
}

TEST(MapMarkerClustering, ExitsWithoutAPositionAreCountedOffTheMap) {
    const CatalogueIndex index = index_at({std::nullopt, MapPoint{0.5f, 0.5f}, std::nullopt});
    const MapMarkers markers = cluster_map_markers(index, all_of(index), 1.0f);
    EXPECT_EQ(markers.off_map_count, 2);
    EXPECT_EQ(markers.clusters.size(), 1u);
    EXPECT_EQ(cluster_map_markers(index, {1}, 1.0f).off_map_count, 0);
    EXPECT_EQ(cluster_map_markers(index, {}, 1.0f).clusters.size(), 0u);
}

// The grid finds exactly the clusters that comparing with every earlier cluster finds.
TEST(MapMarkerClustering, AgreesWithComparingEveryCluster) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(0.0f, 0.05f);
    std::vector<std::optional<MapPoint>> points;
    for (int i = 0; i < 3000; ++i) points.push_back(MapPoint{coordinate(random), coordinate(random)});
    const CatalogueIndex index = index_at(points);
    for (const float zoom : {1.0f, 1.7f, 4.0f, 33.0f, 1e6f}) {
        // The reference uses the same division, so a point right at the limit falls on the same
        // side in both methods.
        const float t = MARKER_MERGE_DISTANCE / zoom;
        std::vector<MapPoint> firsts;
        std::vector<int> counts;
        for (const auto& p : points) {
            std::size_t c = 0;
            while (c < firsts.size() && !(std::fabs(firsts[c].x - p->x) < t && std::fabs(firsts[c].y - p->y) < t)) ++c;
            // The scan starts at the oldest cluster and stops at the first one in reach; getting
            // to the end means there is none, so the point founds a cluster whose position stays
            // fixed.
            if (c == firsts.size()) {
                firsts.push_back(*p);
                counts.push_back(0);
            }
            ++counts[c];
        }
        const MapMarkers markers = cluster_map_markers(index, all_of(index), zoom);
        ASSERT_EQ(markers.clusters.size(), firsts.size()) << zoom;
        for (std::size_t c = 0; c < firsts.size(); ++c) {
            EXPECT_EQ(markers.clusters[c].count, counts[c]) << zoom;
            EXPECT_EQ(markers.clusters[c].position.x, firsts[c].x) << zoom;
        }
    }
}

// Positions are clamped to the map, so latitude 89 with longitude -180 gives (0, 0). A pair of
// zeros or a missing half counts as no coordinates, and the texts are looked up instead; latitude
// 0 with longitude 5 is used as it is. Stockholm under Atlantis gets no position, so the city
// alone does not suffice.
TEST(ExitMapPosition, UsableCoordinatesElseTheTables) {
    using test::latitude_at;
    using test::longitude_at;
    struct Case {
        ExitFields exit;
        std::optional<MapPoint> position;
    };
    // Latitude 83 down to -56 maps to y 0 to 1; longitude 20 and latitude 10 give 200 / 360 and 73
    // / 139. The value is computed in double and narrowed once at the end, as the results are
    // compared without tolerance.
    const auto at = [](double lon, double lat) {
        return MapPoint{static_cast<float>((lon + 180.0) / 360.0), static_cast<float>((83.0 - lat) / 139.0)};
    };
    const Case cases[] = {
        {{.country_code = "nl", .city = "Amsterdam", .latitude = 10.0, .longitude = 20.0}, at(20.0, 10.0)},
        {{.country_code = "nl", .city = "Amsterdam", .latitude = 89.0, .longitude = -180.0}, MapPoint{0.0f, 0.0f}},
        {{.country_code = "nl", .city = "Amsterdam", .latitude = -80.0, .longitude = 200.0}, MapPoint{1.0f, 1.0f}},
        {{.country_code = "nl", .city = "Amsterdam", .latitude = 0.0, .longitude = 0.0}, at(4.9, 52.37)},
        {{.country_code = "nl", .city = "Amsterdam", .latitude = 0.0, .longitude = 5.0}, at(5.0, 0.0)},
        {{.country_code = "NL", .city = "The Hague", .latitude = 52.0}, at(4.31, 52.08)},
        {{.country_code = "nl", .city = "Utrecht"}, at(5.29, 52.13)},
        {{.country = "Sweden", .city = "STOCKHOLM"}, at(18.07, 59.33)},
        {{.country_code = "jm", .city = "Kingston", .latitude = 0.0, .longitude = 0.0}, std::nullopt},
        {{.country = "Atlantis", .city = "Stockholm"}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<MapPoint> position = exit_map_position(make_exit(c.exit));
        ASSERT_EQ(position.has_value(), c.position.has_value()) << c.exit.city;
        if (!position) continue;
        EXPECT_EQ(position->x, c.position->x) << c.exit.city;
        EXPECT_EQ(position->y, c.position->y) << c.exit.city;
    }
}

// Point k lies at k / 22 of the way, so neither end is in the list: the first x is 0.25 + 0.5 /
// 22, about 0.273, and route[10] is the midpoint at 11 / 22.
TEST(RoutePolyline, TwentyOnePointsBetweenTheEnds) {
    const std::vector<MapPoint> route = route_polyline(MapPoint{0.25f, 0.75f}, MapPoint{0.75f, 0.25f});
    ASSERT_EQ(route.size(), 21u);
    for (int k = 1; k <= 21; ++k) {
        const float f = static_cast<float>(k) / 22.0f;
        EXPECT_EQ(route[static_cast<std::size_t>(k - 1)].x, 0.25f + 0.5f * f);
        EXPECT_EQ(route[static_cast<std::size_t>(k - 1)].y, 0.75f + -0.5f * f);
    }
    EXPECT_NEAR(route[10].x, 0.5f, 1e-6);
}

// The relay's country may be a code or a name: se and Sweden both show as Sweden. A text that does
// not resolve is shown in capitals, with ß widened to SS, and then only coordinates can place the
// relay.
TEST(EntryLocation, NamesAndPlacesTheRelay) {
    struct Case {
        Relay relay;
        const char* location;
        std::optional<MapPoint> position;
    };
    const MapPoint stockholm{static_cast<float>((18.07 + 180.0) / 360.0), static_cast<float>((83.0 - 59.33) / 139.0)};
    const Relay with_coords = test::make_relay("nl", "Amsterdam", 10.0, 20.0);
    const Case cases[] = {
        {test::make_relay("se", "Stockholm"), "Stockholm · Sweden", stockholm},
        {test::make_relay("Sweden", "Stockholm"), "Stockholm · Sweden", stockholm},
        {test::make_relay("sverige", "Stockholm"), "Stockholm · SVERIGE", std::nullopt},
        {test::make_relay("Straße", "Nowhere"), "Nowhere · STRASSE", std::nullopt},
        {with_coords, "Amsterdam · Netherlands",
         MapPoint{static_cast<float>(200.0 / 360.0), static_cast<float>(73.0 / 139.0)}},
    };
    for (const Case& c : cases) {
        const EntryPlacement placement = entry_location_of(c.relay);
        EXPECT_EQ(placement.location, c.location);
        ASSERT_EQ(placement.position.has_value(), c.position.has_value()) << c.location;
        if (!placement.position) continue;
        EXPECT_EQ(placement.position->x, c.position->x) << c.location;
        EXPECT_EQ(placement.position->y, c.position->y) << c.location;
    }
}

}  // namespace
}  // namespace ostrel

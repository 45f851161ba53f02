/*
 * Checks the decoding of the map rings built into the program: a 4-byte ring count, then for each
 * ring a 2-byte point count and 8 bytes per point, longitude and latitude as floats.
 * parse_world_rings turns such bytes into points in map units plus index ranges, or an error;
 * decode_world_rings gives callers one shared decoded copy of the built-in data. The tests check
 * that data's shape, feed damaged copies to the parser and decode from several threads.
 */
#include "worldmap/world_rings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace ostrel {
namespace {

// Read straight from the bytes, so that the parser is checked against a number it did not produce.
std::uint32_t stored_ring_count() {
    std::uint32_t count = 0;
    std::memcpy(&count, world_rings_data().data(), sizeof count);  // little-endian hosts only
    return count;
}

TEST(WorldRings, BuiltInDataIsConsumedExactlyWithTheStoredRingCount) {
    auto decoded = parse_world_rings(world_rings_data());
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->ranges.size(), stored_ring_count());
    // The count in the data is what counts, not a number of one particular data set.
    EXPECT_GT(decoded->ranges.size(), 1000u);
    std::size_t bytes = 4;
    // A ring of 4 points takes 2 + 8 * 4 = 34 bytes; the sum must reach the data's size exactly.
    for (const auto& r : decoded->ranges) bytes += 2 + 8 * std::size_t(r.end - r.start);
    EXPECT_EQ(bytes, world_rings_data().size());
}

TEST(WorldRings, EveryBuiltInRingIsClosedInOrderAndReachesNorthOf56South) {
    const WorldRings& rings = decode_world_rings();
    std::uint32_t expected_start = 0;
    const float y_of_56_south = project_y(-56.0f);
    const float y_of_84_north = project_y(84.0f);
    for (const auto& r : rings.ranges) {
        // Ranges lie end to end, so together with the last check every point belongs to exactly
        // one ring.
        ASSERT_EQ(r.start, expected_start);
        ASSERT_GE(r.end - r.start, 4u);
        const MapPoint& first = rings.points[r.start];
        const MapPoint& last = rings.points[r.end - 1];
        EXPECT_EQ(first.x, last.x);
        EXPECT_EQ(first.y, last.y);
        float northmost = first.y;
        for (std::uint32_t i = r.start; i < r.end; ++i) {
            const MapPoint& p = rings.points[i];
            ASSERT_GE(p.x, 0.0f);
            ASSERT_LE(p.x, 1.0f);
            ASSERT_GE(p.y, y_of_84_north);  // north of 83 N the points have a negative y
            northmost = std::min(northmost, p.y);
            // No edge jumps across the world, which would draw a band over the flat map.
            if (i > r.start) {
                // Going from 179 east to 179 west would change x by 358 / 360 = 0.99.
                ASSERT_LT(std::abs(p.x - rings.points[i - 1].x), 0.5f);
            }
        }
        EXPECT_LE(northmost, y_of_56_south);
        expected_start = r.end;
    }
    EXPECT_EQ(expected_start, rings.points.size());
}

TEST(WorldRings, MalformedDataIsRefused) {
    const std::vector<std::uint8_t> whole(world_rings_data().begin(), world_rings_data().end());
    struct Case {
        const char* what;
        std::vector<std::uint8_t> data;
    };
    std::vector<std::uint8_t> trailing = whole;
    trailing.push_back(0);
    std::vector<std::uint8_t> huge_count = whole;
    huge_count[0] = huge_count[1] = huge_count[2] = huge_count[3] = 0xFF;
    std::vector<std::uint8_t> one_more_ring = whole;
    // Byte 0 is the lowest of the count. Were it 0xFF, it would wrap to 0 and claim 255 rings
    // fewer, leaving trailing bytes, which are refused as well.
    ++one_more_ring[0];
    const Case cases[] = {
        {"empty", {}},
        {"short header", {1, 0, 0}},
        {"cut inside a point", std::vector<std::uint8_t>(whole.begin(), whole.end() - 3)},
        {"cut before a ring count", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 5)},
        {"a trailing byte", trailing},
        {"a count beyond the data", huge_count},
        {"one ring more than stored", one_more_ring},
    };
    for (const Case& c : cases) EXPECT_FALSE(parse_world_rings(c.data)) << c.what;

    const std::vector<std::uint8_t> no_rings{0, 0, 0, 0};
    auto empty = parse_world_rings(no_rings);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->ranges.empty());
}

TEST(WorldRings, SmallRingIsProjectedInSinglePrecision) {
    // One ring of 2 points: (-180, 83) and (180, -56).
    std::vector<std::uint8_t> data{1, 0, 0, 0, 2, 0};
    for (float v : {-180.0f, 83.0f, 180.0f, -56.0f}) {
        std::uint8_t raw[4];
        std::memcpy(raw, &v, 4);
        data.insert(data.end(), raw, raw + 4);
    }
    auto rings = parse_world_rings(data);
    ASSERT_TRUE(rings) << rings.error();
    ASSERT_EQ(rings->points.size(), 2u);
    // Both ends of the longitude and latitude ranges must land on 0 and 1 exactly. The parser
    // accepts this ring although it is open and has only 2 points.
    EXPECT_EQ(rings->points[0].x, 0.0f);
    EXPECT_EQ(rings->points[0].y, 0.0f);
    EXPECT_EQ(rings->points[1].x, 1.0f);
    EXPECT_EQ(rings->points[1].y, 1.0f);
}

TEST(WorldRings, ConcurrentFirstUseDecodesOnce) {
    std::vector<const WorldRings*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // Each thread writes its own slot and all are joined before the slots are read, so no lock
        // is needed. One distinct address means one decoded object.
        threads.emplace_back([&seen, i] { seen[i] = &decode_world_rings(); });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<const WorldRings*>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(seen[0]->ranges.size(), stored_ring_count());
}

}  // namespace
}  // namespace ostrel

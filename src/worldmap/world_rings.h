#pragma once
// The built-in land and country outlines, decoded once per process into unit map coordinates.

#include <cstdint>
#include <span>
#include <vector>

#include "map_view/projection.h"
#include "common/result.h"

namespace ostrel {

struct RingRange {
    std::uint32_t start = 0;  // first point of the ring in WorldRings::points
    std::uint32_t end = 0;    // one past its last point
};

struct WorldRings {
    std::vector<MapPoint> points;  // projected in single precision, not clamped
    std::vector<RingRange> ranges;
};

// The embedded outline data: u32 ring count, then per ring a u16 point count and that many
// (f32 longitude, f32 latitude) pairs in degrees, all little-endian.
std::span<const std::uint8_t> world_rings_data();

// Decodes outline data of that layout. Fails when the data ends inside a ring or goes on after
// the last ring the count announces.
Result<WorldRings> parse_world_rings(std::span<const std::uint8_t> data);

// The decoded built-in outlines, made on the first call (safe from any thread) and kept for the
// life of the process. Built-in data that does not decode is a broken build: the process stops.
const WorldRings& decode_world_rings();

}  // namespace ostrel

/*
 * Decodes the outline bytes into one flat list of projected points and a list of index ranges that
 * mark the rings in it. ByteReader refuses a read that would pass the end, and parse_world_rings
 * turns that into an error; decode_world_rings parses the built-in data once and shares the
 * result.
 */
#include "worldmap/world_rings.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "common/fatal.h"

namespace ostrel {
namespace {

// Little-endian reads that fail instead of running past the end.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    template <class T>
    bool read(T& value) {
        // offset_ never passes the size, so this subtraction cannot wrap around.
        if (data_.size() - offset_ < sizeof(T)) return false;
        std::uint8_t raw[sizeof(T)];
        // Copied bytewise because a value may start at an address not aligned for T: the first
        // point's longitude lies at byte 6.
        std::memcpy(raw, data_.data() + offset_, sizeof(T));
        if constexpr (std::endian::native == std::endian::big) std::reverse(raw, raw + sizeof(T));
        std::memcpy(&value, raw, sizeof(T));
        offset_ += sizeof(T);
        return true;
    }

    std::size_t offset() const { return offset_; }
    bool at_end() const { return offset_ == data_.size(); }

private:
    std::span<const std::uint8_t> data_;
    std::size_t offset_ = 0;
};

}  // namespace

Result<WorldRings> parse_world_rings(std::span<const std::uint8_t> data) {
    ByteReader in(data);
    std::uint32_t ring_count = 0;
    if (!in.read(ring_count)) return fail(std::string("outline data too short for its ring count"));

    WorldRings rings;
    // Every ring takes at least its 2-byte count, so a count beyond that is a broken header,
    // not a reason to reserve gigabytes.
    if (ring_count > data.size() / 2) return fail(std::string("outline ring count exceeds the data"));
    rings.ranges.reserve(ring_count);
    // A point takes 8 bytes, so this is room for at least as many points as the data can hold and
    // the vector does not grow while parsing.
    rings.points.reserve(data.size() / 8);
    for (std::uint32_t ring = 0; ring < ring_count; ++ring) {
        std::uint16_t point_count = 0;
        if (!in.read(point_count)) return fail("outline data ends before ring " + std::to_string(ring));
        const auto start = static_cast<std::uint32_t>(rings.points.size());
        for (std::uint16_t i = 0; i < point_count; ++i) {
            float longitude = 0;
            float latitude = 0;
            if (!in.read(longitude) || !in.read(latitude)) {
                return fail("outline data ends inside ring " + std::to_string(ring));
            }
            rings.points.push_back({project_x(longitude), project_y(latitude)});
        }
        // Rings of 3 and 4 points give the ranges 0 to 3 and 3 to 7. A ring without points is kept
        // as an empty range, so ranges stay in step with the rings of the data.
        rings.ranges.push_back({start, static_cast<std::uint32_t>(rings.points.size())});
    }
    if (!in.at_end()) {
        return fail("outline data goes on after its last ring at byte " + std::to_string(in.offset()));
    }
    return rings;
}

const WorldRings& decode_world_rings() {
    // A function-local static is initialised exactly once, also under concurrent first calls.
    static const WorldRings rings = [] {
        auto decoded = parse_world_rings(world_rings_data());
        if (!decoded) fatal_error(("built-in world outline data is broken: " + decoded.error()).c_str());
        // The explicit move is needed: *decoded is not a plain local variable, so returning it
        // would copy both vectors.
        return std::move(*decoded);
    }();
    return rings;
}

}  // namespace ostrel

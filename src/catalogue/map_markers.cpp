/*
 * Gives exits and the entry relay positions on the map, merges exits that lie close together into
 * markers, and computes the points of the route. Clustering is greedy and follows the order of the
 * shown exits: each joins the earliest cluster near it or starts a new one. The grid only speeds
 * up that search, and it relies on clusters keeping their first position and number.
 */
#include "catalogue/map_markers.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "catalogue/exit_rows.h"
#include "catalogue/places.h"

namespace ostrel {
namespace {

// NaN becomes 0: a position is always on the map.
float clamp_unit(double v) { return static_cast<float>(std::fmin(std::fmax(v, 0.0), 1.0)); }

// Clusters indexed by grid cell, so an exit is compared only with the clusters near it.
// Cells are twice the threshold wide: every cluster within the threshold of a point lies in
// the point's cell or a neighbouring one, rounding included. The cells live in one
// open-addressed table; each cell chains its clusters in order of creation.
class ClusterGrid {
public:
    // The lower bound keeps the division in cell_of away from zero. The slot count must be a power
    // of two, because find uses size - 1 as a mask.
    explicit ClusterGrid(float threshold) : cell_(std::fmax(2.0 * threshold, 1e-9)), slots_(1024) {}

    // The first cluster (in order of creation) within the threshold on both axes, if any.
    std::optional<std::size_t> first_near(const std::vector<MarkerCluster>& clusters, MapPoint p, float t) const {
        const auto [cx, cy] = cell_of(p);
        std::uint32_t best = NONE;
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                const Slot& slot = slots_[find(cell_key(cx + dx, cy + dy))];
                // Chains run in ascending order, so the first hit is the earliest in its cell, and
                // a chain can be left once it reaches the best found so far.
                for (std::uint32_t c = slot.head; c != NONE && c < best; c = next_[c]) {
                    const MapPoint q = clusters[c].position;
                    // The comparison is strict and per axis, so the merge area is a square: with t
                    // = 0.1, a cluster 0.09 away on both axes is near.
                    if (std::fabs(q.x - p.x) < t && std::fabs(q.y - p.y) < t) {
                        best = c;
                        break;
                    }
                }
            }
        }
        if (best == NONE) return std::nullopt;
        return best;
    }

    // Adds the next cluster, at p.
    void add(MapPoint p) {
        // The number is implied by the count of earlier calls, so add must run once for each
        // cluster pushed, in the same order.
        const auto cluster = static_cast<std::uint32_t>(next_.size());
        next_.push_back(NONE);
        const auto [cx, cy] = cell_of(p);
        const std::uint64_t key = cell_key(cx, cy);
        Slot& slot = slots_[find(key)];
        if (slot.head == NONE) {
            slot = {key, cluster, cluster};
            // Growing keeps the table at most half full, so find reaches an empty slot. With 1024
            // slots, the 513th cell doubles it. The slot reference is invalid after that, hence
            // the return.
            if (++used_ * 2 > slots_.size()) grow();
            return;
        }
        next_[slot.tail] = cluster;
        slot.tail = cluster;
    }

private:
    static constexpr std::uint32_t NONE = 0xFFFFFFFFu;
    struct Slot {
        // Key 0 belongs to cell (0, 0), so an empty slot is known by its head and not by its key.
        std::uint64_t key = 0;
        std::uint32_t head = NONE;
        std::uint32_t tail = NONE;
    };

    std::pair<std::int64_t, std::int64_t> cell_of(MapPoint p) const {
        return {static_cast<std::int64_t>(std::floor(p.x / cell_)), static_cast<std::int64_t>(std::floor(p.y / cell_))};
    }
    static std::uint64_t cell_key(std::int64_t x, std::int64_t y) {
        // Each coordinate takes 32 bits. Neighbours of edge cells can be -1, which wraps to
        // 0xFFFFFFFF and stays distinct from the cells of the map.
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(y);
    }
    // The slot of the key, or the empty slot where it would go.
    std::size_t find(std::uint64_t key) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
        while (slots_[i].head != NONE && slots_[i].key != key) i = (i + 1) & mask;
        return i;
    }
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.size() * 2, Slot{});
        // Slots are placed anew because the mask has changed. The chains in next_ hold cluster
        // numbers and need no update.
        for (const Slot& slot : old) {
            if (slot.head != NONE) slots_[find(slot.key)] = slot;
        }
    }

    double cell_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> next_;
    std::size_t used_ = 0;
};

}  // namespace

std::optional<MapPoint> usable_position(const Coords& coords) {
    if (!coords.latitude || !coords.longitude) return std::nullopt;
    // Only the pair 0, 0 counts as no position; a place on the equator or the prime meridian alone
    // is kept.
    if (*coords.latitude == 0.0 && *coords.longitude == 0.0) return std::nullopt;
    return MapPoint{clamp_unit(project_x(*coords.longitude)), clamp_unit(project_y(*coords.latitude))};
}

std::optional<MapPoint> exit_map_position(const Exit& exit, std::string_view group_key) {
    if (auto position = usable_position(exit.coords)) return position;
    return map_position(group_key, exit.city);
}

std::optional<MapPoint> exit_map_position(const Exit& exit) { return exit_map_position(exit, exit_group_key(exit)); }

MapMarkers cluster_map_markers(const CatalogueIndex& index, const std::vector<std::size_t>& shown, float marker_zoom) {
    // Zooming in shrinks the threshold: at zoom 2, exits must be twice as close on the map to
    // merge.
    const float t = MARKER_MERGE_DISTANCE / marker_zoom;
    // A threshold that is NaN or not positive merges nothing (no distance is below it).
    const bool merging = t > 0.0f;
    MapMarkers markers;
    ClusterGrid grid(merging ? t : 1.0f);
    for (const std::size_t e : shown) {
        const ExitFacts& facts = index.exits[e];
        if (!facts.position) {
            ++markers.off_map_count;
            continue;
        }
        const std::optional<std::size_t> near = merging ? grid.first_near(markers.clusters, *facts.position, t)
                                                        : std::nullopt;
        if (!near) {
            // Grid and cluster list grow together here, which keeps their numbers equal.
            if (merging) grid.add(*facts.position);
            markers.clusters.push_back({*facts.position, e, 1, facts.in_service});
            continue;
        }
        MarkerCluster& cluster = markers.clusters[*near];
        ++cluster.count;
        // The first exit in service takes over as representative and later ones do not. If exits
        // 4, 7 and 9 merge and only 4 is out of service, the marker stands for 7 with a count of
        // 3.
        if (!cluster.in_service && facts.in_service) {
            cluster.representative = e;
            cluster.in_service = true;
        }
    }
    return markers;
}

std::vector<MapPoint> route_polyline(MapPoint entry, MapPoint exit) {
    std::vector<MapPoint> points;
    points.reserve(ROUTE_POINT_COUNT);
    for (int k = 1; k <= ROUTE_POINT_COUNT; ++k) {
        // Both end points are left out: with 3 points, f would be 0.25, 0.5 and 0.75.
        const float f = static_cast<float>(k) / static_cast<float>(ROUTE_POINT_COUNT + 1);
        points.push_back({entry.x + (exit.x - entry.x) * f, entry.y + (exit.y - entry.y) * f});
    }
    return points;
}

std::optional<std::size_t> find_exit(const std::vector<Exit>& exits, std::int64_t id) {
    const auto found = std::find_if(exits.begin(), exits.end(), [id](const Exit& e) { return e.id == id; });
    if (found == exits.end()) return std::nullopt;
    return static_cast<std::size_t>(found - exits.begin());
}

EntryPlacement entry_location_of(const Relay& relay) {
    // The relay's one country text is tried both as a code and as a name.
    const std::optional<std::string> code = resolve_country_code(relay.country, relay.country);
    const std::string upper = upper_case_text(relay.country);
    // An unresolved country is shown in upper case, and so is a two-letter code that the table has
    // no name for.
    const std::string display = code ? display_country_name(*code, upper) : upper;
    EntryPlacement placement;
    placement.location = relay.city + " · " + display;
    placement.position = usable_position(relay.coords);
    // The key is formed as in exit_group_key, so relays and exits look up places alike.
    if (!placement.position) placement.position = map_position(code ? *code : normalize_place_name(relay.country), relay.city);
    return placement;
}

std::string upper_case_text(std::string_view text) {
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
        .toUpper(icu::Locale::getRoot())
        .toUTF8String(out);
    return out;
}

}  // namespace ostrel

#pragma once
// Where exits and the entry relay lie on the map, how nearby exits merge into one marker,
// and the route from the entry relay to the current exit.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue_index.h"
#include "map_view/projection.h"
#include "service/records.h"

namespace ostrel {

inline constexpr float MARKER_MERGE_DISTANCE = 0.003f;
inline constexpr int ROUTE_POINT_COUNT = 21;

// Both coordinates present and not both exactly 0: their projection, clamped to the map.
std::optional<MapPoint> usable_position(const Coords& coords);

std::optional<MapPoint> exit_map_position(const Exit& exit, std::string_view group_key);
std::optional<MapPoint> exit_map_position(const Exit& exit);

struct MarkerCluster {
    MapPoint position;               // the first exit's, never moved
    std::size_t representative = 0;  // the first exit in service, else the first exit
    int count = 0;
    bool in_service = false;
};

struct MapMarkers {
    std::vector<MarkerCluster> clusters;  // in order of creation
    int off_map_count = 0;
};

// `shown` are exit indices in catalogue order; exits merge into the first cluster whose
// position lies closer than MARKER_MERGE_DISTANCE / marker_zoom on both axes.
MapMarkers cluster_map_markers(const CatalogueIndex& index, const std::vector<std::size_t>& shown, float marker_zoom);

// The points at k/22 of the way from the entry to the exit, k = 1 to 21.
std::vector<MapPoint> route_polyline(MapPoint entry, MapPoint exit);

// The index of the first exit with the id, if any.
std::optional<std::size_t> find_exit(const std::vector<Exit>& exits, std::int64_t id);

struct EntryPlacement {
    std::string location;  // city, " · ", display country
    std::optional<MapPoint> position;
};

EntryPlacement entry_location_of(const Relay& relay);

// Unicode default upper-casing.
std::string upper_case_text(std::string_view text);

}  // namespace ostrel

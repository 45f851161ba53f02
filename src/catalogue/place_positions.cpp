/*
 * Looks for the exact city first and falls back to the country's centre, by linear scans over
 * names normalised the same way.
 */
#include "catalogue/place_tables.h"
#include "catalogue/places.h"

namespace ostrel {

std::optional<MapPoint> map_position(std::string_view code, std::string_view city) {
    const std::string key = normalize_place_name(code);
    const std::string place = normalize_place_name(city);
    for (const CityPosition& row : city_position_table()) {
        if (row.code == key && row.city == place) return project_clamped(row.longitude, row.latitude);
    }
    // An unlisted city still gets a point if its code is known.
    for (const CountryCentroid& row : country_centroid_table()) {
        if (row.code == key) return project_clamped(row.longitude, row.latitude);
    }
    return std::nullopt;
}

}  // namespace ostrel

#pragma once
// The map projection shared by exits, relays and the world outline: x = (lon + 180) / 360 and
// y = (83 - lat) / 139, so the map spans 83 N (y 0) to 56 S (y 1). Not clamped.

namespace ostrel {

struct MapPoint {
    float x = 0;
    float y = 0;
};

template <class T>
constexpr T project_x(T longitude) {
    return (longitude + T(180)) / T(360);
}

template <class T>
constexpr T project_y(T latitude) {
    return (T(83) - latitude) / T(139);
}

// In double precision, then rounded to floats.
constexpr MapPoint project_lon_lat(double longitude, double latitude) {
    return {static_cast<float>(project_x(longitude)), static_cast<float>(project_y(latitude))};
}

// A position of an exit or relay: projected in double precision, each coordinate clamped to
// [0, 1], then rounded to floats.
constexpr MapPoint project_clamped(double longitude, double latitude) {
    auto clamp_unit = [](double v) { return v < 0 ? 0.0 : v > 1 ? 1.0 : v; };
    return {static_cast<float>(clamp_unit(project_x(longitude))), static_cast<float>(clamp_unit(project_y(latitude)))};
}

}  // namespace ostrel

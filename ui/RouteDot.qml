import QtQuick
import "WorldMapFormulas.js" as Geometry

// One faint dot of the route between the entry node and the current exit, centred on its point
// of the map's marks plane.
Rectangle {
    required property Item map
    // The route_points row: the point in world fractions.
    required property real world_x
    required property real world_y

    // qmllint: map is the WorldMap, typed Item to keep the files acyclic
    x: Geometry.centred(world_x * map.px_per_world_x, Geometry.ROUTE_DOT_SIZE) // qmllint disable type
    y: Geometry.centred(world_y * map.px_per_world_y, Geometry.ROUTE_DOT_SIZE) // qmllint disable type
    width: Geometry.ROUTE_DOT_SIZE
    height: Geometry.ROUTE_DOT_SIZE
    radius: Geometry.ROUTE_DOT_SIZE / 2
    color: Theme.map_route_dot
}

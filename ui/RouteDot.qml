import QtQuick
import "WorldMapFormulas.js" as Geometry

// One faint dot of the route between the entry node and the current exit, centred on its point
// of the map's marks plane.
Rectangle {
    required property Item map
    // The route_points row: x and y in world fractions.
    property var item: ({ x: 0, y: 0 })

    x: Geometry.centred(item.x * map.px_per_world_x,
                        Geometry.ROUTE_DOT_SIZE)
    y: Geometry.centred(item.y * map.px_per_world_y,
                        Geometry.ROUTE_DOT_SIZE)
    width: Geometry.ROUTE_DOT_SIZE
    height: Geometry.ROUTE_DOT_SIZE
    radius: Geometry.ROUTE_DOT_SIZE / 2
    color: Theme.map_route_dot
}

import QtQuick
import "WorldMapFormulas.js" as Geometry

// One faint dot of the route between the entry node and the current exit, centred on its point.
Rectangle {
    required property Item map
    // The route_points row: x and y in world fractions.
    property var item: ({ x: 0, y: 0 })

    x: Geometry.centred(Geometry.canvas_x(item.x, map.view_x, map.view_width, map.canvas_width),
                        Geometry.ROUTE_DOT_SIZE)
    y: Geometry.centred(Geometry.canvas_y(item.y, map.view_y, map.view_height, map.canvas_height),
                        Geometry.ROUTE_DOT_SIZE)
    width: Geometry.ROUTE_DOT_SIZE
    height: Geometry.ROUTE_DOT_SIZE
    radius: Geometry.ROUTE_DOT_SIZE / 2
    color: Theme.map_route_dot
}

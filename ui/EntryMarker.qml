import QtQuick
import "WorldMapFormulas.js" as Geometry

// A hollow circle at the entry relay, centred on its point.
Rectangle {
    required property Item map

    x: Geometry.centred(Geometry.canvas_x(map.entry_x, map.view_x, map.view_width, map.canvas_width),
                        Geometry.ENTRY_MARKER_SIZE)
    y: Geometry.centred(Geometry.canvas_y(map.entry_y, map.view_y, map.view_height, map.canvas_height),
                        Geometry.ENTRY_MARKER_SIZE)
    width: Geometry.ENTRY_MARKER_SIZE
    height: Geometry.ENTRY_MARKER_SIZE
    radius: Geometry.ENTRY_MARKER_SIZE / 2
    color: Theme.transparent
    border.width: 2
    border.color: Theme.map_entry_marker
}

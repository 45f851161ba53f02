import QtQuick
import "WorldMapFormulas.js" as Geometry

// A hollow circle at the entry relay, centred on its point of the map's marks plane.
Rectangle {
    required property Item map

    // qmllint: map is the WorldMap, typed Item to keep the files acyclic
    x: Geometry.centred(map.entry_x * map.px_per_world_x, // qmllint disable type
                        Geometry.ENTRY_MARKER_SIZE)
    y: Geometry.centred(map.entry_y * map.px_per_world_y, // qmllint disable type
                        Geometry.ENTRY_MARKER_SIZE)
    width: Geometry.ENTRY_MARKER_SIZE
    height: Geometry.ENTRY_MARKER_SIZE
    radius: Geometry.ENTRY_MARKER_SIZE / 2
    color: Theme.transparent
    border.width: 2
    border.color: Theme.map_entry_marker
}

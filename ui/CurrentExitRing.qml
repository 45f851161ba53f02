import QtQuick
import "WorldMapFormulas.js" as Geometry

// A thin circle around the node of the exit the tunnel uses, centred on the node.
Rectangle {
    x: -Geometry.CURRENT_EXIT_RING_SIZE / 2
    y: -Geometry.CURRENT_EXIT_RING_SIZE / 2
    width: Geometry.CURRENT_EXIT_RING_SIZE
    height: Geometry.CURRENT_EXIT_RING_SIZE
    radius: Geometry.CURRENT_EXIT_RING_SIZE / 2
    color: Theme.transparent
    border.width: 1
    border.color: Theme.map_current_ring
}

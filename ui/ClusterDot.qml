import QtQuick
import "WorldMapFormulas.js" as Geometry

// The white dot at the top right corner of a marker that stands for several exits.
Rectangle {
    property real marker_size: Geometry.NODE_MARKER_SIZE

    x: Geometry.cluster_dot_x(marker_size)
    y: Geometry.cluster_dot_y(marker_size)
    width: Geometry.CLUSTER_DOT_SIZE
    height: Geometry.CLUSTER_DOT_SIZE
    radius: Geometry.CLUSTER_DOT_SIZE / 2
    color: Theme.map_cluster_dot
}

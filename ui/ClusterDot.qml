import QtQuick
import Ostrel.Ui
import "WorldMapFormulas.js" as Geometry

// The white dot at the top right corner of a marker that stands for several exits. Drawn from
// the window's shared drawings, as the marker's icon is, so that the scene graph draws a map's
// dots and icons together.
RoundDot {
    property real marker_size: Geometry.NODE_MARKER_SIZE

    x: Geometry.cluster_dot_x(marker_size)
    y: Geometry.cluster_dot_y(marker_size)
    width: Geometry.CLUSTER_DOT_SIZE
    height: Geometry.CLUSTER_DOT_SIZE
    color: Theme.map_cluster_dot
}

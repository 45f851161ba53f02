import QtQuick
import Ostrel.Ui

// The white dot at the top right corner of a marker that stands for several exits, placed and
// sized by its marker (MapNodeLayerItem). Drawn from the window's shared drawings, as the
// marker's icon is, so that the scene graph draws a map's dots and icons together.
RoundDot {
    color: Theme.map_cluster_dot
}

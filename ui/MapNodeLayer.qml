import QtQuick
import Ostrel.Ui
import "WorldMapTexts.js" as Texts

// One marker on the world map: the node-kind icon of an exit or of a cluster of nearby exits,
// a ring around the current exit, an amber icon while its exit is being chosen and a dot for a
// cluster. The root is an empty point at the node's place on the map's marks plane; every part
// is centred on it.
// Hovering names the marker in the map's caption; a click chooses its exit.
// MapNodeLayerItem keeps the marker's state, switches and places its parts and wires its touch
// area, so that a marker holds almost no script objects: the map keeps thousands alive.
MapNodeLayerItem {
    id: node_layer

    // The map_nodes row (MapNodeLayerItem's properties) and world_x and world_y, which place
    // the layer on the marks plane.
    required exit_id
    required exit_id_high
    required exit_id_low
    required kind
    required count
    required title
    required subtitle
    required world_x
    required world_y
    required map

    width: 0
    height: 0

    // The four drawn parts take no input: disabled, they are left out of the search for the
    // item under the pointer, which would otherwise map every pointer event into every part of
    // every marker. Their z keeps them in the order of drawing, below the touch area, whenever
    // each is made. The layer makes each while its condition holds.

    ConditionalPart {
        objectName: "current_exit_ring"
        active: false
        CurrentExitRing {
            enabled: false
            z: 1
        }
    }

    ConditionalPart {
        objectName: "map_node_marker"
        active: false
        MapNodeMarker {
            enabled: false
            z: 2
        }
    }

    ConditionalPart {
        objectName: "pending_node_marker"
        active: false
        MapNodeMarker {
            enabled: false
            z: 3
            pending: true
        }
    }

    ConditionalPart {
        objectName: "cluster_dot"
        active: false
        ClusterDot {
            enabled: false
            z: 4
        }
    }

    // Placed, sized and given its cursor, hover and click by the layer.
    MouseArea {
        objectName: "map_node_touch"
        z: 5
        hoverEnabled: true
        Accessible.role: Accessible.Button
        // Built only while assistive technology reads the window: a re-clustered map would
        // otherwise make a thousand label texts that nobody reads.
        Accessible.name: AccessibilityState.active ? Texts.node_label(node_layer.title, node_layer.subtitle) : ""
        Accessible.onPressAction: node_layer.click()
    }
}

import QtQuick
import Ostrel.Ui
import "Conditions.js" as Conditions
import "WorldMapFormulas.js" as Geometry
import "WorldMapTexts.js" as Texts

// qmllint disable unqualified
// Qt 6.4's qmllint reports every id of this file used inside its inline components, which
// the engine resolves; it has no pragma to say so.

// One marker on the world map: the node-kind icon of an exit or of a cluster of nearby exits,
// a ring around the current exit, an amber icon while its exit is being chosen and a dot for a
// cluster. The root is an empty point at the node's place on the map's marks plane; every part
// is centred on it.
// Hovering names the marker in the map's caption; a click chooses its exit.
MapNodeLayerBase {
    id: node_layer

    required property Item map
    // The map_nodes row: exit_id (decimal text) and its upper and lower 32 bits, kind, count,
    // title, subtitle; world_x and world_y place the layer on the marks plane.
    required property string exit_id
    required property int exit_id_high
    required property int exit_id_low
    required property int kind
    required property int count
    required property string title
    required property string subtitle
    required world_x
    required world_y
    // The ids are equal when both halves are.
    // qmllint: map is the WorldMap, typed Item to keep the files acyclic
    readonly property bool is_current: exit_id_low === map.current_exit_low && // qmllint disable type
                                       exit_id_high === map.current_exit_high
    readonly property bool is_pending: exit_id_low === map.pending_exit_low && // qmllint disable type
                                       exit_id_high === map.pending_exit_high
    readonly property real marker_size: Geometry.node_marker_size(is_current, touch.containsMouse)
    // The hover state the tracker last saw; the state at creation is only recorded.
    property bool seen_hovered: false

    // Runs after the touch area's hover state changed, when the event loop turns, and only
    // when the state differs from the one last seen.
    function track_hover() {
        const hovered = touch.containsMouse
        if (hovered === seen_hovered) return
        seen_hovered = hovered
        // qmllint: map is the WorldMap, typed Item to keep the files acyclic
        if (hovered) map.hover_entered(exit_id, title, subtitle, node_layer) // qmllint disable type
        else map.hover_left(exit_id, node_layer) // qmllint disable type
    }

    function click() {
        // qmllint: map is the WorldMap, typed Item to keep the files acyclic
        if (!map.busy) map.choose_exit(exit_id) // qmllint disable type
    }

    // The plane of marks places the layer at its world position, on the map's current scale.
    width: 0
    height: 0

    Component.onCompleted: seen_hovered = touch.containsMouse

    // The four drawn parts take no input: disabled, they are left out of the search for the
    // item under the pointer, which would otherwise map every pointer event into every part of
    // every marker. Their z keeps them in the order of drawing, below the touch area, whenever
    // each is made.

    ConditionalPart {
        objectName: "current_exit_ring"
        active: Conditions.current_exit_highlight_shown(node_layer.is_current)
        CurrentExitRing {
            enabled: false
            z: 1
        }
    }

    ConditionalPart {
        objectName: "map_node_marker"
        active: Conditions.map_node_marker_shown(node_layer.is_pending)
        MapNodeMarker {
            enabled: false
            z: 2
            x: Geometry.centred(0, node_layer.marker_size)
            y: Geometry.centred(0, node_layer.marker_size)
            kind: node_layer.kind
            size: node_layer.marker_size
        }
    }

    ConditionalPart {
        objectName: "pending_node_marker"
        active: Conditions.pending_node_marker_shown(node_layer.is_pending)
        MapNodeMarker {
            enabled: false
            z: 3
            x: Geometry.centred(0, node_layer.marker_size)
            y: Geometry.centred(0, node_layer.marker_size)
            kind: node_layer.kind
            size: node_layer.marker_size
            pending: true
        }
    }

    ConditionalPart {
        objectName: "cluster_dot"
        active: Conditions.cluster_dot_shown(node_layer.count, node_layer.is_current)
        ClusterDot {
            enabled: false
            z: 4
            marker_size: node_layer.marker_size
        }
    }

    MouseArea {
        id: touch
        objectName: "map_node_touch"
        z: 5
        x: -Geometry.NODE_TOUCH_SIZE / 2
        y: -Geometry.NODE_TOUCH_SIZE / 2
        width: Geometry.NODE_TOUCH_SIZE
        height: Geometry.NODE_TOUCH_SIZE
        hoverEnabled: true
        // qmllint: map is the WorldMap, typed Item to keep the files acyclic
        cursorShape: node_layer.map.busy ? Qt.ArrowCursor : Qt.PointingHandCursor // qmllint disable type
        // qmllint: 6.4 describes Qt.callLater as a property
        onContainsMouseChanged: Qt.callLater(node_layer.track_hover) // qmllint disable type
        onClicked: node_layer.click()
        Accessible.role: Accessible.Button
        // Built only while assistive technology reads the window: a re-clustered map would
        // otherwise make a thousand label texts that nobody reads.
        Accessible.name: AccessibilityState.active ? Texts.node_label(node_layer.title, node_layer.subtitle) : ""
        Accessible.onPressAction: node_layer.click()
    }
}

import QtQuick
import Ostrel.Ui
import "Conditions.js" as Conditions
import "WorldMapFormulas.js" as Geometry
import "WorldMapTexts.js" as Texts

// qmllint disable unqualified
// Qt 6.4's qmllint reports every id of this file used inside its inline components, which
// the engine resolves; it has no pragma to say so.

// The interactive world map: the world-map image through the current view, the route, the
// entry relay and the exit markers on a canvas that pans by dragging and zooms by the wheel
// and three buttons, over a caption bar naming the hovered node. It reports every view change
// (view_changed), the view once it has settled (view_settled) and then its zoom
// (zoom_changed); its host turns them into map images and marker clusters.
Rectangle {
    id: world_map

    // Inputs, bound by the host.
    // A QImage, which QML has no type name for.
    property var map_image
    property real map_image_x: 0
    property real map_image_y: 0
    property real map_image_width: 1
    property real map_image_height: 1
    property string current_exit_id: ""
    property string pending_exit_id: ""
    property bool busy: false
    property ItemModel map_nodes: null
    property ItemModel route_points: null
    property bool entry_on_map: false
    property string entry_location: ""
    property real entry_x: 0
    property real entry_y: 0
    property int off_map_count: 0

    // The view and the hover state, read by the marks on the canvas.
    readonly property real view_x: view.view_x
    readonly property real view_y: view.view_y
    readonly property real view_width: view.view_width
    readonly property real view_height: view.view_height
    readonly property real canvas_width: view.canvas_width
    readonly property real canvas_height: view.canvas_height
    readonly property bool laid_out: view.laid_out
    readonly property bool view_dirty: view.view_dirty
    readonly property string hovered_exit_id: view.hovered_exit_id
    readonly property string hovered_title: view.hovered_title
    readonly property string hovered_subtitle: view.hovered_subtitle
    // The current and pending exit ids as their two 32-bit halves, NaN for none: the markers
    // compare these numbers with their rows' halves instead of making an id text each.
    readonly property real current_exit_high: view.exit_id_high_of(current_exit_id)
    readonly property real current_exit_low: view.exit_id_low_of(current_exit_id)
    readonly property real pending_exit_high: view.exit_id_high_of(pending_exit_id)
    readonly property real pending_exit_low: view.exit_id_low_of(pending_exit_id)
    // Canvas px per world unit across and down; the marks' plane (see WorldMapFormulas.js) is
    // placed by them. Read from the view itself, so that one view change makes one new value.
    readonly property size px_per_world: Qt.size(Geometry.px_per_world(view.view_width, view.canvas_width),
                                                 Geometry.px_per_world(view.view_height, view.canvas_height))
    readonly property real px_per_world_x: px_per_world.width
    readonly property real px_per_world_y: px_per_world.height

    signal choose_exit(string exit_id)
    signal view_changed(real x, real y, real width, real height, real pixel_width, real pixel_height)
    signal view_settled(real x, real y, real width, real height, real pixel_width, real pixel_height)
    signal zoom_changed(real zoom)

    // The marker whose touch area the pointer entered last. A large re-clustering shows a new
    // set of markers in place of the old one, so that an exit briefly has two, and the pointer
    // may enter the new marker before it leaves the old one: then only the marker entered last
    // (or any, once that one is gone) ends the hover.
    property Item hover_owner: null

    function hover_entered(exit_id, title, subtitle, marker) {
        hover_owner = marker
        view.hover_entered(exit_id, title, subtitle)
    }
    function hover_left(exit_id, marker) {
        if (hover_owner !== null && hover_owner !== marker) return
        hover_owner = null
        view.hover_left(exit_id)
    }

    color: Theme.map_panel
    clip: true

    // The start-up hook: the host's bindings and handlers are in place by now.
    Component.onCompleted: view.start()

    WorldMapView {
        id: view
        canvas_width: canvas.width
        canvas_height: canvas.height
        onView_changed: (x, y, width, height, pixel_width, pixel_height) =>
            world_map.view_changed(x, y, width, height, pixel_width, pixel_height)
        onView_settled: (x, y, width, height, pixel_width, pixel_height) =>
            world_map.view_settled(x, y, width, height, pixel_width, pixel_height)
        onZoom_changed: (zoom) => world_map.zoom_changed(zoom)
    }

    Item {
        id: canvas
        objectName: "map_canvas"
        width: world_map.width
        height: Geometry.canvas_height_of(world_map.height)
        clip: true

        MapImage {
            objectName: "map_image"
            image: world_map.map_image
            x: Geometry.canvas_x(world_map.map_image_x, world_map.view_x, world_map.view_width, canvas.width)
            y: Geometry.canvas_y(world_map.map_image_y, world_map.view_y, world_map.view_height, canvas.height)
            width: Geometry.canvas_length(world_map.map_image_width, world_map.view_width, canvas.width)
            height: Geometry.canvas_length(world_map.map_image_height, world_map.view_height, canvas.height)
            Accessible.role: Accessible.Graphic
        }

        MouseArea {
            objectName: "map_canvas_touch"
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton
            cursorShape: pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor
            onPressed: (mouse) => view.press(mouse.x, mouse.y)
            onPositionChanged: (mouse) => { if (pressed) view.drag_to(mouse.x, mouse.y) }
            onWheel: (wheel) => { wheel.accepted = view.wheel(wheel.angleDelta.y, wheel.x, wheel.y) }
        }

        // The plane of the route, the entry marker and the node markers: it moves with the view,
        // so that a pan moves it alone and leaves every mark on it in place; the search for the
        // item under the pointer looks into it only where a marker's touch area lies.
        MarksPlane {
            id: marks_plane
            objectName: "marks_plane"
            px_per_world: world_map.px_per_world
            // Markers the canvas cannot show are hidden, except while assistive technology reads
            // the window: it names every marker.
            shown_area: AccessibilityState.active ? Qt.rect(0, 0, 0, 0)
                                                  : Geometry.marks_shown_area(canvas.width, canvas.height)
            x: Geometry.plane_origin(world_map.view_x, world_map.px_per_world_x)
            y: Geometry.plane_origin(world_map.view_y, world_map.px_per_world_y)

            Repeater {
                objectName: "route_dots"
                model: world_map.route_points
                delegate: RouteDot {
                    map: world_map
                }
            }

            Loader {
                objectName: "entry_marker"
                active: Conditions.entry_marker_shown(world_map.entry_on_map)
                sourceComponent: EntryMarker {
                    map: world_map
                }
            }

            // One layer per row, made aside and shown as a whole when a change needs many.
            MapNodeLayers {
                objectName: "map_node_layers"
                model: world_map.map_nodes
                delegate: MapNodeLayer {
                    objectName: "map_node_layer"
                    map: world_map
                }
            }
        }

        MapZoomButtonBar {
            objectName: "zoom_button_bar"
            x: Geometry.zoom_bar_x(canvas.width)
            y: Geometry.ZOOM_BAR_MARGIN
            onZoom_in: view.zoom_in()
            onZoom_out: view.zoom_out()
            onFit: view.world_map_fit()
        }
    }

    MapCaptionBar {
        objectName: "map_caption_bar"
        y: canvas.height
        width: world_map.width
        hovering: Texts.hovering(world_map.hovered_exit_id)
        hovered_title: world_map.hovered_title
        hovered_subtitle: world_map.hovered_subtitle
        entry_on_map: world_map.entry_on_map
        entry_location: world_map.entry_location
        off_map_count: world_map.off_map_count
        view_width: world_map.view_width
    }
}

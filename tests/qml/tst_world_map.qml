import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import QtTest
import OstrelTest 1.0
import OstrelAccessibility 1.0
import Ostrel.Ui
import "qrc:/qt/qml/Ostrel/Ui/Formulas.js" as Formulas

// The world map in a host placed as the screens place it: a 420 px column, a 1 px divider and
// the map taking the rest, in a Loader active while the window is wide. Its inputs come from the window's
// properties and its callbacks reach the window's handlers (recorded by CallLog).
TestCase {
    id: testCase
    name: "WorldMap"
    when: windowShown

    property bool with_route: false

    function colour(c, expected, what) { verify(Qt.colorEqual(c, expected), (what || "") + ": " + c + " is not " + expected) }

    Window {
        id: stage
        width: 421 + 900
        height: 444
        visible: true
        color: "#ffffffff"

        // What lies below the map: a wheel step the map does not use arrives here.
        MouseArea {
            id: below
            property int wheels: 0
            anchors.fill: parent
            onWheel: (wheel) => { wheels += 1 }
        }

        RowLayout {
            anchors.fill: parent
            spacing: 0
            Item { Layout.preferredWidth: 420; Layout.fillHeight: true }
            Rectangle { Layout.preferredWidth: 1; Layout.fillHeight: true; color: Theme.rule }
            Loader {
                id: host
                active: false
                visible: active
                Layout.fillWidth: true
                Layout.fillHeight: true
                sourceComponent: WorldMapHost {
                    with_route: testCase.with_route
                }
            }
        }
    }

    function initTestCase() {
        stage.requestActivate()
        tryVerify(() => stage.active)
    }

    function init() {
        CallLog.reset_window()
        with_route = false
        stage.width = 421 + 900
        host.active = false
        below.wheels = 0
        CallLog.clear()
    }

    function cleanup() {
        host.active = false
        mouseMove(stage.contentItem, 5, 5)
        CallLog.reset_window()
    }

    function map() { return host.item }
    function part(name) { return findChild(host.item, name) }
    function layers() { return part("map_node_layers") }
    function node_layer(i) { return layers().itemAt(i) }
    function in_layer(i, name) { return findChild(node_layer(i), name) }
    // Where an item lies on the canvas.
    function on_canvas(item) {
        const p = item.mapToItem(part("map_canvas"), 0, 0)
        return [p.x, p.y]
    }
    function calls_of(name) { return CallLog.calls.filter(c => c.startsWith(name + "(")) }

    // Shows the map and waits until its first view has settled.
    function show_map() {
        host.active = true
        tryVerify(() => calls_of("map_zoom_changed").length === 1, 2000)
        CallLog.clear()
    }

    function test_first_view_reaches_the_window_then_settles_once() {
        host.active = true
        tryCompare(CallLog.calls, "length", 3, 2000)
        compare(CallLog.calls, [
            "request_map_image(0.0000,-0.0755,1.0000,1.1511,900.0000,400.0000)",
            "request_sharp_map_image(0.0000,-0.0755,1.0000,1.1511,900.0000,400.0000)",
            "map_zoom_changed(1)",
        ])
        wait(150)
        compare(CallLog.calls.length, 3, "nothing more while the view rests")
    }

    function test_geometry_of_the_panel() {
        show_map()
        compare([host.x, host.width, host.height], [421, 900, 444])
        const canvas = part("map_canvas")
        compare([canvas.x, canvas.y, canvas.width, canvas.height], [0, 0, 900, 400])
        const bar = part("map_caption_bar")
        compare([bar.y, bar.width, bar.height], [400, 900, 44])
        const zoom = part("zoom_button_bar")
        compare([zoom.x, zoom.y, zoom.width], [846, 10, 44])
        compare([part("zoom_in_button").y, part("zoom_out_button").y, part("fit_button").y], [0, 45, 90])
        compare(part("caption_dot_holder").mapToItem(bar, 0, 0).x, 14)
        compare([part("map_zoom_factor").mapToItem(bar, 0, 0).x, part("map_zoom_factor").width], [900 - 48, 34])
        compare(part("map_caption").mapToItem(bar, 0, 0).x, 33)
        colour(map().color, "#59000000", "panel")
        colour(bar.color, "#bf000000", "caption bar")
        colour(zoom.color, "#bf000000", "zoom bar")
        colour(zoom.border.color, "#26ffffff", "zoom bar border")
        compare(part("zoom_in_button").label, "Zoom in")
        compare(part("zoom_out_button").label, "Zoom out")
        compare(part("fit_button").label, "Fit the whole world")
        // On white: the panel lets 0xa6 through, the caption bar over it 0x2a.
        const frame = grabImage(stage.contentItem)
        fuzzyCompare(frame.red(421 + 300, 200), 0xa6, 2)
        fuzzyCompare(frame.red(421 + 300, 420), 0x2a, 2)
    }

    // The exit picker at exactly 880 px: map from x 421, 459 px wide; below that, no map and
    // no request from it.
    function test_host_follows_the_wide_layout() {
        host.active = Qt.binding(() => Formulas.wide_layout(stage.width))
        stage.width = 880
        tryVerify(() => calls_of("request_sharp_map_image").length === 1, 2000)
        compare([host.x, host.width], [421, 459])
        compare(calls_of("request_map_image")[0], "request_map_image(0.0000,-0.6285,1.0000,2.2570,459.0000,400.0000)")

        map_zoom_in()  // a zoomed map is not kept
        stage.width = 879
        tryCompare(host, "active", false)  // the window's width arrives from the platform
        verify(host.item === null)
        CallLog.clear()
        wait(150)
        compare(CallLog.calls, [])

        stage.width = 880
        tryVerify(() => calls_of("map_zoom_changed").length === 1, 2000)
        compare(calls_of("map_zoom_changed"), ["map_zoom_changed(1)"])
        compare(part("map_zoom_factor").text, "1×")
    }

    function map_zoom_in() {
        mouseClick(part("zoom_in_button"))
    }

    function test_zoom_buttons_and_their_factor_text() {
        show_map()
        const factor = part("map_zoom_factor")
        compare(factor.text, "1×")
        colour(factor.color, "#ff8a909a", "whole world")
        map_zoom_in()
        compare(factor.text, "1.6×")
        colour(factor.color, "#ffc2c6cc", "zoomed in")
        map_zoom_in()
        compare(factor.text, "2.6×")
        mouseClick(part("zoom_out_button"))
        compare(factor.text, "1.6×")
        mouseClick(part("fit_button"))
        compare(factor.text, "1×")
        compare(calls_of("request_map_image").length, 4, "every click reports the view")
        tryVerify(() => calls_of("map_zoom_changed").length === 1, 2000)
        compare(calls_of("map_zoom_changed"), ["map_zoom_changed(1)"], "one settled report for the burst")
    }

    // Dragging follows the pointer from the first move (no threshold) and stops at the edges;
    // a wheel turn zooms about the pointer; a wheel without vertical movement goes below.
    function test_drag_and_wheel() {
        show_map()
        const canvas = part("map_canvas")
        mouseWheel(canvas, 450, 200, 0, 120)
        compare(part("map_zoom_factor").text, "1.3×")
        compare(map().view_width, Math.fround(0.8))
        fuzzyCompare(map().view_x + 0.5 * map().view_width, 0.5, 1e-6)

        const x0 = map().view_x
        mousePress(canvas, 450, 200)
        mouseMove(canvas, 451, 200)
        fuzzyCompare(map().view_x, x0 - 0.8 / 900, 1e-6)
        mouseMove(canvas, 5000, 200)
        compare(map().view_x, 0, "stopped at the left edge")
        mouseRelease(canvas, 5000, 200)
        const reports = calls_of("request_map_image").length
        mouseMove(canvas, 100, 100)
        compare(calls_of("request_map_image").length, reports, "no drag without the button")

        mouseWheel(canvas, 450, 200, 120, 0)
        compare(below.wheels, 1, "a horizontal-only wheel step is left to the items below")
        compare(map().view_width, Math.fround(0.8))
        mouseWheel(canvas, 450, 200, 0, -120)
        compare(map().view_width, 1)
        compare(below.wheels, 1)
    }

    function nodes() {
        return [
            { exit_id: "9007199254740993", kind: 1, count: 3, x: 0.5, y: 0.5, title: "SWEDEN · Stockholm", subtitle: "3 sorties ici" },
            { exit_id: "-1", kind: 2, count: 1, x: 0.25, y: 0.5, title: "FRANCE · Paris", subtitle: "paris-01" },
            { exit_id: "7", kind: 0, count: 2, x: 0.75, y: 0.5, title: "JAPAN · Tokyo", subtitle: "2 sorties ici" },
        ]
    }

    function test_marker_parts_by_state() {
        CallLog.set_map_nodes(nodes())
        CallLog.set_current_exit("-1")
        show_map()
        compare(layers().count, 3)
        // A cluster that is not current: outlined 15 px icon and the dot at its corner.
        compare(on_canvas(node_layer(0)), [450, 200])
        verify(!in_layer(0, "current_exit_ring").item)
        const marker = in_layer(0, "map_node_marker")
        compare([marker.item.x, marker.item.y, marker.item.width], [-7.5, -7.5, 15])
        verify(marker.item.outlined)
        compare(marker.item.kind, 1)
        const dot = in_layer(0, "cluster_dot").item
        compare([dot.x, dot.y, dot.width, dot.height], [5.5, -10.5, 6, 6])
        // Hovered: 20 px and the dot moves with the corner; ring and touch area keep their size.
        mouseMove(part("map_canvas"), 450, 200)
        compare(marker.item.width, 20)
        compare([dot.x, dot.y], [8, -13])
        const touch = in_layer(0, "map_node_touch")
        compare([touch.x, touch.y, touch.width, touch.height], [-14, -14, 28, 28])
        // The current exit: ring 32 px, 20 px icon, no dot.
        const ring = in_layer(1, "current_exit_ring").item
        compare([ring.x, ring.width, ring.radius, ring.border.width], [-16, 32, 16, 1])
        colour(ring.border.color, "#4dffffff", "ring")
        compare(in_layer(1, "map_node_marker").item.width, 20)
        // Pending: the amber icon replaces the outlined one.
        CallLog.set_pending_exit("-1")
        verify(!in_layer(1, "map_node_marker").item)
        const pending = in_layer(1, "pending_node_marker").item
        verify(!pending.outlined)
        colour(pending.glyph_color, "#ffe3a008", "pending icon")
        compare(pending.width, 20)
        verify(in_layer(1, "current_exit_ring").item, "current and pending: ring and amber icon")
        // A current cluster shows its ring and no dot.
        CallLog.set_current_exit("7")
        verify(in_layer(2, "current_exit_ring").item)
        verify(!in_layer(2, "cluster_dot").item)
        verify(in_layer(0, "cluster_dot").item)
    }

    // Ids are told apart beyond what a script number holds (2^53 and 2^53 + 1), across the
    // halves of their 64 bits and by sign; no exit rings nothing.
    function test_current_and_pending_by_exact_id() {
        const ids = ["9007199254740992", "9007199254740993", "4294967296", "1", "-1", "-4294967296",
                     "-9223372036854775808", "9223372036854775807"]
        CallLog.set_map_nodes(ids.map((id, i) => ({ exit_id: id, kind: 1, count: 1, x: 0.1 + i * 0.1, y: 0.5,
                                                     title: "T", subtitle: id })))
        show_map()
        const ringed = () => ids.filter((id, i) => in_layer(i, "current_exit_ring").item !== null)
        const pending = () => ids.filter((id, i) => in_layer(i, "pending_node_marker").item !== null)
        for (const id of ids) {
            CallLog.set_current_exit(id)
            CallLog.set_pending_exit(id)
            compare(ringed(), [id], "current " + id)
            compare(pending(), [id], "pending " + id)
        }
        CallLog.set_current_exit("")
        CallLog.set_pending_exit("")
        compare(ringed(), [])
        compare(pending(), [])
    }

    // The label is built while assistive technology reads the window, for the markers that
    // exist when it starts and for those made while it reads.
    function test_marker_label_while_assistive_technology_reads() {
        Accessibility.set_active(false)
        CallLog.set_map_nodes(nodes())
        show_map()
        const touch = in_layer(0, "map_node_touch")
        compare(touch.Accessible.name, "")
        Accessibility.set_active(true)
        compare(Accessibility.name(touch), "SWEDEN · Stockholm 3 sorties ici")
        compare(Accessibility.role(touch), "button")
        CallLog.set_map_nodes(nodes().concat([{ exit_id: "8", kind: 1, count: 1, x: 0.6, y: 0.5,
                                                 title: "SWEDEN · Malmö", subtitle: "malmo-02" }]))
        compare(Accessibility.name(in_layer(3, "map_node_touch")), "SWEDEN · Malmö malmo-02")
        Accessibility.set_active(false)
        compare(touch.Accessible.name, "")
    }

    // A marker outside the view lies outside the canvas, cut off by its clip.
    function test_markers_follow_the_view() {
        CallLog.set_map_nodes(nodes())
        show_map()
        map_zoom_in()  // width 0.625 about the centre: x from 0.1875
        fuzzyCompare(on_canvas(node_layer(1))[0], 900 * (0.25 - 0.1875) / 0.625, 1e-3)
        map_zoom_in()
        verify(on_canvas(node_layer(1))[0] < 0)
        verify(part("map_canvas").clip)
    }

    // Before the next frame, markers whose drawing cannot reach the canvas are hidden (drawn
    // nowhere, under no pointer); one whose widest part, the current exit's 32 px ring, still
    // reaches it stays. A pan that brings one back shows it at its place. While assistive
    // technology reads the window every marker stays, so that it can name them all.
    function test_markers_beyond_the_canvas_are_hidden() {
        Accessibility.set_active(false)
        CallLog.set_map_nodes(nodes())
        show_map()
        map_zoom_in()
        map_zoom_in()  // Paris at -126 px across, Tokyo at 1026
        const m = map()
        const world_x = (canvas_x) => m.view_x + canvas_x * m.view_width / m.canvas_width
        CallLog.set_map_nodes(nodes().concat([
            { exit_id: "40", kind: 1, count: 1, x: world_x(-15.5), y: 0.5, title: "A", subtitle: "a" },
            { exit_id: "41", kind: 1, count: 1, x: world_x(-16.5), y: 0.5, title: "B", subtitle: "b" }]))
        // Hidden: parked far off the canvas (and transparent, where the renderer gains by it).
        const shown = () => [0, 1, 2, 3, 4].map(i => node_layer(i).opacity === 1 && on_canvas(node_layer(i))[0] > -100000)
        const after_a_frame = (expected) => {
            tryVerify(() => String(shown()) === String(expected), 1000)
            compare(shown(), expected)
        }
        after_a_frame([true, false, false, true, false])
        fuzzyCompare(on_canvas(node_layer(3))[0], -15.5, 1e-3)

        const canvas = part("map_canvas")
        mousePress(canvas, 100, 200)
        mouseMove(canvas, 400, 200)  // Paris to 174 px, the two beside the edge to 284.5 and 283.5
        after_a_frame([true, true, false, true, true])
        fuzzyCompare(on_canvas(node_layer(1))[0], 174, 1e-3)
        fuzzyCompare(on_canvas(node_layer(4))[0], 283.5, 1e-3)
        mouseRelease(canvas, 400, 200)

        Accessibility.set_active(true)
        after_a_frame([true, true, true, true, true])
        fuzzyCompare(on_canvas(node_layer(2))[0], 1026 + 300, 1e-3)
        Accessibility.set_active(false)
        after_a_frame([true, true, false, true, true])
    }

    // A marker takes the pointer on exactly its 28 px touch area (left and top edges in, right
    // and bottom out) wherever a zoom or a change of the rows puts it; elsewhere the canvas has it.
    function test_touch_area_follows_zoom_and_rows_data() {
        return [
            { tag: "left edge", at: [76, 200], chosen: true },
            { tag: "bottom right corner", at: [103, 213], chosen: true },
            { tag: "left of it", at: [75, 200], chosen: false },
            { tag: "right edge", at: [104, 200], chosen: false },
            { tag: "above it", at: [90, 185], chosen: false },
            { tag: "bottom edge", at: [90, 214], chosen: false },
        ]
    }
    function test_touch_area_follows_zoom_and_rows(data) {
        CallLog.set_map_nodes([{ exit_id: "21", kind: 1, count: 1, x: 0.25, y: 0.5, title: "T", subtitle: "s" }])
        show_map()
        map_zoom_in()  // the node moves to (90, 200): touch area [76, 104) x [186, 214)
        const canvas = part("map_canvas")
        mouseClick(canvas, data.at[0], data.at[1])
        compare(calls_of("choose_exit"), data.chosen ? ["choose_exit(21)"] : [])
        // The row moves to the middle, then a second one comes: each is found at its new place.
        CallLog.set_map_nodes([{ exit_id: "21", kind: 1, count: 1, x: 0.5, y: 0.5, title: "T", subtitle: "s" }])
        CallLog.clear()
        mouseClick(canvas, 90, 200)
        mouseClick(canvas, 450, 200)
        compare(calls_of("choose_exit"), ["choose_exit(21)"])
        CallLog.set_map_nodes([{ exit_id: "21", kind: 1, count: 1, x: 0.5, y: 0.5, title: "T", subtitle: "s" },
                               { exit_id: "22", kind: 1, count: 1, x: 0.75, y: 0.5, title: "U", subtitle: "u" }])
        CallLog.clear()
        mouseClick(canvas, 810, 200)
        compare(calls_of("choose_exit"), ["choose_exit(22)"])
    }

    // The dot of a cluster is drawn white at its place at the marker's corner.
    function test_cluster_dot_pixels() {
        CallLog.set_map_nodes(nodes())
        show_map()
        wait(50)
        const image = grabImage(stage.contentItem)
        const dot = in_layer(0, "cluster_dot").item
        const middle = dot.mapToItem(stage.contentItem, 3, 3)
        colour(image.pixel(Math.floor(middle.x), Math.floor(middle.y)), "#ffffffff", "dot middle")
        colour(image.pixel(Math.floor(middle.x) + 1, Math.floor(middle.y) - 1), "#ffffffff", "dot")
    }

    function test_click_chooses_the_exact_exit_unless_busy() {
        CallLog.set_map_nodes(nodes())
        show_map()
        const touch = in_layer(0, "map_node_touch")
        compare(touch.cursorShape, Qt.PointingHandCursor)
        mouseClick(part("map_canvas"), 450, 200)
        compare(CallLog.calls, ["choose_exit(9007199254740993)"])
        touch.Accessible.pressAction()
        compare(CallLog.calls.length, 2, "the accessible default action clicks")

        MainWindow.busy = true
        compare(touch.cursorShape, Qt.ArrowCursor)
        CallLog.clear()
        mouseClick(part("map_canvas"), 450, 200)
        touch.Accessible.pressAction()
        compare(calls_of("choose_exit"), [])
    }

    // A marker in the top right corner lies under the zoom buttons: the bar darkens its dot, and
    // a click on a button there zooms instead of choosing the exit, while a click beside the bar
    // chooses it. A wheel step over a marker zooms the map.
    function test_markers_lie_under_the_zoom_buttons() {
        show_map()
        const m = map()
        // The node at (847.5, 27.5): its dot's middle (856, 20) inside the bar, which starts at
        // (846, 10); its touch area reaches from 833.5 to 861.5 across.
        CallLog.set_map_nodes([{ exit_id: "31", kind: 1, count: 2, title: "T", subtitle: "2 sorties ici",
                                 x: m.view_x + 847.5 * m.view_width / m.canvas_width,
                                 y: m.view_y + 27.5 * m.view_height / m.canvas_height }])
        wait(50)
        const dot = in_layer(0, "cluster_dot").item
        const middle = dot.mapToItem(stage.contentItem, 3, 3)
        const pixel = grabImage(stage.contentItem).pixel(Math.floor(middle.x), Math.floor(middle.y))
        verify(pixel.r < 0.4 && pixel.g < 0.4 && pixel.b < 0.4, "the white dot under the bar is darkened: " + pixel)

        const canvas = part("map_canvas")
        mouseClick(canvas, 840, 35)
        compare(calls_of("choose_exit"), ["choose_exit(31)"])
        CallLog.clear()
        mouseClick(canvas, 856, 35)  // on the marker's touch area and the zoom-in button
        compare(m.view_width, Math.fround(1 / 1.6))
        compare(calls_of("choose_exit"), [])

        mouseClick(part("fit_button"))
        mouseWheel(canvas, 840, 35, 0, 120)
        compare(m.view_width, Math.fround(0.8))
        compare(below.wheels, 0)
        compare(calls_of("choose_exit"), [])
    }

    // The pointer goes from one marker straight onto an overlapping one: the caption names the
    // second; after leaving every marker it names the entry again while the texts stay.
    function test_hover_hands_over_and_the_caption_follows() {
        MainWindow.entry_on_map = true
        MainWindow.entry_location = "Stockholm · Sweden"
        CallLog.set_map_nodes([
            { exit_id: "11", x: 0.5, y: 0.5, title: "FRANCE · Paris", subtitle: "paris-01" },
            { exit_id: "12", x: 0.5 + 10 / 900, y: 0.5, title: "FRANCE · Lyon", subtitle: "lyon-01" },
        ])
        show_map()
        const canvas = part("map_canvas")
        const caption = part("map_caption")
        compare(caption.text, "Entry · Stockholm · Sweden")
        colour(caption.color, "#ff8a909a", "idle caption")

        mouseMove(canvas, 445, 200)  // over the first marker only
        tryCompare(map(), "hovered_exit_id", "11")
        compare(caption.text, "FRANCE · Paris")
        colour(caption.color, "#fff2f3f5", "hovered caption")
        compare(part("map_second_line").text, "paris-01")
        colour(part("caption_dot").item.color, "#ffffffff", "hovered dot")

        mouseMove(canvas, 458, 200)  // where both overlap, the later one on top
        tryCompare(map(), "hovered_exit_id", "12")
        wait(20)
        compare(map().hovered_exit_id, "12")
        compare(caption.text, "FRANCE · Lyon")

        mouseMove(canvas, 700, 300)
        tryCompare(map(), "hovered_exit_id", "")
        compare(map().hovered_title, "FRANCE · Lyon")
        compare(caption.text, "Entry · Stockholm · Sweden")
        compare(part("map_second_line").text, "")
        colour(part("caption_dot").item.color, "#ff8a909a", "idle dot")
    }

    // Markers along the map's top edge, far from its middle; ids from `first`.
    function edge_nodes(first, n) {
        let nodes = []
        for (let i = 0; i < n; ++i) {
            nodes.push({ exit_id: String(first + i), kind: 1, count: 1, x: 0.05 + 0.9 * i / n, y: 0.0,
                         title: "T" + (first + i), subtitle: "s" })
        }
        return nodes
    }

    // A re-clustering too large to show at once, with the pointer resting on a marker: while the
    // marker stays, the caption keeps naming it and the marker stays enlarged; once it is gone
    // (merged into a cluster elsewhere), the caption names the entry again.
    function test_hover_survives_a_large_reclustering() {
        MainWindow.entry_on_map = true
        MainWindow.entry_location = "Stockholm · Sweden"
        const hovered = { exit_id: "11", kind: 1, count: 1, x: 0.5, y: 0.5, title: "FRANCE · Paris", subtitle: "paris-01" }
        CallLog.set_map_nodes([hovered].concat(edge_nodes(1000, 100)))
        show_map()
        tryVerify(() => !layers().building && layers().count === 101, 5000)
        mouseMove(part("map_canvas"), 450, 200)
        tryCompare(map(), "hovered_exit_id", "11")

        CallLog.set_map_nodes([hovered].concat(edge_nodes(2000, 100)))
        verify(layers().building, "a change this large is built aside")
        tryVerify(() => !layers().building, 5000)
        wait(100)
        compare(map().hovered_exit_id, "11")
        compare(part("map_caption").text, "FRANCE · Paris")
        compare(node_layer(0).marker_size, 20, "the marker under the pointer stays enlarged")

        CallLog.set_map_nodes(edge_nodes(3000, 100))
        tryVerify(() => !layers().building, 5000)
        tryCompare(map(), "hovered_exit_id", "")
        compare(part("map_caption").text, "Entry · Stockholm · Sweden")
    }

    function test_off_map_count() {
        MainWindow.off_map_count = 3
        show_map()
        compare(part("map_off_map_count").text, "3 off the map")
        colour(part("map_off_map_count").color, "#ffe3a008", "off-map count")
        MainWindow.off_map_count = 0
        compare(part("map_off_map_count").text, "")
    }

    function route(n) {
        let points = []
        for (let k = 1; k <= n; ++k) points.push({ x: 0.25 + 0.5 * k / (n + 1), y: 0.5 })
        return points
    }

    // Only a host with the route draws it; both draw the entry marker while it is on the map.
    function test_route_dots_and_entry_marker() {
        CallLog.set_route_points(route(21))
        MainWindow.entry_x = 0.25
        MainWindow.entry_y = 0.5
        show_map()
        compare(part("route_dots").count, 0, "the picker's map draws no route")
        verify(!part("entry_marker").item, "no entry marker while the entry is off the map")

        host.active = false
        with_route = true
        show_map()
        compare(part("route_dots").count, 21)
        const dot = part("route_dots").itemAt(0)
        fuzzyCompare(on_canvas(dot)[0], 900 * (0.25 + 0.5 / 22) - 1.5, 1e-3)
        compare([dot.width, dot.radius], [3, 1.5])
        colour(dot.color, "#59ffffff", "route dot")

        MainWindow.entry_on_map = true
        const entry = part("entry_marker").item
        compare(on_canvas(entry).concat([entry.width, entry.border.width]), [225 - 6, 200 - 6, 12, 2])
        colour(entry.border.color, "#ffc2c6cc", "entry marker")
        map_zoom_in()
        compare(on_canvas(entry)[0], 450 + (225 - 450) * 1.6 - 6, "about the centre")
        compare(entry.width, 12, "the same size at every zoom")
        compare(dot.width, 3)
    }
}

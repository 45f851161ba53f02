import QtQuick
import QtTest
import "qrc:/qt/qml/Ostrel/Ui/WorldMapFormulas.js" as Geometry
import "qrc:/qt/qml/Ostrel/Ui/WorldMapTexts.js" as Texts

// The world map's geometry and texts as tables.
TestCase {
    name: "WorldMapRules"

    // A world point under the view: canvas px from the canvas's top left corner, unclamped.
    function test_canvas_position_data() {
        return [
            { tag: "entry in the middle of a whole-world view", w: 0.5, start: 0, size: 1, canvas: 800, at: 400 },
            { tag: "the view's left edge", w: 0.3, start: 0.3, size: 0.5, canvas: 800, at: 0 },
            { tag: "left of the view: outside the canvas", w: 0.2, start: 0.3, size: 0.5, canvas: 800, at: -160 },
            { tag: "right of the view", w: 0.9, start: 0.3, size: 0.5, canvas: 800, at: 960 },
        ]
    }
    function test_canvas_position(d) {
        compare(Geometry.canvas_x(d.w, d.start, d.size, d.canvas), d.at)
        compare(Geometry.canvas_y(d.w, d.start, d.size, d.canvas), d.at)
    }

    function test_marks_are_centred_on_their_points() {
        compare(Geometry.centred(Geometry.canvas_x(0.5, 0, 1, 800), Geometry.ENTRY_MARKER_SIZE), 394)
        compare(Geometry.centred(Geometry.canvas_x(0.3, 0.3, 0.5, 800), Geometry.ROUTE_DOT_SIZE), -1.5)
        // Halving the view doubles the distance between neighbouring route dots.
        const gap = (view_width) => Geometry.canvas_x(0.41, 0.2, view_width, 800) - Geometry.canvas_x(0.40, 0.2, view_width, 800)
        fuzzyCompare(gap(0.25), 2 * gap(0.5), 1e-9)
    }

    // On a 720 x 278 canvas the whole view is exactly the world.
    function test_map_image_rectangle() {
        compare(Geometry.canvas_x(0.25, 0, 1, 720), 180)
        compare(Geometry.canvas_y(0.25, 0, 1, 278), 69.5)
        compare(Geometry.canvas_length(0.5, 1, 720), 360)
        compare(Geometry.canvas_length(0.5, 1, 278), 139)
        compare(Geometry.canvas_length(1, 0.5, 720), 1440)
    }

    // A point on the marks' plane lands where canvas_x puts it, whatever the view.
    function test_marks_plane_data() {
        return [
            { tag: "whole world", w: 0.3, start: 0, size: 1, canvas: 900 },
            { tag: "zoomed", w: 0.3, start: 0.25, size: 0.5, canvas: 900 },
            { tag: "closest zoom at the east edge", w: 0.9999, start: 0.98, size: 0.02, canvas: 1179 },
            { tag: "taller than the world", w: 0.5, start: -0.0755, size: 1.151, canvas: 400 },
        ]
    }
    function test_marks_plane(d) {
        const scale = Geometry.px_per_world(d.size, d.canvas)
        fuzzyCompare(Geometry.plane_origin(d.start, scale) + d.w * scale, Geometry.canvas_x(d.w, d.start, d.size, d.canvas), 1e-6)
    }

    function test_bars() {
        compare(Geometry.canvas_height_of(444), 400)
        compare(Geometry.canvas_height_of(30), 0)
        compare(Geometry.zoom_bar_x(459), 405)
    }

    function test_caption_data() {
        return [
            { tag: "entry on the map", hovering: false, on_map: true, location: "Stockholm · Sweden",
              caption: "Entry · Stockholm · Sweden", dot: true },
            { tag: "entry off the map", hovering: false, on_map: false, location: "Stockholm · Sweden",
              caption: "Hover a node", dot: true },
            { tag: "no entry", hovering: false, on_map: false, location: "", caption: "Hover a node", dot: false },
            { tag: "hovering", hovering: true, on_map: true, location: "Stockholm · Sweden",
              caption: "FRANCE · Paris", dot: true },
            { tag: "hovering without entry", hovering: true, on_map: false, location: "", caption: "FRANCE · Paris", dot: true },
        ]
    }
    function test_caption(d) {
        compare(Texts.caption_text(d.hovering, "FRANCE · Paris", d.on_map, d.location), d.caption)
        compare(Texts.caption_dot_visible(d.hovering, d.location), d.dot)
        compare(Texts.second_line_text(d.hovering, "paris-01"), d.hovering ? "paris-01" : "")
    }

    function test_hovering_is_any_exit_id_text() {
        compare(Texts.hovering(""), false)
        compare(Texts.hovering("-1"), true)
        compare(Texts.hovering("0"), true)
    }

    function test_off_map_text() {
        compare(Texts.off_map_text(0), "")
        compare(Texts.off_map_text(-2), "")
        compare(Texts.off_map_text(3), "3 off the map")
    }

    function test_zoom_factor_text_data() {
        return [
            { tag: "whole world", width: 1, text: "1×" },
            { tag: "one click in", width: 0.625, text: "1.6×" },
            { tag: "two clicks in", width: 0.390625, text: "2.6×" },
            { tag: "a half rounds away from zero", width: 0.08, text: "12.5×" },
            { tag: "one wheel step in", width: Math.fround(0.8), text: "1.3×" },
            { tag: "closest", width: Math.fround(0.02), text: "50×" },
        ]
    }
    function test_zoom_factor_text(d) {
        compare(Texts.zoom_factor_text(d.width), d.text)
    }

    function test_node_label() {
        compare(Texts.node_label("SWEDEN · Stockholm", "3 sorties ici"), "SWEDEN · Stockholm 3 sorties ici")
    }
}

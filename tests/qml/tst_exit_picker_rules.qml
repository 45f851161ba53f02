import QtQuick
import QtTest
import "qrc:/qt/qml/Ostrel/Ui/ExitListScroll.js" as Scroll
import "qrc:/qt/qml/Ostrel/Ui/ExitPickerTexts.js" as Texts
import "qrc:/qt/qml/Ostrel/Ui/ExitPickerStates.js" as States

// The exit picker's rules as tables: wheel steps, the scroll strip, texts and look states.
TestCase {
    name: "ExitPickerRules"

    function test_wheel_step_data() {
        return [
            { tag: "towards the end", dy: -120, step: 1 },
            { tag: "towards the top", dy: 120, step: -1 },
            { tag: "a tiny movement still steps", dy: -0.001, step: 1 },
            { tag: "no vertical movement", dy: 0, step: 0 },
            { tag: "not a number", dy: NaN, step: 0 },
        ]
    }
    function test_wheel_step(d) {
        compare(Scroll.wheel_step(d.dy), d.step)
    }

    // o = offset, c = content height, v = visible height.
    function test_offset_after_step_data() {
        return [
            { tag: "top stays at the top", step: -1, o: 0, c: 4400, v: 440, to: 0 },
            { tag: "short content stays put", step: 1, o: 0, c: 176, v: 400, to: 0 },
            { tag: "down from between rows", step: 1, o: 50, c: 4400, v: 440, to: 88 },
            { tag: "up from between rows", step: -1, o: 50, c: 4400, v: 440, to: 44 },
            { tag: "down from a boundary", step: 1, o: 88, c: 4400, v: 440, to: 132 },
            { tag: "up from a boundary", step: -1, o: 88, c: 4400, v: 440, to: 44 },
            { tag: "end off a boundary", step: 1, o: 0, c: 480, v: 440, to: 40 },
            { tag: "at that end", step: 1, o: 40, c: 480, v: 440, to: 40 },
            { tag: "up from that end", step: -1, o: 40, c: 480, v: 440, to: 0 },
            { tag: "no step", step: 0, o: 50, c: 4400, v: 440, to: 50 },
            { tag: "deep offsets stay exact rows", step: 1, o: 4399956, c: 4400000, v: 440, to: 4399560 },
        ]
    }
    function test_offset_after_step(d) {
        compare(Scroll.offset_after_step(d.step, d.o, d.c, d.v), d.to)
    }

    // A single-precision offset that is not a whole row lands on the row boundary that a
    // float can hold.
    function test_offset_is_stored_in_single_precision() {
        const o = Scroll.offset_after_step(1, 16777216.5 - 44, 1e9, 440)
        compare(o, Math.fround(o))
    }

    // c = content height, h = strip (= visible) height.
    function test_thumb_data() {
        return [
            { tag: "10 rows in 220 px", c: 440, h: 220, max: 220, thumb: 110, travel: 110 },
            { tag: "20 rows in 440 px", c: 880, h: 440, max: 440, thumb: 220, travel: 220 },
            { tag: "thousands of rows", c: 4400000, h: 300, max: 4399700, thumb: 22, travel: 278 },
            { tag: "content fits", c: 176, h: 400, max: 0, thumb: 0, travel: 400 },
        ]
    }
    function test_thumb(d) {
        const max = Scroll.scroll_max(d.c, d.h)
        compare(max, d.max)
        const thumb = Scroll.thumb_height(max, d.c, d.h, d.h)
        compare(thumb, d.thumb)
        compare(Scroll.thumb_travel(d.h, thumb), d.travel)
    }

    function test_thumb_y() {
        compare(Scroll.thumb_y(220, 440, 220), 110)
        compare(Scroll.thumb_y(440, 440, 220), 220)
        compare(Scroll.thumb_y(100, 440, 0), 0)
    }

    // A drag of the 20-row list in 440 px (max 440, travel 220), anchored at y 10, offset 0.
    function test_drag_data() {
        return [
            { tag: "down 50 px asks for 100, lands on 88", y: 60, target: 100, to: 88 },
            { tag: "to the bottom", y: 230, target: 440, to: 440 },
            { tag: "beyond the bottom", y: 900, target: 440, to: 440 },
            { tag: "above the top", y: -40, target: 0, to: 0 },
            { tag: "half a row rounds away from zero", y: 21, target: 22, to: 44 },
            { tag: "just under half a row", y: 20.9, target: 21.8, to: 0 },
            { tag: "pointer not a number", y: NaN, target: 440, to: 440 },
        ]
    }
    function test_drag(d) {
        const target = Scroll.drag_target(440, 220, d.y, 10, 0)
        fuzzyCompare(target, d.target, 1e-9)
        compare(Scroll.snap_drag_target(target, 440), d.to)
    }

    // A scroll range off the row grid: past the last whole row a drag reaches the very end.
    function test_snap_off_the_grid_data() {
        return [
            { tag: "445 of 460", target: 445, to: 460 },
            { tag: "439 of 460", target: 439, to: 440 },
            { tag: "440 of 460", target: 440, to: 440 },
        ]
    }
    function test_snap_off_the_grid(d) {
        compare(Scroll.snap_drag_target(d.target, 460), d.to)
    }

    function test_reanchor() {
        verify(!Scroll.drag_needs_reanchor(440, 440))
        verify(!Scroll.drag_needs_reanchor(440, 440 + 1e-7))
        verify(Scroll.drag_needs_reanchor(440, 484))
        verify(Scroll.drag_needs_reanchor(440, 440 - 2e-6))
    }

    function test_counter_line_data() {
        return [
            { tag: "all shown", shown: 12, total: 12, countries: 5, text: "12 exits \u00b7 5 countries" },
            { tag: "filtered", shown: 3, total: 12, countries: 5, text: "3 / 12 exits \u00b7 5 countries" },
            { tag: "before the first list", shown: 0, total: 0, countries: 0, text: "0 exits \u00b7 0 countries" },
            { tag: "plural for one", shown: 1, total: 1, countries: 1, text: "1 exits \u00b7 1 countries" },
            { tag: "no grouping", shown: 100000, total: 100000, countries: 250, text: "100000 exits \u00b7 250 countries" },
        ]
    }
    function test_counter_line(d) {
        compare(Texts.exit_count_text(d.shown, d.total, d.countries), d.text)
    }

    function test_group_texts_data() {
        return [
            { tag: "one", count: 1, text: "1 node", name: "Sweden, 1 node" },
            { tag: "none", count: 0, text: "0 nodes", name: "Sweden, 0 nodes" },
            { tag: "twelve", count: 12, text: "12 nodes", name: "Sweden, 12 nodes" },
        ]
    }
    function test_group_texts(d) {
        compare(Texts.node_count_text(d.count), d.text)
        compare(Texts.group_header_accessible_name("Sweden", d.count), d.name)
    }

    function test_flag_code_text() {
        compare(Texts.flag_code_text("fr"), "FR")
        compare(Texts.flag_code_text("straße"), "STRASSE")
        compare(Texts.flag_code_text(""), "")
    }

    function test_badge_data() {
        return [
            { tag: "plain", current: false, pending: false, service: true, text: "", black: false },
            { tag: "pending", current: false, pending: true, service: true, text: "ACTIVATING", black: false },
            { tag: "current in service", current: true, pending: false, service: true, text: "IN SERVICE", black: true },
            { tag: "current not in service", current: true, pending: false, service: false, text: "ACTIVATING", black: false },
            { tag: "current and pending", current: true, pending: true, service: true, text: "ACTIVATING", black: false },
        ]
    }
    function test_badge(d) {
        compare(Texts.exit_badge_text(d.current, d.pending, d.service), d.text)
        compare(States.exit_badge_is_black(d.current, d.pending, d.service), d.black)
    }

    function test_empty_state_data() {
        return [
            { tag: "nothing announced", total: 0, title: "No exits available",
              message: "The service has not announced any exit nodes yet." },
            { tag: "57 filtered away", total: 57, title: "Nothing matches that filter",
              message: "Clear the filter to see all 57 exits." },
            { tag: "one, still plural", total: 1, title: "Nothing matches that filter",
              message: "Clear the filter to see all 1 exits." },
        ]
    }
    function test_empty_state(d) {
        compare(Texts.empty_state_title(d.total), d.title)
        compare(Texts.empty_state_message(d.total), d.message)
    }

    function test_exit_row_state_data() {
        return [
            { tag: "current wins over press", current: true, pressed: true, hovered: true, state: "current" },
            { tag: "pressed and hovered", current: false, pressed: true, hovered: true, state: "pressed" },
            { tag: "pressed off the row", current: false, pressed: true, hovered: false, state: "pressed" },
            { tag: "hovered", current: false, pressed: false, hovered: true, state: "hovered" },
            { tag: "plain", current: false, pressed: false, hovered: false, state: "plain" },
        ]
    }
    function test_exit_row_state(d) {
        compare(States.exit_row_state(d.current, d.pressed, d.hovered), d.state)
        compare(States.chip_state(d.current, d.pressed, d.hovered), d.state === "current" ? "selected" : d.state)
        if (!d.current) compare(States.group_header_state(d.pressed, d.hovered), d.state)
    }

    function test_exit_row_icon_state() {
        compare(States.exit_row_icon_state(true, true), "current")
        compare(States.exit_row_icon_state(false, true), "pending")
        compare(States.exit_row_icon_state(false, false), "plain")
    }

    function test_exit_panel_width_data() {
        return [
            { tag: "wide", w: 1100, panel: 420 },
            { tag: "exactly 880", w: 880, panel: 420 },
            { tag: "879", w: 879, panel: 879 },
            { tag: "narrow", w: 480, panel: 480 },
        ]
    }
    function test_exit_panel_width(d) {
        compare(States.exit_panel_width(d.w), d.panel)
    }
}

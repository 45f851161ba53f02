import QtQuick
import QtTest
import "qrc:/qt/qml/Ostrel/Ui/Formulas.js" as Formulas
import "qrc:/qt/qml/Ostrel/Ui/Conditions.js" as Conditions
import Ostrel.Ui

// The formulas and conditions of the window chrome and the shared widgets, by tables.
TestCase {
    name: "Rules"

    function test_tunnel_state_colour_data() {
        return [
            { tag: "down", state: "down", colour: "#e5484d" },
            { tag: "pending", state: "pending", colour: "#e3a008" },
            { tag: "up", state: "up", colour: "#46c08a" },
            { tag: "empty", state: "", colour: "#46c08a" },
            { tag: "capitalised", state: "Down", colour: "#46c08a" },
            { tag: "trailing blank", state: "pending ", colour: "#46c08a" },
        ]
    }
    function test_tunnel_state_colour(data) {
        verify(Qt.colorEqual(Theme.tunnel_state_colour(data.state), data.colour))
    }

    function test_lock_glyph_data() {
        return [
            { tag: "up", state: "up", glyph: "\ue72e" },
            { tag: "down", state: "down", glyph: "\ue785" },
            { tag: "pending", state: "pending", glyph: "\ue785" },
            { tag: "Up", state: "Up", glyph: "\ue785" },
            { tag: "up with blank", state: "up ", glyph: "\ue785" },
        ]
    }
    function test_lock_glyph(data) {
        compare(Formulas.tunnel_lock_glyph(data.state), data.glyph)
    }

    function test_pill_geometry_data() {
        return [
            { tag: "shown", shown: true, title: 90, width: 140, right: 268 },
            { tag: "longer title", shown: true, title: 120.5, width: 170.5, right: 298.5 },
            { tag: "hidden", shown: false, title: 90, width: 140, right: 128 },
            { tag: "empty title", shown: true, title: 0, width: 50, right: 178 },
        ]
    }
    function test_pill_geometry(data) {
        compare(Formulas.status_pill_width(data.title), data.width)
        compare(Formulas.status_pill_right(data.shown, Formulas.status_pill_width(data.title)), data.right)
    }

    function test_caption_hover_data() {
        return [
            { tag: "none", hovered: 0, expect: [false, false, false] },
            { tag: "minimise", hovered: 1, expect: [true, false, false] },
            { tag: "maximise", hovered: 2, expect: [false, true, false] },
            { tag: "close", hovered: 3, expect: [false, false, true] },
            { tag: "below", hovered: -1, expect: [false, false, false] },
            { tag: "above", hovered: 4, expect: [false, false, false] },
        ]
    }
    function test_caption_hover(data) {
        for (let n = 1; n <= 3; ++n)
            compare(Formulas.caption_button_hovered(data.hovered, n), data.expect[n - 1], "button " + n)
    }

    function test_glyph_rules() {
        compare(Formulas.maximize_glyph(false), "\ue922")
        compare(Formulas.maximize_glyph(true), "\ue923")
        compare(Formulas.notice_glyph(true), "\ue7ba")
        compare(Formulas.notice_glyph(false), "\ue946")
        compare(Formulas.account_panel_device_line(""), "This device")
        compare(Formulas.account_panel_device_line(" "), " ")
        compare(Formulas.account_panel_device_line("Keen Viper"), "Keen Viper")
    }

    function test_account_panel_x_data() {
        return [
            { tag: "preferred", width: 704, x: 294 },
            { tag: "minimum", width: 528, x: 118 },
            { tag: "wide", width: 1200, x: 790 },
            { tag: "narrower than the card", width: 400, x: -10 },
        ]
    }
    function test_account_panel_x(data) {
        compare(Formulas.account_panel_x(data.width), data.x)
    }

    function test_banner_height_data() {
        return [
            { tag: "one line", message: 15, glyph: 17, height: 44 },
            { tag: "exactly 18", message: 18, glyph: 17, height: 44 },
            { tag: "two lines", message: 30, glyph: 17, height: 56 },
            { tag: "five lines", message: 75, glyph: 17, height: 101 },
            { tag: "tall glyph", message: 10, glyph: 50, height: 50 },
        ]
    }
    function test_banner_height(data) {
        compare(Formulas.notice_banner_height(data.message, data.glyph), data.height)
    }

    function test_window_min_width_data() {
        // pill width, account button width -> least window width
        return [
            { tag: "sign-in", pill: 0, account: 0, min: 528 },
            { tag: "signed in", pill: 130.4, account: 44, min: 528 },
            { tag: "cells just fit", pill: 218, account: 44, min: 528 },
            { tag: "long title", pill: 300.2, account: 44, min: 611 },
        ]
    }
    function test_window_min_width(data) {
        compare(Formulas.window_min_width(data.pill, data.account), data.min)
    }

    function test_wide_layout_data() {
        return [
            { tag: "879", width: 879, wide: false },
            { tag: "879.5", width: 879.5, wide: false },
            { tag: "880", width: 880, wide: true },
            { tag: "1400", width: 1400, wide: true },
        ]
    }
    function test_wide_layout(data) {
        compare(Formulas.wide_layout(data.width), data.wide)
    }

    // 84 steps of 0.012 reach 1.008 (drawn once, past the right edge); the 85th returns to 0.
    function test_indicator_phase_steps() {
        let phase = 0
        let seen = [phase]
        for (let tick = 1; tick <= 85; ++tick) {
            phase = Formulas.indicator_next_phase(phase)
            seen.push(phase)
        }
        fuzzyCompare(seen[1], 0.012, 1e-7)
        fuzzyCompare(seen[2], 0.024, 1e-7)
        verify(seen[83] < 1)
        fuzzyCompare(seen[84], 1.008, 1e-5)
        compare(seen[85], 0)
        compare(seen[1], Math.fround(seen[1]), "stored as a 32-bit float")
    }

    function test_indicator_bar_x_data() {
        return [
            { tag: "start", phase: 0, x: -119 },
            { tag: "enters fully", phase: 0.35 / 1.35, x: 0 },
            { tag: "end", phase: 1, x: 340 },
            { tag: "past the end", phase: 1.008, x: 343.672 },
        ]
    }
    function test_indicator_bar_x(data) {
        fuzzyCompare(Formulas.indicator_bar_x(340, data.phase), data.x, 1e-6)
    }

    // Every condition of the UI, with the inputs that turn it on and off.
    function test_conditions_data() {
        return [
            { tag: "sign_in_screen_shown", f: "sign_in_screen_shown", yes: [[0]], no: [[1], [2], [3], [-1]] },
            { tag: "exit_picker_shown", f: "exit_picker_shown", yes: [[1]], no: [[0], [2], [3]] },
            { tag: "tunnel_screen_shown", f: "tunnel_screen_shown", yes: [[2]], no: [[0], [1], [3]] },
            { tag: "notice_banner_shown", f: "notice_banner_shown", yes: [[" "], ["x"]], no: [[""]] },
            { tag: "circuit_scrim_shown", f: "circuit_scrim_shown", yes: [[true, 1], [true, 2]], no: [[true, 0], [false, 1]] },
            { tag: "circuit_panel_shown", f: "circuit_panel_shown", yes: [[true, 1], [true, 2]], no: [[true, 0], [false, 2]] },
            { tag: "account_scrim_shown", f: "account_scrim_shown", yes: [[true]], no: [[false]] },
            { tag: "account_panel_shown", f: "account_panel_shown", yes: [[true]], no: [[false]] },
            { tag: "account_button_shown", f: "account_button_shown", yes: [[true]], no: [[false]] },
            { tag: "sign_in_indicator_shown", f: "sign_in_indicator_shown", yes: [[true]], no: [[false]] },
            { tag: "exit_picker_divider_shown", f: "exit_picker_divider_shown", yes: [[true]], no: [[false]] },
            { tag: "exit_picker_map_shown", f: "exit_picker_map_shown", yes: [[true]], no: [[false]] },
            { tag: "exit_picker_indicator_shown", f: "exit_picker_indicator_shown", yes: [[true]], no: [[false]] },
            { tag: "back_to_tunnel_button_shown", f: "back_to_tunnel_button_shown", yes: [[true]], no: [[false]] },
            { tag: "clear_filter_button_shown", f: "clear_filter_button_shown", yes: [["a"], [" "]], no: [[""]] },
            { tag: "exit_list_empty_state_shown", f: "exit_list_empty_state_shown", yes: [[0], [undefined]], no: [[1], [40]] },
            { tag: "tunnel_screen_divider_shown", f: "tunnel_screen_divider_shown", yes: [[true]], no: [[false]] },
            { tag: "tunnel_screen_map_shown", f: "tunnel_screen_map_shown", yes: [[true]], no: [[false]] },
            { tag: "tunnel_screen_indicator_shown", f: "tunnel_screen_indicator_shown", yes: [[true]], no: [[false]] },
            { tag: "activation_notice_row_shown", f: "activation_notice_row_shown", yes: [["Exit still being activated"]], no: [[""]] },
            { tag: "exit_group_header_shown", f: "exit_group_header_shown", yes: [[true]], no: [[false]] },
            { tag: "exit_row_shown", f: "exit_row_shown", yes: [[false]], no: [[true]] },
            { tag: "group_flag_image_shown", f: "group_flag_image_shown", yes: [[true]], no: [[false]] },
            { tag: "group_flag_text_shown", f: "group_flag_text_shown", yes: [[false]], no: [[true]] },
            { tag: "current_exit_dot_shown", f: "current_exit_dot_shown", yes: [[true, true]], no: [[true, false], [false, true]] },
            { tag: "upper_segment_shown", f: "upper_segment_shown", yes: [[false]], no: [[true]] },
            { tag: "lower_segment_shown", f: "lower_segment_shown", yes: [[false]], no: [[true]] },
            { tag: "residential_variant_shown", f: "residential_variant_shown", yes: [[1], [1.0000001]], no: [[0], [2], [-1], [1.1]] },
            { tag: "datacenter_variant_shown", f: "datacenter_variant_shown", yes: [[2]], no: [[0], [1], [3]] },
            { tag: "entry_marker_shown", f: "entry_marker_shown", yes: [[true]], no: [[false]] },
        ]
    }
    function test_conditions(data) {
        const condition = Conditions[data.f]
        verify(typeof condition === "function", data.f)
        for (const args of data.yes) compare(condition.apply(null, args), true, JSON.stringify(args))
        for (const args of data.no) compare(condition.apply(null, args), false, JSON.stringify(args))
    }
}

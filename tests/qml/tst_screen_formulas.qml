import QtQuick
import QtTest
import "qrc:/qt/qml/Ostrel/Ui/ScreenFormulas.js" as ScreenFormulas
import Ostrel.Ui

// The computed values of the sign-in screen, the tunnel screen and the circuit panel, by tables.
TestCase {
    name: "ScreenFormulas"

    function test_button_labels_data() {
        return [
            { tag: "idle", busy: false, sign_in: "SIGN IN", close: "CLOSE TUNNEL", enabled: true },
            { tag: "busy", busy: true, sign_in: "SIGNING IN\u2026", close: "CLOSING\u2026", enabled: false },
        ]
    }
    function test_button_labels(data) {
        compare(ScreenFormulas.sign_in_button_label(data.busy), data.sign_in)
        compare(ScreenFormulas.close_tunnel_button_label(data.busy), data.close)
        compare(ScreenFormulas.sign_in_enabled(data.busy), data.enabled)
        compare(ScreenFormulas.close_tunnel_enabled(data.busy), data.enabled)
    }

    function test_push_button_looks_data() {
        // enabled, pressed, hovered -> state; then fill, border width and label colour per variant
        return [
            { tag: "disabled wins over pressed", enabled: false, pressed: true, hovered: true, state: "disabled",
              outlined: ["#0dffffff", 0, "#8a909a"], filled: ["#0dffffff", 0, "#8a909a"] },
            { tag: "pressed wins over hovered", enabled: true, pressed: true, hovered: true, state: "pressed",
              outlined: ["#d9d9d9", 1, "#000000"], filled: ["#d9d9d9", 0, "#000000"] },
            { tag: "hovered", enabled: true, pressed: false, hovered: true, state: "hovered",
              outlined: ["#ffffff", 1, "#000000"], filled: ["#ffffff", 0, "#000000"] },
            { tag: "idle", enabled: true, pressed: false, hovered: false, state: "idle",
              outlined: ["#14ffffff", 1, "#f2f3f5"], filled: ["#ffffff", 0, "#000000"] },
        ]
    }
    function test_push_button_looks(data) {
        const state = ScreenFormulas.push_button_state(data.enabled, data.pressed, data.hovered)
        compare(state, data.state)
        for (const [filled, look] of [[false, data.outlined], [true, data.filled]]) {
            verify(Qt.colorEqual(ScreenFormulas.push_button_fill(filled, state, Theme), look[0]), "fill " + filled)
            compare(ScreenFormulas.push_button_border_width(filled, state), look[1], "border " + filled)
            verify(Qt.colorEqual(ScreenFormulas.push_button_label_colour(filled, state, Theme), look[2]),
                   "label " + filled)
        }
    }

    function test_text_button_looks_data() {
        return [
            { tag: "pressed and hovered", pressed: true, hovered: true, fill: "#33ffffff", label: "#ffffff" },
            { tag: "pressed", pressed: true, hovered: false, fill: "#33ffffff", label: "#ffffff" },
            { tag: "hovered", pressed: false, hovered: true, fill: "#1affffff", label: "#ffffff" },
            { tag: "at rest", pressed: false, hovered: false, fill: "#00000000", label: "#8a909a" },
        ]
    }
    function test_text_button_looks(data) {
        verify(Qt.colorEqual(ScreenFormulas.text_button_fill(data.pressed, data.hovered, Theme), data.fill))
        verify(Qt.colorEqual(ScreenFormulas.text_button_label_colour(data.pressed, data.hovered, Theme), data.label))
    }

    function test_headline_and_values_data() {
        return [
            { tag: "empty", value: "", headline: "UNKNOWN EXIT", shown: "\u2014" },
            { tag: "one blank", value: " ", headline: " ", shown: " " },
            { tag: "title", value: "Reykjavik \u00b7 Iceland", headline: "Reykjavik \u00b7 Iceland",
              shown: "Reykjavik \u00b7 Iceland" },
        ]
    }
    function test_headline_and_values(data) {
        compare(ScreenFormulas.tunnel_headline_text(data.value), data.headline)
        compare(ScreenFormulas.fact_row_value_text(data.value), data.shown)
        compare(ScreenFormulas.circuit_hop_value_text(data.value), data.shown)
    }

    function test_fact_value_look() {
        verify(Qt.colorEqual(ScreenFormulas.fact_row_value_colour("", "#e3a008", Theme), "#8a909a"))
        verify(Qt.colorEqual(ScreenFormulas.fact_row_value_colour(" ", "#e3a008", Theme), "#e3a008"))
        compare(ScreenFormulas.fact_row_value_weight(true), 700)
        compare(ScreenFormulas.fact_row_value_weight(false), 400)
    }

    function test_facts_width_data() {
        return [
            { tag: "879", w: 879, facts: 879 },
            { tag: "880", w: 880, facts: 420 },
            { tag: "1200", w: 1200, facts: 420 },
            { tag: "704", w: 704, facts: 704 },
            { tag: "300", w: 300, facts: 300 },
        ]
    }
    function test_facts_width(data) {
        compare(ScreenFormulas.tunnel_facts_width(data.w), data.facts)
    }

    function test_notice_row_geometry() {
        compare(ScreenFormulas.activation_notice_row_height(45, 16), 71)   // three 15 px lines
        compare(ScreenFormulas.activation_notice_row_height(0, 30), 30)     // never below the glyph
        compare(ScreenFormulas.activation_notice_text_y(71, 45), 13)
        compare(ScreenFormulas.activation_notice_text_y(101, 45), 28)       // centred when taller
    }

    function test_circuit_colours_data() {
        // state, notice -> entry/handshake dot, exit dot
        return [
            { tag: "up", state: "up", notice: "", entry: "#46c08a", exit: "#46c08a" },
            { tag: "up with notice", state: "up", notice: "x", entry: "#46c08a", exit: "#e3a008" },
            { tag: "pending", state: "pending", notice: "x", entry: "#8a909a", exit: "#e3a008" },
            { tag: "down", state: "down", notice: "", entry: "#8a909a", exit: "#8a909a" },
            { tag: "down with notice", state: "down", notice: "x", entry: "#8a909a", exit: "#e3a008" },
            { tag: "other word", state: "Up", notice: "", entry: "#8a909a", exit: "#8a909a" },
            { tag: "empty state", state: "", notice: "", entry: "#8a909a", exit: "#8a909a" },
        ]
    }
    function test_circuit_colours(data) {
        verify(Qt.colorEqual(ScreenFormulas.circuit_entry_dot_colour(data.state, Theme), data.entry))
        verify(Qt.colorEqual(ScreenFormulas.circuit_exit_dot_colour(data.notice, data.state, Theme), data.exit))
    }

    function test_circuit_label_column_width_data() {
        return [
            { tag: "all narrower", widths: [38.4, 27.1, 45.9], column: 52 },
            { tag: "exactly 52", widths: [52, 10, 0], column: 52 },
            { tag: "one wider", widths: [38.4, 27.1, 71.2], column: 72 },
            { tag: "whole pixels stay", widths: [60, 64, 12], column: 64 },
        ]
    }
    function test_circuit_label_column_width(data) {
        compare(ScreenFormulas.circuit_label_column_width(data.widths), data.column)
    }

    function test_mode_colour_data() {
        return [
            { tag: "embedded", path: "Embedded \u00b7 user-space path", colour: "#e3a008" },
            { tag: "service", path: "WireGuard service \u00b7 kernel path", colour: "#c2c6cc" },
            { tag: "other dot", path: "Embedded . user-space path", colour: "#c2c6cc" },
            { tag: "trailing blank", path: "Embedded \u00b7 user-space path ", colour: "#c2c6cc" },
            { tag: "empty", path: "", colour: "#c2c6cc" },
        ]
    }
    function test_mode_colour(data) {
        verify(Qt.colorEqual(ScreenFormulas.circuit_mode_colour(data.path, Theme), data.colour))
    }
}

import QtQuick
import QtTest
import Ostrel.Ui
import OstrelTest 1.0
import OstrelAccessibility 1.0
import "qrc:/qt/qml/Ostrel/Ui/Formulas.js" as Formulas
import "facade.js" as Facade

// The tunnel screen: its boxes in wide and narrow windows, the facts, the activation notice,
// CHANGE and CLOSE TUNNEL, and the busy band.
TestCase {
    id: testCase
    name: "TunnelScreen"
    when: windowShown
    visible: true
    width: 1200
    height: 600

    // The window's dark background, under the screen as in the main window.
    Rectangle {
        anchors.fill: parent
        color: "#000000"
    }

    Component {
        id: screen_component
        TunnelScreen {}
    }

    function init() {
        Facade.reset(MainWindow)
        CallLog.clear()
    }

    function make_screen(w, h) {
        const screen = createTemporaryObject(screen_component, testCase,
                                             { width: w, height: h, wide_layout: Formulas.wide_layout(w) })
        verify(screen !== null)
        waitForRendering(screen)
        return screen
    }

    function part(parent, name) {
        const item = findChild(parent, name)
        verify(item !== null, name)
        return item
    }

    // The rectangle of an item relative to the element that holds it (its parent, unless a
    // layout with margins lies between them).
    function compare_box(item, x, y, w, h, what, holder) {
        const at = item.mapToItem(holder === undefined ? item.parent : holder, 0, 0)
        compare([at.x, at.y, item.width, item.height], [x, y, w, h], what)
    }

    function test_wide_window_boxes() {
        const s = make_screen(1200, 600)
        const body = part(s, "tunnel_screen_body")
        compare_box(body, 0, 0, 420, 544, "body", s)
        compare_box(part(s, "header_bar"), 0, 0, 420, 44, "header_bar", body)
        compare_box(part(s, "headline"), 18, 0, 282, 44, "headline", part(s, "header_bar"))
        compare_box(part(s, "change_button"), 310, 0, 110, 44, "change_button", part(s, "header_bar"))
        compare_box(part(s, "header_rule"), 0, 44, 420, 1, "header_rule", body)
        compare_box(part(s, "facts_area"), 0, 45, 420, 499, "facts_area", body)
        const rows = ["account_row", "device_row", "address_row", "entry_row", "exit_row", "received_row",
                      "sent_row", "handshake_row"]
        const clip = part(s, "facts_clip")
        for (let k = 0; k < rows.length; ++k) compare_box(part(s, rows[k]), 0, 44 * k, 420, 44, rows[k], clip)
        compare_box(part(s, "facts_filler"), 0, 352, 420, 147, "facts_filler", clip)
        compare_box(part(s, "tunnel_screen_divider_part"), 420, 0, 1, 544, "divider", s)
        compare_box(part(s, "tunnel_screen_map_part"), 421, 0, 779, 544, "map place", s)
        verify(part(s, "tunnel_map_host") !== null)
        compare_box(part(s, "footer"), 0, 544, 1200, 56, "footer", s)
        compare_box(part(s, "footer_rule"), 0, 0, 1200, 1, "footer_rule")
        compare_box(part(s, "footer_spacer"), 18, 6, 994, 44, "footer_spacer", part(s, "footer"))
        compare_box(part(s, "close_tunnel_button"), 1022, 6, 160, 44, "close_tunnel_button", part(s, "footer"))
        verify(!part(s, "tunnel_screen_indicator_part").active)
    }

    function test_busy_band_takes_four_pixels_from_the_content() {
        const s = make_screen(1200, 600)
        MainWindow.busy = true
        const band = part(s, "tunnel_screen_indicator_part")
        verify(band.active && band.item !== null)
        tryCompare(part(s, "content_row"), "height", 540)
        compare_box(band, 0, 540, 1200, 4, "indicator", s)
        compare(part(s, "tunnel_screen_divider_part").height, 540)
        compare(part(s, "tunnel_screen_map_part").height, 540)
        compare(part(s, "footer").y, 544)
        MainWindow.busy = false
        verify(!band.active)
        tryCompare(part(s, "content_row"), "height", 544)
    }

    function test_narrow_and_wide_at_the_threshold_data() {
        return [
            { tag: "879", w: 879, facts: 879, wide: false },
            { tag: "880", w: 880, facts: 420, wide: true },
        ]
    }
    function test_narrow_and_wide_at_the_threshold(data) {
        const s = make_screen(data.w, 600)
        compare(part(s, "tunnel_screen_body").width, data.facts)
        compare(part(s, "tunnel_screen_divider_part").active, data.wide)
        compare(part(s, "tunnel_screen_map_part").active, data.wide)
        if (data.wide) {
            compare(part(s, "tunnel_screen_divider_part").x, 420)
            compare(part(s, "tunnel_screen_map_part").x, 421)
        }
    }

    function test_narrow_window_boxes() {
        const s = make_screen(704, 572)
        compare(part(s, "tunnel_screen_body").width, 704)
        compare_box(part(s, "headline"), 18, 0, 566, 44, "headline", part(s, "header_bar"))
        compare(part(s, "change_button").mapToItem(part(s, "header_bar"), 0, 0).x, 594)
        compare(part(s, "close_tunnel_button").mapToItem(part(s, "footer"), 0, 0).x, 526)
    }

    function test_facts_show_the_facade_live() {
        const s = make_screen(1200, 600)
        const value = (row) => part(part(s, row), "fact_value")
        const rows = [["account_row", "ACCOUNT", "account_status"], ["device_row", "DEVICE", "device_name"],
                      ["address_row", "ADDRESS", "tunnel_address"], ["entry_row", "ENTRY", "entry_location"],
                      ["exit_row", "EXIT", "current_exit_title"], ["received_row", "RECEIVED", "bytes_received"],
                      ["sent_row", "SENT", "bytes_sent"], ["handshake_row", "HANDSHAKE", "handshake_text"]]
        for (const [row, label, property] of rows) {
            compare(part(part(s, row), "fact_label").text, label)
            compare(value(row).text, "\u2014", row)
            verify(Qt.colorEqual(value(row).color, "#8a909a"), row)
            compare(value(row).font.weight, row === "exit_row" ? Font.Bold : Font.Normal, row)
            MainWindow[property] = "v " + property
            compare(value(row).text, "v " + property, row)
            verify(Qt.colorEqual(value(row).color, "#f2f3f5"), row)
        }
        compare(part(s, "headline").text, "v current_exit_title")
        MainWindow.current_exit_title = ""
        compare(part(s, "headline").text, "UNKNOWN EXIT")
        MainWindow.current_exit_title = " "
        compare(part(s, "headline").text, " ")
    }

    function test_activation_notice_row_sits_after_the_facts() {
        const s = make_screen(1200, 600)
        const notice = part(s, "activation_notice_part")
        verify(!notice.active)
        compare(part(s, "facts_filler").y, 352)

        MainWindow.activation_notice = "Exit still being activated; traffic is leaving by the entry node for now."
        verify(notice.active && notice.item !== null)
        tryCompare(notice, "y", 352)
        const row = notice.item
        const text = part(row, "notice_row_text")
        const glyph = part(row, "notice_row_glyph")
        compare(notice.y, 352)
        compare(notice.width, 420)
        compare(notice.height, text.height + 26)
        tryCompare(part(s, "facts_filler"), "y", 352 + notice.height)
        compare(text.mapToItem(row, 0, 0).x, 44)
        compare(text.mapToItem(row, 0, 0).y, 13)
        compare(glyph.width, 16)
        compare(glyph.mapToItem(row, 0, 0).x, 18)
        compare(glyph.height, row.height)
        compare(glyph.text, "\ue7ba")
        verify(Qt.colorEqual(text.color, "#e3a008") && Qt.colorEqual(glyph.color, "#e3a008"))
        verify(Qt.colorEqual(row.color, "#99000000"))

        // A narrower column wraps the notice into more lines; a new text is shown in place.
        const lines = text.lineCount
        s.wide_layout = false
        s.width = 200
        tryVerify(() => text.lineCount > lines)
        tryCompare(notice, "height", text.height + 26)
        MainWindow.activation_notice = "Short."
        compare(notice.item, row)
        compare(text.text, "Short.")

        MainWindow.activation_notice = ""
        verify(!notice.active)
        tryCompare(part(s, "facts_filler"), "y", 352)
    }

    function test_close_tunnel_and_change_data() {
        return [
            { tag: "idle", busy: false, label: "CLOSE TUNNEL", calls: ["close_tunnel", "close_tunnel", "change_exit",
                                                                       "change_exit"] },
            // While busy CLOSE TUNNEL refuses clicks and its action; CHANGE still acts.
            { tag: "busy", busy: true, label: "CLOSING\u2026", calls: ["change_exit", "change_exit"] },
        ]
    }
    function test_close_tunnel_and_change(data) {
        const s = make_screen(1200, 600)
        MainWindow.busy = data.busy
        const close = part(s, "close_tunnel_button")
        const change = part(s, "change_button")
        compare(close.text, data.label)
        compare(part(close, "push_button_label").text, data.label)
        const close_touch = part(close, "push_button_touch")
        const change_touch = part(change, "text_button_touch")
        compare([Accessibility.role(close_touch), Accessibility.name(close_touch)], ["button", data.label])
        compare([Accessibility.role(change_touch), Accessibility.name(change_touch)], ["button", "CHANGE"])
        mouseClick(close)
        verify(Accessibility.press(close_touch))
        mouseClick(change)
        verify(Accessibility.press(change_touch))
        compare(CallLog.screen_calls(), data.calls)
        compare(part(change, "text_button_label").text, "CHANGE")
    }

    // A corner pixel of the button, outside its label, over the black background.
    function test_close_tunnel_button_pixels_data() {
        return [
            { tag: "enabled", busy: false, pressed: false, fill: "#ffffff" },
            { tag: "pressed", busy: false, pressed: true, fill: "#d9d9d9" },
            { tag: "disabled: white at alpha 0x0d", busy: true, pressed: false, fill: "#0d0d0d" },
            { tag: "disabled wins over pressed", busy: true, pressed: true, fill: "#0d0d0d" },
        ]
    }
    function test_close_tunnel_button_pixels(data) {
        const s = make_screen(1200, 600)
        MainWindow.busy = data.busy
        const close = part(s, "close_tunnel_button")
        if (data.pressed) mousePress(close, 80, 30)
        waitForRendering(close)
        const image = grabImage(s)  // the whole screen: a nested item grabs empty here
        if (data.pressed) mouseRelease(close, 80, 30)
        const corner = close.mapToItem(s, 3, 3)
        verify(Qt.colorEqual(image.pixel(corner.x, corner.y), data.fill), String(image.pixel(corner.x, corner.y)))
        compare(CallLog.screen_calls(), data.pressed && !data.busy ? ["close_tunnel"] : [])
    }
}

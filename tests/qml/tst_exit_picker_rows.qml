import QtQuick
import QtTest
import Ostrel.Ui
import OstrelTest 1.0

// The exit list's exit rows: looks in each state, geometry, elision, hover and press, busy,
// and exact ids on their way to the handler.
ExitPickerTestCase {
    id: testCase
    name: "ExitPickerRows"

    function looks_of(r) {
        return [r.color, findChild(r, "exit_title").color, findChild(r, "exit_subtitle").color,
                findChild(r, "exit_kind_badge").glyph_color, findChild(r, "exit_badge").text,
                findChild(r, "exit_badge").color]
    }

    function test_exit_row_states_data() {
        return [
            { tag: "plain", current: "", pending: "", service: true,
              looks: ["#00000000", "#ffc2c6cc", "#ff8a909a", "#ff46c08a", "", null] },
            { tag: "pending", current: "", pending: "7", service: true,
              looks: ["#00000000", "#ffc2c6cc", "#ff8a909a", "#ffe3a008", "ACTIVATING", "#ffe3a008"] },
            { tag: "current in service", current: "7", pending: "", service: true,
              looks: ["#ffffffff", "#ff000000", "#99000000", "#ff000000", "IN SERVICE", "#ff000000"] },
            { tag: "current not in service", current: "7", pending: "", service: false,
              looks: ["#ffffffff", "#ff000000", "#99000000", "#ff000000", "ACTIVATING", "#ffe3a008"] },
            { tag: "current and pending", current: "7", pending: "7", service: true,
              looks: ["#ffffffff", "#ff000000", "#99000000", "#ff000000", "ACTIVATING", "#ffe3a008"] },
        ]
    }
    function test_exit_row_states(d) {
        CallLog.set_exit_rows([exit("7", "Stockholm", "se-sto-wg-001", { in_service: d.service })])
        CallLog.set_current_exit(d.current)
        CallLog.set_pending_exit(d.pending)
        waitForRendering(page())
        const r = exit_at(0)
        const looks = looks_of(r)
        for (let i = 0; i < 6; ++i) if (i !== 4 && d.looks[i] !== null) colour(looks[i], d.looks[i], d.tag + " " + i)
        compare(looks[4], d.looks[4])
        compare(findChild(r, "exit_badge").width, d.looks[4] === "" ? 0 : 108)
        compare(findChild(r, "exit_title").font.weight, d.current !== "" ? Font.Bold : Font.Normal)
        colour(findChild(r, "exit_kind_badge").cutout_color, d.current !== "" ? "#ffffffff" : "#ff0b0d0f", "cutout")
    }

    function test_exit_row_geometry() {
        CallLog.set_exit_rows([exit("7", "Stockholm", "se-sto-wg-001")])
        waitForRendering(page())
        const r = exit_at(0)
        const badge = findChild(r, "exit_kind_badge")
        compare([scene_x(badge) - scene_x(r), badge.y + badge.parent.y, badge.size], [36, 14.5, 15])
        compare(scene_x(findChild(r, "exit_title")) - scene_x(r), 36 + 16 + 12)
        // No badge: the subtitle ends 26 px (spacing 12 and padding 14) from the right edge.
        const subtitle = findChild(r, "exit_subtitle")
        compare(Math.round(scene_x(subtitle) + subtitle.width), 420 - 26)
        compare(findChild(exit_at(0), "exit_touch").Accessible.name, "Stockholm se-sto-wg-001")
        colour(findChild(r, "exit_rule").color, "#14ffffff", "rule")
        compare([findChild(r, "exit_rule").y, findChild(r, "exit_rule").height], [43, 1])
    }

    // A long name never takes more than 42 % of the row; both texts are elided at the end.
    function test_long_texts_are_elided() {
        const long_name = "a-very-long-exit-node-name-that-goes-on-and-on-and-on"
        CallLog.set_exit_rows([exit("7", "A city with a remarkably long name indeed", long_name)])
        stage.width = 300
        waitForRendering(page())
        const subtitle = findChild(exit_at(0), "exit_subtitle")
        verify(subtitle.width <= 300 * 0.42)
        verify(subtitle.truncated)
        verify(findChild(exit_at(0), "exit_title").truncated)
    }

    function test_exit_row_hover_and_press() {
        CallLog.set_exit_rows([exit("7", "Stockholm", "a"), exit("8", "Malmö", "b")])
        CallLog.set_current_exit("7")
        waitForRendering(page())
        const current = exit_at(0)
        mouseMove(findChild(current, "exit_touch"), 100, 20)
        colour(current.color, "#ffffffff", "current ignores hover")
        colour(findChild(current, "exit_title").color, "#ff000000", "current title")
        const other = exit_at(1)
        const touch = findChild(other, "exit_touch")
        mouseMove(touch, 100, 20)
        colour(other.color, "#1affffff", "hovered")
        colour(findChild(other, "exit_title").color, "#ffffffff", "hovered title")
        compare(touch.cursorShape, Qt.PointingHandCursor)
        mousePress(touch, 100, 20)
        colour(other.color, "#33ffffff", "pressed")
        mouseRelease(touch, 100, 20)
        compare(CallLog.screen_calls(), ["choose_exit(8)"])
    }

    // While busy a click and the accessible action do nothing, the cursor is the arrow, and
    // hover still shows.
    function test_busy_rows_refuse() {
        CallLog.set_exit_rows([exit("8", "Malmö", "b")])
        MainWindow.busy = true
        waitForRendering(page())
        const r = exit_at(0)
        const touch = findChild(r, "exit_touch")
        compare(touch.cursorShape, Qt.ArrowCursor)
        mouseClick(touch, 100, 20)
        touch.Accessible.pressAction()
        compare(CallLog.screen_calls(), [])
        mouseMove(touch, 120, 20)
        colour(r.color, "#1affffff", "hover while busy")
    }

    // Ids above 2^31 and 2^53 go from the row, by click and by the accessible action, to the
    // handler unchanged; -1 is an id like any other.
    function test_large_ids_reach_the_handler() {
        CallLog.set_exit_rows([exit("2147483649", "A", "a"), exit("9007199254740993", "B", "b"), exit("-1", "C", "c"),
                               exit("9223372036854775807", "D", "d")])
        waitForRendering(page())
        mouseClick(findChild(exit_at(0), "exit_touch"), 100, 20)
        mouseClick(findChild(exit_at(1), "exit_touch"), 100, 20)
        findChild(exit_at(2), "exit_touch").Accessible.pressAction()
        findChild(exit_at(3), "exit_touch").Accessible.pressAction()
        compare(CallLog.screen_calls(), ["choose_exit(2147483649)", "choose_exit(9007199254740993)", "choose_exit(-1)",
                                "choose_exit(9223372036854775807)"])
        // The row of 2^53 + 1 is current, not the one of 2^53 that a number would round to.
        CallLog.set_exit_rows([exit("9007199254740992", "A", "a"), exit("9007199254740993", "B", "b")])
        CallLog.set_current_exit("9007199254740993")
        compare([exit_at(0).is_current, exit_at(1).is_current], [false, true])
        // No exit current: no row is, -1 included.
        CallLog.set_exit_rows([exit("-1", "C", "c")])
        CallLog.set_current_exit("")
        verify(!exit_at(0).is_current)
    }
}

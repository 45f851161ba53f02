import QtQuick
import QtTest
import Ostrel.Ui
import OstrelTest 1.0

// The exit picker's filter bar: its layout, the way back, typing, clearing and the link with
// the facade's filter text.
ExitPickerTestCase {
    id: testCase
    name: "ExitPickerFilter"

    function test_filter_bar_layout() {
        waitForRendering(page())
        const field = part("filter_field")
        compare([scene_y(part("filter_bar")), part("filter_bar").height], [0, 44])
        compare([scene_y(part("filter_separator")), part("filter_separator").height], [44, 1])
        compare([scene_y(part("kind_chip_bar")), part("kind_chip_bar").height], [45, 44])
        compare([scene_y(part("list_area")), part("list_area").height], [89, 600 - 56 - 89])
        compare([scene_x(field), field.width], [0, 420])
        compare(field.placeholder, "Filter by country or city")
        verify(field.frameless)
        colour(part("filter_bar").color, "#bf000000", "filter bar")

        MainWindow.can_return_to_tunnel = true
        waitForRendering(page())
        compare([scene_x(field), field.width], [44, 376])
        const back = part("back_to_tunnel_button")
        compare([back.label, back.glyph, back.glyph_size, back.icon_font], ["Back to the tunnel", "\ue72b", 14, true])
        MainWindow.busy = true  // the way back does not look at busy
        mouseClick(back)
        compare(CallLog.screen_calls(), ["back_to_tunnel"])
    }

    // Each keystroke stores the whole text in search_text before search_edited runs with it;
    // the first character brings the Clear button, the last one deleted takes it away.
    function test_typing_edits_the_filter() {
        let seen = []
        const watch = (call) => seen.push(call + "=" + MainWindow.search_text)
        CallLog.screen_called.connect(watch)
        mouseClick(part("filter_field"))
        keyClick("s")
        keyClick("e")
        waitForRendering(page())
        compare(seen, ["search_edited(s)=s", "search_edited(se)=se"])
        const clear = part("clear_filter_button")
        verify(clear !== null)
        compare([scene_x(clear), clear.width], [376, 44])
        compare(part("filter_field").width, 376)
        compare([clear.label, clear.glyph, clear.glyph_size], ["Clear the filter", "\ue711", 14])
        keyClick(Qt.Key_Backspace)
        keyClick(Qt.Key_Backspace)
        compare(part("clear_filter_part").item, null)
        compare(seen.length, 4)
        compare(seen[3], "search_edited()=")
        CallLog.screen_called.disconnect(watch)
    }

    // Clear: the field is emptied first (and search_text with it), then search_edited("")
    // runs exactly once; the button goes.
    function test_clear_order() {
        mouseClick(part("filter_field"))
        keyClick("f")
        keyClick("r")
        CallLog.clear()
        let seen = []
        const watch = (call) => seen.push([call, MainWindow.search_text, part("filter_field").text])
        CallLog.screen_called.connect(watch)
        mouseClick(part("clear_filter_button"))
        CallLog.screen_called.disconnect(watch)
        compare(seen, [["search_edited()", "", ""]])
        compare(MainWindow.search_text, "")
        verify(findChild(part("filter_field"), "placeholder_text").visible)
        compare(part("clear_filter_part").item, null)
    }

    // The facade's filter text wins when the page is made, and the logic emptying it (sign-out)
    // empties the field.
    function test_filter_text_link() {
        MainWindow.search_text = "par"
        page_host.active = false
        page_host.active = true
        compare(part("filter_field").text, "par")
        verify(part("clear_filter_button") !== null)
        compare(CallLog.screen_calls(), [])
        MainWindow.search_text = ""
        compare(part("filter_field").text, "")
        compare(part("clear_filter_part").item, null)
    }
}

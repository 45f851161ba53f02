import QtQuick
import QtTest
import Ostrel.Ui
import OstrelTest 1.0

// The exit list's empty state: its texts and looks, and wrapping in a narrow window.
ExitPickerTestCase {
    id: testCase
    name: "ExitPickerEmptyState"

    function test_empty_state_data() {
        return [
            { tag: "nothing announced", total: 0, title: "No exits available",
              message: "The service has not announced any exit nodes yet." },
            { tag: "filtered away", total: 57, title: "Nothing matches that filter",
              message: "Clear the filter to see all 57 exits." },
        ]
    }
    function test_empty_state(d) {
        MainWindow.total_count = d.total
        MainWindow.matching_count = 4
        const title = part("empty_state_title")
        const message = part("empty_state_message")
        compare([title.text, message.text], [d.title, d.message])
        compare([title.font.pixelSize, message.font.pixelSize], [15, 13])
        colour(title.color, "#ffc2c6cc", "title")
        colour(message.color, "#ff8a909a", "message")
        compare(part("scroll_strip_part").item, null)
        compare(findChild(chip("all"), "chip_count").text, "4")
        CallLog.set_exit_rows(exits(1))
        tryCompare(part("empty_state_part"), "item", null)
    }

    function test_empty_state_wraps_in_a_narrow_window() {
        stage.width = 200
        MainWindow.total_count = 12345
        waitForRendering(page())
        const message = part("empty_state_message")
        verify(message.lineCount > 1)
        compare(part("empty_state_title").lineCount, 1)
        compare(message.width, 200)
    }
}

import QtQuick
import QtTest
import Ostrel.Ui
import OstrelTest 1.0

// The exit picker's layout: the column, the divider and the map host, the busy bar, the counter
// line, and the pixels where the colour is fixed.
ExitPickerTestCase {
    id: testCase
    name: "ExitPickerLayout"

    function test_layout_data() {
        return [
            { tag: "880 wide", width: 880, column: 420, divider: true },
            { tag: "879 wide", width: 879, column: 879, divider: false },
            { tag: "1100 wide", width: 1100, column: 420, divider: true },
        ]
    }
    function test_layout(d) {
        stage.width = d.width
        waitForRendering(page())
        compare(body().width, d.column)
        compare(part("exit_picker_divider") !== null, d.divider)
        compare(part("exit_picker_map_host") !== null, d.divider)
        if (d.divider) {
            compare([scene_x(part("exit_picker_divider")), part("exit_picker_divider").width], [420, 1])
            compare([scene_x(part("exit_picker_map_host")), part("exit_picker_map_host").width], [421, d.width - 421])
            compare(part("exit_picker_map_host").height, 600 - 56)
            colour(part("exit_picker_divider").color, "#14ffffff", "divider")
        }
        const bar = part("counter_bar")
        compare([scene_x(bar), scene_y(bar), bar.width, bar.height], [0, 600 - 56, d.width, 56])
        colour(bar.color, "#bf000000", "counter bar")
        colour(part("counter_bar_rule").color, "#14ffffff", "bar rule")
        compare(part("counter_bar_rule").height, 1)
    }

    // While busy a 4 px bar lies directly above the counter bar across the whole width, and
    // the list and the map are 4 px shorter.
    function test_busy_indicator() {
        compare(part("exit_picker_indicator_part").item, null)
        MainWindow.busy = true
        const bar = part("exit_picker_indicator_part")
        verify(bar.item !== null)
        waitForRendering(page())
        compare([scene_x(bar), scene_y(bar), bar.width, bar.height], [0, 600 - 60, 880, 4])
        compare(body().height, 600 - 60)
        compare(part("exit_picker_map_host").height, 600 - 60)
        MainWindow.busy = false
        compare(bar.item, null)
        tryCompare(body(), "height", 600 - 56)
    }

    function test_counter_line_data() {
        return [
            { tag: "all", shown: 12, total: 12, countries: 5, text: "12 exits \u00b7 5 countries" },
            { tag: "filtered", shown: 3, total: 12, countries: 5, text: "3 / 12 exits \u00b7 5 countries" },
            { tag: "empty", shown: 0, total: 0, countries: 0, text: "0 exits \u00b7 0 countries" },
        ]
    }
    function test_counter_line(d) {
        MainWindow.shown_count = d.shown
        MainWindow.total_count = d.total
        MainWindow.country_count = d.countries
        const text = part("exit_count_text")
        compare(text.text, d.text)
        compare(text.Accessible.name, d.text)
        waitForRendering(page())
        // 18 px from the bar's right edge, in a 44 px slot 6 px below the bar's top.
        compare(scene_x(text) + text.width, 880 - 18)
        compare([scene_y(text) - scene_y(part("counter_bar")), text.height], [6, 44])
        colour(text.color, "#ff8a909a", "counter line")
    }

    function test_pixels() {
        CallLog.set_exit_rows([header("se", "Sweden", 1), exit("7", "Stockholm", "s")])
        CallLog.set_current_exit("7")
        CallLog.set_kind_filter_value(-1)
        waitForRendering(page())
        const image = grabImage(page())
        colour(image.pixel(5, 45 + 20), "#ffffffff", "selected chip")
        colour(image.pixel(415, 89 + 44 + 20), "#ffffffff", "current row")
    }
}

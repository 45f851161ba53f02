import QtQuick
import QtTest
import Ostrel.Ui
import OstrelTest 1.0

// The exit picker's kind chips: texts and counts, selection, hover and press, and the
// accessible action.
ExitPickerTestCase {
    id: testCase
    name: "ExitPickerChips"

    function chip_texts(name) {
        return [findChild(chip(name), "chip_label").text, findChild(chip(name), "chip_count").text]
    }

    function test_chip_texts_and_counts() {
        MainWindow.matching_count = 1234
        MainWindow.residential_count = 0
        MainWindow.datacenter_count = -3
        compare(chip_texts("all"), ["All", "1234"])
        compare(chip_texts("residential"), ["Residential", "0"])
        compare(chip_texts("datacenter"), ["Datacenter", "-3"])
        compare(findChild(chip("all"), "chip_badge"), null)
        compare(findChild(chip("residential"), "chip_badge").kind, 1)
        compare(findChild(chip("datacenter"), "chip_badge").kind, 2)
        compare(findChild(chip("datacenter"), "chip_badge").size, 14)
        compare(findChild(chip("all"), "chip_touch").Accessible.name, "Show every node")
        compare(findChild(chip("residential"), "chip_touch").Accessible.name, "Show residential nodes only")
        compare(findChild(chip("datacenter"), "chip_touch").Accessible.name, "Show datacentre nodes only")
        waitForRendering(page())
        compare(part("chip_bar_line").y, 43)
        compare(chip("all").width + chip("residential").width + chip("datacenter").width + 2, 420)
    }

    function chip_looks(name) {
        const c = chip(name)
        return [c.color, findChild(c, "chip_label").color, findChild(c, "chip_count").color]
    }

    function test_chip_selection_follows_the_facade_only() {
        let looks = chip_looks("all")
        colour(looks[0], "#ffffffff", "All selected")
        colour(looks[1], "#ff000000", "All label")
        colour(looks[2], "#99000000", "All count")
        looks = chip_looks("residential")
        colour(looks[0], "#00000000", "Residential plain")
        colour(looks[1], "#ffc2c6cc", "Residential label")
        colour(looks[2], "#ff8a909a", "Residential count")

        // A click reports the kind but selects nothing by itself; also while busy.
        MainWindow.busy = true
        mouseClick(chip("residential"))
        compare(CallLog.screen_calls(), ["set_kind_filter(1)"])
        verify(chip("all").selected)
        CallLog.set_kind_filter_value(1)
        verify(chip("residential").selected && !chip("all").selected)
        colour(findChild(chip("residential"), "chip_badge").glyph_color, "#ff000000", "selected badge")
        mouseClick(chip("residential"))
        compare(CallLog.screen_calls(), ["set_kind_filter(1)", "set_kind_filter(1)"])

        CallLog.set_kind_filter_value(2)
        const badge = findChild(chip("datacenter"), "chip_badge")
        colour(badge.glyph_color, "#ff000000", "datacenter badge")
        colour(badge.cutout_color, "#ffffffff", "datacenter bars on the white chip")
        CallLog.set_kind_filter_value(0)
        verify(!chip("all").selected && !chip("residential").selected && !chip("datacenter").selected)
    }

    function test_chip_hover_and_press() {
        CallLog.set_kind_filter_value(-1)
        const c = chip("datacenter")
        mouseMove(c, 20, 20)
        colour(c.color, "#1affffff", "hovered")
        colour(findChild(c, "chip_label").color, "#ffffffff", "hovered label")
        colour(findChild(c, "chip_count").color, "#ff8a909a", "hovered count")
        mousePress(c, 20, 20)
        colour(c.color, "#33ffffff", "pressed")
        // Held down and moved off: pressed, not hovered.
        mouseMove(c, 20, 200)
        colour(c.color, "#33ffffff", "pressed off the chip")
        colour(findChild(c, "chip_label").color, "#ffc2c6cc", "label off the chip")
        mouseRelease(c, 20, 200)
        compare(CallLog.screen_calls(), [])
    }

    function test_chip_accessible_action() {
        findChild(chip("datacenter"), "chip_touch").Accessible.pressAction()
        compare(CallLog.screen_calls(), ["set_kind_filter(2)"])
    }
}

import QtQuick
import QtTest
import QtQuick.Window
import Ostrel.Ui
import OstrelTest 1.0
import "qrc:/qt/qml/Ostrel/Ui/Formulas.js" as Formulas

// The exit picker on the facade, as the tst_exit_picker_* tests share it: the screen, made
// afresh for each test, and helpers that find its parts and write rows of test data.
TestCase {
    // The window and the screen's loader.
    readonly property alias stage: stage
    readonly property alias page_host: page_host
    readonly property real offset_now: page_host.item && list() ? list().contentY - list().originY : -1

    when: windowShown

    function colour(c, expected, what) { verify(Qt.colorEqual(c, expected), (what || "") + ": " + c + " is not " + expected) }
    function part(name) { return findChild(page_host.item, name) }
    function page() { return page_host.item }
    function body() { return part("exit_picker_body") }
    function list() { return part("exit_list") }
    function offset() { return list().contentY - list().originY }
    function row(i) { return list().itemAtIndex(i) }
    function header_at(i) { return findChild(row(i), "group_touch").parent }
    function exit_at(i) { return findChild(row(i), "exit_touch").parent }
    function scene_x(item) { return item.mapToItem(page(), 0, 0).x }
    function scene_y(item) { return item.mapToItem(page(), 0, 0).y }

    function header(key, title, count, options) {
        return Object.assign({ is_header: true, key: key, title: title, exit_count: count, has_flag: true }, options || {})
    }
    function exit(id, city, name, options) {
        return Object.assign({ exit_id: id, title: city, subtitle: name, kind: 2, in_service: true, key: "se" },
                             options || {})
    }
    // n exit rows with consecutive ids from 1000.
    function exits(n) {
        const rows = []
        for (let i = 0; i < n; ++i) rows.push(exit(String(1000 + i), "City " + i, "node-" + i))
        return rows
    }
    function chip(name) { return part("chip_" + name) }

    function initTestCase() {
        stage.requestActivate()
        tryVerify(() => stage.active)
    }

    function init() {
        CallLog.reset_window()
        CallLog.clear()
        stage.width = 880
        stage.height = 600
        page_host.active = false
        page_host.active = true
        mouseMove(stage.contentItem, stage.width - 1, stage.height - 1)
    }

    function cleanupTestCase() {
        CallLog.reset_window()
    }

    // The screen stands in a window of its own, which takes pointer input.
    Window {
        id: stage
        width: 880
        height: 600
        visible: true

        Loader {
            id: page_host
            width: stage.width
            height: stage.height
            sourceComponent: ExitPicker {
                wide_layout: Formulas.wide_layout(stage.width)
            }
        }
    }
}

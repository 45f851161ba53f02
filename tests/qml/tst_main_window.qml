import QtQuick
import QtTest
import Ostrel 1.0
import OstrelTest 1.0

TestCase {
    id: testCase
    name: "MainWindow"
    when: windowShown

    Loader {
        id: loader
        source: "qrc:/ui/Main.qml"
    }

    function screenName() {
        return findChild(loader.item.contentItem, "screen_name").text
    }

    function test_title_and_current_screen() {
        verify(loader.item !== null)
        compare(loader.item.title, "OstrelVPN")
        compare(screenName(), "Sign in")
        MainWindow.back_to_tunnel()  // no handler installed: nothing happens
        compare(MainWindow.current_screen, MainWindow.SignIn)
    }

    // Rows hand their id on as text; the handler gets every signed 64-bit id unchanged.
    Repeater {
        id: idRows
        model: MainWindow.exit_rows
        delegate: Item {
            required property string exit_id
        }
    }

    function test_exit_ids_from_rows_reach_the_handler_unchanged() {
        const ids = ["2147483649", "9007199254740993", "-1", "-9223372036854775808", "9223372036854775807"]
        Probe.reset()
        Probe.set_exit_rows(ids.map(id => ({ exit_id: id, title: "c" })))
        compare(idRows.count, ids.length)
        for (let i = 0; i < ids.length; ++i) MainWindow.choose_exit(idRows.itemAt(i).exit_id)
        compare(Probe.chosen, ids)
        Probe.set_current_exit("9007199254740993")
        compare(MainWindow.current_exit_id, "9007199254740993")
        verify(MainWindow.current_exit_id !== "9007199254740992")
        Probe.reset()
    }

    function test_exit_ids_are_texts_for_qml() {
        compare(MainWindow.current_exit_id, "")  // no exit
        compare(MainWindow.pending_exit_id, "")
        compare(MainWindow.kind_filter, -1)
    }
}

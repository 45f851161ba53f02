import QtQuick
import QtTest
import Ostrel.Ui
import OstrelTest 1.0

// Exit ids reach QML as text and go back as text: every signed 64-bit id, also above 2^53,
// reaches the handler unchanged, and "no exit" is the empty text.
TestCase {
    name: "ExitIds"

    Repeater {
        id: id_rows
        model: MainWindow.exit_rows
        delegate: Item {
            required property string exit_id
        }
    }

    function cleanup() {
        CallLog.reset_window()
        CallLog.clear()
    }

    function test_ids_from_rows_reach_the_handler_unchanged() {
        const ids = ["2147483649", "9007199254740993", "-1", "-9223372036854775808", "9223372036854775807"]
        CallLog.set_exit_rows(ids.map(id => ({ exit_id: id, title: "c" })))
        compare(id_rows.count, ids.length)
        for (let i = 0; i < ids.length; ++i) MainWindow.choose_exit(id_rows.itemAt(i).exit_id)
        compare(CallLog.calls, ids.map(id => `choose_exit(${id})`))
    }

    function test_current_and_pending_ids_are_texts() {
        compare(MainWindow.current_exit_id, "")
        compare(MainWindow.pending_exit_id, "")
        CallLog.set_current_exit("9007199254740993")
        CallLog.set_pending_exit("-1")
        compare(MainWindow.current_exit_id, "9007199254740993")
        verify(MainWindow.current_exit_id !== "9007199254740992")
        compare(MainWindow.pending_exit_id, "-1")
    }

    function test_a_header_has_no_id() {
        CallLog.set_exit_rows([{ is_header: true, key: "se", title: "Sweden" }])
        compare(id_rows.itemAt(0).exit_id, "")
    }
}

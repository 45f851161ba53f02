import QtQuick
import QtTest
import Ostrel 1.0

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

    function test_exit_ids_are_numbers_for_qml() {
        compare(MainWindow.current_exit_id, -1)
        compare(MainWindow.pending_exit_id, -1)
        compare(MainWindow.kind_filter, -1)
    }
}

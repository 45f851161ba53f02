import QtQuick
import QtTest
import Ostrel 1.0

TestCase {
    id: testCase
    name: "MainWindow"
    when: windowShown

    Loader {
        id: loader
        source: "qrc:/qt/qml/Ostrel/Ui/Main.qml"
    }

    function part(name) {
        return findChild(loader.item.contentItem, name)
    }

    function cleanup() {
        MainWindow.current_screen = MainWindow.SignIn
    }

    function test_window_settings() {
        verify(loader.item !== null)
        compare(loader.item.title, "OstrelVPN")
        compare(loader.item.width, 704)
        compare(loader.item.height, 616)
        compare(loader.item.minimumHeight, 528)
    }

    function test_screen_selector_data() {
        return [
            { tag: "sign-in", screen: MainWindow.SignIn, shown: "sign_in_screen_part" },
            { tag: "exit picker", screen: MainWindow.ExitPicker, shown: "exit_picker_part" },
            { tag: "tunnel", screen: MainWindow.Tunnel, shown: "tunnel_screen_part" },
        ]
    }

    function test_screen_selector(data) {
        MainWindow.current_screen = data.screen
        for (const name of ["sign_in_screen_part", "exit_picker_part", "tunnel_screen_part"]) {
            compare(part(name).item !== null, name === data.shown, name)
        }
    }
}

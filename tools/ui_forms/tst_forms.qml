import QtQuick
import QtTest
import Ostrel.Ui

// Poses the real window in the forms to look at and writes a PNG of each into the working
// folder (scripts/screenshot-forms runs it on a virtual display).
TestCase {
    name: "Forms"
    when: windowShown

    Loader {
        id: loader
        source: "qrc:/qt/qml/Ostrel/Ui/Main.qml"
    }

    function pose(name, width, settings) {
        const defaults = {
            current_screen: MainWindow.SignIn, notice_text: "", notice_is_warning: true,
            account_panel_open: false, circuit_panel_open: false, busy: false,
            tunnel_state: "down", tunnel_title: "TUNNEL DOWN", hovered_caption_button: 0,
            window_maximized: false, device_name: "", account_status: "", software_rendering: true,
        }
        for (const key in defaults) MainWindow[key] = key in settings ? settings[key] : defaults[key]
        loader.item.width = width
        wait(300)
        const image = grabImage(loader.item.contentItem)
        image.save(name + ".png")
    }

    function test_forms() {
        loader.item.visible = true
        waitForRendering(loader.item.contentItem)
        const panel = { device_name: "Keen Viper", account_status: "active until 2027-01-14 · 2/5 devices" }
        pose("sign-in", 704, {})
        pose("exit-picker-warning", 704, { current_screen: MainWindow.ExitPicker,
             notice_text: "The service answered 502 Bad Gateway." })
        pose("tunnel-information", 704, { current_screen: MainWindow.Tunnel, notice_is_warning: false,
             notice_text: "Run OstrelVPN as administrator to bring the tunnel up.",
             tunnel_state: "up", tunnel_title: "TUNNEL UP" })
        pose("tunnel-account-panel", 704, Object.assign({ current_screen: MainWindow.Tunnel,
             account_panel_open: true, tunnel_state: "up", tunnel_title: "TUNNEL UP" }, panel))
        pose("account-panel-busy-narrow", 528, Object.assign({ current_screen: MainWindow.ExitPicker,
             account_panel_open: true, busy: true }, { device_name: "" }))
        pose("circuit-panel-place", 704, { current_screen: MainWindow.Tunnel, circuit_panel_open: true,
             tunnel_state: "pending", tunnel_title: "ACTIVATING" })
        pose("wrapped-warning-narrow", 528, { current_screen: MainWindow.ExitPicker,
             notice_text: "This device already exists under a different key. Revoke it and try again. "
                          + "The service answered 502 Bad Gateway. Session expired. No entry node available." })
        pose("caption-close-hovered-maximised", 704, { current_screen: MainWindow.Tunnel,
             hovered_caption_button: 3, window_maximized: true })
        pose("caption-restore-hovered-wide", 960, { current_screen: MainWindow.ExitPicker,
             hovered_caption_button: 2, window_maximized: true })
    }
}

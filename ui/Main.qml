import QtQuick
import QtQuick.Window
import Ostrel 1.0

// The main window. Its screens come as conditional parts; until they exist the window
// names the current screen.
Window {
    id: root
    title: "OstrelVPN"
    width: 1100
    height: 720
    minimumWidth: 480
    minimumHeight: 560
    visible: false
    color: MainWindow.software_rendering ? "#ff101114" : "#00000000"

    Rectangle {
        anchors.fill: parent
        color: "#b3000000"

        Text {
            objectName: "screen_name"
            anchors.centerIn: parent
            textFormat: Text.PlainText
            color: "#fff2f3f5"
            font.family: "Inter"
            font.pixelSize: 22
            font.weight: Font.DemiBold
            text: MainWindow.current_screen === MainWindow.SignIn ? "Sign in"
                : MainWindow.current_screen === MainWindow.ExitPicker ? "Exit picker"
                : MainWindow.current_screen === MainWindow.Tunnel ? "Tunnel" : ""
        }
    }
}

import QtQuick
import "ScreenFormulas.js" as ScreenFormulas

// The wide text button of a screen's main action: outlined (SIGN IN) or filled (CLOSE TUNNEL).
// A disabled button keeps its touch area, shows the default cursor and ignores clicks and its
// accessibility action.
Rectangle {
    id: button

    property string text: ""
    // Shadows Item.enabled, so that a disabled button still takes the clicks on it.
    property bool enabled: true
    property bool filled: false
    readonly property string state_name: ScreenFormulas.push_button_state(enabled, touch.pressed, touch.containsMouse)

    signal clicked()

    function activate() {
        if (button.enabled) button.clicked()
    }

    implicitHeight: Theme.row_height
    radius: 0
    color: ScreenFormulas.push_button_fill(filled, state_name, Theme)
    border.width: ScreenFormulas.push_button_border_width(filled, state_name)
    border.color: Theme.white

    Text {
        objectName: "push_button_label"
        anchors.fill: parent
        text: button.text
        textFormat: Text.PlainText
        font.family: Theme.font_family
        font.pixelSize: Theme.push_button_label_size
        font.weight: button.filled ? Font.ExtraBold : Font.Bold
        color: ScreenFormulas.push_button_label_colour(button.filled, button.state_name, Theme)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        wrapMode: Text.NoWrap
        maximumLineCount: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    MouseArea {
        id: touch
        objectName: "push_button_touch"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: button.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: button.activate()
        Accessible.role: Accessible.Button
        Accessible.name: button.text
        Accessible.onPressAction: button.activate()
    }
}

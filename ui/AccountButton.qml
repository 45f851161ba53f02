import QtQuick

// The 44 x 44 account button in the title bar; it opens and closes the account panel.
Rectangle {
    id: button

    property bool active: false
    readonly property bool hovered: touch.containsMouse
    readonly property bool pressed: touch.pressed

    signal clicked()

    width: Theme.row_height
    height: Theme.row_height
    color: active ? Theme.overlay_active
         : pressed ? Theme.overlay_pressed
         : hovered ? Theme.overlay_hovered : Theme.transparent

    Text {
        objectName: "account_glyph"
        x: 0
        y: 0
        width: Theme.row_height
        height: Theme.row_height
        text: "\ue77b"
        textFormat: Text.PlainText
        font.family: Theme.icon_font_family
        font.pixelSize: Theme.account_glyph_size
        color: button.active || button.hovered || button.pressed ? Theme.white : Theme.text_secondary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    MouseArea {
        id: touch
        objectName: "account_touch"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
        Accessible.role: Accessible.Button
        Accessible.name: "Account"
        Accessible.onPressAction: button.clicked()
    }
}

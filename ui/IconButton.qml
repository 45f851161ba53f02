import QtQuick

// A 44 x 44 button showing one glyph of the icon font (or a short caption in the default
// font), with hover and press feedback and an accessible name of its own.
Rectangle {
    id: button

    property string glyph: ""
    property real glyph_size: Theme.icon_button_glyph_size
    property bool icon_font: false
    property string label: ""
    readonly property bool hovered: touch.containsMouse
    readonly property bool pressed: touch.pressed

    signal clicked()

    width: Theme.row_height
    height: Theme.row_height
    color: pressed ? Theme.overlay_pressed : hovered ? Theme.overlay_hovered : Theme.transparent

    Text {
        objectName: "icon_button_glyph"
        anchors.fill: parent
        text: button.glyph
        textFormat: Text.PlainText
        font.family: button.icon_font ? Theme.icon_font_family : Theme.font_family
        font.pixelSize: button.glyph_size
        font.weight: Font.ExtraBold
        color: button.hovered || button.pressed ? Theme.white : Theme.icon_button_glyph
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    MouseArea {
        id: touch
        objectName: "icon_button_touch"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
        Accessible.role: Accessible.Button
        Accessible.name: button.label !== "" ? button.label : button.glyph
        Accessible.onPressAction: button.clicked()
    }
}

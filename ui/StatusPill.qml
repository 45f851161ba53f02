import QtQuick
import "Formulas.js" as Formulas

// The tunnel's state in the title bar: a lock glyph and the state title in the state colour.
// A click (or the accessible default action) opens or closes the tunnel circuit panel.
Rectangle {
    id: pill

    // Shadows Item.state: the pill uses no QML states.
    property string state: ""
    property string title: ""
    readonly property color state_colour: Theme.tunnel_state_colour(state)
    readonly property real natural_width: Formulas.status_pill_width(pill_title.implicitWidth)

    signal clicked()

    width: natural_width
    height: Theme.row_height
    color: touch.pressed ? Theme.overlay_pressed : touch.containsMouse ? Theme.overlay_hovered : Theme.transparent

    Item {
        objectName: "pill_glyph_box"
        x: 12
        y: 0
        width: 18
        height: Theme.row_height

        Text {
            id: pill_glyph
            objectName: "pill_glyph"
            x: 0
            y: (Theme.row_height - height) / 2
            width: 18
            text: Formulas.tunnel_lock_glyph(pill.state)
            textFormat: Text.PlainText
            font.family: Theme.icon_font_family
            font.pixelSize: Theme.pill_glyph_size
            color: pill.state_colour
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Text {
        id: pill_title
        objectName: "pill_title"
        x: 38
        y: 0
        height: Theme.row_height
        text: pill.title
        textFormat: Text.PlainText
        font.family: Theme.font_family
        font.pixelSize: Theme.pill_title_size
        font.weight: Font.Bold
        color: pill.state_colour
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    MouseArea {
        id: touch
        objectName: "pill_touch"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: pill.clicked()
        Accessible.role: Accessible.Button
        Accessible.name: "Tunnel details"
        Accessible.onPressAction: pill.clicked()
    }
}

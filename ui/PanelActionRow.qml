import QtQuick

// One action of a drop-down panel: a glyph and a label over the row's width. While not
// enabled it shows no hover or press, keeps the default cursor and ignores clicks.
Rectangle {
    id: row

    property string glyph: ""
    property string label: ""
    // Shadows Item.enabled: a disabled row still takes the clicks on it (and does nothing).
    property bool enabled: true
    property bool destructive: false
    readonly property bool highlighted: enabled && (touch.containsMouse || touch.pressed)
    readonly property color content_colour: !enabled ? Theme.text_caption
                                           : destructive ? Theme.danger
                                           : highlighted ? Theme.white : Theme.text_primary

    signal clicked()

    function activate() {
        if (row.enabled) row.clicked()
    }

    height: Theme.row_height
    color: !enabled ? Theme.transparent
         : touch.pressed ? Theme.overlay_pressed
         : touch.containsMouse ? Theme.overlay_hovered : Theme.transparent

    Text {
        objectName: "action_glyph"
        x: 14
        y: 0
        width: 18
        height: Theme.row_height
        text: row.glyph
        textFormat: Text.PlainText
        font.family: Theme.icon_font_family
        font.pixelSize: Theme.action_glyph_size
        color: !row.enabled ? Theme.text_caption
             : row.destructive ? Theme.danger
             : row.highlighted ? Theme.white : Theme.text_secondary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Text {
        objectName: "action_label"
        x: 42
        y: 0
        width: row.width - 56
        height: Theme.row_height
        text: row.label
        textFormat: Text.PlainText
        font.family: Theme.font_family
        font.pixelSize: Theme.action_label_size
        font.weight: Font.DemiBold
        color: row.content_colour
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    MouseArea {
        id: touch
        objectName: "action_touch"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: row.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: row.activate()
        Accessible.role: Accessible.Button
        Accessible.name: row.label
        Accessible.onPressAction: row.activate()
    }
}

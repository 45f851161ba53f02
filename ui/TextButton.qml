import QtQuick
import "ScreenFormulas.js" as ScreenFormulas

// A text-only button (the tunnel screen's CHANGE): a faint white fill while hovered or
// pressed, its label white then and grey at rest. It always acts.
Rectangle {
    id: button

    property string text: ""

    signal clicked()

    width: 88
    height: Theme.row_height
    radius: 0
    color: ScreenFormulas.text_button_fill(touch.pressed, touch.containsMouse, Theme)

    Text {
        objectName: "text_button_label"
        width: button.width
        height: Theme.row_height
        text: button.text
        textFormat: Text.PlainText
        font.family: Theme.font_family
        font.pixelSize: Theme.text_button_label_size
        font.weight: Font.Bold
        color: ScreenFormulas.text_button_label_colour(touch.pressed, touch.containsMouse, Theme)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        wrapMode: Text.NoWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    MouseArea {
        id: touch
        objectName: "text_button_touch"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
        Accessible.role: Accessible.Button
        Accessible.name: button.text
        Accessible.onPressAction: button.clicked()
    }
}

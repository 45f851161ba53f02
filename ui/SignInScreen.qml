import QtQuick

// Placeholder until the screen is built: it names itself in the middle of the screen area.
Item {
    // The window is wide: room for the world map beside the column.
    property bool wide_layout: false

    objectName: "sign_in_screen"

    Text {
        anchors.centerIn: parent
        text: "SignInScreen"
        textFormat: Text.PlainText
        font.family: Theme.font_family
        font.pixelSize: 13
        color: Theme.text_caption
    }
}

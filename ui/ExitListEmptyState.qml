import QtQuick
import QtQuick.Layouts
import "ExitPickerTexts.js" as Texts

// The notice in place of an empty exit list: nothing announced, or nothing that matches.
Item {
    id: empty_state

    property int total_count: 0

    ColumnLayout {
        anchors.verticalCenter: parent.verticalCenter
        width: empty_state.width
        spacing: 8

        Text {
            objectName: "empty_state_title"
            Layout.fillWidth: true
            text: Texts.empty_state_title(empty_state.total_count)
            textFormat: Text.PlainText
            font.family: Theme.font_family
            font.pixelSize: Theme.empty_title_size
            color: Theme.text_secondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.NoWrap
            clip: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Text {
            objectName: "empty_state_message"
            Layout.fillWidth: true
            text: Texts.empty_state_message(empty_state.total_count)
            textFormat: Text.PlainText
            font.family: Theme.font_family
            font.pixelSize: Theme.empty_message_size
            color: Theme.text_caption
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}

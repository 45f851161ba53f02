import QtQuick
import QtQuick.Layouts
import "ScreenFormulas.js" as ScreenFormulas

// The amber line of the tunnel screen while the chosen exit is still being activated: a
// warning glyph on the row's vertical middle and the wrapped notice beside it.
Rectangle {
    id: row

    property string activation_notice: ""

    implicitHeight: ScreenFormulas.activation_notice_row_height(notice.implicitHeight, glyph.implicitHeight)
    color: Theme.notice_row_background

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        spacing: 10

        Text {
            id: glyph
            objectName: "notice_row_glyph"
            Layout.minimumWidth: 16
            Layout.maximumWidth: 16
            Layout.fillHeight: true
            text: "\ue7ba"
            textFormat: Text.PlainText
            font.family: Theme.icon_font_family
            font.pixelSize: Theme.notice_row_glyph_size
            color: Theme.pending
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Item {
            objectName: "notice_row_text_cell"
            Layout.fillWidth: true
            Layout.fillHeight: true

            Text {
                id: notice
                objectName: "notice_row_text"
                x: 0
                width: parent.width
                y: ScreenFormulas.activation_notice_text_y(parent.height, implicitHeight)
                text: row.activation_notice
                textFormat: Text.PlainText
                font.family: Theme.font_family
                font.pixelSize: Theme.notice_row_text_size
                color: Theme.pending
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}

import QtQuick
import "Formulas.js" as Formulas

// The strip along the bottom of the window with the current notice: a warning or an
// information sign, the message (wrapped, as tall as it needs) and a Dismiss button.
Rectangle {
    id: banner

    property string text: ""
    property bool is_warning: true

    signal dismiss()

    objectName: "notice_background"
    implicitHeight: Formulas.notice_banner_height(notice_message.contentHeight, notice_glyph.implicitHeight)
    color: Theme.banner

    Item {
        objectName: "notice_glyph_column"
        x: 14
        y: 0
        width: 16
        height: banner.height

        Text {
            id: notice_glyph
            objectName: "notice_glyph"
            anchors.fill: parent
            text: Formulas.notice_glyph(banner.is_warning)
            textFormat: Text.PlainText
            font.family: Theme.icon_font_family
            font.pixelSize: Theme.notice_glyph_size
            color: banner.is_warning ? Theme.danger : Theme.notice_information_glyph
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Item {
        objectName: "notice_text_column"
        x: 40
        y: 0
        width: banner.width - Formulas.NOTICE_FIXED_WIDTH
        height: banner.height

        Text {
            id: notice_message
            objectName: "notice_message"
            x: 0
            y: (parent.height - height) / 2
            width: parent.width
            text: banner.text
            textFormat: Text.PlainText
            font.family: Theme.font_family
            font.pixelSize: Theme.notice_message_size
            color: banner.is_warning ? Theme.danger : Theme.notice_information_text
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: banner.text
        }
    }

    IconButton {
        objectName: "dismiss_button"
        x: banner.width - Theme.row_height
        y: 0
        glyph: "\ue711"
        icon_font: true
        glyph_size: 14
        label: "Dismiss"
        onClicked: banner.dismiss()
    }

    Rectangle {
        objectName: "notice_rule"
        x: 0
        y: 0
        width: banner.width
        height: 1
        color: Theme.rule
    }
}

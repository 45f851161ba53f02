import QtQuick

// One drawn caption button. It only draws: the window frame turns clicks on it into the
// native minimise, maximise or restore and close actions, and reports the hover.
Rectangle {
    id: button

    property string glyph: ""
    property bool hovered: false

    width: 46
    height: Theme.row_height
    color: hovered ? Theme.caption_hovered : Theme.transparent

    Text {
        objectName: "caption_glyph"
        x: 0
        y: 0
        width: 46
        height: Theme.row_height
        text: button.glyph
        textFormat: Text.PlainText
        font.family: Theme.icon_font_family
        font.pixelSize: Theme.caption_glyph_size
        color: button.hovered ? Theme.caption_glyph_hovered : Theme.caption_glyph
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}

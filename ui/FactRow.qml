import QtQuick
import QtQuick.Layouts
import "ScreenFormulas.js" as ScreenFormulas

// A label and value line of the tunnel facts: the caption in a 116 px column, the value in
// the rest ("—" while empty), and a 1 px rule on the row's bottom pixel row.
Item {
    id: row

    property string label: ""
    property string value: ""
    property color value_colour: Theme.text_primary
    property bool strong: false

    implicitHeight: Theme.row_height

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        spacing: 12

        Text {
            objectName: "fact_label"
            Layout.minimumWidth: 116
            Layout.maximumWidth: 116
            Layout.preferredWidth: 116
            Layout.fillHeight: true
            text: row.label
            textFormat: Text.PlainText
            font.family: Theme.font_family
            font.pixelSize: Theme.fact_label_size
            font.weight: Font.Bold
            color: Theme.text_caption
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Text {
            objectName: "fact_value"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumWidth: 0
            text: ScreenFormulas.fact_row_value_text(row.value)
            textFormat: Text.PlainText
            font.family: Theme.font_family
            font.pixelSize: Theme.fact_value_size
            font.weight: ScreenFormulas.fact_row_value_weight(row.strong)
            color: ScreenFormulas.fact_row_value_colour(row.value, row.value_colour, Theme)
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Rectangle {
        objectName: "fact_separator"
        x: 0
        y: Theme.row_height - 1
        width: row.width
        height: 1
        color: Theme.rule
    }
}

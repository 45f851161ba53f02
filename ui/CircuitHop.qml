import QtQuick
import QtQuick.Layouts
import "Conditions.js" as Conditions
import "ScreenFormulas.js" as ScreenFormulas

// One stop of the tunnel circuit: a dot on the circuit's vertical line, a caption and the
// value ("—" while empty).
Rectangle {
    id: hop

    property string label: ""
    property string value: ""
    property color dot_colour: Theme.text_secondary
    property bool is_first: false
    property bool is_last: false
    // Given by the panel, the same for every hop; the label's own width is read back for it.
    property real label_column_width: ScreenFormulas.CIRCUIT_LABEL_MIN_WIDTH
    readonly property real label_natural_width: hop_label.implicitWidth

    width: 360
    height: Theme.row_height
    color: Theme.transparent

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 12

        Item {
            objectName: "hop_dot_column"
            Layout.minimumWidth: 16
            Layout.maximumWidth: 16
            Layout.fillHeight: true

            Loader {
                objectName: "upper_segment"
                x: 7
                y: 0
                active: Conditions.upper_segment_shown(hop.is_first)
                sourceComponent: CircuitHopSegment {}
            }
            Loader {
                objectName: "lower_segment"
                x: 7
                y: 22
                active: Conditions.lower_segment_shown(hop.is_last)
                sourceComponent: CircuitHopSegment {}
            }
            Rectangle {
                objectName: "hop_dot"
                x: 4
                y: 18
                width: 8
                height: 8
                radius: 4
                color: hop.dot_colour
            }
        }

        Text {
            id: hop_label

            objectName: "hop_label"
            Layout.minimumWidth: hop.label_column_width
            Layout.maximumWidth: hop.label_column_width
            Layout.fillHeight: true
            text: hop.label
            textFormat: Text.PlainText
            font.family: Theme.font_family
            font.pixelSize: Theme.hop_label_size
            font.weight: Font.Bold
            color: Theme.text_caption
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.NoWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Text {
            objectName: "hop_value"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumWidth: 0
            text: ScreenFormulas.circuit_hop_value_text(hop.value)
            textFormat: Text.PlainText
            font.family: Theme.font_family
            font.pixelSize: Theme.hop_value_size
            color: Theme.text_secondary
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}

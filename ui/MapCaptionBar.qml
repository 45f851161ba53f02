import QtQuick
import QtQuick.Layouts
import "WorldMapFormulas.js" as Geometry
import "WorldMapTexts.js" as Texts

// qmllint disable unqualified
// Qt 6.4's qmllint reports every id of this file used inside its inline components, which
// the engine resolves; it has no pragma to say so.

// The bar under the map: a dot and the name of the hovered node (or the entry relay), the
// node's second line, how many exits have no map position, and the zoom factor.
Rectangle {
    id: bar

    property bool hovering: false
    property string hovered_title: ""
    property string hovered_subtitle: ""
    property bool entry_on_map: false
    property string entry_location: ""
    property int off_map_count: 0
    property real view_width: 1
    readonly property bool caption_dot_visible: Texts.caption_dot_visible(hovering, entry_location)

    height: Geometry.CAPTION_BAR_HEIGHT
    color: Theme.map_bar

    Rectangle {
        width: bar.width
        height: 1
        color: Theme.rule
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 10

        Item {
            objectName: "caption_dot_holder"
            Layout.preferredWidth: 9
            Layout.minimumWidth: 9
            Layout.maximumWidth: 9
            Layout.fillHeight: true

            Loader {
                objectName: "caption_dot"
                active: bar.caption_dot_visible
                y: 17.5
                sourceComponent: Rectangle {
                    width: 9
                    height: 9
                    radius: 4.5
                    color: bar.hovering ? Theme.map_caption_dot_hovered : Theme.map_caption_dot_idle
                }
            }
        }

        Text {
            objectName: "map_caption"
            Layout.fillHeight: true
            Layout.preferredWidth: implicitWidth
            text: Texts.caption_text(bar.hovering, bar.hovered_title, bar.entry_on_map, bar.entry_location)
            textFormat: Text.PlainText
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: Theme.map_caption_size
            font.weight: Font.Bold
            color: bar.hovering ? Theme.map_caption_hovered : Theme.map_caption_idle
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Text {
            objectName: "map_second_line"
            Layout.fillHeight: true
            Layout.fillWidth: true
            text: Texts.second_line_text(bar.hovering, bar.hovered_subtitle)
            textFormat: Text.PlainText
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: Theme.map_detail_size
            color: Theme.map_second_line
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Text {
            objectName: "map_off_map_count"
            Layout.fillHeight: true
            Layout.preferredWidth: implicitWidth
            text: Texts.off_map_text(bar.off_map_count)
            textFormat: Text.PlainText
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: Theme.map_detail_size
            font.weight: Font.Bold
            color: Theme.map_off_map
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Text {
            objectName: "map_zoom_factor"
            Layout.fillHeight: true
            Layout.preferredWidth: 34
            Layout.minimumWidth: 34
            Layout.maximumWidth: 34
            text: Texts.zoom_factor_text(bar.view_width)
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: Theme.map_detail_size
            font.weight: Font.Bold
            color: bar.view_width < 1 ? Theme.map_zoom_zoomed : Theme.map_zoom_idle
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}

import QtQuick
import QtQuick.Layouts
import "Conditions.js" as Conditions
import "ExitPickerStates.js" as States

// qmllint disable unqualified
// Qt 6.4's qmllint reports every id of this file used inside its inline components, which
// the engine resolves; it has no pragma to say so.

// One kind chip: badge (residential and datacenter only), label and count, centred; white
// while its kind is the filter. A click reports its kind, also when it is already selected.
Rectangle {
    id: chip

    property int kind: -1
    property string label: ""
    property int count: 0
    property string accessible_label: ""
    property int kind_filter: -1
    readonly property bool selected: kind_filter === kind
    readonly property string state_name: States.chip_state(selected, touch.pressed, touch.containsMouse)
    // Label and badge follow selection and hover only, the count selection only.
    readonly property color label_colour: selected ? Theme.black : touch.containsMouse ? Theme.white
                                                                                       : Theme.text_secondary

    signal kind_selected(int kind)

    Layout.minimumWidth: content.implicitWidth
    Layout.preferredWidth: content.implicitWidth
    color: state_name === "selected" ? Theme.white
         : state_name === "pressed" ? Theme.overlay_pressed
         : state_name === "hovered" ? Theme.overlay_hovered : Theme.transparent

    RowLayout {
        id: content
        anchors.centerIn: parent
        height: Theme.row_height
        spacing: 7

        Loader {
            objectName: "chip_badge_part"
            active: Conditions.residential_variant_shown(chip.kind) || Conditions.datacenter_variant_shown(chip.kind)
            visible: active
            Layout.minimumWidth: 14
            Layout.maximumWidth: 14
            Layout.fillHeight: true
            sourceComponent: Item {
                NodeKindBadge {
                    objectName: "chip_badge"
                    y: 15
                    size: 14
                    kind: chip.kind
                    glyph_color: chip.label_colour
                    cutout_color: chip.selected && chip.kind === 2 ? Theme.white : Theme.badge_cutout
                }
            }
        }

        Text {
            objectName: "chip_label"
            Layout.fillHeight: true
            text: chip.label
            textFormat: Text.PlainText
            font.family: Theme.font_family
            font.pixelSize: Theme.chip_label_size
            font.weight: Font.Bold
            color: chip.label_colour
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Text {
            objectName: "chip_count"
            Layout.fillHeight: true
            text: String(chip.count)
            textFormat: Text.PlainText
            font.family: Theme.font_family
            font.pixelSize: Theme.chip_count_size
            font.weight: Font.Bold
            color: chip.selected ? Theme.chip_count_selected : Theme.text_caption
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    MouseArea {
        id: touch
        objectName: "chip_touch"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: chip.kind_selected(chip.kind)
        Accessible.role: Accessible.Button
        Accessible.name: chip.accessible_label
        Accessible.onPressAction: chip.kind_selected(chip.kind)
    }
}

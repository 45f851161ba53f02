import QtQuick
import QtQuick.Layouts
import "Conditions.js" as Conditions
import "ExitListScroll.js" as Scroll
import "ExitPickerStates.js" as States
import "ExitPickerTexts.js" as Texts

// qmllint disable unqualified
// Qt 6.4's qmllint reports every id of this file used inside its inline components, which
// the engine resolves; it has no pragma to say so.

// A country group's header: chevron, flag (or the upper-cased key), country name, a white
// dot while the collapsed group holds the current exit, and the group's node count. A click
// opens or closes the group; the wheel scrolls the list by one row.
Rectangle {
    id: header

    property string key: ""
    property string title: ""
    property bool has_flag: false
    // "image://flags/<key>" while there is a flag.
    property string flag_source: ""
    property int exit_count: 0
    property bool collapsed: false
    property bool holds_current: false
    readonly property string state_name: States.group_header_state(touch.pressed, touch.containsMouse)

    signal toggle()
    signal scroll_up_one_row()
    signal scroll_down_one_row()

    height: Theme.row_height
    color: state_name === "pressed" ? Theme.overlay_pressed
         : state_name === "hovered" ? Theme.overlay_hovered : Theme.transparent

    FontMetrics {
        id: title_metrics
        font: title_text.font
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 10

        Text {
            objectName: "group_chevron"
            Layout.minimumWidth: 12
            Layout.maximumWidth: 12
            Layout.fillHeight: true
            text: header.collapsed ? "\ue76c" : "\ue70d"
            textFormat: Text.PlainText
            font.family: Theme.icon_font_family
            font.pixelSize: Theme.chevron_size
            color: header.state_name === "plain" ? Theme.text_caption : Theme.white
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Item {
            objectName: "flag_box"
            Layout.minimumWidth: 24
            Layout.maximumWidth: 24
            Layout.fillHeight: true

            Rectangle {
                objectName: "flag_frame"
                y: 13
                width: 24
                height: 18
                color: Theme.transparent
                border.width: 1
                border.color: Theme.flag_frame

                Loader {
                    objectName: "flag_image_part"
                    active: Conditions.group_flag_image_shown(header.has_flag)
                    anchors.fill: parent
                    sourceComponent: Image {
                        objectName: "flag_image"
                        source: header.flag_source
                        fillMode: Image.Stretch
                        smooth: true
                        Accessible.role: Accessible.Graphic
                    }
                }

                Loader {
                    objectName: "flag_code_part"
                    active: Conditions.group_flag_text_shown(header.has_flag)
                    anchors.fill: parent
                    sourceComponent: Text {
                        objectName: "flag_code_text"
                        text: Texts.flag_code_text(header.key)
                        textFormat: Text.PlainText
                        font.family: Theme.font_family
                        font.pixelSize: Theme.flag_code_size
                        font.weight: Font.ExtraBold
                        color: Theme.text_caption
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }

        Text {
            id: title_text
            objectName: "group_title"
            Layout.fillWidth: true
            Layout.fillHeight: true
            // Layouts place items on whole pixels: a text narrower than its own width is elided.
            Layout.preferredWidth: Math.ceil(implicitWidth)
            Layout.maximumWidth: Math.ceil(implicitWidth)
            Layout.minimumWidth: Math.min(Math.ceil(implicitWidth), title_metrics.advanceWidth("\u2026"))
            text: header.title
            textFormat: Text.PlainText
            font.family: Theme.font_family
            font.pixelSize: Theme.group_title_size
            font.weight: Font.Bold
            color: header.state_name === "plain" ? Theme.text_primary : Theme.white
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Loader {
            objectName: "current_exit_dot_part"
            active: Conditions.current_exit_dot_shown(header.holds_current, header.collapsed)
            visible: active
            Layout.minimumWidth: 8
            Layout.maximumWidth: 8
            Layout.fillHeight: true
            sourceComponent: Item {
                Rectangle {
                    objectName: "current_exit_dot"
                    y: 18
                    width: 8
                    height: 8
                    radius: 4
                    color: Theme.white
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.preferredWidth: 0
            Layout.fillHeight: true
        }

        Text {
            objectName: "group_count"
            Layout.fillHeight: true
            text: Texts.node_count_text(header.exit_count)
            textFormat: Text.PlainText
            font.family: Theme.font_family
            font.pixelSize: Theme.group_count_size
            font.weight: Font.Bold
            color: Theme.text_caption
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.NoWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Rectangle {
        objectName: "group_divider"
        y: Theme.row_height - 1
        width: header.width
        height: 1
        color: Theme.rule
    }

    MouseArea {
        id: touch
        objectName: "group_touch"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: header.toggle()
        onWheel: (wheel) => Scroll.take_wheel(wheel, step => step > 0 ? header.scroll_down_one_row()
                                                                       : header.scroll_up_one_row())
        Accessible.role: Accessible.Button
        Accessible.name: Texts.group_header_accessible_name(header.title, header.exit_count)
        Accessible.onPressAction: header.toggle()
    }
}

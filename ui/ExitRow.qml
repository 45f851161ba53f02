import QtQuick
import QtQuick.Layouts
import "ExitListScroll.js" as Scroll
import "ExitPickerStates.js" as States
import "ExitPickerTexts.js" as Texts

// One exit of the list: kind icon, city, name and, for the current exit or the one being
// chosen, a status badge. A click chooses the exit unless a request is running; the wheel
// scrolls the list by one row. Everything follows the inputs and the pointer.
Rectangle {
    id: exit_row

    property string title: ""
    property string subtitle: ""
    property int kind: 0
    property bool in_service: false
    property bool busy: false
    property bool is_current: false
    property bool is_pending: false
    readonly property string state_name: States.exit_row_state(is_current, touch.pressed, touch.containsMouse)
    readonly property string icon_state: States.exit_row_icon_state(is_current, is_pending)
    readonly property string badge_text: Texts.exit_badge_text(is_current, is_pending, in_service)
    readonly property real badge_width: is_current || is_pending ? 108 : 0

    signal choose()
    signal scroll_up_one_row()
    signal scroll_down_one_row()

    // A click and the accessible default action: nothing while a request runs.
    function activate() {
        if (!busy) choose()
    }

    height: Theme.row_height
    color: state_name === "current" ? Theme.white
         : state_name === "pressed" ? Theme.overlay_pressed
         : state_name === "hovered" ? Theme.overlay_hovered : Theme.transparent

    FontMetrics {
        id: metrics
        font: title_text.font
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 36
        anchors.rightMargin: 14
        spacing: 12

        Item {
            objectName: "icon_column"
            Layout.minimumWidth: 16
            Layout.maximumWidth: 16
            Layout.fillHeight: true

            NodeKindBadge {
                objectName: "exit_kind_badge"
                y: 14.5
                size: 15
                kind: exit_row.kind
                glyph_color: exit_row.icon_state === "current" ? Theme.black
                           : exit_row.icon_state === "pending" ? Theme.pending : Theme.exit_icon
                cutout_color: exit_row.icon_state === "current" ? Theme.white : Theme.badge_cutout
            }
        }

        Text {
            id: title_text
            objectName: "exit_title"
            Layout.fillWidth: true
            Layout.fillHeight: true
            // Layouts place items on whole pixels: a text narrower than its own width is elided.
            Layout.preferredWidth: Math.ceil(implicitWidth)
            Layout.maximumWidth: Math.ceil(implicitWidth)
            Layout.minimumWidth: Math.min(Math.ceil(implicitWidth), metrics.advanceWidth("\u2026"))
            text: exit_row.title
            textFormat: Text.PlainText
            font.family: Theme.font_family
            font.pixelSize: Theme.exit_title_size
            font.weight: exit_row.is_current ? Font.Bold : Font.Normal
            color: exit_row.state_name === "current" ? Theme.black
                 : exit_row.state_name === "plain" ? Theme.text_secondary : Theme.white
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Item {
            objectName: "exit_gap"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.preferredWidth: 0
            Layout.fillHeight: true
        }

        Text {
            id: subtitle_text
            objectName: "exit_subtitle"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: Math.min(Math.ceil(implicitWidth), exit_row.width * 0.42)
            Layout.maximumWidth: Math.min(Math.ceil(implicitWidth), exit_row.width * 0.42)
            Layout.minimumWidth: Math.min(Math.ceil(implicitWidth), subtitle_metrics.advanceWidth("\u2026"))
            text: exit_row.subtitle
            textFormat: Text.PlainText
            font.family: Theme.font_family
            font.pixelSize: Theme.exit_subtitle_size
            color: exit_row.state_name === "current" ? Theme.exit_subtitle_current : Theme.text_caption
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text

            FontMetrics {
                id: subtitle_metrics
                font: subtitle_text.font
            }
        }

        Text {
            objectName: "exit_badge"
            Layout.minimumWidth: exit_row.badge_width
            Layout.maximumWidth: exit_row.badge_width
            Layout.fillHeight: true
            text: exit_row.badge_text
            textFormat: Text.PlainText
            font.family: Theme.font_family
            font.pixelSize: Theme.exit_badge_size
            font.weight: Font.ExtraBold
            color: States.exit_badge_is_black(exit_row.is_current, exit_row.is_pending, exit_row.in_service)
                   ? Theme.black : Theme.pending
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.NoWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Rectangle {
        objectName: "exit_rule"
        y: Theme.row_height - 1
        width: exit_row.width
        height: 1
        color: Theme.rule
    }

    MouseArea {
        id: touch
        objectName: "exit_touch"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: exit_row.busy ? Qt.ArrowCursor : Qt.PointingHandCursor
        onClicked: exit_row.activate()
        onWheel: (wheel) => Scroll.take_wheel(wheel, step => step > 0 ? exit_row.scroll_down_one_row()
                                                                       : exit_row.scroll_up_one_row())
        Accessible.role: Accessible.Button
        Accessible.name: Texts.exit_row_accessible_name(exit_row.title, exit_row.subtitle)
        Accessible.onPressAction: exit_row.activate()
    }
}

import QtQuick
import QtQuick.Layouts
import Ostrel.Ui
import "Conditions.js" as Conditions
import "ExitListScroll.js" as Scroll

// qmllint disable unqualified
// Qt 6.4's qmllint reports every id of this file used inside its inline components, which
// the engine resolves; it has no pragma to say so.

// The exit list column: the filter bar (way back, filter field, clear), a rule, the kind
// chips and the exit list with its scroll strip, or the empty state while there is no row.
// It keeps no state of the list: every request leaves through a callback and the result
// comes back through the inputs.
Item {
    id: body

    property bool busy: false
    property bool can_return_to_tunnel: false
    property string current_exit_key: ""
    property string current_exit_id: ""
    property string pending_exit_id: ""
    property int matching_count: 0
    property int residential_count: 0
    property int datacenter_count: 0
    property int kind_filter: -1
    property ItemModel exit_rows: null
    property int total_count: 0
    property alias filter_text: filter_field.text

    // The scroll strip, from three numbers of the list.
    readonly property real scroll_max: Scroll.scroll_max(exit_list.contentHeight, exit_list.height)
    readonly property real thumb_height: Scroll.thumb_height(scroll_max, exit_list.contentHeight, exit_list.height,
                                                             list_area.height)
    readonly property real thumb_travel: Scroll.thumb_travel(list_area.height, thumb_height)
    readonly property real thumb_y: Scroll.thumb_y(scroll_offset, scroll_max, thumb_travel)
    readonly property real scroll_offset: exit_list.contentY - exit_list.originY
    // The strip's drag anchor and the unsnapped offset a drag asks for.
    property real strip_drag_start_y: 0
    property real strip_drag_start_offset: 0
    property real strip_drag_max: 0
    property real strip_drag_target: 0
    readonly property alias exit_list: exit_list

    signal back_to_tunnel()
    signal search_edited(string text)
    signal set_kind_filter(int kind)
    signal choose_exit(string exit_id)
    signal toggle_group(string key)

    // Moves the list at once, without animation.
    function scroll_to(offset) {
        exit_list.contentY = exit_list.originY + offset
    }

    // One wheel step over a row or the strip: to the neighbouring row boundary.
    function scroll_by_row(step) {
        scroll_to(Scroll.offset_after_step(step, scroll_offset, exit_list.contentHeight, exit_list.height))
    }

    // A list that shrank below its offset shows its end rather than empty space.
    function keep_in_range() {
        if (scroll_offset > scroll_max) scroll_to(scroll_max)
    }

    function clear_filter() {
        filter_field.text = ""
        body.search_edited("")
    }

    function strip_pressed(y) {
        strip_drag_start_y = y
        strip_drag_start_offset = scroll_offset
        strip_drag_max = scroll_max
    }

    function strip_moved(y) {
        if (!(scroll_max > 0) || !(thumb_travel > 0)) return
        if (Scroll.drag_needs_reanchor(strip_drag_max, scroll_max)) strip_pressed(y)
        strip_drag_target = Scroll.drag_target(scroll_max, thumb_travel, y, strip_drag_start_y,
                                               strip_drag_start_offset)
        scroll_to(Scroll.snap_drag_target(strip_drag_target, scroll_max))
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "filter_bar"
            Layout.fillWidth: true
            Layout.minimumHeight: Theme.row_height
            Layout.maximumHeight: Theme.row_height
            color: Theme.picker_bar

            RowLayout {
                anchors.fill: parent
                spacing: 0

                Loader {
                    objectName: "back_to_tunnel_part"
                    active: Conditions.back_to_tunnel_button_shown(body.can_return_to_tunnel)
                    visible: active
                    Layout.minimumWidth: Theme.row_height
                    Layout.maximumWidth: Theme.row_height
                    Layout.fillHeight: true
                    sourceComponent: IconButton {
                        objectName: "back_to_tunnel_button"
                        label: "Back to the tunnel"
                        glyph: "\ue72b"
                        icon_font: true
                        glyph_size: Theme.picker_button_glyph_size
                        onClicked: body.back_to_tunnel()
                    }
                }

                TextField {
                    id: filter_field
                    objectName: "filter_field"
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    Layout.preferredWidth: 0
                    Layout.minimumHeight: Theme.row_height
                    Layout.maximumHeight: Theme.row_height
                    placeholder: "Filter by country or city"
                    frameless: true
                    onEdited: (text) => body.search_edited(text)
                }

                Loader {
                    objectName: "clear_filter_part"
                    active: Conditions.clear_filter_button_shown(filter_field.text)
                    visible: active
                    Layout.minimumWidth: Theme.row_height
                    Layout.maximumWidth: Theme.row_height
                    Layout.fillHeight: true
                    sourceComponent: IconButton {
                        objectName: "clear_filter_button"
                        label: "Clear the filter"
                        glyph: "\ue711"
                        icon_font: true
                        glyph_size: Theme.picker_button_glyph_size
                        onClicked: body.clear_filter()
                    }
                }
            }
        }

        Rectangle {
            objectName: "filter_separator"
            Layout.fillWidth: true
            Layout.minimumHeight: 1
            Layout.maximumHeight: 1
            color: Theme.rule
        }

        KindChipBar {
            objectName: "kind_chip_bar"
            Layout.fillWidth: true
            Layout.minimumHeight: Theme.row_height
            Layout.maximumHeight: Theme.row_height
            matching_count: body.matching_count
            residential_count: body.residential_count
            datacenter_count: body.datacenter_count
            kind_filter: body.kind_filter
            onKind_selected: (kind) => body.set_kind_filter(kind)
        }

        Item {
            id: list_area
            objectName: "list_area"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            // Virtualised: only the rows in view exist. No flicking, no dragging and no wheel
            // of its own; the rows and the strip move it by whole rows.
            ListView {
                id: exit_list
                objectName: "exit_list"
                anchors.fill: parent
                model: body.exit_rows
                interactive: false
                cacheBuffer: 0
                reuseItems: true
                boundsBehavior: Flickable.StopAtBounds
                Accessible.role: Accessible.List
                // qmllint: 6.4 describes Qt.callLater as a property
                onContentHeightChanged: Qt.callLater(body.keep_in_range) // qmllint disable type
                // qmllint: 6.4 describes Qt.callLater as a property
                onHeightChanged: Qt.callLater(body.keep_in_range) // qmllint disable type

                delegate: ExitListRow {
                    width: exit_list.width
                    busy: body.busy
                    current_exit_key: body.current_exit_key
                    current_exit_id: body.current_exit_id
                    pending_exit_id: body.pending_exit_id
                    onToggle_group: (key) => body.toggle_group(key)
                    onChoose_exit: (exit_id) => body.choose_exit(exit_id)
                    onScroll_step: (step) => body.scroll_by_row(step)
                }
            }

            Loader {
                objectName: "scroll_strip_part"
                active: body.scroll_max > 0
                x: list_area.width - 10
                width: 10
                height: list_area.height
                sourceComponent: Item {
                    objectName: "scroll_strip"

                    Rectangle {
                        objectName: "scroll_thumb"
                        x: 2
                        y: body.thumb_y
                        width: 6
                        height: body.thumb_height
                        color: strip_touch.pressed ? Theme.scroll_thumb_pressed : Theme.scroll_thumb
                    }

                    MouseArea {
                        id: strip_touch
                        objectName: "scroll_strip_touch"
                        anchors.fill: parent
                        acceptedButtons: Qt.LeftButton
                        cursorShape: Qt.PointingHandCursor
                        preventStealing: true
                        onPressed: (mouse) => body.strip_pressed(mouse.y)
                        onPositionChanged: (mouse) => { if (pressed) body.strip_moved(mouse.y) }
                        onWheel: (wheel) => Scroll.take_wheel(wheel, body.scroll_by_row)
                    }
                }
            }

            Loader {
                objectName: "empty_state_part"
                active: Conditions.exit_list_empty_state_shown(exit_list.count)
                anchors.fill: parent
                sourceComponent: ExitListEmptyState {
                    total_count: body.total_count
                }
            }
        }
    }
}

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
    property alias filter_text: filter_bar.filter_text

    // The list's scroll range; the strip shows while there is one.
    readonly property real scroll_max: Scroll.scroll_max(exit_list.contentHeight, exit_list.height)
    readonly property real scroll_offset: exit_list.contentY - exit_list.originY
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

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        FilterBar {
            id: filter_bar
            objectName: "filter_bar"
            Layout.fillWidth: true
            Layout.minimumHeight: Theme.row_height
            Layout.maximumHeight: Theme.row_height
            can_return_to_tunnel: body.can_return_to_tunnel
            onBack_to_tunnel: body.back_to_tunnel()
            onSearch_edited: (text) => body.search_edited(text)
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
                sourceComponent: ScrollStrip {
                    objectName: "scroll_strip"
                    scroll_max: body.scroll_max
                    scroll_offset: body.scroll_offset
                    content_height: exit_list.contentHeight
                    visible_height: exit_list.height
                    onScroll_to: (offset) => body.scroll_to(offset)
                    onScroll_step: (step) => body.scroll_by_row(step)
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

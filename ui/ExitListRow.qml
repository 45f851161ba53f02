import QtQuick
import "Conditions.js" as Conditions

// qmllint disable unqualified
// Qt 6.4's qmllint reports every id of this file used inside its inline components, which
// the engine resolves; it has no pragma to say so.

// One row of the exit list, 44 px high: a country group header or an exit, chosen by the
// row's record, wired to the list: the body's values in, the children's requests out.
Item {
    id: row

    // The row's record, from the model's roles.
    required property int index
    required property bool is_header
    required property string key
    required property string title
    required property string subtitle
    required property int exit_count
    required property bool collapsed
    required property bool has_flag
    required property string flag_source
    required property string exit_id
    required property int kind
    required property bool in_service

    // From the body.
    property bool busy: false
    property string current_exit_key: ""
    property string current_exit_id: ""
    property string pending_exit_id: ""

    signal toggle_group(string key)
    signal choose_exit(string exit_id)
    // One wheel step: 1 towards the end of the list, -1 towards its top.
    signal scroll_step(int step)

    height: Theme.row_height

    Loader {
        objectName: "exit_group_header_part"
        active: Conditions.exit_group_header_shown(row.is_header)
        anchors.fill: parent
        sourceComponent: ExitGroupHeader {
            key: row.key
            title: row.title
            has_flag: row.has_flag
            flag_source: row.flag_source
            exit_count: row.exit_count
            collapsed: row.collapsed
            // Group keys compare as exact strings.
            holds_current: row.key === row.current_exit_key
            onToggle: row.toggle_group(row.key)
            onScroll_up_one_row: row.scroll_step(-1)
            onScroll_down_one_row: row.scroll_step(1)
        }
    }

    Loader {
        objectName: "exit_row_part"
        active: Conditions.exit_row_shown(row.is_header)
        anchors.fill: parent
        sourceComponent: ExitRow {
            title: row.title
            subtitle: row.subtitle
            kind: row.kind
            in_service: row.in_service
            busy: row.busy
            // Ids compare as their exact decimal texts; an exit row always has one.
            is_current: row.exit_id === row.current_exit_id
            is_pending: row.exit_id === row.pending_exit_id
            onChoose: row.choose_exit(row.exit_id)
            onScroll_up_one_row: row.scroll_step(-1)
            onScroll_down_one_row: row.scroll_step(1)
        }
    }
}

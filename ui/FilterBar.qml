import QtQuick
import QtQuick.Layouts
import "Conditions.js" as Conditions

// qmllint disable unqualified
// Qt 6.4's qmllint reports every id of this file used inside its inline components, which
// the engine resolves; it has no pragma to say so.

// The exit list's filter bar: the way back to the tunnel, the filter field and its clear
// button. The field's text is the filter text; every edit leaves through search_edited.
Rectangle {
    id: bar

    property bool can_return_to_tunnel: false
    property alias filter_text: filter_field.text

    signal back_to_tunnel()
    signal search_edited(string text)

    // The field is emptied first, so the filter text is already empty when search_edited runs.
    function clear_filter() {
        filter_field.text = ""
        bar.search_edited("")
    }

    color: Theme.picker_bar

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Loader {
            objectName: "back_to_tunnel_part"
            active: Conditions.back_to_tunnel_button_shown(bar.can_return_to_tunnel)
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
                onClicked: bar.back_to_tunnel()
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
            onEdited: (text) => bar.search_edited(text)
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
                onClicked: bar.clear_filter()
            }
        }
    }
}

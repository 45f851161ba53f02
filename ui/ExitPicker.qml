import QtQuick
import QtQuick.Layouts
import Ostrel.Ui
import "Conditions.js" as Conditions
import "ExitPickerStates.js" as States
import "ExitPickerTexts.js" as Texts

// The exit picker screen: the exit list column with, in a wide window, the divider and the
// world map beside it; below them the busy bar while a request runs and the counter bar.
// It keeps nothing of its own: inputs come from the facade, callbacks go back to it.
Item {
    id: page

    // The window is wide: room for the world map beside the column.
    property bool wide_layout: false
    readonly property real exit_panel_width: States.exit_panel_width(width)
    readonly property string exit_count_text: Texts.exit_count_text(MainWindow.shown_count, MainWindow.total_count,
                                                                    MainWindow.country_count)

    objectName: "exit_picker"

    function store_filter_text(text) {
        MainWindow.search_text = text
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "content_row"
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            ExitPickerBody {
                id: body
                objectName: "exit_picker_body"
                Layout.minimumWidth: page.exit_panel_width
                Layout.maximumWidth: page.exit_panel_width
                Layout.preferredWidth: page.exit_panel_width
                Layout.fillHeight: true
                busy: MainWindow.busy
                can_return_to_tunnel: MainWindow.can_return_to_tunnel
                current_exit_key: MainWindow.current_exit_key
                current_exit_id: MainWindow.current_exit_id
                matching_count: MainWindow.matching_count
                datacenter_count: MainWindow.datacenter_count
                residential_count: MainWindow.residential_count
                exit_rows: MainWindow.exit_rows
                kind_filter: MainWindow.kind_filter
                pending_exit_id: MainWindow.pending_exit_id
                total_count: MainWindow.total_count
                // The field's side of the two-way link with search_text (the facade's side is
                // the Binding below). The field reports an edit before it takes the new text,
                // so the edit's text is stored first: the handler reads search_text.
                onFilter_textChanged: page.store_filter_text(filter_text)
                onBack_to_tunnel: MainWindow.back_to_tunnel()
                onSearch_edited: (text) => {
                    page.store_filter_text(text)
                    MainWindow.search_edited(text)
                }
                onSet_kind_filter: (kind) => MainWindow.set_kind_filter(kind)
                onChoose_exit: (exit_id) => MainWindow.choose_exit(exit_id)
                onToggle_group: (key) => MainWindow.toggle_group(key)
            }

            // An inactive Loader in a layout still takes its cell unless it is hidden.
            Loader {
                objectName: "exit_picker_divider_part"
                active: Conditions.exit_picker_divider_shown(page.wide_layout)
                visible: active
                Layout.minimumWidth: 1
                Layout.maximumWidth: 1
                Layout.fillHeight: true
                sourceComponent: VerticalRule {
                    objectName: "exit_picker_divider"
                }
            }

            // The world map's place: its host drops in here and takes the rest of the row.
            Loader {
                objectName: "exit_picker_map_part"
                active: Conditions.exit_picker_map_shown(page.wide_layout)
                visible: active
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumWidth: 0
                Layout.preferredWidth: 0
                sourceComponent: WorldMapHost {
                    objectName: "exit_picker_map_host"
                }
            }
        }

        Loader {
            objectName: "exit_picker_indicator_part"
            active: Conditions.exit_picker_indicator_shown(MainWindow.busy)
            visible: active
            Layout.fillWidth: true
            Layout.minimumHeight: 4
            Layout.maximumHeight: 4
            sourceComponent: ActivityIndicator {}
        }

        Rectangle {
            objectName: "counter_bar"
            Layout.fillWidth: true
            Layout.minimumHeight: 56
            Layout.maximumHeight: 56
            color: Theme.picker_bar

            Rectangle {
                objectName: "counter_bar_rule"
                width: parent.width
                height: 1
                color: Theme.rule
            }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 18
                anchors.rightMargin: 18
                anchors.topMargin: 6
                anchors.bottomMargin: 6
                spacing: 10

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }

                Text {
                    objectName: "exit_count_text"
                    Layout.preferredWidth: Math.ceil(implicitWidth)
                    Layout.minimumWidth: Math.ceil(implicitWidth)
                    Layout.fillHeight: true
                    text: page.exit_count_text
                    textFormat: Text.PlainText
                    font.family: Theme.font_family
                    font.pixelSize: Theme.counter_size
                    font.weight: Font.Bold
                    color: Theme.text_caption
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.NoWrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }

    // The facade's side of the link: its value wins when the page is created, and a change
    // from the logic (sign-out empties it) reaches the field.
    Binding {
        target: body
        property: "filter_text"
        value: MainWindow.search_text
    }
}

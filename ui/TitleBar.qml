import QtQuick
import QtQuick.Layouts
import "Conditions.js" as Conditions
import "Formulas.js" as Formulas

// qmllint disable unqualified
// Qt 6.4's qmllint reports every id of this file used inside its inline components, which
// the engine resolves; it has no pragma to say so.

// The drawn title bar: brand, status pill, spacer (the caption that drags the window),
// account button and caption buttons, in one row.
Rectangle {
    id: title_bar

    property int hovered_caption_button: 0
    property bool window_maximized: false
    property bool account_panel_open: false
    property bool show_account_button: false
    property bool show_status_pill: false
    property string tunnel_state: ""
    property string tunnel_title: ""
    readonly property real status_pill_right: Formulas.status_pill_right(show_status_pill, pill.natural_width)
    readonly property real pill_width: show_status_pill ? pill.natural_width : 0

    signal account_clicked()
    signal status_clicked()

    objectName: "title_bar_background"
    height: Formulas.TITLE_BAR_HEIGHT
    color: Theme.bar

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            objectName: "brand_group"
            Layout.minimumWidth: 128
            Layout.maximumWidth: 128
            Layout.fillHeight: true

            Item {
                objectName: "logo_box"
                x: 16
                width: 20
                height: Theme.row_height

                Image {
                    objectName: "logo"
                    x: 0
                    y: 12
                    width: 20
                    height: 20
                    // Drawn from ui/assets/logo.svg by tools/make_logo_images.py; Qt takes
                    // logo@2x.png on a screen of device pixel ratio 2.
                    source: "qrc:/ui/assets/logo.png"
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                    asynchronous: true
                    Accessible.role: Accessible.Graphic
                }
            }

            Text {
                objectName: "window_title_text"
                x: Theme.row_height
                y: 0
                height: Theme.row_height
                text: "OstrelVPN"
                textFormat: Text.PlainText
                font.family: Theme.font_family
                font.pixelSize: Theme.title_size
                font.weight: Font.ExtraBold
                color: Theme.text_primary
                verticalAlignment: Text.AlignVCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        // Hidden, the pill takes no room, draws nothing and takes no input.
        StatusPill {
            id: pill
            visible: title_bar.show_status_pill
            state: title_bar.tunnel_state
            title: title_bar.tunnel_title
            Layout.minimumWidth: natural_width
            Layout.maximumWidth: natural_width
            Layout.fillHeight: true
            onClicked: title_bar.status_clicked()
        }

        Item {
            objectName: "title_bar_spacer"
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        Loader {
            objectName: "account_button_part"
            active: Conditions.account_button_shown(title_bar.show_account_button)
            visible: active
            Layout.minimumWidth: Formulas.ACCOUNT_BUTTON_WIDTH
            Layout.maximumWidth: Formulas.ACCOUNT_BUTTON_WIDTH
            Layout.fillHeight: true
            sourceComponent: AccountButton {
                active: title_bar.account_panel_open
                onClicked: title_bar.account_clicked()
            }
        }

        CaptionButtonRow {
            objectName: "caption_buttons"
            hovered: title_bar.hovered_caption_button
            maximized: title_bar.window_maximized
            Layout.minimumWidth: Formulas.CAPTION_ROW_WIDTH
            Layout.maximumWidth: Formulas.CAPTION_ROW_WIDTH
            Layout.fillHeight: true
        }
    }
}

import QtQuick
import QtQuick.Layouts
import Ostrel.Ui
import "Conditions.js" as Conditions
import "Formulas.js" as Formulas

// qmllint disable unqualified
// Qt 6.4's qmllint reports every id of this file used inside its inline components, which
// the engine resolves; it has no pragma to say so.

// The main window: the title bar, the screen area with the current screen and the notice
// banner in one column, then the overlays in drawing order (each click-away layer just
// before its panel, the account panel last, so it lies over everything).
Window {
    id: root

    readonly property bool wide_layout: Formulas.wide_layout(width)

    // The title bar's handlers: at most one of the two panels is open after either click.
    function status_pill_toggle() {
        MainWindow.account_panel_open = false
        MainWindow.circuit_panel_open = !MainWindow.circuit_panel_open
    }

    function account_button_toggle() {
        MainWindow.circuit_panel_open = false
        MainWindow.account_panel_open = !MainWindow.account_panel_open
    }

    title: "OstrelVPN"
    width: 704
    height: 616
    minimumWidth: Formulas.window_min_width(title_bar.pill_width, MainWindow.account_button_width)
    minimumHeight: 528
    visible: false
    flags: Qt.Window | Qt.FramelessWindowHint
    color: MainWindow.software_rendering ? Theme.window_background : Theme.transparent

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleBar {
            id: title_bar
            Layout.fillWidth: true
            Layout.minimumHeight: Formulas.TITLE_BAR_HEIGHT
            Layout.maximumHeight: Formulas.TITLE_BAR_HEIGHT
            hovered_caption_button: MainWindow.hovered_caption_button
            window_maximized: MainWindow.window_maximized
            account_panel_open: MainWindow.account_panel_open
            show_account_button: Conditions.signed_in_screen(MainWindow.current_screen)
            show_status_pill: Conditions.signed_in_screen(MainWindow.current_screen)
            tunnel_state: MainWindow.tunnel_state
            tunnel_title: MainWindow.tunnel_title
            onAccount_clicked: root.account_button_toggle()
            onStatus_clicked: root.status_pill_toggle()
        }

        Rectangle {
            objectName: "screen_area"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 0
            color: Theme.bar

            // The screens and panels that the first frame may not show are named by their files,
            // so their components load when they are first needed, not with the window.
            Item {
                objectName: "screen_clip"
                anchors.fill: parent
                clip: true

                Loader {
                    objectName: "sign_in_screen_part"
                    anchors.fill: parent
                    active: Conditions.sign_in_screen_shown(MainWindow.current_screen)
                    sourceComponent: SignInScreen {
                        wide_layout: root.wide_layout
                    }
                }
                Loader {
                    objectName: "exit_picker_part"
                    anchors.fill: parent
                    active: Conditions.exit_picker_shown(MainWindow.current_screen)
                    Component.onCompleted: setSource("ExitPicker.qml", { wide_layout: Qt.binding(() => root.wide_layout) })
                }
                Loader {
                    objectName: "tunnel_screen_part"
                    anchors.fill: parent
                    active: Conditions.tunnel_screen_shown(MainWindow.current_screen)
                    Component.onCompleted: setSource("TunnelScreen.qml", { wide_layout: Qt.binding(() => root.wide_layout) })
                }
            }
        }

        // An inactive Loader in a layout still takes its cell unless it is hidden.
        Loader {
            objectName: "notice_banner_part"
            active: Conditions.notice_banner_shown(MainWindow.notice_text)
            visible: active
            Layout.fillWidth: true
            // qmllint: a Loader's item is a QObject to the tools
            Layout.preferredHeight: item ? item.implicitHeight : 0 // qmllint disable type
            sourceComponent: NoticeBanner {
                text: MainWindow.notice_text
                is_warning: MainWindow.notice_is_warning
                onDismiss: MainWindow.dismiss_notice()
            }
        }
    }

    Loader {
        objectName: "circuit_scrim_part"
        active: Conditions.circuit_scrim_shown(MainWindow.circuit_panel_open, MainWindow.current_screen)
        sourceComponent: ClickAwayScrim {
            onClicked: MainWindow.circuit_panel_open = false
        }
    }
    Loader {
        objectName: "circuit_panel_part"
        active: Conditions.circuit_panel_shown(MainWindow.circuit_panel_open, MainWindow.current_screen)
        source: "TunnelCircuitPanel.qml"
    }
    Loader {
        objectName: "account_scrim_part"
        active: Conditions.account_scrim_shown(MainWindow.account_panel_open)
        sourceComponent: ClickAwayScrim {
            onClicked: MainWindow.account_panel_open = false
        }
    }
    Loader {
        objectName: "account_panel_part"
        active: Conditions.account_panel_shown(MainWindow.account_panel_open)
        source: "AccountPanel.qml"
    }

    // The window frame reads the pill's right edge from the facade.
    Binding {
        target: MainWindow
        property: "status_pill_right"
        value: title_bar.status_pill_right
    }
}

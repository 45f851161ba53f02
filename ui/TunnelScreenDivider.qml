import QtQuick

// The 1 px line between the tunnel facts and the world map of a wide window.
Rectangle {
    objectName: "tunnel_screen_divider"
    width: 1
    color: Theme.rule
}

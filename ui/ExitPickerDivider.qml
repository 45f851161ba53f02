import QtQuick

// The 1 px line between the exit list column and the world map.
Rectangle {
    objectName: "exit_picker_divider"
    implicitWidth: 1
    color: Theme.rule
}

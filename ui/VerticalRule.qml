import QtQuick

// The 1 px line between the list or facts column and the world map of a wide window.
Rectangle {
    implicitWidth: 1
    color: Theme.rule
}

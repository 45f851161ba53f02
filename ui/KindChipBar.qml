import QtQuick
import QtQuick.Layouts

// The three node-kind chips under the filter bar, each with the number of exits it would
// show. A click only reports the kind; the selection moves when kind_filter comes back.
Rectangle {
    id: bar

    property int matching_count: 0
    property int residential_count: 0
    property int datacenter_count: 0
    property int kind_filter: -1

    signal kind_selected(int kind)

    height: Theme.row_height
    color: Theme.chip_bar

    RowLayout {
        anchors.fill: parent
        spacing: 0

        KindChip {
            objectName: "chip_all"
            Layout.fillWidth: true
            Layout.fillHeight: true
            kind: -1
            label: "All"
            count: bar.matching_count
            accessible_label: "Show every node"
            kind_filter: bar.kind_filter
            onKind_selected: (kind) => bar.kind_selected(kind)
        }

        Rectangle {
            Layout.minimumWidth: 1
            Layout.maximumWidth: 1
            Layout.fillHeight: true
            color: Theme.rule
        }

        KindChip {
            objectName: "chip_residential"
            Layout.fillWidth: true
            Layout.fillHeight: true
            kind: 1
            label: "Residential"
            count: bar.residential_count
            accessible_label: "Show residential nodes only"
            kind_filter: bar.kind_filter
            onKind_selected: (kind) => bar.kind_selected(kind)
        }

        Rectangle {
            Layout.minimumWidth: 1
            Layout.maximumWidth: 1
            Layout.fillHeight: true
            color: Theme.rule
        }

        KindChip {
            objectName: "chip_datacenter"
            Layout.fillWidth: true
            Layout.fillHeight: true
            kind: 2
            label: "Datacenter"
            count: bar.datacenter_count
            accessible_label: "Show datacentre nodes only"
            kind_filter: bar.kind_filter
            onKind_selected: (kind) => bar.kind_selected(kind)
        }
    }

    Rectangle {
        objectName: "chip_bar_line"
        y: Theme.row_height - 1
        width: bar.width
        height: 1
        color: Theme.rule
    }
}

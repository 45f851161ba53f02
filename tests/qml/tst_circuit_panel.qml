import QtQuick
import QtTest
import Ostrel.Ui
import "facade.js" as Facade

// The tunnel circuit panel: its stack, the hops and their dots and line, the colours by state,
// and the MODE row.
TestCase {
    id: testCase
    name: "TunnelCircuitPanel"
    when: windowShown
    visible: true
    width: 704
    height: 616

    Component {
        id: panel_component
        TunnelCircuitPanel {}
    }

    function init() {
        Facade.reset(MainWindow)
    }

    function make_panel() {
        const panel = createTemporaryObject(panel_component, testCase)
        verify(panel !== null)
        waitForRendering(panel)
        return panel
    }

    function part(parent, name) {
        const item = findChild(parent, name)
        verify(item !== null, name)
        return item
    }

    function test_stack_of_header_hops_rule_and_mode() {
        const p = make_panel()
        compare([p.x, p.y, p.width, p.height], [128, 44, 360, 220])
        verify(Qt.colorEqual(p.color, "#f2000000"))
        compare(p.border.width, 1)
        const stack = [["circuit_header", 0, 44], ["entry_hop", 44, 44], ["exit_hop", 88, 44],
                       ["handshake_hop", 132, 44], ["mode_rule", 176, 1], ["mode_row", 177, 44]]
        for (const [name, y, h] of stack) {
            const item = part(p, name)
            compare([item.x, item.y, item.width, item.height], [0, y, 360, h], name)
        }
        const header = part(p, "circuit_header")
        compare(part(p, "circuit_title").mapToItem(header, 0, 0).x, 14)
        const state = part(p, "circuit_state_text")
        compare(state.mapToItem(header, 0, 0).x + state.width, 346)
        compare(part(part(p, "mode_row"), "fact_value").width, 196)
    }

    function test_hop_columns_dots_and_line() {
        const p = make_panel()
        const column = p.label_column_width
        for (const [name, upper, lower] of [["entry_hop", false, true], ["exit_hop", true, true],
                                            ["handshake_hop", true, false]]) {
            const hop = part(p, name)
            compare(part(hop, "hop_dot_column").mapToItem(hop, 0, 0).x, 14, name)
            compare(part(hop, "hop_label").mapToItem(hop, 0, 0).x, 42, name)
            compare(part(hop, "hop_label").width, column, name)
            compare(part(hop, "hop_value").mapToItem(hop, 0, 0).x, 42 + column + 12, name)
            compare(part(hop, "hop_value").width, 360 - 14 - (42 + column + 12), name)
            const dot = part(hop, "hop_dot")
            const centre = dot.mapToItem(hop, 4, 4)
            compare([centre.x, centre.y], [22, 22], name)
            compare(dot.radius, 4)
            compare(part(hop, "upper_segment").active, upper, name)
            compare(part(hop, "lower_segment").active, lower, name)
        }
        // The line runs from the entry dot (panel y 66) to the handshake dot (panel y 154).
        const top = part(part(p, "entry_hop"), "lower_segment").mapToItem(p, 0, 0)
        const bottom = part(part(p, "handshake_hop"), "upper_segment")
        compare([top.x, top.y], [21, 66])
        compare(bottom.mapToItem(p, 0, bottom.item.height).y, 154)
    }

    // "HANDSHAKE" is wider than the 52 px the label column keeps at least: the column takes the
    // widest label for every hop, so no label runs into its value and the values stay aligned.
    function test_longest_label_keeps_clear_of_its_value() {
        const p = make_panel()
        MainWindow.entry_location = "Frankfurt am Main · Germany, a long entry name to elide"
        MainWindow.current_exit_title = "Reykjavik · Iceland"
        MainWindow.handshake_text = "37 s ago"
        waitForRendering(p)
        const hops = ["entry_hop", "exit_hop", "handshake_hop"].map((name) => part(p, name))
        const labels = hops.map((hop) => part(hop, "hop_label"))
        const widest = Math.max(...labels.map((label) => label.implicitWidth))
        verify(part(p, "handshake_hop").label_natural_width > 52, "the longest label is wider than 52 px")
        compare(p.label_column_width, Math.ceil(widest))
        const value_x = part(hops[0], "hop_value").mapToItem(p, 0, 0).x
        for (let i = 0; i < hops.length; ++i) {
            const label = labels[i]
            const value = part(hops[i], "hop_value")
            const label_right = label.mapToItem(p, 0, 0).x + label.implicitWidth
            const value_left = value.mapToItem(p, 0, 0).x
            verify(label_right <= value_left, labels[i].text + " ends at " + label_right + ", its value starts at " + value_left)
            compare(value_left, value_x, "values aligned: " + label.text)
            compare(value_left + value.width, 346, "value ends at the padding: " + label.text)
        }
    }

    function test_colours_by_state_data() {
        return [
            { tag: "up", state: "up", title: "TUNNEL UP", notice: "", header: "#46c08a",
              entry: "#46c08a", exit: "#46c08a" },
            { tag: "up, notice left", state: "up", title: "TUNNEL UP", notice: "n", header: "#46c08a",
              entry: "#46c08a", exit: "#e3a008" },
            { tag: "pending", state: "pending", title: "ACTIVATING", notice: "n", header: "#e3a008",
              entry: "#8a909a", exit: "#e3a008" },
            { tag: "down", state: "down", title: "TUNNEL DOWN", notice: "", header: "#e5484d",
              entry: "#8a909a", exit: "#8a909a" },
            { tag: "other word", state: "", title: "", notice: "", header: "#46c08a",
              entry: "#8a909a", exit: "#8a909a" },
        ]
    }
    function test_colours_by_state(data) {
        const p = make_panel()
        MainWindow.tunnel_state = data.state
        MainWindow.tunnel_title = data.title
        MainWindow.activation_notice = data.notice
        const state = part(p, "circuit_state_text")
        compare(state.text, data.title)
        verify(Qt.colorEqual(state.color, data.header), "header")
        verify(Qt.colorEqual(part(part(p, "entry_hop"), "hop_dot").color, data.entry), "entry")
        verify(Qt.colorEqual(part(part(p, "exit_hop"), "hop_dot").color, data.exit), "exit")
        verify(Qt.colorEqual(part(part(p, "handshake_hop"), "hop_dot").color, data.entry), "handshake")
    }

    function test_hop_values_and_mode_row() {
        const p = make_panel()
        const value = (hop) => part(part(p, hop), "hop_value")
        for (const hop of ["entry_hop", "exit_hop", "handshake_hop"]) {
            compare(value(hop).text, "\u2014", hop)
            verify(Qt.colorEqual(value(hop).color, "#c2c6cc"), hop)
        }
        MainWindow.entry_location = "Paris \u00b7 France"
        MainWindow.current_exit_title = "Reykjavik \u00b7 Iceland"
        MainWindow.handshake_text = "37 s ago"
        compare(value("entry_hop").text, "Paris \u00b7 France")
        compare(value("exit_hop").text, "Reykjavik \u00b7 Iceland")
        compare(value("handshake_hop").text, "37 s ago")

        const mode = part(part(p, "mode_row"), "fact_value")
        compare(part(part(p, "mode_row"), "fact_label").text, "MODE")
        compare(mode.text, "\u2014")
        verify(Qt.colorEqual(mode.color, "#8a909a"))
        MainWindow.tunnel_path = "Embedded \u00b7 user-space path"
        verify(Qt.colorEqual(mode.color, "#e3a008"))
        MainWindow.tunnel_path = "WireGuard service \u00b7 kernel path"
        verify(Qt.colorEqual(mode.color, "#c2c6cc"))
    }

    function test_dot_pixels() {
        const p = make_panel()
        MainWindow.tunnel_state = "up"
        MainWindow.activation_notice = "n"
        waitForRendering(p)
        const image = grabImage(p)
        verify(Qt.colorEqual(image.pixel(22, 44 + 22), "#46c08a"), "entry dot")
        verify(Qt.colorEqual(image.pixel(22, 88 + 22), "#e3a008"), "exit dot")
    }

    // In the window: a click inside the panel keeps it open, one on the layer below closes it,
    // and the sign-in screen hides it without clearing the flag.
    Loader {
        id: window_loader
        active: false
        source: "qrc:/qt/qml/Ostrel/Ui/Main.qml"
    }

    function test_in_the_window() {
        MainWindow.current_screen = MainWindow.Tunnel
        MainWindow.circuit_panel_open = true
        window_loader.active = true
        const win = window_loader.item
        win.visible = true
        waitForRendering(win.contentItem)
        const panel = findChild(win.contentItem, "tunnel_circuit_panel")
        verify(panel !== null)
        mouseClick(panel, 300, 200)
        verify(MainWindow.circuit_panel_open)
        MainWindow.current_screen = MainWindow.SignIn
        compare(findChild(win.contentItem, "circuit_panel_part").item, null)
        verify(MainWindow.circuit_panel_open)
        MainWindow.current_screen = MainWindow.ExitPicker
        const again = findChild(win.contentItem, "tunnel_circuit_panel")
        verify(again !== null)
        mouseClick(win.contentItem, 600, 500)
        verify(!MainWindow.circuit_panel_open)
        window_loader.active = false
    }
}

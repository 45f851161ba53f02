import QtQuick
import QtTest
import QtQuick.Window
import Ostrel.Ui
import OstrelTest 1.0
import "qrc:/qt/qml/Ostrel/Ui/Formulas.js" as Formulas

// The exit picker on the facade: layout, counter line, filter bar, chips, rows and headers,
// the wheel and the strip, the empty state and the route of ids to the handler.
TestCase {
    id: testCase
    name: "ExitPicker"
    when: windowShown

    // The screen stands in a window of its own, which takes pointer input.
    Window {
        id: stage
        width: 880
        height: 600
        visible: true

        Loader {
            id: page_host
            width: stage.width
            height: stage.height
            sourceComponent: ExitPicker {
                wide_layout: Formulas.wide_layout(stage.width)
            }
        }
    }

    function colour(c, expected, what) { verify(Qt.colorEqual(c, expected), (what || "") + ": " + c + " is not " + expected) }
    function part(name) { return findChild(page_host.item, name) }
    function page() { return page_host.item }
    function body() { return part("exit_picker_body") }
    function list() { return part("exit_list") }
    function strip() { return part("scroll_strip") }
    function offset() { return list().contentY - list().originY }
    function row(i) { return list().itemAtIndex(i) }
    function header_at(i) { return findChild(row(i), "group_touch").parent }
    function exit_at(i) { return findChild(row(i), "exit_touch").parent }
    function scene_x(item) { return item.mapToItem(page(), 0, 0).x }
    function scene_y(item) { return item.mapToItem(page(), 0, 0).y }

    function header(key, title, count, options) {
        return Object.assign({ is_header: true, key: key, title: title, exit_count: count, has_flag: true }, options || {})
    }
    function exit(id, city, name, options) {
        return Object.assign({ exit_id: id, title: city, subtitle: name, kind: 2, in_service: true, key: "se" },
                             options || {})
    }
    // n exit rows with consecutive ids from 1000.
    function exits(n) {
        const rows = []
        for (let i = 0; i < n; ++i) rows.push(exit(String(1000 + i), "City " + i, "node-" + i))
        return rows
    }

    function initTestCase() {
        stage.requestActivate()
        tryVerify(() => stage.active)
    }

    function init() {
        CallLog.reset_window()
        CallLog.clear()
        stage.width = 880
        stage.height = 600
        page_host.active = false
        page_host.active = true
        mouseMove(stage.contentItem, stage.width - 1, stage.height - 1)
    }

    function cleanupTestCase() {
        CallLog.reset_window()
    }

    // ---- Screen layout ----

    function test_layout_data() {
        return [
            { tag: "880 wide", width: 880, column: 420, divider: true },
            { tag: "879 wide", width: 879, column: 879, divider: false },
            { tag: "1100 wide", width: 1100, column: 420, divider: true },
        ]
    }
    function test_layout(d) {
        stage.width = d.width
        waitForRendering(page())
        compare(body().width, d.column)
        compare(part("exit_picker_divider") !== null, d.divider)
        compare(part("exit_picker_map_host") !== null, d.divider)
        if (d.divider) {
            compare([scene_x(part("exit_picker_divider")), part("exit_picker_divider").width], [420, 1])
            compare([scene_x(part("exit_picker_map_host")), part("exit_picker_map_host").width], [421, d.width - 421])
            compare(part("exit_picker_map_host").height, 600 - 56)
            colour(part("exit_picker_divider").color, "#14ffffff", "divider")
        }
        const bar = part("counter_bar")
        compare([scene_x(bar), scene_y(bar), bar.width, bar.height], [0, 600 - 56, d.width, 56])
        colour(bar.color, "#bf000000", "counter bar")
        colour(part("counter_bar_rule").color, "#14ffffff", "bar rule")
        compare(part("counter_bar_rule").height, 1)
    }

    // While busy a 4 px bar lies directly above the counter bar across the whole width, and
    // the list and the map are 4 px shorter.
    function test_busy_indicator() {
        compare(part("exit_picker_indicator_part").item, null)
        MainWindow.busy = true
        const bar = part("exit_picker_indicator_part")
        verify(bar.item !== null)
        waitForRendering(page())
        compare([scene_x(bar), scene_y(bar), bar.width, bar.height], [0, 600 - 60, 880, 4])
        compare(body().height, 600 - 60)
        compare(part("exit_picker_map_host").height, 600 - 60)
        MainWindow.busy = false
        compare(bar.item, null)
        tryCompare(body(), "height", 600 - 56)
    }

    function test_counter_line_data() {
        return [
            { tag: "all", shown: 12, total: 12, countries: 5, text: "12 exits \u00b7 5 countries" },
            { tag: "filtered", shown: 3, total: 12, countries: 5, text: "3 / 12 exits \u00b7 5 countries" },
            { tag: "empty", shown: 0, total: 0, countries: 0, text: "0 exits \u00b7 0 countries" },
        ]
    }
    function test_counter_line(d) {
        MainWindow.shown_count = d.shown
        MainWindow.total_count = d.total
        MainWindow.country_count = d.countries
        const text = part("exit_count_text")
        compare(text.text, d.text)
        compare(text.Accessible.name, d.text)
        waitForRendering(page())
        // 18 px from the bar's right edge, in a 44 px slot 6 px below the bar's top.
        compare(scene_x(text) + text.width, 880 - 18)
        compare([scene_y(text) - scene_y(part("counter_bar")), text.height], [6, 44])
        colour(text.color, "#ff8a909a", "counter line")
    }

    // ---- Filter bar ----

    function test_filter_bar_layout() {
        waitForRendering(page())
        const field = part("filter_field")
        compare([scene_y(part("filter_bar")), part("filter_bar").height], [0, 44])
        compare([scene_y(part("filter_separator")), part("filter_separator").height], [44, 1])
        compare([scene_y(part("kind_chip_bar")), part("kind_chip_bar").height], [45, 44])
        compare([scene_y(part("list_area")), part("list_area").height], [89, 600 - 56 - 89])
        compare([scene_x(field), field.width], [0, 420])
        compare(field.placeholder, "Filter by country or city")
        verify(field.frameless)
        colour(part("filter_bar").color, "#bf000000", "filter bar")

        MainWindow.can_return_to_tunnel = true
        waitForRendering(page())
        compare([scene_x(field), field.width], [44, 376])
        const back = part("back_to_tunnel_button")
        compare([back.label, back.glyph, back.glyph_size, back.icon_font], ["Back to the tunnel", "\ue72b", 14, true])
        MainWindow.busy = true  // the way back does not look at busy
        mouseClick(back)
        compare(CallLog.screen_calls(), ["back_to_tunnel"])
    }

    // Each keystroke stores the whole text in search_text before search_edited runs with it;
    // the first character brings the Clear button, the last one deleted takes it away.
    function test_typing_edits_the_filter() {
        let seen = []
        const watch = (call) => seen.push(call + "=" + MainWindow.search_text)
        CallLog.screen_called.connect(watch)
        mouseClick(part("filter_field"))
        keyClick("s")
        keyClick("e")
        waitForRendering(page())
        compare(seen, ["search_edited(s)=s", "search_edited(se)=se"])
        const clear = part("clear_filter_button")
        verify(clear !== null)
        compare([scene_x(clear), clear.width], [376, 44])
        compare(part("filter_field").width, 376)
        compare([clear.label, clear.glyph, clear.glyph_size], ["Clear the filter", "\ue711", 14])
        keyClick(Qt.Key_Backspace)
        keyClick(Qt.Key_Backspace)
        compare(part("clear_filter_part").item, null)
        compare(seen.length, 4)
        compare(seen[3], "search_edited()=")
        CallLog.screen_called.disconnect(watch)
    }

    // Clear: the field is emptied first (and search_text with it), then search_edited("")
    // runs exactly once; the button goes.
    function test_clear_order() {
        mouseClick(part("filter_field"))
        keyClick("f")
        keyClick("r")
        CallLog.clear()
        let seen = []
        const watch = (call) => seen.push([call, MainWindow.search_text, part("filter_field").text])
        CallLog.screen_called.connect(watch)
        mouseClick(part("clear_filter_button"))
        CallLog.screen_called.disconnect(watch)
        compare(seen, [["search_edited()", "", ""]])
        compare(MainWindow.search_text, "")
        verify(findChild(part("filter_field"), "placeholder_text").visible)
        compare(part("clear_filter_part").item, null)
    }

    // The facade's filter text wins when the page is made, and the logic emptying it (sign-out)
    // empties the field.
    function test_filter_text_link() {
        MainWindow.search_text = "par"
        page_host.active = false
        page_host.active = true
        compare(part("filter_field").text, "par")
        verify(part("clear_filter_button") !== null)
        compare(CallLog.screen_calls(), [])
        MainWindow.search_text = ""
        compare(part("filter_field").text, "")
        compare(part("clear_filter_part").item, null)
    }

    // ---- Kind chips ----

    function chip(name) { return part("chip_" + name) }
    function chip_texts(name) {
        return [findChild(chip(name), "chip_label").text, findChild(chip(name), "chip_count").text]
    }

    function test_chip_texts_and_counts() {
        MainWindow.matching_count = 1234
        MainWindow.residential_count = 0
        MainWindow.datacenter_count = -3
        compare(chip_texts("all"), ["All", "1234"])
        compare(chip_texts("residential"), ["Residential", "0"])
        compare(chip_texts("datacenter"), ["Datacenter", "-3"])
        compare(findChild(chip("all"), "chip_badge"), null)
        compare(findChild(chip("residential"), "chip_badge").kind, 1)
        compare(findChild(chip("datacenter"), "chip_badge").kind, 2)
        compare(findChild(chip("datacenter"), "chip_badge").size, 14)
        compare(findChild(chip("all"), "chip_touch").Accessible.name, "Show every node")
        compare(findChild(chip("residential"), "chip_touch").Accessible.name, "Show residential nodes only")
        compare(findChild(chip("datacenter"), "chip_touch").Accessible.name, "Show datacentre nodes only")
        waitForRendering(page())
        compare(part("chip_bar_line").y, 43)
        compare(chip("all").width + chip("residential").width + chip("datacenter").width + 2, 420)
    }

    function chip_looks(name) {
        const c = chip(name)
        return [c.color, findChild(c, "chip_label").color, findChild(c, "chip_count").color]
    }

    function test_chip_selection_follows_the_facade_only() {
        let looks = chip_looks("all")
        colour(looks[0], "#ffffffff", "All selected")
        colour(looks[1], "#ff000000", "All label")
        colour(looks[2], "#99000000", "All count")
        looks = chip_looks("residential")
        colour(looks[0], "#00000000", "Residential plain")
        colour(looks[1], "#ffc2c6cc", "Residential label")
        colour(looks[2], "#ff8a909a", "Residential count")

        // A click reports the kind but selects nothing by itself; also while busy.
        MainWindow.busy = true
        mouseClick(chip("residential"))
        compare(CallLog.screen_calls(), ["set_kind_filter(1)"])
        verify(chip("all").selected)
        CallLog.set_kind_filter_value(1)
        verify(chip("residential").selected && !chip("all").selected)
        colour(findChild(chip("residential"), "chip_badge").glyph_color, "#ff000000", "selected badge")
        mouseClick(chip("residential"))
        compare(CallLog.screen_calls(), ["set_kind_filter(1)", "set_kind_filter(1)"])

        CallLog.set_kind_filter_value(2)
        const badge = findChild(chip("datacenter"), "chip_badge")
        colour(badge.glyph_color, "#ff000000", "datacenter badge")
        colour(badge.cutout_color, "#ffffffff", "datacenter bars on the white chip")
        CallLog.set_kind_filter_value(0)
        verify(!chip("all").selected && !chip("residential").selected && !chip("datacenter").selected)
    }

    function test_chip_hover_and_press() {
        CallLog.set_kind_filter_value(-1)
        const c = chip("datacenter")
        mouseMove(c, 20, 20)
        colour(c.color, "#1affffff", "hovered")
        colour(findChild(c, "chip_label").color, "#ffffffff", "hovered label")
        colour(findChild(c, "chip_count").color, "#ff8a909a", "hovered count")
        mousePress(c, 20, 20)
        colour(c.color, "#33ffffff", "pressed")
        // Held down and moved off: pressed, not hovered.
        mouseMove(c, 20, 200)
        colour(c.color, "#33ffffff", "pressed off the chip")
        colour(findChild(c, "chip_label").color, "#ffc2c6cc", "label off the chip")
        mouseRelease(c, 20, 200)
        compare(CallLog.screen_calls(), [])
    }

    function test_chip_accessible_action() {
        findChild(chip("datacenter"), "chip_touch").Accessible.pressAction()
        compare(CallLog.screen_calls(), ["set_kind_filter(2)"])
    }

    // ---- Group headers ----

    function test_header_contents() {
        CallLog.set_exit_rows([header("se", "Sweden", 1), header("fr", "France", 12, { has_flag: false, collapsed: true }),
                               header("atlantis", "Atlantis", 0, { has_flag: false })])
        waitForRendering(page())
        const se = header_at(0)
        compare(findChild(se, "group_count").text, "1 node")
        compare(findChild(se, "group_title").text, "Sweden")
        compare(findChild(se, "group_touch").Accessible.name, "Sweden, 1 node")
        compare(findChild(se, "group_chevron").text, "\ue70d")
        compare(findChild(se, "flag_image").source, "image://flags/se")
        compare(findChild(se, "flag_image").status, Image.Ready)
        compare(findChild(se, "flag_code_text"), null)
        // Chevron at 14, flag box at 36, title at 70; the count ends 14 px before the edge.
        compare([scene_x(findChild(se, "group_chevron")), scene_x(findChild(se, "flag_box")),
                 scene_x(findChild(se, "group_title"))], [14, 36, 70])
        const count = findChild(se, "group_count")
        compare(Math.round(scene_x(count) + count.width), 420 - 14)
        compare([findChild(se, "flag_frame").y, findChild(se, "flag_frame").width, findChild(se, "flag_frame").height],
                [13, 24, 18])

        const fr = header_at(1)
        compare(findChild(fr, "group_count").text, "12 nodes")
        compare(findChild(fr, "group_touch").Accessible.name, "France, 12 nodes")
        compare(findChild(fr, "group_chevron").text, "\ue76c")
        compare(findChild(fr, "flag_code_text").text, "FR")
        compare(findChild(fr, "flag_image"), null)
        const atlantis = findChild(header_at(2), "flag_code_text")
        compare(atlantis.text, "ATLANTIS")
        verify(atlantis.truncated)
        compare(findChild(header_at(2), "group_count").text, "0 nodes")
    }

    // The white dot: only while the group is collapsed and holds the current exit.
    function test_current_exit_dot_data() {
        return [
            { tag: "collapsed, current", key: "se", collapsed: true, dot: true },
            { tag: "expanded, current", key: "se", collapsed: false, dot: false },
            { tag: "collapsed, another", key: "fr", collapsed: true, dot: false },
        ]
    }
    function test_current_exit_dot(d) {
        MainWindow.current_exit_key = "se"
        CallLog.set_exit_rows([header(d.key, "Somewhere", 2, { collapsed: d.collapsed })])
        waitForRendering(page())
        const dot = findChild(header_at(0), "current_exit_dot")
        compare(dot !== null, d.dot)
        if (d.dot) {
            const title = findChild(header_at(0), "group_title")
            compare(Math.round(scene_x(dot)), Math.round(scene_x(title) + title.width + 10))
            compare([dot.width, dot.height, dot.radius], [8, 8, 4])
        }
    }

    function test_header_states_and_click() {
        CallLog.set_exit_rows([header("se", "Sweden", 3, { collapsed: true })])
        waitForRendering(page())
        const h = header_at(0)
        const touch = findChild(h, "group_touch")
        colour(h.color, "#00000000", "plain")
        colour(findChild(h, "group_title").color, "#fff2f3f5", "plain title")
        colour(findChild(h, "group_chevron").color, "#ff8a909a", "plain chevron")
        mouseMove(touch, 100, 20)
        colour(h.color, "#1affffff", "hovered")
        colour(findChild(h, "group_title").color, "#ffffffff", "hovered title")
        colour(findChild(h, "group_chevron").color, "#ffffffff", "hovered chevron")
        mousePress(touch, 100, 20)
        colour(h.color, "#33ffffff", "pressed")
        colour(findChild(h, "group_count").color, "#ff8a909a", "count in every state")
        mouseRelease(touch, 100, 20)
        MainWindow.busy = true  // a header toggles also while busy
        touch.Accessible.pressAction()
        compare(CallLog.screen_calls(), ["toggle_group(se)", "toggle_group(se)"])
    }

    // A very narrow list gives up the title's width first.
    function test_narrow_header_elides_the_title() {
        stage.width = 180
        CallLog.set_exit_rows([header("se", "The United Kingdom of Great Britain", 12)])
        waitForRendering(page())
        const h = header_at(0)
        verify(findChild(h, "group_title").truncated)
        compare(findChild(h, "flag_box").width, 24)
        const count = findChild(h, "group_count")
        compare(Math.round(scene_x(count) + count.width), 180 - 14)
    }

    // ---- Exit rows ----

    function looks_of(r) {
        return [r.color, findChild(r, "exit_title").color, findChild(r, "exit_subtitle").color,
                findChild(r, "exit_kind_badge").glyph_color, findChild(r, "exit_badge").text,
                findChild(r, "exit_badge").color]
    }

    function test_exit_row_states_data() {
        return [
            { tag: "plain", current: "", pending: "", service: true,
              looks: ["#00000000", "#ffc2c6cc", "#ff8a909a", "#ff46c08a", "", null] },
            { tag: "pending", current: "", pending: "7", service: true,
              looks: ["#00000000", "#ffc2c6cc", "#ff8a909a", "#ffe3a008", "ACTIVATING", "#ffe3a008"] },
            { tag: "current in service", current: "7", pending: "", service: true,
              looks: ["#ffffffff", "#ff000000", "#99000000", "#ff000000", "IN SERVICE", "#ff000000"] },
            { tag: "current not in service", current: "7", pending: "", service: false,
              looks: ["#ffffffff", "#ff000000", "#99000000", "#ff000000", "ACTIVATING", "#ffe3a008"] },
            { tag: "current and pending", current: "7", pending: "7", service: true,
              looks: ["#ffffffff", "#ff000000", "#99000000", "#ff000000", "ACTIVATING", "#ffe3a008"] },
        ]
    }
    function test_exit_row_states(d) {
        CallLog.set_exit_rows([exit("7", "Stockholm", "se-sto-wg-001", { in_service: d.service })])
        CallLog.set_current_exit(d.current)
        CallLog.set_pending_exit(d.pending)
        waitForRendering(page())
        const r = exit_at(0)
        const looks = looks_of(r)
        for (let i = 0; i < 6; ++i) if (i !== 4 && d.looks[i] !== null) colour(looks[i], d.looks[i], d.tag + " " + i)
        compare(looks[4], d.looks[4])
        compare(findChild(r, "exit_badge").width, d.looks[4] === "" ? 0 : 108)
        compare(findChild(r, "exit_title").font.weight, d.current !== "" ? Font.Bold : Font.Normal)
        colour(findChild(r, "exit_kind_badge").cutout_color, d.current !== "" ? "#ffffffff" : "#ff0b0d0f", "cutout")
    }

    function test_exit_row_geometry() {
        CallLog.set_exit_rows([exit("7", "Stockholm", "se-sto-wg-001")])
        waitForRendering(page())
        const r = exit_at(0)
        const badge = findChild(r, "exit_kind_badge")
        compare([scene_x(badge) - scene_x(r), badge.y + badge.parent.y, badge.size], [36, 14.5, 15])
        compare(scene_x(findChild(r, "exit_title")) - scene_x(r), 36 + 16 + 12)
        // No badge: the subtitle ends 26 px (spacing 12 and padding 14) from the right edge.
        const subtitle = findChild(r, "exit_subtitle")
        compare(Math.round(scene_x(subtitle) + subtitle.width), 420 - 26)
        compare(findChild(exit_at(0), "exit_touch").Accessible.name, "Stockholm se-sto-wg-001")
        colour(findChild(r, "exit_rule").color, "#14ffffff", "rule")
        compare([findChild(r, "exit_rule").y, findChild(r, "exit_rule").height], [43, 1])
    }

    // A long name never takes more than 42 % of the row; both texts are elided at the end.
    function test_long_texts_are_elided() {
        const long_name = "a-very-long-exit-node-name-that-goes-on-and-on-and-on"
        CallLog.set_exit_rows([exit("7", "A city with a remarkably long name indeed", long_name)])
        stage.width = 300
        waitForRendering(page())
        const subtitle = findChild(exit_at(0), "exit_subtitle")
        verify(subtitle.width <= 300 * 0.42)
        verify(subtitle.truncated)
        verify(findChild(exit_at(0), "exit_title").truncated)
    }

    function test_exit_row_hover_and_press() {
        CallLog.set_exit_rows([exit("7", "Stockholm", "a"), exit("8", "Malmö", "b")])
        CallLog.set_current_exit("7")
        waitForRendering(page())
        const current = exit_at(0)
        mouseMove(findChild(current, "exit_touch"), 100, 20)
        colour(current.color, "#ffffffff", "current ignores hover")
        colour(findChild(current, "exit_title").color, "#ff000000", "current title")
        const other = exit_at(1)
        const touch = findChild(other, "exit_touch")
        mouseMove(touch, 100, 20)
        colour(other.color, "#1affffff", "hovered")
        colour(findChild(other, "exit_title").color, "#ffffffff", "hovered title")
        compare(touch.cursorShape, Qt.PointingHandCursor)
        mousePress(touch, 100, 20)
        colour(other.color, "#33ffffff", "pressed")
        mouseRelease(touch, 100, 20)
        compare(CallLog.screen_calls(), ["choose_exit(8)"])
    }

    // While busy a click and the accessible action do nothing, the cursor is the arrow, and
    // hover still shows.
    function test_busy_rows_refuse() {
        CallLog.set_exit_rows([exit("8", "Malmö", "b")])
        MainWindow.busy = true
        waitForRendering(page())
        const r = exit_at(0)
        const touch = findChild(r, "exit_touch")
        compare(touch.cursorShape, Qt.ArrowCursor)
        mouseClick(touch, 100, 20)
        touch.Accessible.pressAction()
        compare(CallLog.screen_calls(), [])
        mouseMove(touch, 120, 20)
        colour(r.color, "#1affffff", "hover while busy")
    }

    // Ids above 2^31 and 2^53 go from the row, by click and by the accessible action, to the
    // handler unchanged; -1 is an id like any other.
    function test_large_ids_reach_the_handler() {
        CallLog.set_exit_rows([exit("2147483649", "A", "a"), exit("9007199254740993", "B", "b"), exit("-1", "C", "c"),
                               exit("9223372036854775807", "D", "d")])
        waitForRendering(page())
        mouseClick(findChild(exit_at(0), "exit_touch"), 100, 20)
        mouseClick(findChild(exit_at(1), "exit_touch"), 100, 20)
        findChild(exit_at(2), "exit_touch").Accessible.pressAction()
        findChild(exit_at(3), "exit_touch").Accessible.pressAction()
        compare(CallLog.screen_calls(), ["choose_exit(2147483649)", "choose_exit(9007199254740993)", "choose_exit(-1)",
                                "choose_exit(9223372036854775807)"])
        // The row of 2^53 + 1 is current, not the one of 2^53 that a number would round to.
        CallLog.set_exit_rows([exit("9007199254740992", "A", "a"), exit("9007199254740993", "B", "b")])
        CallLog.set_current_exit("9007199254740993")
        compare([exit_at(0).is_current, exit_at(1).is_current], [false, true])
        // No exit current: no row is, -1 included.
        CallLog.set_exit_rows([exit("-1", "C", "c")])
        CallLog.set_current_exit("")
        verify(!exit_at(0).is_current)
    }

    // ---- Wheel and strip ----

    // The list area is 440 px high in a 585 px page (585 - 56 - 89).
    function use_440_px_list() {
        stage.height = 585
        waitForRendering(page())
        compare(list().height, 440)
    }

    function test_wheel_steps_by_rows_data() {
        return [
            { tag: "down from 50", from: 50, dy: -120, to: 88 },
            { tag: "up from 50", from: 50, dy: 120, to: 44 },
            { tag: "down from 88", from: 88, dy: -120, to: 132 },
            { tag: "up from 88", from: 88, dy: 120, to: 44 },
            { tag: "up at the top", from: 0, dy: 120, to: 0 },
            { tag: "a tiny movement is a whole row", from: 0, dy: -1, to: 44 },
            { tag: "horizontal only: not taken", from: 88, dy: 0, dx: -120, to: 88 },
            { tag: "down at the end", from: 440, dy: -120, to: 440 },
        ]
    }
    function test_wheel_steps_by_rows(d) {
        use_440_px_list()
        CallLog.set_exit_rows(exits(20))
        waitForRendering(page())
        body().scroll_to(d.from)
        compare(offset(), d.from)
        const first = list().indexAt(10, list().contentY + 10)
        mouseWheel(findChild(row(first), "exit_touch"), 100, 20, d.dx || 0, d.dy)
        compare(offset(), d.to)
    }

    // An end off the row grid: 11 rows (484 px) in 444 px, so C - V = 40. Headers step too.
    function test_wheel_over_headers_and_short_lists() {
        stage.height = 589
        CallLog.set_exit_rows([header("se", "Sweden", 9)].concat(exits(9)).concat([header("fr", "France", 1)]))
        waitForRendering(page())
        compare(list().height, 444)
        mouseWheel(findChild(header_at(0), "group_touch"), 100, 20, 0, -120)
        compare(offset(), 40)
        mouseWheel(findChild(row(1), "exit_touch"), 100, 20, 0, -120)
        compare(offset(), 40)
        mouseWheel(findChild(row(1), "exit_touch"), 100, 20, 0, 120)
        compare(offset(), 0)
        // Content no taller than the list: nothing moves and there is no strip.
        CallLog.set_exit_rows(exits(4))
        waitForRendering(page())
        mouseWheel(findChild(row(0), "exit_touch"), 100, 20, 0, -120)
        compare(offset(), 0)
        compare(part("scroll_strip_part").item, null)
    }

    function test_strip_geometry_data() {
        return [
            { tag: "20 rows", rows: 20, max: 440, thumb: 220 },
            { tag: "thousands of rows", rows: 5000, max: 5000 * 44 - 440, thumb: 22 },
        ]
    }
    function test_strip_geometry(d) {
        use_440_px_list()
        CallLog.set_exit_rows(exits(d.rows))
        waitForRendering(page())
        compare(body().scroll_max, d.max)
        const thumb = part("scroll_thumb")
        compare([scene_x(part("scroll_strip")), part("scroll_strip").width, part("scroll_strip").height], [410, 10, 440])
        compare([thumb.x, thumb.width, thumb.height, thumb.y], [2, 6, d.thumb, 0])
        colour(thumb.color, "#ffffffff", "thumb")
        body().scroll_to(d.max)
        compare(thumb.y, 440 - d.thumb)
    }

    // 20 rows in 440 px: a 50 px drag asks for 100 and lands on 88; the bottom reaches 440.
    function test_strip_drag() {
        use_440_px_list()
        CallLog.set_exit_rows(exits(20))
        waitForRendering(page())
        const touch = part("scroll_strip_touch")
        mousePress(touch, 5, 100)
        colour(part("scroll_thumb").color, "#ffd9d9d9", "pressed thumb")
        mouseMove(touch, 5, 150)
        compare(strip().strip_drag_target, 100)
        compare(offset(), 88)
        mouseMove(touch, 5, 320)
        compare(offset(), 440)
        mouseMove(touch, 5, 400)
        compare(offset(), 440)
        mouseRelease(touch, 5, 400)
        colour(part("scroll_thumb").color, "#ffffffff", "released thumb")
        // Pressing the track away from the thumb does not jump.
        body().scroll_to(0)
        mouseClick(touch, 5, 400)
        compare(offset(), 0)
        // The wheel over the strip steps by rows.
        mouseWheel(touch, 5, 100, 0, -120)
        compare(offset(), 44)
    }

    // The content grows during a drag: the drag starts again from where the pointer is.
    function test_strip_drag_reanchors_when_the_content_changes() {
        use_440_px_list()
        CallLog.set_exit_rows(exits(20))
        waitForRendering(page())
        const touch = part("scroll_strip_touch")
        mousePress(touch, 5, 100)
        mouseMove(touch, 5, 150)
        compare(offset(), 88)
        CallLog.set_exit_rows(exits(40))
        tryCompare(body(), "scroll_max", 40 * 44 - 440)
        mouseMove(touch, 5, 151)
        compare(strip().strip_drag_start_y, 151)
        compare(offset(), 88)
        mouseMove(touch, 5, 152)
        verify(Math.abs(strip().strip_drag_target - (88 + 1320 / strip().thumb_travel)) < 1e-6)
        mouseRelease(touch, 5, 152)
    }

    // ---- The list as a whole ----

    // Only the rows in view exist, whatever the number of exits; a model written in place
    // keeps the offset.
    function test_virtualised_and_kept_in_place() {
        use_440_px_list()
        CallLog.set_exit_rows(exits(10000))
        waitForRendering(page())
        compare(list().count, 10000)
        let made = 0
        const children = list().contentItem.children
        for (let i = 0; i < children.length; ++i) if (children[i].visible && children[i].exit_id !== undefined) ++made
        verify(made <= Math.ceil(440 / 44) + 1, "rows made: " + made)
        body().scroll_to(4400)
        const rows = exits(10000)
        rows[3].title = "Changed"
        rows[105].title = "Changed too"
        CallLog.set_exit_rows(rows)
        compare(offset(), 4400)
        compare(findChild(row(105), "exit_title").text, "Changed too")
    }

    // A list that shrinks below its offset shows its end.
    function test_shrinking_list_shows_its_end() {
        use_440_px_list()
        CallLog.set_exit_rows(exits(100))
        body().scroll_to(1000)
        CallLog.set_exit_rows(exits(15))
        tryCompare(testCase, "offset_now", 15 * 44 - 440)
    }
    readonly property real offset_now: page_host.item && list() ? list().contentY - list().originY : -1

    // ---- Empty state ----

    function test_empty_state_data() {
        return [
            { tag: "nothing announced", total: 0, title: "No exits available",
              message: "The service has not announced any exit nodes yet." },
            { tag: "filtered away", total: 57, title: "Nothing matches that filter",
              message: "Clear the filter to see all 57 exits." },
        ]
    }
    function test_empty_state(d) {
        MainWindow.total_count = d.total
        MainWindow.matching_count = 4
        const title = part("empty_state_title")
        const message = part("empty_state_message")
        compare([title.text, message.text], [d.title, d.message])
        compare([title.font.pixelSize, message.font.pixelSize], [15, 13])
        colour(title.color, "#ffc2c6cc", "title")
        colour(message.color, "#ff8a909a", "message")
        compare(part("scroll_strip_part").item, null)
        compare(findChild(chip("all"), "chip_count").text, "4")
        CallLog.set_exit_rows(exits(1))
        tryCompare(part("empty_state_part"), "item", null)
    }

    function test_empty_state_wraps_in_a_narrow_window() {
        stage.width = 200
        MainWindow.total_count = 12345
        waitForRendering(page())
        const message = part("empty_state_message")
        verify(message.lineCount > 1)
        compare(part("empty_state_title").lineCount, 1)
        compare(message.width, 200)
    }

    // ---- Pixels where the colour is fixed ----

    function test_pixels() {
        CallLog.set_exit_rows([header("se", "Sweden", 1), exit("7", "Stockholm", "s")])
        CallLog.set_current_exit("7")
        CallLog.set_kind_filter_value(-1)
        waitForRendering(page())
        const image = grabImage(page())
        colour(image.pixel(5, 45 + 20), "#ffffffff", "selected chip")
        colour(image.pixel(415, 89 + 44 + 20), "#ffffffff", "current row")
    }
}

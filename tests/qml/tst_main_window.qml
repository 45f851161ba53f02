import QtQuick
import QtTest
import Ostrel.Ui
import OstrelTest 1.0
import "facade.js" as Facade

// The real main window over the facade: its cells and widths, the title bar's outputs and
// colours, the banner, the panels, and where clicks at chosen points land.
TestCase {
    id: testCase
    name: "MainWindow"
    when: windowShown

    property var events: []

    Loader {
        id: loader
        source: "qrc:/qt/qml/Ostrel/Ui/Main.qml"
    }

    Connections {
        target: CallLog
        function onCalled(call) { testCase.events.push(call) }
    }

    Connections {
        target: MainWindow
        function onAccount_panel_open_changed() { testCase.events.push("account_panel_open=" + MainWindow.account_panel_open) }
    }

    function win() { return loader.item }
    function part(name) { return findChild(win().contentItem, name) }
    function windowX(item) { return item.mapToItem(win().contentItem, 0, 0).x }
    function windowY(item) { return item.mapToItem(win().contentItem, 0, 0).y }
    function colour(c, expected, what) { verify(Qt.colorEqual(c, expected), (what || "") + ": " + c + " is not " + expected) }

    function initTestCase() {
        win().visible = true
        waitForRendering(win().contentItem)
    }

    function init() {
        CallLog.clear()
        Facade.reset(MainWindow)
        win().width = 704
        win().height = 616
        events = []
        mouseMove(win().contentItem, 360, 300)
        settle()
    }

    // Lets the window lay out (layouts settle in the polish step before a frame).
    function settle() {
        wait(20)
    }

    function test_window_settings() {
        compare(win().title, "OstrelVPN")
        compare(win().width, 704)
        compare(win().height, 616)
        compare(win().minimumHeight, 528)
        compare(win().wide_layout, false)
        win().width = 880
        tryCompare(win(), "wide_layout", true)
        win().width = 879
        tryCompare(win(), "wide_layout", false)
    }

    function test_background_rule() {
        colour(win().color, "#00000000", "translucent")
        MainWindow.software_rendering = true
        colour(win().color, "#ff0b0d0f", "software")
    }

    // Brand and caption buttons only: no pill, no account button, pill area empty.
    function test_title_bar_on_the_sign_in_screen() {
        settle()
        const bar = part("title_bar_background")
        compare(bar.height, 44)
        compare(bar.width, 704)
        colour(bar.color, "#b3000000", "title bar")
        compare(part("brand_group").width, 128)
        compare(windowX(part("logo")), 16)
        compare(windowY(part("logo")), 12)
        compare(part("logo").width, 20)
        compare(windowX(part("window_title_text")), 44)
        compare(part("window_title_text").text, "OstrelVPN")
        compare(part("pill_touch").parent.visible, false)
        compare(part("account_button_part").item, null)
        compare(MainWindow.status_pill_left, 128)
        compare(MainWindow.status_pill_right, 128)
        compare(MainWindow.account_button_width, 0)
        const captions = part("caption_buttons")
        compare(windowX(captions), 704 - 138)
        compare(captions.width, 138)
        compare(win().minimumWidth, 528)
    }

    function test_title_bar_signed_in_data() {
        return [
            { tag: "down", state: "down", title: "TUNNEL DOWN", colour: "#e5484d", glyph: "\ue785" },
            { tag: "pending", state: "pending", title: "ACTIVATING", colour: "#e3a008", glyph: "\ue785" },
            { tag: "up", state: "up", title: "TUNNEL UP", colour: "#46c08a", glyph: "\ue72e" },
            { tag: "unknown", state: "Up", title: "TUNNEL UP", colour: "#46c08a", glyph: "\ue785" },
        ]
    }

    function test_title_bar_signed_in(data) {
        MainWindow.current_screen = MainWindow.ExitPicker
        MainWindow.tunnel_state = data.state
        MainWindow.tunnel_title = data.title
        settle()
        const title = part("pill_title")
        const pill = title.parent
        compare(windowX(pill), 128)
        compare(pill.width, title.implicitWidth + 50)
        compare(windowX(title), 128 + 38)
        compare(windowX(part("pill_glyph")), 128 + 12)
        compare(part("pill_glyph").text, data.glyph)
        colour(title.color, data.colour, "title")
        colour(part("pill_glyph").color, data.colour, "glyph")
        compare(MainWindow.status_pill_right, 128 + pill.width)
        compare(MainWindow.account_button_width, 44)
        const account = part("account_button_part")
        compare(windowX(account), 704 - 138 - 44)
        compare(account.width, 44)
        compare(windowX(part("caption_buttons")), 704 - 138)
        compare(win().minimumWidth, 528)
    }

    // The window is never narrower than 528 px, where every screen is whole; a title bar whose
    // fixed cells need more (a long tunnel title) widens it.
    function test_least_width_keeps_every_screen_whole_data() {
        return [
            { tag: "sign-in", screen: MainWindow.SignIn, part: "sign_in_screen" },
            { tag: "exit picker", screen: MainWindow.ExitPicker, part: "exit_picker" },
            { tag: "tunnel", screen: MainWindow.Tunnel, part: "tunnel_screen" },
        ]
    }
    function test_least_width_keeps_every_screen_whole(data) {
        MainWindow.current_screen = data.screen
        settle()
        compare(win().minimumWidth, 528)
        win().width = win().minimumWidth
        settle()
        const screen = part(data.part)
        compare(windowX(screen), 0)
        compare(screen.width, 528)
        // Nothing on the screen that shows starts left of the window or ends right of it.
        const out = []
        const walk = (item) => {
            if (!item.visible || item.width <= 0) return
            const x = item.mapToItem(win().contentItem, 0, 0).x
            if (x < -0.5 || x + item.width > 528.5) out.push(item.objectName + " " + x + "+" + item.width)
            if (item.clip) return  // what a clipping item holds may scroll, but shows only inside it
            for (let i = 0; i < item.children.length; ++i) walk(item.children[i])
        }
        walk(screen)
        compare(out, [], "cut off")
    }

    function test_least_width_grows_with_the_title_bar() {
        MainWindow.current_screen = MainWindow.Tunnel
        MainWindow.tunnel_title = "TUNNEL DOWN AND A MUCH LONGER TITLE THAN ANY STATE HAS"
        settle()
        const pill = part("pill_title").parent
        verify(128 + pill.width + 44 + 138 > 528)
        compare(win().minimumWidth, Math.ceil(128 + pill.width + 44 + 138))
    }

    // A longer title widens the pill and moves its right edge; nothing else moves.
    function test_longer_title_moves_only_the_pill_edge() {
        MainWindow.current_screen = MainWindow.Tunnel
        settle()
        const right = MainWindow.status_pill_right
        MainWindow.tunnel_title = "TUNNEL DOWN AND A LONGER TITLE"
        settle()
        verify(MainWindow.status_pill_right > right)
        compare(MainWindow.status_pill_right, 128 + part("pill_title").implicitWidth + 50)
        compare(windowX(part("account_button_part")), 704 - 182)
        compare(windowX(part("caption_buttons")), 704 - 138)
        compare(part("brand_group").width, 128)
    }

    function test_pill_pointer_states() {
        MainWindow.current_screen = MainWindow.Tunnel
        settle()
        const touch = part("pill_touch")
        const pill = touch.parent
        colour(pill.color, "#00000000", "rest")
        mouseMove(touch, 10, 10)
        colour(pill.color, "#1affffff", "hovered")
        mousePress(touch, 10, 10)
        colour(pill.color, "#33ffffff", "pressed")
        mouseRelease(touch, 10, 10)
        compare(MainWindow.circuit_panel_open, true)
    }

    function test_caption_buttons_data() {
        return [
            { tag: "none", hovered: 0, maximized: false },
            { tag: "minimise", hovered: 1, maximized: false },
            { tag: "maximise", hovered: 2, maximized: false },
            { tag: "restore hovered", hovered: 2, maximized: true },
            { tag: "close", hovered: 3, maximized: true },
            { tag: "out of range", hovered: 4, maximized: false },
        ]
    }

    function test_caption_buttons(data) {
        MainWindow.hovered_caption_button = data.hovered
        MainWindow.window_maximized = data.maximized
        settle()
        const names = ["minimize_button", "maximize_button", "close_button"]
        const glyphs = ["\ue921", data.maximized ? "\ue923" : "\ue922", "\ue8bb"]
        for (let i = 0; i < 3; ++i) {
            const button = part(names[i])
            const glyph = findChild(button, "caption_glyph")
            const on = data.hovered === i + 1
            compare(windowX(button), 704 - 138 + 46 * i, names[i])
            compare(button.width, 46)
            compare(button.height, 44)
            compare(glyph.text, glyphs[i])
            compare(glyph.font.family, "Segoe MDL2 Assets")
            compare(glyph.font.pixelSize, 10)
            colour(button.color, on ? "#ffffffff" : "#00000000", names[i])
            colour(glyph.color, on ? "#ff000000" : "#ffc2c6cc", names[i] + " glyph")
        }
    }

    function test_panel_toggles() {
        MainWindow.current_screen = MainWindow.ExitPicker
        settle()
        const pill = part("pill_touch")
        const account = findChild(part("account_button_part").item, "account_touch")
        mouseClick(pill)
        compare(MainWindow.circuit_panel_open, true)
        mouseClick(account)
        compare([MainWindow.circuit_panel_open, MainWindow.account_panel_open], [false, true])
        mouseClick(pill)
        compare([MainWindow.circuit_panel_open, MainWindow.account_panel_open], [true, false])
        mouseClick(pill)
        compare([MainWindow.circuit_panel_open, MainWindow.account_panel_open], [false, false])
        mouseClick(account)
        mouseClick(account)
        compare([MainWindow.circuit_panel_open, MainWindow.account_panel_open], [false, false])
    }

    function test_account_button_looks() {
        MainWindow.current_screen = MainWindow.Tunnel
        settle()
        const button = part("account_button_part").item
        const glyph = findChild(button, "account_glyph")
        const touch = findChild(button, "account_touch")
        compare(glyph.text, "\ue77b")
        compare(glyph.font.pixelSize, 16)
        colour(button.color, "#00000000", "rest")
        colour(glyph.color, "#ffc2c6cc", "rest glyph")
        mouseMove(touch, 20, 20)
        colour(button.color, "#1affffff", "hovered")
        colour(glyph.color, "#ffffffff", "hovered glyph")
        mousePress(touch, 20, 20)
        colour(button.color, "#33ffffff", "pressed")
        mouseRelease(touch, 20, 20)
        colour(button.color, "#26ffffff", "open")
        mouseMove(win().contentItem, 300, 20)
        colour(button.color, "#26ffffff", "open, not hovered")
        colour(glyph.color, "#ffffffff", "open glyph")
    }

    function test_notice_banner_forms_data() {
        return [
            { tag: "warning", warning: true, glyph: "\ue7ba", glyph_colour: "#e5484d", text_colour: "#e5484d" },
            { tag: "information", warning: false, glyph: "\ue946", glyph_colour: "#8a909a", text_colour: "#c2c6cc" },
        ]
    }

    function test_notice_banner_forms(data) {
        MainWindow.notice_is_warning = data.warning
        MainWindow.notice_text = "Run OstrelVPN as administrator to bring the tunnel up."
        settle()
        const banner = part("notice_background")
        compare(banner.height, 44)
        compare(banner.width, 704)
        compare(windowY(banner), 616 - 44)
        colour(banner.color, "#bf000000", "banner")
        compare(part("screen_area").height, 616 - 44 - 44)
        compare(part("notice_glyph").text, data.glyph)
        colour(part("notice_glyph").color, data.glyph_colour, "glyph")
        colour(part("notice_message").color, data.text_colour, "message")
        compare(windowX(part("notice_glyph_column")), 14)
        compare(windowX(part("notice_message")), 40)
        compare(part("notice_message").width, 704 - 94)
        const dismiss = part("dismiss_button")
        compare([windowX(dismiss), windowY(dismiss) - windowY(banner), dismiss.width, dismiss.height], [704 - 44, 0, 44, 44])
        const rule = part("notice_rule")
        compare([rule.y, rule.height, rule.width], [0, 1, 704])
        colour(rule.color, "#14ffffff", "rule")
    }

    // A long notice wraps, grows the banner by its lines and shrinks the screen area; the
    // dismiss button stays 44 x 44 at the top; narrowing re-wraps it.
    function test_notice_banner_wraps() {
        MainWindow.notice_text = "The service answered 502 Bad Gateway. ".repeat(12)
        settle()
        const banner = part("notice_background")
        const message = part("notice_message")
        verify(message.lineCount > 1)
        compare(banner.height, Math.max(44, message.contentHeight + 26))
        verify(banner.height > 44)
        compare(part("screen_area").height, 616 - 44 - banner.height)
        compare(part("dismiss_button").y, 0)
        compare(part("dismiss_button").height, 44)
        fuzzyCompare(message.y, (banner.height - message.height) / 2, 0.5)
        const tall = banner.height
        win().width = 528
        settle()
        verify(banner.height > tall)
        compare(message.width, 528 - 94)
        MainWindow.notice_text = " "
        settle()
        compare(part("notice_banner_part").item !== null, true)
        compare(banner.height, 44)
    }

    function test_notice_dismiss() {
        MainWindow.notice_text = "Session expired."
        settle()
        mouseClick(part("dismiss_button"))
        compare(CallLog.calls, ["dismiss_notice"])
    }

    function test_account_panel_geometry_data() {
        return [
            { tag: "preferred", width: 704 },
            { tag: "minimum", width: 528 },
            { tag: "wide", width: 1000 },
        ]
    }

    function test_account_panel_geometry(data) {
        win().width = data.width
        MainWindow.current_screen = MainWindow.Tunnel
        MainWindow.account_panel_open = true
        settle()
        const card = part("account_card")
        compare([windowX(card), windowY(card), card.width, card.height], [data.width - 410, 44, 272, 88])
        compare(windowX(card) + card.width, windowX(part("account_button_part")) + 44)
        colour(card.color, "#f2000000", "card")
        compare(card.border.width, 1)
        colour(card.border.color, "#33ffffff", "border")
        compare([part("account_info").height, part("account_divider").y, part("sign_out_row").y], [44, 44, 45])
        compare(windowX(part("device_line")), data.width - 410 + 14)
        compare(part("device_line").width, 244)
        compare(windowX(findChild(card, "action_glyph")), data.width - 410 + 14)
        compare(windowX(findChild(card, "action_label")), data.width - 410 + 42)
        compare(findChild(card, "action_label").width, 216)
    }

    function test_account_panel_lines() {
        MainWindow.account_panel_open = true
        settle()
        compare(part("device_line").text, "This device")
        compare(part("status_line").text, "")
        MainWindow.device_name = "Keen Viper"
        MainWindow.account_status = "active until 2027-01-14 · 2/5 devices"
        compare(part("device_line").text, "Keen Viper")
        compare(part("status_line").text, "active until 2027-01-14 · 2/5 devices")
        const info = part("account_info")
        const top = part("device_line").mapToItem(info, 0, 0).y
        const bottom = part("status_line").mapToItem(info, 0, part("status_line").height).y
        fuzzyCompare(top, 44 - bottom, 1)
        MainWindow.device_name = "A device name far too long to fit into the two hundred and forty four pixels"
        settle()
        verify(part("device_line").truncated)
        compare(part("account_card").width, 272)
    }

    // The panel closes, then sign_out runs; while busy the row does nothing.
    function test_sign_out_order_and_busy() {
        MainWindow.current_screen = MainWindow.Tunnel
        MainWindow.account_panel_open = true
        MainWindow.busy = true
        settle()
        events = []
        const touch = findChild(part("account_card"), "action_touch")
        colour(findChild(part("account_card"), "action_label").color, "#ff8a909a", "busy label")
        colour(findChild(part("account_card"), "action_glyph").color, "#ff8a909a", "busy glyph")
        mouseMove(touch, 100, 20)
        colour(part("sign_out_row").color, "#00000000", "no hover while busy")
        compare(touch.cursorShape, Qt.ArrowCursor)
        mouseClick(touch)
        compare(events, [])
        compare(MainWindow.account_panel_open, true)
        MainWindow.busy = false
        colour(findChild(part("account_card"), "action_label").color, "#ffe5484d", "enabled label")
        compare(touch.cursorShape, Qt.PointingHandCursor)
        mouseClick(touch)
        compare(events, ["account_panel_open=false", "sign_out"])
        settle()
        compare(part("account_panel_part").item, null)
    }

    // Clicks at chosen points: the scrims start below the title bar and take every click
    // outside their panel; the panel takes the clicks on itself.
    function test_clicks_reach_the_topmost_part() {
        MainWindow.current_screen = MainWindow.ExitPicker
        MainWindow.notice_text = "Session expired."
        MainWindow.account_panel_open = true
        settle()
        const c = win().contentItem
        mouseClick(c, 704 - 410 + 100, 60)           // the card's header
        compare(MainWindow.account_panel_open, true)
        mouseClick(c, 704 - 20, 616 - 20)            // the banner's Dismiss button, under the scrim
        compare(MainWindow.account_panel_open, false)
        compare(CallLog.calls, [])
        settle()
        mouseClick(c, 704 - 20, 616 - 20)            // now the Dismiss button itself
        compare(CallLog.calls, ["dismiss_notice"])
        mouseClick(c, 140, 22)                       // the pill opens the circuit panel
        compare(MainWindow.circuit_panel_open, true)
        settle()
        mouseClick(c, 200, 100)                      // on the circuit panel
        compare(MainWindow.circuit_panel_open, true)
        mouseClick(c, 600, 400)                      // below it: the scrim
        compare(MainWindow.circuit_panel_open, false)
        MainWindow.circuit_panel_open = true
        settle()
        mouseClick(c, 140, 22)                       // the pill again, above the scrim
        compare(MainWindow.circuit_panel_open, false)
        MainWindow.account_panel_open = true
        settle()
        mouseClick(c, 704 - 138 - 22, 22)            // the account button, above the scrim
        compare(MainWindow.account_panel_open, false)
    }

    // The window's conditional parts over the facade's states.
    function test_condition_table_data() {
        return [
            { tag: "defaults", set: {}, parts: ["sign_in_screen_part"] },
            { tag: "exit picker", set: { current_screen: 1 }, parts: ["exit_picker_part", "account_button_part"] },
            { tag: "tunnel", set: { current_screen: 2 }, parts: ["tunnel_screen_part", "account_button_part"] },
            { tag: "screen out of range", set: { current_screen: 3 }, parts: ["account_button_part"] },
            { tag: "blank notice", set: { notice_text: " " }, parts: ["sign_in_screen_part", "notice_banner_part"] },
            { tag: "circuit on sign-in", set: { circuit_panel_open: true }, parts: ["sign_in_screen_part"] },
            { tag: "circuit signed in", set: { circuit_panel_open: true, current_screen: 2 },
              parts: ["tunnel_screen_part", "account_button_part", "circuit_scrim_part", "circuit_panel_part"] },
            { tag: "account on sign-in", set: { account_panel_open: true },
              parts: ["sign_in_screen_part", "account_scrim_part", "account_panel_part"] },
            { tag: "both flags", set: { account_panel_open: true, circuit_panel_open: true, current_screen: 1 },
              parts: ["exit_picker_part", "account_button_part", "circuit_scrim_part", "circuit_panel_part",
                      "account_scrim_part", "account_panel_part"] },
        ]
    }

    function test_condition_table(data) {
        for (const key in data.set) MainWindow[key] = data.set[key]
        settle()
        const all = ["sign_in_screen_part", "exit_picker_part", "tunnel_screen_part", "notice_banner_part",
                     "circuit_scrim_part", "circuit_panel_part", "account_scrim_part", "account_panel_part",
                     "account_button_part"]
        for (const name of all)
            compare(part(name).item !== null, data.parts.indexOf(name) >= 0, name)
    }

    // A screen takes the window's layout from its creation on, and follows it when the window
    // is resized, also when it is built a second time.
    function test_screens_follow_the_wide_layout_data() {
        return [
            { tag: "exit picker", screen: 1, part: "exit_picker_part" },
            { tag: "tunnel", screen: 2, part: "tunnel_screen_part" },
        ]
    }

    function test_screens_follow_the_wide_layout(data) {
        win().width = 880
        tryCompare(win(), "wide_layout", true)
        for (let round = 0; round < 2; ++round) {
            MainWindow.current_screen = data.screen
            const screen = part(data.part).item
            verify(screen !== null)
            compare(screen.wide_layout, true)
            win().width = 879
            tryCompare(screen, "wide_layout", false)
            win().width = 880
            tryCompare(screen, "wide_layout", true)
            MainWindow.current_screen = 0
            compare(part(data.part).item, null)
        }
    }

    // A part is built afresh each time its condition turns true.
    function test_parts_are_created_afresh() {
        MainWindow.account_panel_open = true
        const first = part("account_panel_part").item
        MainWindow.account_panel_open = false
        compare(part("account_panel_part").item, null)
        MainWindow.account_panel_open = true
        verify(part("account_panel_part").item !== first)
    }

    // The overlays are the window's last children, each scrim just before its panel.
    function test_drawing_order() {
        const kids = win().contentItem.children
        const names = []
        for (let i = 0; i < kids.length; ++i) if (kids[i].objectName !== "") names.push(kids[i].objectName)
        compare(names, ["circuit_scrim_part", "circuit_panel_part", "account_scrim_part", "account_panel_part"])
    }
}

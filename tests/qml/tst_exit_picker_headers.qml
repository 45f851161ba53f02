import QtQuick
import QtTest
import Ostrel.Ui
import OstrelTest 1.0

// The exit list's country group headers: contents, the current-exit dot, states and clicks,
// and a narrow list.
ExitPickerTestCase {
    id: testCase
    name: "ExitPickerHeaders"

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
}

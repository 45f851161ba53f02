import QtQuick
import QtTest
import Ostrel.Ui
import OstrelTest 1.0

// Scrolling the exit list: whole-row wheel steps, the scroll strip and its drag, and the list
// as a whole (virtualised, kept in place, a shrinking list).
ExitPickerTestCase {
    id: testCase
    name: "ExitPickerScroll"

    function strip() { return part("scroll_strip") }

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
}

import QtQuick
import "ExitListScroll.js" as Scroll

// The exit list's scroll strip, as high as the list: a thumb whose share of the strip is the
// visible share of the content. A drag moves the list by whole rows, the wheel by one row;
// pressing the track away from the thumb does not jump. The strip moves the list only
// through scroll_to and scroll_step, and keeps its drag anchor from one press to the next.
Item {
    id: strip

    // The list's scroll range, offset, content height and visible height.
    property real scroll_max: 0
    property real scroll_offset: 0
    property real content_height: 0
    property real visible_height: 0
    readonly property real thumb_height: Scroll.thumb_height(scroll_max, content_height, visible_height, height)
    readonly property real thumb_travel: Scroll.thumb_travel(height, thumb_height)
    readonly property real thumb_y: Scroll.thumb_y(scroll_offset, scroll_max, thumb_travel)
    // The drag anchor and the unsnapped offset a drag asks for.
    property real strip_drag_start_y: 0
    property real strip_drag_start_offset: 0
    property real strip_drag_max: 0
    property real strip_drag_target: 0

    signal scroll_to(real offset)
    signal scroll_step(int step)

    function strip_pressed(y) {
        strip_drag_start_y = y
        strip_drag_start_offset = scroll_offset
        strip_drag_max = scroll_max
    }

    function strip_moved(y) {
        if (!(scroll_max > 0) || !(thumb_travel > 0)) return
        if (Scroll.drag_needs_reanchor(strip_drag_max, scroll_max)) strip_pressed(y)
        strip_drag_target = Scroll.drag_target(scroll_max, thumb_travel, y, strip_drag_start_y,
                                               strip_drag_start_offset)
        scroll_to(Scroll.snap_drag_target(strip_drag_target, scroll_max))
    }

    Rectangle {
        objectName: "scroll_thumb"
        x: 2
        y: strip.thumb_y
        width: 6
        height: strip.thumb_height
        color: strip_touch.pressed ? Theme.scroll_thumb_pressed : Theme.scroll_thumb
    }

    MouseArea {
        id: strip_touch
        objectName: "scroll_strip_touch"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        cursorShape: Qt.PointingHandCursor
        preventStealing: true
        onPressed: (mouse) => strip.strip_pressed(mouse.y)
        onPositionChanged: (mouse) => { if (pressed) strip.strip_moved(mouse.y) }
        onWheel: (wheel) => Scroll.take_wheel(wheel, step => strip.scroll_step(step))
    }
}

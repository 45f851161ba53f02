import QtQuick
import QtTest
import Ostrel.Ui

// A conditional part's item exists exactly while its condition holds, straight inside the item
// that holds the part, ordered by its z among the holder's children.
TestCase {
    id: testCase
    name: "ConditionalPart"

    Component {
        id: holder_component
        Item {
            id: holder
            property bool first_shown: false
            property bool second_shown: true
            property real size: 10

            ConditionalPart {
                objectName: "first"
                active: holder.first_shown
                Rectangle { objectName: "first_item"; z: 1; width: holder.size; height: 3 }
            }
            ConditionalPart {
                objectName: "second"
                active: holder.second_shown
                Rectangle { objectName: "second_item"; z: 2; width: 4; height: 4 }
            }
            Rectangle { objectName: "always"; z: 3 }
        }
    }

    Component {
        id: watcher
        QtObject { property QtObject target }
    }

    function part(holder, name) {
        for (let i = 0; i < holder.resources.length; ++i)
            if (holder.resources[i].objectName === name) return holder.resources[i]
        return null
    }
    function painted(holder) {
        const items = []
        for (let i = 0; i < holder.children.length; ++i) items.push(holder.children[i])
        return items.sort((a, b) => a.z - b.z).map(c => c.objectName)
    }

    function test_item_exists_while_active() {
        const holder = createTemporaryObject(holder_component, testCase)
        const first = part(holder, "first")
        const second = part(holder, "second")
        compare(first.item, null, "inactive at creation: nothing made")
        verify(second.item, "active at creation: made once the holder is complete")
        compare(second.item.parent, holder, "no item of the part's own in between")
        compare(painted(holder), ["second_item", "always"])

        holder.first_shown = true
        const made = first.item
        compare(made.parent, holder)
        compare(made.width, 10, "its bindings see the holder")
        holder.size = 12
        compare(made.width, 12)
        compare(painted(holder), ["first_item", "second_item", "always"], "made later, drawn in z order")

        const watch = watcher.createObject(testCase, { target: made })
        holder.first_shown = false
        compare(first.item, null)
        compare(made.parent, null, "leaves the holder at once")
        compare(painted(holder), ["second_item", "always"])
        tryVerify(() => watch.target === null, 1000, "deleted once the event loop turns")
        holder.first_shown = true
        verify(first.item !== made, "made anew")
        compare(painted(holder), ["first_item", "second_item", "always"])
    }

    // Parts go with their holder, made or not.
    function test_parts_go_with_the_holder() {
        const holder = createTemporaryObject(holder_component, testCase, { first_shown: true })
        const item = part(holder, "first").item
        verify(item)
        const watch = watcher.createObject(testCase, { target: item })
        holder.destroy()
        tryVerify(() => watch.target === null)
    }
}

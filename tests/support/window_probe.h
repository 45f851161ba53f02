#pragma once
// Test hook, linked only into test programs: a local socket on which a test reads the window's
// state back. One request a connection, one line long:
//   dump             every property as name=value lines, the list models' sizes and the exit
//                    ids of the exit rows
//   item PATH        x y width height visible of an item, in window coordinates; PATH is
//                    object names separated by '/', each looked for below the one before
//   text PATH        the item's text
//   all NAME PROP... a line for every item named NAME: x y width height visible, then for each
//                    PROP a tab and its value: a property of the item or a dotted path through
//                    its values ("exit_id", "map.view_x")
//   chosen           the exit ids that reached MainWindow.choose_exit, in order, one a line
//   frames           for the first frame drawn of each screen shown, in order: the screen's
//                    number, a tab and the tunnel title that frame was drawn with
//   window           the native window id
//   cursor           the shape number of the application's override cursor, or none
// The answer ends when the hook closes the connection.

namespace ostrel {

class MainWindow;

// Listens on the path in OSTREL_TEST_PROBE; does nothing when it is not set.
void install_window_probe(MainWindow& window);

}  // namespace ostrel

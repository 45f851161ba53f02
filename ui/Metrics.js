.pragma library
// The sizes that many widgets share, written once: QML reads them through Theme, the scripts
// of arithmetic import this file.

// The height of every row, bar and button of the window, and the side of a square button.
var ROW_HEIGHT = 44

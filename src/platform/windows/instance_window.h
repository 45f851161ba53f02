#pragma once
// The running side of "--quit" on Windows: the window that answers WM_APP_QUIT carries a mark
// that the asking copy requires. Qt gives a process more than one top-level window with the
// program's title (hidden helper windows among them); only the marked one answers the request.

#include <windows.h>

namespace ostrel::win {

// Marks the window; false when the mark could not be set.
bool mark_instance_window(HWND window);

// Takes the mark away again (before the window is destroyed).
void unmark_instance_window(HWND window);

}  // namespace ostrel::win

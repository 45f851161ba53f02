#pragma once
// The hand-over of tasks from any thread to the UI thread's event loop.

#include <functional>

namespace ostrel {

// Opens the gate: from now on tasks may be posted. Called on the UI thread once the
// application object exists, before the event loop first runs; posted tasks wait for it.
void open_ui_gate();

// Closes the gate once the event loop has returned; later posts fail.
void close_ui_gate();

// Queues the task on the UI event loop without waiting. Fails when the loop does not exist
// or has ended; the task is then dropped. Tasks run in the order they were queued.
bool post_to_ui(std::function<void()> task);

}  // namespace ostrel

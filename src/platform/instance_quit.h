#pragma once
// Asking a running copy of the program to quit ("--quit").

#include <functional>

namespace ostrel {

// The asking side: whether a running copy's window can be found now.
bool running_instance_found();

// The asking side: posts the quit request to the running copy; false when it could not be posted.
bool post_quit_to_running_instance();

// The running side: starts answering quit requests of the same user; on_quit runs on a
// background thread for each request. While another copy answers, this one waits and answers
// once that copy has ended. Does nothing where the window itself receives them.
void start_quit_listener(std::function<void()> on_quit);

// The running side, at its end: stops answering and removes what start_quit_listener made, as
// long as it is still this copy's.
void stop_quit_listener();

}  // namespace ostrel

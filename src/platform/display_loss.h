#pragma once
// The display connection breaking under the program (the X server ending at a logout or a crash).
// The toolkit's own reaction ends the process with exit(), whose static destructors then race the
// threads that still run, and the process can hang for good; `on_lost` takes its place.

namespace ostrel {

// From now on a broken display connection runs `on_lost`, which must end the process and never
// return. Call it once the toolkit has opened the display. Does nothing where the windowing
// system has no such connection (Windows: the end of the session reaches the window frame).
void route_display_loss(void (*on_lost)());

}  // namespace ostrel

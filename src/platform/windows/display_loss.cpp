#include "platform/display_loss.h"

namespace ostrel {

void route_display_loss(void (*)()) {
    // No display connection to lose: the end of the session reaches the window frame.
}

}  // namespace ostrel

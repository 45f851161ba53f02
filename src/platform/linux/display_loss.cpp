#include "platform/display_loss.h"

#include <dlfcn.h>

// Xlib is reached through the library the toolkit's X11 back-end has loaded, so the program
// neither links it nor loads it when another platform (offscreen, Wayland) runs the UI.
namespace ostrel {
namespace {

using IoErrorHandler = int (*)(void* display);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);

void (*lost_display)() = nullptr;

// Xlib calls exit() once its I/O error handler returns: this one never returns.
int on_io_error(void*) {
    lost_display();
    return 0;
}

}  // namespace

void route_display_loss(void (*on_lost)()) {
    void* xlib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) return;
    const auto set_handler = reinterpret_cast<SetIoErrorHandler>(::dlsym(xlib, "XSetIOErrorHandler"));
    if (set_handler == nullptr) return;
    lost_display = on_lost;
    (void)set_handler(&on_io_error);
}

}  // namespace ostrel

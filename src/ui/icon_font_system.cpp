#include "ui/icon_font.h"

namespace ostrel {

// Windows carries "Segoe MDL2 Assets" itself: nothing to register.
void register_icon_font() {}

}  // namespace ostrel

#include "platform/os_error.h"

#include <cerrno>
#include <cstring>

namespace ostrel {

std::string os_error_text(int code) {
    char buf[256];
    // The GNU strerror_r may return a static text instead of filling the buffer.
    const char* text = strerror_r(code, buf, sizeof(buf));
    return std::string(text) + " (os error " + std::to_string(code) + ")";
}

std::string last_os_error_text() { return os_error_text(errno); }

}  // namespace ostrel

#pragma once
// Operating-system error texts: the system's description, then " (os error N)".

#include <string>

namespace ostrel {

std::string os_error_text(int code);

// The text of the calling thread's last error (errno, GetLastError).
std::string last_os_error_text();

}  // namespace ostrel

/*
 * Reads environment variables of the process; one holding invalid UTF-8 counts as present yet
 * gives no text.
 */
#include "platform/environment.h"

#include <cstdlib>

#include "common/utf8.h"

namespace ostrel {

std::optional<std::string> env_text(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || !is_valid_utf8(value)) return std::nullopt;
    return std::string(value);
}

bool env_present(const char* name) { return std::getenv(name) != nullptr; }

}  // namespace ostrel

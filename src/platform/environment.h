#pragma once
// Settings come from environment variables only.

#include <optional>
#include <string>

namespace ostrel {

// The variable's value when it is set and is valid text (UTF-8 here), else none.
std::optional<std::string> env_text(const char* name);

// Whether the variable is set at all, whatever its value.
bool env_present(const char* name);

}  // namespace ostrel

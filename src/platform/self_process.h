#pragma once
// Starting the running executable again.

#include <string>
#include <utility>
#include <vector>

#include "common/result.h"

namespace ostrel {

// Full path of the running executable.
Result<std::string> current_executable_path();

// Starts the executable with the arguments (the program path not included), the inherited
// environment with the given variables set, and the inherited standard streams; does not wait.
Status<> spawn_detached(const std::string& executable, const std::vector<std::string>& args,
                       const std::vector<std::pair<std::string, std::string>>& env_set);

}  // namespace ostrel

#pragma once
// The running executable: its arguments, its standard streams, starting it again.

#include <string>
#include <utility>
#include <vector>

#include "common/result.h"

namespace ostrel {

// The arguments the process was started with (the program first), as UTF-8. On Windows they
// come from the wide command line, since the narrow argv is in the ANSI code page.
std::vector<std::string> process_arguments(int argc, char** argv);

// Where the system starts a windowed program without standard streams (Windows), connects the
// missing standard output and error to the console of the process that started this one, if
// it has one, so that error texts reach it. Elsewhere it does nothing.
void attach_parent_console();

// Full path of the running executable.
Result<std::string> current_executable_path();

// Starts the executable with the arguments (the program path not included), the inherited
// environment with the given variables set, and the inherited standard streams; does not wait.
Status<> spawn_detached(const std::string& executable, const std::vector<std::string>& args,
                       const std::vector<std::pair<std::string, std::string>>& env_set);

}  // namespace ostrel

#pragma once
// What the tests of the Windows layer share: where their child program lies (beside the test
// program), how to start it with its output on a pipe, and fresh temporary folders.

#include <windows.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/result.h"

namespace ostrel::test {

std::string child_program();
std::string test_dir();

// Starts the child with spawn_detached while this process's output is a pipe, so that the
// child inherits it; gives the reading end (null when the start failed).
HANDLE spawn_child_with_output_pipe(const std::vector<std::string>& args,
                                    const std::vector<std::pair<std::string, std::string>>& env_set,
                                    Status<>& started);

// An empty folder of that name in the temporary folder.
std::filesystem::path fresh_temp_dir(const char* name);

}  // namespace ostrel::test

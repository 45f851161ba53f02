#pragma once
// Outside commands of the embedded path, reduced to their output or one error text.

#include <functional>
#include <string>
#include <vector>

#include "common/result.h"
#include "platform/process_runner.h"

namespace ostrel {

// Starts a program and waits for it; the platform runner in the program, a recorder in tests.
using CommandRunner =
    std::function<Result<CommandOutput>(const std::string& program, const std::vector<std::string>& args)>;

CommandRunner system_command_runner();

// The program's standard output when it ends with exit code 0. Otherwise one error text:
// "<program> : <cause>" when it cannot start, "<program> did not finish in N s" when it ran past
// its deadline, the last non-blank line of its error output (trimmed), or
// "<program> <args...> failed" when that output is blank.
Result<std::string> run_command(const CommandRunner& runner, const std::string& program,
                                const std::vector<std::string>& args);

}  // namespace ostrel

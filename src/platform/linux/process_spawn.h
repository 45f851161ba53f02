#pragma once
// Starting a program with posix_spawn and waiting for it: the process runner's own part, apart
// from its stand-ins for the Windows system programs.

#include <chrono>
#include <string>
#include <vector>

#include "common/result.h"
#include "platform/process_runner.h"

namespace ostrel {

// Starts `program` (searched on PATH when it has no "/") in a process group of its own, with
// input from /dev/null, both outputs captured, no shell; waits for it until `limit` has passed,
// then kills the group.
Result<CommandOutput> spawn_and_wait(const std::string& program, const std::vector<std::string>& args,
                                     std::chrono::milliseconds limit);

}  // namespace ostrel

#pragma once
// The "wg" tool that comes with WireGuard for Windows.

#include <filesystem>
#include <string>

#include "common/result.h"

namespace ostrel {

// Windows: the full path of "wg.exe" in the folder of wireguard.exe, so that an elevated
// program never runs a copy found through the search path. Linux: "wg" of wireguard-tools,
// which reads the figures of the stand-in's wireguard-go.
std::string wg_tool_program(const std::filesystem::path& wireguard_exe);

// Whether the WireGuard tools at that path may be run by the elevated program: only where no
// ordinary user can replace them. Windows: under the system's program-files folder. Linux: in
// folders (and a file) that only root can change. Fails with what is wrong, for example
// "is not under C:\Program Files".
Status<> check_wireguard_location(const std::filesystem::path& wireguard_exe);

}  // namespace ostrel

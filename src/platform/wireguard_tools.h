#pragma once
// The "wg" tool that comes with WireGuard for Windows.

#include <filesystem>
#include <string>

namespace ostrel {

// Windows: the full path of "wg.exe" in the folder of wireguard.exe, so that an elevated
// program never runs a copy found through the search path. Linux: "wg" of wireguard-tools,
// which reads the figures of the stand-in's wireguard-go.
std::string wg_tool_program(const std::filesystem::path& wireguard_exe);

}  // namespace ostrel

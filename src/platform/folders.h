#pragma once
// Known folders: roaming application data, temporary files, program data.

#include <array>
#include <filesystem>
#include <string_view>

#include "common/result.h"

namespace ostrel {

// The per-user configuration folder, under the roaming application-data folder.
inline constexpr std::array<std::string_view, 3> CONFIG_DIR_PARTS{"OstrelVPN", "ostrel", "config"};

// Windows: the roaming application-data known folder. Linux: $XDG_CONFIG_HOME, else ~/.config.
Result<std::filesystem::path> roaming_app_data_dir();

// Windows: the user's temporary folder. Linux: $TMPDIR, else the system's temporary folder.
Result<std::filesystem::path> temp_dir();

// `PROGRAMDATA` used as it stands, else "C:\ProgramData" (Linux: the variable-state folder).
std::filesystem::path program_data_dir();

}  // namespace ostrel

/*
 * Picks base folders from environment variables, falling back to fixed paths; only the
 * configuration folder has no last resort, so it alone reports failure.
 */
#include "platform/folders.h"

#include <cstdlib>
#include <optional>

namespace ostrel {
namespace {

// An empty or relative value counts as unset, so the result never depends on the working
// directory.
std::optional<std::filesystem::path> absolute_env_path(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return std::filesystem::path(value);
}

}  // namespace

Result<std::filesystem::path> roaming_app_data_dir() {
    if (auto xdg = absolute_env_path("XDG_CONFIG_HOME")) return *xdg;
    // HOME=/home/a gives /home/a/.config; reached also when XDG_CONFIG_HOME is relative.
    if (auto home = absolute_env_path("HOME")) return *home / ".config";
    return fail("the configuration folder cannot be found: neither XDG_CONFIG_HOME nor HOME is set");
}

Result<std::filesystem::path> temp_dir() {
    if (auto tmp = absolute_env_path("TMPDIR")) return *tmp;
    return std::filesystem::path("/tmp");
}

std::filesystem::path program_data_dir() {
    if (const char* value = std::getenv("PROGRAMDATA"); value != nullptr) return std::filesystem::path(value);
    return std::filesystem::path("/var/lib");
}

}  // namespace ostrel

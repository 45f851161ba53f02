#pragma once
// Paths and UTF-8 text. On Windows a narrow std::string given to std::filesystem::path is read
// in the ANSI code page, not as UTF-8: these helpers always mean UTF-8.

#include <filesystem>
#include <string>
#include <string_view>

namespace ostrel {

inline std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string path_to_utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace ostrel

#pragma once
// UTF-8 and the UTF-16 of the Windows API.

#include <optional>
#include <string>
#include <string_view>

namespace ostrel::win {

// UTF-8 to UTF-16; invalid sequences become U+FFFD.
std::wstring to_wide(std::string_view text);

// UTF-16 to UTF-8; none when the text holds an unpaired surrogate (not valid Unicode text).
std::optional<std::string> to_utf8(std::wstring_view text);

// UTF-16 to UTF-8 with unpaired surrogates replaced by U+FFFD.
std::string to_utf8_lossy(std::wstring_view text);

}  // namespace ostrel::win

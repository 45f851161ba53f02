/*
 * Converts between UTF-8 and UTF-16 with the Windows calls, each made twice: first without an
 * output buffer to learn the size, then to fill a string of that size. Both conversions to UTF-8
 * share convert and differ in the flag that turns an unpaired surrogate into an error.
 */
#include "platform/windows/win_text.h"

#include <windows.h>

#include <climits>

namespace ostrel::win {

std::wstring to_wide(std::string_view text) {
    // The Windows call treats a length of 0 as an error, so empty text is answered here.
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), n);
    return out;
}

namespace {

std::optional<std::string> convert(std::wstring_view text, DWORD flags) {
    if (text.empty()) return std::string();
    const int size = static_cast<int>(text.size());
    // The length is given explicitly, so the text needs no terminating NUL and n counts none.
    const int n = WideCharToMultiByte(CP_UTF8, flags, text.data(), size, nullptr, 0, nullptr, nullptr);
    // With WC_ERR_INVALID_CHARS an unpaired surrogate ends here with a size of 0.
    if (n <= 0) return std::nullopt;
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, flags, text.data(), size, out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

std::optional<std::string> to_utf8(std::wstring_view text) { return convert(text, WC_ERR_INVALID_CHARS); }

std::string to_utf8_lossy(std::wstring_view text) { return convert(text, 0).value_or(std::string()); }

}  // namespace ostrel::win

/*
 * Turns Windows error codes into one line of UTF-8 text that keeps the number, with a stand-by
 * text for codes the system cannot describe.
 */
#include "platform/os_error.h"

#include <windows.h>

#include "platform/windows/win_text.h"

namespace ostrel {

std::string os_error_text(int code) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = n > 0 && buffer != nullptr ? std::wstring(buffer, n) : std::wstring(L"Unknown error");
    if (buffer != nullptr) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
    // On an English system code 5 gives "Access is denied. (os error 5)".
    return win::to_utf8_lossy(text) + " (os error " + std::to_string(code) + ")";
}

// Call directly after the failure, before another system call replaces the thread's error code.
std::string last_os_error_text() { return os_error_text(static_cast<int>(GetLastError())); }

}  // namespace ostrel

#include "platform/environment.h"

#include <windows.h>

#include "platform/windows/win_text.h"

namespace ostrel {
namespace {

// The raw value; none when the variable is not set (an empty value is set).
std::optional<std::wstring> env_wide(const char* name) {
    const std::wstring wname = win::to_wide(name);
    std::wstring value(256, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD n = GetEnvironmentVariableW(wname.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (n == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::wstring();
        }
        if (n < value.size()) {
            value.resize(n);
            return value;
        }
        value.resize(n);  // n is the size needed, terminating null included
    }
}

}  // namespace

std::optional<std::string> env_text(const char* name) {
    const auto value = env_wide(name);
    if (!value) return std::nullopt;
    return win::to_utf8(*value);
}

bool env_present(const char* name) { return env_wide(name).has_value(); }

}  // namespace ostrel

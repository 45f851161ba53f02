/*
 * Finds the Windows base folders for settings, temporary files and shared program data. The first
 * two ask the system and can fail; the last reads an environment variable and falls back to a
 * fixed path.
 */
#include "platform/folders.h"

#include <windows.h>
// windows.h first
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/environment.h"
#include "platform/os_error.h"
#include "platform/windows/win_text.h"

namespace ostrel {

Result<std::filesystem::path> roaming_app_data_dir() {
    wchar_t* path = nullptr;
    const HRESULT hr = SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &path);
    if (FAILED(hr) || path == nullptr) {
        // The caller must free the path even when the call reports failure; CoTaskMemFree is the
        // matching release.
        if (path != nullptr) CoTaskMemFree(path);
        return fail("the roaming application-data folder cannot be found: " + os_error_text(HRESULT_CODE(hr)));
    }
    std::filesystem::path result(path);
    CoTaskMemFree(path);
    return result;
}

Result<std::filesystem::path> temp_dir() {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    // A result above MAX_PATH is the size needed, not a length, and the buffer then holds no
    // usable path.
    if (n == 0 || n > MAX_PATH) return fail("the temporary folder cannot be found: " + last_os_error_text());
    return std::filesystem::path(std::wstring(buffer, n));
}

std::filesystem::path program_data_dir() {
    // Used as it stands: an empty value gives a relative path.
    if (auto value = env_text("PROGRAMDATA")) return std::filesystem::path(win::to_wide(*value));
    return std::filesystem::path(L"C:\\ProgramData");
}

}  // namespace ostrel

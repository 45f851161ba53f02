/*
 * Builds the path of wg.exe beside a given wireguard.exe, and checks by comparing path text that a
 * wireguard.exe path lies below the system's program-files folder.
 */
#include "platform/wireguard_tools.h"

#include <windows.h>
// windows.h first
#include <knownfolders.h>
#include <shlobj.h>

#include "common/path_text.h"
#include "platform/os_error.h"

namespace ostrel {

std::string wg_tool_program(const std::filesystem::path& wireguard_exe) {
    return path_to_utf8(wireguard_exe.parent_path() / L"wg.exe");
}

Status<> check_wireguard_location(const std::filesystem::path& wireguard_exe) {
    wchar_t* folder = nullptr;
    const HRESULT hr = SHGetKnownFolderPath(FOLDERID_ProgramFiles, KF_FLAG_DEFAULT, nullptr, &folder);
    if (FAILED(hr) || folder == nullptr) {
        if (folder != nullptr) CoTaskMemFree(folder);
        return fail("cannot be checked: the program-files folder is unknown: " + os_error_text(HRESULT_CODE(hr)));
    }
    // Copied into a path first, because the shell allocated the buffer and it is released on the
    // next line.
    const std::filesystem::path program_files = std::filesystem::path(folder).lexically_normal();
    CoTaskMemFree(folder);
    // Compared part by part without regard to case, after "." and ".." are resolved, so that
    // no spelling climbs out of the folder.
    const std::filesystem::path path = wireguard_exe.lexically_normal();
    auto part = path.begin();
    // For C:\Program Files the parts are "C:", "\" and "Program Files". The path c:\program
    // files\WireGuard\wireguard.exe matches all three and leaves part at "WireGuard". Whole parts
    // are compared, so "Program Files (x86)" does not match "Program Files".
    for (const auto& expected : program_files) {
        if (expected.empty()) continue;  // a trailing separator
        if (part == path.end() ||
            CompareStringOrdinal(part->c_str(), -1, expected.c_str(), -1, TRUE) != CSTR_EQUAL) {
            return fail("is not under " + path_to_utf8(program_files));
        }
        ++part;
    }
    // With no part left the path is the folder itself, which is refused just like a relative path.
    if (!wireguard_exe.is_absolute() || part == path.end()) return fail("is not under " + path_to_utf8(program_files));
    return ok_status();
}

}  // namespace ostrel

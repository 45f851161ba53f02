#include "windows/child.h"

#include <windows.h>

#include <filesystem>

#include "common/path_text.h"

namespace ostrel::test {

std::string test_dir() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path_to_utf8(std::filesystem::path(std::wstring(path, n)).parent_path());
}

std::string child_program() { return test_dir() + "\\ostrel_test_child.exe"; }

}  // namespace ostrel::test

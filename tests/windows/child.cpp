/*
 * Finds the child program beside the running test executable, starts it with its standard output
 * on a pipe, and empties folders for tests. The standard output handle belongs to the whole
 * process and is swapped only around the spawn. The caller owns the returned reading end.
 */
#include "windows/child.h"

#include <windows.h>

#include <filesystem>

#include "common/path_text.h"
#include "platform/self_process.h"

namespace ostrel::test {

std::string test_dir() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path_to_utf8(std::filesystem::path(std::wstring(path, n)).parent_path());
}

std::string child_program() { return test_dir() + "\\ostrel_test_child.exe"; }

HANDLE spawn_child_with_output_pipe(const std::vector<std::string>& args,
                                    const std::vector<std::pair<std::string, std::string>>& env_set,
                                    Status<>& started) {
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, FALSE};
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!CreatePipe(&read, &write, &sa, 0)) return nullptr;
    const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, write);
    started = spawn_detached(child_program(), args, env_set);
    SetStdHandle(STD_OUTPUT_HANDLE, saved);
    // While this process kept a writing end open, reads on the pipe would never end, even after
    // the child had gone.
    CloseHandle(write);
    if (started) return read;
    CloseHandle(read);
    return nullptr;
}

std::filesystem::path fresh_temp_dir(const char* name) {
    const auto dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace ostrel::test

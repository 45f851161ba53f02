/*
 * Lets the program find out about itself and start further processes: its arguments and path as
 * UTF-8, a console to write to, and a launch that does not wait for the child. The launch merges
 * the inherited environment with the caller's variables, makes the standard handles inheritable
 * and hands both to start_process. Text is kept wide towards Windows and converted at the edges.
 */
#include "platform/self_process.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "platform/os_error.h"
#include "platform/windows/handle.h"
#include "platform/windows/process_start.h"
#include "platform/windows/win_text.h"

namespace ostrel {
namespace {

Result<std::wstring> module_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return fail(last_os_error_text());
        // A cut-off path returns the full buffer size, while a complete one returns its length
        // without the null. So 260 of 260 means a retry with 520, and anything smaller is the
        // whole path.
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);  // cut short: try a larger buffer
    }
}

bool same_name(std::wstring_view a, std::wstring_view b) {
    // The lengths are passed explicitly because a view into an environment entry does not end with
    // a null at the end of the name.
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// The inherited environment with the given variables set (names compare without case, as
// Windows compares them), as a double-null-ended block.
std::wstring environment_block(const std::vector<std::pair<std::string, std::string>>& env_set) {
    std::wstring block;
    if (wchar_t* strings = GetEnvironmentStringsW(); strings != nullptr) {
        for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1) {
            const std::wstring_view view(entry);
            // Entries such as "=C:=C:\dir" keep their leading "=" as part of the name.
            const std::size_t eq = view.find(L'=', 1);
            const std::wstring_view name = view.substr(0, eq);
            bool replaced = false;
            for (const auto& [set_name, value] : env_set) replaced = replaced || same_name(name, win::to_wide(set_name));
            // Replaced entries are left out here and added below. With PATH=a and X=1 inherited
            // and path set to b, the block holds X=1, then path=b, then the closing null.
            if (!replaced) block.append(view).push_back(L'\0');
        }
        FreeEnvironmentStringsW(strings);
    }
    for (const auto& [name, value] : env_set) block.append(win::to_wide(name + "=" + value)).push_back(L'\0');
    block.push_back(L'\0');
    return block;
}

// The standard handles of this process, made inheritable so that the copy writes where we do.
std::optional<win::StdHandles> inheritable_std_handles() {
    win::StdHandles handles{GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                            GetStdHandle(STD_ERROR_HANDLE)};
    bool any = false;
    for (HANDLE h : {handles.input, handles.output, handles.error}) {
        if (h == nullptr || h == INVALID_HANDLE_VALUE) continue;
        if (SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) any = true;
    }
    // With no value start_process passes no handle at all; otherwise all three are returned and it
    // leaves null or invalid ones out of the inherited list.
    if (!any) return std::nullopt;
    return handles;
}

bool usable(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }

}  // namespace

// Reads the wide command line because the narrow argv cannot hold every Unicode character; argv
// serves only when splitting fails.
std::vector<std::string> process_arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> args;
    args.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) args.push_back(win::to_utf8_lossy(wide[i]));
    LocalFree(wide);
    return args;
}

void attach_parent_console() {
    // Both handles are examined before attaching, since AttachConsole may itself change the
    // standard handles.
    const bool has_output = usable(GetStdHandle(STD_OUTPUT_HANDLE));
    const bool has_error = usable(GetStdHandle(STD_ERROR_HANDLE));
    if (has_output && has_error) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    // Only the streams the process lacks: a redirected one stays where it points.
    if (!has_output) (void)std::freopen("CONOUT$", "w", stdout);
    if (!has_error) (void)std::freopen("CONOUT$", "w", stderr);
}

Result<std::string> current_executable_path() {
    auto path = module_path();
    if (!path) return fail("cannot find the running executable: " + path.error());
    return win::to_utf8_lossy(*path);
}

Status<> spawn_detached(const std::string& executable, const std::vector<std::string>& args,
                       const std::vector<std::pair<std::string, std::string>>& env_set) {
    const std::wstring environment = environment_block(env_set);
    win::StartRequest request;
    request.application = win::to_wide(executable);
    // The program path becomes argument zero, so args holds only what follows it.
    request.command_line = win::command_line(request.application, args);
    request.std_handles = inheritable_std_handles();
    // The request stores just a pointer; the local string outlives the start_process call that
    // reads it.
    request.environment = &environment;
    auto process = win::start_process(request);  // not waited for; the handle is let go
    if (!process) return fail("cannot start " + executable + ": " + process.error());
    return ok_status();
}

}  // namespace ostrel

#include "platform/process_runner.h"

#include <windows.h>

#include <array>
#include <filesystem>
#include <string_view>
#include <thread>
#include <utility>

#include "common/utf8.h"
#include "platform/os_error.h"
#include "platform/windows/handle.h"
#include "platform/windows/process_start.h"
#include "platform/windows/win_text.h"

namespace ostrel {
namespace {

struct SystemProgram {
    std::string_view name;
    const wchar_t* path_in_system32;
};

constexpr std::array<SystemProgram, 4> kSystemPrograms{{
    {"netsh", L"netsh.exe"},
    {"route", L"route.exe"},
    {"net", L"net.exe"},
    {"powershell", L"WindowsPowerShell\\v1.0\\powershell.exe"},
}};

// System programs come from System32 and anything else must be a full path: an elevated
// program never looks a program up through the search path, where a planted copy could lie.
Result<std::wstring> program_path(const std::string& program) {
    for (const auto& known : kSystemPrograms) {
        if (program != known.name) continue;
        wchar_t dir[MAX_PATH + 1];
        const UINT n = GetSystemDirectoryW(dir, MAX_PATH + 1);
        if (n == 0 || n > MAX_PATH) return fail(last_os_error_text());
        return std::wstring(dir, n) + L"\\" + known.path_in_system32;
    }
    std::filesystem::path path(win::to_wide(program));
    if (!path.is_absolute()) return fail(os_error_text(ERROR_FILE_NOT_FOUND));
    return path.wstring();
}

struct Pipe {
    win::Handle read;
    win::Handle write;
};

// A pipe whose child end is inheritable and whose own end is not.
Result<Pipe> child_pipe(bool child_reads) {
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE r = nullptr;
    HANDLE w = nullptr;
    if (!CreatePipe(&r, &w, &sa, 0)) return fail(last_os_error_text());
    Pipe pipe{win::Handle(r), win::Handle(w)};
    HANDLE own = child_reads ? w : r;
    if (!SetHandleInformation(own, HANDLE_FLAG_INHERIT, 0)) return fail(last_os_error_text());
    return pipe;
}

void read_all(HANDLE h, std::string& sink) {
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(h, buffer, sizeof(buffer), &n, nullptr) && n > 0) sink.append(buffer, n);
}

}  // namespace

Result<CommandOutput> run_command(const std::string& program, const std::vector<std::string>& args) {
    auto path = program_path(program);
    if (!path) return fail(std::move(path.error()));
    auto in = child_pipe(true);
    if (!in) return fail(std::move(in.error()));
    in->write.reset();  // the child's input is closed: it reads the end at once
    auto out = child_pipe(false);
    if (!out) return fail(std::move(out.error()));
    auto err = child_pipe(false);
    if (!err) return fail(std::move(err.error()));

    win::StartRequest request;
    request.application = *path;
    request.command_line = win::command_line(*path, args);
    request.std_handles = win::StdHandles{in->read.get(), out->write.get(), err->write.get()};
    request.flags = CREATE_NO_WINDOW;
    auto process = win::start_process(request);
    if (!process) return fail(std::move(process.error()));
    // Only the child holds the writing ends now, so the reads end when it does.
    in->read.reset();
    out->write.reset();
    err->write.reset();

    // Both outputs are drained at once: one after the other deadlocks on a full pipe.
    std::string out_bytes;
    std::string err_bytes;
    std::thread err_reader([&] { read_all(err->read.get(), err_bytes); });
    read_all(out->read.get(), out_bytes);
    err_reader.join();

    WaitForSingleObject(process->get(), INFINITE);
    DWORD code = 0;
    CommandOutput result;
    if (GetExitCodeProcess(process->get(), &code)) result.exit_code = static_cast<int>(code);
    result.out = to_valid_utf8(out_bytes);
    result.err = to_valid_utf8(err_bytes);
    return result;
}

}  // namespace ostrel

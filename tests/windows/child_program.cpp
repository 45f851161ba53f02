// The child program of the Windows tests. Modes (first argument):
//   echo-args ARGS...       prints each argument as CommandLineToArgvW gives it, one per line
//   process-args ARGS...    prints each argument as process_arguments gives it, one per line
//   streams OUT ERR CODE    writes OUT to its output and ERR to its error output, exits with CODE
//   big N                   writes N bytes to each output, alternating
//   stdin                   reads its input to the end and prints "eof" and the byte count
//   bytes                   writes an invalid UTF-8 byte
//   env NAME                prints the variable's value, or "<unset>"
//   window TITLE            shows a top-level window with that title, marked as the window that
//                           answers "--quit", until it is closed
//   hang FILE               starts a copy of itself that sleeps for ever holding both outputs,
//                           writes that copy's process id to FILE and "partial", then sleeps
//   sleep                   sleeps for ever
//   crash WAY               installs the crash handlers, whose tunnel-down prints "tunnel down",
//                           and dies of WAY: access-violation, illegal-instruction,
//                           divide-by-zero, stack-overflow, stack-overflow-on-thread, exception,
//                           abort; or, with a 300 ms
//                           bound, hang-in-crash-path, crash-in-crash-path
// With OSTREL_TEST_LOG set it stands in for wireguard.exe or wg.exe instead: it appends its
// arguments to that file, prints OSTREL_TEST_STDOUT and OSTREL_TEST_STDERR, and exits with
// OSTREL_TEST_EXIT.
#include <windows.h>
// windows.h first
#include <shellapi.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/crash_handlers.h"
#include "platform/self_process.h"
#include "support/crash_ways.h"
#include "platform/windows/instance_window.h"

namespace {

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

void write(DWORD which, const std::string& bytes) {
    DWORD done = 0;
    WriteFile(GetStdHandle(which), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
}

std::wstring env(const wchar_t* name, bool* present = nullptr) {
    wchar_t buffer[32768];
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
    if (present != nullptr) *present = n > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
    return std::wstring(buffer, n);
}

int stand_in(const std::vector<std::wstring>& args, const std::wstring& log) {
    std::string line;
    for (std::size_t i = 1; i < args.size(); ++i) line += (i > 1 ? "|" : "") + utf8(args[i]);
    line += "\n";
    HANDLE file = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    DWORD done = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &done, nullptr);
    CloseHandle(file);
    write(STD_OUTPUT_HANDLE, utf8(env(L"OSTREL_TEST_STDOUT")));
    write(STD_ERROR_HANDLE, utf8(env(L"OSTREL_TEST_STDERR")));
    return _wtoi(env(L"OSTREL_TEST_EXIT").c_str());
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, w, l);
}

int show_window(const std::wstring& title) {
    WNDCLASSW cls{};
    cls.lpfnWndProc = window_proc;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.lpszClassName = L"OstrelTestChild";
    RegisterClassW(&cls);
    HWND window = CreateWindowExW(0, cls.lpszClassName, title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                  nullptr, cls.hInstance, nullptr);
    if (window == nullptr) return 2;
    ostrel::win::mark_instance_window(window);
    write(STD_OUTPUT_HANDLE, "ready\n");
    SetTimer(window, 1, 30000, nullptr);  // never outlives a test that forgot it
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER) DestroyWindow(window);
        DispatchMessageW(&msg);
    }
    return 0;
}

using ostrel::test::recurse_without_end;
using ostrel::test::overflow_stack_on_thread;
using ostrel::test::write_through_null;
using ostrel::test::divide_by_zero;

int crash(const std::wstring& way) {
    using namespace std::chrono_literals;
    std::function<void()> tunnel_down = [] { write(STD_OUTPUT_HANDLE, "tunnel down\n"); };
    auto limit = 5000ms;
    if (way == L"hang-in-crash-path") {
        tunnel_down = [] { Sleep(INFINITE); };
        limit = 300ms;
    }
    if (way == L"crash-in-crash-path") tunnel_down = write_through_null;
    if (!ostrel::install_crash_handlers(tunnel_down, limit)) return 2;
    if (way == L"access-violation" || way.ends_with(L"-in-crash-path")) write_through_null();
    if (way == L"illegal-instruction") __builtin_trap();
    if (way == L"divide-by-zero") divide_by_zero();
    if (way == L"stack-overflow") return recurse_without_end(0);
    if (way == L"stack-overflow-on-thread") overflow_stack_on_thread();
    if (way == L"exception") RaiseException(0xE0001234, 0, 0, nullptr);
    if (way == L"abort") std::abort();
    return 100;
}

}  // namespace

int main(int narrow_argc, char** narrow_argv) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::wstring> args(argv, argv + argc);
    LocalFree(argv);
    bool logging = false;
    const std::wstring log = env(L"OSTREL_TEST_LOG", &logging);
    if (logging) return stand_in(args, log);
    if (args.size() < 2) return 100;
    const std::wstring& mode = args[1];
    if (mode == L"echo-args") {
        std::string out;
        for (std::size_t i = 2; i < args.size(); ++i) out += utf8(args[i]) + "\n";
        write(STD_OUTPUT_HANDLE, out);
        return 0;
    }
    if (mode == L"process-args") {
        const auto utf8_args = ostrel::process_arguments(narrow_argc, narrow_argv);
        std::string out;
        for (std::size_t i = 2; i < utf8_args.size(); ++i) out += utf8_args[i] + "\n";
        write(STD_OUTPUT_HANDLE, out);
        return 0;
    }
    if (mode == L"streams" && args.size() == 5) {
        write(STD_OUTPUT_HANDLE, utf8(args[2]));
        write(STD_ERROR_HANDLE, utf8(args[3]));
        return static_cast<int>(std::wcstoul(args[4].c_str(), nullptr, 10));
    }
    if (mode == L"big" && args.size() == 3) {
        const std::size_t total = std::wcstoul(args[2].c_str(), nullptr, 10);
        const std::string chunk(4096, 'x');
        for (std::size_t done = 0; done < total; done += chunk.size()) {
            write(STD_OUTPUT_HANDLE, chunk);
            write(STD_ERROR_HANDLE, chunk);
        }
        return 0;
    }
    if (mode == L"stdin") {
        char buffer[256];
        DWORD n = 0;
        std::size_t total = 0;
        while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof(buffer), &n, nullptr) && n > 0) total += n;
        write(STD_OUTPUT_HANDLE, "eof " + std::to_string(total));
        return 0;
    }
    if (mode == L"bytes") {
        write(STD_OUTPUT_HANDLE, "a\xff" "b");
        return 0;
    }
    if (mode == L"env" && args.size() >= 3) {
        bool present = false;
        const std::wstring value = env(args[2].c_str(), &present);
        std::string out = present ? utf8(value) : "<unset>";
        for (std::size_t i = 3; i < args.size(); ++i) out += "|" + utf8(args[i]);
        write(STD_OUTPUT_HANDLE, out + "\n");
        return 0;
    }
    if (mode == L"window" && args.size() == 3) return show_window(args[2]);
    if (mode == L"crash" && args.size() == 3) return crash(args[2]);
    if (mode == L"sleep") Sleep(INFINITE);
    if (mode == L"hang" && args.size() == 3) {
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring line = L"\"" + std::wstring(self) + L"\" sleep";
        STARTUPINFOW info{};
        info.cb = sizeof(info);
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &info, &process)) return 2;
        const std::string pid = std::to_string(process.dwProcessId);
        HANDLE file = CreateFileW(args[2].c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD done = 0;
        WriteFile(file, pid.data(), static_cast<DWORD>(pid.size()), &done, nullptr);
        CloseHandle(file);
        write(STD_OUTPUT_HANDLE, "partial");
        Sleep(INFINITE);
    }
    return 100;
}

// The program the frame's Wine tests start, twice for "--quit". Modes (first argument):
//   host          a plain window titled "OstrelVPN" with the frame installed over a test host
//                 whose event loop is this program's message loop; ends when the loop ends
//   ignore        a window titled "OstrelVPN", marked as the one that answers "--quit", that
//                 ignores the quit message
//   quit MS       the "--quit" run with a wait of MS milliseconds; its exit status
// The windows close themselves after 30 s, so that no test can leave one behind.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "main/quit_command.h"
#include "platform/windows/instance_window.h"
#include "win32_frame/fake_frame_host.h"
#include "win32_frame/win32_frame.h"

namespace {

constexpr UINT_PTR SAFETY_TIMER = 77;

LRESULT CALLBACK plain_window_proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_TIMER && w == SAFETY_TIMER) DestroyWindow(hwnd);
    if (message == WM_DESTROY) PostQuitMessage(3);
    return DefWindowProcW(hwnd, message, w, l);
}

HWND plain_window() {
    WNDCLASSW cls{};
    cls.lpfnWndProc = plain_window_proc;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.lpszClassName = L"OstrelFrameChild";
    RegisterClassW(&cls);
    const HWND hwnd = CreateWindowExW(0, cls.lpszClassName, L"OstrelVPN", WS_OVERLAPPEDWINDOW, 50, 50, 640, 480,
                                      nullptr, nullptr, cls.hInstance, nullptr);
    if (hwnd != nullptr) SetTimer(hwnd, SAFETY_TIMER, 30000, nullptr);
    return hwnd;
}

int message_loop() {
    MSG msg;
    BOOL got;
    while ((got = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return got == 0 ? static_cast<int>(msg.wParam) : 4;
}

int host() {
    const HWND hwnd = plain_window();
    if (hwnd == nullptr) return 2;
    auto frame_host = std::make_shared<ostrel::test::FakeFrameHost>();
    frame_host->native = {ostrel::NativeWindow::Kind::Win32, hwnd};
    frame_host->on_show = [hwnd] { ShowWindow(hwnd, SW_SHOW); };
    frame_host->on_quit = [] { PostQuitMessage(0); };
    ostrel::win32::setup_window_frame(frame_host, false, [] {});
    return message_loop();
}

int ignore() {
    const HWND window = plain_window();
    if (window == nullptr) return 2;
    ostrel::win::mark_instance_window(window);
    return message_loop();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "host") return host();
    if (mode == "ignore") return ignore();
    if (mode == "quit" && argc > 2) return ostrel::run_quit_command(std::chrono::milliseconds(std::atoi(argv[2])));
    return 100;
}

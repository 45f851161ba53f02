// Asking the running instance to quit: the marked window of the title, and no other.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/instance_quit.h"
#include "platform/self_process.h"
#include "platform/windows/instance_window.h"
#include "windows/child.h"

namespace ostrel {
namespace {

using test::spawn_child_with_output_pipe;

constexpr UINT WM_APP_QUIT = 0x8002;

struct TestWindow {
    HWND handle = nullptr;
    explicit TestWindow(const wchar_t* title) {
        WNDCLASSW cls{};
        cls.lpfnWndProc = DefWindowProcW;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.lpszClassName = L"OstrelQuitTest";
        RegisterClassW(&cls);
        handle = CreateWindowExW(0, cls.lpszClassName, title, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                 cls.hInstance, nullptr);
    }
    ~TestWindow() {
        if (handle != nullptr) DestroyWindow(handle);
    }
};

TEST(InstanceQuit, FindsNothingWithoutAWindow) {
    EXPECT_FALSE(running_instance_found());
    EXPECT_FALSE(post_quit_to_running_instance());
}

TEST(InstanceQuit, PostsTheQuitMessageOnlyToTheMarkedWindowOfThatTitle) {
    // Our own process holds hidden windows of the title too; they never answer the request.
    TestWindow helper(L"OstrelVPN");
    ASSERT_NE(helper.handle, nullptr);
    EXPECT_FALSE(running_instance_found());
    EXPECT_FALSE(post_quit_to_running_instance());

    TestWindow window(L"OstrelVPN");
    ASSERT_NE(window.handle, nullptr);
    ASSERT_TRUE(win::mark_instance_window(window.handle));
    EXPECT_TRUE(running_instance_found());
    ASSERT_TRUE(post_quit_to_running_instance());
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, window.handle, WM_APP_QUIT, WM_APP_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_EQ(msg.lParam, 0);
    EXPECT_FALSE(PeekMessageW(&msg, helper.handle, WM_APP_QUIT, WM_APP_QUIT, PM_REMOVE));

    win::unmark_instance_window(window.handle);
    EXPECT_FALSE(running_instance_found());
}

TEST(InstanceQuit, IgnoresOtherTitlesAndOtherProgramsWindowsOfThatTitle) {
    TestWindow similar(L"OstrelVPN ");
    EXPECT_FALSE(running_instance_found());

    // Another program shows a window with the title and the mark: it must not be asked to quit.
    Status<> started = ok_status();
    HANDLE read = spawn_child_with_output_pipe({"window", "OstrelVPN"}, {}, started);
    ASSERT_TRUE(started) << started.error();
    char ready[6] = {};
    DWORD n = 0;
    ReadFile(read, ready, 6, &n, nullptr);
    ASSERT_EQ(std::string(ready, n), "ready\n");
    EXPECT_NE(FindWindowW(nullptr, L"OstrelVPN"), nullptr);
    EXPECT_FALSE(running_instance_found());
    EXPECT_FALSE(post_quit_to_running_instance());
    PostMessageW(FindWindowW(nullptr, L"OstrelVPN"), WM_CLOSE, 0, 0);
    ReadFile(read, ready, 6, &n, nullptr);  // ends when the child has gone
    CloseHandle(read);
}

}  // namespace
}  // namespace ostrel

/*
 * Runs the real frame on a real window by sending it the messages Windows would send, with only
 * the host and the shell replaced. FrameTest creates a hidden window, set_up_frame installs the
 * frame on it, and recording_shell stands in for Shell_NotifyIconW. Shell calls and host actions
 * go into one log, so their order can be compared across both. The last tests start a helper
 * program twice and check that one process can make the other quit.
 */
#include <windows.h>
// windows.h first
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/path_text.h"
#include "platform/process_runner.h"
#include "win32_frame/fake_frame_host.h"
#include "win32_frame/tray_icon.h"
#include "win32_frame/win32_frame.h"

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using Log = std::vector<std::string>;
using test::FakeFrameHost;
using namespace win32;

// ---- a recorded shell ----

struct ShellRecord {
    // The record is copied, so it can still be examined after the call that passed it has
    // returned.
    DWORD message;
    NOTIFYICONDATAW data;
};
// These are globals because the shell hook is a plain function pointer with no room for context.
// They outlive a test, so SetUp resets them.
std::vector<ShellRecord> shell_calls;
Log* shell_log = nullptr;
int shell_refusals = 0;  // the next adds the shell refuses

BOOL WINAPI recording_shell(DWORD message, PNOTIFYICONDATAW data) {
    shell_calls.push_back({message, *data});
    // Any message other than add and modify is logged as a delete.
    const char* name = message == NIM_ADD ? "shell add" : message == NIM_MODIFY ? "shell modify" : "shell delete";
    if (shell_log != nullptr) shell_log->push_back(name);
    // A refused add has already been recorded above, so the counts of "shell add" include
    // refusals.
    if (message == NIM_ADD && shell_refusals > 0) {
        --shell_refusals;
        return FALSE;
    }
    return TRUE;
}

std::wstring tip_of(const NOTIFYICONDATAW& data) { return std::wstring(data.szTip); }

// The subclass's reference data: the MinGW import library lacks GetWindowSubclass, so it is
// looked up in comctl32 (ordinal 411) at run time.
bool frame_subclass(HWND hwnd, DWORD_PTR* data) {
    using GetWindowSubclassFn = BOOL(WINAPI*)(HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR*);
    // GetModuleHandleW does not load the library. It finds comctl32 only if the program already
    // has it loaded.
    const HMODULE comctl = GetModuleHandleW(L"comctl32.dll");
    if (comctl == nullptr) return false;
    const auto get = reinterpret_cast<GetWindowSubclassFn>(
        reinterpret_cast<void*>(GetProcAddress(comctl, MAKEINTRESOURCEA(411))));
    // Succeeds only if both the procedure and the id match, so it also tells whether the frame is
    // installed at all.
    return get != nullptr && get(hwnd, frame_window_proc, FRAME_SUBCLASS_ID, data);
}

// ---- a plain test window with the frame over a fake host ----

LRESULT CALLBACK plain_proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) { return DefWindowProcW(hwnd, message, w, l); }

struct FrameTest : ::testing::Test {
    HWND hwnd = nullptr;
    std::shared_ptr<FakeFrameHost> host = std::make_shared<FakeFrameHost>();
    int fallbacks = 0;
    ShellNotifyIcon previous_shell = nullptr;

    void SetUp() override {
        WNDCLASSW cls{};
        cls.lpfnWndProc = plain_proc;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.lpszClassName = L"OstrelFrameTestWindow";
        // The class stays registered for the life of the process. From the second test on this
        // call fails without effect, and the window uses the existing class.
        RegisterClassW(&cls);
        // WS_VISIBLE is missing on purpose here: the window must stay hidden until the frame asks
        // the host to show it.
        hwnd = CreateWindowExW(0, cls.lpszClassName, L"OstrelFrameTestWindow", WS_OVERLAPPEDWINDOW, 100, 100, 800,
                               600, nullptr, nullptr, cls.hInstance, nullptr);
        ASSERT_NE(hwnd, nullptr);
        host->native = {NativeWindow::Kind::Win32, hwnd};
        // Makes the fake's show real, since the maximise on first resize depends on the window
        // being visible.
        host->on_show = [this] { ShowWindow(hwnd, SW_SHOW); };
        shell_calls.clear();
        shell_log = &host->log;
        shell_refusals = 0;
        previous_shell = set_tray_shell(&recording_shell);
    }

    void TearDown() override {
        // The window goes first, while the recorder is still in place: destroying a framed window
        // removes its tray icon, and that call must not reach the real shell or a log pointer
        // already cleared.
        if (hwnd != nullptr && IsWindow(hwnd)) DestroyWindow(hwnd);
        set_tray_shell(previous_shell);
        shell_log = nullptr;
        // Leaves no posted message behind for the next test, which runs on the same thread.
        drain();
    }

    void set_up_frame(bool translucent = true) {
        // No installer is passed here, unlike in the schedule tests, so the real frame goes onto
        // the window.
        setup_window_frame(host, translucent, [this] { ++fallbacks; });
    }

    // Valid only after set_up_frame and while the window exists, since the state is reached
    // through the subclass's reference data. The result is a reference to the live state, so later
    // reads see its changes.
    FrameState& state() {
        DWORD_PTR data = 0;
        EXPECT_TRUE(frame_subclass(hwnd, &data));
        return *reinterpret_cast<FrameState*>(data);
    }

    // Dispatches what is waiting in the queue (posted messages), without waiting.
    static void drain() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }

    // WM_NCHITTEST carries screen coordinates, packed as two 16-bit halves, so the window's
    // current position is added to the offset.
    LPARAM screen_point(int x, int y) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        return MAKELPARAM(r.left + x, r.top + y);
    }
};

TEST_F(FrameTest, SetUpInstallsTheFrameIconsAndTrayIconThenShowsTheWindow) {
    set_up_frame();
    DWORD_PTR data = 0;
    EXPECT_TRUE(frame_subclass(hwnd, &data));
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    EXPECT_EQ(style & WS_CAPTION, 0u);
    EXPECT_EQ(style & (WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
              static_cast<DWORD>(WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_NE(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0), 0);
    EXPECT_NE(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0), 0);
    // The tray icon, then the maximised state before the window is shown (the size messages of
    // the frame change write it too), and one showing.
    ASSERT_FALSE(host->log.empty());
    EXPECT_EQ(host->log.front(), "shell add");
    const auto show = std::find(host->log.begin(), host->log.end(), "show");
    ASSERT_NE(show, host->log.end());
    // The search ends at "show", so a "maximized 0" written only afterwards would not count.
    EXPECT_NE(std::find(host->log.begin(), show, "maximized 0"), show);
    EXPECT_EQ(host->count("show"), 1);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(fallbacks, 0);

    ASSERT_EQ(shell_calls.size(), 1u);
    const NOTIFYICONDATAW& add = shell_calls[0].data;
    EXPECT_EQ(shell_calls[0].message, static_cast<DWORD>(NIM_ADD));
    // The size of the whole NOTIFYICONDATAW in a 64-bit build.
    EXPECT_EQ(add.cbSize, 976u);
    EXPECT_EQ(add.hWnd, hwnd);
    EXPECT_EQ(add.uID, 1u);
    // 7 is NIF_MESSAGE (1), NIF_ICON (2) and NIF_TIP (4) together.
    EXPECT_EQ(add.uFlags, 7u);
    // WM_APP + 1, the message the shell sends back for mouse events on the icon. The tray tests
    // below send it themselves.
    EXPECT_EQ(add.uCallbackMessage, 0x8001u);
    EXPECT_NE(add.hIcon, nullptr);  // the program's icon group 1
    EXPECT_EQ(tip_of(add), L"OstrelVPN");
}

TEST_F(FrameTest, ShowingFailsCallsTheFallbackOnceWithTheFrameInPlace) {
    host->show_succeeds = false;
    set_up_frame(false);
    EXPECT_EQ(fallbacks, 1);
    DWORD_PTR data = 0;
    EXPECT_TRUE(frame_subclass(hwnd, &data));
    // The tray icon is added even though the showing failed.
    EXPECT_EQ(host->count("shell add"), 1);
}

TEST_F(FrameTest, RetryScheduleWaitsForTheHandleAndRetriesTheTray) {
    host->next_natives = {NativeWindow{}, NativeWindow{}};
    shell_refusals = 1000;
    set_up_frame();
    // Nothing reaches the shell before there is a handle.
    EXPECT_EQ(host->log, (Log{"later 8"}));
    // The second timer finds the handle and completes the set-up. The refused tray icon does not
    // hold up the window: it only arms its own 400 ms timer.
    host->run_timers(2);  // the two waits for the handle, then the set-up ran
    EXPECT_EQ(host->count("later 8"), 2);
    EXPECT_EQ(host->count("show"), 1);
    host->run_timers();  // the tray's ten retries
    EXPECT_EQ(host->count("shell add"), 11);
    EXPECT_EQ(host->count("later 400"), 10);
}

TEST_F(FrameTest, TrayRecordsOfEachCall) {
    // The records are built directly, so no frame is needed on the window here.
    const NOTIFYICONDATAW modify = tray_record(TrayCall::Modify, hwnd, "OstrelVPN — Zürich", nullptr);
    EXPECT_EQ(modify.cbSize, 976u);
    EXPECT_EQ(modify.uID, 1u);
    EXPECT_EQ(modify.uFlags, static_cast<UINT>(NIF_TIP));
    // A modify carries only the tip. Callback message and icon stay empty and their flags unset,
    // so the shell keeps what the add gave it.
    EXPECT_EQ(modify.uCallbackMessage, 0u);
    EXPECT_EQ(modify.hIcon, nullptr);
    EXPECT_EQ(tip_of(modify), L"OstrelVPN \u2014 Z\u00fcrich");
    // A delete needs only the window and the id; the text passed in must not end up in the record.
    const NOTIFYICONDATAW remove = tray_record(TrayCall::Delete, hwnd, "ignored", nullptr);
    EXPECT_EQ(remove.uFlags, 0u);
    EXPECT_EQ(remove.hWnd, hwnd);
    EXPECT_EQ(tip_of(remove), L"");
    // Only the named members are set: the rest of the record is zero.
    NOTIFYICONDATAW expected{};
    expected.cbSize = 976;
    expected.hWnd = hwnd;
    expected.uID = 1;
    // Comparing the bytes also catches members that are not checked one by one above.
    EXPECT_EQ(std::memcmp(&remove, &expected, sizeof(expected)), 0);

    // The tooltip goes through NIM_MODIFY once the window has a handle, and not before.
    set_tray_tooltip(*host, std::string(200, 'x'));
    ASSERT_EQ(shell_calls.size(), 1u);
    EXPECT_EQ(shell_calls[0].message, static_cast<DWORD>(NIM_MODIFY));
    EXPECT_EQ(tip_of(shell_calls[0].data), std::wstring(127, L'x'));
    // Without a handle no call is made, so the count stays at 1.
    host->native = {};
    set_tray_tooltip(*host, "none");
    EXPECT_EQ(shell_calls.size(), 1u);
}

TEST_F(FrameTest, HitTestAt96And144Dpi) {
    set_up_frame();
    // Gives the window the 1000 x 700 size on which the offsets in the table are based.
    SetWindowPos(hwnd, nullptr, 100, 100, 1000, 700, SWP_NOZORDER);
    MSG maximize;  // the one-shot maximise this size change posted: not wanted here
    // The message is removed but not dispatched; otherwise the window would be maximised and lose
    // its size and its resize bands.
    while (PeekMessageW(&maximize, hwnd, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE)) {
    }
    ASSERT_FALSE(IsZoomed(hwnd));
    host->outputs = CaptionOutputs{128.0f, 228.0f, 44.0f};
    FrameState& frame = state();
    const UINT window_dpi = GetDpiForWindow(hwnd);
    ASSERT_EQ(window_dpi, 96u) << "the test prefix runs at 96 dpi";
    // Points in the resize bands lie one pixel in from the outermost one, so the table does not
    // depend on the exact band width the system reports.
    const struct {
        UINT dpi;
        int x, y;  // from the window's top left corner; the client area is the whole window
        HitCode code;
    } cases[] = {
        {96, 1, 1, HitCode::TopLeft},         {96, 500, 1, HitCode::Top},        {96, 998, 698, HitCode::BottomRight},
        {96, 1, 300, HitCode::Left},          {96, 500, 300, HitCode::Client},   {96, 500, 43, HitCode::Caption},
        {96, 500, 44, HitCode::Client},       {96, 1000 - 20, 20, HitCode::Close},
        {96, 1000 - 46, 20, HitCode::MaxButton}, {96, 1000 - 92, 20, HitCode::MinButton},
        {96, 1000 - 138, 20, HitCode::Client},  {96, 1000 - 182, 20, HitCode::Caption},
        {96, 150, 20, HitCode::Client},       {96, 250, 20, HitCode::Caption},
        {144, 500, 65, HitCode::Caption},     {144, 500, 66, HitCode::Client},
        {144, 1000 - 20, 30, HitCode::Close}, {144, 1000 - 68, 30, HitCode::Close},
        {144, 1000 - 69, 30, HitCode::MaxButton}, {144, 1000 - 137, 30, HitCode::MaxButton},
        {144, 1000 - 138, 30, HitCode::MinButton}, {144, 1000 - 206, 30, HitCode::MinButton},
        {144, 1000 - 207, 30, HitCode::Client}, {144, 1000 - 273, 30, HitCode::Caption},
        {144, 192, 30, HitCode::Client},      {144, 341, 30, HitCode::Client},   {144, 342, 30, HitCode::Caption},
    };
    for (const auto& c : cases) {
        const LPARAM point = screen_point(c.x, c.y);
        // The dpi is passed in, so 144 dpi can be checked on a window that is really at 96.
        const HitCode at = caption_hit_test_at_dpi(hwnd, point, frame, c.dpi);
        EXPECT_EQ(static_cast<int>(at), static_cast<int>(c.code)) << c.dpi << " dpi at " << c.x << ", " << c.y;
        // The message always uses the window's own dpi, so only the 96 dpi rows can also be
        // checked through it.
        if (c.dpi == window_dpi) {
            EXPECT_EQ(SendMessageW(hwnd, WM_NCHITTEST, 0, point), static_cast<LRESULT>(c.code)) << c.x << ", " << c.y;
        }
    }
    // Once the window is gone, the pill is no longer known: the strip drags.
    host->alive = false;
    // The same point, offset 150, was Client in the table above.
    EXPECT_EQ(SendMessageW(hwnd, WM_NCHITTEST, 0, screen_point(150, 20)), HTCAPTION);
}

TEST_F(FrameTest, HoverWritesTheButtonAndLeaveClearsIt) {
    set_up_frame();
    host->log.clear();
    // The logged number is the button: 1 minimise, 2 maximise, 3 close, 0 none. Moving onto the
    // caption therefore clears the highlight like leaving does.
    const struct {
        WPARAM hit;
        const char* entry;
    } moves[] = {{HTCLOSE, "hovered 3"}, {HTMINBUTTON, "hovered 1"}, {HTMAXBUTTON, "hovered 2"}, {HTCAPTION, "hovered 0"}};
    for (const auto& m : moves) {
        SendMessageW(hwnd, WM_NCMOUSEMOVE, m.hit, 0);
        EXPECT_EQ(host->log.back(), m.entry);
    }
    // Windows sends a leave message only when asked, so the flag records that the request is
    // active.
    EXPECT_TRUE(state().tracking_leave);
    SendMessageW(hwnd, WM_NCMOUSELEAVE, 0, 0);
    EXPECT_EQ(host->log.back(), "hovered 0");
    // A leave message ends the request. The flag must drop, or the next move would not ask again.
    EXPECT_FALSE(state().tracking_leave);
    host->alive = false;
    // With the window gone from the host, a move over a button must write nothing.
    const auto before = host->log.size();
    SendMessageW(hwnd, WM_NCMOUSEMOVE, HTCLOSE, 0);
    EXPECT_EQ(host->log.size(), before);
}

TEST_F(FrameTest, TheFirstSizeChangeOfAVisibleWindowMaximisesOnce) {
    set_up_frame();
    // Handles what the set-up left in the queue, so that anything found later comes from the size
    // change under test.
    drain();
    // Takes the messages out without dispatching them, so the window is not really maximised and
    // the second size change happens on a normal window.
    const auto posted_maximize = [this] {
        MSG msg;
        bool found = false;
        while (PeekMessageW(&msg, hwnd, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE)) found |= msg.wParam == SC_MAXIMIZE;
        return found;
    };
    SetWindowPos(hwnd, nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(posted_maximize());
    // The flag is cleared when the message is posted, not when it is handled, so a second size
    // change posts nothing.
    EXPECT_FALSE(state().maximize_pending);
    SetWindowPos(hwnd, nullptr, 0, 0, 710, 510, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_FALSE(posted_maximize());
}

TEST_F(FrameTest, AHiddenWindowEndsThePendingMaximiseWithoutOne) {
    host->on_show = nullptr;  // the window stays hidden
    set_up_frame();
    // The size change uses up the one chance even though the window is hidden, so it will not jump
    // to maximised at some later resize.
    SetWindowPos(hwnd, nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_FALSE(state().maximize_pending);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, hwnd, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE));
}

TEST_F(FrameTest, SizeWritesTheMaximisedState) {
    set_up_frame();
    host->log.clear();
    ShowWindow(hwnd, SW_MAXIMIZE);
    EXPECT_EQ(host->log.back(), "maximized 1");
    ShowWindow(hwnd, SW_RESTORE);
    EXPECT_EQ(host->log.back(), "maximized 0");
}

TEST_F(FrameTest, QuitMessageRemovesTheTrayIconThenEndsTheLoop) {
    set_up_frame();
    host->log.clear();
    // WM_APP + 2 asks the frame to quit. The parameters 5 and 7 are arbitrary and must make no
    // difference.
    EXPECT_EQ(SendMessageW(hwnd, 0x8002, 5, 7), 0);
    EXPECT_EQ(host->log, (Log{"shell delete", "quit"}));
    // Quitting only asks the loop to end; the window is not destroyed by the message.
    EXPECT_TRUE(IsWindow(hwnd));
}

TEST_F(FrameTest, EndOfSessionBringsTheTunnelDownBeforeTheLoopEnds) {
    set_up_frame();
    host->log.clear();
    // 1 agrees to the end of the session. Nothing is taken down yet, since another program may
    // still refuse.
    EXPECT_EQ(SendMessageW(hwnd, WM_QUERYENDSESSION, 0, 0), 1);
    // wParam 0 says the session is not ending after all, so the tunnel and the tray icon must
    // stay.
    EXPECT_EQ(SendMessageW(hwnd, WM_ENDSESSION, 0, 0), 0);
    EXPECT_TRUE(host->log.empty());
    // Windows may end the process as soon as this message returns, so the tunnel has to be down
    // before the answer and not after the loop.
    EXPECT_EQ(SendMessageW(hwnd, WM_ENDSESSION, 1, 0), 0);
    EXPECT_EQ(host->log, (Log{"shell delete", "tunnel down", "quit"}));
}

TEST_F(FrameTest, TrayClicksAndMenuCommands) {
    set_up_frame();
    host->log.clear();
    ShowWindow(hwnd, SW_MINIMIZE);
    // A mouse move over the icon arrives through the same message and must not restore the window.
    EXPECT_EQ(SendMessageW(hwnd, 0x8001, 1, WM_MOUSEMOVE), 0);
    EXPECT_TRUE(IsIconic(hwnd));
    EXPECT_EQ(SendMessageW(hwnd, 0x8001, 1, WM_LBUTTONUP), 0);
    EXPECT_FALSE(IsIconic(hwnd));
    EXPECT_TRUE(IsWindowVisible(hwnd));

    ShowWindow(hwnd, SW_HIDE);
    // Command 1 is "Open" in the tray menu and also brings back a window that was hidden, not just
    // minimised.
    EXPECT_EQ(SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(1, 0), 0), 0);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    // An unknown command is answered but does nothing; the log check below confirms it.
    EXPECT_EQ(SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(9, 0), 0), 0);
    EXPECT_EQ(host->log, (Log{"maximized 0", "maximized 0"}));  // the size messages of minimise and restore
    // Command 2, labelled "Close" in the tray menu, really quits, while WM_CLOSE on the window
    // only hides it.
    EXPECT_EQ(SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(2, 0), 0), 0);
    EXPECT_EQ(host->log, (Log{"maximized 0", "maximized 0", "shell delete", "quit"}));
}

// Inside the menu's modal loop: reads the open menu and closes it.
std::vector<std::pair<UINT, std::wstring>> seen_menu;
void CALLBACK read_and_close_menu(HWND, UINT, UINT_PTR id, DWORD) {
    // A timer repeats until it is killed; the menu must be read only once.
    KillTimer(nullptr, id);
    // #32768 is the system's window class for menus, so this finds the open popup by class alone.
    if (HWND popup = FindWindowW(L"#32768", nullptr)) {
        const auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            wchar_t text[64] = {};
            GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
            const bool separator = (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) != 0;
            // Separators have no text of their own, so they are recorded as id 0 with a fixed
            // label.
            seen_menu.emplace_back(separator ? 0 : GetMenuItemID(menu, i), separator ? L"<separator>" : text);
        }
    }
    // Runs even when no popup was found, because an open menu would otherwise block the test for
    // good.
    EndMenu();
}

TEST_F(FrameTest, RightClickShowsTheMenuAtTheCursor) {
    set_up_frame();
    seen_menu.clear();
    // Has to be set before the click: the next call does not return while the menu is open, and
    // the menu's own message loop is what delivers the timer.
    SetTimer(nullptr, 0, 200, read_and_close_menu);
    EXPECT_EQ(SendMessageW(hwnd, 0x8001, 1, WM_RBUTTONUP), 0);  // returns when the menu has closed
    const std::vector<std::pair<UINT, std::wstring>> expected = {
        {1, L"Open OstrelVPN"}, {0, L"<separator>"}, {2, L"Close"}};
    EXPECT_EQ(seen_menu, expected);
}

TEST_F(FrameTest, CloseHidesTaskbarCreatedReAddsAndDestructionRemoves) {
    set_up_frame();
    host->log.clear();
    // Handled by the frame: the default would destroy the window, here it is only hidden and the
    // tray icon stays.
    EXPECT_EQ(SendMessageW(hwnd, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_FALSE(IsWindowVisible(hwnd));

    shell_refusals = 1;  // one attempt only, even when refused
    // The shell broadcasts this registered message when the taskbar is created anew, for example
    // after Explorer restarts. The earlier icons are lost then, so it has to be added again.
    SendMessageW(hwnd, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_EQ(host->log, (Log{"shell add"}));
    // Unlike at set-up, a refusal here arms no retry.
    EXPECT_TRUE(host->timers.empty());
    EXPECT_EQ(tip_of(shell_calls.back().data), L"OstrelVPN");

    DestroyWindow(hwnd);
    EXPECT_EQ(host->log, (Log{"shell add", "shell delete"}));
    // Only the fixture's own pointer is left. A higher count would mean the state outlived its
    // window.
    EXPECT_EQ(host.use_count(), 1) << "the frame state let go of the host";
    // Tells TearDown that there is nothing left to destroy.
    hwnd = nullptr;
}

TEST_F(FrameTest, StyleChangesKeepTheCaptionOffAndTheClientAreaIsTheWholeWindow) {
    set_up_frame();
    // Asks for the full style including the caption; the frame has to strip it while the change is
    // under way.
    SetWindowLongPtrW(hwnd, GWL_STYLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)) & WS_CAPTION, 0u);
    // SWP_FRAMECHANGED makes Windows compute the client area again; without it the previous one
    // would remain in use.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    RECT window{}, client{};
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right - client.left, window.right - window.left);
    EXPECT_EQ(client.bottom - client.top, window.bottom - window.top);

    MINMAXINFO limits{};
    SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info));
    // A maximised window without a caption would otherwise cover the taskbar, so the limit is the
    // monitor's work area and not its full size.
    EXPECT_EQ(limits.ptMaxSize.x, info.rcWork.right - info.rcWork.left);
    EXPECT_EQ(limits.ptMaxSize.y, info.rcWork.bottom - info.rcWork.top);
    EXPECT_EQ(SendMessageW(hwnd, 0x00AE, 0, 0), 0);
    // The default handling would run its own tracking loop for the system's close button. The
    // frame takes the press itself, and the press alone does not hide the window.
    EXPECT_EQ(SendMessageW(hwnd, WM_NCLBUTTONDOWN, HTCLOSE, 0), 0);
    EXPECT_TRUE(IsWindowVisible(hwnd));
}

// ---- "--quit" between two processes of the same program ----

std::string frame_child() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // The helper program is expected in the same directory as the test program, whatever the
    // current directory is.
    return path_to_utf8(std::filesystem::path(std::wstring(path, n)).parent_path() / L"ostrel_frame_child.exe");
}

HWND wait_for_window(const wchar_t* title) {
    // 500 tries of 20 ms, so it gives up after about 10 seconds and returns null.
    for (int i = 0; i < 500; ++i) {
        if (HWND w = FindWindowW(nullptr, title)) return w;
        std::this_thread::sleep_for(20ms);
    }
    return nullptr;
}

void wait_until_gone(const wchar_t* title) {
    // The same limit of about 10 seconds, but running out of time is not reported.
    for (int i = 0; i < 500 && FindWindowW(nullptr, title) != nullptr; ++i) std::this_thread::sleep_for(20ms);
}

TEST(QuitCommand, EndsTheRunningCopyWithinTheWaitAndSucceeds) {
    // Holds a placeholder failure until the thread stores the real result, so it may be read only
    // after the join.
    Result<CommandOutput> running = fail("not run");
    std::thread first([&] { running = run_command(frame_child(), {"host"}); });
    // The first copy must have its window before the second starts; without one, quit would
    // succeed at once and the first would go on running.
    ASSERT_NE(wait_for_window(L"OstrelVPN"), nullptr);

    const auto second = run_command(frame_child(), {"quit", "10000"});
    first.join();
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(second->exit_code, 0);
    EXPECT_EQ(second->err, "");
    ASSERT_TRUE(running) << running.error();
    EXPECT_EQ(running->exit_code, 0) << "the loop ended through the quit message";
    EXPECT_EQ(FindWindowW(nullptr, L"OstrelVPN"), nullptr);

    // With no copy running there is nothing to end, and that counts as success.
    const auto none = run_command(frame_child(), {"quit", "10000"});
    ASSERT_TRUE(none) << none.error();
    EXPECT_EQ(none->exit_code, 0);
}

TEST(QuitCommand, FailsAndSaysWhyWhenTheRunningCopyIgnoresIt) {
    Result<CommandOutput> running = fail("not run");
    std::thread first([&] { running = run_command(frame_child(), {"ignore"}); });
    const HWND window = wait_for_window(L"OstrelVPN");
    ASSERT_NE(window, nullptr);

    // The wait is given in milliseconds: 1000 here becomes "after 1 s" in the message checked
    // below.
    const auto second = run_command(frame_child(), {"quit", "1000"});
    // This copy ignores the quit request, so it is closed through its window; otherwise the join
    // below would not return.
    PostMessageW(window, WM_CLOSE, 0, 0);
    first.join();
    // The windows are found by title alone, so a leftover one could be taken for that of a later
    // test.
    wait_until_gone(L"OstrelVPN");
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(second->exit_code, 1);
    EXPECT_EQ(second->err, "Error: the running OstrelVPN was asked to quit but is still running after 1 s\r\n");
}

}  // namespace
}  // namespace ostrel

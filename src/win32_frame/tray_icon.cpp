/*
 * Keeps one notification-area icon per window in the Windows shell and shows its popup menu.
 * tray_record builds the record for each add, modify or delete, and the call goes out through the
 * replaceable pointer held by shell(). The shell knows the icon by window handle plus
 * TRAY_ICON_ID, so a change or removal must name the window that added it. Removal and tooltip
 * changes through a FrameHost do nothing unless its native window is a Win32 one.
 */
#include "win32_frame/tray_icon.h"

#include <string>

#include "platform/windows/win_text.h"
#include "win32_frame/frame_constants.h"
#include "win32_frame/frame_math.h"
#include "win32_frame/frame_schedule.h"

namespace ostrel::win32 {
namespace {

// The full-size record (with the balloon icon); the shell reads the version from its size.
static_assert(sizeof(NOTIFYICONDATAW) == 976);
// The extra unit is the terminating zero, which the zero-filled record supplies; the copy loop in
// tray_record has no bound check and relies on encode_tray_tip keeping to this limit.
static_assert(sizeof(NOTIFYICONDATAW::szTip) / sizeof(wchar_t) == TRAY_TIP_MAX_UNITS + 1);

constexpr UINT MENU_FLAGS = TPM_RIGHTBUTTON | TPM_BOTTOMALIGN;  // 0x22, left-aligned

// Returns a reference so that set_tray_shell can swap the pointer in place.
ShellNotifyIcon& shell() {
    static ShellNotifyIcon call = &Shell_NotifyIconW;
    return call;
}

// The program's icon group 1 at the small-icon size; none when it cannot be had.
HICON load_small_app_icon() {
    const HMODULE module = GetModuleHandleW(nullptr);
    if (module == nullptr) return nullptr;
    // Loaded without LR_SHARED, so the caller owns the icon and must destroy it.
    return static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                         GetSystemMetrics(SM_CYSMICON), 0));
}

}  // namespace

ShellNotifyIcon set_tray_shell(ShellNotifyIcon call) {
    const ShellNotifyIcon previous = shell();
    shell() = call;
    return previous;
}

NOTIFYICONDATAW tray_record(TrayCall call, HWND hwnd, std::string_view tip, HICON icon) {
    NOTIFYICONDATAW record{};
    record.cbSize = sizeof(record);
    record.hWnd = hwnd;
    record.uID = TRAY_ICON_ID;
    if (call == TrayCall::Add) {
        record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        record.uCallbackMessage = WM_APP_TRAY;
        record.hIcon = icon;
    } else if (call == TrayCall::Modify) {
        // With NIF_TIP alone the shell leaves the image and callback message as they were.
        record.uFlags = NIF_TIP;
    }
    if (call != TrayCall::Delete) {
        const auto units = encode_tray_tip(tip);
        for (std::size_t i = 0; i < units.size(); ++i) record.szTip[i] = static_cast<wchar_t>(units[i]);
    }
    return record;
}

bool add_tray_icon(HWND hwnd) {
    const HICON icon = load_small_app_icon();
    NOTIFYICONDATAW record = tray_record(TrayCall::Add, hwnd, APP_TITLE, icon);
    const bool added = shell()(NIM_ADD, &record) != FALSE;
    // The shell keeps its own copy of the image.
    if (icon != nullptr) DestroyIcon(icon);
    return added;
}

void remove_tray_icon(HWND hwnd) {
    NOTIFYICONDATAW record = tray_record(TrayCall::Delete, hwnd, {}, nullptr);
    shell()(NIM_DELETE, &record);
}

void remove_tray_icon(FrameHost& host) {
    const NativeWindow native = host.native_window();
    if (native.kind == NativeWindow::Kind::Win32) remove_tray_icon(static_cast<HWND>(native.handle));
}

void set_tray_tooltip(FrameHost& host, std::string_view text) {
    const NativeWindow native = host.native_window();
    if (native.kind != NativeWindow::Kind::Win32) return;
    NOTIFYICONDATAW record = tray_record(TrayCall::Modify, static_cast<HWND>(native.handle), text, nullptr);
    shell()(NIM_MODIFY, &record);
}

void ensure_tray_icon(const std::shared_ptr<FrameHost>& host, unsigned retries) {
    ostrel::ensure_tray_icon(host, retries, [](void* hwnd) { return add_tray_icon(static_cast<HWND>(hwnd)); });
}

void show_tray_menu(HWND hwnd) {
    const HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return;
    AppendMenuW(menu, MF_STRING, TRAY_MENU_OPEN, win::to_wide(TRAY_MENU_OPEN_TEXT).c_str());
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, TRAY_MENU_CLOSE, win::to_wide(TRAY_MENU_CLOSE_TEXT).c_str());
    POINT cursor{0, 0};
    if (!GetCursorPos(&cursor)) cursor = {0, 0};
    // Without the foreground window, the menu would not close when the user clicks elsewhere.
    SetForegroundWindow(hwnd);
    // The chosen item comes back to the window as WM_COMMAND.
    TrackPopupMenu(menu, MENU_FLAGS, cursor.x, cursor.y, 0, hwnd, nullptr);
    DestroyMenu(menu);
}

void show_main_window(HWND hwnd) {
    ShowWindow(hwnd, SW_SHOW);
    // SW_SHOW leaves a minimised window minimised. SW_RESTORE is kept to that case because it
    // would also shrink a maximised window.
    if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
    SetForegroundWindow(hwnd);
}

UINT register_taskbar_created() {
    // The shell broadcasts this message when the taskbar is created anew, which is when icons must
    // be added again.
    static const UINT id = RegisterWindowMessageW(L"TaskbarCreated");
    return id;
}

}  // namespace ostrel::win32

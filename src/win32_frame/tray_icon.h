#pragma once
// The notification-area icon of the main window and its menu. Windows only.

#include <windows.h>
// windows.h first
#include <shellapi.h>

#include <memory>
#include <string_view>

#include "win32_frame/frame_host.h"
#include "win32_frame/frame_win32_api.h"

namespace ostrel::win32 {

enum class TrayCall { Add, Modify, Delete };

// The record of one Shell_NotifyIconW call: zero-filled, with only the members that call sets.
NOTIFYICONDATAW tray_record(TrayCall call, HWND hwnd, std::string_view tip, HICON icon);

// NIM_ADD with the program's icon (resource 1) and the tooltip APP_TITLE; whether it succeeded.
bool add_tray_icon(HWND hwnd);
void remove_tray_icon(HWND hwnd);
// Adds the icon, retrying every TRAY_RETRY_DELAY while the shell refuses it.
void ensure_tray_icon(const std::shared_ptr<FrameHost>& host, unsigned retries);

// The menu "Open OstrelVPN", a separator, "Close" at the cursor; returns when it closes.
void show_tray_menu(HWND hwnd);
// Shows, restores when minimised, and brings the window to the front.
void show_main_window(HWND hwnd);
// The id of the registered message "TaskbarCreated", registered once per process (0 on failure).
UINT register_taskbar_created();

// The shell call every tray function goes through; tests put a recorder in its place. Returns
// the previous one.
using ShellNotifyIcon = BOOL(WINAPI*)(DWORD, PNOTIFYICONDATAW);
ShellNotifyIcon set_tray_shell(ShellNotifyIcon shell);

}  // namespace ostrel::win32

#include "platform/instance_quit.h"

#include <windows.h>

#include <string>

#include "platform/windows/handle.h"
#include "platform/windows/instance_window.h"

// "--quit" finds the running copy's top-level window by its title and posts it WM_APP_QUIT;
// the window procedure of the frame answers it. Only the window the frame marked, in a process
// of our own executable, is asked: any program can give a window that title, and our own
// process has hidden windows of that title that nobody answers.
namespace ostrel {
namespace {

constexpr wchar_t APP_TITLE[] = L"OstrelVPN";
constexpr wchar_t INSTANCE_MARK[] = L"OstrelVPN.QuitTarget";
constexpr UINT WM_APP_QUIT = WM_APP + 2;

std::wstring image_path(HANDLE process) {
    std::wstring path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD size = static_cast<DWORD>(path.size());
        if (QueryFullProcessImageNameW(process, 0, path.data(), &size)) {
            path.resize(size);
            return path;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
        path.resize(path.size() * 2);
    }
    return {};
}

bool same_path(const std::wstring& a, const std::wstring& b) {
    return !a.empty() &&
           CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
               CSTR_EQUAL;
}

bool window_of_our_program(HWND window, const std::wstring& own_image) {
    DWORD pid = 0;
    if (GetWindowThreadProcessId(window, &pid) == 0) return false;
    win::Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    return process && same_path(image_path(process.get()), own_image);
}

struct Search {
    std::wstring own_image;
    HWND found = nullptr;
};

BOOL CALLBACK visit(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    wchar_t title[std::size(APP_TITLE) + 1] = {};
    const int n = GetWindowTextW(window, title, static_cast<int>(std::size(title)));
    if (n != static_cast<int>(std::size(APP_TITLE)) - 1 || std::wstring_view(title, n) != APP_TITLE) return TRUE;
    if (GetPropW(window, INSTANCE_MARK) == nullptr) return TRUE;
    if (!window_of_our_program(window, search->own_image)) return TRUE;
    search->found = window;
    return FALSE;
}

HWND find_instance_window() {
    win::Handle self(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, GetCurrentProcessId()));
    Search search;
    if (self) search.own_image = image_path(self.get());
    if (search.own_image.empty()) return nullptr;
    EnumWindows(visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

namespace win {

bool mark_instance_window(HWND window) {
    return SetPropW(window, INSTANCE_MARK, reinterpret_cast<HANDLE>(1)) != FALSE;
}

void unmark_instance_window(HWND window) { RemovePropW(window, INSTANCE_MARK); }

}  // namespace win

bool running_instance_found() { return find_instance_window() != nullptr; }

bool post_quit_to_running_instance() {
    const HWND window = find_instance_window();
    return window != nullptr && PostMessageW(window, WM_APP_QUIT, 0, 0) != 0;
}

void start_quit_listener(std::function<void()>) {
    // The frame's window procedure receives WM_APP_QUIT itself.
}

void stop_quit_listener() {}

}  // namespace ostrel

/*
 * Dresses an existing native window: subclass first, then style, icons, tray, glass, corners and a
 * frame recalculation. The per-window state is created here and handed to the window procedure,
 * which also calls refresh_window_glass when the size changes. Glass is applied by
 * apply_window_glass, while the refresh routine remembers the last client size to avoid repeated
 * work. Failures of the cosmetic steps are tolerated, so the window stays usable without them.
 */
#include <windows.h>
// windows.h first
#include <commctrl.h>
#include <dwmapi.h>

#include <memory>

#include "platform/windows/instance_window.h"
#include "win32_frame/frame_math.h"
#include "win32_frame/frame_schedule.h"
#include "win32_frame/tray_icon.h"
#include "win32_frame/win32_frame.h"

namespace ostrel::win32 {
namespace {

constexpr DWORD CORNER_PREFERENCE_ATTRIBUTE = 33;  // DWMWA_WINDOW_CORNER_PREFERENCE
constexpr DWORD CORNER_ROUND = 2;                  // DWMWCP_ROUND
constexpr UINT FRAME_CHANGE_FLAGS = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED;  // 0x27
constexpr UINT REDRAW_FLAGS = RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME;      // 0x581

// The undocumented composition call: attribute 19 is the accent policy.
struct AccentPolicy {
    std::uint32_t accent_state;
    std::uint32_t accent_flags;
    std::uint32_t gradient_color;  // alpha, blue, green, red from the high byte down
    std::uint32_t animation_id;
};
// The structure's size is passed to the system call, so its layout must stay four packed 32-bit
// fields.
static_assert(sizeof(AccentPolicy) == 16);
struct CompositionAttribute {
    DWORD attribute;
    void* data;
    SIZE_T size;
};
using SetWindowCompositionAttributeFn = BOOL(WINAPI*)(HWND, CompositionAttribute*);
constexpr DWORD ACCENT_POLICY_ATTRIBUTE = 19;
constexpr std::uint32_t ACCENT_BLUR_BEHIND = 4;  // acrylic
constexpr std::uint32_t GLASS_TINT = 0x40000000;  // black at alpha 0x40

void set_window_icons(HWND hwnd) {
    const HMODULE module = GetModuleHandleW(nullptr);
    if (module == nullptr) return;
    const struct {
        int metric;
        WPARAM which;
    } icons[] = {{SM_CXSMICON, ICON_SMALL}, {SM_CXICON, ICON_BIG}};
    for (const auto& i : icons) {
        const int side = GetSystemMetrics(i.metric);
        // Each size is loaded at the system's own metric, and a failed load leaves that icon as it
        // was.
        if (HANDLE icon = LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, side, side, 0)) {
            SendMessageW(hwnd, WM_SETICON, i.which, reinterpret_cast<LPARAM>(icon));
        }
    }
}

}  // namespace

void setup_window_frame(const std::shared_ptr<FrameHost>& host, bool translucent, std::function<void()> fallback) {
    // The qualifier selects the shared retry routine, which calls install_window_frame once a
    // Win32 handle exists.
    ostrel::setup_window_frame(host, translucent, std::move(fallback), &install_window_frame);
}

void install_window_frame(const std::shared_ptr<FrameHost>& host, void* native, bool translucent) {
    const HWND hwnd = static_cast<HWND>(native);
    auto state = std::make_unique<FrameState>();
    state->host = host;
    state->translucent = translucent;
    // This reference stays valid in both branches below, because ownership moves but the object
    // does not.
    FrameState& frame = *state;
    // First, so that the messages of the following steps already pass through the procedure.
    std::unique_ptr<FrameState> unowned;
    if (SetWindowSubclass(hwnd, frame_window_proc, FRAME_SUBCLASS_ID, reinterpret_cast<DWORD_PTR>(state.get()))) {
        // Released only after success; otherwise the procedure and this pointer would both claim
        // the state, or nobody would free it.
        state.release();  // the window procedure frees it on WM_NCDESTROY
        win::mark_instance_window(hwnd);  // only now does the window answer "--quit"
    } else {
        unowned = std::move(state);  // no procedure owns it: freed when the set-up ends
    }

    const auto style = static_cast<std::uint32_t>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    // This write sends WM_STYLECHANGING through the new procedure, which applies the same mapping
    // again with the same result.
    SetWindowLongPtrW(hwnd, GWL_STYLE, static_cast<LONG_PTR>(caption_less_style(style)));
    set_window_icons(hwnd);
    ensure_tray_icon(host, TRAY_ADD_RETRIES);
    apply_window_glass(hwnd, translucent);
    // Also records the client size, so a later size message with unchanged dimensions does
    // nothing.
    refresh_window_glass(hwnd, frame);
    const DWORD corner = CORNER_ROUND;
    // The result is ignored: a system without this attribute returns an error and keeps its own
    // corners.
    DwmSetWindowAttribute(hwnd, CORNER_PREFERENCE_ATTRIBUTE, &corner, sizeof(corner));
    // SWP_FRAMECHANGED forces a new WM_NCCALCSIZE; without it the old frame metrics could stay in
    // use after the style change. Size, place and z-order are left alone.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, FRAME_CHANGE_FLAGS);
    host->set_window_maximized(IsZoomed(hwnd) != FALSE);
}

void apply_window_glass(HWND hwnd, bool translucent) {
    if (!translucent) return;
    // Margins of -1 extend the frame over the whole client area.
    const MARGINS whole{-1, -1, -1, -1};
    DwmExtendFrameIntoClientArea(hwnd, &whole);
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) return;
    const auto set_attribute = reinterpret_cast<SetWindowCompositionAttributeFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetWindowCompositionAttribute")));
    // The function is looked up at run time, so where it is absent the extended frame remains and
    // just the blur is missing.
    if (set_attribute == nullptr) return;
    AccentPolicy accent{ACCENT_BLUR_BEHIND, 0, GLASS_TINT, 0};
    CompositionAttribute data{ACCENT_POLICY_ATTRIBUTE, &accent, sizeof(accent)};
    set_attribute(hwnd, &data);
}

void refresh_window_glass(HWND hwnd, FrameState& state) {
    if (!state.translucent) return;
    RECT client{};
    if (!GetClientRect(hwnd, &client)) return;
    const LONG width = client.right - client.left;
    const LONG height = client.bottom - client.top;
    // A window going from 800 by 600 to 800 by 601 passes; a pure move stops here.
    if (width == state.client_width && height == state.client_height) return;
    // Stored before the redraw, which paints before it returns, so a nested refresh at this size
    // ends at the check above.
    state.client_width = width;
    state.client_height = height;
    apply_window_glass(hwnd, true);
    RedrawWindow(hwnd, nullptr, nullptr, REDRAW_FLAGS);
}

}  // namespace ostrel::win32

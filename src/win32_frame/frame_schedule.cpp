#include "win32_frame/frame_schedule.h"

#include <utility>

#include "win32_frame/frame_constants.h"

namespace ostrel {
namespace {

struct FrameSetup {
    std::shared_ptr<FrameHost> host;
    bool translucent;
    std::function<void()> fallback;
    InstallFrame install;
};

void show_or_fall_back(const FrameSetup& s) {
    if (!s.host->show_window() && s.fallback) s.fallback();
}

void attempt_frame_setup(FrameSetup s, unsigned retries_left) {
    const NativeWindow native = s.host->native_window();
    if (native.kind == NativeWindow::Kind::Win32) {
        s.install(s.host, native.handle, s.translucent);
        show_or_fall_back(s);
        return;
    }
    if (native.kind == NativeWindow::Kind::None && retries_left > 0) {
        FrameHost& host = *s.host;
        host.call_later(FRAME_SETUP_RETRY_DELAY, [s = std::move(s), retries_left]() mutable {
            // retry_frame_setup: nothing once the window is gone or off its thread.
            if (!s.host->window_alive()) return;
            attempt_frame_setup(std::move(s), retries_left - 1);
        });
        return;
    }
    // Another kind of window, or still none after the last retry: show it as the toolkit made it.
    show_or_fall_back(s);
}

}  // namespace

void setup_window_frame(const std::shared_ptr<FrameHost>& host, bool translucent, std::function<void()> fallback,
                        InstallFrame install) {
    attempt_frame_setup(FrameSetup{host, translucent, std::move(fallback), std::move(install)}, FRAME_SETUP_RETRY_LIMIT);
}

void ensure_tray_icon(const std::shared_ptr<FrameHost>& host, unsigned retries, AddTrayIcon add) {
    const NativeWindow native = host->native_window();
    if (native.kind != NativeWindow::Kind::Win32) return;
    if (add(native.handle) || retries == 0) return;
    host->call_later(TRAY_RETRY_DELAY, [host, retries, add = std::move(add)]() mutable {
        // retry_tray_icon: nothing once the window is gone or off its thread.
        if (!host->window_alive()) return;
        ensure_tray_icon(host, retries - 1, std::move(add));
    });
}

}  // namespace ostrel

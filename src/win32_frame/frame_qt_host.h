#pragma once
// The part of the frame's host that is the same over every Qt window: the weak window, the
// title bar's outputs and the two properties the frame writes, the event loop, the tunnel-down
// routine and the one-shot timers. The Win32 glue and the Linux stand-in derive from it.

#include "ui/weak_window.h"
#include "win32_frame/frame_host.h"

namespace ostrel {

class QtFrameHostBase : public FrameHost {
public:
    // `quit` is the program's quit routine: it ends the event loop; `tunnel_down` brings the
    // tunnel down.
    QtFrameHostBase(const WeakWindow& window, void (*quit)(), void (*tunnel_down)())
        : window_(window), quit_(quit), tunnel_down_(tunnel_down) {}

    bool window_alive() override;
    std::optional<CaptionOutputs> caption_outputs() override;
    void set_hovered_caption_button(int button) override;
    void set_window_maximized(bool maximized) override;
    void quit_event_loop() override;
    void ensure_tunnel_down() override;
    void call_later(std::chrono::milliseconds delay, std::function<void()> task) override;

protected:
    // Marks the toolkit's window maximised, then shows it (the window's first state); false when
    // it is not shown.
    static bool show_maximized();

    WeakWindow window_;

private:
    void (*quit_)();
    void (*tunnel_down_)();
};

}  // namespace ostrel

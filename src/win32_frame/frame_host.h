#pragma once
// What the frame needs of the program around it: the main window's native handle, the title
// bar's outputs, the two properties the frame writes, showing the window, ending the event loop,
// bringing the tunnel down and one-shot timers on the UI thread. The frame code holds no toolkit
// type; the Qt glue implements this over MainWindow, the tests over a plain window.

#include <chrono>
#include <functional>
#include <optional>

namespace ostrel {

// The toolkit's native handle of the main window: none yet, a Win32 window handle, or a handle
// of another kind (another windowing system).
struct NativeWindow {
    enum class Kind { None, Win32, Other };
    Kind kind = Kind::None;
    void* handle = nullptr;  // the HWND when kind is Win32
};

// Outputs of the drawn title bar, in logical px from the client area's left edge.
struct CaptionOutputs {
    float status_pill_left = 0.0f;
    float status_pill_right = 0.0f;
    float account_button_width = 0.0f;
};

// Every call is made on the UI thread. Calls that reach the main window do nothing (or answer
// nothing) when the window is gone or the caller is on another thread.
class FrameHost {
public:
    virtual ~FrameHost() = default;

    // The native handle as the toolkit reports it now (main_window_hwnd).
    virtual NativeWindow native_window() = 0;
    // Whether the main window still lives and this is its thread (the weak window's upgrade).
    virtual bool window_alive() = 0;
    // status_pill_left, status_pill_right and account_button_width; none when the window is gone.
    virtual std::optional<CaptionOutputs> caption_outputs() = 0;
    virtual void set_hovered_caption_button(int button) = 0;
    virtual void set_window_maximized(bool maximized) = 0;
    // Marks the window maximised and shows it; false when showing failed.
    virtual bool show_window() = 0;
    // Asks the UI event loop to end (a failure is ignored).
    virtual void quit_event_loop() = 0;
    // Brings the tunnel down on both paths; returns when it is down.
    virtual void ensure_tunnel_down() = 0;
    // Runs the task once on the UI thread after the delay.
    virtual void call_later(std::chrono::milliseconds delay, std::function<void()> task) = 0;
};

}  // namespace ostrel

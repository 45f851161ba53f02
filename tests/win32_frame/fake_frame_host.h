#pragma once
// A frame host for tests: it answers from its fields, runs timers only when asked, and writes
// every effect into a log shared with the test (and with a recorded tray shell).

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "win32_frame/frame_host.h"

namespace ostrel::test {

struct FakeFrameHost final : FrameHost {
    std::vector<std::string> log;
    std::deque<NativeWindow> next_natives;  // answered first, one a call
    NativeWindow native;                    // then this
    bool alive = true;
    std::optional<CaptionOutputs> outputs = CaptionOutputs{128.0f, 128.0f, 0.0f};
    bool show_succeeds = true;
    std::function<void()> on_show, on_quit;

    struct Timer {
        std::chrono::milliseconds delay;
        std::function<void()> task;
    };
    std::deque<Timer> timers;

    NativeWindow native_window() override {
        if (next_natives.empty()) return native;
        const NativeWindow n = next_natives.front();
        next_natives.pop_front();
        return n;
    }
    bool window_alive() override { return alive; }
    std::optional<CaptionOutputs> caption_outputs() override { return alive ? outputs : std::nullopt; }
    void set_hovered_caption_button(int button) override {
        if (alive) log.push_back("hovered " + std::to_string(button));
    }
    void set_window_maximized(bool maximized) override {
        if (alive) log.push_back(std::string("maximized ") + (maximized ? "1" : "0"));
    }
    bool show_window() override {
        log.push_back("show");
        if (on_show) on_show();
        return show_succeeds;
    }
    void quit_event_loop() override {
        log.push_back("quit");
        if (on_quit) on_quit();
    }
    void ensure_tunnel_down() override { log.push_back("tunnel down"); }
    void call_later(std::chrono::milliseconds delay, std::function<void()> task) override {
        log.push_back("later " + std::to_string(delay.count()));
        timers.push_back({delay, std::move(task)});
    }

    // Runs the timers in order, also those they arm, at most `limit` of them; how many ran.
    int run_timers(int limit = 10000) {
        int ran = 0;
        while (!timers.empty() && ran < limit) {
            auto task = std::move(timers.front().task);
            timers.pop_front();
            task();
            ++ran;
        }
        return ran;
    }

    int count(const std::string& entry) const {
        int n = 0;
        for (const auto& e : log) n += e == entry ? 1 : 0;
        return n;
    }
};

}  // namespace ostrel::test

/*
 * Turns the window's callbacks into window updates, worker commands and map image requests. A
 * request that needs the worker first sets the window busy and then queues its command; while busy
 * is set, sign_in, choose_exit, close_tunnel and sign_out return at once, and no handler here
 * clears it. The filter, search and group handlers work on the window alone and end by refiltering
 * the exits.
 */
#include "main/handlers.h"

#include <cmath>
#include <memory>
#include <utility>

#include "catalogue/exit_catalogue.h"
#include "main/status_poll.h"
#include "main/status_texts.h"
#include "worldmap/map_render.h"
#include "worldmap/map_render_queue.h"

namespace ostrel {
namespace {

// Wraps a handler body so that it runs only when the window can be had on this thread.
template <class... Args, class Body>
std::function<void(Args...)> with_window(const WeakWindow& weak, Body body) {
    // The closure keeps only the weak handle, so a callback that outlives the window does nothing.
    return [weak, body = std::move(body)](Args... args) {
        if (MainWindow* w = weak.upgrade()) body(*w, args...);
    };
}

}  // namespace

std::optional<std::string> account_digits(const std::string& typed) {
    std::string digits;
    for (const char c : typed) {
        // Everything but ASCII digits is dropped, so "1234 5678-9012 3456" passes as sixteen
        // digits, while fifteen or seventeen give nullopt.
        if (c >= '0' && c <= '9') digits.push_back(c);
    }
    if (digits.size() != ACCOUNT_NUMBER_DIGITS) return std::nullopt;
    return digits;
}

void install_handlers(MainWindow& window, const CommandSender& sender) {
    const WeakWindow weak = WeakWindow::of(window);
    MainWindowCallbacks& cb = window.callbacks();

    cb.sign_in = with_window<>(weak, [sender](MainWindow& w) {
        if (w.busy()) return;
        auto digits = account_digits(w.account_number().toStdString());
        if (!digits) {
            // A rejected number returns before busy is set, so the user can correct it and try
            // again.
            show_notice(w, ACCOUNT_NUMBER_TEXT, true);
            return;
        }
        w.set_notice_text(QString());
        w.set_busy(true);
        sender.send(WorkerCommand{WorkerCommand::SignIn{std::move(*digits)}});
    });
    cb.choose_exit = with_window<qint64>(weak, [sender](MainWindow& w, qint64 exit_id) {
        if (w.busy()) return;
        w.set_busy(true);
        w.set_pending_exit_id(exit_id);
        w.set_notice_text(QString());
        sender.send(WorkerCommand{WorkerCommand::ChooseExit{exit_id}});
    });
    cb.close_tunnel = with_window<>(weak, [weak](MainWindow& w) {
        if (w.busy()) return;
        w.set_notice_text(QString());
        // The window shows Down with zeroed figures and moves to the picker before the tunnel-down
        // is started, so the user does not wait for its result.
        show_tunnel_status(w, TunnelStatus::Down, TunnelStats{});
        w.set_can_return_to_tunnel(false);
        w.set_current_screen(Screen::ExitPicker);
        spawn_tunnel_down(weak);
    });
    cb.sign_out = with_window<>(weak, [weak, sender](MainWindow& w) {
        if (w.busy()) return;
        w.set_busy(true);
        w.set_notice_text(QString());
        // The tunnel-down is started before SignOut is queued; neither call's result is looked at
        // here.
        spawn_tunnel_down(weak);
        sender.send(WorkerCommand{WorkerCommand::SignOut{}});
    });
    cb.set_kind_filter = with_window<int>(weak, [](MainWindow& w, int kind) {
        w.set_kind_filter_value(kind);
        refilter_exits(w);
    });
    cb.toggle_group = with_window<const QString&>(weak, [](MainWindow& w, const QString& key) {
        toggle_group_expansion(w, key.toStdString());
        refilter_exits(w);
    });
    cb.change_exit = with_window<>(weak, [](MainWindow& w) {
        // The tunnel is left alone here, so the picker is told that there is a tunnel screen to go
        // back to.
        w.set_can_return_to_tunnel(true);
        w.set_current_screen(Screen::ExitPicker);
    });
    cb.back_to_tunnel = with_window<>(weak, [](MainWindow& w) {
        w.set_current_screen(Screen::Tunnel);
        request_tunnel_status();
    });
    cb.search_edited = with_window<const QString&>(weak, [](MainWindow& w, const QString&) { refilter_exits(w); });
    cb.dismiss_notice = with_window<>(weak, [](MainWindow& w) { w.set_notice_text(QString()); });
    // The images are made off the UI thread; the window shows each once it is made.
    auto renders = std::make_shared<MapRenderQueue>(window);
    // Both image callbacks share one render queue, which lives as long as either of them; their
    // requests differ only in the last argument, false here and true for the sharp image.
    cb.request_map_image = with_window<float, float, float, float, float, float>(
        weak, [renders](MainWindow&, float x, float y, float vw, float vh, float pw, float ph) {
            renders->request(map_viewport_request(x, y, vw, vh, pw, ph, false));
        });
    cb.request_sharp_map_image = with_window<float, float, float, float, float, float>(
        weak, [renders](MainWindow&, float x, float y, float vw, float vh, float pw, float ph) {
            renders->request(map_viewport_request(x, y, vw, vh, pw, ph, true));
        });
    cb.map_zoom_changed = with_window<float>(weak, [](MainWindow& w, float zoom) {
        // NaN fails every comparison, so it needs its own test; it and anything below 1 become 1,
        // and 0.5 after a marker zoom of 1 is therefore no change.
        const float z = std::isnan(zoom) || zoom < 1.0f ? 1.0f : zoom;
        ExitCatalogue& catalogue = exit_catalogue();
        // 1.0000001 arrives as 1 + 2^-23, exactly the threshold: a step of one unit in the last
        // place is no zoom change, so the threshold itself counts as below it.
        if (std::fabs(catalogue.marker_zoom - z) <= MAP_ZOOM_THRESHOLD) return;
        // Stored only for an accepted change, so steps too small to count add up against the last
        // accepted zoom instead of being lost.
        catalogue.marker_zoom = z;
        refresh_map_markers(w);
    });
}

}  // namespace ostrel

/*
 * Carries worker events and tunnel reports to the UI thread and applies them to the window there.
 * The post functions pack the data with a weak window handle into a closure; when it runs, the
 * handle is upgraded and the matching apply overload or the status code updates the window. If the
 * window is gone, the update is dropped.
 */
#include <type_traits>

#include "catalogue/current_exit.h"
#include "catalogue/exit_catalogue.h"
#include "main/events.h"
#include "main/status_texts.h"
#include "ui/ui_dispatch.h"
#include "ui/main_window.h"

namespace ostrel {
namespace {


// Every event but the periodic refresh's ends the request in flight.
void end_request(MainWindow& w) {
    w.set_busy(false);
    w.set_pending_exit_id(std::nullopt);
}

void apply(MainWindow& w, const WorkerEvent::SessionReady& e) {
    end_request(w);
    show_session_identity(w, e.session);
    show_account_line(w, e.account);
    show_entry_location(w, e.entry);
    w.set_notice_text(QString());
    show_exit_picker(w, false);
}

// Leaves the busy flag and pending exit alone, so a list arriving during a request does not make
// it look finished.
void apply(MainWindow& w, const WorkerEvent::ExitList& e) {
    store_catalogue_exits(e.exits);
    refilter_exits(w);
}

void apply(MainWindow& w, const WorkerEvent::EntryRelay& e) { show_entry_location(w, e.relay); }

void apply(MainWindow& w, const WorkerEvent::ExitChosen& e) {
    end_request(w);
    w.set_current_exit_id(e.exit_id);
    // Runs with the new exit id already set; the rows are consulted for a title only if it is
    // still empty afterwards.
    refilter_exits(w);
    if (w.current_exit_title().isEmpty()) show_current_exit_from_rows(w, e.exit_id);
    w.set_notice_text(QString());
    w.set_current_screen(Screen::Tunnel);
}

void apply(MainWindow& w, const WorkerEvent::AccountStatus& e) { show_account_line(w, e.account); }

// Resets account, catalogue, search and map state together, so the next session does not start
// with this one's data. The title goes with the id because ExitChosen treats a non-empty title as
// already filled in.
void apply(MainWindow& w, const WorkerEvent::SignedOut&) {
    end_request(w);
    clear_catalogue_exits();
    w.set_current_screen(Screen::SignIn);
    w.set_account_number(QString());
    w.set_search_text(QString());
    w.exit_rows().clear();
    w.set_total_count(0);
    w.set_current_exit_id(std::nullopt);
    w.set_current_exit_title(QString());
    w.set_activation_notice(QString());
    w.set_can_return_to_tunnel(false);
    w.map_nodes().clear();
    w.route_points().clear();
    w.set_off_map_count(0);
    w.set_entry_on_map(false);
    w.set_notice_text(QString());
}

void apply(MainWindow& w, const WorkerEvent::ErrorText& e) {
    end_request(w);
    // An error without text still produces a notice.
    show_notice(w, e.text.empty() ? std::string(EMPTY_ERROR_FALLBACK) : e.text, true);
}

}  // namespace

bool post_worker_event(WorkerEvent event, const WeakWindow& window) {
    // The closure owns the event, which may therefore outlive the caller's scope.
    return post_to_ui([event = std::move(event), window] { apply_worker_event(event, window); });
}

bool post_tunnel_status(TunnelStatusReport report, const WeakWindow& window) {
    return post_to_ui([report, window] { apply_tunnel_status(report, window); });
}

void apply_worker_event(const WorkerEvent& event, const WeakWindow& window) {
    MainWindow* w = window.upgrade();
    if (w == nullptr) return;
    // Overload resolution picks the handler by the alternative's type; an alternative without a
    // matching apply does not compile.
    std::visit([w](const auto& e) { apply(*w, e); }, event.value);
}

void apply_tunnel_status(const TunnelStatusReport& report, const WeakWindow& window) {
    MainWindow* w = window.upgrade();
    if (w == nullptr) return;
    show_tunnel_status(*w, report.status, report.stats);
    // Only the first report picks the screen, so later ones do not pull the user away from where
    // they are, and the sign-in screen is never replaced here.
    if (report.first_report && w->current_screen() != Screen::SignIn) {
        if (report.status == TunnelStatus::Down) {
            w->set_can_return_to_tunnel(false);
            w->set_current_screen(Screen::ExitPicker);
        } else {
            w->set_current_screen(Screen::Tunnel);
        }
    }
    // Handled before the elevation hint, which appears only if no notice is present and the
    // process is known not to be elevated; an absent value shows nothing.
    if (report.fault) show_notice(*w, *report.fault, true);
    if (report.elevated.has_value() && !*report.elevated && w->notice_text().isEmpty()) {
        show_notice(*w, "Run OstrelVPN as administrator to bring the tunnel up.", false);
    }
}

}  // namespace ostrel

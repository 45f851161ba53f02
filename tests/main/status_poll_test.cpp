#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "main/handlers.h"
#include "main/status_poll.h"
#include "ui/main_window.h"
#include "ui/ui_dispatch.h"
#include "tunnel/tunnel.h"

namespace ostrel {
namespace {

using namespace std::chrono_literals;

// The first report carries the elevation flag; the thread ends once posting fails.
TEST(StatusPoll, ReportsAtOnceThenEveryIntervalAndStopsWhenThePostFails) {
    open_ui_gate();
    MainWindow w;
    w.set_tunnel_title(QStringLiteral("stale"));
    std::thread poll(poll_tunnel_status, WeakWindow::of(w), 20ms);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (w.tunnel_title() == QStringLiteral("stale") && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(w.tunnel_title(), QStringLiteral("TUNNEL DOWN"));
    if (!is_elevated()) {
        EXPECT_EQ(w.notice_text(), QStringLiteral("Run OstrelVPN as administrator to bring the tunnel up."));
        w.set_notice_text(QString());
    }
    // Later reports do not offer the hint again.
    std::this_thread::sleep_for(60ms);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(w.notice_text().isEmpty());

    close_ui_gate();
    poll.join();  // returns because its next post fails
    open_ui_gate();
}

// Reads outside the 2 s rhythm: a report posted by the caller itself, and one the poll thread
// sends at once when asked (by the handler that shows the tunnel screen again); the poll's
// interval is an hour here, so only the request can bring it.
TEST(StatusPoll, AReportAtOnceWhenAskedOutsideTheRhythm) {
    open_ui_gate();
    MainWindow w;
    CommandQueue queue = make_command_queue();
    install_handlers(w, queue.sender);
    const auto reported_again = [&w] {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (w.tunnel_title() == QStringLiteral("stale") && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return w.tunnel_title() == QStringLiteral("TUNNEL DOWN");
    };

    w.set_tunnel_title(QStringLiteral("stale"));
    report_tunnel_status(WeakWindow::of(w));
    EXPECT_TRUE(reported_again()) << "report_tunnel_status";

    w.set_tunnel_title(QStringLiteral("stale"));
    std::thread poll(poll_tunnel_status, WeakWindow::of(w), std::chrono::milliseconds(1h));
    ASSERT_TRUE(reported_again()) << "first report";
    for (const char* road : {"request_tunnel_status", "back_to_tunnel"}) {
        w.set_tunnel_title(QStringLiteral("stale"));
        if (road == std::string("back_to_tunnel")) {
            w.back_to_tunnel();
            EXPECT_EQ(w.current_screen(), Screen::Tunnel);
        } else {
            request_tunnel_status();
        }
        EXPECT_TRUE(reported_again()) << road;
    }

    close_ui_gate();
    request_tunnel_status();  // the next post fails and the thread ends
    poll.join();
    open_ui_gate();
}

TEST(TunnelDown, AtMostOneThreadAtATime) {
    TUNNEL_DOWN_RUNNING.store(true);
    MainWindow w;
    spawn_tunnel_down(WeakWindow::of(w));  // one runs already: nothing starts
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(TUNNEL_DOWN_RUNNING.load());

    TUNNEL_DOWN_RUNNING.store(false);
    spawn_tunnel_down(WeakWindow::of(w));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (TUNNEL_DOWN_RUNNING.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(TUNNEL_DOWN_RUNNING.load());  // cleared once the tunnel-down returned
}

}  // namespace
}  // namespace ostrel
